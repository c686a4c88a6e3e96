// The device link under load: 1,000 loggers on the passive TCP link and on the passive UDP
// link, each sending its next frame as soon as the last one was answered "@888", and one
// active poll round of 1,000 loggers. The loggers are plain sockets driven by one epoll
// thread each, so the load generator never is the bottleneck. Prints figures; passes or fails
// nothing.
#include "../intake/LiveBenchProfiles.h"
#include "client/book/AddressBook.h"
#include "client/link/CDeviceLink.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLoggers = 1000;
constexpr auto kRunTime = std::chrono::seconds(4);

std::string Id(int i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "D%05d", i);
    return buf;
}

std::string Frame(int i) {
    return "#STA:" + Id(i) + ",001;TM:240305102030;A01:21.5;A02:3.20;A03:0.75;P01:12;K01:10;O01:0000;#";
}

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void RaiseFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    std::printf("descriptor limit: %llu\n", static_cast<unsigned long long>(limit.rlim_cur));
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

uint16_t FreePort(int type) {
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty())
        return 0;
    std::size_t k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Waits as the program's UI thread does: in the Qt event loop, which runs the workers' sends as
// they are posted. A timer wakes the loop so `done` is looked at even when nothing is posted.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = -1) {
    QTimer tick;
    tick.start(5);
    const auto start = Clock::now();
    while (!done()) {
        if (timeoutMs >= 0 && Clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

class CountingLiveView : public plat::Window {
public:
    CountingLiveView() {
        OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            ++records;
            return 0;
        });
    }
    long records = 0;
};

void FillBook(const std::vector<uint16_t>& pollPorts) {
    g_DeviceBook.With([&](DeviceBook& book) {
        book = DeviceBook();
        for (int i = 0; i < kLoggers; ++i) {
            book.Id.push_back(Id(i));
            book.Name.push_back("Logger");
            book.DataType.push_back("WIFI");
            book.SetupPassword.push_back("000000");
            book.EnquiryPassword.push_back("000000");
            book.DeviceIp.push_back("127.0.0.1");
            book.DevicePort.push_back(
                pollPorts.empty() ? "" : std::to_string(pollPorts[static_cast<std::size_t>(i)]));
        }
    });
}

// One logger of the load: its socket, the frame it waits to have answered, and when it sent it.
struct Peer {
    int fd = -1;
    int index = 0;
    bool waiting = false;
    Clock::time_point sentAt;
};

struct LoadResult {
    long sent = 0;
    long resent = 0; // UDP frames sent again after 200 ms without an answer
    long acked = 0;
    long held = 0;
    std::vector<double> latencyUs;
    double seconds = 0;
};

// Sends as fast as answered, for kRunTime, then waits for the last answers.
void DriveLoad(std::vector<Peer>& peers, bool udp, uint16_t port, LoadResult& out) {
    int ep = epoll_create1(0);
    for (auto& p : peers) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = &p;
        epoll_ctl(ep, EPOLL_CTL_ADD, p.fd, &ev);
    }
    const sockaddr_in target = Loopback(port);
    auto send = [&](Peer& p) {
        const std::string frame = Frame(p.index);
        p.sentAt = Clock::now();
        ssize_t n = udp ? sendto(p.fd, frame.data(), frame.size(), 0,
                                 reinterpret_cast<const sockaddr*>(&target), sizeof target)
                        : ::send(p.fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(frame.size())) {
            p.waiting = true;
            ++out.sent;
        }
    };
    const auto start = Clock::now();
    for (auto& p : peers)
        send(p);
    std::vector<epoll_event> events(1024);
    char buf[256];
    auto lastAnswer = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        const bool sending = now - start < kRunTime;
        long outstanding = 0;
        for (auto& p : peers)
            outstanding += p.waiting;
        if (!sending && (outstanding == 0 || now - lastAnswer > std::chrono::seconds(2)))
            break;
        if (udp) {
            // A datagram the kernel dropped before the link read it is never answered.
            for (auto& p : peers)
                if (p.waiting && now - p.sentAt > std::chrono::milliseconds(200)) {
                    --out.sent;
                    ++out.resent;
                    if (sending)
                        send(p);
                    else
                        p.waiting = false;
                }
        }
        int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 50);
        for (int i = 0; i < n; ++i) {
            Peer& p = *static_cast<Peer*>(events[static_cast<std::size_t>(i)].data.ptr);
            ssize_t got = recv(p.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got <= 0 || !p.waiting)
                continue;
            p.waiting = false;
            ++out.acked;
            lastAnswer = Clock::now();
            out.latencyUs.push_back(std::chrono::duration<double, std::micro>(lastAnswer - p.sentAt).count());
            if (Clock::now() - start < kRunTime)
                send(p);
        }
    }
    out.seconds =
        std::chrono::duration<double>(std::min(Clock::now() - start, Clock::duration(kRunTime))).count();
    close(ep);
}

