/*
 * Downloads stored records from the logger by asking for one record time after another. Each
 * answer tells the next time to ask for, which ParseRecordReply keeps in m_nextRecordTime before
 * it wakes the worker through m_event. The worker then has the page queue the next request on the
 * UI thread. A query (m_rangeMode 0) shows records in the list until a count is reached; a
 * retrieval (m_rangeMode 1) writes them to m_file until the end of a date range. The state shared
 * with the worker is guarded by m_mutex, and EndRun closes the file and tells the user how a
 * retrieval went.
 */
#include "setup/fenwit/pages/CDeviceDataRecord.h"

#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CDevProgress.h"
#include "setup/common/CRecordList.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/RecordFrame.h"
#include "setup/common/RecordTime.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupMessages.h"
#include "setup/common/StatusFrame.h"
#include "setup/fenwit/CommandBatch.h"
#include "setup/fenwit/FenwitCommands.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <chrono>
#include <vector>

namespace {

constexpr unsigned WM_RECORD_QUEUE = plat::WM_USER + 70;
constexpr unsigned WM_RECORD_DONE = plat::WM_USER + 71;

} // namespace

CDeviceDataRecord::CDeviceDataRecord(plat::Window* mainWindow, QWidget* parent)
    : CRecordPage(parent), m_main(mainWindow) {
    OnCommand(IDC_RECORD_QUERY, [this] { OnBnClickedQuery(); });
    OnCommand(IDC_RECORD_RETRIEVE, [this] { OnBnClickedRetrieve(); });
    OnMessage(WM_DOWNLOAD_CANCEL, [this](plat::WPARAM, plat::LPARAM) {
        OnDownloadCancel();
        return 0;
    });
    // Busy is answered with 1 and not 0, because the worker takes 0 to mean that the page is gone.
    OnMessage(WM_RECORD_QUEUE, [this](plat::WPARAM, plat::LPARAM) { return QueueNextRequest() ? 2 : 1; });
    OnMessage(WM_RECORD_DONE, [this](plat::WPARAM, plat::LPARAM) {
        EndRun();
        return 1;
    });
}

// The stop flag is set before the signal, so the woken worker finds it. The port is closed before
// the join, as a worker waiting on a message to this thread could never be joined; the file is
// finished last.
CDeviceDataRecord::~CDeviceDataRecord() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_event.Set();
    ClosePort(); // the worker's requests to this page return at once
    m_worker.JoinAll();
    m_file.Finish();
}

bool CDeviceDataRecord::OnInitDialog() {
    // The progress window is made once and kept if the page is initialised again.
    if (!m_progress) {
        m_progress = std::make_unique<CDevProgress>(this);
        m_progress->hide();
    }
    CRecordList* list = List();
    list->DeleteAllItems();
    list->SetupColumns({"Device ID", 4, 0, 'D', 4, 2}, g_DisplayScale);
    FillTimeLists();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = false;
    return true;
}

void CDeviceDataRecord::ClearPage() {
    m_rowCount = 0;
    List()->DeleteAllItems();
    ClearChoices();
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

// Starts a run limited by a number of records. The state is reset in full before StartRun, since
// the worker checks it before its first request.
void CDeviceDataRecord::OnBnClickedQuery() {
    if (g_Batch.Running() || Downloading()) {
        plat::MessageBox(this, "Command Running...");
        return;
    }
    std::string queryTime;
    int count = 0;
    if (!TakeQuery(queryTime, count))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_showCompletion = false;
        m_cancelled = false;
        m_stopRequested = false;
        m_rangeMode = 0;
        m_expectedCount = count;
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
    std::string start, end, path;
    if (!TakeRange(g_CurrentDevice.deviceId, start, end, path))
        return;
    // A file there is replaced only by a whole new one, when the run ends.
    m_file.Begin(path);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_showCompletion = true;
        m_cancelled = false;
        m_rangeMode = 1;
        m_stopRequested = false;
        m_expectedCount = 0;
        m_receivedCount = 0;
        // The days are widened to whole ones: 240305 to 240306 becomes 2403050000 to 2403062359.
        m_rangeStartTime = start + "0000";
        m_nextRecordTime = m_rangeStartTime;
        m_rangeEndTime = end + "2359";
        // Otherwise records of an earlier download would count as already written and be left out
        // of this file.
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

// A query ends by its count, a range only by a stop request. Frames are counted whole, so a query
// for 10 records answered in frames of 4 ends at 12.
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
        // The run ended while the runner was still busy, so there is no answer to wait for.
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
    // For the time 2403050000 the command ends in #REDEEM240305000001#. When the runner is busy
    // nothing changes, and the worker tries again with the same time.
    if (!QueueCommand(CSetupCodes::EnquiryCode() + "#REDEEM" + next + "01#", true))
        return false;
    m_awaitingAnswer = true;
    return true;
}

// The flag comes before the signal, so the worker sees it on waking. It takes m_mutex itself: a
// caller that already holds the lock would block for good.
void CDeviceDataRecord::StopRun() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_event.Set();
}

