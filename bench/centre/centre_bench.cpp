// The data centre under load: Tollmere's own window (CTollmarkDlg under the offscreen platform, or
// with --xcb shown on a real X server that the bench starts, with its listener, event loops, log
// writer, store and lists) against a bare epoll server with as many loops in the same run, turn
// by turn, the same window without its store in the same turns, and the headless program holding
// 10,000 loggers; the loggers run in a process of their own. Prints each goal beside its figure
// (--check: exit code 1 when one is missed) and fails (exit code 1) when the log does not hold
// every answered frame exactly once, or the store does not hold every logged frame exactly once.
#include "bench/centre/ThreadTimes.h"
#include "bench/centre/XServer.h"
#include "bench/support/BareServers.h"
#include "bench/support/Goals.h"
#include "bench/support/LoadGenerator.h"
#include "bench/support/ProcessFigures.h"
#include "bench/support/Report.h"
#include "bench/support/StretchWatch.h"
#include "bench/support/Turns.h"
#include "bench/support/UiWait.h"
#include "centre/store/SqliteStore.h"
#include "centre/store/StoreOpening.h"
#include "centre/window/CTollmarkDlg.h"
#include "platform/net/DescriptorLimit.h"
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/support/ChildProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::Load;
using bench::Num;
using bench::Ratio;
using bench::Request;
using bench::Row;
using bench::RunUntil;
using Clock = std::chrono::steady_clock;
constexpr int Loggers = 1000;
constexpr double RunSeconds = 3;
constexpr int LoopTurns = 7; // closed loops of Tollmere and of the bare server
// The goals: Tollmere, with its store and its window, against the bare server of the same turn.
constexpr double ThroughputGoal = 0.95; // at least, in every turn
constexpr double CpuGoal = 1.05;        // CPU time per answered frame, at most, in every turn
constexpr double StoreCostGoal = 0.90;  // with the store against without it, at least (median)

struct Figures {
    double openSeconds = 0;     // 1,000 one after another, until the server holds them all
    double framesPerSecond = 0; // closed loop
    double cpuUsPerFrame = 0;
    double p50Us = 0, p99Us = 0;
    double allAtOnceSeconds = 0;
    int allAtOnceAnswered = 0;
    double kbPerIdleConnection = 0; // at 1,000
    bench::ManyFigures many;
};

// One closed-loop run on the loggers held; fills the rate, latency and CPU figures.
void ClosedLoop(bench::LoadGenerator& loggers, double& framesPerSecond, double* cpuUs, double* p50,
                double* p99, const std::function<void()>& meanwhile = {}) {
    const double cpuBefore = bench::ProcessCpuSeconds();
    bench::LoadReport r =
        Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, RunSeconds), nullptr, meanwhile);
    const double cpu = bench::ProcessCpuSeconds() - cpuBefore;
    framesPerSecond = static_cast<double>(r.inWindow) / r.windowSeconds;
    if (cpuUs)
        *cpuUs = r.answered ? cpu / static_cast<double>(r.answered) * 1e6 : 0;
    if (p50)
        *p50 = r.p50Us;
    if (p99)
        *p99 = r.p99Us;
}

