// The query file of a download that reads several loggers at once. Its lines stay in the order
// of the loggers, each logger's lines in the order they came, as if the loggers had been read
// one after another: the first logger not yet finished writes straight to the file, and every
// logger after it keeps its lines apart until those before it are written. The lines kept apart
// stay in memory up to a budget shared by all loggers; beyond it a logger's lines go to a file
// of its own beside the query file, which has no name (unlinked at once), so nothing is left
// behind however the program ends.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class OrderedQueryFile {
public:
    // `path`: the query file; `loggers`: how many loggers the download reads, 0 upward in file
    // order; `memoryBudget`: bytes that lines kept apart may hold in memory, all loggers together.
    OrderedQueryFile(std::string path, std::size_t loggers, std::size_t memoryBudget);
    ~OrderedQueryFile();
    OrderedQueryFile(const OrderedQueryFile&) = delete;
    OrderedQueryFile& operator=(const OrderedQueryFile&) = delete;

    // One line of logger `logger`: the text and CR CR LF.
    void Append(std::size_t logger, const std::string& text);
    // The logger gave its last line. Once every logger before it is finished, its lines and
    // those of the finished loggers after it go to the file.
    void Finish(std::size_t logger);

    // Bytes of lines kept apart in memory now, and the most they held at any time.
    std::size_t HeldBytes() const;
    std::size_t PeakHeldBytes() const;
    // Loggers whose lines went to a file of their own at some point.
    std::size_t Spilled() const;

private:
    struct Lines {
        std::string memory; // the lines after those in the spill file
        int spill = -1;     // descriptor of the unnamed file, or -1
        std::size_t spilledBytes = 0;
        bool finished = false;
        bool everSpilled = false;
    };
    // Writes the logger's lines kept apart to the query file and frees them.
    void WriteOutLocked(Lines& lines);
    // Moves the memory lines and `line` to the spill file; false (nothing moved) when the file
    // cannot take them, so that they stay in memory rather than being lost.
    bool SpillLocked(Lines& lines, const std::string& line);

    const std::string m_path;
    const std::size_t m_budget;
    mutable std::mutex m_mutex;
    std::vector<Lines> m_lines;
    std::size_t m_head = 0; // the first logger not finished: it writes straight to the file
    std::size_t m_held = 0;
    std::size_t m_peakHeld = 0;
};
