/*
 * Plays a logger on the master side of a pseudo-terminal, while a tool opens the slave path that
 * Start returns. One worker thread reads bytes into a shared buffer, cuts them into commands under
 * m_mutex, and writes the answers after releasing it, shaped by the current faults. The link state
 * decides whether bytes go to the logger's own command parser or to the Wi-Fi module, and the two
 * link words switch between them. Answer runs on the worker with m_mutex held, so it must not call
 * the public methods that take that lock. Stop joins the worker before any descriptor is closed.
 */
#include "tools/loggersim/SerialLogger.h"

#include "platform/serial/SerialDevices.h"
#include "platform/system/System.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace loggersim {

namespace {

// A command that never closes is noise; drop it rather than let the buffer grow.
constexpr std::size_t kMaxCommand = 4096;

bool IsLineNoise(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\0';
}

} // namespace

SerialLogger::SerialLogger() = default;

SerialLogger::~SerialLogger() {
    // Derived classes stop first (their Answer must not run during their destruction); this is
    // the safety net for a logger that was never started or already stopped.
    Stop();
}

// Returns the slave path, or an empty string after closing whatever was opened. A call while
// running changes nothing and returns the current path.
std::string SerialLogger::Start() {
    if (m_running)
        return SlavePath();
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return {};
    char name[128];
    // The slave cannot be opened until it has been granted and unlocked, so these calls come
    // before the open below.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return {};
    }
    // Holding the slave open keeps the master readable while no tool has the port open, and the
    // raw mode stops the line discipline from echoing the tool's bytes back as answers.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (slave >= 0)
            ::close(slave);
        ::close(master);
        return {};
    }
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // With a non-blocking master, a full buffer gives EAGAIN in WriteAll instead of a blocked
    // write that Stop could not interrupt.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_master = master;
        m_slaveHold = slave;
        m_slavePath = name;
        // Each start begins with no partial command and on the logger link. Faults, replacement
        // answers and the received list carry over from an earlier run.
        m_input.clear();
        m_link = Link::Logger;
        m_module.Restart();
    }
    // Must be cleared before the thread exists, or Run would leave its loop at once after an
    // earlier Stop.
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return name;
}

// Does nothing without a thread to join, so repeated calls are harmless. It must not be called
// from the worker itself, for instance within Answer, because a thread cannot join itself.
void SerialLogger::Stop() {
    if (!m_thread.joinable())
        return;
    m_stop = true;
    {
        // Taking the mutex after setting the flag closes a gap: Pause has either not yet tested
        // m_stop or is already waiting, so the notification cannot fall between its test and its
        // wait.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        m_pauseCv.notify_all();
    }
    // Wakes a poll in Run or WriteAll. The byte is never read, so any later poll also returns at
    // once until the thread ends.
    const char c = 1;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    m_running = false;
    // The worker uses m_master and m_wake without the lock, which holds only because they are
    // closed after the join. m_slavePath is kept for RemovePortMapping.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int* fd : {&m_master, &m_slaveHold, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

std::string SerialLogger::SlavePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running ? m_slavePath : std::string();
}

bool SerialLogger::WritePortMapping(int comPort, const std::string& folder) const {
    const std::string path = SlavePath();
    if (path.empty() || comPort < 1)
        return false;
    // Only this port's line changes: the user's other mappings stay as they are.
    return plat::WritePrivateProfileString("Ports", "COM" + std::to_string(comPort), path,
                                           folder + "/" + plat::SerialPortsIniName);
}

bool SerialLogger::RemovePortMapping(int comPort, const std::string& folder) const {
    const std::string file = folder + "/" + plat::SerialPortsIniName;
    const std::string key = "COM" + std::to_string(comPort);
    // A line that another simulator has taken over since is not this one's to remove.
    std::string mine;
    {
        // Reads the member rather than SlavePath(), which is empty once stopped, so the mapping
        // can still be removed after Stop.
        std::lock_guard<std::mutex> lock(m_mutex);
        mine = m_slavePath;
    }
    // True also when there is nothing of this logger's to remove.
    if (mine.empty() || plat::GetPrivateProfileString("Ports", key, "", file, 4096) != mine)
        return true;
    return plat::DeletePrivateProfileKey("Ports", key, file);
}

