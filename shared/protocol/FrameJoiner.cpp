#include "shared/protocol/FrameJoiner.h"

#include "shared/protocol/LinkWords.h"

void FrameJoiner::Reset() {
    m_buffer.clear();
    m_consumed = 0;
    m_inFrame = false;
    m_scanFrom = 0;
}

void FrameJoiner::DropAll() {
    // The frames found before stay valid views until the next read.
    m_consumed = m_buffer.size();
    m_inFrame = false;
    m_scanFrom = 0;
}

FrameJoiner::Result FrameJoiner::Feed(std::string_view text) {
    Result result;
    Feed(text, result);
    return result;
}

void FrameJoiner::Feed(std::string_view text, Result& result) {
    thread_local Views found;
    Feed(text, found);
    result.frames.clear();
    for (std::string_view frame : found.frames)
        result.frames.emplace_back(frame);
    result.lastFrameWhole = found.lastFrameWhole;
    result.notFrame = found.notFrame;
    result.overflow = found.overflow;
}

void FrameJoiner::Feed(std::string_view text, Views& result) {
    // What the last read handed out has been used by now.
    if (m_consumed > 0) {
        m_buffer.erase(0, m_consumed);
        m_consumed = 0;
        // The buffer keeps its room, so a connection's next read allocates nothing for it,
        // unless a long frame made it large: ten thousand idle connections keep little.
        if (m_buffer.capacity() > KeptRoom && m_buffer.size() <= KeptRoom / 2)
            m_buffer.shrink_to_fit();
    }
    result.frames.clear();
    result.lastFrameWhole = result.notFrame = result.overflow = false;
    const bool startedIdle = !m_inFrame && m_buffer.empty();
    const std::size_t carried = m_buffer.size();
    // Nothing carried (the usual read): the frames are found in the read itself, not in a copy.
    if (carried > 0)
        m_buffer += text;
    const std::string_view buf = carried > 0 ? std::string_view(m_buffer) : text;
    std::size_t pos = m_inFrame ? m_scanFrom : 0;
    std::size_t frameStart = 0; // a pending frame always starts at 0
    bool sawStart = m_inFrame;
    bool frameFromThisRead = false;
    std::size_t restFrom = buf.size(); // what stays for the next read: buf from here on

    for (;;) {
        if (!m_inFrame) {
            auto s = buf.find(linkword::FrameStart, pos);
            if (s == std::string_view::npos) {
                // Keep a tail that may grow into "#ST" with the next read.
                std::size_t tail = 0;
                if (buf.size() >= pos + 2 && buf.compare(buf.size() - 2, 2, "#S") == 0)
                    tail = 2;
                else if (buf.size() >= pos + 1 && buf.back() == '#')
                    tail = 1;
                if (tail)
                    sawStart = true;
                restFrom = buf.size() - tail;
                break;
            }
            m_inFrame = true;
            sawStart = true;
            frameStart = s;
            frameFromThisRead = s >= carried;
            pos = s + linkword::FrameStart.size();
            continue;
        }
        auto e = buf.find('#', pos);
        if (e == std::string_view::npos) {
            if (buf.size() - frameStart > m_limit) {
                result.overflow = true;
                DropAll();
                return;
            }
            restFrom = frameStart;
            m_scanFrom = buf.size() - frameStart;
            break;
        }
        // "#ST" while a frame is open starts a new frame: the unfinished one is dropped.
        if (buf.compare(e, linkword::FrameStart.size(), linkword::FrameStart) == 0) {
            m_inFrame = false;
            pos = e;
            continue;
        }
        // "#S" at the very end may be such a start too; wait for the next read to tell.
        if (e + 2 == buf.size() && buf[e + 1] == 'S') {
            restFrom = frameStart;
            m_scanFrom = e - frameStart;
            break;
        }
        if (e + 1 - frameStart > m_limit) {
            result.overflow = true;
            DropAll();
            return;
        }
        result.frames.emplace_back(buf.substr(frameStart, e + 1 - frameStart));
        result.lastFrameWhole = frameFromThisRead;
        m_inFrame = false;
        pos = e + 1;
    }
    result.notFrame = startedIdle && !sawStart;
    // Frames found in the buffer stay where they are until the next read.
    if (carried > 0) {
        m_consumed = restFrom;
    } else {
        m_buffer.assign(text.substr(restFrom));
        if (m_buffer.capacity() > KeptRoom && m_buffer.size() <= KeptRoom / 2)
            m_buffer.shrink_to_fit();
    }
    if (!m_inFrame)
        m_scanFrom = 0;
}