// The scenarios, the same for both servers. `held` says how many connections the server holds.
// `withMany`: also 10,000 loggers at a frame a second each. `expected` collects (logger, frames
// answered) of every logger, for the log check.
void Scenarios(bench::LoadGenerator& loggers, uint16_t port, const std::function<std::size_t()>& held,
               bool withMany, Figures& f, std::map<int, int>* expected,
               const std::function<void(double)>& duringLoad = {},
               const std::function<void(bool)>& aroundLoad = {}) {
    auto remember = [&](int firstId, const std::vector<int32_t>& answered) {
        if (expected)
            for (std::size_t i = 0; i < answered.size(); ++i)
                (*expected)[firstId + static_cast<int>(i)] = answered[i];
    };
    std::vector<int32_t> answered;
    const double before = bench::HeapBytesInUse();
    const auto start = Clock::now();
    Load(loggers, Request(bench::LoadRequest::OpenTcp, port, Loggers, 0));
    RunUntil([&] { return held() >= Loggers; });
    f.openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    RunUntil([] { return false; }, 200);
    f.kbPerIdleConnection = (bench::HeapBytesInUse() - before) / 1024 / Loggers;

    const auto loadStart = Clock::now();
    if (aroundLoad)
        aroundLoad(true);
    ClosedLoop(loggers, f.framesPerSecond, &f.cpuUsPerFrame, &f.p50Us, &f.p99Us, [&] {
        if (duringLoad)
            duringLoad(std::chrono::duration<double>(Clock::now() - loadStart).count());
    });
    if (aroundLoad)
        aroundLoad(false);
    Load(loggers, Request(bench::LoadRequest::Close, 0), &answered);
    RunUntil([&] { return held() == 0; });
    remember(0, answered);

    bench::LoadReport burst = Load(loggers, Request(bench::LoadRequest::AllAtOnce, port, Loggers, 100000));
    f.allAtOnceSeconds = burst.openSeconds;
    f.allAtOnceAnswered = static_cast<int>(burst.answered);
    Load(loggers, Request(bench::LoadRequest::Close, 0), &answered);
    RunUntil([&] { return held() == 0; });
    remember(100000, answered);

    if (!withMany)
        return;
    f.many = bench::RunManyLoggers(loggers, port, 200000, held, answered);
    remember(200000, answered);
}

struct LogCheck {
    uint64_t records = 0;
    uint64_t broken = 0;     // records that are not a header and a logger's frame
    uint64_t missing = 0;    // answered frames not in the log
    uint64_t duplicates = 0; // frames in the log more than once
    uint64_t unanswered = 0; // frames in the log that were not answered (allowed: logged, then closed)
};

LogCheck CheckLog(const std::string& folder, const std::map<int, int>& expected) {
    LogCheck c;
    std::map<std::pair<int, int>, int> seen;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("Data_logs_", 0) != 0)
            continue; // the store's file
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t head = text.find("\r\n", at);
            const std::size_t body = head == std::string::npos ? head : text.find("\r\n", head + 2);
            if (body == std::string::npos)
                break;
            ++c.records;
            const std::size_t frame = text.find(":#STA:", head);
            int id = 0, count = 0;
            if (text.compare(at, 3, "-->") != 0 || frame == std::string::npos || frame > body ||
                !bench::ReadLoggerFrame(std::string_view(text).substr(frame + 1, body - frame - 1), id,
                                        count))
                ++c.broken;
            else
                ++seen[{id, count}];
            at = body + 2;
        }
    }
    for (const auto& [key, times] : seen) {
        auto it = expected.find(key.first);
        const bool answered = it != expected.end() && key.second < it->second;
        c.duplicates += times > 1 ? static_cast<uint64_t>(times - 1) : 0;
        c.unanswered += answered ? 0 : 1;
    }
    for (const auto& [id, count] : expected)
        for (int k = 0; k < count; ++k)
            c.missing += seen.count({id, k}) ? 0 : 1;
    return c;
}

// Records in the SQLite store of a log folder: what the device list counts.
uint64_t StoredRecords(const std::string& logFolder) {
    centre::StoreStatus status;
    auto store = centre::SqliteStore::Open(plat::JoinPath(logFolder, centre::kDefaultStoreFile), status);
    std::vector<centre::StoredDevice> devices;
    if (!store || !store->Devices(devices))
        return 0;
    uint64_t records = 0;
    for (const auto& d : devices)
        records += static_cast<uint64_t>(d.records);
    return records;
}

// The established connections to `port` on this machine, as the kernel lists them; looked at
// every 50 ms at most, as a wait asks for it every 2 ms.
std::size_t ConnectionsTo(uint16_t port) {
    static auto last = Clock::now() - std::chrono::seconds(1);
    static std::size_t count = 0;
    if (Clock::now() - last < std::chrono::milliseconds(50))
        return count;
    last = Clock::now();
    char local[16];
    std::snprintf(local, sizeof local, ":%04X ", port);
    count = 0;
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    while (std::getline(tcp, line)) {
        // "sl local_address rem_address st ...": the local address's port, and state 01.
        const std::size_t at = line.find(':', line.find(':') + 1);
        if (at != std::string::npos && line.compare(at, 6, local) == 0 && line.size() > at + 21 &&
            line.compare(at + 20, 2, "01") == 0)
            ++count;
    }
    return count;
}

double ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return 0;
}

// One closed loop of a turn on fresh loggers: frames answered per second and the CPU time of
// the server's process per answered frame; for Tollmere also its store's thread.
struct Turn {
    double perSecond = 0;
    double cpuUs = 0;     // the process while the loop ran
    double storeUs = 0;   // of which the store's thread
    double catchUpUs = 0; // the store's thread after the loop, until it held the loop's frames
    double loopsUs = 0;   // the event loops' threads alone
    uint64_t answered = 0;
    double FullUs() const { return cpuUs + catchUpUs; } // every CPU second the turn's frames cost
    double PathUs() const { return cpuUs - storeUs; }   // the frames' path: loops, log, window
};

struct Side {
    std::vector<Turn> turns;
    std::vector<double> Figures(double Turn::*figure) const {
        std::vector<double> out;
        for (const Turn& t : turns)
            out.push_back(t.*figure);
        return out;
    }
    std::vector<double> Full() const { return Of(&Turn::FullUs); }
    std::vector<double> Path() const { return Of(&Turn::PathUs); }
    std::vector<double> Of(double (Turn::*figure)() const) const {
        std::vector<double> out;
        for (const Turn& t : turns)
            out.push_back((t.*figure)());
        return out;
    }
};

std::string Each(const std::vector<double>& values, const char* format = "%.2f") {
    std::string out;
    for (double v : values)
        out += " " + Num(v, format);
    return out;
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        out.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return out;
}

// A row of two sides' medians and their turns' median ratio, then every turn's ratio.
void TurnRows(const char* what, const std::vector<double>& program, const std::vector<double>& bare,
              const char* format = "%.0f") {
    const std::vector<double> ratios = Ratios(program, bare);
    Row(what, Num(bench::Median(program), format), Num(bench::Median(bare), format),
        Num(bench::Median(ratios), "%.2f x"));
    std::printf("      median of %zu turns; each turn:%s\n", ratios.size(), Each(ratios).c_str());
}

// Judges every turn's ratio: the worst one is the figure.
void JudgeTurns(bench::Goals& goals, const std::string& what, const std::vector<double>& ratios, double goal,
                bool atLeast) {
    if (ratios.empty())
        return;
    const double worst = atLeast ? *std::min_element(ratios.begin(), ratios.end())
                                 : *std::max_element(ratios.begin(), ratios.end());
    bool met = true;
    for (double r : ratios)
        met = met && (atLeast ? r >= goal : r <= goal);
    goals.Judge(what, Num(worst, "%.2f x") + " worst",
                std::string(atLeast ? ">= " : "<= ") + Num(goal, "%.2f x"), met);
}

} // namespace

