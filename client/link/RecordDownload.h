// The record download: asks each logger of g_HistoryQueryDevices for its stored records, one
// "#REDEEM" request per record from the window start on, and appends every accepted "#STD"
// reply to Tmp_Query.txt in the program folder; at the end it tells the history view to load
// the file.
//
// Each logger is asked one request at a time, but up to 64 loggers are read at once, so that a
// query of many loggers takes about the time of one. The file still holds the loggers one after
// another in the map's order, each logger's records as they came (OrderedQueryFile), and the bar
// shows the records of all of them (DownloadProgress). When the active link stops, every read
// ends at once: no logger is asked again, and each is told as not read from its next record on.
//
// Request: enquiry password, "#REDEEM", YYMMDDHHMM of the wanted time, "01", "#". Each line of
// Tmp_Query.txt is one reply exactly as received followed by CR CR LF (so a text-mode reader
// gets the reply and one CR).
//
// Messages:
//  - WM_DOWNLOAD_PROGRESS to the main window: wParam DownloadBar, lParam its value.
//  - WM_HISTORY_COMMAND to the history view (only while its window exists): wParam 1 lParam 5
//    (load the chart from the file), 1/4 (load the list), 0/0 (panes loaded into the record
//    list), 0/3 (redraw).
//  - WM_DOWNLOAD_REPORT to the history view after those, when a logger was left before its
//    window end with records still due, or no record came at all: lParam const std::string*
//    (the text to show). A logger that falls silent after giving records holds no newer one
//    (it answers with the first record at or after the time asked for): nothing to tell.
// HistoryDownloadIdle stays clear until the view has been told everything, so no new download
// can delete the file while the view still reads it.
#pragma once

#include "client/records/ClientMessages.h"
#include "platform/ui/WorkerSet.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {
class MessagePort;
class TcpConnection;
} // namespace plat
class DownloadProgress;
class OrderedQueryFile;

// wParam of WM_DOWNLOAD_PROGRESS.
enum DownloadBar : unsigned {
    DownloadBarHide = 0,
    DownloadBarShow = 1,     // lParam 0
    DownloadBarRange = 2,    // lParam the upper bound (0 .. 65535)
    DownloadBarPosition = 3, // lParam the position
};

// The query file's full path (GetExeFolder + "Tmp_Query.txt").
std::string QueryFilePath();
// Appends `text` and CR CR LF to the query file, creating it; nothing when it cannot be opened.
void AppendQueryLine(const std::string& text);
// Reads the query file into g_RecvMsgLists[profile] and tells `historyView` (code 0) when it is
// open. Nothing happens when the file does not exist.
void LoadQueryIntoPaneList(int profile, const std::shared_ptr<plat::MessagePort>& historyView);

// Local time of "YYYYMMDDhhmm..." (first twelve characters, second 0); nullopt when a field is
// not digits or out of range.
std::optional<std::time_t> QueryLocalTime(const std::string& text);

// The record time text "20YYMMDDhhmmss" of a "TM:" value in one of the four forms a record reply
// carries: 10 characters YYMMDDhhmm, 12 YYMMDDhhmmss, 16 "DD-MM-YYYY hh:mm", 19 "DD-MM-YYYY
// hh:mm:ss" (second 00 for the short forms); empty for any other length.
std::string RecordTimeText(const std::string& tm);
// The local time of a "TM:" value in any of those forms, seconds included; nullopt when the
// value has another form or a field is not digits or out of range.
std::optional<std::time_t> RecordLocalTime(const std::string& tm);

// The download state of one logger.
struct RedeemLogger {
    std::string deviceId;
    std::string enquiryPassword;
    std::string ip;
    std::string port;
    std::time_t windowStart = 0;
    std::time_t windowEnd = 0;
    std::time_t requestTime = 0;
    std::string requestText; // YYYYMMDDHHMM
    int interval = 0;        // seconds, of the last accepted reply
    int expected = 0;
    int done = 0;     // replies that moved the request time on
    int received = 0; // records taken, those from before the window included
    // The request times asked so far. A record that leads back to one of them brings nothing new
    // (a late copy, or a logger answering with the same record again); the download would
    // otherwise go round for ever.
    std::set<std::time_t> asked;
    std::time_t refusedRecord = 0; // the record time of the last Stale or BeforeWindow reply
};

enum class RedeemReply {
    Rejected,     // not a record of this logger: counts as no reply to this try
    Stale,        // a record that leads to a time asked already: no reply to this try either
    Accepted,     // the request time moved on
    BeforeWindow, // a record from before the window: kept, but the logger can be asked no further
    Last,         // the record has no usable time: the logger is done
};

