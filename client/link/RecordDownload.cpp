/*
 * Downloads the records that loggers hold for a time window each, gathers them in one query file
 * and then has the history view show them. StartDownload turns the chosen devices into a list and
 * hands it to a worker running RedeemThread, which starts several readers over that list. Each
 * reader claims a logger, connects, and asks for one record at a time; ParseRedeemReply judges
 * each reply and moves the logger's request time on until the window is passed or no usable reply
 * comes. The readers share a Reading, and m_stopMutex guards the list of open connections, so that
 * a stopped link or the destructor can end them all. Loggers not read to the end leave a gap, told
 * to the user once the records are shown.
 */
#include "client/link/RecordDownload.h"

#include "client/book/AddressBook.h"
#include "client/link/CDeviceLink.h"
#include "client/link/DeviceFrame.h"
#include "client/link/DownloadProgress.h"
#include "client/link/FrameText.h"
#include "client/link/LoggerReply.h"
#include "client/link/OrderedQueryFile.h"
#include "client/records/ClientGlobals.h"
#include "platform/net/TcpConnection.h"
#include "platform/system/LocalTime.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "shared/protocol/IntervalCode.h"
#include "shared/protocol/LinkText.h"
#include "shared/protocol/LinkWords.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A range that reaches past the end of the text counts as not digits, so a true result also proves
// the length.
bool IsDigits(const std::string& s, std::size_t from, std::size_t count) {
    if (from + count > s.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Checks nothing itself: IsDigits must have passed the same range first. The callers read at most
// four digits, so the value cannot overflow.
int Number(const std::string& s, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (s[i] - '0');
    return value;
}

// The day is checked only against 31; mktime carries a day the month lacks into the next one, so
// 31 April becomes 1 May. A tm_isdst of -1 leaves it to the system to find whether summer time
// applies.
std::optional<std::time_t> MakeLocalTime(int year, int month, int day, int hour, int minute) {
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        return std::nullopt;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    std::time_t value = std::mktime(&t);
    if (value == static_cast<std::time_t>(-1))
        return std::nullopt;
    return value;
}

bool ViewExists(const std::shared_ptr<plat::MessagePort>& view) {
    return view && view->IsOpen();
}

} // namespace

// Reads year, month, day, hour and minute from the first twelve characters and ignores what
// follows, so a fourteen-digit text with seconds gives its whole minute.
std::optional<std::time_t> QueryLocalTime(const std::string& text) {
    if (!IsDigits(text, 0, 12))
        return std::nullopt;
    return MakeLocalTime(Number(text, 0, 4), Number(text, 4, 2), Number(text, 6, 2), Number(text, 8, 2),
                         Number(text, 10, 2));
}

// Brings the four time forms, told apart by length alone, to fourteen digits: "2403051407" and
// "05/03/2024 14:07" both give "20240305140700". The century is always written as 20, and
// separators are not looked at. Another length gives an empty text, which the digit checks of the
// callers then refuse.
std::string RecordTimeText(const std::string& tm) {
    auto two = [&tm](std::size_t at) { return tm.substr(at, 2); };
    switch (tm.size()) {
    case 10:
        return "20" + tm + "00";
    case 12:
        return "20" + tm;
    case 16:
        return "20" + two(8) + two(3) + two(0) + two(11) + two(14) + "00";
    case 19:
        return "20" + two(8) + two(3) + two(0) + two(11) + two(14) + two(17);
    default:
        return std::string();
    }
}

// QueryLocalTime drops the seconds, so they are checked here and added to its result.
std::optional<std::time_t> RecordLocalTime(const std::string& tm) {
    const std::string text = RecordTimeText(tm);
    if (!IsDigits(text, 0, 14) || Number(text, 12, 2) > 59)
        return std::nullopt;
    std::optional<std::time_t> minute = QueryLocalTime(text);
    if (!minute)
        return std::nullopt;
    return *minute + Number(text, 12, 2);
}

std::string QueryFilePath() {
    return plat::JoinPath(plat::GetExeFolder(), "Tmp_Query.txt");
}

// Opened in binary mode, so the line end is written as exactly CR CR LF, the form
// LoadQueryIntoPaneList reads. If the file cannot be opened the line is dropped without a sign.
void AppendQueryLine(const std::string& text) {
    std::FILE* file = std::fopen(QueryFilePath().c_str(), "ab");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fwrite("\r\r\n", 1, 3, file);
    std::fclose(file);
}

// Turns each line of the query file into a record at the end of the profile's list, then tells the
// view. Without a file nothing is sent; with an unreadable file or a profile out of range the
// lists stay as they are but the view is still told.
void LoadQueryIntoPaneList(int profile, const std::shared_ptr<plat::MessagePort>& historyView) {
    const std::string path = QueryFilePath();
    if (!plat::FileExists(path))
        return;
    std::string bytes;
    if (plat::ReadFile(path, bytes) && profile >= 0 && profile < static_cast<int>(g_RecvMsgLists.size())) {
        // Built here on the download thread, appended under the lists' lock in one step.
        std::vector<RecvMsgStruct> list;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = bytes.find('\n', pos);
            // A last line without a line end is taken too; pos then lands past the size and ends
            // the loop.
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(pos, end - pos);
            pos = end + 1;
            // Read as a text-mode stream does: CR LF is a line end, so one CR of CR CR LF stays.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            RecvMsgStruct record;
            record.m_deviceId = ExtractFrameId(line);
            if (line.find("TM:") != std::string::npos) {
                // Any form a record reply carries; a time that cannot be read leaves the record
                // without one.
                if (auto at = RecordLocalTime(ExtractKeyValue(line, "TM:"))) {
                    record.m_uploadDate = plat::FormatLocalTime("%d/%m/%Y", *at);
                    record.m_uploadTime = plat::FormatLocalTime("%H:%M:%S", *at);
                }
            }
            // The key carries two digits, as in "A07:". A channel is marked present when its key
            // occurs, even if the value after it is empty.
            for (int ch = 0; ch <= 28; ++ch) {
                char key[16];
                std::snprintf(key, sizeof key, "A%02d:", ch);
                if (line.find(key) != std::string::npos) {
                    record.m_analog[static_cast<std::size_t>(ch)].m_value = ExtractKeyValue(line, key);
                    record.m_analog[static_cast<std::size_t>(ch)].m_present = 1;
                }
            }
            list.push_back(std::move(record));
        }
        // Only the append runs under the lock; the parsing before it does not hold up other users
        // of the lists.
        std::lock_guard lock(g_RecvMsgListsMutex);
        auto& target = g_RecvMsgLists[static_cast<std::size_t>(profile)];
        target.insert(target.end(), std::make_move_iterator(list.begin()),
                      std::make_move_iterator(list.end()));
    }
    // The lock on the lists has been released by now, so the view can take it while it handles the
    // message.
    if (ViewExists(historyView))
        historyView->Send(WM_HISTORY_COMMAND, 0, 0);
}

