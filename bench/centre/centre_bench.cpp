// Load on the data centre's listener: many logger connections on loopback, each sending its
// next frame as soon as the previous one is acknowledged, for a few seconds. The server side
// is the program's own listener, receive threads and log writer (no window); beside it runs a
// minimal acknowledging server as the reference. Prints figures; never pass/fail.
#include "centre/CentreListener.h"
#include "centre/FrameLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sstream>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RunSeconds = 3;
constexpr int ClientThreads = 4;

struct ProcessFigures {
    long rssKb = 0;
    long threads = 0;
};

ProcessFigures ReadProcess() {
    ProcessFigures f;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            f.rssKb = std::atol(line.c_str() + 6);
        else if (line.rfind("Threads:", 0) == 0)
            f.threads = std::atol(line.c_str() + 8);
    }
    return f;
}

std::string FrameFor(int n) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "#STA:%06d,123;TM:250102030405;A01:12.5;A02:99.1;A03:0.0;P01:17;K01:01000000000;O01:1000;#",
                  n);
    return text;
}

// ---- the reference: accept, find the closing "#", send "@888"
class ReferenceServer {
public:
    bool Start() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 30) != 0)
            return false;
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { AcceptLoop(); });
        return true;
    }
    void Stop() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_accept.join();
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : m_threads)
            t.join();
        for (int fd : m_connections)
            ::close(fd);
        ::close(m_fd);
    }
    uint16_t Port() const { return m_port; }
    std::size_t Accepted() const { return m_accepted.load(); }

private:
    void AcceptLoop() {
        for (;;) {
            int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            std::lock_guard lock(m_mutex);
            m_connections.push_back(fd);
            m_threads.emplace_back([fd] { Serve(fd); });
            ++m_accepted;
        }
    }
    static void Serve(int fd) {
        char buffer[4096];
        char previous = 0;
        for (;;) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '#' && previous == ';' && ::send(fd, "@888", 4, MSG_NOSIGNAL) != 4)
                    return;
                previous = buffer[i];
            }
        }
    }
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_accept;
    std::mutex m_mutex;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::atomic<std::size_t> m_accepted{0};
};

// ---- the loggers
struct Logger {
    int fd = -1;
    std::string frame;
    Clock::time_point sentAt;
    int partial = 0; // bytes of an acknowledgement that came so far
    bool outstanding = false;
    bool dead = false;
};

struct ClientTally {
    std::vector<double> latencyUs;
    uint64_t acksInWindow = 0;
    uint64_t acksTotal = 0;
};

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void RunLoggers(std::vector<Logger*> loggers, const std::atomic<bool>& running, ClientTally& tally) {
    int ep = ::epoll_create1(EPOLL_CLOEXEC);
    for (Logger* l : loggers) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.ptr = l;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, l->fd, &e);
        l->sentAt = Clock::now();
        l->outstanding = SendAll(l->fd, l->frame);
        l->dead = !l->outstanding;
    }
    const auto giveUp = [&] {
        for (Logger* l : loggers)
            if (l->outstanding && !l->dead)
                return false;
        return true;
    };
    Clock::time_point drainDeadline{};
    std::vector<epoll_event> events(256);
    char buffer[4096];
    for (;;) {
        const bool live = running.load();
        if (!live) {
            if (drainDeadline == Clock::time_point{})
                drainDeadline = Clock::now() + std::chrono::seconds(10);
            if (giveUp() || Clock::now() > drainDeadline)
                break;
        }
        int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), 50);
        for (int i = 0; i < n; ++i) {
            auto* l = static_cast<Logger*>(events[i].data.ptr);
            ssize_t got = ::recv(l->fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (got <= 0) {
                l->dead = true;
                ::epoll_ctl(ep, EPOLL_CTL_DEL, l->fd, nullptr);
                continue;
            }
            l->partial += static_cast<int>(got);
            while (l->partial >= 4) {
                l->partial -= 4;
                const auto now = Clock::now();
                tally.latencyUs.push_back(std::chrono::duration<double, std::micro>(now - l->sentAt).count());
                ++tally.acksTotal;
                l->outstanding = false;
                if (running.load()) {
                    ++tally.acksInWindow;
                    l->sentAt = now;
                    l->outstanding = SendAll(l->fd, l->frame);
                    if (!l->outstanding)
                        l->dead = true;
                }
            }
        }
    }
    ::close(ep);
}

int ConnectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

