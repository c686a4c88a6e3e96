// Corvane's device link under load: the passive TCP link and the passive UDP link (one event
// loop, the records handed to the real live view on the window's thread, its ten profiles bound
// to loggers of the load) against a bare epoll server and a bare UDP server in the same run,
// with the loggers in a process of their own; the UDP link also open loop, 1,000 loggers sending
// 150,000 datagrams a second in all whatever comes back, in turns with a bare receiver of the
// same receive buffer; the live view against a page that only counts (as the page did before it
// showed anything); then one active poll round of 1,000 loggers. Prints the figures and its
// goals beside them, and fails (exit code 1) when a frame that was answered did not reach the
// live view, or with --check when a goal was missed.
//
//     bench_link [--check] [--udp] [--rate=<datagrams a second>]
//
// --udp runs the UDP scenarios alone; --rate sets the open loop's rate.
#include "../intake/LiveBenchProfiles.h"
#include "bench/support/BareServers.h"
#include "bench/support/Goals.h"
#include "bench/support/LoadGenerator.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/Report.h"
#include "bench/support/StretchWatch.h"
#include "bench/support/Turns.h"
#include "bench/support/UiWait.h"
#include "client/book/AddressBook.h"
#include "client/link/CDeviceLink.h"
#include "client/link/PassiveLinkServer.h"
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
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::FreePort;
using bench::Load;
using bench::Loopback;
using bench::Num;
using bench::Ratio;
using bench::Request;
using bench::Row;
using bench::RunUntil;
using Clock = std::chrono::steady_clock;
constexpr int kLoggers = 1000;
constexpr double kRunSeconds = 3;
constexpr int kTurns = 4;            // of the live view against the counting page
constexpr int kLoopTurns = 7;        // closed loops of the link and of the bare server
constexpr int kOpenTurns = 5;        // open loops of the UDP link and of the bare receiver
constexpr double kOpenRate = 150000; // datagrams a second, all loggers together
constexpr double kCpuGoal = 1.5;     // CPU time per datagram, at most this times the bare receiver's
constexpr int kTcpIds = 0;           // the passive TCP loggers' IDs count up from here
constexpr int kBurstIds = 100000;    // those connecting all at once
constexpr int kUdpIds = 200000;
constexpr int kActiveIds = 300000;
constexpr int kManyIds = 400000;

int ActiveId(int index) {
    return kActiveIds + index;
}

std::string Id(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", id);
    return text;
}

// A page that takes its records one by one (WM_LIVE_RECORD) on the window's thread and only
// counts them, as the live view's page did before it showed anything.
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

// The real live view, shown, with all ten profiles bound to the first nine TCP loggers; it
// counts what it takes before it takes it.
class RealLiveView {
public:
    RealLiveView() : m_page(livebench::MakePage()) {
        std::vector<std::string> ids;
        for (int i = 0; i < 9; ++i)
            ids.push_back(Id(kTcpIds + i));
        livebench::BindProfiles(*m_page, ids);
        // The loggers' readings grow with every frame; no pane alarms, so what is measured is
        // the intake, not the alarm sound and mail.
        for (auto& profile : ChartSlotConfig)
            for (ChartSlot& slot : profile) {
                slot.m_highLimit = 1e12;
                slot.m_lowLimit = -1e12;
            }
        CLiveDataDlg& page = *m_page;
        page.OnMessage(WM_LIVE_RECORD, [this, &page](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
            ++records;
            page.OnLiveRecord(*reinterpret_cast<const tagdatastruct*>(l));
            return 0;
        });
    }
    std::shared_ptr<plat::MessagePort> Port() const { return m_page->Port(); }
    uint64_t records = 0;

private:
    std::unique_ptr<CLiveDataDlg> m_page;
};