// The request carries the time without its century: "202403051407" is sent as "2403051407". The
// substr throws on a text shorter than two characters; StartDownload lets only start times of
// twelve digits through.
std::string RedeemRequest(const RedeemLogger& logger) {
    return logger.enquiryPassword + std::string(linkword::RecordRequest) + logger.requestText.substr(2, 10) +
           std::string(linkword::RecordRequestEnd);
}

// Judges one frame against the logger's current request and, when it is accepted, moves the
// request on. Rejected leaves the logger as it was, so the same request can be sent again. `write`
// tells whether the frame belongs in the query file, which is a separate question from the result.
RedeemReply ParseRedeemReply(RedeemLogger& logger, const std::string& text, bool& write) {
    write = false;
    if (text.size() > 3 && text[3] == ':')
        return RedeemReply::Rejected;
    const std::string id = ExtractFrameId(text);
    if (!IsBookDevice(id))
        return RedeemReply::Rejected;
    // An empty text already fails the compare, so back() is never reached without a character.
    if (text.compare(0, 4, "#STD") != 0 || text.back() != '#')
        return RedeemReply::Rejected;
    if (id != logger.deviceId)
        return RedeemReply::Rejected;
    // A single channel reading 99999 keeps the whole record out of the file. The record still
    // counts as received and still moves the request on, so the download does not stop at it.
    bool keep = true;
    const int highest = HighestChannelIndex(text, "A");
    for (int ch = 0; ch <= highest && keep; ++ch) {
        char key[16];
        std::snprintf(key, sizeof key, "A%02d:", ch);
        keep = ExtractKeyValue(text, key) != "99999";
    }
    const std::string timeText = RecordTimeText(ExtractKeyValue(text, ";TM:"));
    // An interval of 0 is refused before anything is changed; it would also be the divisor of the
    // expected count below.
    const int interval = IntervalCodeSeconds(ExtractKeyValue(text, ";D:"));
    if (interval == 0)
        return RedeemReply::Rejected;
    // A record without a usable time ends this logger's records.
    std::optional<std::time_t> recordTime = QueryLocalTime(timeText);
    // The seconds must be valid but are not part of recordTime, which stays on the whole minute as
    // the request text does.
    if (!recordTime || !IsDigits(timeText, 12, 2) || Number(timeText, 12, 2) > 59)
        return RedeemReply::Last;
    logger.asked.insert(logger.requestTime);
    const std::time_t next = *recordTime + interval;
    // A record whose successor was already asked for would lead round in a circle. With 14:00
    // asked and an interval of 600 seconds, a record of 13:50 gives 14:00 as the next time, which
    // is in the set, so it is stale. Since an accepted reply thus always leads to a time not asked
    // before, the loop in ReadLogger cannot go on for ever.
    if (*recordTime >= logger.windowStart && logger.asked.count(next)) {
        logger.refusedRecord = *recordTime;
        return RedeemReply::Stale;
    }
    logger.interval = interval;
    // Both ends of the window count: one hour at 600 seconds gives 3600 / 600 + 1 = 7 records.
    logger.expected = static_cast<int>((logger.windowEnd - logger.windowStart) / interval + 1);
    ++logger.received;
    // Set before the window check, so a record from before the window is written too, although it
    // ends this logger's reading.
    write = keep;
    if (*recordTime < logger.windowStart) {
        // The request time would stay where it is and the same record come again.
        logger.refusedRecord = *recordTime;
        return RedeemReply::BeforeWindow;
    }
    // The next record is asked for from this one on, even when it is earlier than the time asked
    // for (stored out of order): the logger answers with the first record at or after the time
    // asked, so a record between the two still comes.
    logger.requestTime = next;
    logger.requestText = plat::FormatLocalTime("%Y%m%d%H%M", logger.requestTime);
    ++logger.done;
    return RedeemReply::Accepted;
}

