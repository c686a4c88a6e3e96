// The words of the logger link that the client's link and the data centre both speak. The
// simulator keeps copies of its own, so that its tests check these from outside.
#pragma once

#include <string_view>

namespace linkword {

// The answer to a frame; the data centre sends it only once the frame is in its log.
inline constexpr std::string_view Acknowledgement = "@888";
// Every logger frame begins with it ("#STA", "#STB", ...) and ends with "#".
inline constexpr std::string_view FrameStart = "#ST";
// The status request: the enquiry password followed by this.
inline constexpr std::string_view StatusRequest = "#STATUS#";
// The record request: the enquiry password, this, YYMMDDHHMM and RecordRequestEnd.
inline constexpr std::string_view RecordRequest = "#REDEEM";
inline constexpr std::string_view RecordRequestEnd = "01#";
// Somewhere in a logger's reply to a relay command that switched the relay.
inline constexpr std::string_view RelaySuccess = "Set success!";
// Whole replies of a logger that refused a command's password or access code.
inline constexpr std::string_view PasswordError = "Password is error!";
inline constexpr std::string_view CheckFail = "CHEACKFAIL";

} // namespace linkword
