#include "shared/FrameJoiner.h"

std::vector<std::string> FrameJoiner::Feed(std::string_view bytes) {
    std::vector<std::string> frames;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (m_pending.empty()) {
            // Look for the start of the next frame; a lone "#" or "#S" at the end may be one.
            std::size_t start = bytes.find('#', i);
            if (start == std::string_view::npos)
                return frames;
            std::string_view head = bytes.substr(start, 3);
            if (std::string_view("#ST").substr(0, head.size()) != head) {
                i = start + 1;
                continue;
            }
            m_pending.assign(head);
            i = start + head.size();
            if (head.size() < 3)
                return frames;
            continue;
        }
        if (m_pending.size() < 3) {
            // The start was cut: complete "#ST" or give it up.
            std::size_t need = 3 - m_pending.size();
            std::string_view more = bytes.substr(i, need);
            std::string candidate = m_pending + std::string(more);
            if (std::string_view("#ST").substr(0, candidate.size()) != candidate) {
                m_pending.clear();
                continue; // rescan these bytes as fresh input
            }
            m_pending = candidate;
            i += more.size();
            continue;
        }
        std::size_t end = bytes.find('#', i);
        std::size_t take = (end == std::string_view::npos ? bytes.size() : end + 1) - i;
        if (m_pending.size() + take > m_maxFrame) {
            ++m_overflows;
            m_pending.clear();
            if (end == std::string_view::npos)
                return frames;
            i = end; // the "#" that would have closed it may open the next frame
            continue;
        }
        m_pending.append(bytes.substr(i, take));
        i += take;
        if (end != std::string_view::npos) {
            frames.push_back(std::move(m_pending));
            m_pending.clear();
        }
    }
    return frames;
}
