/*
 * Takes the check flag out of the command line, prints each verdict as it is judged, and keeps the
 * missed ones for the closing summary and exit code.
 */
#include "bench/support/Goals.h"

#include <cstdio>
#include <cstring>

namespace bench {

Goals::Goals(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            m_checking = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps the rule that argv ends in a null pointer; the kept count never exceeds the old one,
    // so the write stays inside the array.
    argv[argc] = nullptr;
}

bool Goals::Judge(const std::string& what, const std::string& figure, const std::string& goal, bool met) {
    std::printf("  %-66s %18s   goal %-14s %s\n", what.c_str(), figure.c_str(), goal.c_str(),
                met ? "met" : "MISSED");
    if (!met)
        m_missed.push_back(what + ": " + figure + ", goal " + goal);
    return met;
}

int Goals::ExitCode() const {
    if (m_missed.empty())
        return 0;
    std::printf("\n%zu goal%s missed:\n", m_missed.size(), m_missed.size() == 1 ? "" : "s");
    for (const std::string& missed : m_missed)
        std::printf("  %s\n", missed.c_str());
    return m_checking ? 1 : 0;
}

} // namespace bench
