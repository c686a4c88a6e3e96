// Texts of the two address-book files on the configuration page: shown by the encoding the file
// declares, given back byte for byte by an Edit that changes nothing, a typed character the
// encoding cannot hold refused with a message; and stored passwords this user's key cannot open,
// which are kept as they are until typed again and never sent.
#include "ConfigTestSupport.h"

#include "client/widgets/CCellEdit.h"
#include "client/widgets/CEditListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using configtest::ConfigPageTest;
using P = CCDirectModeConfigDlg;

class TextPage : public ConfigPageTest {
protected:
    void AddDevice(const std::string& id, const std::string& name) {
        Type(P::IDC_DEVICE_ID, id);
        Type(P::IDC_DEVICE_NAME, name);
        Type(P::IDC_SETUP_PW, "111111");
        Type(P::IDC_QUERY_PW, "222222");
        Click(P::IDC_DEVICE_ADD);
    }
    QString Shown(int row, int column) {
        auto* item = Page().DeviceList()->item(row, column);
        return item ? item->text() : QString();
    }
    void ChooseChannelId(int index) {
        auto* combo = Page().ItemAs<QComboBox>(P::IDC_SELECT_ID);
        combo->showPopup();
        combo->hidePopup();
        ASSERT_LT(index, combo->count());
        combo->setCurrentIndex(index);
        Page().Fire(P::IDC_SELECT_ID, plat::Notify::SelChange);
    }
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    void Reload() { Page().SendMessage(WM_CONFIG_RELOAD, 0, 0); }
    // Types each character as a key press carrying it, as a keyboard layout that has it does.
    static void TypeText(QWidget* widget, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }
};

struct ByteCase {
    const char* what;
    const char* declared; // the encoding the files declare
    std::string bytes;    // a device name and a channel name as they stand in the files
    QString shown;
};

void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << c.what;
}

class ByteTable : public TextPage, public ::testing::WithParamInterface<ByteCase> {};

// load -> show -> unchanged Edit -> save, for the device name and for a channel name.
TEST_P(ByteTable, ShownByTheFilesEncodingAndWrittenBackAsTheSameBytes) {
    const ByteCase& c = GetParam();
    Page();
    AddDevice("000001", "placeholder");
    std::string book = BookFile();
    std::string channels = ChannelFile();
    Replace(book, "Name=\"placeholder\"", "Name=\"" + c.bytes + "\"");
    Replace(channels, "A02:A02;", "A02:" + c.bytes + ";");
    for (std::string* file : {&book, &channels})
        Replace(*file, "encoding=\"ISO-8859-1\"", std::string("encoding=\"") + c.declared + "\"");
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("addressbook.xml"), book));
    ASSERT_TRUE(plat::WriteFileAtomic(m_folder.File("devicDataInfo.xml"), channels));

    Reload();
    EXPECT_EQ(Shown(0, 1), c.shown);
    Page().DeviceList()->selectRow(0);
    EXPECT_EQ(Page().ItemAs<QLineEdit>(P::IDC_DEVICE_NAME)->text(), c.shown);
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(BookFile(), book) << "an Edit that changes nothing changes no byte";

    ChooseChannelId(0);
    ASSERT_NE(Page().ChannelList(0)->item(1, 1), nullptr);
    EXPECT_EQ(Page().ChannelList(0)->item(1, 1)->text(), c.shown);
    Click(P::IDC_CHANNEL_EDIT);
    EXPECT_EQ(ChannelFile(), channels);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ByteTable,
    ::testing::Values(ByteCase{"Latin1", "ISO-8859-1", "M\xFCller", QString::fromUtf8("M\xC3\xBCller")},
                      ByteCase{"Utf8InALatin1File", "ISO-8859-1", "M\xC3\xBCller",
                               QString::fromUtf8("M\xC3\x83\xC2\xBCller")},
                      ByteCase{"Mixed", "ISO-8859-1", "\xFC/\xC3\xBC/\x80",
                               QString::fromUtf8("\xC3\xBC/\xC3\x83\xC2\xBC/\xC2\x80")},
                      // A UTF-8 file is shown by its declaration; a byte that is no UTF-8 there
                      // is shown by ISO-8859-1, and both go back as they stood.
                      ByteCase{"Utf8File", "UTF-8", "M\xC3\xBCller", QString::fromUtf8("M\xC3\xBCller")},
                      ByteCase{"Latin1InAUtf8File", "UTF-8", "M\xFCller",
                               QString::fromUtf8("M\xC3\xBCller")}),
    [](const auto& info) { return std::string(info.param.what); });