void SerialLogger::SetFaults(const Faults& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults = faults;
}

SerialLogger::Faults SerialLogger::GetFaults() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

SerialLogger::Link SerialLogger::CurrentLink() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link;
}

SerialWifiModule::Settings SerialLogger::ModuleSettings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_module.GetSettings();
}

void SerialLogger::SetModuleSettings(const SerialWifiModule::Settings& settings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_module.GetSettings() = settings;
}

SerialWifiModule::Mode SerialLogger::ModuleMode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_module.CurrentMode();
}

void SerialLogger::SetModuleEcho(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_module.SetEcho(on);
}

void SerialLogger::SetModuleRefuseWorkMode(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_module.SetRefuseWorkMode(count);
}

void SerialLogger::SetModuleScanDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_module.SetScanDelayMs(ms);
}

std::vector<std::string> SerialLogger::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SerialLogger::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

// `count` is the total held since the last ClearReceived, not the number of new commands; false
// means the timeout passed first.
bool SerialLogger::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_receivedCv.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

std::size_t SerialLogger::AnswersSent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answersSent;
}

// The caller holds m_mutex; WaitForReceived sleeps on the same lock.
void SerialLogger::Record(const std::string& command) {
    m_received.push_back(command);
    m_receivedCv.notify_all();
}

void SerialLogger::Run() {
    char buf[4096];
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, 500);
        if (m_stop)
            break;
        if (r <= 0 || !(fds[0].revents & POLLIN)) {
            if (r > 0 && (fds[0].revents & (POLLERR | POLLNVAL)))
                Pause(50); // not expected while the slave is held; never spin
            continue;
        }
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::vector<Outgoing> answers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_input.append(buf, static_cast<std::size_t>(n));
            TakeInput(answers);
        }
        // Called without the lock, because Send takes m_mutex itself and may pause for long
        // periods, during which other threads still need the getters and setters.
        Send(answers);
    }
}

// Runs with m_mutex held and loops because one read may hold several commands and a link switch
// between them; the bytes after a switch go to the new side.
void SerialLogger::TakeInput(std::vector<Outgoing>& out) {
    while (!m_input.empty()) {
        if (m_link == Link::Logger) {
            const std::size_t before = out.size();
            const std::size_t size = m_input.size();
            TakeLoggerInput(out);
            // Neither bytes consumed nor an answer queued means the command is incomplete, and
            // looping again would never end.
            if (m_input.size() == size && out.size() == before)
                return; // waits for more bytes
            continue;
        }
        // Passed through to the module, except the link words, which the logger still hears.
        const std::size_t back = std::min(m_input.find("#TORTU#"), m_input.find("#TOWIF#"));
        const std::string toModule = m_input.substr(0, back);
        if (!toModule.empty()) {
            std::vector<SerialWifiModule::Piece> pieces = m_module.Feed(toModule);
            Record(toModule);
            for (SerialWifiModule::Piece& p : pieces)
                out.push_back({std::move(p.bytes), p.delayMs});
        }
        if (back == std::string::npos) {
            m_input.clear();
            return;
        }
        // Both link words are seven characters long, so one length serves for cutting and erasing.
        const std::string word = m_input.substr(back, 7);
        m_input.erase(0, back + 7);
        Record(word);
        if (word == "#TORTU#") {
            m_link = Link::Logger;
            out.push_back({"OK:0", 0});
        } else {
            out.push_back({"OK:1", 0});
        }
    }
}

