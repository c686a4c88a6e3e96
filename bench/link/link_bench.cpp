// Corvane's device link under load: the passive TCP link and the passive UDP link (one event
// loop, the records handed to a live view on the window's thread) against a bare epoll server
// and a bare UDP server in the same run, with the loggers in a process of their own; then one
// active poll round of 1,000 loggers. Prints the figures and fails (exit code 1) when a frame
// that was answered did not reach the live view.
#include "bench/support/BareServers.h"
#include "bench/support/LoadGenerator.h"
#include "bench/support/ProcessFigures.h"
#include "client/book/AddressBook.h"
#include "client/link/CDeviceLink.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ClientMessages.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/system/System.h"
#include "platform/ui/MessagePort.h"
#include "platform/ui/ScriptedPrompts.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLoggers = 1000;
constexpr double kRunSeconds = 3;
constexpr int kTcpIds = 0;        // the passive TCP loggers' IDs count up from here
constexpr int kBurstIds = 100000; // those connecting all at once
constexpr int kUdpIds = 200000;
constexpr int kActiveIds = 300000;

int ActiveId(int index) {
    return kActiveIds + index;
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

// Waits as the program's UI thread does: in the Qt event loop, which runs the link's hand-overs
// as they come; a short timer makes it look at `done` now and then.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 600000) {
    QTimer tick;
    tick.start(2);
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bench::LoadReport Load(bench::LoadGenerator& loggers, const bench::LoadRequest& request,
                       std::vector<int32_t>* answered = nullptr) {
    loggers.Begin(request);
    bench::LoadReport report;
    RunUntil([&] { return loggers.Poll(report, answered, 0); });
    return report;
}

bench::LoadRequest Request(bench::LoadRequest::Kind kind, uint16_t port = 0, int count = 0, int firstId = 0,
                           double seconds = 0) {
    bench::LoadRequest r;
    r.kind = kind;
    r.port = port;
    r.count = count;
    r.firstId = firstId;
    r.seconds = seconds;
    return r;
}

// The live view as the program's takes its records today: one by one (WM_LIVE_RECORD), on the
// window's thread; it counts them.
class CountingLiveView : public plat::Window {
public:
    CountingLiveView() {
        OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
            ++records;
            return 0;
        });
    }
    uint64_t records = 0;
};

void FillBook(const std::vector<uint16_t>& pollPorts) {
    g_DeviceBook.With([&](DeviceBook& book) {
        book = DeviceBook();
        auto add = [&](int id, const std::string& port) {
            char text[16];
            std::snprintf(text, sizeof text, "%06d", id);
            book.Id.push_back(text);
            book.Name.push_back("Logger");
            book.DataType.push_back("WIFI");
            book.SetupPassword.push_back("000000");
            book.EnquiryPassword.push_back("000000");
            book.DeviceIp.push_back("127.0.0.1");
            book.DevicePort.push_back(port);
        };
        for (int i = 0; i < kLoggers; ++i) {
            add(kTcpIds + i, "");
            add(kBurstIds + i, "");
            add(kUdpIds + i, "");
            add(ActiveId(i), pollPorts.empty() ? "" : std::to_string(pollPorts[static_cast<std::size_t>(i)]));
        }
    });
}

struct Figures {
    double openSeconds = 0;
    double framesPerSecond = 0;
    double recordsPerSecond = 0;
    double cpuUsPerFrame = 0;
    double p50Us = 0, p99Us = 0;
    double pinnedFramesPerSecond = 0;
    double allAtOnceSeconds = 0;
    int allAtOnceAnswered = 0;
    double kbPerIdleConnection = 0;
    uint64_t answered = 0; // frames answered in all the TCP runs
    double udpFramesPerSecond = 0;
    uint64_t udpSent = 0, udpUnanswered = 0, udpAnswered = 0;
};

void ClosedLoop(bench::LoadGenerator& loggers, double& framesPerSecond, Figures* f) {
    const double cpuBefore = bench::ProcessCpuSeconds();
    bench::LoadReport r = Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, kRunSeconds));
    const double cpu = bench::ProcessCpuSeconds() - cpuBefore;
    framesPerSecond = static_cast<double>(r.inWindow) / r.windowSeconds;
    if (f) {
        f->cpuUsPerFrame = r.answered ? cpu / static_cast<double>(r.answered) * 1e6 : 0;
        f->p50Us = r.p50Us;
        f->p99Us = r.p99Us;
    }
}

uint64_t Sum(const std::vector<int32_t>& v) {
    uint64_t sum = 0;
    for (int32_t n : v)
        sum += static_cast<uint64_t>(n);
    return sum;
}

