// The client's side of the logger frame parser: frames of address-book loggers only, no live
// frames while a record download runs, the live check told of each "#STA"; the records (the
// shared parser's) go to the live view in WM_LIVE_RECORD.
#pragma once

#include "client/records/ClientMessages.h"
#include "shared/protocol/FrameRecords.h"
#include "shared/protocol/tagdatastruct.h"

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