void PrintLoad(const char* name, LoadResult& r, long delivered, double kbPerConnection) {
    std::printf("%s\n", name);
    if (r.held >= 0)
        std::printf("  connections held:           %ld\n", r.held);
    std::printf("  frames sent:                 %ld\n", r.sent);
    std::printf("  frames acknowledged / s:     %.0f\n", static_cast<double>(r.acked) / r.seconds);
    std::printf("  records delivered / s:       %.0f\n", static_cast<double>(delivered) / r.seconds);
    std::printf("  send to \"@888\" p50 / p99:   %.0f us / %.0f us\n", Percentile(r.latencyUs, 0.5),
                Percentile(r.latencyUs, 0.99));
    std::printf("  frames lost:                 %ld\n", r.sent - delivered);
    if (r.resent > 0)
        std::printf("  datagrams dropped before the link read them (sent again): %ld\n", r.resent);
    if (kbPerConnection >= 0)
        std::printf("  resident memory / connection: %.1f KiB\n", kbPerConnection);
}

// The real live view with all ten profiles bound to loggers of the load, counting what it takes.
class RealLiveView {
public:
    RealLiveView() : m_page(livebench::MakePage()) {
        std::vector<std::string> ids;
        for (int i = 0; i < 9; ++i)
            ids.push_back(Id(i));
        livebench::BindProfiles(*m_page, ids);
        CLiveDataDlg& page = *m_page;
        page.OnMessage(WM_LIVE_RECORD, [this, &page](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            ++records;
            page.OnLiveRecord(*reinterpret_cast<const tagdatastruct*>(l));
            return 0;
        });
    }
    std::shared_ptr<plat::MessagePort> Port() const { return m_page->Port(); }
    long records = 0;

private:
    std::unique_ptr<CLiveDataDlg> m_page;
};

// The longest time the UI thread did not come back to its event loop, seen by a 1 ms timer.
class StretchWatch {
public:
    StretchWatch() {
        m_last = Clock::now();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
            m_last = now;
        });
        m_timer.start(1);
    }
    double longestMs = 0;

private:
    QTimer m_timer;
    Clock::time_point m_last;
};

