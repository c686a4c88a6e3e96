// The logger frame parser that the client and the data centre share: a live frame ("#STA",
// "#STH", "#STG") becomes one record, a batch frame ("#STB") one record per stored sample. It
// knows no address book, download block or live check: those are the client's, done before it.
#pragma once

#include "shared/protocol/tagdatastruct.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The 15-character display code ("ABC-DEF-GHI-JKL") of a logger's three-digit code.
std::string DeviceDisplayCode(std::string_view code);

enum class FrameKind { None, Live, Batch };

// What a text's head says: its kind (None for a text that is no frame: "#ST:", no closing "#",
// any other kind), the code between the first "," and the first ";", and the device ID.
struct FrameHead {
    FrameKind kind = FrameKind::None;
    std::string_view code; // points into the text
    std::string deviceId;
};
FrameHead ReadFrameHead(std::string_view text);

// Receives each record; the record is valid only during the call.
using FrameRecordSink = std::function<void(const tagdatastruct& record)>;

// Parses the frame whose head was read and hands each record to `sink`; returns how many.
// `now` stands for the local time of the parse (today and now of frames without a usable time);
// unset means the clock.
std::size_t ParseFrameRecords(std::string_view text, const FrameHead& head, const FrameRecordSink& sink,
                              std::optional<std::time_t> now = std::nullopt);
std::size_t ParseFrameRecords(std::string_view text, const FrameRecordSink& sink,
                              std::optional<std::time_t> now = std::nullopt);
