// The loggers' process, seen from the benchmark: started before the benchmark starts any
// thread, it takes requests over a socket pair and answers each with its report.
#pragma once

#include "bench/support/Loggers.h"

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace bench {

class LoadGenerator {
public:
    LoadGenerator() = default;
    ~LoadGenerator();
    LoadGenerator(const LoadGenerator&) = delete;
    LoadGenerator& operator=(const LoadGenerator&) = delete;

    // Forks the loggers' process, which runs on `cores` (empty: on any).
    bool Start(const std::vector<int>& cores);
    // On every core but the first, where the pinned runs put the server.
    bool StartBesideFirstCore();
    void Begin(const LoadRequest& request);
    // True once the report of the request begun has come (within `waitMs`).
    bool Poll(LoadReport& report, std::vector<int32_t>* answered, int waitMs);
    LoadReport Run(const LoadRequest& request, std::vector<int32_t>* answered = nullptr);

private:
    int m_fd = -1;
    pid_t m_child = -1;
};

} // namespace bench