// Gives one line for each gap, and one more when no record came at all. An empty result means
// there is nothing to tell; RedeemThread then sends no report.
std::string DownloadReportText(const std::vector<DownloadGap>& gaps, bool anyRecord) {
    std::string text;
    auto when = [](std::time_t t) { return plat::FormatLocalTime("%d/%m/%Y %H:%M", t); };
    for (const DownloadGap& gap : gaps) {
        std::string why;
        switch (gap.why) {
        case DownloadGap::Why::NoChannelNames:
            why = "it has no channel names";
            break;
        case DownloadGap::Why::NoConnection:
            why = "no connection";
            break;
        case DownloadGap::Why::NoAnswer:
            why = "no answer";
            break;
        case DownloadGap::Why::Unreadable:
            why = "a reply that could not be read";
            break;
        case DownloadGap::Why::NoTime:
            why = "a record without a time";
            break;
        case DownloadGap::Why::NoProgress:
            why = "it answered with its record of " + when(gap.record) + ", not a newer one";
            break;
        case DownloadGap::Why::BeforeWindow:
            why = "it answered with a record of " + when(gap.record) + ", before the range";
            break;
        case DownloadGap::Why::LinkStopped:
            why = "the link was stopped";
            break;
        }
        text += "Logger " + gap.deviceId + " was not read from " + when(gap.from) + " on (" + why + ").\n";
    }
    if (!anyRecord)
        text += "The download brought no record.\n";
    // Each line was added with its line end; the last one is taken off.
    if (!text.empty())
        text.pop_back();
    return text;
}

