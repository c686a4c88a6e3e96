/*
 * Walks the system's interface list and collects the text of each IPv4 address that passes the
 * filters; a failed query gives an empty list.
 */
#include "platform/net/LocalAddresses.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace plat {

std::vector<std::string> LocalIPv4Addresses(bool includeLoopback) {
    std::vector<std::string> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* item = list; item; item = item->ifa_next) {
        // An entry may have no address at all, so the null test must come before the family is
        // read.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(item->ifa_flags & IFF_UP))
            continue;
        if ((item->ifa_flags & IFF_LOOPBACK) && !includeLoopback)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            continue;
        // An address found on two interfaces keeps its first place.
        if (std::find(result.begin(), result.end(), text) == result.end())
            result.emplace_back(text);
    }
    ::freeifaddrs(list);
    return result;
}

} // namespace plat
