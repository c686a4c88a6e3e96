/*
 * Works on the process's own threads through /proc/self/task: it lists them, names those absent
 * from an earlier snapshot, and sums CPU time by name, so naming must precede measuring.
 */
#include "bench/centre/ThreadTimes.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>

namespace bench {

std::set<int> ThreadIds() {
    std::set<int> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        // The entries "." and ".." become 0 in atoi and fail the id > 0 test.
        while (dirent* entry = ::readdir(tasks))
            if (const int id = std::atoi(entry->d_name); id > 0)
                ids.insert(id);
        ::closedir(tasks);
    }
    return ids;
}

void NameThreadsSince(const std::set<int>& before, const std::string& name) {
    for (int id : ThreadIds())
        if (!before.count(id))
            std::ofstream("/proc/self/task/" + std::to_string(id) + "/comm") << name;
}

double ThreadCpuSeconds(const std::string& name) {
    double seconds = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string threadName;
        // A thread that ended since the listing has no readable name and is skipped.
        if (!std::getline(comm, threadName) || threadName != name)
            continue;
        std::ifstream schedstat(task + "/schedstat");
        double ns = 0;
        // The first field is time on the CPU: 2500000000 ns adds 2.5 s.
        if (schedstat >> ns)
            seconds += ns / 1e9;
    }
    ::closedir(tasks);
    return seconds;
}

} // namespace bench
