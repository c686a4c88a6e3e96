/*
 * Runs the loggers in a forked child and talks to it over a socket pair. A request crosses as the
 * raw bytes of its struct; the reply is a raw report, a 64-bit count and that many 32-bit numbers,
 * and both ends must keep this order. The child handles one request at a time, so each Begin is to
 * be matched by a Poll that returns true before the next.
 */
#include "bench/support/LoadGenerator.h"

#include "bench/support/ProcessFigures.h"

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {
// A stream may hand over fewer bytes than asked, so it reads on until the size is reached. False
// means the stream ended or failed, perhaps with the data partly filled.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = ::read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Leaves through _exit, so the child neither runs the exit handlers nor flushes the output buffers
// it copied from the benchmark at the fork.
[[noreturn]] void Serve(int fd) {
    // Every logger is a descriptor here.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    Loggers loggers;
    std::vector<int32_t> answered;
    for (;;) {
        LoadRequest request;
        if (!ReadAll(fd, &request, sizeof request) || request.kind == LoadRequest::Quit)
            break;
        LoadReport report = loggers.Handle(request, answered);
        const uint64_t count = answered.size();
        if (!WriteAll(fd, &report, sizeof report) || !WriteAll(fd, &count, sizeof count) ||
            !WriteAll(fd, answered.data(), answered.size() * sizeof(int32_t)))
            break;
    }
    ::_exit(0);
}
} // namespace

bool LoadGenerator::Start(const std::vector<int>& cores) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    m_child = ::fork();
    if (m_child < 0)
        return false;
    if (m_child == 0) {
        ::close(pair[0]);
        PinProcess(cores);
        // Does not return, so the child never reaches the parent's lines below.
        Serve(pair[1]);
    }
    ::close(pair[1]);
    m_fd = pair[0];
    return true;
}

bool LoadGenerator::StartBesideFirstCore() {
    std::vector<int> cores;
    // With four cores the list is 1, 2, 3; with one core it is empty, which leaves the child free
    // to run on any.
    for (int c = 1; c < CoreCount(); ++c)
        cores.push_back(c);
    return Start(cores);
}

// The child finishes the request in hand before it reads the quit, so waitpid can take as long as
// that request. Without a successful Start both steps are skipped.
LoadGenerator::~LoadGenerator() {
    if (m_fd >= 0) {
        LoadRequest quit;
        quit.kind = LoadRequest::Quit;
        WriteAll(m_fd, &quit, sizeof quit);
        ::close(m_fd);
    }
    if (m_child > 0)
        ::waitpid(m_child, nullptr, 0);
}

void LoadGenerator::Begin(const LoadRequest& request) {
    WriteAll(m_fd, &request, sizeof request);
}

bool LoadGenerator::Poll(LoadReport& report, std::vector<int32_t>* answered, int waitMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    uint64_t count = 0;
    // A lost child also gives true: its closed stream stays readable, and false would keep Run
    // waiting without end.
    if (!ReadAll(m_fd, &report, sizeof report) || !ReadAll(m_fd, &count, sizeof count))
        return true;
    // The numbers are read even when the caller wants none, or they would be taken for the start
    // of the next report.
    std::vector<int32_t> values(count);
    ReadAll(m_fd, values.data(), values.size() * sizeof(int32_t));
    if (answered)
        *answered = std::move(values);
    return true;
}

LoadReport LoadGenerator::Run(const LoadRequest& request, std::vector<int32_t>* answered) {
    Begin(request);
    LoadReport report;
    while (!Poll(report, answered, 1000)) {
    }
    return report;
}

} // namespace bench