// Takes at most one command per call, either "#...#" or six characters followed by "#...#", and
// leaves an unfinished one in m_input for the next read.
void SerialLogger::TakeLoggerInput(std::vector<Outgoing>& out) {
    // The line end after some commands, and stray blanks, separate commands.
    std::size_t skip = 0;
    while (skip < m_input.size() && IsLineNoise(m_input[skip]))
        ++skip;
    m_input.erase(0, skip);
    if (m_input.empty())
        return;

    const std::size_t first = m_input.find('#');
    if (first == std::string::npos) {
        // No command without a '#': drop a finished line of noise, or noise that grew too long.
        const std::size_t eol = m_input.find_first_of("\r\n");
        if (eol != std::string::npos)
            m_input.erase(0, eol + 1);
        else if (m_input.size() > kMaxCommand)
            m_input.clear();
        return;
    }
    // A '#' at 7, as in "x123456#A#", drops everything before it. The remaining "#A#" is then
    // recorded on the next pass but gets no answer.
    if (first != 0 && first != 6) {
        m_input.erase(0, first); // no six-character credential before it: noise
        return;
    }
    const std::size_t close = m_input.find('#', first + 1);
    if (close == std::string::npos) {
        if (m_input.size() > kMaxCommand)
            m_input.clear();
        return;
    }
    const std::string command = m_input.substr(0, close + 1);
    m_input.erase(0, close + 1);
    Record(command);

    if (first == 0) {
        if (command == "#TORTU#") {
            m_link = Link::Logger;
            out.push_back({"OK:0", 0});
        } else if (command == "#TOWIF#") {
            m_link = Link::Module;
            out.push_back({"OK:1", 0});
        }
        // Any other "#...#" is not a command of the logger: no answer.
        return;
    }
    // Answer runs even when its result is about to be replaced, so any state it changes is still
    // changed. The oldest replacement whose text occurs in the command wins and is used once.
    std::string answer = Answer(command);
    for (auto it = m_replaced.begin(); it != m_replaced.end(); ++it)
        if (command.find(it->first) != std::string::npos) {
            answer = it->second;
            m_replaced.erase(it);
            break;
        }
    // An empty answer sends nothing, so an empty replacement silences one command.
    if (!answer.empty())
        out.push_back({std::move(answer), 0});
}

void SerialLogger::ReplaceNextAnswer(const std::string& commandPart, const std::string& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replaced.emplace_back(commandPart, answer);
}

// Faults are drawn per answer, not per read: `after` answers pass first, then `count` are
// affected, and then the faults reset. With after 1 and count 2, the second and third answers are
// affected and the fourth is normal. A count that starts at 0 never runs out.
void SerialLogger::Send(const std::vector<Outgoing>& answers) {
    for (const Outgoing& answer : answers) {
        Faults f;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_faults.after > 0) {
                --m_faults.after;
                f = Faults{};
            } else {
                f = m_faults;
                if (m_faults.count > 0 && --m_faults.count == 0)
                    m_faults = Faults{};
            }
        }
        if (!Pause(answer.delayMs + f.replyDelayMs))
            return;
        // A silent answer has already used up one of the fault count, but does not add to
        // m_answersSent.
        if (f.silent)
            continue;
        const std::string& bytes = f.garbage ? f.garbageBytes : answer.bytes;
        // Capped at the byte count so no piece is empty. Ten bytes in three pieces end at 3, 6 and
        // 10, the last piece taking the remainder.
        const std::size_t pieces = f.splitPieces > 1 ? std::min<std::size_t>(f.splitPieces, bytes.size()) : 1;
        std::size_t done = 0;
        for (std::size_t i = 0; i < pieces; ++i) {
            const std::size_t end = i + 1 == pieces ? bytes.size() : bytes.size() * (i + 1) / pieces;
            if (i > 0 && !Pause(f.splitGapMs))
                return;
            if (!WriteAll(bytes.substr(done, end - done)))
                return;
            done = end;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answersSent;
    }
}

// Returns true only once every byte is written; a partial write continues from `done`. False means
// stopping or a write error, and Send then drops the remaining answers.
bool SerialLogger::WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (m_stop)
            return false;
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // Nobody reads the port: wait for room, waking for Stop.
            pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
            ::poll(fds, 2, 200);
            continue;
        }
        return false;
    }
    return true;
}

// Returns false when a stop was requested, even for a zero delay, so callers use it as their stop
// check as well. The predicate keeps a spurious wakeup from shortening the wait.
bool SerialLogger::Pause(int ms) {
    if (ms <= 0)
        return !m_stop;
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop.load(); });
    return !m_stop;
}

} // namespace loggersim
