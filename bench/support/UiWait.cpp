/*
 * Keeps the Qt event loop running while a condition is awaited, and builds the 10,000-logger
 * scenario on that. Load starts a request and polls for its report from inside the loop, and
 * RunManyLoggers chains such requests: open, settle, send steadily, close. The steps depend on
 * their order, as the heap is compared before and after opening and the later requests use the
 * connections opened first.
 */
#include "bench/support/UiWait.h"

#include "bench/support/ProcessFigures.h"
#include "bench/support/Report.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace bench {

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QTimer tick; // makes the loop look at `done` now and then
    tick.start(2);
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        // Blocks until some event arrives, so without the 2 ms timer a quiet loop would check
        // neither `done` nor the time-out.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

LoadReport Load(LoadGenerator& loggers, const LoadRequest& request, std::vector<int32_t>* answered,
                const std::function<void()>& meanwhile) {
    loggers.Begin(request);
    LoadReport report;
    RunUntil([&] {
        if (meanwhile)
            meanwhile();
        // Poll fills `report` and its true result ends the wait; `meanwhile` runs before each
        // poll, on the calling thread.
        return loggers.Poll(report, answered, 0);
    });
    return report;
}

ManyFigures RunManyLoggers(LoadGenerator& loggers, uint16_t port, int firstId,
                           const std::function<std::size_t()>& held, std::vector<int32_t>& answered) {
    ManyFigures f;
    const double heapBefore = HeapBytesInUse();
    const auto start = std::chrono::steady_clock::now();
    Load(loggers, Request(LoadRequest::OpenTcp, port, ManyLoggers, firstId));
    // A connect can succeed before the server has accepted the connection, so the time runs until
    // the server itself counts them all, for a minute at most.
    RunUntil([&] { return held() >= ManyLoggers; }, 60000);
    f.openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A condition that never holds makes this a pause of 200 ms with the event loop running, so
    // that pending work is done before the heap is read.
    RunUntil([] { return false; }, 200);
    // A heap grown by 20,480,000 bytes gives 20,000 KiB, or 2.00 KiB per connection.
    f.kbPerIdleConnection = (HeapBytesInUse() - heapBefore) / 1024 / ManyLoggers;
    // Port and count stay 0, as the loggers already open do the sending: 10,000 at one frame a
    // second for 5 seconds, about 50,000 frames.
    LoadRequest steady = Request(LoadRequest::Steady, 0, 0, 0, 5);
    steady.rate = 1;
    const LoadReport r = Load(loggers, steady);
    f.p50Us = r.p50Us;
    f.p99Us = r.p99Us;
    f.answered = r.answered;
    f.sent = r.sent;
    f.closed = r.closedByServer;
    Load(loggers, Request(LoadRequest::Close), &answered);
    // Waits until the server has let go of the connections too, so that they do not weigh on
    // whatever is measured next.
    RunUntil([&] { return held() == 0; }, 30000);
    return f;
}

void PrintManyLoggers(bool run, const ManyFigures& program, const ManyFigures& bare, long descriptors) {
    if (!run) {
        std::printf(
            "  10,000 loggers: not run, the descriptor limit %ld is below %ld (10,000 connections and "
            "the program's own)\n",
            descriptors, ManyDescriptors);
        return;
    }
    Row("opening 10,000 connections one after another (s)", Num(program.openSeconds, "%.3f"),
        Num(bare.openSeconds, "%.3f"));
    Row("memory per idle connection, 10,000: heap of the server process (KiB)",
        Num(program.kbPerIdleConnection, "%.2f"), Num(bare.kbPerIdleConnection, "%.2f"));
    Row("10,000 loggers, a frame a second each: send to \"@888\" p50 / p99 (ms)",
        Latency(program.p50Us, program.p99Us), Latency(bare.p50Us, bare.p99Us));
    // Reads like "49990 / 50000 (3)": answered, sent, and connections closed by the server.
    auto share = [](const ManyFigures& f) {
        return Num(static_cast<double>(f.answered)) + " / " + Num(static_cast<double>(f.sent)) + " (" +
               Num(f.closed) + ")";
    };
    Row("  frames answered of frames sent (connections closed meanwhile)", share(program), share(bare));
}

} // namespace bench
