// Finds the logger frames ("#ST" to the next "#") in the byte stream of one connection, for the
// client's link and the data centre alike. Frames may arrive split over several reads, several in
// one read, or with one read ending a frame and starting the next; each connection has its own
// joiner, so pieces of two peers never mix. Bytes outside a frame are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class FrameJoiner {
public:
    // 64 KiB: far above the longest frame a logger sends, small enough that a peer which
    // never closes its frame cannot eat the server's memory. The client's link passes its
    // 8192-byte read size.
    static constexpr std::size_t DefaultLimit = 64 * 1024;

    // What one read gave. `Frames` is a list of copies or of views.
    template <typename Frame> struct Found {
        std::vector<Frame> frames; // complete frames, "#ST" ... "#", in stream order
        // The last complete frame began and ended in this read (it arrived in one piece).
        bool lastFrameWhole = false;
        // The read neither began nor continued a frame: it may be a reply text or dump data.
        bool notFrame = false;
        // The pending frame passed the limit; the caller drops the connection.
        bool overflow = false;
    };
    using Result = Found<std::string>;
    // The frames as views into the read itself or, for a frame joined from pieces, into the
    // joiner: valid until its next Feed or Reset. A read costs no copy of its frames.
    using Views = Found<std::string_view>;

    explicit FrameJoiner(std::size_t limit = DefaultLimit) : m_limit(limit) {}

    Result Feed(std::string_view text);
    // The same into `result`, whose lists keep their room from read to read.
    void Feed(std::string_view text, Result& result);
    void Feed(std::string_view text, Views& result);
    bool Pending() const { return m_inFrame; }
    std::size_t PendingSize() const { return m_inFrame ? m_buffer.size() - m_consumed : 0; }
    void Reset();

private:
    void DropAll();

    static constexpr std::size_t KeptRoom = 4096;
    std::size_t m_limit;
    // A frame begun but not closed (starting with "#ST"), or the last one or two bytes of a
    // read that may be the start of "#ST"; from m_consumed on. What lies before m_consumed was
    // handed out as views by the last Feed and is dropped at the next one.
    std::string m_buffer;
    std::size_t m_consumed = 0;
    bool m_inFrame = false;
    std::size_t m_scanFrom = 0; // where the search for the closing "#" resumes
};