// Judges one reply for `logger` and moves its request time on. `write` tells whether the reply
// goes to the query file (a taken record without a "99999" reading).
RedeemReply ParseRedeemReply(RedeemLogger& logger, const std::string& text, bool& write);
// The request for the logger's request time.
std::string RedeemRequest(const RedeemLogger& logger);

// A logger the download left before the end of its window.
struct DownloadGap {
    enum class Why {
        NoChannelNames,
        NoConnection,
        NoAnswer,
        Unreadable,
        NoTime,
        NoProgress,   // `record`: the record it kept answering with
        BeforeWindow, // `record`: the record from before the window
        LinkStopped,
    };
    std::string deviceId;
    std::time_t from = 0; // the first record time not read
    Why why = Why::NoAnswer;
    std::time_t record = 0;
};
// What the history view shows at the end of a download: one line per gap, and a line when no
// record came at all; empty when every logger gave its records to its window end or to its
// newest one.
std::string DownloadReportText(const std::vector<DownloadGap>& gaps, bool anyRecord);

class CRecordDownload {
public:
    CRecordDownload() = default;
    ~CRecordDownload(); // wakes a running download and joins it
    CRecordDownload(const CRecordDownload&) = delete;
    CRecordDownload& operator=(const CRecordDownload&) = delete;

    std::shared_ptr<plat::MessagePort> mainWindow;            // the download bar
    std::shared_ptr<plat::MessagePort> historyView;           // null or closed: the view has no window
    std::function<int()> activeProtocol;                      // default 1
    std::function<bool(const std::string&)> channelBookHasId; // default ChannelBookHasId

    // The main window's WM_HISTORY_DOWNLOAD: shows the bar at 0, deletes the query file and
    // starts RedeemThread with the complete entries of g_HistoryQueryDevices. UI thread.
    void StartDownload();
    bool Running() const { return m_workers.Running() > 0; }
    void Join() { m_workers.JoinAll(); }

    // Loggers read at once, and the bytes of records that loggers after the first unfinished
    // one may hold in memory until they can go to the file (beyond it, a file of their own).
    static constexpr int kReadsAtOnce = 64;
    static constexpr std::size_t kMemoryBudget = 8u << 20;

    // Tests only: the receive (and connect) time-out, 5000 ms, and the pause before each
    // send, 500 ms.
    void SetTimingForTest(int receiveTimeoutMs, int requestPauseMs) {
        m_receiveTimeoutMs = receiveTimeoutMs;
        m_requestPauseMs = requestPauseMs;
    }
    // Tests and benchmarks: loggers read at once, and the memory budget.
    void SetReadsAtOnce(int loggers) { m_readsAtOnce = loggers < 1 ? 1 : loggers; }
    void SetMemoryBudget(std::size_t bytes) { m_memoryBudget = bytes; }
    // Of the last download: the most bytes held in memory apart, and the loggers whose records
    // went to a file of their own.
    std::size_t PeakHeldBytes() const { return m_peakHeld.load(); }
    std::size_t LoggersSpilled() const { return m_spilled.load(); }

private:
    // What the readers of one download share.
    struct Reading;

    void RedeemThread(std::vector<RedeemLogger> loggers, int kind);
    // Takes the next logger not yet begun until none is left.
    void ReadLoggers(Reading& reading);
    // True when the logger gave every record it holds in its window; otherwise `gap` says
    // what stopped it.
    bool ReadLogger(RedeemLogger& logger, std::size_t index, Reading& reading, DownloadGap& gap);
    void Bar(DownloadBar code, long value);
    // Waits the pause before a send; false when the download is being stopped or the link was.
    bool Pause();
    // The active link stopped: every read ends at once.
    void Halt();
    bool Halted();

    WorkerSet m_workers;
    std::atomic<int> m_receiveTimeoutMs{5000};
    std::atomic<int> m_requestPauseMs{500};
    std::atomic<int> m_readsAtOnce{kReadsAtOnce};
    std::atomic<std::size_t> m_memoryBudget{kMemoryBudget};
    std::atomic<std::size_t> m_peakHeld{0};
    std::atomic<std::size_t> m_spilled{0};
    std::mutex m_stopMutex; // guards the three below
    std::condition_variable m_stopCv;
    bool m_stopping = false; // the download is being destroyed
    bool m_halted = false;   // the active link stopped during this download
    std::vector<plat::TcpConnection*> m_connections;
};
