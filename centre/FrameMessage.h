// What a receive thread hands to the window (or to any other consumer) for one frame or one
// hex dump. Each item is a copy owned by the queue, so a later frame never overwrites it.
#pragma once

#include "platform/ui/Window.h"

#include <ctime>
#include <string>

namespace centre {

inline constexpr unsigned WM_FRAME_RECEIVED = plat::WM_USER + 1;
inline constexpr unsigned WM_FRAME_RECEIVED_HEX = plat::WM_USER + 2;

struct FrameMessage {
    unsigned message = WM_FRAME_RECEIVED; // or WM_FRAME_RECEIVED_HEX
    std::string source;                   // "%s  (%u)"
    std::string data;                     // the frame as received, or the hex dump
    std::time_t received = 0;             // time of the receive that completed it
};

} // namespace centre
