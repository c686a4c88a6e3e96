// Finds logger frames ("#ST" up to the next "#") in a byte stream that arrives in pieces, for
// one connection: a frame split over two reads is joined, two frames in one read come out as
// two. Bytes outside a frame are dropped. A frame that grows past the bound without its closing
// "#" is dropped, so a peer can never make the buffer grow without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FrameJoiner {
public:
    explicit FrameJoiner(std::size_t maxFrame = 8192) : m_maxFrame(maxFrame) {}

    // Appends the bytes of one read and returns the frames they complete, in order.
    std::vector<std::string> Feed(std::string_view bytes);
    // Same, calling `onFrame` for each, without collecting.
    template <class F> void Feed(std::string_view bytes, F&& onFrame) {
        for (auto& frame : Feed(bytes))
            onFrame(frame);
    }

    // Bytes held of a frame not yet closed.
    const std::string& Pending() const { return m_pending; }
    // Frames dropped because they passed the bound.
    std::size_t Overflows() const { return m_overflows; }
    void Clear() { m_pending.clear(); }

private:
    std::size_t m_maxFrame;
    std::string m_pending;
    std::size_t m_overflows = 0;
};