// What the readers of one download share. It refers to the logger list of RedeemThread, which
// joins the readers before either goes away. A logger and its entries in gaps and whole belong to
// the one reader that claimed the index, so they need no lock.
struct CRecordDownload::Reading {
    Reading(std::vector<RedeemLogger>& all, std::size_t memoryBudget)
        : loggers(all), gaps(all.size()), whole(all.size(), 0),
          file(QueryFilePath(), all.size(), memoryBudget), progress(all.size()) {}
    std::vector<RedeemLogger>& loggers;
    std::vector<DownloadGap> gaps; // each written by the reader of its logger
    // Char and not bool: vector<bool> packs its flags into shared bytes, and readers writing
    // neighbouring entries would then race.
    std::vector<char> whole;
    OrderedQueryFile file;
    DownloadProgress progress;
    std::atomic<std::size_t> next{0};  // the next logger not yet begun
    std::atomic<bool> linkDown{false}; // a reader found the link stopped: no logger begins any more
    std::mutex doneMutex;              // guards readersDone
    std::condition_variable doneCv;
    std::size_t readersDone = 0;
};

// The flag is set under the mutex ReadLogger registers its connection with: a connection is either
// in the list and stopped here, or its reader sees the flag and does not connect. The mutex must
// be free again before JoinAll, since the readers take it to unregister.
CRecordDownload::~CRecordDownload() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
        for (plat::TcpConnection* connection : m_connections)
            connection->Stop();
    }
    m_stopCv.notify_all();
    m_workers.JoinAll();
}

void CRecordDownload::Bar(DownloadBar code, long value) {
    if (mainWindow)
        mainWindow->Send(WM_DOWNLOAD_PROGRESS, code, value);
}

// Waits out the pause before a request. False means that no request may be sent: the wait was cut
// short by a stop, or the link was found stopped.
bool CRecordDownload::Pause() {
    {
        std::unique_lock lock(m_stopMutex);
        if (m_stopCv.wait_for(lock, std::chrono::milliseconds(m_requestPauseMs.load()),
                              [this] { return m_stopping || m_halted; }))
            return false;
    }
    if (g_ActiveLinkRunning.load())
        return true;
    // Halt takes m_stopMutex itself, so the lock above is confined to its own block. It ends the
    // other readers too, not just this one.
    Halt();
    return false;
}

// Takes effect once per download: later calls return at the flag, which RedeemThread clears at the
// start of the next one. m_stopping, set by the destructor, is never cleared.
void CRecordDownload::Halt() {
    {
        std::lock_guard lock(m_stopMutex);
        if (m_halted)
            return;
        m_halted = true;
        for (plat::TcpConnection* connection : m_connections)
            connection->Stop();
    }
    m_stopCv.notify_all();
}

bool CRecordDownload::Halted() {
    std::lock_guard lock(m_stopMutex);
    return m_stopping || m_halted;
}

