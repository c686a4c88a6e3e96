// The texts a logger sends over the network. Every frame is made by BuildFrame, which is the
// one place that knows the frame grammar:
//   "#" kind ":" device-id "," code ";" { key ":" value ";" } "#"
// kind is "ST" and one capital letter, the device ID six letters or digits, the code three
// digits. A value holds printable ASCII without ";" and "#" (and without ":" and "|" except in
// the time and in "|" lists), so every key is found at its first occurrence. A field with an
// empty key is a bare item ("Set success!").
#pragma once

#include "tools/loggersim/NetTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace loggersim {

using FrameField = std::pair<std::string, std::string>;

// Empty when any part breaks the grammar; frames are never empty otherwise.
std::string BuildFrame(const std::string& kind, const std::string& deviceId, const std::string& code,
                       const std::vector<FrameField>& fields);

bool IsValidDeviceId(const std::string& id);
bool IsValidCode(const std::string& code);
// Printable, and free of the characters that end or split a field.
bool IsValidChannelValue(const std::string& value);

// The "TM:" forms: 10 yymmddHHMM, 12 yymmddHHMMSS, 16 "dd-mm-yyyy HH:MM", 19 "dd-mm-yyyy HH:MM:SS".
// Empty for another form or an invalid time.
std::string FormatFrameTime(const FrameTime& time, int form);
// Reads the 10- or 12-digit form; false for anything else or an impossible date.
bool ParseFrameTime(const std::string& text, FrameTime& time);

// Live or status frame: TM, A01.., P01.., K01, O01 (K01 and O01 only when the logger has inputs
// or relays).
std::string BuildLiveFrame(const std::string& kind, const std::string& deviceId, const std::string& code,
                           const FrameTime& time, int timeForm, const LoggerReading& reading);

// Batch frame "#STB": T, D, TM of the first sample, then per channel the samples oldest first
// joined by "|". The channels are those of the first sample.
std::string BuildBatchFrame(const std::string& deviceId, const std::string& code, const FrameTime& first,
                            int timeForm, int intervalCode, const std::vector<LoggerReading>& samples);

// Record reply "#STD": TM (10 digits) of the first record, T, D, then the channels as in a batch.
std::string BuildRecordFrame(const std::string& deviceId, const std::string& code, int intervalCode,
                             const std::vector<StoredRecord>& records);

// Answer to a relay command that was carried out: "#STS:<id>,<code>;O:<relays>;Set success!;#".
std::string BuildRelaySuccess(const std::string& deviceId, const std::string& code,
                              const std::string& relays);

inline constexpr const char* RelayFailText = "Set fail!";
inline constexpr const char* PasswordErrorText = "Password is error!";
inline constexpr const char* AckText = "@888";

} // namespace loggersim
