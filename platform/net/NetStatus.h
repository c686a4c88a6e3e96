// Results of the socket calls. Callers that bind map CreateFailed to "Create socket fail!" and
// AddressInUse / BindFailed / InvalidAddress to "Port occupied!".
#pragma once

namespace plat {

enum class NetStatus {
    Ok,
    TimedOut,       // no data within the receive time-out (or the connect time-out)
    Closed,         // the peer closed the connection in order
    Stopped,        // Stop() was called, from this or another thread
    InvalidAddress, // the dotted IPv4 text could not be read
    CreateFailed,   // socket() failed
    AddressInUse,   // bind: the port is taken
    BindFailed,     // bind: any other reason (address not on this machine, rights, ...)
    ListenFailed,
    ConnectFailed,
    NotOpen, // the call needs an open socket
    Error    // any other send or receive failure; see LastError()
};

const char* NetStatusText(NetStatus status);

} // namespace plat
