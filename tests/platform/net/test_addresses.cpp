/*
 * Checks the machine's own IPv4 address list on whatever host runs the test: loopback appears only
 * on request, entries are dotted and unique, and the list without loopback is contained in the one
 * with it.
 */
#include "platform/net/LocalAddresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <set>

TEST(LocalIPv4Addresses, DottedUniqueAndLoopbackOnlyWhenAsked) {
    auto withLoopback = plat::LocalIPv4Addresses(true);
    EXPECT_NE(std::find(withLoopback.begin(), withLoopback.end(), "127.0.0.1"), withLoopback.end());
    for (const auto* list : {&withLoopback}) {
        std::set<std::string> seen(list->begin(), list->end());
        EXPECT_EQ(seen.size(), list->size());
    }
    for (const auto& address : plat::LocalIPv4Addresses(false)) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
        // rfind from position 0 can match only at the start, so 0 means a "127." prefix.
        EXPECT_NE(address.rfind("127.", 0), 0u) << address; // never the host-name address 127.0.1.1
        EXPECT_NE(std::find(withLoopback.begin(), withLoopback.end(), address), withLoopback.end());
    }
}
