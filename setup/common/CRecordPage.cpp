/*
 * Builds the record page's controls and checks the user's input before a run. The constructor
 * leaves the hour, minute and count boxes empty: FillTimeLists fills the first two, while the
 * count box calls FillCountList each time it opens. TakeQuery and TakeRange read the controls,
 * compare them with Now and hand the values back through their reference parameters; on false the
 * caller must not start the run. Now takes its time from m_clock, which SetClock can replace.
 */
#include "setup/common/CRecordPage.h"

#include "platform/system/LocalTime.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CRecordList.h"
#include "setup/common/RecordDownloadFile.h"
#include "setup/common/RecordExportFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

// A combo box that runs onDropDown before its list opens, so the list can be filled at the last
// moment.
class CountCombo : public QComboBox {
public:
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

QString Digits2(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return QString::fromLatin1(buf);
}

} // namespace

CRecordPage::CRecordPage(QWidget* parent) : CSetupPage(parent), m_clock([] { return std::time(nullptr); }) {
    AddControl(IDC_RECORD_LIST, new CRecordList, Dlu(5, 4, 550, 168));
    (new QGroupBox(QStringLiteral("Query "), this))->setGeometry(Dlu(5, 176, 300, 64));
    AddLabel("Date ", Dlu(12, 190, 30, 9));
    auto* date = AddControl(IDC_RECORD_DATE, new QDateEdit, Dlu(45, 188, 70, 13));
    AddLabel("Hour", Dlu(122, 190, 25, 9));
    AddControl(IDC_RECORD_HOUR, new QComboBox, Dlu(148, 188, 40, 14));
    AddLabel("Minute", Dlu(195, 190, 30, 9));
    AddControl(IDC_RECORD_MINUTE, new QComboBox, Dlu(226, 188, 40, 14));
    AddLabel("Number of Record", Dlu(12, 212, 70, 9));
    auto* count = new CountCombo;
    count->onDropDown = [this] { FillCountList(); };
    AddControl(IDC_RECORD_COUNT, static_cast<QComboBox*>(count), Dlu(85, 210, 40, 14));
    AddControl(IDC_RECORD_QUERY, new QPushButton(QStringLiteral("Query")), Dlu(226, 210, 60, 15));
    (new QGroupBox(QStringLiteral("Download"), this))->setGeometry(Dlu(310, 176, 245, 64));
    AddLabel("Start Date", Dlu(318, 190, 45, 9));
    auto* start = AddControl(IDC_RECORD_START, new QDateEdit, Dlu(365, 188, 70, 13));
    AddLabel("End  Date", Dlu(318, 206, 45, 9));
    auto* end = AddControl(IDC_RECORD_END, new QDateEdit, Dlu(365, 204, 70, 13));
    AddControl(IDC_RECORD_RETRIEVE, new QPushButton(QStringLiteral("Retrieve")), Dlu(445, 188, 60, 15));
    AddLabel("File Path", Dlu(318, 224, 45, 9));
    AddControl(IDC_RECORD_PATH, new QLineEdit, Dlu(365, 222, 185, 13));
    for (QDateEdit* picker : {date, start, end}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        // The pickers start on the system's date, not on that of m_clock.
        picker->setDate(QDate::currentDate());
    }
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    ShowItem(plat::IDOK, false);
    ShowItem(plat::IDCANCEL, false);
}

CRecordList* CRecordPage::List() const {
    return ItemAs<CRecordList>(IDC_RECORD_LIST);
}

void CRecordPage::FillCountList() {
    auto* combo = ItemAs<QComboBox>(IDC_RECORD_COUNT);
    // Clearing also drops the earlier choice, and Qt makes the first item added to an empty box
    // current, so after each opening the count starts again at 01.
    combo->clear();
    for (int n = 1; n <= 99; ++n)
        combo->addItem(Digits2(n));
}

void CRecordPage::FillTimeLists() {
    for (int id : {IDC_RECORD_HOUR, IDC_RECORD_MINUTE}) {
        auto* combo = ItemAs<QComboBox>(id);
        combo->clear();
        for (int v = 0; v < (id == IDC_RECORD_HOUR ? 24 : 60); ++v)
            combo->addItem(Digits2(v));
        combo->setCurrentIndex(1);
    }
}

void CRecordPage::ClearChoices() {
    // Index -1 empties the shown text but keeps the items, so TakeQuery refuses until each box has
    // a choice again.
    for (int id : {IDC_RECORD_HOUR, IDC_RECORD_MINUTE, IDC_RECORD_COUNT})
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
}

std::string CRecordPage::Now(const char* format) const {
    return plat::FormatLocalTime(format, m_clock());
}

bool CRecordPage::TakeQuery(std::string& queryTime, int& count) {
    const std::string hour = GetItemText(IDC_RECORD_HOUR), minute = GetItemText(IDC_RECORD_MINUTE);
    const std::string number = GetItemText(IDC_RECORD_COUNT);
    if (hour.empty() || minute.empty() || number.empty()) {
        plat::MessageBox(this, "Please Select Value !");
        return false;
    }
    const QDate date = ItemAs<QDateEdit>(IDC_RECORD_DATE)->date();
    queryTime = date.toString(QStringLiteral("yyMMdd")).toStdString() + hour + minute;
    // Both sides are ten digits with leading zeros, so comparing the texts compares the times, as
    // long as both lie in the same century. The current minute is refused too: at 07:10, today's
    // 0709 passes and 0710 does not.
    if (!(queryTime < Now("%y%m%d%H%M"))) {
        plat::MessageBox(this, "Query time should be less than current time.");
        return false;
    }
    count = std::atoi(number.c_str());
    return true;
}

bool CRecordPage::TakeRange(const std::string& deviceId, std::string& start, std::string& end,
                            std::string& path) {
    start = ItemAs<QDateEdit>(IDC_RECORD_START)->date().toString(QStringLiteral("yyMMdd")).toStdString();
    end = ItemAs<QDateEdit>(IDC_RECORD_END)->date().toString(QStringLiteral("yyMMdd")).toStdString();
    // Both are yymmdd texts, so text order is date order. Start equal to end passes as a range of
    // one day.
    if (end < start) {
        plat::MessageBox(this, "\"Start Date\" must be earlier than \"End Date\"!");
        return false;
    }
    // Today itself passes; only a later day is refused.
    if (end > Now("%y%m%d")) {
        plat::MessageBox(this, "\"End Date\" must be earlier than today!");
        return false;
    }
    const std::optional<std::string> chosen = plat::Prompts().SaveFile(
        this, "Retrieve", RecordExportFile::ProposedName(deviceId, start, end), "All Files (*)");
    // A cancelled or empty choice returns false without a message.
    if (!chosen || chosen->empty())
        return false;
    // The path and its field are set before the write check, so both hold the chosen name even
    // when that check fails.
    path = *chosen;
    SetItemText(IDC_RECORD_PATH, path);
    // A file that cannot be written is told now, not after the logger has sent every record.
    if (!RecordDownloadFile::CanWrite(path)) {
        plat::MessageBox(this, "The file " + path + " cannot be written.", std::string(),
                         plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return true;
}
