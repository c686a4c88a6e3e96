/*
 * Keeps the received frames as blocks, newest at the front, and works out a line of the three
 * lists when it is asked for instead of storing lines. Push numbers the lines of each list upwards
 * from the last Clear, and since a block remembers its lowest number, dropping the oldest block
 * leaves the others valid. A frame brings its own text or refers to a batch, which is kept until
 * its last block has left. For such frames the order is AddFrameIn for each of them, then Hold
 * with their batch.
 */
#include "centre/window/FrameBlocks.h"

#include "platform/system/LocalTime.h"

#include <algorithm>

namespace centre {

FrameBlocks::FrameBlocks()
    : m_rows{ListRows(*this, TimeList), ListRows(*this, SourceList), ListRows(*this, DataList)} {}

FrameBlocks::~FrameBlocks() {
    Clear();
}

void FrameBlocks::AddFrame(std::time_t received, SharedText source, std::string&& data,
                           std::vector<std::string>&& more, bool first) {
    Block block;
    block.first = first;
    block.received = received;
    block.source = std::move(source);
    block.data = std::move(data);
    block.more = std::move(more);
    Push(std::move(block));
}

// m_unheld counts these frames until Hold ties them to their batch. PopOldest must not reach them
// before that: it counts down held batches only.
void FrameBlocks::AddFrameIn(std::time_t received, SharedText source, std::string_view data, bool first) {
    Block block;
    block.first = first;
    block.received = received;
    block.source = std::move(source);
    block.held = data;
    block.inBatch = true;
    Push(std::move(block));
    ++m_unheld;
}

// After three AddFrameIn calls the batch is held with a count of 3, and the third of those blocks
// to be popped gives it back. A batch without blocks goes back at once, as no pop would ever
// release it.
void FrameBlocks::Hold(std::unique_ptr<FrameBatch> batch) {
    if (m_unheld == 0) {
        GiveBack(std::move(batch));
        return;
    }
    m_held.push_front({std::move(batch), m_unheld});
    m_unheld = 0;
}

// With no m_giveBack set, the batch is destroyed when this returns.
void FrameBlocks::GiveBack(std::unique_ptr<FrameBatch> batch) {
    if (m_giveBack)
        m_giveBack->GiveBack(std::move(batch));
}

void FrameBlocks::AddLines(std::string&& time, SharedText source, std::string&& data) {
    Block block;
    block.frame = false;
    block.time = std::move(time);
    block.source = std::move(source);
    block.data = std::move(data);
    Push(std::move(block));
}

// m_total is the number of the next line. Two frames of one piece each take two data lines apiece,
// so their bottoms are 0 and 2 and the total becomes 4.
void FrameBlocks::Push(Block&& block) {
    for (int l = 0; l < 3; ++l) {
        block.bottom[l] = m_total[l];
        m_total[l] += LinesOf(block, static_cast<Kind>(l));
    }
    m_blocks.push_front(std::move(block));
}

// Adds the lines that leave to `lines` and keeps m_total as it is, because the remaining blocks
// are numbered against it. With no blocks, `lines` stays unchanged.
void FrameBlocks::PopOldest(Lines& lines) {
    if (m_blocks.empty())
        return;
    for (int l = 0; l < 3; ++l)
        lines[l] += LinesOf(m_blocks.back(), static_cast<Kind>(l));
    // The blocks of a batch's frames stand together, in the order of the batches.
    if (m_blocks.back().inBatch && !m_held.empty() && --m_held.back().blocks == 0) {
        GiveBack(std::move(m_held.back().batch));
        m_held.pop_back();
    }
    m_blocks.pop_back();
}

void FrameBlocks::Clear() {
    // The blocks go before the batches whose text they refer to.
    std::deque<Block>().swap(m_blocks); // gives the room back too
    for (Held& held : m_held)
        GiveBack(std::move(held.batch));
    m_held.clear();
    m_unheld = 0;
    m_total = {};
}

// Counts from the oldest remaining block's bottom and not from 0, since popped lines keep their
// numbers.
int FrameBlocks::LineCount(Kind list) const {
    return m_blocks.empty() ? 0 : static_cast<int>(m_total[list] - m_blocks.back().bottom[list]);
}

std::string FrameBlocks::Line(Kind list, int row) const {
    if (row < 0 || row >= LineCount(list))
        return std::string();
    const int64_t number = m_total[list] - 1 - row;
    // The blocks' bottom lines fall from the newest block to the oldest: the first block whose
    // bottom line is at or under this line holds it.
    std::size_t low = 0, high = m_blocks.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (m_blocks[middle].bottom[list] > number)
            low = middle + 1;
        else
            high = middle;
    }
    const Block& block = m_blocks[low];
    const int64_t top = block.bottom[list] + LinesOf(block, list) - 1;
    return LineOf(block, list, static_cast<int>(top - number));
}

// Has to agree with LineOf, which does not check its index. A frame of three pieces has four lines
// in each list; as the first after a clear it has five in the time and source lists.
int FrameBlocks::LinesOf(const Block& block, Kind list) {
    if (!block.frame)
        return 2;
    const int pieces = 1 + static_cast<int>(block.more.size());
    return list == DataList ? pieces + 1 : pieces + 1 + (block.first ? 1 : 0);
}

// A frame's block, top down: a blank line, then its time, source and first piece side by side,
// its further pieces, and for the first frame after a clear one more blank line at the side.
std::string FrameBlocks::LineOf(const Block& block, Kind list, int index) {
    if (!block.frame) {
        switch (list) {
        case TimeList:
            return index == 0 ? "  " : block.time;
        case SourceList:
            return index == 0 ? "  " : "  " + block.source.str();
        case DataList:
            return index == 0 ? "  " : std::string(DataOf(block));
        }
    }
    switch (list) {
    case TimeList:
        return index == 1 ? plat::FormatLocalTime("  %H:%M:%S", block.received)
               : index <= static_cast<int>(block.more.size()) + 1 ? "  "
                                                                  : "   ";
    case SourceList:
        return index == 1 ? "  " + block.source.str() : "   ";
    case DataList:
        if (index == 0)
            return "   ";
        // Index 1 is the first piece, so more[0] stands at index 2.
        return index == 1 ? std::string(DataOf(block)) : block.more[static_cast<std::size_t>(index - 2)];
    }
    return std::string();
}

} // namespace centre
