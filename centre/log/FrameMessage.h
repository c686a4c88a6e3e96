// What a connection hands on for one frame or one hex dump: to the log first, then to the
// window. Each item is a copy of its own, so a later frame never overwrites it.
#pragma once

#include "platform/ui/Messages.h"

#include <ctime>
#include <memory>
#include <string>

namespace centre {

inline constexpr unsigned WM_FRAME_RECEIVED = plat::WM_USER + 1;
inline constexpr unsigned WM_FRAME_RECEIVED_HEX = plat::WM_USER + 2;

// A text that many frames share, such as their connection's source: a frame holds it without
// a copy of its own, and it never changes once made.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : m_text(std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}
    const std::string& str() const { return m_text ? *m_text : Empty(); }
    operator const std::string&() const { return str(); }
    // The same text object, not only the same bytes.
    bool SameAs(const SharedText& other) const { return m_text == other.m_text; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> m_text;
};

struct FrameMessage {
    unsigned message = WM_FRAME_RECEIVED; // or WM_FRAME_RECEIVED_HEX
    SharedText source;                    // "%s  (%u)"
    std::string data;                     // the frame as received, or the hex dump
    std::time_t received = 0;             // time of the receive that completed it
    bool answer = false;                  // "@888" goes back once it is in the log
    bool show = true;                     // false: logged but not shown (a frame after Disconnect)
};

} // namespace centre
