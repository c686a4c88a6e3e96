/*
 * Turns logger readings and times into the text frames a logger sends, and reads the digit-only
 * time forms back. The live, batch and record builders share one path: format the time, let
 * AppendSampleFields turn the readings into channel fields, then hand the field list to
 * BuildFrame, which checks each part and joins them. An empty string means failure at every stage,
 * so a caller gets a whole frame or nothing. No state is kept between calls.
 */
#include "tools/loggersim/NetFrame.h"

#include <cctype>
#include <cstdio>

namespace loggersim {

namespace {

// The cast matters: isalnum is undefined for a negative char other than EOF, which a byte above
// 0x7f can be where char is signed.
bool IsAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Empty text passes, so a caller that needs content must check for that itself. Going through
// unsigned char makes bytes from 0x80 up fail the upper bound instead of turning negative.
bool IsPrintableWithout(const std::string& text, const char* banned) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e)
            return false;
        for (const char* b = banned; *b; ++b)
            if (c == *b)
                return false;
    }
    return true;
}

// One or more capitals, then digits to the end: "TM" and "A01" pass, "01" and "A1B" do not.
bool IsValidKey(const std::string& key) {
    if (key.empty())
        return true; // bare item
    std::size_t i = 0;
    while (i < key.size() && key[i] >= 'A' && key[i] <= 'Z')
        ++i;
    if (i == 0)
        return false;
    for (; i < key.size(); ++i)
        if (!IsDigit(key[i]))
            return false;
    return true;
}

// Two digits are a minimum width, not a limit: channel 1 gives "A01", channel 100 gives "A100".
std::string Key(char letter, int channel) {
    char key[8];
    std::snprintf(key, sizeof key, "%c%02d", letter, channel);
    return key;
}

// Empty items keep their place: "1.2", "" and "1.4" become "1.2||1.4", so an item's position still
// tells which sample it came from.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += '|';
        out += items[i];
    }
    return out;
}

// Channel fields of a run of samples, one "|" item per sample. Items must not hold "|" themselves.
bool AppendSampleFields(std::vector<FrameField>& fields, const std::vector<const LoggerReading*>& samples) {
    const LoggerReading& first = *samples.front();
    bool clean = true;
    auto column = [&](auto pick) {
        std::vector<std::string> items;
        for (const LoggerReading* s : samples) {
            items.push_back(pick(*s));
            // BuildFrame lets "|" through in channel fields, so a stray one has to be caught here;
            // otherwise it would shift all later samples of that channel by one place.
            clean = clean && items.back().find('|') == std::string::npos;
        }
        return items;
    };
    for (std::size_t n = 0; n < first.analog.size(); ++n) {
        auto items =
            column([n](const LoggerReading& r) { return n < r.analog.size() ? r.analog[n] : std::string(); });
        fields.emplace_back(Key('A', static_cast<int>(n + 1)), Join(items));
    }
    for (std::size_t n = 0; n < first.pulse.size(); ++n) {
        auto items =
            column([n](const LoggerReading& r) { return n < r.pulse.size() ? r.pulse[n] : std::string(); });
        fields.emplace_back(Key('P', static_cast<int>(n + 1)), Join(items));
    }
    if (!first.digital.empty())
        fields.emplace_back("K01", Join(column([](const LoggerReading& r) { return r.digital; })));
    if (!first.relays.empty())
        fields.emplace_back("O01", Join(column([](const LoggerReading& r) { return r.relays; })));
    return clean;
}

} // namespace

bool IsValidDeviceId(const std::string& id) {
    if (id.size() != 6)
        return false;
    for (char c : id)
        if (!IsAlnum(c))
            return false;
    return true;
}

bool IsValidCode(const std::string& code) {
    return code.size() == 3 && IsDigit(code[0]) && IsDigit(code[1]) && IsDigit(code[2]);
}

bool IsValidChannelValue(const std::string& value) {
    return IsPrintableWithout(value, ";#:|,");
}

std::string BuildFrame(const std::string& kind, const std::string& deviceId, const std::string& code,
                       const std::vector<FrameField>& fields) {
    // The size test comes first so that the three index reads stay in range.
    if (kind.size() != 3 || kind[0] != 'S' || kind[1] != 'T' || kind[2] < 'A' || kind[2] > 'Z')
        return std::string();
    if (!IsValidDeviceId(deviceId) || !IsValidCode(code))
        return std::string();
    std::string frame = "#" + kind + ":" + deviceId + "," + code + ";";
    for (const auto& [key, value] : fields) {
        if (!IsValidKey(key))
            return std::string();
        // The time may carry ":" and blanks; "|" only belongs to sample lists of channel fields.
        const char* banned = key == "TM"                                 ? ";#|,"
                             : (key.empty() || key == "T" || key == "D") ? ";#:|,"
                                                                         : ";#:,";
        // A keyed field may be empty and comes out as "A01:;", but a bare item with no text would
        // leave only a stray ";" and fails the whole frame.
        if (!IsPrintableWithout(value, banned) || (key.empty() && value.empty()))
            return std::string();
        if (!key.empty())
            frame += key + ":";
        frame += value + ";";
    }
    return frame + "#";
}

