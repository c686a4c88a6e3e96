// What the window's three lists (time, source, data) hold: one block for each frame or dump
// shown, newest first. A block keeps the frame's texts, and a list's lines are made from them
// only when asked for (the rows in view, when painted). So a take of thousands of frames costs
// a small block each, and most frames leave the bottom without ever being turned into lines.
// A frame shown as it came keeps no copy: its block points into the batch the listener logged
// it in, which the blocks hold until its last frame has left and then give back.
#pragma once

#include "centre/log/FrameBatch.h"
#include "centre/log/FrameMessage.h"
#include "centre/log/ShowQueue.h"
#include "centre/window/FrameList.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

class FrameBlocks {
public:
    enum Kind { TimeList, SourceList, DataList };
    using Lines = std::array<int, 3>; // lines in each list, by Kind

    FrameBlocks();
    ~FrameBlocks();
    FrameBlocks(const FrameBlocks&) = delete;
    FrameBlocks& operator=(const FrameBlocks&) = delete;

    // Where the batches go back to (without it they are freed).
    void SetGiveBack(std::shared_ptr<ShowQueue> queue) { m_giveBack = std::move(queue); }

    // A frame at the top: its receive time and source, its data already escaped, in pieces when
    // it is wrapped (`more`: the pieces after the first). `first`: the first frame after a
    // clear, which stands on a blank line of its own in the time and source lists.
    void AddFrame(std::time_t received, SharedText source, std::string&& data,
                  std::vector<std::string>&& more, bool first);
    // The same for a frame shown as it came, whose data lies in a batch: the batch is to be
    // given to Hold() after its frames.
    void AddFrameIn(std::time_t received, SharedText source, std::string_view data, bool first);
    // The batch of the frames added with AddFrameIn since the last Hold: kept while they are
    // shown (given back at once when there were none).
    void Hold(std::unique_ptr<FrameBatch> batch);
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
        std::string_view held; // the data in a held batch, in place of `data`
        bool inBatch = false;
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

    struct Held {
        std::unique_ptr<FrameBatch> batch;
        std::size_t blocks = 0; // its frames' blocks still in the lists
    };

    static std::string_view DataOf(const Block& block) {
        return block.inBatch ? block.held : std::string_view(block.data);
    }
    static int LinesOf(const Block& block, Kind list);
    static std::string LineOf(const Block& block, Kind list, int index); // index 0: its top line
    void Push(Block&& block);

    void GiveBack(std::unique_ptr<FrameBatch> batch);

    std::deque<Block> m_blocks; // newest first
    std::deque<Held> m_held;    // newest first, as the blocks
    std::size_t m_unheld = 0;   // blocks of AddFrameIn since the last Hold
    std::shared_ptr<ShowQueue> m_giveBack;
    std::array<int64_t, 3> m_total{}; // lines ever put in each list since the last clear
    std::array<ListRows, 3> m_rows;
};

} // namespace centre
