/*
 * Cuts one request out of the received bytes and turns its text into a CentreRequest.
 * RequestArrival is asked again as bytes come in and gives the length of the first whole request;
 * ParseCentreRequest then takes exactly that much. It checks the frame, picks the kind from the
 * command and code, and leaves lists and ranges to ReadDeviceIds and ReadRange. What is not
 * recognised gives UnknownCommand, a known command with unusable fields BadValue.
 */
#include "centre/service/CentreRequest.h"

#include "shared/protocol/CentreRequests.h"

#include <algorithm>

namespace centre {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
// field counts checked by callers depend on this. The parts are views into `text` and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char delimiter) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// A logger's ID as the store keys it: a short text of printable bytes.
bool IsDeviceId(std::string_view id) {
    return !id.empty() && id.size() <= kLongestDeviceId && std::none_of(id.begin(), id.end(), [](char c) {
        // Compared as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not taken for
        // negative control characters.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

bool ReadDeviceIds(std::string_view list, std::vector<std::string>& ids) {
    // Tested before Split, which would return one empty ID here. An empty list is accepted at this
    // point, and ReadRange refuses it for the kinds that need an ID.
    if (list.empty())
        return true;
    const std::vector<std::string_view> parts = Split(list, '|');
    if (parts.size() > kMostDeviceIds)
        return false;
    for (std::string_view id : parts) {
        if (!IsDeviceId(id))
            return false;
        ids.emplace_back(id);
    }
    return true;
}

// "<ids>,<mask>,<start>,<end>" of the records, count and history requests.
bool ReadRange(std::string_view fields, bool manyIds, CentreRequest& request) {
    const std::vector<std::string_view> parts = Split(fields, ',');
    if (parts.size() != 4)
        return false;
    if (!ReadDeviceIds(parts[0], request.deviceIds) || request.deviceIds.empty())
        return false;
    if (!manyIds && request.deviceIds.size() != 1)
        return false;
    const std::string_view mask = parts[1];
    if (mask.size() != kMaskLength || mask.find_first_not_of("01") != std::string_view::npos)
        return false;
    request.mask = mask;
    // The converted times have fixed width with the largest unit first, so comparing them as text
    // compares them in time. Equal times are allowed.
    return RequestTime(parts[2], request.from) && RequestTime(parts[3], request.to) &&
           request.from <= request.to;
}

} // namespace

// Compares only as much of the stem as has arrived: "T51" is Incomplete, "GET" is NotARequest. In
// "T517T20$0$xx" the "$" signs are at 7 and 9, so `length` becomes 10 and "xx" is left out.
Arrival RequestArrival(std::string_view received, std::size_t& length) {
    const std::string_view stem = centreproto::kRequestStem;
    if (received.compare(0, std::min(received.size(), stem.size()), stem.substr(0, received.size())) != 0)
        return Arrival::NotARequest;
    const std::size_t first = received.find('$', stem.size());
    if (first == std::string_view::npos)
        return Arrival::Incomplete;
    const std::size_t second = received.find('$', first + 1);
    if (second == std::string_view::npos)
        return Arrival::Incomplete;
    length = second + 1;
    return Arrival::Complete;
}

bool RequestTime(std::string_view digits, std::string& time) {
    if (digits.size() != 14 || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return false;
    auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i)
            value = value * 10 + (digits[i] - '0');
        return value;
    };
    // For "20240229083005" these are 2, 29, 8, 30 and 5, and the result is "2024-02-29 08:30:05".
    // `time` is written only after the checks pass.
    const int month = number(4, 2), day = number(6, 2), hour = number(8, 2), minute = number(10, 2),
              second = number(12, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return false;
    time.assign(digits.substr(0, 4));
    time += '-';
    time += digits.substr(4, 2);
    time += '-';
    time += digits.substr(6, 2);
    time += ' ';
    time += digits.substr(8, 2);
    time += ':';
    time += digits.substr(10, 2);
    time += ':';
    time += digits.substr(12, 2);
    return true;
}

RequestFault ParseCentreRequest(std::string_view text, CentreRequest& request) {
    // Starts from defaults, so no IDs or names of an earlier request remain. The fields are
    // strings of their own and stay valid after `text` is gone.
    request = CentreRequest();
    const std::string_view stem = centreproto::kRequestStem;
    // "T517T" <cc> "$" <body> "$", the body without a "$" of its own.
    if (text.size() < stem.size() + 4 || text.compare(0, stem.size(), stem) != 0 || text.back() != '$' ||
        !IsDigit(text[5]) || !IsDigit(text[6]) || text[7] != '$')
        return RequestFault::UnknownCommand;
    const std::string_view command = text.substr(5, 2);
    // Eight characters come before the body and one after it. "T517T20$0$" has 10 characters, so
    // its body is the single one at offset 8.
    const std::string_view body = text.substr(8, text.size() - 9);
    if (body.find('$') != std::string_view::npos)
        return RequestFault::BadValue;

    if (command == "00") {
        const std::string_view what = body.substr(0, 3);
        if (what != "00:" && what != "01:")
            return RequestFault::UnknownCommand;
        request.kind = what == "00:" ? RequestKind::LogIn : RequestKind::LogOut;
        const std::string_view credentials = body.substr(3);
        // Split at the first comma, as a valid account name has none but a password may: "ann,a,b"
        // is user "ann" with password "a,b".
        const std::size_t comma = credentials.find(',');
        if (comma == std::string_view::npos)
            return RequestFault::BadValue;
        request.user = credentials.substr(0, comma);
        request.password = credentials.substr(comma + 1);
        return RequestFault::None;
    }
    if (command == "20" || command == "02") {
        request.kind = command == "20" ? RequestKind::Version : RequestKind::DeviceList;
        return body == "0" ? RequestFault::None : RequestFault::BadValue;
    }
    if (command == "03") {
        if (body.substr(0, 2) != "1:")
            return RequestFault::UnknownCommand;
        request.kind = RequestKind::TypeDefinition;
        request.typeName = body.substr(2);
        return request.typeName.empty() ? RequestFault::BadValue : RequestFault::None;
    }
    if (command != "01" && command != "21")
        return RequestFault::UnknownCommand;

    // "<p><code>:<fields>"
    if (body.size() < 6 || body[5] != ':')
        return RequestFault::UnknownCommand;
    // In a body that begins "02001:", the "0" is the protocol, "2001" the code, and the fields
    // start at offset 6.
    const std::string_view code = body.substr(1, 4);
    if (command == "01" && code == "2001")
        request.kind = RequestKind::Records;
    else if (command == "21" && code == "2011")
        request.kind = RequestKind::Count;
    else if (command == "21" && code == "2021")
        request.kind = RequestKind::Latest;
    else if (command == "21" && code == "2031")
        request.kind = RequestKind::HistoryValues;
    else
        return RequestFault::UnknownCommand;
    // Checked after the code, so an unknown code is reported as UnknownCommand whatever its
    // protocol digit.
    if (body[0] != '0' && body[0] != '1')
        return RequestFault::BadValue;
    request.protocol = body[0] - '0';
    const std::string_view fields = body.substr(6);
    bool read = false;
    switch (request.kind) {
    case RequestKind::Latest:
        // The one kind that may come without IDs, which then stands for every logger.
        read = ReadDeviceIds(fields, request.deviceIds);
        break;
    case RequestKind::HistoryValues:
        read = ReadRange(fields, true, request);
        break;
    default:
        read = ReadRange(fields, false, request);
        break;
    }
    return read ? RequestFault::None : RequestFault::BadValue;
}

} // namespace centre