// The address book declares ISO-8859-1: "ü" is typed and stored as the byte FC; "€", which the
// encoding cannot hold, is refused as it is typed, with a message, and the field keeps its text.
TEST_F(TextPage, ACharacterTheFileCannotHoldIsRefusedAsItIsTyped) {
    Page();
    AddDevice("000001", "Pump");
    Page().DeviceList()->selectRow(0);
    auto* name = Page().ItemAs<QLineEdit>(P::IDC_DEVICE_NAME);
    name->setFocus();
    name->end(false);
    TypeText(name, QString::fromUtf8(" M\xC3\xBChle \xE2\x82\xAC"));
    EXPECT_EQ(name->text(), QString::fromUtf8("Pump M\xC3\xBChle "));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\xE2\x82\xAC"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("ISO-8859-1"), std::string::npos) << Boxes()[0];
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_NE(BookFile().find("Name=\"Pump M\xFChle \""), std::string::npos);

    // The same in a channel name's cell editor.
    ChooseChannelId(0);
    CEditListCtrl* list = Page().ChannelList(0);
    Page().ChannelList(0)->show();
    list->resize(300, 300);
    const QPoint cell = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(list->IsEditing());
    TypeText(list->CellEdit(), QString::fromUtf8("T\xC3\xBCr\xE2\x82\xAC"));
    EXPECT_EQ(list->CellEdit()->text(), QString::fromUtf8("T\xC3\xBCr"));
    EXPECT_EQ(Boxes().size(), 2u);
    QTest::keyClick(list->CellEdit(), Qt::Key_Return);
    EXPECT_EQ(list->GetItemText(0, 1), "T\xFCr");
    Click(P::IDC_CHANNEL_EDIT);
    EXPECT_NE(ChannelFile().find("A01:T\xFCr;"), std::string::npos);
}

// addressbook.xml sealed for another user: the list marks the passwords as not opened, choosing
// the device says they must be typed again, an Edit without them keeps them in the file as they
// are, and typed again they are stored for this user.
TEST_F(TextPage, StoredPasswordsThisUserCannotOpenAreKeptUntilTypedAgain) {
    plat::SetSealKeyFileForTest(m_folder.File("other/seal.key"));
    Page();
    AddDevice("000001", "Pump");
    const std::string written = BookFile();
    plat::SetSealKeyFileForTest(m_folder.File("key/seal.key"));
    Reload();
    EXPECT_EQ(Shown(0, 3).toStdString(), P::kUnopenedMark);
    EXPECT_EQ(Shown(0, 4).toStdString(), P::kUnopenedMark);
    Page().DeviceList()->selectRow(0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{P::UnopenedPasswordText("000001")});
    EXPECT_EQ(Text(P::IDC_SETUP_PW), "");
    EXPECT_EQ(Text(P::IDC_QUERY_PW), "");

    Type(P::IDC_DEVICE_NAME, "Pump hall");
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_EQ(Boxes().size(), 1u) << "no field is missing: the stored passwords stand";
    std::string renamed = written;
    Replace(renamed, "Name=\"Pump\"", "Name=\"Pump hall\"");
    EXPECT_EQ(BookFile(), renamed);
    EXPECT_TRUE(IsUnopenedPassword(CopyDeviceBook().EnquiryPassword[0]));

    Type(P::IDC_SETUP_PW, "333333");
    Type(P::IDC_QUERY_PW, "444444");
    Click(P::IDC_DEVICE_EDIT);
    EXPECT_EQ(CopyDeviceBook().SetupPassword[0], "333333");
    EXPECT_EQ(CopyDeviceBook().EnquiryPassword[0], "444444");
    EXPECT_EQ(Shown(0, 3).toStdString(), "******");
}

} // namespace
