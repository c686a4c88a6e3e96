// Where datagrams for the data service go. Nothing in the client sets it, so the port is 0 and
// the address empty.
#pragma once

#include <string>

struct CentreUdpPeer {
    int Kind = 0;
    int Port = 0;
    std::string Ip;
    unsigned char Flags[3] = {0, 0, 0};
};