// The form number is also the length of the text it produces. Only the two dashed forms keep the
// century; the digit forms cut 2024 to "24".
std::string FormatFrameTime(const FrameTime& t, int form) {
    if (!t.IsValid())
        return std::string();
    char text[32];
    int yy = t.year % 100;
    switch (form) {
    case 10:
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d", yy, t.month, t.day, t.hour, t.minute);
        break;
    case 12:
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", yy, t.month, t.day, t.hour, t.minute,
                      t.second);
        break;
    case 16:
        std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d", t.day, t.month, t.year, t.hour,
                      t.minute);
        break;
    case 19:
        std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                      t.minute, t.second);
        break;
    default:
        return std::string();
    }
    return text;
}

bool ParseFrameTime(const std::string& text, FrameTime& time) {
    if (text.size() != 10 && text.size() != 12)
        return false;
    // Digits are checked before any arithmetic, because the two-digit reader below subtracts '0'
    // without looking.
    for (char c : text)
        if (!IsDigit(c))
            return false;
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    FrameTime t;
    // Two-digit years always land in 2000 to 2099, so "2405170930" reads as 17 May 2024, 09:30:00.
    t.year = 2000 + two(0);
    t.month = two(2);
    t.day = two(4);
    t.hour = two(6);
    t.minute = two(8);
    t.second = text.size() == 12 ? two(10) : 0;
    if (!t.IsValid())
        return false;
    // The caller's time is written only after every check has passed, so a failed parse leaves it
    // unchanged.
    time = t;
    return true;
}

std::string BuildLiveFrame(const std::string& kind, const std::string& deviceId, const std::string& code,
                           const FrameTime& time, int timeForm, const LoggerReading& reading) {
    std::string tm = FormatFrameTime(time, timeForm);
    // BuildFrame accepts an empty value under a key, so without this test a bad time would go out
    // as "TM:;".
    if (tm.empty())
        return std::string();
    std::vector<FrameField> fields{{"TM", tm}};
    if (!AppendSampleFields(fields, {&reading}))
        return std::string();
    return BuildFrame(kind, deviceId, code, fields);
}

std::string BuildBatchFrame(const std::string& deviceId, const std::string& code, const FrameTime& first,
                            int timeForm, int intervalCode, const std::vector<LoggerReading>& samples) {
    std::string tm = FormatFrameTime(first, timeForm);
    // The empty test also protects AppendSampleFields, which reads the first sample
    // unconditionally.
    if (tm.empty() || samples.empty())
        return std::string();
    std::vector<FrameField> fields{
        {"T", std::to_string(samples.size())}, {"D", std::to_string(intervalCode)}, {"TM", tm}};
    // The pointers refer to the caller's samples and are used only within this call, so no reading
    // is copied to build the list.
    std::vector<const LoggerReading*> refs;
    for (const auto& s : samples)
        refs.push_back(&s);
    if (!AppendSampleFields(fields, refs))
        return std::string();
    return BuildFrame("STB", deviceId, code, fields);
}

std::string BuildRecordFrame(const std::string& deviceId, const std::string& code, int intervalCode,
                             const std::vector<StoredRecord>& records) {
    if (records.empty())
        return std::string();
    // Only the first record's time is sent; the times of later records do not appear in the frame.
    std::string tm = FormatFrameTime(records.front().time, 10);
    if (tm.empty())
        return std::string();
    std::vector<FrameField> fields{
        {"TM", tm}, {"T", std::to_string(records.size())}, {"D", std::to_string(intervalCode)}};
    std::vector<const LoggerReading*> refs;
    for (const auto& r : records)
        refs.push_back(&r.reading);
    if (!AppendSampleFields(fields, refs))
        return std::string();
    return BuildFrame("STD", deviceId, code, fields);
}

std::string BuildRelaySuccess(const std::string& deviceId, const std::string& code,
                              const std::string& relays) {
    // The empty key makes the closing text a bare item: relays "1000" on 123456 with code 001 give
    // "#STS:123456,001;O:1000;Set success!;#".
    return BuildFrame("STS", deviceId, code, {{"O", relays}, {"", "Set success!"}});
}

} // namespace loggersim