void CRecordDownload::StartDownload() {
    // One download at a time: a second would delete the query file under the first.
    if (!HistoryDownloadIdle.load())
        return;
    Bar(DownloadBarShow, 0);
    Bar(DownloadBarPosition, 0);
    const std::string path = QueryFilePath();
    // LoadQueryIntoPaneList takes every line it finds, so records left from an earlier download
    // must not remain.
    if (plat::FileExists(path))
        plat::DeleteFile(path);
    std::vector<RedeemLogger> loggers;
    for (const auto& [key, entry] : g_HistoryQueryDevices) {
        // A device with an empty field is passed over here and so has no gap in the report either.
        // If no device is left, the worker still runs, and reports that no record came.
        if (entry.m_deviceId.empty() || entry.m_enquiryPassword.empty() || entry.m_deviceIp.empty() ||
            entry.m_devicePort.empty() || entry.m_startTime.empty() || entry.m_endTime.empty())
            continue;
        RedeemLogger logger;
        logger.deviceId = entry.m_deviceId;
        logger.enquiryPassword = entry.m_enquiryPassword;
        logger.ip = entry.m_deviceIp;
        logger.port = entry.m_devicePort;
        logger.requestText = entry.m_startTime.substr(0, 12);
        std::optional<std::time_t> start = QueryLocalTime(entry.m_startTime);
        std::optional<std::time_t> end = QueryLocalTime(entry.m_endTime);
        if (!start || !end)
            continue; // no local time for its window: the logger cannot be asked
        logger.windowStart = *start;
        logger.windowEnd = *end;
        logger.requestTime = *start;
        loggers.push_back(std::move(logger));
    }
    // Cleared before the worker starts: RedeemThread sets it again as its last step, and clearing
    // it after a quick run would block every later download.
    HistoryDownloadIdle = false;
    // Taken now, so that a later change of the query kind does not alter how this download is
    // shown.
    int kind = HistoryQueryKind.load();
    if (!m_workers.Start([this, loggers = std::move(loggers), kind]() mutable {
            RedeemThread(std::move(loggers), kind);
        })) {
        // RedeemThread will not run, so what it resets at its end is reset here.
        LiveFramesBlocked = false;
        Bar(DownloadBarHide, 0);
        HistoryDownloadIdle = true;
    }
}

