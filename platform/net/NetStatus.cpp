/*
 * Turns a status into short fixed text; the strings are literals, so the pointer stays valid and
 * must not be freed.
 */
#include "platform/net/NetStatus.h"

namespace plat {

const char* NetStatusText(NetStatus status) {
    switch (status) {
    case NetStatus::Ok:
        return "ok";
    case NetStatus::TimedOut:
        return "timed out";
    case NetStatus::Closed:
        return "closed by peer";
    case NetStatus::Stopped:
        return "stopped";
    case NetStatus::InvalidAddress:
        return "invalid address";
    case NetStatus::CreateFailed:
        return "cannot create socket";
    case NetStatus::AddressInUse:
        return "address in use";
    case NetStatus::BindFailed:
        return "cannot bind";
    case NetStatus::ListenFailed:
        return "cannot listen";
    case NetStatus::ConnectFailed:
        return "cannot connect";
    case NetStatus::NotOpen:
        return "socket not open";
    case NetStatus::Error:
        return "socket error";
    }
    // Reached by a value outside the enumerators, such as one from a cast. Without a default case,
    // compilers can warn when a new enumerator is left out.
    return "socket error";
}

} // namespace plat
