/*
 * Takes the process's memory, CPU time and the machine's load from /proc, the allocator and the
 * kernel, and sets the cores its threads may run on. The figures are readings of the moment, so a
 * caller measures a stretch of work by taking one before and one after and subtracting.
 */
#include "bench/support/ProcessFigures.h"

#include <dirent.h>
#include <fstream>
#include <malloc.h>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace bench {

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The line reads like "VmRSS:   5120 kB": stol skips the blanks and stops at the unit. Without
    // such a line the result is 0.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

double HeapBytesInUse() {
    // uordblks leaves out the large blocks that malloc maps one by one; hblkhd adds them.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int CoreCount() {
    return static_cast<int>(std::thread::hardware_concurrency());
}

void PinProcess(const std::vector<int>& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cores.empty())
        for (int c = 0; c < CoreCount(); ++c)
            CPU_SET(c, &set);
    for (int c : cores)
        CPU_SET(c, &set);
    // Affinity belongs to a thread, not to the process, so each task is set by itself; threads
    // started later inherit the mask of their creator. The entries "." and ".." turn into 0 and
    // are skipped.
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            const int tid = std::atoi(entry->d_name);
            if (tid > 0)
                sched_setaffinity(tid, sizeof set, &set);
        }
        closedir(tasks);
    }
}

std::string MachineLoad() {
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    std::ostringstream out;
    out.precision(3);
    out << "load average " << a << " " << b << " " << c << " on " << CoreCount() << " cores";
    return out.str();
}

} // namespace bench