// Reads one logger from its request time to the end of its window. True means nothing is missing;
// on false gap.why holds the reason.
bool CRecordDownload::ReadLogger(RedeemLogger& logger, std::size_t index, Reading& reading,
                                 DownloadGap& gap) {
    // Holds for the early return and a failed connect; the other ways out replace it.
    gap.why = DownloadGap::Why::NoConnection;
    uint16_t port = ParsePortText(logger.port).value_or(0);
    // A password this user's key could not open is never sent: the logger counts as unreachable.
    if (!port || IsUnopenedPassword(logger.enquiryPassword))
        return false;
    plat::TcpConnection connection;
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stopping || m_halted) {
            gap.why = DownloadGap::Why::LinkStopped;
            return false;
        }
        // The list points at a local object, so each path from here on must pass the erase below
        // before the function returns.
        m_connections.push_back(&connection);
    }
    bool complete = false;
    const int timeoutMs = m_receiveTimeoutMs.load();
    if (connection.Connect(logger.ip, port, timeoutMs) == plat::NetStatus::Ok) {
        complete = true;
        // Both ends of the window are included. The request time moves only on an accepted reply,
        // and the loop ends of itself once it has passed windowEnd.
        while (logger.windowStart <= logger.requestTime && logger.requestTime <= logger.windowEnd) {
            const std::string request = RedeemRequest(logger);
            RedeemReply outcome = RedeemReply::Rejected;
            bool connectionLost = false, unreadable = false, stale = false, interrupted = false;
            // The same request is sent up to four times while the replies are rejected, stale or
            // absent; each other outcome ends the tries.
            for (int tries = 0;
                 tries <= 3 && (outcome == RedeemReply::Rejected || outcome == RedeemReply::Stale); ++tries) {
                if (!Pause()) {
                    interrupted = true;
                    break;
                }
                if (connection.Send(request) != plat::NetStatus::Ok) {
                    connectionLost = true; // a dead connection is never asked again
                    break;
                }
                LoggerReply reply = ReadLoggerReply(connection, timeoutMs, [&connection] {
                    connection.Send(linkword::Acknowledgement);
                    return true;
                });
                bool judged = false;
                // One reply may bring several frames. Rejected and stale ones are passed over
                // until one settles the request; frames after that one are not looked at.
                for (const std::string& frame : reply.frames) {
                    bool write = false;
                    outcome = ParseRedeemReply(logger, frame, write);
                    if (write)
                        reading.file.Append(index, frame);
                    // Kept apart from outcome, which the next frame overwrites: a stale reply
                    // followed by junk must still be told as no progress.
                    stale = stale || outcome == RedeemReply::Stale;
                    if (outcome == RedeemReply::Accepted)
                        reading.progress.Advance(index, logger.expected, logger.done,
                                                 [this](long range, long at) {
                                                     Bar(DownloadBarRange, range);
                                                     Bar(DownloadBarPosition, at);
                                                 });
                    if (outcome != RedeemReply::Rejected && outcome != RedeemReply::Stale) {
                        judged = true;
                        break; // one reply per request
                    }
                }
                // Bytes that held no record of this logger: junk, a frame too long to take, another's.
                unreadable = unreadable || (reply.received && !judged && !stale);
            }
            if (outcome == RedeemReply::Accepted)
                continue;
            complete = false;
            // The order decides which reason is told when several apply. A stop comes before the
            // faults it may itself have caused, and a lost connection before silence: a logger
            // that sent five records and then falls silent counts as read to its end, but one
            // whose connection broke after five leaves a gap.
            if (outcome == RedeemReply::Last)
                gap.why = DownloadGap::Why::NoTime;
            else if (outcome == RedeemReply::BeforeWindow)
                gap.why = DownloadGap::Why::BeforeWindow;
            else if (interrupted || connection.Stopped())
                gap.why = DownloadGap::Why::LinkStopped; // also a reply cut off by the stop
            else if (stale)
                gap.why = DownloadGap::Why::NoProgress;
            else if (unreadable)
                gap.why = DownloadGap::Why::Unreadable;
            else if (connectionLost)
                gap.why = DownloadGap::Why::NoConnection;
            else if (logger.received > 0)
                complete = true; // silent after its records: it holds none at or after this time
            else
                gap.why = DownloadGap::Why::NoAnswer;
            gap.record = logger.refusedRecord;
            break;
        }
    } else if (connection.Stopped()) {
        gap.why = DownloadGap::Why::LinkStopped;
    }
    {
        std::lock_guard lock(m_stopMutex);
        // Done under the lock and before the connection is closed and destroyed, so that Halt and
        // the destructor never call Stop on an object that is gone. The find succeeds because the
        // connection was added above and only this reader removes it.
        m_connections.erase(std::find(m_connections.begin(), m_connections.end(), &connection));
    }
    connection.Close();
    return complete;
}

// Run by several readers at once, each taking the next unclaimed logger until none is left, so a
// slow logger holds up only its own reader.
void CRecordDownload::ReadLoggers(Reading& reading) {
    for (;;) {
        // The atomic increment gives each index to one reader only. Each reader steps past the end
        // once, which is how it learns that the list is done.
        const std::size_t index = reading.next++;
        if (index >= reading.loggers.size())
            return;
        RedeemLogger& logger = reading.loggers[index];
        DownloadGap& gap = reading.gaps[index];
        // Filled in before any check, so a logger that is skipped because the link stopped already
        // has its reason.
        gap = {logger.deviceId, logger.requestTime, DownloadGap::Why::LinkStopped, 0};
        // Once the link is found stopped no logger begins, as none would one after another.
        bool stopped = reading.linkDown.load() || Halted() || !g_ActiveLinkRunning.load() ||
                       (activeProtocol ? activeProtocol() : 1) != 1;
        bool whole = false;
        if (stopped) {
            reading.linkDown = true;
        } else {
            // A channelBookHasId that has been set is asked in place of the ChannelBookHasId
            // function.
            bool known =
                channelBookHasId ? channelBookHasId(logger.deviceId) : ChannelBookHasId(logger.deviceId);
            if (!known)
                gap.why = DownloadGap::Why::NoChannelNames;
            else
                whole = ReadLogger(logger, index, reading, gap);
        }
        // The request time has moved on with each accepted record, so this is the first time still
        // missing and not the start of the window.
        gap.from = logger.requestTime;
        reading.whole[index] = whole;
        // Both are finished for every claimed logger, also one that was skipped or failed.
        reading.progress.Finish(index);
        reading.file.Finish(index);
    }
}

