// One data-service request as the service reads it. A request is one connection carrying one
// text "T517T<cc>$<body>$"; it is whole at its second "$", and what follows is not read.
//   T517T00$00:<name>,<password>$   log in         T517T00$01:<name>,<password>$  log out
//   T517T20$0$                      version        T517T02$0$                     device list
//   T517T03$1:<type>$               type definition
//   T517T01$<p>2001:<id>,<mask>,<start>,<end>$     records
//   T517T21$<p>2011:<id>,<mask>,<start>,<end>$     record count
//   T517T21$<p>2021:<id>|<id>|...$                 latest values (no IDs: every logger)
//   T517T21$<p>2031:<id>|<id>|...,<mask>,<start>,<end>$  values for the history view
// <p> is the upload protocol (0 network, 1 SMS), <mask> 90 of "0" and "1", the times 14 digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace centre {

enum class RequestKind {
    LogIn,
    LogOut,
    Version,
    DeviceList,
    TypeDefinition,
    Records,
    Count,
    Latest,
    HistoryValues
};

// Why a text is not a request the service can answer.
enum class RequestFault {
    None,
    UnknownCommand, // not a request, or a command the service does not have
    BadValue        // a known command with a field it cannot take
};

struct CentreRequest {
    RequestKind kind = RequestKind::Version;
    std::string user, password;         // log in, log out
    std::string typeName;               // type definition
    int protocol = 0;                   // records, count, latest, history values
    std::vector<std::string> deviceIds; // one for records and count; latest: empty means all
    std::string mask;                   // records, count, history values: 90 of '0' and '1'
    std::string from, to;               // "YYYY-MM-DD hh:mm:ss", from <= to
};

// How much of a request has arrived.
enum class Arrival { Incomplete, Complete, NotARequest };

// The size of a field mask, and what one request may name.
inline constexpr std::size_t kMaskLength = 90;
inline constexpr std::size_t kMostDeviceIds = 10000;
inline constexpr std::size_t kLongestDeviceId = 64;

// Whether `received` (the bytes of a connection so far) holds a whole request; `length` is then
// its size, the second "$" included. Bytes that cannot begin a request make it NotARequest at once.
Arrival RequestArrival(std::string_view received, std::size_t& length);

// Reads one whole request (as RequestArrival cut it).
RequestFault ParseCentreRequest(std::string_view text, CentreRequest& request);

// "YYYYMMDDhhmmss" as "YYYY-MM-DD hh:mm:ss"; false when it is not such a time.
bool RequestTime(std::string_view digits, std::string& time);

} // namespace centre
