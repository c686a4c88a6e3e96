// Figures of the benchmark's own process: resident memory, CPU time, the cores it may run on.
#pragma once

#include <string>
#include <vector>

namespace bench {

long ResidentKb();
// Heap bytes the process has allocated and not freed (what it holds, whatever the allocator
// keeps besides).
double HeapBytesInUse();
// User and system time of the whole process so far, in seconds.
double ProcessCpuSeconds();
// Every thread of the process, and every thread it starts later, on these cores (empty: all).
void PinProcess(const std::vector<int>& cores);
int CoreCount();
// "load average 12.3 10.1 9.8 on 15 cores": how busy the machine was while it measured.
std::string MachineLoad();

} // namespace bench
