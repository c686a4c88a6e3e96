// The download bar of a download that reads several loggers at once: the records taken of all
// of them against the records expected of all of them. A logger's expected count comes with
// its first record (from its interval); until then it counts as the most any logger expects,
// and once it is finished as the records it gave, so that the bar is full when the last logger
// ends. With one logger the bar shows its records against its expected count, as it always has.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

class DownloadProgress {
public:
    // The bar's range (0 .. 65535) and position, shown while no other logger moves the bar.
    using Show = std::function<void(long range, long position)>;

    explicit DownloadProgress(std::size_t loggers) : m_loggers(loggers) {}

    // Logger `logger` took a record: its expected and done counts now.
    void Advance(std::size_t logger, int expected, int done, const Show& show);
    void Finish(std::size_t logger);

private:
    struct Count {
        int expected = 0;
        int done = 0;
        bool finished = false;
    };
    std::mutex m_mutex;
    std::vector<Count> m_loggers;
};