void FillBook(const std::vector<uint16_t>& pollPorts) {
    g_DeviceBook.With([&](DeviceBook& book) {
        book = DeviceBook();
        auto add = [&](int id, const std::string& port) {
            book.Id.push_back(Id(id));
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
        for (int i = 0; i < bench::ManyLoggers; ++i)
            add(kManyIds + i, "");
    });
}

// Corvane's passive link as the configuration page starts it, handing records to `view`.
class PassiveLink {
public:
    PassiveLink(plat::Window& main, std::shared_ptr<plat::MessagePort> view, bool udp)
        : m_port(FreePort(udp ? SOCK_DGRAM : SOCK_STREAM)), m_device(main) {
        m_device.liveView = std::move(view);
        m_device.config = [this, udp] {
            LinkConfig c;
            c.linkMode = 0;
            c.passiveProtocol = udp ? 0 : 1;
            c.passivePort = std::to_string(m_port);
            c.listenAddress = "127.0.0.1";
            return c;
        };
        m_device.StartLink();
        RunUntil([] { return g_PassiveLinkRunning.load(); }, 5000);
    }
    ~PassiveLink() { m_device.StopLink(); }
    uint16_t Port() const { return m_port; }
    std::size_t Held() const { return m_device.OpenConnections(); }
    CDeviceLink::PassiveFigures Figures() const { return m_device.Passive(); }

private:
    uint16_t m_port;
    CDeviceLink m_device;
};

struct Figures {
    double openSeconds = 0;
    double framesPerSecond = 0;
    double recordsPerSecond = 0;
    double cpuUsPerFrame = 0;
    double p50Us = 0, p99Us = 0;
    double stretchMs = 0; // the longest the UI thread was away from its event loop, closed loop
    double allAtOnceSeconds = 0;
    int allAtOnceAnswered = 0;
    double kbPerIdleConnection = 0;
    bench::ManyFigures many;
    uint64_t answered = 0; // frames answered in all the TCP runs
    double udpFramesPerSecond = 0;
    double udpCpuUsPerFrame = 0;
    uint64_t udpSent = 0, udpUnanswered = 0, udpAnswered = 0;
};

struct LoopFigures {
    double framesPerSecond = 0;
    double cpuUsPerFrame = 0;
    double recordsPerSecond = 0;
    double stretchMs = 0;
    bench::LoadReport report;
};

// One closed-loop run on the loggers held, with the UI thread watched.
LoopFigures ClosedLoop(bench::LoadGenerator& loggers, const std::function<uint64_t()>& records) {
    LoopFigures f;
    const uint64_t recordsBefore = records();
    const double cpuBefore = bench::ProcessCpuSeconds();
    {
        bench::StretchWatch stretch;
        f.report = Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, kRunSeconds));
        f.stretchMs = stretch.LongestMs();
    }
    const double cpu = bench::ProcessCpuSeconds() - cpuBefore;
    const bench::LoadReport& r = f.report;
    f.framesPerSecond = static_cast<double>(r.inWindow) / r.windowSeconds;
    f.recordsPerSecond = static_cast<double>(records() - recordsBefore) / r.windowSeconds;
    f.cpuUsPerFrame = r.answered ? cpu / static_cast<double>(r.answered) * 1e6 : 0;
    return f;
}

uint64_t Sum(const std::vector<int32_t>& v) {
    uint64_t sum = 0;
    for (int32_t n : v)
        sum += static_cast<uint64_t>(n);
    return sum;
}

// Closes the loggers held and waits until the server has let them go; returns the frames
// answered since they opened.
uint64_t CloseAll(bench::LoadGenerator& loggers, const std::function<std::size_t()>& held) {
    std::vector<int32_t> answered;
    Load(loggers, Request(bench::LoadRequest::Close), &answered);
    RunUntil([&] { return held() == 0; }, 30000);
    return Sum(answered);
}

