/*
 * Packs items into shared storage: Add appends the bytes to one buffer and records offset, length
 * and source index. Those positions hold only within their own batch, so Append rebuilds them
 * through Add, and clear and swap treat all four members together.
 */
#include "centre/log/FrameBatch.h"

#include <utility>

namespace centre {

void FrameBatch::Add(unsigned message, const SharedText& source, std::string_view data, std::time_t received,
                     bool answer, bool show) {
    // The items of one receive share their connection's source: one reference for them all.
    if (m_sources.empty() || !m_sources.back().SameAs(source))
        m_sources.push_back(source);
    Item item;
    item.message = message;
    item.source = static_cast<uint32_t>(m_sources.size() - 1);
    // Taken before the append below, so it marks where this item's bytes begin.
    item.offset = static_cast<uint32_t>(m_bytes.size());
    item.length = static_cast<uint32_t>(data.size());
    item.received = received;
    item.answer = answer;
    item.show = show;
    m_bytes.append(data);
    m_items.push_back(item);
    m_shown += show;
}

// `other` must be a different batch, since Add grows the list being walked here.
void FrameBatch::Append(const FrameBatch& other) {
    for (const Item& item : other.m_items)
        Add(item.message, other.Source(item), other.Data(item), item.received, item.answer, item.show);
}

// The copied data stays valid after the batch is cleared, unlike a view from Data.
FrameMessage FrameBatch::Message(std::size_t i) const {
    const Item& item = m_items[i];
    FrameMessage message{item.message, Source(item), std::string(Data(item)), item.received};
    message.answer = item.answer;
    message.show = item.show;
    return message;
}

void FrameBatch::clear() {
    m_bytes.clear();
    m_items.clear();
    m_sources.clear();
    m_shown = 0;
}

void FrameBatch::swap(FrameBatch& other) noexcept {
    m_bytes.swap(other.m_bytes);
    m_items.swap(other.m_items);
    m_sources.swap(other.m_sources);
    std::swap(m_shown, other.m_shown);
}

} // namespace centre
