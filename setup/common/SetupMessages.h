// Application messages between a setup tool's main window and its pages.
#pragma once

#include "platform/ui/Window.h"

#include <string>

inline constexpr unsigned WM_TRANSPORT_NOTIFY = plat::WM_USER + 1;
inline constexpr unsigned WM_TRANSPORT_NOTIFY_POST = plat::WM_USER + 3;
// wParam the request code, lParam a const std::string* owned by the sender.
inline constexpr unsigned WM_SETUP_REQUEST = plat::WM_USER + 14;
// wParam the command id, lParam a const std::string* valid during the call.
inline constexpr unsigned WM_PAGE_REPLY = plat::WM_USER + 50;
inline constexpr unsigned WM_RECORD_REPLY = plat::WM_USER + 52;
// wParam row, lParam column.
inline constexpr unsigned WM_LISTCTRL_EDITCELL = plat::WM_USER + 1002;

// The text a message's lParam points to.
inline const std::string& MessageText(plat::LPARAM lParam) {
    static const std::string empty;
    const auto* text = reinterpret_cast<const std::string*>(lParam);
    return text ? *text : empty;
}
inline plat::LPARAM TextParam(const std::string& text) {
    return reinterpret_cast<plat::LPARAM>(&text);
}