// The TCP scenarios, the same for both servers; `records` counts what reached the window.
// `many`: also 10,000 loggers at a frame a second each.
void TcpScenarios(bench::LoadGenerator& loggers, uint16_t port, const std::function<std::size_t()>& held,
                  const std::function<uint64_t()>& records, bool many, Figures& f) {
    const double heapBefore = bench::HeapBytesInUse();
    const auto start = Clock::now();
    Load(loggers, Request(bench::LoadRequest::OpenTcp, port, kLoggers, kTcpIds));
    RunUntil([&] { return held() >= kLoggers; }, 30000);
    f.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    RunUntil([] { return false; }, 200);
    f.kbPerIdleConnection = (bench::HeapBytesInUse() - heapBefore) / 1024 / kLoggers;

    const LoopFigures loop = ClosedLoop(loggers, records);
    f.framesPerSecond = loop.framesPerSecond;
    f.recordsPerSecond = loop.recordsPerSecond;
    f.cpuUsPerFrame = loop.cpuUsPerFrame;
    f.p50Us = loop.report.p50Us;
    f.p99Us = loop.report.p99Us;
    f.stretchMs = loop.stretchMs;
    f.answered += CloseAll(loggers, held);

    bench::LoadReport burst =
        Load(loggers, Request(bench::LoadRequest::AllAtOnce, port, kLoggers, kBurstIds));
    f.allAtOnceSeconds = burst.openSeconds;
    f.allAtOnceAnswered = static_cast<int>(burst.answered);
    f.answered += CloseAll(loggers, held);

    if (!many)
        return;
    std::vector<int32_t> answered;
    f.many = bench::RunManyLoggers(loggers, port, kManyIds, held, answered);
    f.answered += Sum(answered);
}

void UdpScenario(bench::LoadGenerator& loggers, uint16_t port, const std::function<uint64_t()>& records,
                 Figures& f) {
    Load(loggers, Request(bench::LoadRequest::OpenUdp, port, kLoggers, kUdpIds));
    const LoopFigures loop = ClosedLoop(loggers, records);
    Load(loggers, Request(bench::LoadRequest::Close));
    f.udpFramesPerSecond = loop.framesPerSecond;
    f.udpCpuUsPerFrame = loop.cpuUsPerFrame;
    f.udpSent = loop.report.sent;
    f.udpAnswered = loop.report.answered + loop.report.late; // all the link answered
    f.udpUnanswered = loop.report.unanswered;
}

// One open-loop run: 1,000 UDP loggers opened on `port` send `rate` datagrams a second in all,
// each at its own steady pace whatever comes back; a datagram not answered within 200 ms counts
// as unanswered and is never sent again.
struct OpenTurn {
    uint64_t sent = 0, answered = 0, unanswered = 0, late = 0; // late: of the unanswered
    double cpuUsPerDatagram = 0;
    double p99Us = 0;
};

OpenTurn OpenLoop(bench::LoadGenerator& loggers, uint16_t port, double rate) {
    Load(loggers, Request(bench::LoadRequest::OpenUdp, port, kLoggers, kUdpIds));
    bench::LoadRequest steady = Request(bench::LoadRequest::Steady, 0, 0, 0, kRunSeconds);
    steady.rate = rate / kLoggers;
    const double cpuBefore = bench::ProcessCpuSeconds();
    const bench::LoadReport r = Load(loggers, steady);
    const double cpu = bench::ProcessCpuSeconds() - cpuBefore;
    Load(loggers, Request(bench::LoadRequest::Close));
    OpenTurn t;
    t.sent = r.sent;
    t.answered = r.answered;
    t.late = r.late;
    t.unanswered = r.unanswered;
    const uint64_t all = r.answered + r.late;
    t.cpuUsPerDatagram = all ? cpu / static_cast<double>(all) * 1e6 : 0;
    t.p99Us = r.p99Us;
    return t;
}

struct OpenTurns {
    std::vector<OpenTurn> link, bare;
    CDeviceLink::PassiveFigures figures; // the link's, after its last turn
    int bareReceiveBuffer = 0;
    uint64_t lostSeen = 0; // lost in the link's receive buffer, as the link counted them
};