// The TCP scenarios, the same for both servers; `records` counts what reached the window.
void TcpScenarios(bench::LoadGenerator& loggers, uint16_t port, const std::function<std::size_t()>& held,
                  const std::function<uint64_t()>& records, Figures& f) {
    std::vector<int32_t> answered;
    const double heapBefore = bench::HeapBytesInUse();
    auto start = Clock::now();
    Load(loggers, Request(bench::LoadRequest::OpenTcp, port, kLoggers, kTcpIds));
    RunUntil([&] { return held() >= kLoggers; }, 30000);
    f.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    RunUntil([] { return false; }, 200);
    f.kbPerIdleConnection = (bench::HeapBytesInUse() - heapBefore) / 1024 / kLoggers;

    const uint64_t recordsBefore = records();
    ClosedLoop(loggers, f.framesPerSecond, &f);
    f.recordsPerSecond = static_cast<double>(records() - recordsBefore) / kRunSeconds;
    bench::PinProcess({0});
    ClosedLoop(loggers, f.pinnedFramesPerSecond, nullptr);
    bench::PinProcess({});
    Load(loggers, Request(bench::LoadRequest::Close), &answered);
    f.answered += Sum(answered);
    RunUntil([&] { return held() == 0; }, 30000);

    bench::LoadReport burst =
        Load(loggers, Request(bench::LoadRequest::AllAtOnce, port, kLoggers, kBurstIds));
    f.allAtOnceSeconds = burst.openSeconds;
    f.allAtOnceAnswered = static_cast<int>(burst.answered);
    Load(loggers, Request(bench::LoadRequest::Close), &answered);
    f.answered += Sum(answered);
    RunUntil([&] { return held() == 0; }, 30000);
}

void UdpScenario(bench::LoadGenerator& loggers, uint16_t port, Figures& f) {
    Load(loggers, Request(bench::LoadRequest::OpenUdp, port, kLoggers, kUdpIds));
    bench::LoadReport r = Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, kRunSeconds));
    Load(loggers, Request(bench::LoadRequest::Close));
    f.udpFramesPerSecond = static_cast<double>(r.inWindow) / r.windowSeconds;
    f.udpSent = r.sent;
    f.udpAnswered = r.answered;
    f.udpUnanswered = r.unanswered;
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
                    const std::string frame = bench::LoggerFrame(ActiveId(s->index), 0);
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

void Row(const char* what, const std::string& link, const std::string& bare, const std::string& ratio = "") {
    std::printf("  %-62s %18s %18s %8s\n", what, link.c_str(), bare.c_str(), ratio.c_str());
}

std::string Num(double v, const char* format = "%.0f") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string Ratio(double a, double b) {
    return b > 0 ? Num(a / b, "%.2f x") : std::string("-");
}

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
    link.bookTargets = [] {
        std::vector<LinkTarget> targets = BookLinkTargets();
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [](const LinkTarget& t) { return t.port.empty(); }),
                      targets.end());
        return targets;
    };
    link.StartLink();
    std::printf("active poll, %d loggers\n", kLoggers);
    for (int round = 1; round <= 3; ++round) {
        live.records = 0;
        const auto start = Clock::now();
        link.StartPollAll();
        bool complete = RunUntil([&] { return live.records >= kLoggers && link.Threads() == 0; }, 20000);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("  round %d: %.0f ms, %llu records%s\n", round, ms,
                    static_cast<unsigned long long>(live.records), complete ? "" : " (incomplete)");
    }
    link.StopLink();
}

} // namespace

