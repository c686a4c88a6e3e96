#include "shared/protocol/FrameRecords.h"

#include "platform/system/LocalTime.h"
#include "shared/protocol/FrameKeyIndex.h"
#include "shared/protocol/IntervalCode.h"
#include "shared/protocol/LinkText.h"
#include "shared/util/Digits.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int LiveAnalogLast = 11;
constexpr int LivePulseLast = 8;
constexpr int AnalogCount = 29; // batch channels A00..A28
constexpr int PulseCount = 17;  // batch channels P00..P16
constexpr int DigitalLast = 28; // K[1..28]
constexpr int RelayLast = 8;    // O[1..8]

// The moment of the parse in local time, read from the clock only for a frame that needs it
// (one without a time of a known form): the clock and the time zone cost more than the parse.
class ParseMoment {
public:
    explicit ParseMoment(std::optional<std::time_t> given) : m_given(given) {}
    const std::tm& Local() {
        if (!m_read) {
            const std::time_t clock = m_given ? *m_given : std::time(nullptr);
            localtime_r(&clock, &m_local);
            m_read = true;
        }
        return m_local;
    }

private:
    std::optional<std::time_t> m_given;
    std::tm m_local{};
    bool m_read = false;
};

// A field of decimal digits; -1 when it holds anything else.
int FieldNumber(std::string_view s, std::size_t at, std::size_t len) {
    if (at + len > s.size())
        return -1;
    std::string_view field = s.substr(at, len);
    if (!AllDigits(field))
        return -1;
    int value = 0;
    for (char c : field)
        value = value * 10 + (c - '0');
    return value;
}

// Up to 32 bytes, with no call: two overlapping moves of a fixed size.
inline void CopySmall(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
        char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
    } else if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// A field of a record used again: a short value that fits the room the field has (a reading, a
// time, an ID) is copied over it in place, its length set by the string's inline members alone.
[[gnu::always_inline]] inline void SetText(std::string& field, std::string_view value) {
    const std::size_t n = value.size();
    if (n > 32 || n > field.capacity()) {
        field.assign(value);
        return;
    }
    if (field.size() > n)
        field.erase(n);
    while (field.size() < n)
        field.push_back('\0');
    CopySmall(field.data(), value.data(), n);
}

// Upload date (DD-MM-YYYY) and time (HH:MM:SS) from a "TM:" value by the forms of its length;
// any other value gives the moment of the parse. False when the value has a form's length but
// is not a time.
bool UploadStamp(std::string_view tm, ParseMoment& now, tagdatastruct& record) {
    char date[10];
    char time[8];
    auto put = [](char* at, std::string_view from, std::size_t pos) {
        at[0] = from[pos];
        at[1] = from[pos + 1];
    };
    // Where each field stands in the four forms of "TM:"; the separators are not examined.
    struct Form {
        std::size_t length, day, month, year, hour, minute, second; // second 0: none, ":00"
    };
    static constexpr Form kForms[] = {
        {10, 4, 2, 0, 6, 8, 0},    // YYMMDDHHMM
        {12, 4, 2, 0, 6, 8, 10},   // YYMMDDHHMMSS
        {16, 0, 3, 8, 11, 14, 0},  // DD?MM?YYYY?HH?MM
        {19, 0, 3, 8, 11, 14, 17}, // DD?MM?YYYY?HH?MM?SS
    };
    const Form* form = nullptr;
    for (const Form& f : kForms)
        if (f.length == tm.size())
            form = &f;
    // A time of another character or out of range is no time: kept, it would sort after every
    // real time and hold the newest place in the time-ordered lists.
    const bool formed = form != nullptr;
    if (form) {
        // Two decimal digits (the form's length is the value's: both are there).
        auto inRange = [&tm](std::size_t at, int low, int high) {
            const unsigned tens = static_cast<unsigned char>(tm[at]) - '0';
            const unsigned ones = static_cast<unsigned char>(tm[at + 1]) - '0';
            const int value = static_cast<int>(tens * 10 + ones);
            return tens <= 9 && ones <= 9 && value >= low && value <= high;
        };
        if (!inRange(form->year, 0, 99) || !inRange(form->month, 1, 12) || !inRange(form->day, 1, 31) ||
            !inRange(form->hour, 0, 23) || !inRange(form->minute, 0, 59) ||
            (form->second && !inRange(form->second, 0, 59)))
            form = nullptr;
    }
    if (form) {
        put(date, tm, form->day);
        date[2] = '-';
        put(date + 3, tm, form->month);
        std::memcpy(date + 5, "-20", 3);
        put(date + 8, tm, form->year);
        put(time, tm, form->hour);
        time[2] = ':';
        put(time + 3, tm, form->minute);
        time[5] = ':';
        if (form->second)
            put(time + 6, tm, form->second);
        else
            time[6] = time[7] = '0';
    } else {
        // The clock's time in the same HH:MM:SS form as a frame's own, so that the time keys of
        // records with and without a time sort and read alike.
        std::memcpy(date, plat::FormatTime("%d-%m-%Y", now.Local()).c_str(), 10);
        std::memcpy(time, plat::FormatTime("%H:%M:%S", now.Local()).c_str(), 8);
    }
    SetText(record.m_uploadDate, std::string_view(date, 10));
    SetText(record.m_uploadTime, std::string_view(time, 8));
    return form || !formed;
}

