// The benchmarks wait as the programs' UI thread does: in the Qt event loop, which runs the
// servers' hand-overs as they come. The scenario both network benchmarks run alike: 10,000
// loggers at a frame a second each.
#pragma once

#include "bench/support/LoadGenerator.h"

#include <cstdint>
#include <functional>

namespace bench {

// Runs the event loop until `done` or `timeoutMs`; false when the time ran out.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 600000);
// A request to the loggers, answered while the event loop runs on (`meanwhile` now and then).
LoadReport Load(LoadGenerator& loggers, const LoadRequest& request, std::vector<int32_t>* answered = nullptr,
                const std::function<void()>& meanwhile = {});

struct ManyFigures {
    double openSeconds = 0;         // until the server holds them all
    double kbPerIdleConnection = 0; // heap of the server's process
    double p50Us = 0, p99Us = 0;    // send to "@888"
    uint64_t answered = 0, sent = 0;
    int closed = 0; // connections the server closed meanwhile
};

// Opens 10,000 loggers (IDs from `firstId`) one after another, lets each send a frame a second
// for five seconds, closes them; `answered` gets what each logger had answered.
ManyFigures RunManyLoggers(LoadGenerator& loggers, uint16_t port, int firstId,
                           const std::function<std::size_t()>& held, std::vector<int32_t>& answered);
// Its rows, or why it was not run.
void PrintManyLoggers(bool run, const ManyFigures& program, const ManyFigures& bare, long descriptors);

// 10,000 connections and what the server's process needs besides.
inline constexpr int ManyLoggers = 10000;
inline constexpr long ManyDescriptors = ManyLoggers + 256;

} // namespace bench
