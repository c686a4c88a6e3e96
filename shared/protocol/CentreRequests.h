// The texts of the data-service protocol that both its client (Corvane) and its service
// (Tollmere) build or read. Every request is one connection carrying one text
// "T517T<cc>$<body>$"; every reply begins with a 13-character header "T517T<ss><eeee><tt>".
#pragma once

#include <string>
#include <string_view>

namespace centreproto {

inline constexpr std::string_view kRequestStem = "T517T";
inline constexpr std::size_t kHeaderLength = 13;

// Replies that carry a body.
inline constexpr std::string_view kHeaderBody = "T517T00000001";    // XML follows
inline constexpr std::string_view kHeaderVersion = "T517T00000004"; // the version text follows
inline constexpr std::string_view kHeaderNoContent = "T517T00000000";

// Replies that refuse a request: the header alone, its characters 8-11 the reason.
inline constexpr std::string_view kReplyUnknownError = "T517T00000100";    // "Unknown Error."
inline constexpr std::string_view kReplyCommandError = "T517T00000200";    // "Command Error."
inline constexpr std::string_view kReplyValueError = "T517T00000300";      // "Command value Error."
inline constexpr std::string_view kReplyDatabaseError = "T517T00002000";   // "Database operation Error."
inline constexpr std::string_view kReplyConnectionError = "T517T00002100"; // "Database Connection Error."
inline constexpr std::string_view kReplyTableError = "T517T00002200";      // "Database Table Access Error."
// A wrong name or password, and every request that needs a log-in from a peer without one.
inline constexpr std::string_view kReplyNotLoggedIn = "T517T00003000";

// A request ends at its second "$": the log-in's name and password ("T517T00$00:<name>,<password>$")
// can hold no "$", and the name no ",".

// Requests for which the client had no text of its own.
// Device list (kind 13): every logger the service holds, with its name and type.
inline constexpr std::string_view kDeviceListRequest = "T517T02$0$";
// Latest values (kind 14): "<protocol>2021:<id>|<id>|..." (no IDs: every logger).
inline std::string LatestValuesText(int protocol, const std::string& idsJoinedByBar) {
    return std::to_string(protocol) + "2021:" + idsJoinedByBar;
}
// Values for the history view (kind 18): "<protocol>2031:<id>|<id>|...,<mask>,<start>,<end>",
// the mask and the 14-digit times as in the records request; the reply is the records form.
inline std::string HistoryValuesText(int protocol, const std::string& idsJoinedByBar, const std::string& mask,
                                     const std::string& start, const std::string& end) {
    return std::to_string(protocol) + "2031:" + idsJoinedByBar + "," + mask + "," + start + "," + end;
}

} // namespace centreproto
