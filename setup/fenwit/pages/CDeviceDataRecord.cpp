#include "setup/fenwit/pages/CDeviceDataRecord.h"

#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CListCtrl.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupMessages.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"
#include "setup/fenwit/pages/CDevProgress.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr unsigned WM_RECORD_QUEUE = plat::WM_USER + 70;
constexpr unsigned WM_RECORD_DONE = plat::WM_USER + 71;

// The count list fills itself each time it drops down.
class CountCombo : public QComboBox {
public:
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// Record times are civil times: reckoned as UTC so that no summer-time change shifts them.
bool ParseCivil(const std::string& text, std::time_t& out) {
    if (text.size() < 10 || text.find_first_not_of("0123456789") < 10)
        return false;
    std::tm tm{};
    tm.tm_year = 100 + std::atoi(text.substr(0, 2).c_str());
    tm.tm_mon = std::atoi(text.substr(2, 2).c_str()) - 1;
    tm.tm_mday = std::atoi(text.substr(4, 2).c_str());
    tm.tm_hour = std::atoi(text.substr(6, 2).c_str());
    tm.tm_min = std::atoi(text.substr(8, 2).c_str());
    out = timegm(&tm);
    return out != static_cast<std::time_t>(-1);
}

std::string FormatCivil(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

int IntervalSeconds(int code) {
    switch (code) {
    case 1:
        return 300;
    case 2:
        return 900;
    case 3:
        return 1800;
    case 4:
        return 3600;
    case 5:
        return 60;
    default:
        return 0;
    }
}

std::vector<std::string> SplitBars(const std::string& value) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = value.find('|', start);
        parts.push_back(value.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

std::string At(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() && !list[i].empty() ? list[i] : "null";
}

std::string CharAt(const std::string& entry, std::size_t k) {
    return k < entry.size() ? std::string(1, entry[k]) : "null";
}

std::string Digits2(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

} // namespace

struct CDeviceDataRecord::Frame {
    std::string text;
    std::string stationId;
    std::string time; // yymmddHHMM of the first record
    int count = 0;
    int interval = 0;
    std::vector<std::vector<std::string>> analog; // A01-A04, one value per record
    std::vector<std::string> inputs, relays;

    explicit Frame(const std::string& frame) : text(frame) {
        stationId = frame.size() >= 11 ? frame.substr(5, 6) : std::string();
        time = GetReplyField(frame, "TM:").substr(0, 10);
        const std::string t = GetReplyField(frame, ";T:");
        count =
            t.empty() || t.find_first_not_of("0123456789") != std::string::npos ? 0 : std::atoi(t.c_str());
        interval = IntervalSeconds(std::atoi(GetReplyField(frame, ";D:").c_str()));
        for (int n = 1; n <= 4; ++n)
            analog.push_back(SplitBars(GetReplyField(frame, "A" + Digits2(n) + ":")));
        inputs = SplitBars(GetReplyField(frame, "K01:"));
        relays = SplitBars(GetReplyField(frame, "O01:"));
    }
    // A frame that tells neither its records' times nor how many: nothing to take from it.
    bool Usable() const {
        std::time_t t;
        return count > 0 && interval > 0 && time.size() == 10 && ParseCivil(time, t);
    }
    std::string NextTime() const {
        std::time_t t = 0;
        ParseCivil(time, t);
        return FormatCivil(t + static_cast<std::time_t>(count) * interval, "%y%m%d%H%M");
    }
};

CDeviceDataRecord::CDeviceDataRecord(plat::Window* mainWindow, QWidget* parent)
    : CSetupPage(parent), m_main(mainWindow), m_clock([] { return std::time(nullptr); }) {
    AddControl(IDC_RECORD_LIST, new CListCtrl, Dlu(5, 4, 550, 168));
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
        picker->setDate(QDate::currentDate());
    }
    AddControl(plat::IDOK, new QPushButton(QStringLiteral("OK")));
    AddControl(plat::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    ShowItem(plat::IDOK, false);
    ShowItem(plat::IDCANCEL, false);

    OnCommand(IDC_RECORD_QUERY, [this] { OnBnClickedQuery(); });
    OnCommand(IDC_RECORD_RETRIEVE, [this] { OnBnClickedRetrieve(); });
    OnMessage(WM_DOWNLOAD_CANCEL, [this](plat::WPARAM, plat::LPARAM) {
        OnDownloadCancel();
        return 0;
    });
    OnMessage(WM_RECORD_QUEUE, [this](plat::WPARAM, plat::LPARAM) { return QueueNextRequest() ? 2 : 1; });
    OnMessage(WM_RECORD_DONE, [this](plat::WPARAM, plat::LPARAM) {
        EndRun();
        return 1;
    });
}

CDeviceDataRecord::~CDeviceDataRecord() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_event.Set();
    ClosePort(); // the worker's requests to this page return at once
    m_worker.JoinAll();
}

CListCtrl* CDeviceDataRecord::List() const {
    return ItemAs<CListCtrl>(IDC_RECORD_LIST);
}

bool CDeviceDataRecord::OnInitDialog() {
    if (!m_progress) {
        m_progress = std::make_unique<CDevProgress>();
        m_progress->SetPage(this);
        m_progress->hide();
    }
    CListCtrl* list = List();
    list->DeleteAllItems();
    if (list->GetHeaderItemCount() == 0) {
        std::vector<std::pair<std::string, int>> columns = {
            {"Count", 50}, {"Header", 60}, {"Device ID", 70}, {"Date", 80}, {"Time", 80}};
        for (int n = 1; n <= 4; ++n)
            columns.push_back({"A" + Digits2(n), 50});
        for (int n = 1; n <= 4; ++n)
            columns.push_back({"D" + Digits2(n), 40});
        for (int n = 1; n <= 2; ++n)
            columns.push_back({"O" + Digits2(n), 40});
        for (std::size_t c = 0; c < columns.size(); ++c)
            list->InsertColumn(static_cast<int>(c), columns[c].first,
                               static_cast<int>(columns[c].second * g_DisplayScale));
        list->setAlternatingRowColors(true);
        QPalette palette = list->palette();
        palette.setColor(QPalette::AlternateBase, QColor(230, 235, 235));
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        list->setPalette(palette);
    }
    for (int id : {IDC_RECORD_HOUR, IDC_RECORD_MINUTE}) {
        auto* combo = ItemAs<QComboBox>(id);
        combo->clear();
        for (int v = 0; v < (id == IDC_RECORD_HOUR ? 24 : 60); ++v)
            combo->addItem(QString::fromStdString(Digits2(v)));
        combo->setCurrentIndex(1);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = false;
    return true;
}

void CDeviceDataRecord::ClearPage() {
    m_rowCount = 0;
    List()->DeleteAllItems();
    for (int id : {IDC_RECORD_HOUR, IDC_RECORD_MINUTE, IDC_RECORD_COUNT})
        ItemAs<QComboBox>(id)->setCurrentIndex(-1);
}

void CDeviceDataRecord::FillCountList() {
    auto* combo = ItemAs<QComboBox>(IDC_RECORD_COUNT);
    combo->clear();
    for (int n = 1; n <= 99; ++n)
        combo->addItem(QString::fromStdString(Digits2(n)));
}

std::string CDeviceDataRecord::Now(const char* format) const {
    return plat::FormatLocalTime(format, m_clock());
}

bool CDeviceDataRecord::QueueCommand(const std::string& text, bool quiet) {
    if (!g_Batch.Fill(BATCH_RECORDS, "", {{CMD_RECORD, text}})) {
        if (!quiet)
            plat::MessageBox(this, "Command Running...");
        return false;
    }
    if (m_main)
        m_main->PostMessage(WM_SETUP_REQUEST, 11, 0);
    return true;
}

void CDeviceDataRecord::OnBnClickedQuery() {
    if (g_Batch.Running() || Downloading()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    const std::string hour = GetItemText(IDC_RECORD_HOUR), minute = GetItemText(IDC_RECORD_MINUTE);
    const std::string count = GetItemText(IDC_RECORD_COUNT);
    if (hour.empty() || minute.empty() || count.empty()) {
        plat::MessageBox(this, "Please Select Value !");
        return;
    }
    const QDate date = ItemAs<QDateEdit>(IDC_RECORD_DATE)->date();
    const std::string queryTime = date.toString(QStringLiteral("yyMMdd")).toStdString() + hour + minute;
    if (!(queryTime < Now("%y%m%d%H%M"))) {
        plat::MessageBox(this, "Query time should be less than current time.");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_showCompletion = false;
        m_stopRequested = false;
        m_rangeMode = 0;
        m_expectedCount = std::atoi(count.c_str());
        m_receivedCount = 0;
        m_rangeStartTime = m_nextRecordTime = queryTime;
        m_failure.clear();
    }
    m_rowCount = 0;
    List()->DeleteAllItems();
    StartRun();
}

void CDeviceDataRecord::OnBnClickedRetrieve() {
    if (g_Batch.Running() || Downloading()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    const std::string start =
        ItemAs<QDateEdit>(IDC_RECORD_START)->date().toString(QStringLiteral("yyMMdd")).toStdString();
    const std::string end =
        ItemAs<QDateEdit>(IDC_RECORD_END)->date().toString(QStringLiteral("yyMMdd")).toStdString();
    const std::string today = Now("%y%m%d");
    if (end < start) {
        plat::MessageBox(this, "\"Start Date\" must be earlier than \"End Date\"!");
        return;
    }
    if (end > today) {
        plat::MessageBox(this, "\"End Date\" must be earlier than today!");
        return;
    }
    const std::string& id = g_CurrentDevice.deviceId;
    const std::string proposed =
        start == end ? id + "_" + start + ".txt" : id + "_" + start + "_" + end + ".txt";
    const std::optional<std::string> path =
        plat::Prompts().SaveFile(this, "Retrieve", proposed, "All Files (*)");
    if (!path || path->empty())
        return;
    SetItemText(IDC_RECORD_PATH, *path);
    if (plat::FileExists(*path))
        plat::DeleteFile(*path);
    // A file that cannot be written is told now, not after the logger has sent every record.
    if (!std::ofstream(*path, std::ios::binary | std::ios::app)) {
        plat::MessageBox(this, "The file " + *path + " cannot be written.", std::string(),
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_showCompletion = true;
        m_rangeMode = 1;
        m_stopRequested = false;
        m_expectedCount = 0;
        m_receivedCount = 0;
        m_rangeStartTime = start + "0000";
        m_nextRecordTime = m_rangeStartTime;
        m_rangeEndTime = end + "2359";
        m_written.clear();
        m_failure.clear();
    }
    m_rowCount = 0;
    List()->DeleteAllItems();
    m_progress->ShowProgress();
    StartRun();
}

void CDeviceDataRecord::StartRun() {
    m_event.Reset();
    m_worker.Start([this] { RecordDownloadThread(); });
    m_event.Set();
}

bool CDeviceDataRecord::RunFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopRequested || (m_rangeMode == 0 && m_receivedCount >= m_expectedCount);
}

void CDeviceDataRecord::RecordDownloadThread() {
    m_event.Set();
    while (true) {
        m_event.WaitAndReset();
        if (RunFinished())
            break;
        // Waiting for an idle runner and filling the batch are one step on the UI thread, so no
        // other batch slips in between; a busy runner is asked again shortly.
        bool queued = false;
        while (!queued && !RunFinished()) {
            const plat::LRESULT r = SendMessage(WM_RECORD_QUEUE);
            if (r == 0)
                return; // the page is gone
            queued = r == 2;
            if (!queued)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!queued)
            break;
    }
    SendMessage(WM_RECORD_DONE);
}

bool CDeviceDataRecord::QueueNextRequest() {
    std::string next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopRequested)
            return true; // nothing more to ask; the worker sees the stop
        next = m_nextRecordTime;
    }
    if (!QueueCommand(CSetupCodes::EnquiryCode() + "#REDEEM" + next + "01#", true))
        return false;
    m_awaitingAnswer = true;
    return true;
}

void CDeviceDataRecord::StopRun() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_event.Set();
}

void CDeviceDataRecord::OnRequestBatchEnded() {
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    // No answer came (the batch timed out or nothing went out): the run ends here.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_showCompletion = false;
    }
    StopRun();
}

void CDeviceDataRecord::OnDownloadCancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = true;
    m_showCompletion = false; // cancelled is not completed
}

