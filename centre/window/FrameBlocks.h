// What the window's three lists (time, source, data) hold: one block for each frame or dump
// shown, newest first. A block keeps the frame's texts, and a list's lines are made from them
// only when asked for (the rows in view, when painted). So a take of thousands of frames costs
// a move of each, not six strings each, and most frames leave the bottom without ever being
// turned into lines.
#pragma once

#include "centre/log/FrameMessage.h"
#include "centre/window/FrameList.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace centre {

class FrameBlocks {
public:
    enum Kind { TimeList, SourceList, DataList };
    using Lines = std::array<int, 3>; // lines in each list, by Kind

    FrameBlocks();
    FrameBlocks(const FrameBlocks&) = delete;
    FrameBlocks& operator=(const FrameBlocks&) = delete;

    // A frame at the top: its receive time and source, its data already escaped, in pieces when
    // it is wrapped (`more`: the pieces after the first). `first`: the first frame after a
    // clear, which stands on a blank line of its own in the time and source lists.
    void AddFrame(std::time_t received, SharedText source, std::string&& data,
                  std::vector<std::string>&& more, bool first);
    // A block of two lines in each list, with these texts (a hex dump or lines put in).
    void AddLines(std::string&& time, SharedText source, std::string&& data);
    std::size_t Count() const { return m_blocks.size(); }
    // Takes the oldest block away and adds its lines to `lines`.
    void PopOldest(Lines& lines);
    void Clear();

    int LineCount(Kind list) const;
    std::string Line(Kind list, int row) const; // row 0: the top line
    const FrameList::Rows& Rows(Kind list) const { return m_rows[list]; }

private:
    struct Block {
        bool frame = true; // false: the texts of AddLines
        bool first = false;
        std::time_t received = 0;
        std::string time; // AddLines only
        SharedText source;
        std::string data;
        std::vector<std::string> more;
        std::array<int64_t, 3> bottom{}; // number of the block's bottom line in each list
    };
    class ListRows : public FrameList::Rows {
    public:
        ListRows(const FrameBlocks& blocks, Kind kind) : m_blocks(blocks), m_kind(kind) {}
        int Count() const override { return m_blocks.LineCount(m_kind); }
        std::string Line(int row) const override { return m_blocks.Line(m_kind, row); }

    private:
        const FrameBlocks& m_blocks;
        Kind m_kind;
    };

    static int LinesOf(const Block& block, Kind list);
    static std::string LineOf(const Block& block, Kind list, int index); // index 0: its top line
    void Push(Block&& block);

    std::deque<Block> m_blocks;       // newest first
    std::array<int64_t, 3> m_total{}; // lines ever put in each list since the last clear
    std::array<ListRows, 3> m_rows;
};

} // namespace centre
