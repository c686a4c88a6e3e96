/*
 * Picks fields out of logger replies and judges whether a reply is complete. GetReplyField is the
 * base of the field reading here, and ShortenStationFields uses it to find station ids.
 * AppendReplyPiece gathers the bytes under a size limit, and the two Awaits functions tell from
 * the text so far whether more is due.
 */
#include "setup/common/ReplyHelpers.h"

#include <vector>

std::string GetReplyField(const std::string& text, const std::string& key, int start, int* keyPos) {
    if (keyPos)
        *keyPos = -1;
    if (start < 0 || static_cast<std::size_t>(start) >= text.size() || key.empty())
        return std::string();
    const std::size_t at = text.find(key, static_cast<std::size_t>(start));
    if (at == std::string::npos)
        return std::string();
    // Set before the search for ";", so a key whose value is cut short still reports its position
    // although the result is empty; ShortenStationFields relies on this to go on past such a head.
    if (keyPos)
        *keyPos = static_cast<int>(at);
    const std::size_t from = at + key.size();
    const std::size_t end = text.find(';', from);
    if (end == std::string::npos)
        return std::string();
    return text.substr(from, end - from);
}

namespace {
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty())
        return;
    // Resumes behind the inserted text, since a `to` that contained `from` would otherwise be
    // replaced without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

std::string ShortenStationFields(std::string reply) {
    if (reply.find("STA:") != std::string::npos || reply.find("STS:") != std::string::npos ||
        reply.find("STC") != std::string::npos) {
        const std::string field = GetReplyField(reply, ":");
        // "123456,001" is just ten characters and becomes "123456"; the change reaches every place
        // in the reply where that field stands.
        if (field.size() >= 10)
            ReplaceAll(reply, field, field.substr(0, 6));
    }
    int pos = 0;
    while (true) {
        int at = -1;
        GetReplyField(reply, "STD:", pos, &at);
        if (at < 0)
            break;
        // The colon of the "STD:" just found; the next round starts one past it, so the same head
        // is not met again.
        const int colon = at + 3;
        const std::string field = GetReplyField(reply, ":", colon);
        if (field.size() >= 10)
            ReplaceAll(reply, field, field.substr(0, 6));
        pos = colon + 1;
    }
    return reply;
}

std::string SixCharactersAfter(const std::string& text, const std::string& key, std::size_t skip) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const std::size_t from = at + key.size() + skip;
    // Fewer than six characters are refused here, which also keeps substr from starting beyond the
    // end.
    if (from + 6 > text.size())
        return std::string();
    const std::string six = text.substr(from, 6);
    return six.find_first_of("#;,") == std::string::npos ? six : std::string();
}

bool AppendReplyPiece(std::string& reply, const std::string& piece) {
    // The first test keeps the subtraction from wrapping below zero, and subtracting instead of
    // adding keeps a huge piece from overflowing the sum.
    if (reply.size() > MaxSerialReplyBytes || piece.size() > MaxSerialReplyBytes - reply.size()) {
        reply.clear();
        reply.shrink_to_fit();
        return false;
    }
    reply += piece;
    return true;
}

bool AwaitsRestOfFrame(const std::string& reply) {
    if (reply.empty())
        return false;
    // Compared with a head start of equal length: "#S" may still become a frame, "#A" cannot. A
    // lone "#" has to be settled here, as the test below would take it for a closing one.
    if (reply.size() < 3)
        return std::string("#ST").compare(0, reply.size(), reply) == 0;
    return reply.compare(0, 3, "#ST") == 0 && reply.back() != '#';
}

bool AwaitsRestOfRowReply(const std::string& reply) {
    return !reply.empty() && reply.back() != '!' && reply.back() != '#' &&
           reply.find("fail") == std::string::npos;
}