void CDeviceDataRecord::EndRun() {
    bool range, completion;
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        range = m_rangeMode == 1;
        completion = m_showCompletion;
        failure = m_failure;
    }
    if (range)
        m_progress->hide();
    if (!failure.empty())
        plat::MessageBox(this, failure, std::string(), plat::MB_OK | plat::MB_ICONERROR);
    else if (completion)
        plat::MessageBox(this, "Download completed");
}

bool CDeviceDataRecord::AppendLine(const std::string& line) {
    std::ofstream file(GetItemText(IDC_RECORD_PATH), std::ios::binary | std::ios::app);
    file << line;
    return static_cast<bool>(file.flush());
}

void CDeviceDataRecord::ParseRecordReply(const std::string& reply) {
    m_awaitingAnswer = false;
    if (reply.find("#STA") != std::string::npos) {
        StopRun();
        return;
    }
    std::vector<Frame> frames;
    for (std::size_t at = reply.find("#STD:"); at != std::string::npos;) {
        const std::size_t next = reply.find("#STD:", at + 5);
        frames.emplace_back(reply.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    bool advanced = false;
    for (const Frame& frame : frames) {
        if (!frame.Usable())
            continue;
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::string before = m_nextRecordTime;
        m_nextRecordTime = frame.NextTime();
        advanced = advanced || m_nextRecordTime > before;
        if (m_rangeMode == 0) {
            lock.unlock();
            std::time_t first = 0;
            ParseCivil(frame.time, first);
            CListCtrl* list = List();
            for (int i = 0; i < frame.count; ++i) {
                const std::time_t t = first + static_cast<std::time_t>(i) * frame.interval;
                const int row = list->InsertItem(list->GetItemCount(), Digits2(list->GetItemCount() + 1));
                list->SetItemText(row, 1, "STD");
                list->SetItemText(row, 2, frame.stationId);
                list->SetItemText(row, 3, FormatCivil(t, "%m-%d-%y"));
                list->SetItemText(row, 4, FormatCivil(t, "%H:%M:%S"));
                for (int n = 0; n < 4; ++n)
                    list->SetItemText(row, 5 + n, At(frame.analog[static_cast<std::size_t>(n)], i));
                const std::string inputs =
                    static_cast<std::size_t>(i) < frame.inputs.size() ? frame.inputs[i] : "";
                const std::string relays =
                    static_cast<std::size_t>(i) < frame.relays.size() ? frame.relays[i] : "";
                for (std::size_t k = 0; k < 4; ++k)
                    list->SetItemText(row, 9 + static_cast<int>(k), CharAt(inputs, k));
                for (std::size_t k = 0; k < 2; ++k)
                    list->SetItemText(row, 13 + static_cast<int>(k), CharAt(relays, k));
            }
            m_rowCount = list->GetItemCount();
            lock.lock();
            m_receivedCount += frame.count;
            continue;
        }
        // A record written once in this download is not written again.
        if (m_written.insert(frame.time).second) {
            const std::string line = std::to_string(m_receivedCount + 1) + ":" + frame.text + "\r\n";
            lock.unlock();
            const bool written = AppendLine(line);
            lock.lock();
            if (!written) {
                m_failure = "Writing to " + GetItemText(IDC_RECORD_PATH) + " failed: the download stopped.";
                m_stopRequested = true;
                break;
            }
            ++m_receivedCount;
        }
        std::time_t start = 0, end = 0, next = 0;
        const std::string endText =
            ("20" + m_rangeEndTime).substr(0, 8) == Now("%Y%m%d") ? Now("%y%m%d%H%M") : m_rangeEndTime;
        ParseCivil(m_rangeStartTime, start);
        ParseCivil(endText, end);
        ParseCivil(m_nextRecordTime, next);
        const int received = m_receivedCount;
        lock.unlock();
        if (m_progress && m_progress->isVisible()) {
            m_progress->SetRange(static_cast<int>(end - start), static_cast<int>(next - start));
            m_progress->SetProgress(received, static_cast<int>((end - start) / frame.interval + 1));
        }
        if (next >= end) {
            StopRun();
            return;
        }
    }
    if (!advanced) {
        // The same time would be asked for again without end. No record frame: the logger has no
        // more. A frame that tells no time, or only records already had: the download cannot go on.
        if (!frames.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_rangeMode == 1 && m_failure.empty())
                m_failure = "The logger sent no newer record: the download stopped.";
        }
        StopRun();
        return;
    }
    m_event.Set();
}

void CDeviceDataRecord::ParseStatusReply(const std::string& reply) {
    const std::size_t sta = reply.find("STA:");
    if (sta == std::string::npos)
        return;
    const std::size_t comma = reply.find(',', sta);
    const std::string station =
        comma == std::string::npos ? std::string() : reply.substr(sta + 4, comma - sta - 4);
    const std::string tm = GetReplyField(reply, "TM:");
    std::string date, time;
    if (tm.size() == 12 || tm.size() == 10) {
        date = tm.substr(2, 2) + "-" + tm.substr(4, 2) + "-" + tm.substr(0, 2);
        time = tm.substr(6, 2) + ":" + tm.substr(8, 2) + ":" + (tm.size() == 12 ? tm.substr(10, 2) : "00");
    }
    CListCtrl* list = List();
    const int row = list->InsertItem(list->GetItemCount(), Digits2(list->GetItemCount() + 1));
    list->SetItemText(row, 1, "STA");
    list->SetItemText(row, 2, station);
    list->SetItemText(row, 3, date);
    list->SetItemText(row, 4, time);
    int from = 0;
    for (int n = 1; n <= 4; ++n) {
        int at = -1;
        const std::string key = "A" + Digits2(n);
        GetReplyField(reply, key, from, &at);
        std::string value;
        if (at >= 0) {
            const std::size_t end = reply.find(';', static_cast<std::size_t>(at) + 4);
            if (end != std::string::npos) {
                value =
                    reply.substr(static_cast<std::size_t>(at) + 4, end - static_cast<std::size_t>(at) - 4);
                from = static_cast<int>(end);
            }
        }
        list->SetItemText(row, 4 + n, value.empty() ? "null" : value);
    }
    const std::string inputs = GetReplyField(reply, "K01:"), relays = GetReplyField(reply, "O01:");
    for (std::size_t k = 0; k < 4; ++k)
        list->SetItemText(row, 9 + static_cast<int>(k), CharAt(inputs, k));
    for (std::size_t k = 0; k < 2; ++k)
        list->SetItemText(row, 13 + static_cast<int>(k), CharAt(relays, k));
    m_rowCount = list->GetItemCount();
}