int main(int argc, char** argv) {
    bench::Goals goals(argc, argv);
    bool xcb = false;
    for (int i = 1; i < argc; ++i)
        xcb = xcb || std::strcmp(argv[i], "--xcb") == 0;
    // The loggers' process comes first, before any thread.
    bench::LoadGenerator loggers;
    if (!loggers.StartBesideFirstCore()) {
        std::printf("bench_centre: cannot start the loggers' process\n");
        return 1;
    }
    const long descriptors = plat::RaiseDescriptorLimit();
    const bool many = descriptors >= bench::ManyDescriptors;
    bench::XServer xServer;
    if (xcb) {
        std::string why;
        if (!xServer.Start(why)) {
            std::printf("bench_centre --xcb: %s\n", why.c_str());
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    plat::ScriptedPrompts prompts; // no box may wait for a person here
    char folderTemplate[] = "/tmp/bench_centre_XXXXXX";
    const std::string folder = ::mkdtemp(folderTemplate);
    plat::SetExeFolderForTest(folder);

    const std::string platform = QApplication::platformName().toStdString();
    std::printf("bench_centre: Tollmere's window (CTollmarkDlg on the %s platform%s: listener, event loops, "
                "log writer, store, lists) against a bare epoll server, loopback; loggers in a process of "
                "their own\n",
                platform.c_str(), xcb ? (", shown on Xvfb " + xServer.Display()).c_str() : "");
    std::printf("%s; descriptor limit %ld\n\n", bench::MachineLoad().c_str(), descriptors);

    Figures centre, bare;
    Side withStore, bareSide, withoutStore, pinnedStore, pinnedBare;
    std::map<int, int> expectedPlain; // the frames of the window without a store
    LogCheck plainLog;
    uint64_t stored = 0;
    double catchUpMs = -1;
    const std::string plainFolder = folder + "/LogsOnly";
    std::map<int, int> expected;
    double clearMs = -1, disconnectMs = -1, stallMs = 0;
    unsigned loops = 0;
    bool shown = true;
    LogCheck log;
    {
        centre::CTollmarkDlg window;
        window.SetBindAddressForTest("127.0.0.1");
        window.Create(nullptr);
        // On a real X server the turns begin once the window is mapped and painted.
        if (xcb)
            shown = bench::RunUntil(
                [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 60000);
        const uint16_t port = bench::FreePort(SOCK_STREAM);
        window.SetItemText(centre::IDC_PORT, std::to_string(port));
        window.Fire(centre::IDC_CONNECT);
        if (!window.IsListening()) {
            std::printf("Tollmere: cannot listen on port %u\n", port);
            return 1;
        }
        loops = window.Listener().LoopCount();
        auto held = [&] { return window.Listener().ServedConnections(); };
        std::unique_ptr<bench::StretchWatch> stall;
        Scenarios(
            loggers, port, held, many, centre, &expected,
            [&](double seconds) {
                if (clearMs < 0 && seconds > RunSeconds / 2) {
                    const auto t = Clock::now();
                    window.Fire(centre::IDC_BUFFER_CLEAR);
                    clearMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
                }
            },
            [&](bool start) {
                if (start)
                    stall = std::make_unique<bench::StretchWatch>(10);
                else
                    stallMs = stall->LongestMs();
            });

        // The closed loops again, turn by turn: the window with its store, the bare server, the
        // same window without a store; each on loggers of its own (the window's frames are
        // checked in its log with the rest). The store catches up after its window's loop, so
        // that its work behind the log lands in no other turn: it is counted to its own.
        {
            bench::BareTcpServer server(static_cast<int>(loops));
            const std::set<int> threads = bench::ThreadIds();
            if (!server.Start()) {
                std::printf("bare server: cannot listen\n");
                return 1;
            }
            bench::NameThreadsSince(threads, "bare loop");
            centre::CTollmarkDlg plain;
            centre::CentreSettings logsOnly;
            logsOnly.database = centre::kNoStore;
            logsOnly.logFolder = plainFolder;
            plain.SetSettings(logsOnly);
            plain.SetBindAddressForTest("127.0.0.1");
            plain.Create(nullptr);
            const uint16_t plainPort = bench::FreePort(SOCK_STREAM);
            plain.SetItemText(centre::IDC_PORT, std::to_string(plainPort));
            plain.Fire(centre::IDC_CONNECT);
            if (!plain.IsListening()) {
                std::printf("Tollmere without a store: cannot listen on port %u\n", plainPort);
                return 1;
            }
            // What the first runs left to store is stored before the turns.
            window.Centre().WaitStored(300000);

            int nextId = 400000;
            auto run = [&](uint16_t to, const std::function<std::size_t()>& holds, bool pinned,
                           std::map<int, int>* logged, centre::CTollmarkDlg* storing) {
                const int first = nextId;
                nextId += Loggers;
                Load(loggers, Request(bench::LoadRequest::OpenTcp, to, Loggers, first));
                RunUntil([&] { return holds() >= Loggers; });
                Turn t;
                const double cpu = bench::ProcessCpuSeconds();
                const double store = bench::ThreadCpuSeconds("centre store");
                const char* loopName = storing || logged ? "centre loop" : "bare loop";
                const double eventLoops = bench::ThreadCpuSeconds(loopName);
                auto loop = [&] {
                    bench::LoadReport r =
                        Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, RunSeconds));
                    t.answered = r.answered;
                    return static_cast<double>(r.inWindow) / r.windowSeconds;
                };
                t.perSecond = pinned ? bench::OnFirstCore(loop) : loop();
                const double perFrame = t.answered ? 1e6 / static_cast<double>(t.answered) : 0;
                t.cpuUs = (bench::ProcessCpuSeconds() - cpu) * perFrame;
                const double storeAfter = bench::ThreadCpuSeconds("centre store");
                t.storeUs = (storeAfter - store) * perFrame;
                t.loopsUs = (bench::ThreadCpuSeconds(loopName) - eventLoops) * perFrame;
                std::vector<int32_t> answered;
                Load(loggers, Request(bench::LoadRequest::Close, 0), &answered);
                RunUntil([&] { return holds() == 0; });
                if (storing) {
                    storing->Centre().WaitStored(300000);
                    t.catchUpUs = (bench::ThreadCpuSeconds("centre store") - storeAfter) * perFrame;
                }
                for (std::size_t i = 0; logged && i < answered.size(); ++i)
                    (*logged)[first + static_cast<int>(i)] = answered[i];
                return t;
            };
            auto onBare = [&] { return server.Connections(); };
            auto onPlain = [&] { return plain.Listener().ServedConnections(); };
            for (int turn = 0; turn < LoopTurns; ++turn) {
                withStore.turns.push_back(run(port, held, false, &expected, &window));
                bareSide.turns.push_back(run(server.Port(), onBare, false, nullptr, nullptr));
                withoutStore.turns.push_back(run(plainPort, onPlain, false, &expectedPlain, nullptr));
            }
            for (int turn = 0; turn < LoopTurns; ++turn) {
                pinnedStore.turns.push_back(run(port, held, true, &expected, &window));
                pinnedBare.turns.push_back(run(server.Port(), onBare, true, nullptr, nullptr));
            }
            plain.close();
            plainLog = CheckLog(plainFolder, expectedPlain);
            const auto waitStart = Clock::now();
            if (window.Centre().WaitStored(120000))
                catchUpMs = std::chrono::duration<double, std::milli>(Clock::now() - waitStart).count();
        }

        // "Disconnect" under load: every logger is dropped at its next frame, which is still
        // logged and answered.
        Load(loggers, Request(bench::LoadRequest::OpenTcp, port, Loggers, 300000));
        RunUntil([&] { return held() >= Loggers; });
        std::vector<int32_t> answered;
        const auto loadStart = Clock::now();
        Load(loggers, Request(bench::LoadRequest::ClosedLoop, 0, 0, 0, RunSeconds), nullptr, [&] {
            if (disconnectMs < 0 && Clock::now() - loadStart > std::chrono::seconds(1)) {
                const auto t = Clock::now();
                window.Fire(centre::IDC_CONNECT);
                disconnectMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
            }
        });
        Load(loggers, Request(bench::LoadRequest::Close, 0), &answered);
        for (std::size_t i = 0; i < answered.size(); ++i)
            expected[300000 + static_cast<int>(i)] = answered[i];
        window.close(); // the window's close box: the listener ends, what waits is logged and stored
        log = CheckLog(folder + "/DataLog", expected);
        stored = StoredRecords(folder + "/DataLog");
    }

    // The program without a window: 10,000 loggers at a frame a second, as the window held them.
    bench::ManyFigures headless;
    double headlessKiB = 0;
    if (many) {
        const uint16_t port = bench::FreePort(SOCK_STREAM);
        ChildProcess program(std::string(CORVANE_BIN_DIR) + "/Tollmere",
                             {"--headless", "--settings", folder + "/none.ini", "--port",
                              std::to_string(port), "--log-folder", folder + "/Headless"},
                             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
        if (program.WaitForLine("listening for loggers").empty()) {
            std::printf("headless Tollmere: did not start\n");
            return 1;
        }
        const double before = ResidentKiB(program.Pid());
        std::vector<int32_t> answered;
        headless = bench::RunManyLoggers(
            loggers, port, 500000, [&] { return ConnectionsTo(port); }, answered);
        headlessKiB = (ResidentKiB(program.Pid()) - before) / bench::ManyLoggers;
        program.Signal(SIGTERM);
        program.Wait(120000);
    }

    {
        bench::BareTcpServer server(static_cast<int>(loops));
        if (!server.Start()) {
            std::printf("bare server: cannot listen\n");
            return 1;
        }
        Scenarios(
            loggers, server.Port(), [&] { return server.Connections(); }, many, bare, nullptr);
    }

    uint64_t answeredTotal = 0;
    for (const auto& [id, count] : expected)
        answeredTotal += static_cast<uint64_t>(count);
    bench::RowHeader("Tollmere", "bare server");
    TurnRows("1,000 loggers, closed loop: frames answered / s (window and store)",
             withStore.Figures(&Turn::perSecond), bareSide.Figures(&Turn::perSecond));
    TurnRows("  CPU time per answered frame, the store's catch-up included (us)", withStore.Full(),
             bareSide.Figures(&Turn::cpuUs), "%.2f");
    TurnRows("  the same, the process while the loop ran (us)", withStore.Figures(&Turn::cpuUs),
             bareSide.Figures(&Turn::cpuUs), "%.2f");
    TurnRows("  the same without the store's thread (loops, log, window) (us)", withStore.Path(),
             bareSide.Figures(&Turn::cpuUs), "%.2f");
    TurnRows("  of which the event loops' threads (us)", withStore.Figures(&Turn::loopsUs),
             bareSide.Figures(&Turn::loopsUs), "%.2f");
    Row("  the store's thread per frame, during the loop + after it (us)",
        Num(bench::Median(withStore.Figures(&Turn::storeUs)), "%.2f") + " + " +
            Num(bench::Median(withStore.Figures(&Turn::catchUpUs)), "%.2f"),
        "-");
    TurnRows("the same window without a store: frames answered / s", withoutStore.Figures(&Turn::perSecond),
             bareSide.Figures(&Turn::perSecond));
    TurnRows("  CPU time per answered frame (us)", withoutStore.Figures(&Turn::cpuUs),
             bareSide.Figures(&Turn::cpuUs), "%.2f");
    TurnRows("the window and store, all pinned to one core: frames answered / s",
             pinnedStore.Figures(&Turn::perSecond), pinnedBare.Figures(&Turn::perSecond));
    TurnRows("  CPU time per answered frame, the store's catch-up included (us)", pinnedStore.Full(),
             pinnedBare.Figures(&Turn::cpuUs), "%.2f");
    Row("first run, \"Buffer Clear\" meanwhile: frames answered / s", Num(centre.framesPerSecond),
        Num(bare.framesPerSecond), Ratio(centre.framesPerSecond, bare.framesPerSecond));
    Row("  CPU time per answered frame (server process, us)", Num(centre.cpuUsPerFrame, "%.1f"),
        Num(bare.cpuUsPerFrame, "%.1f"), Ratio(centre.cpuUsPerFrame, bare.cpuUsPerFrame));
    Row("  send to \"@888\" p50 / p99 (ms)", bench::Latency(centre.p50Us, centre.p99Us),
        bench::Latency(bare.p50Us, bare.p99Us));
    Row("opening 1,000 connections one after another (s)", Num(centre.openSeconds, "%.3f"),
        Num(bare.openSeconds, "%.3f"));
    Row("1,000 loggers connecting at the same moment: all answered in (s)",
        Num(centre.allAtOnceSeconds, "%.3f") + " (" + Num(centre.allAtOnceAnswered) + ")",
        Num(bare.allAtOnceSeconds, "%.3f") + " (" + Num(bare.allAtOnceAnswered) + ")");
    Row("memory per idle connection, 1,000: heap of the server process (KiB)",
        Num(centre.kbPerIdleConnection, "%.2f"), Num(bare.kbPerIdleConnection, "%.2f"));
    bench::PrintManyLoggers(many, centre.many, bare.many, descriptors);
    if (many) {
        bench::RowHeader("headless Tollmere", "the window");
        Row("10,000 loggers, a frame a second each: send to \"@888\" p50 / p99 (ms)",
            bench::Latency(headless.p50Us, headless.p99Us),
            bench::Latency(centre.many.p50Us, centre.many.p99Us));
        Row("  frames answered of frames sent (connections closed meanwhile)",
            Num(static_cast<double>(headless.answered)) + " / " + Num(static_cast<double>(headless.sent)) +
                " (" + Num(headless.closed) + ")",
            "-");
        Row("  opening 10,000 connections one after another (s)", Num(headless.openSeconds, "%.3f"),
            Num(centre.many.openSeconds, "%.3f"));
        Row("  resident memory per connection of the program's process (KiB)", Num(headlessKiB, "%.2f"), "-");
    }
    bench::RowHeader("Tollmere with its store", "without a store");
    TurnRows("1,000 loggers, closed loop: frames answered / s", withStore.Figures(&Turn::perSecond),
             withoutStore.Figures(&Turn::perSecond));
    Row("the store holds what the log holds, after the load ended, in (ms)", Num(catchUpMs, "%.0f"), "-");
    Row("\"Buffer Clear\" / \"Disconnect\" under load (ms)",
        Num(clearMs, "%.1f") + " / " + Num(disconnectMs, "%.1f"), "-");
    Row("longest wait of the window's thread under load (ms)", Num(stallMs, "%.0f"), "-");
    std::printf("  (%u event loops each; the window keeps the newest %zu frames)\n\n", loops,
                centre::CTollmarkDlg::DisplayedFrames);

    std::printf("goals (Tollmere's window with its store against the bare server of the same turn):\n");
    if (xcb)
        goals.Judge("the window is mapped on the X server", shown ? "yes" : "no", "yes", shown);
    JudgeTurns(goals, "frames answered / s, every turn",
               Ratios(withStore.Figures(&Turn::perSecond), bareSide.Figures(&Turn::perSecond)),
               ThroughputGoal, true);
    JudgeTurns(goals, "CPU time per answered frame, store included, every turn",
               Ratios(withStore.Full(), bareSide.Figures(&Turn::cpuUs)), CpuGoal, false);
    // The store's own work (a database row for each frame) is work the bare server has no part
    // of; the frames' path alone is judged too, and the store by its cost in throughput below.
    JudgeTurns(goals, "  the same, the store's thread left out, every turn",
               Ratios(withStore.Path(), bareSide.Figures(&Turn::cpuUs)), CpuGoal, false);
    JudgeTurns(goals, "the same, pinned to one core: frames answered / s, every turn",
               Ratios(pinnedStore.Figures(&Turn::perSecond), pinnedBare.Figures(&Turn::perSecond)),
               ThroughputGoal, true);
    JudgeTurns(goals, "  CPU time per answered frame, store included, every turn",
               Ratios(pinnedStore.Full(), pinnedBare.Figures(&Turn::cpuUs)), CpuGoal, false);
    {
        const double storeCost = bench::Median(
            Ratios(withStore.Figures(&Turn::perSecond), withoutStore.Figures(&Turn::perSecond)));
        goals.Judge("with the store against without it: frames answered / s, median",
                    Num(storeCost, "%.2f x"), ">= " + Num(StoreCostGoal, "%.2f x"),
                    storeCost >= StoreCostGoal);
    }
    std::printf("\n");

    const bool storeEqual = stored == log.records - log.broken;
    std::printf("store records %llu against frames logged %llu: %s\n",
                static_cast<unsigned long long>(stored),
                static_cast<unsigned long long>(log.records - log.broken),
                storeEqual ? "every logged frame stored once" : "NOT EQUAL");
    const bool plainEqual = plainLog.broken == 0 && plainLog.missing == 0 && plainLog.duplicates == 0;
    std::printf("without the store, log records %llu: %s\n",
                static_cast<unsigned long long>(plainLog.records),
                plainEqual ? "every answered frame logged once" : "NOT EQUAL");
    const bool equal = log.broken == 0 && log.missing == 0 && log.duplicates == 0 && storeEqual && plainEqual;
    std::printf("log records %llu against frames answered %llu: %s\n",
                static_cast<unsigned long long>(log.records), static_cast<unsigned long long>(answeredTotal),
                equal && log.records == answeredTotal + log.unanswered ? "every answered frame logged once"
                                                                       : "NOT EQUAL");
    std::printf(
        "  answered but not logged %llu, logged twice %llu, broken records %llu, logged and closed before "
        "the answer %llu\n",
        static_cast<unsigned long long>(log.missing), static_cast<unsigned long long>(log.duplicates),
        static_cast<unsigned long long>(log.broken), static_cast<unsigned long long>(log.unanswered));
    for (const auto& box : prompts.Boxes())
        std::printf("message box: %s\n", box.text.c_str());
    std::filesystem::remove_all(folder);
    if (!equal) {
        std::printf("FAILED: the log does not hold every answered frame exactly once\n");
        return 1;
    }
    return goals.ExitCode();
}