int main(int argc, char** argv) {
    // The loggers' process first, before any thread, on every core but the first (where the
    // pinned runs put the server).
    std::vector<int> loggerCores;
    for (int c = 1; c < bench::CoreCount(); ++c)
        loggerCores.push_back(c);
    bench::LoadGenerator loggers;
    if (!loggers.Start(loggerCores)) {
        std::printf("bench_link: cannot start the loggers' process\n");
        return 1;
    }
    const long descriptors = plat::RaiseDescriptorLimit();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::ScriptedPrompts prompts;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-bench-link-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    plat::SetExeFolderForTest(folder);
    FillBook({});

    std::printf("bench_link: Corvane's passive link (one event loop, records to a live view on the window's "
                "thread) against bare servers, loopback; loggers in a process of their own\n");
    std::printf("%s; descriptor limit %ld\n\n", bench::MachineLoad().c_str(), descriptors);

    plat::Window main;
    CountingLiveView live;
    Figures link, bare;
    uint64_t tcpRecords = 0, udpRecords = 0;
    {
        const uint16_t port = FreePort(SOCK_STREAM);
        CDeviceLink device(main);
        device.liveView = live.Port();
        device.config = [port] {
            LinkConfig c;
            c.linkMode = 0;
            c.passiveProtocol = 1;
            c.passivePort = std::to_string(port);
            c.listenAddress = "127.0.0.1";
            return c;
        };
        device.StartLink();
        RunUntil([] { return g_PassiveLinkRunning.load(); }, 5000);
        live.records = 0;
        TcpScenarios(
            loggers, port, [&] { return device.OpenConnections(); }, [&] { return live.records; }, link);
        device.StopLink();
        tcpRecords = live.records;
    }
    {
        const uint16_t port = FreePort(SOCK_DGRAM);
        CDeviceLink device(main);
        device.liveView = live.Port();
        device.config = [port] {
            LinkConfig c;
            c.linkMode = 0;
            c.passiveProtocol = 0;
            c.passivePort = std::to_string(port);
            c.listenAddress = "127.0.0.1";
            return c;
        };
        device.StartLink();
        RunUntil([] { return g_PassiveLinkRunning.load(); }, 5000);
        live.records = 0;
        UdpScenario(loggers, port, link);
        RunUntil([&] { return live.records >= link.udpAnswered; }, 3000);
        device.StopLink();
        udpRecords = live.records;
    }
    {
        bench::BareTcpServer server(1);
        if (!server.Start())
            return 1;
        TcpScenarios(
            loggers, server.Port(), [&] { return server.Connections(); }, [] { return uint64_t{0}; }, bare);
    }
    {
        bench::BareUdpServer server;
        if (!server.Start())
            return 1;
        UdpScenario(loggers, server.Port(), bare);
    }

    std::printf("  %-62s %18s %18s %8s\n", "", "Corvane", "bare server", "ratio");
    Row("passive TCP, 1,000 loggers, closed loop: frames answered / s", Num(link.framesPerSecond),
        Num(bare.framesPerSecond), Ratio(link.framesPerSecond, bare.framesPerSecond));
    Row("  records handed to the live view / s", Num(link.recordsPerSecond), "-");
    Row("  the same, server pinned to one core", Num(link.pinnedFramesPerSecond),
        Num(bare.pinnedFramesPerSecond), Ratio(link.pinnedFramesPerSecond, bare.pinnedFramesPerSecond));
    Row("  CPU time per answered frame (server process, us)", Num(link.cpuUsPerFrame, "%.1f"),
        Num(bare.cpuUsPerFrame, "%.1f"), Ratio(link.cpuUsPerFrame, bare.cpuUsPerFrame));
    Row("  send to \"@888\" p50 / p99 (ms)",
        Num(link.p50Us / 1000, "%.2f") + " / " + Num(link.p99Us / 1000, "%.2f"),
        Num(bare.p50Us / 1000, "%.2f") + " / " + Num(bare.p99Us / 1000, "%.2f"));
    Row("opening 1,000 connections one after another (s)", Num(link.openSeconds, "%.3f"),
        Num(bare.openSeconds, "%.3f"));
    Row("1,000 loggers connecting at the same moment: all answered in (s)",
        Num(link.allAtOnceSeconds, "%.3f") + " (" + Num(link.allAtOnceAnswered) + ")",
        Num(bare.allAtOnceSeconds, "%.3f") + " (" + Num(bare.allAtOnceAnswered) + ")");
    Row("memory per idle connection: heap of the server process (KiB)", Num(link.kbPerIdleConnection, "%.2f"),
        Num(bare.kbPerIdleConnection, "%.2f"));
    Row("passive UDP, 1,000 loggers: frames answered / s", Num(link.udpFramesPerSecond),
        Num(bare.udpFramesPerSecond), Ratio(link.udpFramesPerSecond, bare.udpFramesPerSecond));
    auto share = [](const Figures& f) {
        return Num(f.udpSent ? 100.0 * static_cast<double>(f.udpUnanswered) / static_cast<double>(f.udpSent)
                             : 0,
                   "%.2f %%");
    };
    Row("  datagrams unanswered (counted, never sent again)", share(link), share(bare));
    std::printf("\n");

    ActiveRun(main, live);

    const bool tcpEqual = tcpRecords == link.answered;
    const bool udpEqual = udpRecords == link.udpAnswered;
    std::printf(
        "\nrecords handed to the live view against frames answered: TCP %llu / %llu, UDP %llu / %llu: %s\n",
        static_cast<unsigned long long>(tcpRecords), static_cast<unsigned long long>(link.answered),
        static_cast<unsigned long long>(udpRecords), static_cast<unsigned long long>(link.udpAnswered),
        tcpEqual && udpEqual ? "equal" : "NOT EQUAL");
    plat::SetExeFolderForTest("");
    std::filesystem::remove_all(folder);
    if (!tcpEqual || !udpEqual) {
        std::printf("FAILED: an answered frame did not reach the live view\n");
        return 1;
    }
    return 0;
}