// ParseRecordReply clears m_awaitingAnswer, so a batch that was answered passes through here
// without effect. Otherwise the completion message is switched off before the run is stopped.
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

// Records in the answer to a request already sent are still written; the flags stop the run after
// it.
void CDeviceDataRecord::OnDownloadCancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopRequested = true;
    m_showCompletion = false; // cancelled is not completed
    m_cancelled = true;
}

void CDeviceDataRecord::EndRun() {
    bool range, completion, cancelled;
    std::string failure;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        range = m_rangeMode == 1;
        completion = m_showCompletion;
        cancelled = m_cancelled;
        failure = m_failure;
    }
    // A query has neither a file nor a progress window to close.
    if (!range)
        return;
    m_progress->hide();
    const std::string path = GetItemText(IDC_RECORD_PATH);
    const int lines = m_file.Lines();
    const RecordDownloadFile::Outcome outcome = m_file.Finish();
    if (outcome == RecordDownloadFile::Outcome::NotPlaced)
        failure = "The downloaded records could not be put in place of " + path + "; they are in " +
                  RecordDownloadFile::PartPath(path) + ".";
    // One message at most, the gravest first: a failure hides a cancellation, and a cancellation
    // hides the completion. A file that could not be put in place replaces an earlier failure
    // text, as the user has to learn where the records are.
    if (!failure.empty())
        plat::MessageBox(this, failure, std::string(), plat::MB_OK | plat::MB_ICONERROR);
    else if (cancelled && outcome == RecordDownloadFile::Outcome::NoRecords)
        plat::MessageBox(this, "Download cancelled: no record had come, " + path + " was not written.");
    else if (cancelled)
        plat::MessageBox(this, "Download cancelled: " + std::to_string(lines) +
                                   (lines == 1 ? " line was" : " lines were") + " kept in " + path + ".");
    else if (outcome == RecordDownloadFile::Outcome::NoRecords && completion)
        plat::MessageBox(this, NoRecordsReceivedText(path), std::string(),
                         plat::MB_OK | plat::MB_ICONWARNING);
    else if (completion)
        plat::MessageBox(this, "Download completed");
}