// The UDP link and the bare receiver, open loop in turns.
OpenTurns OpenLoops(bench::LoadGenerator& loggers, plat::Window& main,
                    std::shared_ptr<plat::MessagePort> view, double rate) {
    OpenTurns turns;
    PassiveLink udp(main, std::move(view), true);
    bench::BareUdpServer server(PassiveLinkServer::Setup{}.receiveBuffer);
    if (!server.Start())
        return turns;
    turns.bareReceiveBuffer = server.ReceiveBuffer();
    for (int turn = 0; turn < kOpenTurns; ++turn) {
        turns.link.push_back(OpenLoop(loggers, udp.Port(), rate));
        turns.bare.push_back(OpenLoop(loggers, server.Port(), rate));
    }
    // The link counts its losses every tick.
    RunUntil([] { return false; }, 300);
    turns.figures = udp.Figures();
    return turns;
}

uint64_t Answered(const std::vector<OpenTurn>& turns) {
    uint64_t n = 0;
    for (const OpenTurn& t : turns)
        n += t.answered + t.late;
    return n;
}

// Unanswered of sent, all turns: "0.12 % (2700)".
std::string Unanswered(const std::vector<OpenTurn>& turns) {
    uint64_t sent = 0, unanswered = 0;
    for (const OpenTurn& t : turns) {
        sent += t.sent;
        unanswered += t.unanswered;
    }
    return Num(sent ? 100.0 * static_cast<double>(unanswered) / static_cast<double>(sent) : 0, "%.2f %%") +
           " (" + Num(static_cast<double>(unanswered)) + ")";
}

double CpuRatio(const OpenTurns& turns) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < turns.link.size() && i < turns.bare.size(); ++i)
        if (turns.bare[i].cpuUsPerDatagram > 0)
            ratios.push_back(turns.link[i].cpuUsPerDatagram / turns.bare[i].cpuUsPerDatagram);
    return bench::Median(ratios);
}

void PrintOpenLoops(const OpenTurns& turns, double rate) {
    char what[96];
    std::snprintf(what, sizeof what,
                  "passive UDP, 1,000 loggers, open loop at %s datagrams / s:", Num(rate).c_str());
    std::printf("  %s %d turns, the link and the bare receiver in turns\n", what, kOpenTurns);
    for (std::size_t i = 0; i < turns.link.size() && i < turns.bare.size(); ++i) {
        const OpenTurn& l = turns.link[i];
        const OpenTurn& b = turns.bare[i];
        std::snprintf(what, sizeof what, "  turn %zu: unanswered of sent; CPU per answered datagram (us)",
                      i + 1);
        Row(what, Num(static_cast<double>(l.unanswered)) + " / " + Num(static_cast<double>(l.sent)),
            Num(static_cast<double>(b.unanswered)) + " / " + Num(static_cast<double>(b.sent)));
        Row("", Num(l.cpuUsPerDatagram, "%.2f"), Num(b.cpuUsPerDatagram, "%.2f"),
            Ratio(l.cpuUsPerDatagram, b.cpuUsPerDatagram));
    }
    Row("  datagrams unanswered, all turns", Unanswered(turns.link), Unanswered(turns.bare));
    std::vector<double> linkCpu, bareCpu, linkP99, bareP99;
    for (const OpenTurn& t : turns.link) {
        linkCpu.push_back(t.cpuUsPerDatagram);
        linkP99.push_back(t.p99Us);
    }
    for (const OpenTurn& t : turns.bare) {
        bareCpu.push_back(t.cpuUsPerDatagram);
        bareP99.push_back(t.p99Us);
    }
    Row("  CPU time per answered datagram, median (server process, us)", Num(bench::Median(linkCpu), "%.2f"),
        Num(bench::Median(bareCpu), "%.2f"), Num(CpuRatio(turns), "%.2f x"));
    Row("  send to \"@888\" p99, median of the turns (ms)", Num(bench::Median(linkP99) / 1000, "%.2f"),
        Num(bench::Median(bareP99) / 1000, "%.2f"));
    const double mib = 1024.0 * 1024.0;
    Row("  receive buffer granted by the system (MiB)", Num(turns.figures.receiveBuffer / mib, "%.1f"),
        Num(turns.bareReceiveBuffer / mib, "%.1f"));
    Row("  frame batches: memory held, of at most (MiB)",
        Num(static_cast<double>(turns.figures.heldBytes) / mib, "%.1f") + " of " +
            Num(static_cast<double>(turns.figures.mostBytes) / mib, "%.1f"),
        "-");
    Row("  datagrams lost in the link's receive buffer, as it counted them",
        Num(static_cast<double>(turns.figures.lostDatagrams)), "-");
}