// Walks the "|"-separated items of one batch list; once the list runs out every further item
// is empty. An absent list yields `absent` for every item.
class ItemCursor {
public:
    void Reset(std::string_view list, std::string_view absent) {
        m_list = list;
        m_absent = absent;
        m_present = !list.empty();
        m_pos = 0;
    }
    std::string_view Next() {
        if (!m_present)
            return m_absent;
        if (m_pos > m_list.size())
            return {};
        std::size_t bar = m_list.find('|', m_pos);
        if (bar == std::string_view::npos)
            bar = m_list.size();
        std::string_view item = m_list.substr(m_pos, bar - m_pos);
        m_pos = bar + 1;
        return item;
    }

private:
    std::string_view m_list;
    std::string_view m_absent;
    bool m_present = false;
    std::size_t m_pos = 0;
};

void SetCharacters(std::string_view chars, std::string* out, int last) {
    // out[0] stays empty; out[1..last] take one character each, empty beyond the text.
    for (int i = 1; i <= last; ++i) {
        std::string& one = out[i];
        if (static_cast<std::size_t>(i - 1) >= chars.size()) {
            one.clear();
        } else if (one.size() == 1) {
            one[0] = chars[i - 1];
        } else {
            one.clear();
            one.push_back(chars[i - 1]); // no call into the string library for one character
        }
    }
}

// What ReadFrameHead tells, as views into the frame: the parse copies the ID once, into the record.
struct HeadView {
    FrameKind kind = FrameKind::None;
    std::string_view code;
    std::string_view deviceId;
};

HeadView ReadHeadView(std::string_view text) {
    HeadView head;
    if (text.size() > 3 && text[3] == ':')
        return head;
    head.code = frametext::Between(text, ",", ";");
    head.deviceId = frametext::FrameId(text);
    // Nothing is trimmed: a text with anything after its closing "#" is not a frame.
    if (text.size() < 5 || text.back() != '#')
        return head;
    const std::string_view kind = text.substr(0, 4);
    if (kind == "#STA" || kind == "#STH" || kind == "#STG")
        head.kind = FrameKind::Live;
    else if (kind == "#STB")
        head.kind = FrameKind::Batch;
    return head;
}

// A logger sends the same code frame after frame: its display code is made once for each run.
const std::string& DisplayCodeOf(std::string_view code) {
    thread_local bool made = false;
    thread_local std::string lastCode;
    thread_local std::string lastDisplay;
    if (!made || code != lastCode) {
        lastDisplay = DeviceDisplayCode(code);
        lastCode.assign(code);
        made = true;
    }
    return lastDisplay;
}

// The record a parse fills: one for each thread and kind, used again from frame to frame so that
// its strings keep their room (a hundred strings made and freed per frame cost more than the
// parse). A sink that parses again while it holds the record gets one of its own.
class RecordLease {
public:
    enum Kind { Live, Batch };
    explicit RecordLease(Kind kind) : m_slot(Slot(kind)) {
        if (m_slot.busy) {
            m_own = std::make_unique<tagdatastruct>();
            return;
        }
        m_slot.busy = true;
    }
    ~RecordLease() {
        if (!m_own)
            m_slot.busy = false;
    }
    RecordLease(const RecordLease&) = delete;
    RecordLease& operator=(const RecordLease&) = delete;
    tagdatastruct& Get() { return m_own ? *m_own : m_slot.record; }

private:
    struct Reused {
        tagdatastruct record;
        bool busy = false;
    };
    static Reused& Slot(Kind kind) {
        thread_local Reused slots[2];
        return slots[kind];
    }
    Reused& m_slot;
    std::unique_ptr<tagdatastruct> m_own;
};