// Takes one reply, which may hold several frames, and decides whether the run goes on. A status
// reply ends it. Otherwise the frames are handled in order, and another request follows only if
// one of them moved the next time forward.
void CDeviceDataRecord::ParseRecordReply(const std::string& reply) {
    m_awaitingAnswer = false;
    if (reply.find("#STA") != std::string::npos) {
        StopRun();
        return;
    }
    std::vector<RecordFrame> frames;
    for (const std::string& text : RecordFrame::Split(reply))
        frames.emplace_back(text);
    bool advanced = false;
    for (const RecordFrame& frame : frames) {
        if (!frame.Usable())
            continue;
        // The lock is given up around list, file and progress work and before StopRun, which locks
        // the same mutex.
        std::unique_lock<std::mutex> lock(m_mutex);
        const std::string before = m_nextRecordTime;
        m_nextRecordTime = FormatRecordTime(frame.NextTime(), "%y%m%d%H%M");
        // Text comparison is enough here: with year first and fixed width, 2403050010 sorts after
        // 2403050000.
        advanced = advanced || m_nextRecordTime > before;
        if (m_rangeMode == 0) {
            lock.unlock();
            CRecordList* list = List();
            for (int i = 0; i < frame.count; ++i) {
                const std::time_t t = frame.RecordTime(i);
                list->AddRecordRow(list->GetItemCount(), list->GetItemCount() + 1, frame, i,
                                   FormatRecordTime(t, "%m-%d-%y"), FormatRecordTime(t, "%H:%M:%S"));
            }
            m_rowCount = list->GetItemCount();
            lock.lock();
            m_receivedCount += frame.count;
            continue;
        }
        std::time_t start = 0, end = 0, next = 0;
        // A range ending today is cut at the present minute, because no later record can exist
        // yet: at 14:07 the end 2403052359 becomes 2403051407. Without this the test of next
        // against end would not be met before midnight.
        const std::string endText =
            ("20" + m_rangeEndTime).substr(0, 8) == Now("%Y%m%d") ? Now("%y%m%d%H%M") : m_rangeEndTime;
        ParseRecordTime(m_rangeStartTime, start);
        ParseRecordTime(endText, end);
        ParseRecordTime(m_nextRecordTime, next);
        // The logger's next record lies after the range: it is no record of the range.
        if (frame.FirstTime() > end) {
            lock.unlock();
            StopRun();
            return;
        }
        // A record written once in this download is not written again.
        if (m_written.insert(frame.time.substr(0, 10)).second) {
            // The number is taken here but counted only after the line is written, so the numbers
            // in the file run without gaps.
            const int number = m_receivedCount + 1;
            lock.unlock();
            const bool written = m_file.Append(number, frame.text);
            lock.lock();
            if (!written) {
                m_failure = "Writing to " + GetItemText(IDC_RECORD_PATH) + " failed: the download stopped.";
                // The flag is set directly, as the lock is held here; the code after the loop
                // wakes the worker.
                m_stopRequested = true;
                break;
            }
            ++m_receivedCount;
        }
        const int received = m_receivedCount;
        lock.unlock();
        if (m_progress && m_progress->isVisible()) {
            m_progress->SetRange(static_cast<int>(end - start), static_cast<int>(next - start));
            // The expected number of records includes both ends: 0000 to 2359 is 86340 seconds,
            // which at an interval of 600 gives 143 + 1 = 144.
            m_progress->SetProgress(received, static_cast<int>((end - start) / frame.interval + 1));
        }
        // The next record would be at or past the end, so the range is complete and frames left in
        // this reply are not looked at.
        if (next >= end) {
            StopRun();
            return;
        }
    }
    if (!advanced) {
        // The same time would be asked for again without end. No record frame: the logger has no
        // more. A frame that tells no time, or only records already had: the download cannot go on.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A write failure noted above keeps its own text. An empty reply after some records
            // sets no failure: it is the ordinary end of a range that the logger's records do not
            // fill.
            if (!frames.empty() && m_rangeMode == 1 && m_failure.empty())
                m_failure = "The logger sent no newer record: the download stopped.";
            else if (frames.empty() && m_rangeMode == 1 && m_receivedCount == 0)
                g_Batch.NoteFailure(); // the range brought no record: not a success
        }
        StopRun();
        return;
    }
    m_event.Set();
}

// Adds a row for a status reply to the same list as the records, numbered after the rows already
// there; other replies are ignored.
void CDeviceDataRecord::ParseStatusReply(const std::string& reply) {
    if (reply.find("STA:") == std::string::npos)
        return;
    const StatusFrame status(reply);
    CRecordList* list = List();
    list->AddStatusRow(list->GetItemCount(), list->GetItemCount() + 1, status, status.Date(false));
    m_rowCount = list->GetItemCount();
}
