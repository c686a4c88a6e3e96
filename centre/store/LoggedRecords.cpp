/*
 * Turns one logged text into stored records: the frame is cut out, unescaped and parsed, and each
 * parsed record is copied into the batch under the given arrival time. Buffers kept for each
 * thread let later calls reuse their memory and the last time value.
 */
#include "centre/store/LoggedRecords.h"

#include "centre/log/LogRecords.h"
#include "centre/log/LogText.h"
#include "shared/protocol/FrameRecords.h"

namespace centre {

namespace {
// "DD-MM-YYYY" and "HH:MM:SS" as "YYYY-MM-DD HH:MM:SS", into `out`.
void UploadTime(const std::string& date, const std::string& time, std::string& out) {
    // "05-03-2024" and "14:07:09" become "2024-03-05 14:07:09", year first, so that text order is
    // time order. Parts of other lengths are joined by a space as they stand.
    out.clear();
    if (date.size() != 10 || time.size() != 8) {
        out.append(date).append(1, ' ').append(time);
        return;
    }
    out.append(date, 6, 4).append(1, '-').append(date, 3, 2).append(1, '-').append(date, 0, 2);
    out.append(1, ' ').append(time);
}

template <std::size_t N>
void CopyChannels(std::array<std::string, N>& to, const std::array<std::string, N>& from) {
    for (std::size_t i = 0; i < N; ++i)
        to[i] = from[i];
}
} // namespace

LoggedKind RecordsOfLogged(std::string_view arrival, std::string_view text, RecordBatch& out) {
    const std::string_view escaped = LoggedFrame(text);
    if (escaped.empty())
        return LoggedKind::NotFrame;
    thread_local std::string frame;
    if (!UnescapeControlBytes(escaped, frame))
        return LoggedKind::Unparsed;
    // Today and now of a frame without a time are those of its receipt, not of this reading.
    thread_local std::string lastArrival;
    // -1 goes with the empty lastArrival: an empty arrival has no time, and a negative value
    // reaches the parser as nullopt.
    thread_local std::time_t lastValue = -1;
    // Worked out again only when the arrival text changes, so a run of records of the same second
    // costs one conversion.
    if (arrival != lastArrival) {
        lastArrival.assign(arrival);
        lastValue = HeaderTimeValue(arrival);
    }
    const std::size_t records = ParseFrameRecords(
        frame,
        [&](const tagdatastruct& r) {
            // Written over a record of an earlier batch: every field is set.
            StoredRecord& s = out.Next();
            s.header = r.m_header;
            s.clientCode = r.m_clientCode;
            s.deviceId = r.m_deviceId;
            s.voltage = r.m_voltage;
            UploadTime(r.m_uploadDate, r.m_uploadTime, s.uploadTime);
            s.arrivalTime.assign(arrival);
            CopyChannels(s.a, r.m_A);
            CopyChannels(s.p, r.m_P);
            CopyChannels(s.k, r.m_K);
            CopyChannels(s.o, r.m_O);
        },
        lastValue < 0 ? std::nullopt : std::optional<std::time_t>(lastValue));
    return records > 0 ? LoggedKind::Stored : LoggedKind::Unparsed;
}

LoggedKind RecordsOfLogged(std::string_view arrival, std::string_view text, std::vector<StoredRecord>& out) {
    // The batch starts empty, so only this text's records are added, after those already in `out`.
    RecordBatch batch;
    const LoggedKind kind = RecordsOfLogged(arrival, text, batch);
    out.insert(out.end(), batch.Records().begin(), batch.Records().end());
    return kind;
}

} // namespace centre
