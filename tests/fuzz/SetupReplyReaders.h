// What the setup tools' reply fuzz targets share: the reply readers of setup/common on one text.
#pragma once

#include "setup/common/RecordFrame.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/StatusFrame.h"

#include <string>

namespace setupfuzz {

// Runs the shared reply readers one after another over the same text and drops nearly all results,
// since the aim is to reach their code with odd input. A broken rule ends the process through a
// trap, which the fuzzer records as a crash.
inline void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

inline void ReadShared(const std::string& reply) {
    int at = -1;
    GetReplyField(reply, ":", 0, &at);
    // Starts the search mid-text; an empty reply gives 0.
    GetReplyField(reply, "STD:", static_cast<int>(reply.size() / 2));
    Check(ShortenStationFields(reply).size() <= reply.size());
    SixCharactersAfter(reply, "#ST:");
    SixCharactersAfter(reply, "#PS:", 1);
    const StatusFrame status(reply);
    status.Date(true);
    status.Time();
    for (int c = 1; c <= 12; ++c) {
        status.Analog(c);
        status.Pulse(c);
    }
    for (const std::string& text : RecordFrame::Split(reply)) {
        const RecordFrame frame(text);
        if (!frame.Usable())
            continue;
        frame.NextTime();
        // The count comes from the frame's text, so the cap of 64 stops a huge one from stalling
        // the run.
        for (int record = 0; record < frame.count && record < 64; ++record) {
            frame.RecordTime(record);
            frame.Inputs(record);
            frame.Relays(record);
            for (int c = 1; c <= RecordFrame::AnalogChannels; ++c)
                frame.Analog(c, record);
            for (int c = 1; c <= RecordFrame::PulseChannels; ++c)
                frame.Pulse(c, record);
        }
    }
}

} // namespace setupfuzz
