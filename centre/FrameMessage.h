// What a connection hands on for one frame or one hex dump: to the log first, then to the
// window. Each item is a copy of its own, so a later frame never overwrites it.
#pragma once

#include "platform/ui/Messages.h"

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
    bool answer = false;                  // "@888" goes back once it is in the log
    bool show = true;                     // false: logged but not shown (a frame after Disconnect)
};

} // namespace centre
