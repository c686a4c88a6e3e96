/*
 * Cuts received text into acknowledgements and requests and sorts each request by its word.
 * ParseIncoming finds the pieces, ParseRequest takes one piece apart; what does not fit stays
 * Unknown and keeps its text, so the caller can report it. No state is kept between calls.
 */
#include "tools/loggersim/NetRequest.h"

#include "shared/util/Digits.h"

#include <algorithm>

namespace loggersim {

namespace {

bool IsFiller(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0';
}

} // namespace

NetRequest ParseRequest(const std::string& text) {
    NetRequest r;
    r.text = text;
    std::size_t first = text.find('#');
    std::size_t second = first == std::string::npos ? first : text.find('#', first + 1);
    // The closing "#" must be the last character and the credential must not be empty.
    if (first == std::string::npos || second == std::string::npos || second + 1 != text.size() || first == 0)
        return r;
    r.credential = text.substr(0, first);
    std::string word = text.substr(first + 1, second - first - 1);
    if (word == "STATUS") {
        r.kind = NetRequest::Kind::Status;
    } else if (word.rfind("REDEEM", 0) == 0) {
        std::string digits = word.substr(6);
        if (AllDigits(digits) && (digits.size() == 10 || digits.size() == 12)) {
            r.kind = NetRequest::Kind::Redeem;
            r.redeemTime = digits.substr(0, 10);
            // Twelve digits are time plus count: "REDEEM240101000005" asks for 5 records from
            // 2401010000. A count of 00 becomes 1.
            if (digits.size() == 12)
                r.redeemCount = std::max(1, std::stoi(digits.substr(10)));
        }
    } else if (word.size() >= 4 && word[0] == 'O') {
        std::size_t colon = word.find(':');
        std::string number = colon == std::string::npos ? std::string() : word.substr(1, colon - 1);
        if (AllDigits(number) && number.size() <= 2) {
            r.kind = NetRequest::Kind::Relay;
            r.relay = std::stoi(number);
            std::string state = word.substr(colon + 1);
            // Any state but "0" or "1" keeps the kind Relay with -1, so the logger answers with a
            // failure instead of ignoring it.
            r.relayState = state == "0" ? 0 : state == "1" ? 1 : -1;
        }
    }
    return r;
}

NetIncoming ParseIncoming(const std::string& text) {
    NetIncoming in;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsFiller(text[at])) {
            ++at;
            continue;
        }
        if (text.compare(at, 4, "@888") == 0) {
            ++in.acks;
            at += 4;
            continue;
        }
        std::size_t first = text.find('#', at);
        std::size_t second = first == std::string::npos ? first : text.find('#', first + 1);
        // Without a second "#" the rest of the text is one piece. Each pass moves on, because an
        // "@888" at the current position was already taken above.
        std::size_t end = second == std::string::npos ? text.size() : second + 1;
        // A request never holds "@888"; an acknowledgement inside ends the piece before it.
        std::size_t ack = text.find("@888", at);
        if (ack != std::string::npos && ack < end)
            end = ack;
        in.requests.push_back(ParseRequest(text.substr(at, end - at)));
        at = end;
    }
    return in;
}

} // namespace loggersim
