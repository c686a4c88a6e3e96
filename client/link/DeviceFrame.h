// The logger frame parser. A live frame ("#STA", "#STH", "#STG") becomes one record, a batch
// frame ("#STB") one record per stored sample; each goes to the live view in WM_LIVE_RECORD.
#pragma once

#include "client/records/ClientMessages.h"
#include "client/records/tagdatastruct.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class MessagePort;
}

// True when `deviceId` is one of the address book's device IDs, compared exactly.
bool IsBookDevice(const std::string& deviceId);
// The address book's own test, defined with the address book.
bool DeviceBookHoldsId(const std::string& deviceId);

// The 15-character display code ("ABC-DEF-GHI-JKL") of a logger's three-digit code.
std::string DeviceDisplayCode(std::string_view code);

// Called with the device ID of each "#STA" frame that arrives while a Live Check runs.
using LiveCheckAnswer = std::function<void(const std::string& deviceId)>;
// Receives each record; the record is valid only during the call.
using RecordSink = std::function<void(const tagdatastruct& record)>;

// Parses one received text and sends each record to `liveView` with WM_LIVE_RECORD, blocking
// until the live view has handled it. Texts that are not frames are dropped silently.
void ParseDeviceFrame(plat::MessagePort& liveView, std::string_view text,
                      const LiveCheckAnswer& liveCheckAnswer = {});

// The same parse with the records handed to `sink`. `now` stands for the local time of the
// parse (today and now of frames without a usable time); unset means the clock.
void ParseDeviceFrame(const RecordSink& sink, std::string_view text,
                      const LiveCheckAnswer& liveCheckAnswer = {},
                      std::optional<std::time_t> now = std::nullopt);
