// How the window core shows byte strings and gives them back: a table of bytes in each
// encoding through show and give back, with and without a change typed, and the characters an
// encoding refuses.
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/TextCodec.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidgetItem>
#include <gtest/gtest.h>

using namespace plat;

namespace {

struct ShowCase {
    const char* what;
    std::string bytes;
    TextEncoding declared;
    QString shown;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.what;
}

class Shown : public ::testing::TestWithParam<ShowCase> {};

// Whatever a widget, cell or item is given, it shows it by its encoding and gives the same bytes
// back while the text is left as shown.
TEST_P(Shown, ByTheEncodingAndBackAsTheSameBytes) {
    const ShowCase& c = GetParam();
    EXPECT_EQ(ShowBytes(c.bytes, c.declared), c.shown);

    Window window;
    auto* edit = window.AddControl(1, new QLineEdit);
    auto* label = window.AddControl(2, new QLabel);
    for (int id : {1, 2}) {
        window.SetItemEncoding(id, c.declared);
        window.SetItemText(id, c.bytes);
        EXPECT_EQ(window.GetItemText(id), c.bytes) << id;
    }
    EXPECT_EQ(edit->text(), c.shown);
    EXPECT_EQ(label->text(), c.shown);

    QTableWidgetItem cell;
    SetCellBytes(cell, c.bytes, c.declared);
    EXPECT_EQ(cell.text(), c.shown);
    EXPECT_EQ(CellBytes(cell), c.bytes);

    QComboBox combo;
    AddComboBytes(combo, "other", c.declared);
    AddComboBytes(combo, c.bytes, c.declared);
    auto* listed = window.AddControl(3, new QComboBox);
    AddComboBytes(*listed, c.bytes, c.declared);
    window.SetItemText(3, c.bytes);
    EXPECT_EQ(listed->currentIndex(), 0);
    EXPECT_EQ(window.GetItemText(3), c.bytes);
    EXPECT_EQ(ComboBytes(combo, 1), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Shown,
    ::testing::Values(
        ShowCase{"Latin1Byte", "M\xFCller", TextEncoding::Latin1, QString::fromUtf8("M\xC3\xBCller")},
        ShowCase{"Utf8InLatin1", "M\xC3\xBCller", TextEncoding::Latin1,
                 QString::fromUtf8("M\xC3\x83\xC2\xBCller")},
        ShowCase{"Utf8", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x94\xA5", TextEncoding::Utf8,
                 QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x94\xA5")},
        // Not UTF-8: shown byte by byte, so that nothing is replaced.
        ShowCase{"Latin1ByteUndeclared", "M\xFCller", TextEncoding::Utf8, QString::fromUtf8("M\xC3\xBCller")},
        ShowCase{"MixedUndeclared", "\xFC/\xC3\xBC", TextEncoding::Utf8,
                 QString::fromUtf8("\xC3\xBC/\xC3\x83\xC2\xBC")},
        ShowCase{"Overlong", "\xC0\xAF", TextEncoding::Utf8, QString::fromUtf8("\xC3\x80\xC2\xAF")},
        ShowCase{"Surrogate", "\xED\xA0\x80", TextEncoding::Utf8,
                 QString::fromUtf8("\xC3\xAD\xC2\xA0\xC2\x80")},
        // A byte order mark is a character of the text like any other.
        ShowCase{"NulAndByteOrderMark", std::string("\xEF\xBB\xBFx\0y", 6), TextEncoding::Utf8,
                 QString(QChar(0xFEFF)) + QStringLiteral("x") + QChar(0) + QStringLiteral("y")}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ShownBytes, MixedBytesReadAsWellAsTheyCanForLogs) {
    EXPECT_EQ(ShowMixedBytes("\xFC/\xC3\xBC"), QString::fromUtf8("\xC3\xBC/\xC3\xBC"));
    EXPECT_EQ(ShowMixedBytes("\xE2\x82"), QString::fromUtf8("\xC3\xA2\xC2\x82"));
    EXPECT_EQ(ShowMixedBytes("\xFC").indexOf(QChar(0xFFFD)), -1);
}

struct TypedCase {
    const char* what;
    std::string held; // what the field was given
    TextEncoding declared;
    QString typed;     // appended as keys
    QString after;     // the field afterwards
    std::string bytes; // what it gives back
    bool refused;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.what;
}

class Typed : public ::testing::TestWithParam<TypedCase> {};

// A changed text is encoded as it is shown; a character the encoding cannot hold is refused as
// it is typed, with a message, and the field keeps what it had.
TEST_P(Typed, ChangedTextsAreEncodedAsShownAndWhatCannotBeHeldIsRefused) {
    const TypedCase& c = GetParam();
    ScriptedPrompts prompts;
    Window window;
    auto* edit = window.AddControl(1, new QLineEdit);
    window.SetItemEncoding(1, c.declared);
    window.SetItemText(1, c.held);
    edit->end(false);
    for (const QChar ch : c.typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), c.after);
    EXPECT_EQ(window.GetItemText(1), c.bytes);
    EXPECT_EQ(prompts.Texts().size(), c.refused ? 1u : 0u);
    if (c.refused) {
        EXPECT_EQ(prompts.Texts()[0], RefusalText(c.typed.right(1), TypingEncoding(*edit)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Typed,
    ::testing::Values(TypedCase{"Latin1Umlaut", "M", TextEncoding::Latin1, QString::fromUtf8("\xC3\xBC"),
                                QString::fromUtf8("M\xC3\xBC"), "M\xFC", false},
                      TypedCase{"Latin1Euro", "M\xFC", TextEncoding::Latin1,
                                QString::fromUtf8("x\xE2\x82\xAC"), QString::fromUtf8("M\xC3\xBCx"), "M\xFCx",
                                true},
                      TypedCase{"Utf8Euro", "M", TextEncoding::Utf8, QString::fromUtf8("\xE2\x82\xAC"),
                                QString::fromUtf8("M\xE2\x82\xAC"), "M\xE2\x82\xAC", false},
                      // Bytes that are not UTF-8 are shown as ISO-8859-1 and typed so, which
                      // keeps the byte FC and refuses the euro sign.
                      TypedCase{"NotUtf8Euro", "M\xFC", TextEncoding::Utf8, QString::fromUtf8("\xE2\x82\xAC"),
                                QString::fromUtf8("M\xC3\xBC"), "M\xFC", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TextToBytes, RefusesWhatTheEncodingCannotHold) {
    std::string out = "untouched";
    EXPECT_FALSE(TextToBytes(QString::fromUtf8("\xE2\x82\xAC"), TextEncoding::Latin1, out));
    EXPECT_EQ(out, "untouched");
    EXPECT_FALSE(TextToBytes(QString(QChar(0xD800)), TextEncoding::Utf8, out));
    EXPECT_TRUE(TextToBytes(QString::fromUtf8("\xC3\xBF"), TextEncoding::Latin1, out));
    EXPECT_EQ(out, "\xFF");
    EXPECT_EQ(FirstUnencodable(QString::fromUtf8("a\xC3\xBC\xE2\x82\xAC"), TextEncoding::Latin1),
              QString::fromUtf8("\xE2\x82\xAC"));
}

} // namespace