struct RunFigures {
    int connected = 0;
    int held = 0;
    double framesPerSecond = 0;
    double p50Us = 0, p99Us = 0;
    uint64_t acks = 0;
    ProcessFigures process;
};

// Opens the connections a few at a time: the listen backlog is 30, and a full accept queue
// makes the kernel drop SYNs, which costs the client a retry second.
template <class AcceptedFn> std::vector<Logger> OpenLoggers(int count, uint16_t port, AcceptedFn accepted) {
    std::vector<Logger> loggers(count);
    for (int i = 0; i < count; ++i) {
        loggers[i].frame = FrameFor(i);
        loggers[i].fd = ConnectLoopback(port);
        if (loggers[i].fd < 0) {
            loggers[i].dead = true;
            continue;
        }
        if (i % 16 == 15) {
            auto until = Clock::now() + std::chrono::seconds(3);
            while (accepted() + 16 < static_cast<std::size_t>(i + 1) && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return loggers;
}

template <class AcceptedFn> RunFigures Drive(std::vector<Logger>& loggers, AcceptedFn accepted) {
    RunFigures f;
    for (auto& l : loggers)
        f.connected += l.fd >= 0;
    auto until = Clock::now() + std::chrono::seconds(5);
    while (accepted() < static_cast<std::size_t>(f.connected) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::atomic<bool> running{true};
    std::vector<ClientTally> tallies(ClientThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < ClientThreads; ++t) {
        std::vector<Logger*> share;
        for (std::size_t i = t; i < loggers.size(); i += ClientThreads)
            if (loggers[i].fd >= 0)
                share.push_back(&loggers[i]);
        threads.emplace_back(RunLoggers, share, std::cref(running), std::ref(tallies[t]));
    }
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(RunSeconds));
    f.process = ReadProcess();
    running = false;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : threads)
        t.join();
    std::vector<double> all;
    uint64_t inWindow = 0;
    for (auto& t : tallies) {
        all.insert(all.end(), t.latencyUs.begin(), t.latencyUs.end());
        inWindow += t.acksInWindow;
        f.acks += t.acksTotal;
    }
    f.framesPerSecond = inWindow / seconds;
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        f.p50Us = all[all.size() / 2];
        f.p99Us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    for (auto& l : loggers)
        f.held += l.fd >= 0 && !l.dead;
    return f;
}

void CloseLoggers(std::vector<Logger>& loggers) {
    for (auto& l : loggers)
        if (l.fd >= 0)
            ::close(l.fd);
}

struct LogCheck {
    uint64_t records = 0;
    uint64_t whole = 0;
};

// Every record must be a header line and one text line naming a source and a whole frame.
LogCheck CheckLog(const std::string& folder) {
    LogCheck c;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return c;
    const std::string dashes(40, '-');
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind("Data_logs_", 0) != 0)
            continue;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t headEnd = text.find("\r\n", at);
            if (headEnd == std::string::npos)
                break;
            std::size_t bodyEnd = text.find("\r\n", headEnd + 2);
            if (bodyEnd == std::string::npos)
                break;
            ++c.records;
            std::string head = text.substr(at, headEnd - at);
            std::string body = text.substr(headEnd + 2, bodyEnd - headEnd - 2);
            bool headOk =
                head.size() == 3 + 19 + 40 && head.rfind("-->", 0) == 0 && head.compare(22, 40, dashes) == 0;
            std::size_t colon = body.find(":#STA:");
            bool bodyOk = body.rfind("127.0.0.1  (", 0) == 0 && colon != std::string::npos &&
                          body.size() - colon - 1 == FrameFor(0).size() && body.back() == '#';
            c.whole += headOk && bodyOk;
            at = bodyEnd + 2;
        }
    }
    ::closedir(dir);
    return c;
}

void Print(const char* name, const RunFigures& f) {
    std::printf(
        "  %-10s connections %6d held %6d | %10.0f frames/s | to \"@888\" p50 %8.1f us  p99 %9.1f us | "
        "RSS %7.1f MiB  threads %6ld\n",
        name, f.connected, f.held, f.framesPerSecond, f.p50Us, f.p99Us, f.process.rssKb / 1024.0,
        f.process.threads);
}

