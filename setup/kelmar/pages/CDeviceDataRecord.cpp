/*
 * Fetches stored records by a chain of requests, either into the list (query) or into a file
 * (range download). A click sends the first request, OnRecordReply sorts the answer, and
 * ParseRecordReply stores it and works out the time to ask for next. A short timer then leads to
 * RequestNextPacket, which asks again or ends the run. m_querying and m_downloading say which run
 * is active, while m_rangeAnswerDue outlives a Cancel so that the answer already asked for still
 * reaches the file. Most endings go through StopRun.
 */
#include "setup/kelmar/pages/CDeviceDataRecord.h"

#include "platform/ui/Prompt.h"
#include "setup/common/CDevProgress.h"
#include "setup/common/CRecordList.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/RecordExportFile.h"
#include "setup/common/RecordFrame.h"
#include "setup/common/RecordTime.h"
#include "setup/common/SetupMessages.h"
#include "setup/common/StatusFrame.h"
#include "setup/kelmar/KelmarCommands.h"
#include "setup/kelmar/KelmarGlobals.h"

#include <cstdio>

namespace {
constexpr int PauseMs = 50;             // between an answer and the next request
constexpr std::size_t ShownAnswer = 60; // of a wrong answer, in a message

// Longer answers are cut to 60 characters and marked with "...".
std::string Quoted(const std::string& answer) {
    return "\"" + (answer.size() > ShownAnswer ? answer.substr(0, ShownAnswer) + "..." : answer) + "\"";
}
} // namespace

CDeviceDataRecord::CDeviceDataRecord(plat::Window* mainWindow, QWidget* parent)
    : CRecordPage(parent), m_main(mainWindow) {
    OnCommand(IDC_RECORD_QUERY, [this] { OnBnClickedQuery(); });
    OnCommand(IDC_RECORD_RETRIEVE, [this] { OnBnClickedRetrieve(); });
    OnMessage(WM_RECORD_REPLY, [this](plat::WPARAM id, plat::LPARAM text) {
        const std::string reply = MessageText(text); // the sender's text lives only during the call
        OnRecordReply(static_cast<int>(id), reply);
        return 0;
    });
    OnMessage(WM_DOWNLOAD_CANCEL, [this](plat::WPARAM, plat::LPARAM) {
        OnDownloadCancel();
        return 0;
    });
}

// Closes a download still open without the message FinishFile could show.
CDeviceDataRecord::~CDeviceDataRecord() {
    m_file.Finish();
}

bool CDeviceDataRecord::OnInitDialog() {
    m_downloading = false;
    CRecordList* list = List();
    list->DeleteAllItems();
    list->SetupColumns({"Station ID", RecordFrame::AnalogChannels, RecordFrame::PulseChannels, 'K', 11, 4},
                       g_DisplayScale);
    FillTimeLists();
    return true;
}

void CDeviceDataRecord::ClearPage() {
    m_rowCount = 0;
    List()->DeleteAllItems();
    ClearChoices();
}

std::string CDeviceDataRecord::Records(int n) const {
    return std::to_string(n) + (n == 1 ? " record" : " records");
}

// The time is ten digits, year to minute, two each. The command id is stored globally before
// sending. The result tells the caller whether an answer can be expected; for a range it also sets
// m_rangeAnswerDue, without which OnRecordReply would drop the record.
bool CDeviceDataRecord::SendRequest(int id, const std::string& time) {
    g_CurrentCommandId = id;
    g_ChainedCommandCount = 0;
    const std::string text = CSetupCodes::EnquiryCode() + "#REDEEM" + time + "01#";
    // Nonzero only when the main window wrote the request.
    const bool sent = m_main && m_main->SendMessage(WM_SETUP_REQUEST, 4, TextParam(text)) != 0;
    if (id == CMD_RECORD_RANGE)
        m_rangeAnswerDue = sent;
    return sent;
}

void CDeviceDataRecord::CloseProgress() {
    m_progress.reset();
}

// When the finished file cannot be put in place, the message names the part file, so the records
// already received can still be found.
void CDeviceDataRecord::FinishFile() {
    if (m_file.Finish() == RecordDownloadFile::Outcome::NotPlaced)
        plat::MessageBox(this,
                         "The downloaded records could not be put in place of " +
                             GetItemText(IDC_RECORD_PATH) + "; they are in " +
                             RecordDownloadFile::PartPath(GetItemText(IDC_RECORD_PATH)) + ".",
                         std::string(), plat::MB_OK | plat::MB_ICONERROR);
}