// Runs one download on the worker thread: starts the readers, watches the link while they work,
// then collects the gaps and has the view show the result.
void CRecordDownload::RedeemThread(std::vector<RedeemLogger> loggers, int kind) {
    {
        std::lock_guard lock(m_stopMutex);
        m_halted = false;
    }
    Reading reading(loggers, m_memoryBudget.load());
    // Never more readers than loggers: with 8 allowed and 3 loggers, 3 are started.
    const std::size_t want =
        std::min<std::size_t>(static_cast<std::size_t>(m_readsAtOnce.load()), loggers.size());
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < want; ++i) {
        try {
            readers.emplace_back([this, &reading] {
                ReadLoggers(reading);
                std::lock_guard lock(reading.doneMutex);
                ++reading.readersDone;
                reading.doneCv.notify_all();
            });
        } catch (const std::system_error&) {
            break; // as many readers as the system gives
        }
    }
    // With no reader thread this thread does the reading itself. The watch below is then missing,
    // and a stopped link is noticed by the checks in ReadLoggers and Pause.
    if (readers.empty()) {
        ReadLoggers(reading);
    } else {
        // A stopped link ends every read at once, also a reply being waited for.
        std::unique_lock lock(reading.doneMutex);
        // Wakes every 50 ms to look at the link, and at once when the last reader is done.
        while (!reading.doneCv.wait_for(lock, std::chrono::milliseconds(50),
                                        [&] { return reading.readersDone == readers.size(); })) {
            if (!g_ActiveLinkRunning.load()) {
                // Readers need doneMutex to report their end, so it is not held while Halt waits
                // for m_stopMutex.
                lock.unlock();
                Halt();
                lock.lock();
            }
        }
    }
    // The count rises before a reader has quite ended; only the join makes sure that none still
    // uses reading.
    for (std::thread& reader : readers)
        reader.join();
    m_peakHeld = reading.file.PeakHeldBytes();
    m_spilled = reading.file.Spilled();

    std::vector<DownloadGap> gaps;
    bool anyRecord = false;
    for (std::size_t i = 0; i < loggers.size(); ++i) {
        // Counts records received, including those kept out of the file for a 99999 value.
        anyRecord = anyRecord || loggers[i].received > 0;
        if (!reading.whole[i])
            gaps.push_back(reading.gaps[i]);
    }
    LiveFramesBlocked = false;
    Bar(DownloadBarHide, 0);
    if (ViewExists(historyView)) {
        // Kind 0 loads the file into the profile's list here; kinds 1 and 2 only send the view a
        // command. For another kind neither is done.
        if (kind == 0)
            LoadQueryIntoPaneList(CurrentHistoryProfile.load(), historyView);
        else if (kind == 1)
            historyView->Send(WM_HISTORY_COMMAND, 1, 5);
        else if (kind == 2)
            historyView->Send(WM_HISTORY_COMMAND, 1, 4);
        // Checked anew before each message, since the view may close while the one before is
        // handled.
        if (ViewExists(historyView))
            historyView->Send(WM_HISTORY_COMMAND, 0, 3);
        // Told after the records are drawn, so that the user sees which part is missing.
        const std::string report = DownloadReportText(gaps, anyRecord);
        // The message carries the address of a local string, so the receiver must copy the text
        // before Send returns.
        if (!report.empty() && ViewExists(historyView))
            historyView->Send(WM_DOWNLOAD_REPORT, 0, reinterpret_cast<plat::LPARAM>(&report));
    }
    // Idle only now: a new download deletes the file, which the view has read by this point.
    HistoryDownloadIdle = true;
}
