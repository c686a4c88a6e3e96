#include "shared/protocol/FrameRecords.h"

#include "platform/system/LocalTime.h"
#include "shared/protocol/FrameKeyIndex.h"
#include "shared/protocol/IntervalCode.h"
#include "shared/protocol/LinkText.h"

#include <array>
#include <cstring>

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

bool IsDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A field of decimal digits; -1 when it holds anything else.
int FieldNumber(std::string_view s, std::size_t at, std::size_t len) {
    if (at + len > s.size())
        return -1;
    std::string_view field = s.substr(at, len);
    if (!IsDigits(field))
        return -1;
    int value = 0;
    for (char c : field)
        value = value * 10 + (c - '0');
    return value;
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
        auto inRange = [&tm](std::size_t at, int low, int high) {
            const int value = FieldNumber(tm, at, 2);
            return value >= low && value <= high;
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
    record.m_uploadDate.assign(date, 10);
    record.m_uploadTime.assign(time, 8);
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
        out[i].clear();
        if (static_cast<std::size_t>(i - 1) < chars.size())
            out[i].push_back(chars[i - 1]); // no call into the string library for one character
    }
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

std::size_t ParseLive(const FrameRecordSink& sink, std::string_view text, const FrameKeyIndex& keys,
                      const FrameHead& head, ParseMoment& now) {
    tagdatastruct record;
    record.m_header.assign(text.substr(1, 3));
    record.m_clientCode = DisplayCodeOf(head.code);
    record.m_deviceId = head.deviceId;
    UploadStamp(keys.Value(FrameKeyIndex::LiveTime), now, record);
    for (int n = 1; n <= LiveAnalogLast; ++n) {
        std::string_view value = keys.Value(FrameKeyIndex::Analog(n));
        if (value == "99999")
            return 0; // a frame with a missing reading is dropped whole
        record.m_A[n].assign(value);
    }
    for (int n = 1; n <= LivePulseLast; ++n)
        record.m_P[n].assign(keys.Value(FrameKeyIndex::Pulse(n)));
    SetCharacters(keys.Value(FrameKeyIndex::Digital), record.m_K.data(), DigitalLast);
    SetCharacters(keys.Value(FrameKeyIndex::Relays), record.m_O.data(), RelayLast);
    sink(record);
    return 1;
}

std::size_t ParseBatch(const FrameRecordSink& sink, std::string_view text, const FrameKeyIndex& keys,
                       const FrameHead& head, ParseMoment& now) {
    // A batch cannot carry more samples than it has bytes; a larger or unreadable count means
    // a broken frame, and the count never drives a loop or an allocation beyond the text.
    std::string_view count = keys.Value(FrameKeyIndex::SampleCount);
    if (!IsDigits(count) || count.size() > 9)
        return 0;
    std::size_t samples = 0;
    for (char c : count)
        samples = samples * 10 + static_cast<std::size_t>(c - '0');
    if (samples > text.size() || samples == 0)
        return 0;
    const int interval = IntervalCodeSeconds(keys.Value(FrameKeyIndex::Interval));

    tagdatastruct record;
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
    record.m_deviceId = head.deviceId;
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
    FrameHead head;
    if (text.size() > 3 && text[3] == ':')
        return head;
    head.code = frametext::Between(text, ",", ";");
    head.deviceId.assign(frametext::FrameId(text));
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

std::size_t ParseFrameRecords(std::string_view text, const FrameHead& head, const FrameRecordSink& sink,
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

std::size_t ParseFrameRecords(std::string_view text, const FrameRecordSink& sink,
                              std::optional<std::time_t> now) {
    return ParseFrameRecords(text, ReadFrameHead(text), sink, now);
}