// One closed loop of 1,000 loggers opened afresh on `port`, closed after; returns the frames
// answered per second and adds those answered to `answered`.
double FreshClosedLoop(bench::LoadGenerator& loggers, uint16_t port, const std::function<std::size_t()>& held,
                       const std::function<uint64_t()>& records, bool pinned, uint64_t& answered) {
    Load(loggers, Request(bench::LoadRequest::OpenTcp, port, kLoggers, kTcpIds));
    RunUntil([&] { return held() >= static_cast<std::size_t>(kLoggers); }, 30000);
    auto run = [&] { return ClosedLoop(loggers, records).framesPerSecond; };
    const double perSecond = pinned ? bench::OnFirstCore(run) : run();
    answered += CloseAll(loggers, held);
    return perSecond;
}

// Records per second one closed loop of 1,000 TCP loggers hands to `view`, on a link of its
// own; adds the frames answered to `answered`.
template <class View>
LoopFigures RecordsRun(bench::LoadGenerator& loggers, plat::Window& main, View& view, uint64_t& answered) {
    PassiveLink link(main, view.Port(), false);
    Load(loggers, Request(bench::LoadRequest::OpenTcp, link.Port(), kLoggers, kTcpIds));
    RunUntil([&] { return link.Held() >= kLoggers; }, 30000);
    const LoopFigures loop = ClosedLoop(loggers, [&] { return view.records; });
    answered += CloseAll(loggers, [&] { return link.Held(); });
    return loop;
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
    // The loggers' process comes first, before any thread.
    bench::LoadGenerator loggers;
    if (!loggers.StartBesideFirstCore()) {
        std::printf("bench_link: cannot start the loggers' process\n");
        return 1;
    }
    bench::Goals goals(argc, argv);
    bool udpOnly = false;
    double rate = kOpenRate;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--udp") == 0) {
            udpOnly = true;
        } else if (std::strncmp(argv[i], "--rate=", 7) == 0 && std::atof(argv[i] + 7) > 0) {
            rate = std::atof(argv[i] + 7);
        } else {
            std::printf("usage: bench_link [--check] [--udp] [--rate=<datagrams a second>]\n");
            return 2;
        }
    }
    const long descriptors = plat::RaiseDescriptorLimit();
    const bool many = descriptors >= bench::ManyDescriptors;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::ScriptedPrompts prompts;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("corvane-bench-link-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    plat::SetExeFolderForTest(folder);

    std::printf("bench_link: Corvane's passive link (one event loop, records to the live view with ten bound "
                "profiles on the window's thread) against bare servers, loopback; loggers in a process of "
                "their own\n");
    std::printf("%s; descriptor limit %ld\n\n", bench::MachineLoad().c_str(), descriptors);

    plat::Window main;
    Figures link, bare;
    uint64_t records = 0;  // taken by the pages in the passive runs
    uint64_t answered = 0; // answered by the link in those runs
    LoopFigures stub[kTurns], real[kTurns];
    bench::Turns freeTurns, pinnedTurns;
    OpenTurns open;
    {
        RealLiveView page;
        FillBook({}); // the page read the (empty) book file when it was created
        auto taken = [&] { return page.records; };
        if (!udpOnly) {
            PassiveLink tcp(main, page.Port(), false);
            TcpScenarios(
                loggers, tcp.Port(), [&] { return tcp.Held(); }, taken, many, link);
            RunUntil([&] { return page.records >= link.answered; }, 3000);
        }
        {
            PassiveLink udp(main, page.Port(), true);
            UdpScenario(loggers, udp.Port(), taken, link);
            RunUntil([&] { return page.records >= link.answered + link.udpAnswered; }, 3000);
        }
        answered += link.answered + link.udpAnswered;
        open = OpenLoops(loggers, main, page.Port(), rate);
        RunUntil([&] { return page.records >= answered + Answered(open.link); }, 3000);
        answered += Answered(open.link);
        if (!udpOnly) {
            // The closed loops again, the link and the bare server in turns.
            PassiveLink tcp(main, page.Port(), false);
            bench::BareTcpServer server(1);
            if (!server.Start())
                return 1;
            uint64_t turnsAnswered = 0, bareAnswered = 0;
            auto turns = [&](bool pinned) {
                return bench::Alternate(
                    kLoopTurns,
                    [&] {
                        return FreshClosedLoop(
                            loggers, tcp.Port(), [&] { return tcp.Held(); }, taken, pinned, turnsAnswered);
                    },
                    [&] {
                        return FreshClosedLoop(
                            loggers, server.Port(), [&] { return server.Connections(); },
                            [] { return uint64_t{0}; }, pinned, bareAnswered);
                    });
            };
            freeTurns = turns(false);
            pinnedTurns = turns(true);
            RunUntil([&] { return page.records >= answered + turnsAnswered; }, 3000);
            answered += turnsAnswered;
        }
        uint64_t countingRecords = 0;
        if (!udpOnly) {
            // The real page against the counting page, in turns, so that a change of the machine's
            // load meets both.
            CountingLiveView counting;
            uint64_t countingAnswered = 0, pageAnswered = 0;
            for (int turn = 0; turn < kTurns; ++turn) {
                stub[turn] = RecordsRun(loggers, main, counting, countingAnswered);
                real[turn] = RecordsRun(loggers, main, page, pageAnswered);
            }
            RunUntil([&] { return counting.records >= countingAnswered; }, 3000);
            RunUntil([&] { return page.records >= answered + pageAnswered; }, 3000);
            answered += countingAnswered + pageAnswered;
            countingRecords = counting.records;
        }
        records = page.records + countingRecords;
    }
    if (!udpOnly) {
        bench::BareTcpServer server(1);
        if (!server.Start())
            return 1;
        TcpScenarios(
            loggers, server.Port(), [&] { return server.Connections(); }, [] { return uint64_t{0}; }, many,
            bare);
    }
    {
        bench::BareUdpServer server;
        if (!server.Start())
            return 1;
        UdpScenario(
            loggers, server.Port(), [] { return uint64_t{0}; }, bare);
    }

    bench::RowHeader("Corvane");
    if (!udpOnly) {
        bench::PrintTurns("passive TCP, 1,000 loggers, closed loop: frames answered / s", freeTurns);
        bench::PrintTurns("  the same, both pinned to one core", pinnedTurns);
        Row("  first run: frames answered / s", Num(link.framesPerSecond), Num(bare.framesPerSecond),
            Ratio(link.framesPerSecond, bare.framesPerSecond));
        Row("  first run: records taken by the live view / s", Num(link.recordsPerSecond), "-");
        Row("  CPU time per answered frame (server process, us)", Num(link.cpuUsPerFrame, "%.1f"),
            Num(bare.cpuUsPerFrame, "%.1f"), Ratio(link.cpuUsPerFrame, bare.cpuUsPerFrame));
        Row("  send to \"@888\" p50 / p99 (ms)", bench::Latency(link.p50Us, link.p99Us),
            bench::Latency(bare.p50Us, bare.p99Us));
        Row("  longest UI thread stretch away from its event loop (ms)", Num(link.stretchMs, "%.1f"),
            Num(bare.stretchMs, "%.1f"));
        Row("opening 1,000 connections one after another (s)", Num(link.openSeconds, "%.3f"),
            Num(bare.openSeconds, "%.3f"));
        Row("1,000 loggers connecting at the same moment: all answered in (s)",
            Num(link.allAtOnceSeconds, "%.3f") + " (" + Num(link.allAtOnceAnswered) + ")",
            Num(bare.allAtOnceSeconds, "%.3f") + " (" + Num(bare.allAtOnceAnswered) + ")");
        Row("memory per idle connection, 1,000: heap of the server process (KiB)",
            Num(link.kbPerIdleConnection, "%.2f"), Num(bare.kbPerIdleConnection, "%.2f"));
        bench::PrintManyLoggers(many, link.many, bare.many, descriptors);
    }
    Row("passive UDP, 1,000 loggers, closed loop: frames answered / s", Num(link.udpFramesPerSecond),
        Num(bare.udpFramesPerSecond), Ratio(link.udpFramesPerSecond, bare.udpFramesPerSecond));
    auto share = [](const Figures& f) {
        return Num(f.udpSent ? 100.0 * static_cast<double>(f.udpUnanswered) / static_cast<double>(f.udpSent)
                             : 0,
                   "%.2f %%");
    };
    Row("  datagrams unanswered (counted, never sent again)", share(link), share(bare));
    Row("  CPU time per answered datagram (server process, us)", Num(link.udpCpuUsPerFrame, "%.1f"),
        Num(bare.udpCpuUsPerFrame, "%.1f"), Ratio(link.udpCpuUsPerFrame, bare.udpCpuUsPerFrame));
    PrintOpenLoops(open, rate);
    std::printf("\n");
    if (!udpOnly) {
        bench::RowHeader("live view", "counting page");
        std::vector<double> ratios;
        double longest = 0, longestCounting = 0;
        for (int turn = 0; turn < kTurns; ++turn) {
            char what[80];
            std::snprintf(what, sizeof what, "passive TCP, 1,000 loggers, records taken / s, turn %d",
                          turn + 1);
            Row(what, Num(real[turn].recordsPerSecond), Num(stub[turn].recordsPerSecond),
                Ratio(real[turn].recordsPerSecond, stub[turn].recordsPerSecond));
            ratios.push_back(real[turn].recordsPerSecond / std::max(stub[turn].recordsPerSecond, 1.0));
            longest = std::max(longest, real[turn].stretchMs);
            longestCounting = std::max(longestCounting, stub[turn].stretchMs);
        }
        Row("  median of the turns", "", "", Num(bench::Median(ratios), "%.2f x"));
        Row("  longest UI thread stretch away from its event loop (ms)", Num(longest, "%.1f"),
            Num(longestCounting, "%.1f"));
        std::printf("\n");

        CountingLiveView live;
        ActiveRun(main, live);
    }

    const bool equal = records == answered;
    std::printf(
        "\nrecords taken by the live view against frames answered (passive TCP and UDP): %llu / %llu: "
        "%s\n",
        static_cast<unsigned long long>(records), static_cast<unsigned long long>(answered),
        equal ? "equal" : "NOT EQUAL");

    std::printf("\ngoals%s:\n", goals.Checking() ? " (--check)" : "");
    char what[96];
    std::snprintf(what, sizeof what, "passive UDP, open loop at %s datagrams / s: unanswered, all turns",
                  Num(rate).c_str());
    uint64_t unanswered = 0;
    for (const OpenTurn& t : open.link)
        unanswered += t.unanswered;
    goals.Judge(what, Unanswered(open.link), "0 %", !open.link.empty() && unanswered == 0);
    const double cpu = CpuRatio(open);
    goals.Judge("  CPU time per datagram against the bare receiver, median of turns", Num(cpu, "%.2f x"),
                "<= " + Num(kCpuGoal, "%.1f x"), cpu > 0 && cpu <= kCpuGoal);
    goals.Judge("every frame answered reached the live view, once", equal ? "equal" : "NOT EQUAL", "equal",
                equal);

    plat::SetExeFolderForTest("");
    std::filesystem::remove_all(folder);
    if (!equal) {
        std::printf("FAILED: %s\n", records < answered ? "an answered frame did not reach the live view"
                                                       : "a frame reached the live view twice");
        return 1;
    }
    return goals.ExitCode();
}
