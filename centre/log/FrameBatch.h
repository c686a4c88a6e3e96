// The frames and hex dumps of one round of an event loop, on their way to the log and then to the
// window: their bytes one after another in one buffer, and for each a small item that says where
// its bytes lie, so a frame costs no string of its own. A batch keeps its room when cleared, and
// it is handed on whole (swapped, never copied) from the loop to the window and back.
#pragma once

#include "centre/log/FrameMessage.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

class FrameBatch {
public:
    struct Item {
        unsigned message = WM_FRAME_RECEIVED; // or WM_FRAME_RECEIVED_HEX
        uint32_t source = 0;                  // in the batch's list of sources
        uint32_t offset = 0, length = 0;      // its bytes: the frame as received, or the hex dump
        std::time_t received = 0;             // time of the receive that completed it
        bool answer = false;                  // "@888" goes back once it is in the log
        bool show = true;                     // false: logged but not shown (a frame after Disconnect)
    };

    void Add(unsigned message, const SharedText& source, std::string_view data, std::time_t received,
             bool answer = false, bool show = true);
    void Add(const FrameMessage& message) {
        Add(message.message, message.source, message.data, message.received, message.answer, message.show);
    }
    // Another batch's items after this one's.
    void Append(const FrameBatch& other);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const Item& operator[](std::size_t i) const { return m_items[i]; }
    std::string_view Data(const Item& item) const {
        return std::string_view(m_bytes).substr(item.offset, item.length);
    }
    const SharedText& Source(const Item& item) const { return m_sources[item.source]; }
    // Item `i` as a message of its own (a copy).
    FrameMessage Message(std::size_t i) const;
    // How many of the items are to be shown.
    std::size_t Shown() const { return m_shown; }
    // The bytes it holds room for.
    std::size_t Room() const { return m_bytes.capacity(); }

    void clear();
    void swap(FrameBatch& other) noexcept;

private:
    std::string m_bytes;
    std::vector<Item> m_items;
    std::vector<SharedText> m_sources; // one for each run of items from the same connection
    std::size_t m_shown = 0;
};

} // namespace centre
