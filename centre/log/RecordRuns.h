// A round's records of the daily log, made before the log is locked, so that the loops that
// share the log hold it only for their writes: the bytes of every record one after another,
// where each record ends, and the runs of records of one day file (one write each).
#pragma once

#include "centre/log/FrameBatch.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

class RecordRuns {
public:
    // Records [first, first + count) of the batch, all received on one local day.
    struct Run {
        std::time_t day; // the receive time of its first record
        int dayKey;      // month * 100 + day, as the day file is named
        std::size_t first, count;
    };

    // "-->YYYY-MM-DD hh:mm:ss" and forty "-", CR LF: a record's header line.
    static std::string Header(std::time_t when);
    // A text's lines with CR LF: a lone LF gets its CR.
    static void AppendLines(std::string& record, std::string_view text);

    // The records of every item of `frames`, each at its own receive time: the header, the
    // source, ":", the frame with its control bytes escaped (or the hex dump as it is), CR LF.
    void Make(const FrameBatch& frames);
    const std::vector<Run>& Runs() const { return m_runs; }
    std::string_view RunBytes(const Run& run) const { return Bytes(run.first, run.count); }
    std::string_view RecordBytes(std::size_t item) const { return Bytes(item, 1); }
    std::size_t size() const { return m_ends.size(); }

private:
    std::string_view Bytes(std::size_t first, std::size_t count) const;
    // The header and day of a record at `when`, made once for each second.
    void Stamp(std::time_t when);

    std::string m_bytes;
    std::vector<std::size_t> m_ends; // where each record ends
    std::vector<Run> m_runs;
    std::time_t m_stampTime = -1;
    std::string m_stampHeader;
    int m_stampDay = 0;
};

} // namespace centre
