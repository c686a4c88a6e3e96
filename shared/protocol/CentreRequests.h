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

// Requests whose text the client has no Part-given form for.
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