void RunAt(int count) {
    std::printf("%d connections, %d s each, %d client threads\n", count, RunSeconds, ClientThreads);

    // The data centre: listener, receive threads, queue and log writer, as the program runs them.
    char folderTemplate[] = "/tmp/bench_centre_XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    RunFigures centreFigures;
    uint64_t acknowledged = 0, logged = 0;
    LogCheck check;
    {
        centre::g_DataMode = 0;
        centre::CentreListener listener;
        listener.SetBindAddress("127.0.0.1");
        std::mutex mutex;
        std::condition_variable wake;
        bool stop = false;
        std::atomic<uint64_t> written{0};
        listener.SetOnFramesQueued([&] {
            std::lock_guard lock(mutex);
            wake.notify_one();
        });
        std::thread writer([&] {
            centre::FrameLog log(folder);
            std::unique_lock lock(mutex);
            for (;;) {
                wake.wait_for(lock, std::chrono::milliseconds(20));
                lock.unlock();
                auto messages = listener.TakeFrames();
                for (const auto& m : messages)
                    if (log.Append(m, std::time(nullptr)))
                        ++written;
                log.Close();
                lock.lock();
                if (stop && messages.empty())
                    return;
            }
        });
        if (listener.StartListening(0) != centre::CentreListener::StartResult::Started) {
            std::printf("  centre: cannot listen\n");
        } else {
            auto accepted = [&] { return listener.Clients().size(); };
            auto loggers = OpenLoggers(count, listener.LocalPort(), accepted);
            centreFigures = Drive(loggers, accepted);
            auto until = Clock::now() + std::chrono::seconds(10);
            while (written.load() < listener.FramesQueued() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            acknowledged = centreFigures.acks;
            logged = written.load();
            CloseLoggers(loggers);
        }
        listener.Shutdown();
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_one();
        writer.join();
        check = CheckLog(folder);
    }
    Print("Tollmere", centreFigures);
    std::printf("  %-10s log records %llu (whole %llu) against frames acknowledged %llu: %s\n", "",
                static_cast<unsigned long long>(check.records), static_cast<unsigned long long>(check.whole),
                static_cast<unsigned long long>(acknowledged),
                check.records == acknowledged && check.whole == check.records && logged == check.records
                    ? "equal"
                    : "NOT EQUAL");
    std::string cleanup = "rm -rf '" + folder + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::printf("  (could not remove %s)\n", folder.c_str());

    RunFigures referenceFigures;
    {
        ReferenceServer reference;
        if (!reference.Start()) {
            std::printf("  reference: cannot listen\n");
        } else {
            auto accepted = [&] { return reference.Accepted(); };
            auto loggers = OpenLoggers(count, reference.Port(), accepted);
            referenceFigures = Drive(loggers, accepted);
            CloseLoggers(loggers);
            reference.Stop();
        }
    }
    Print("reference", referenceFigures);
    if (referenceFigures.framesPerSecond > 0)
        std::printf("  ratio Tollmere / reference: frames/s %.2f, p50 %.2f, p99 %.2f\n\n",
                    centreFigures.framesPerSecond / referenceFigures.framesPerSecond,
                    referenceFigures.p50Us > 0 ? centreFigures.p50Us / referenceFigures.p50Us : 0.0,
                    referenceFigures.p99Us > 0 ? centreFigures.p99Us / referenceFigures.p99Us : 0.0);
}

// Each connection costs three descriptors here: the server's socket and its stop signal, and
// the logger's socket.
bool RaiseDescriptorLimit(int connections) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t wanted = static_cast<rlim_t>(connections) * 3 + 1024;
    if (limit.rlim_cur >= wanted)
        return true;
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (raised.rlim_max < wanted)
        raised.rlim_max = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
        return true;
    std::printf("%d connections: skipped, RLIMIT_NOFILE is %llu/%llu and cannot be raised to %llu (%s)\n\n",
                connections, static_cast<unsigned long long>(limit.rlim_cur),
                static_cast<unsigned long long>(limit.rlim_max), static_cast<unsigned long long>(wanted),
                std::strerror(errno));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 10000};
    if (argc > 1)
        counts = {std::atoi(argv[1])};
    std::printf("bench_centre: Tollmere listener (receive threads, joining, \"@888\", daily log) against a "
                "minimal acknowledging server, loopback\n\n");
    for (int count : counts) {
        if (count <= 0)
            continue;
        if (!RaiseDescriptorLimit(count)) {
            // Still show the largest load that the present limit allows.
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            int fits = static_cast<int>((limit.rlim_cur - 1024) / 3) / 1000 * 1000;
            if (fits <= counts.front() || fits >= count)
                continue;
            std::printf("running at %d connections instead\n", fits);
            count = fits;
        }
        RunAt(count);
    }
    return 0;
}