template <class View> double PassiveRun(plat::Window& main, View& live, bool udp, const char* name) {
    const uint16_t port = FreePort(udp ? SOCK_DGRAM : SOCK_STREAM);
    CDeviceLink link(main);
    link.liveView = live.Port();
    link.config = [port, udp] {
        LinkConfig c;
        c.linkMode = 0;
        c.passiveProtocol = udp ? 0 : 1;
        c.passivePort = std::to_string(port);
        c.listenAddress = "127.0.0.1";
        return c;
    };
    live.records = 0;
    const long rssBefore = ResidentKb();
    link.StartLink();
    RunUntil([] { return g_PassiveLinkRunning.load(); }, 5000);

    std::vector<Peer> peers(kLoggers);
    for (int i = 0; i < kLoggers; ++i) {
        Peer& p = peers[static_cast<std::size_t>(i)];
        p.index = i;
        p.fd = socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, 0);
        if (!udp) {
            sockaddr_in a = Loopback(port);
            if (connect(p.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                std::printf("connect %d failed: %s\n", i, std::strerror(errno));
            int one = 1;
            setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        // The listener's backlog is 10: let it take the connections as they come.
        if (!udp && i % 10 == 9)
            RunUntil([&] { return link.OpenConnections() >= static_cast<std::size_t>(i + 1); }, 2000);
    }
    LoadResult result;
    double kbPerConnection = -1;
    result.held = -1;
    if (!udp) {
        RunUntil([&] { return link.OpenConnections() >= kLoggers; }, 10000);
        result.held = static_cast<long>(link.OpenConnections());
        kbPerConnection = static_cast<double>(ResidentKb() - rssBefore) / kLoggers;
    }

    std::atomic<bool> done{false};
    StretchWatch stretch;
    std::thread load([&] {
        DriveLoad(peers, udp, port, result);
        done = true;
    });
    RunUntil([&] { return done.load(); });
    load.join();
    // Records of answered frames may still be on their way to the live view.
    RunUntil([&] { return live.records >= result.sent; }, 3000);
    PrintLoad(name, result, live.records, kbPerConnection);
    std::printf("  longest UI thread stretch:   %.1f ms\n", stretch.longestMs);
    for (auto& p : peers)
        close(p.fd);
    link.StopLink();
    std::printf("  threads after stop:          %zu\n", link.Threads());
    return static_cast<double>(live.records) / result.seconds;
}

// 1000 loggers listening for the poll: each answers "#STATUS#" with its frame and closes
// after the "@888".
class PollServer {
public:
    PollServer() {
        m_ep = epoll_create1(0);
        for (int i = 0; i < kLoggers; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a = Loopback(0);
            bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            listen(fd, 16);
            socklen_t len = sizeof a;
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
            ports.push_back(ntohs(a.sin_port));
            m_slots.push_back({fd, i, true});
        }
        for (auto& s : m_slots)
            Watch(&s);
        m_thread = std::thread([this] { Run(); });
    }
    ~PollServer() {
        m_stop = true;
        m_thread.join();
        for (auto& s : m_slots)
            close(s.fd);
        close(m_ep);
    }
    std::vector<uint16_t> ports;

private:
    struct Slot {
        int fd;
        int index;
        bool listening;
    };
    void Watch(Slot* s) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = s;
        epoll_ctl(m_ep, EPOLL_CTL_ADD, s->fd, &ev);
    }
    void Run() {
        std::vector<epoll_event> events(1024);
        std::vector<Slot*> accepted;
        char buf[512];
        while (!m_stop) {
            int n = epoll_wait(m_ep, events.data(), static_cast<int>(events.size()), 50);
            for (int i = 0; i < n; ++i) {
                Slot* s = static_cast<Slot*>(events[static_cast<std::size_t>(i)].data.ptr);
                if (s->listening) {
                    int fd;
                    while ((fd = accept4(s->fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                        accepted.push_back(new Slot{fd, s->index, false});
                        Watch(accepted.back());
                    }
                    continue;
                }
                ssize_t got = recv(s->fd, buf, sizeof buf, 0);
                if (got > 0 &&
                    std::string(buf, static_cast<std::size_t>(got)).find("#STATUS#") != std::string::npos) {
                    const std::string frame = Frame(s->index);
                    ::send(s->fd, frame.data(), frame.size(), MSG_NOSIGNAL);
                } else if (got == 0 ||
                           (got > 0 && std::string(buf, static_cast<std::size_t>(got)).find("@888") !=
                                           std::string::npos)) {
                    epoll_ctl(m_ep, EPOLL_CTL_DEL, s->fd, nullptr);
                    close(s->fd);
                    s->fd = -1;
                }
            }
        }
        for (Slot* s : accepted) {
            if (s->fd >= 0)
                close(s->fd);
            delete s;
        }
    }
    int m_ep;
    std::vector<Slot> m_slots;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void ActiveRun(plat::Window& main, CountingLiveView& live) {
    PollServer server;
    FillBook(server.ports);
    CDeviceLink link(main);
    link.liveView = live.Port();
    link.config = [] {
        LinkConfig c;
        c.linkMode = 1;
        c.activeProtocol = 1;
        return c;
    };
    link.StartLink();
    std::printf("active poll, 1000 loggers\n");
    for (int round = 1; round <= 3; ++round) {
        live.records = 0;
        const auto start = Clock::now();
        link.StartPollAll();
        bool complete = RunUntil([&] { return live.records >= kLoggers && link.Threads() == 0; }, 20000);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("  round %d: %.0f ms, %ld records%s\n", round, ms, live.records,
                    complete ? "" : " (incomplete)");
    }
    link.StopLink();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    RaiseFileLimit();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-bench-link-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    plat::SetExeFolderForTest(folder);

    plat::Window main;
    CountingLiveView live;
    FillBook({});
    const double stub = PassiveRun(main, live, false, "passive TCP, 1000 loggers");
    {
        RealLiveView page;
        FillBook({}); // the page read the (empty) book file when it was created
        const double real = PassiveRun(main, page, false, "passive TCP, 1000 loggers, the real live view");
        std::printf("  records / s against the bare page: %.0f%%\n", 100.0 * real / stub);
    }
    PassiveRun(main, live, true, "passive UDP, 1000 loggers");
    ActiveRun(main, live);

    plat::SetExeFolderForTest("");
    std::filesystem::remove_all(folder);
    return 0;
}