// Ends one kind of run and leaves the other's flags alone. The timer goes first so that no further
// request is sent, and the message comes last, when the flags and the file are already settled,
// because other events can be handled while it is open. An empty reason ends the run without that
// message.
void CDeviceDataRecord::StopRun(Mode mode, const std::string& why) {
    KillTimer(IDT_NEXT_REQUEST);
    if (mode == ModeRange) {
        m_downloading = false;
        m_rangeAnswerDue = false;
        CloseProgress();
        FinishFile();
    } else {
        m_querying = false;
    }
    if (!why.empty())
        plat::MessageBox(this, why, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

void CDeviceDataRecord::OnBnClickedQuery() {
    std::string queryTime;
    int count = 0;
    // Input that is not accepted returns before anything is touched, so a run in progress goes on.
    if (!TakeQuery(queryTime, count))
        return;
    // A run still going is superseded, so its progress does not stay open.
    if (m_downloading)
        StopRun(ModeRange, std::string());
    KillTimer(IDT_NEXT_REQUEST);
    m_rowCount = 0;
    m_receivedCount = 0;
    m_expectedCount = count;
    List()->DeleteAllItems();
    m_querying = true;
    if (!SendRequest(CMD_RECORD_QUERY, queryTime))
        m_querying = false;
}

void CDeviceDataRecord::OnBnClickedRetrieve() {
    std::string start, end, path;
    if (!TakeRange(m_deviceId, start, end, path))
        return;
    // The end is twelve digits, date and time to the second. A past day ends at 235900; today ends
    // at the current minute, since later records cannot exist yet.
    m_rangeEndTime = end + (end == Now("%y%m%d") ? Now("%H%M") : std::string("2359")) + "00";
    if (m_querying)
        StopRun(ModeQuery, std::string());
    KillTimer(IDT_NEXT_REQUEST);
    m_rowCount = 0;
    m_receivedCount = 0;
    m_expectedCount = 0;
    m_downloading = true;
    // Times kept from an earlier download would make the same records look like repeats and stop
    // this run at once.
    g_DownloadedRecordTimes.clear();
    CloseProgress();
    m_file.Begin(path);
    m_progress = std::make_unique<CDevProgress>(this);
    m_progress->ShowProgress();
    // When nothing was written, StopRun takes down the progress window and closes the file just
    // begun.
    if (!SendRequest(CMD_RECORD_RANGE, start + "0000"))
        StopRun(ModeRange, std::string());
}

// Sorts answers by their text and by the command they belong to. A record that no run is waiting
// for is dropped, so a late answer cannot add to a stopped run.
void CDeviceDataRecord::OnRecordReply(int id, const std::string& reply) {
    if (reply.find("STD:") != std::string::npos) {
        if (id != CMD_RECORD_QUERY && id != CMD_RECORD_RANGE)
            return;
        const Mode mode = id == CMD_RECORD_QUERY ? ModeQuery : ModeRange;
        // A range answer is written even after Cancel, but only one that was asked for.
        if (mode == ModeQuery ? !m_querying : !m_rangeAnswerDue)
            return;
        if (mode == ModeRange)
            m_rangeAnswerDue = false;
        ParseRecordReply(reply, mode);
        if (mode == ModeRange && !m_downloading)
            FinishFile(); // ended, or the answer a Cancel waited for
        return;
    }
    if (reply.find("STA:") != std::string::npos && id == CMD_STATUS) {
        ParseStatusReply(reply);
        return;
    }
    // Any other answer to a record request: the logger has no record to give, or refused.
    const bool rangeAnswer = id == CMD_RECORD_RANGE && m_rangeAnswerDue;
    // Cleared only after rangeAnswer has read it; the branches below need to know whether this
    // answer was awaited.
    if (id == CMD_RECORD_RANGE)
        m_rangeAnswerDue = false;
    if (rangeAnswer && m_downloading && m_rowCount == 0)
        StopRun(ModeRange, NoRecordsReceivedText(GetItemText(IDC_RECORD_PATH)) + " The logger answered " +
                               Quoted(reply) + ".");
    else if (rangeAnswer && m_downloading)
        StopRun(ModeRange, "The logger answered " + Quoted(reply) +
                               " instead of a record: the download stopped after " + Records(m_rowCount) +
                               ".");
    else if (rangeAnswer)
        FinishFile(); // the answer a Cancel waited for
    else if (id == CMD_RECORD_QUERY && m_querying)
        StopRun(ModeQuery, "The logger answered " + Quoted(reply) +
                               " instead of a record: the query stopped after " + Records(m_receivedCount) +
                               ".");
}

void CDeviceDataRecord::ParseRecordReply(const std::string& reply, Mode mode) {
    // Taken once at entry. It is false for the answer that arrives after a Cancel: that record is
    // still written, but most stops below show no message then and no further request follows.
    const bool running = mode == ModeRange ? m_downloading : m_querying;
    int sum = 0;
    for (const std::string& text : RecordFrame::Split(reply)) {
        const RecordFrame frame(text);
        // Without a time, a count or an interval no record can be placed, nor the next asked for.
        if (!frame.Usable()) {
            if (running)
                StopRun(mode,
                        "The logger sent a record without a valid time, record count or interval (\"D:" +
                            std::to_string(frame.intervalCode) + "\"): the " +
                            (mode == ModeRange ? "download" : "query") + " stopped.");
            return;
        }
        // Each frame overwrites this, so after the loop the last one decides where the next
        // request starts.
        m_nextRecordTime = FormatRecordTime(frame.NextTime(), "%y%m%d%H%M%S");
        if (mode == ModeQuery) {
            // One frame can hold several records; in a query each becomes a row of its own, while
            // a download writes the whole frame as one line.
            for (int i = 0; i < frame.count; ++i) {
                const std::time_t t = frame.RecordTime(i);
                List()->AddRecordRow(m_rowCount, m_rowCount + 1, frame, i, FormatRecordTime(t, "%m-%d-%y"),
                                     FormatRecordTime(t, "%H:%M:%S"));
                ++m_rowCount;
            }
        } else {
            // The first ten characters are the length of time a request carries, so two frames
            // with the same key would answer the same request.
            const std::string key = frame.time.substr(0, 10);
            // A record already written would be asked for again and again: the logger goes back.
            if (g_DownloadedRecordTimes.count(key)) {
                if (running)
                    StopRun(mode, "The logger sent the record of " +
                                      FormatRecordTime(frame.FirstTime(), "%m-%d-%y %H:%M") +
                                      " again: the download stopped after " + Records(m_rowCount) + ".");
                return;
            }
            std::time_t end = 0;
            ParseRecordTime(m_rangeEndTime, end);
            // A record after the range's end is not the person's: the range is done.
            if (frame.FirstTime() > end) {
                if (running)
                    CompleteRange();
                return;
            }
            const std::string path = GetItemText(IDC_RECORD_PATH);
            if (!m_file.Append(m_rowCount + 1, frame.text)) {
                // Reported even after a Cancel, unlike the other stops in this loop, because the
                // record would be lost.
                StopRun(mode, "Writing to " + path + " failed: the download stopped after " +
                                  Records(m_rowCount) + ".");
                return;
            }
            // Noted only after the write succeeded; the value is the line's number in this
            // download.
            g_DownloadedRecordTimes[key] = m_rowCount + 1;
            // The lines still to come: every interval up to the range's end, the last one included.
            std::time_t next = 0;
            ParseRecordTime(m_nextRecordTime, next);
            // The interval is in seconds. For the first line, with the next record 3600 seconds
            // before the end and an interval of 600, 3600 / 600 + 1 = 7 lines are to come and the
            // total is 8. Past the end nothing is added.
            m_expectedCount =
                m_rowCount + 1 + (next <= end ? static_cast<int>((end - next) / frame.interval) + 1 : 0);
            if (m_progress) {
                m_progress->SetRange(m_expectedCount, m_rowCount + 1);
                m_progress->SetProgress(m_rowCount + 1, m_expectedCount);
                m_progress->repaint();
            }
            ++m_rowCount;
        }
        sum += frame.count;
    }
    m_receivedCount += sum;
    if (!running)
        return; // a cancelled download's last answer is written, and nothing more is asked
    m_pendingMode = mode;
    // The next request waits for the timer, so a Cancel or a new run in between can still stop it.
    SetTimer(IDT_NEXT_REQUEST, PauseMs);
}

void CDeviceDataRecord::OnTimer(unsigned id) {
    if (id != IDT_NEXT_REQUEST)
        return;
    // The timer would repeat, so it is stopped before the one request it stands for.
    KillTimer(IDT_NEXT_REQUEST);
    RequestNextPacket(m_pendingMode);
}

void CDeviceDataRecord::RequestNextPacket(Mode mode) {
    // Drops the seconds, as requests go by the minute. The comparisons below are between strings;
    // they follow time order because the digits have a fixed width, year first.
    const std::string next = m_nextRecordTime.substr(0, 10);
    if (mode == ModeQuery) {
        if (!m_querying)
            return;
        // A query for 10 records that has received 4 asks again. It ends without a message at 10
        // or more, or when the next record's time is still ahead.
        if (m_receivedCount < m_expectedCount && !(Now("%y%m%d%H%M") < next)) {
            if (!SendRequest(CMD_RECORD_QUERY, next))
                StopRun(ModeQuery, "The next record could not be asked for: the query stopped after " +
                                       Records(m_receivedCount) + ".");
            return;
        }
        m_querying = false;
        return;
    }
    if (!m_downloading)
        return; // cancelled
    // A next record exactly at the range's end is still asked for; only a later one completes the
    // download.
    if (m_rangeEndTime < m_nextRecordTime) {
        CompleteRange();
        return;
    }
    if (!SendRequest(CMD_RECORD_RANGE, next))
        StopRun(ModeRange, "The next record could not be asked for: the download stopped after " +
                               Records(m_rowCount) + ".");
}

void CDeviceDataRecord::CompleteRange() {
    // The line count is read before StopRun finishes the file; it decides which message follows.
    const bool none = m_file.Lines() == 0;
    StopRun(ModeRange, std::string());
    plat::MessageBox(this, none ? NoRecordsReceivedText(GetItemText(IDC_RECORD_PATH)) : "Download completed");
}

// A status line takes the next row of the same list and counts in m_rowCount like a record.
void CDeviceDataRecord::ParseStatusReply(const std::string& reply) {
    const StatusFrame status(reply);
    List()->AddStatusRow(m_rowCount, m_rowCount + 1, status, status.Date(true));
    ++m_rowCount;
}

// A cancelled download still counts as running until its last answer has come; 0 means nothing is
// under way.
int CDeviceDataRecord::RunningCommand() const {
    if (m_downloading || m_rangeAnswerDue)
        return CMD_RECORD_RANGE;
    return m_querying ? CMD_RECORD_QUERY : 0;
}

// With an answer still due the file stays open, and the reply, its time-out, a stop or a lost link
// closes it later. Otherwise it is finished here.
void CDeviceDataRecord::OnDownloadCancel() {
    m_downloading = false;
    KillTimer(IDT_NEXT_REQUEST);
    if (!m_rangeAnswerDue)
        FinishFile();
    plat::MessageBox(this, "Download Cancel Success!");
}

void CDeviceDataRecord::OnNoAnswer(int commandId) {
    // The last answer of a cancelled download never came. The file is closed without a time-out
    // message, since the run had already been ended.
    if (commandId == CMD_RECORD_RANGE && !m_downloading && m_rangeAnswerDue) {
        m_rangeAnswerDue = false;
        FinishFile();
    } else if (commandId == CMD_RECORD_RANGE && m_downloading)
        StopRun(ModeRange,
                "The logger did not answer: the download stopped after " + Records(m_rowCount) + ".");
    else if (commandId == CMD_RECORD_QUERY && m_querying)
        StopRun(ModeQuery,
                "The logger did not answer: the query stopped after " + Records(m_receivedCount) + ".");
}

void CDeviceDataRecord::OnStopped(int commandId) {
    if (commandId == CMD_RECORD_RANGE && (m_downloading || m_rangeAnswerDue))
        StopRun(ModeRange, std::string()); // the result line says "Command Stop"
    else if (commandId == CMD_RECORD_QUERY && m_querying)
        StopRun(ModeQuery, std::string());
}

void CDeviceDataRecord::OnLinkLost() {
    // The main window tells the person; the run just ends.
    if (m_downloading || m_rangeAnswerDue)
        StopRun(ModeRange, std::string());
    // Checked separately, because a query can be running while a cancelled download still waits
    // for its last answer.
    if (m_querying)
        StopRun(ModeQuery, std::string());
}