template <std::size_t N> void ClearAll(std::array<std::string, N>& values) {
    for (std::string& value : values)
        value.clear();
}

// Every field empty, as a record made anew, with the strings' room kept.
void Reset(tagdatastruct& r) {
    for (std::string* text : {&r.m_header, &r.m_clientCode, &r.m_deviceId, &r.m_deviceName, &r.m_deviceType,
                              &r.m_voltage, &r.m_arrivalTime, &r.m_uploadTime, &r.m_uploadDate})
        text->clear();
    r.m_spare = 0;
    ClearAll(r.m_A);
    ClearAll(r.m_P);
    ClearAll(r.m_K);
    ClearAll(r.m_O);
    ClearAll(r.m_AC);
}

std::size_t ParseLive(const FrameRecordSink& sink, std::string_view text, const FrameKeyIndex& keys,
                      const HeadView& head, ParseMoment& now) {
    // A live record sets the same fields every time: what it held from the frame before is
    // written over, and the fields it never sets stay empty.
    RecordLease lease(RecordLease::Live);
    tagdatastruct& record = lease.Get();
    SetText(record.m_header, text.substr(1, 3));
    SetText(record.m_clientCode, DisplayCodeOf(head.code));
    SetText(record.m_deviceId, head.deviceId);
    UploadStamp(keys.Value(FrameKeyIndex::LiveTime), now, record);
    for (int n = 1; n <= LiveAnalogLast; ++n) {
        std::string_view value = keys.Value(FrameKeyIndex::Analog(n));
        if (value == "99999")
            return 0; // a frame with a missing reading is dropped whole
        SetText(record.m_A[n], value);
    }
    for (int n = 1; n <= LivePulseLast; ++n)
        SetText(record.m_P[n], keys.Value(FrameKeyIndex::Pulse(n)));
    SetCharacters(keys.Value(FrameKeyIndex::Digital), record.m_K.data(), DigitalLast);
    SetCharacters(keys.Value(FrameKeyIndex::Relays), record.m_O.data(), RelayLast);
    sink(record);
    return 1;
}

std::size_t ParseBatch(const FrameRecordSink& sink, std::string_view text, const FrameKeyIndex& keys,
                       const HeadView& head, ParseMoment& now) {
    // A batch cannot carry more samples than it has bytes; a larger or unreadable count means
    // a broken frame, and the count never drives a loop or an allocation beyond the text.
    std::string_view count = keys.Value(FrameKeyIndex::SampleCount);
    if (!AllDigits(count) || count.size() > 9)
        return 0;
    std::size_t samples = 0;
    for (char c : count)
        samples = samples * 10 + static_cast<std::size_t>(c - '0');
    if (samples > text.size() || samples == 0)
        return 0;
    const int interval = IntervalCodeSeconds(keys.Value(FrameKeyIndex::Interval));

    // A batch's record carries values from sample to sample: each frame starts empty.
    RecordLease lease(RecordLease::Batch);
    tagdatastruct& record = lease.Get();
    Reset(record);
    // A first sample of no readable time places none of the samples.
    if (!UploadStamp(keys.Value(FrameKeyIndex::BatchTime), now, record))
        return 0;
    const std::string& date = record.m_uploadDate;
    const std::string& time = record.m_uploadTime;
    std::tm first{};
    first.tm_year = FieldNumber(date, 6, 4);
    first.tm_mon = FieldNumber(date, 3, 2);
    first.tm_mday = FieldNumber(date, 0, 2);
    first.tm_hour = FieldNumber(time, 0, 2);
    first.tm_min = FieldNumber(time, 3, 2);
    first.tm_sec = FieldNumber(time, 6, 2);
    if (first.tm_year < 1900 || first.tm_mon < 1 || first.tm_mon > 12 || first.tm_mday < 1 ||
        first.tm_mday > 31 || first.tm_hour < 0 || first.tm_hour > 23 || first.tm_min < 0 ||
        first.tm_min > 59 || first.tm_sec < 0 || first.tm_sec > 59)
        return 0; // no valid local time: the frame is dropped
    first.tm_year -= 1900;
    first.tm_mon -= 1;
    first.tm_isdst = -1;
    const std::time_t start = std::mktime(&first);
    if (start == static_cast<std::time_t>(-1))
        return 0;

    std::array<ItemCursor, AnalogCount> analog;
    std::array<ItemCursor, PulseCount> pulse;
    for (int n = 0; n < AnalogCount; ++n)
        analog[n].Reset(keys.Value(FrameKeyIndex::Analog(n)), "NULL");
    for (int n = 0; n < PulseCount; ++n)
        pulse[n].Reset(keys.Value(FrameKeyIndex::Pulse(n)), "NULL");
    ItemCursor digital;
    ItemCursor relays;
    digital.Reset(keys.Value(FrameKeyIndex::Digital), {});
    relays.Reset(keys.Value(FrameKeyIndex::Relays), {});

    record.m_header = "STB";
    record.m_clientCode = DeviceDisplayCode(head.code);
    record.m_deviceId.assign(head.deviceId);
    for (std::size_t k = 0; k < samples; ++k) {
        std::time_t at = start + static_cast<std::time_t>(k) * interval;
        const std::tm local = plat::LocalTime(at);
        record.m_uploadDate = plat::FormatTime("%d-%m-%Y", local);
        record.m_uploadTime = plat::FormatTime("%H:%M:%S", local);
        // The same record carries over from sample to sample: an empty item keeps the value
        // of the sample before.
        for (int ch = 0; ch < AnalogCount; ++ch) {
            std::string_view item = analog[ch].Next();
            if (item.empty())
                continue;
            if (item == "99999")
                return k; // this sample and all later ones are not sent
            record.m_A[ch].assign(item);
        }
        for (int ch = 0; ch < PulseCount; ++ch) {
            std::string_view item = pulse[ch].Next();
            if (!item.empty())
                record.m_P[ch].assign(item);
        }
        SetCharacters(digital.Next(), record.m_K.data(), DigitalLast);
        SetCharacters(relays.Next(), record.m_O.data(), RelayLast);
        sink(record);
    }
    return samples;
}

