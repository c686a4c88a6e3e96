// What one received text holds for a logger: acknowledgements "@888" and requests
// "<credential>#<word>[:<arguments>]#". Each read is taken on its own, as the clients send each
// request in one piece; line ends and blanks between requests are skipped.
#pragma once

#include <string>
#include <vector>

namespace loggersim {

struct NetRequest {
    enum class Kind { Status, Redeem, Relay, Unknown };
    Kind kind = Kind::Unknown;
    std::string text;       // the request as received
    std::string credential; // text before the first "#"
    std::string redeemTime; // Redeem: ten digits yymmddHHMM
    int redeemCount = 1;    // Redeem: the optional two digits after the time (at least 1)
    int relay = 0;          // Relay: relay number
    int relayState = -1;    // Relay: 0 or 1; -1 when the state is no "0" or "1"
};

struct NetIncoming {
    int acks = 0;
    std::vector<NetRequest> requests;
};

NetIncoming ParseIncoming(const std::string& text);
NetRequest ParseRequest(const std::string& text);

} // namespace loggersim
