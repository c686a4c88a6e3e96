// The run time of the benchmark's own threads by name, as the kernel counts it (nanoseconds of
// /proc/self/task/*/schedstat): what the program's threads of one kind (its event loops, its
// store) cost, apart from the rest of the process.
#pragma once

#include <set>
#include <string>

namespace bench {

// The thread IDs of this process now.
std::set<int> ThreadIds();
// Names the threads started since `before` (a bare server's, whose code names none).
void NameThreadsSince(const std::set<int>& before, const std::string& name);

// CPU seconds so far of every thread of this process whose name is `name`.
double ThreadCpuSeconds(const std::string& name);

} // namespace bench