std::size_t ParseWithHead(std::string_view text, const HeadView& head, const FrameRecordSink& sink,
                          std::optional<std::time_t> now) {
    ParseMoment moment(now);
    switch (head.kind) {
    case FrameKind::Live:
        return ParseLive(sink, text, FrameKeyIndex(text), head, moment);
    case FrameKind::Batch:
        return ParseBatch(sink, text, FrameKeyIndex(text), head, moment);
    case FrameKind::None:
        break;
    }
    return 0;
}

} // namespace

std::string DeviceDisplayCode(std::string_view code) {
    // The client's own letter table; each letter comes from a sum of two code digits or of one
    // digit and an addend, and a sum off the table shows as "*".
    static constexpr char Table[] = "KTRVMAZHPCXEBQWNJYDGSLUFOI";
    struct Sum {
        int a;
        int b; // second digit, or -1 for the addend
        int addend;
    };
    static constexpr Sum Sums[12] = {
        {0, 1, 0}, {2, -1, 7}, {3, 4, 0}, {5, -1, 3},  {1, 2, 0}, {0, -1, 11},
        {4, 5, 0}, {3, -1, 5}, {2, 5, 0}, {1, -1, 13}, {0, 3, 0}, {4, -1, 17},
    };
    std::string six(code);
    if (six.size() == 3)
        six += six;
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        char c = i < static_cast<int>(six.size()) ? six[i] : '0';
        digits[i] = c >= '0' && c <= '9' ? c - '0' : 0;
    }
    std::string out;
    out.reserve(15);
    for (int i = 0; i < 12; ++i) {
        if (i > 0 && i % 3 == 0)
            out += '-';
        const Sum& s = Sums[i];
        int sum = digits[s.a] + (s.b >= 0 ? digits[s.b] : s.addend);
        out += sum >= 0 && sum < 26 ? Table[sum] : '*';
    }
    return out;
}

FrameHead ReadFrameHead(std::string_view text) {
    const HeadView view = ReadHeadView(text);
    FrameHead head;
    head.kind = view.kind;
    head.code = view.code;
    head.deviceId.assign(view.deviceId);
    return head;
}

std::size_t ParseFrameRecords(std::string_view text, const FrameHead& head, const FrameRecordSink& sink,
                              std::optional<std::time_t> now) {
    return ParseWithHead(text, {head.kind, head.code, head.deviceId}, sink, now);
}

std::size_t ParseFrameRecords(std::string_view text, const FrameRecordSink& sink,
                              std::optional<std::time_t> now) {
    return ParseWithHead(text, ReadHeadView(text), sink, now);
}
