/*
 * Passes a text through its gates in order: the head is read once, the ID it names must be in the
 * address book, and a live frame must also find LiveFramesBlocked unset. The overload for a window
 * wraps the port in a sink and calls the other, so both keep the same rules.
 */
#include "client/link/DeviceFrame.h"

#include "client/records/ClientGlobals.h"
#include "platform/ui/MessagePort.h"

bool IsBookDevice(const std::string& deviceId) {
    return DeviceBookHoldsId(deviceId);
}

void ParseDeviceFrame(const RecordSink& sink, std::string_view text, const LiveCheckAnswer& liveCheckAnswer,
                      std::optional<std::time_t> now) {
    const FrameHead head = ReadFrameHead(text);
    // Frames of loggers outside the address book are dropped.
    if (head.kind == FrameKind::None || !IsBookDevice(head.deviceId))
        return;
    if (head.kind == FrameKind::Live) {
        if (LiveFramesBlocked.load())
            return;
        // Comes after the block test, so a blocked "#STA" answers no live check.
        if (text.substr(0, 4) == "#STA" && g_LiveCheckRunning.load() && liveCheckAnswer)
            liveCheckAnswer(head.deviceId);
    }
    ParseFrameRecords(text, head, sink, now);
}

void ParseDeviceFrame(plat::MessagePort& liveView, std::string_view text,
                      const LiveCheckAnswer& liveCheckAnswer) {
    ParseDeviceFrame(
        [&liveView](const tagdatastruct& record) {
            liveView.Send(WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&record));
        },
        text, liveCheckAnswer);
}
