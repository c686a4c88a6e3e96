/*
 * Simulates the logger's state and its text commands. Answer checks the credential of a framed
 * command and hands the word to AnswerEnquiry, which builds group, status and record answers, or
 * to AnswerSetting, which checks a value and stores it. Most settings are key and value entries
 * that carry a group number, and a group answer lists those of its group. One mutex guards the
 * state: public accessors take it, while Answer, Find, SetEntry, IntervalSeconds and the methods
 * named Locked expect it to be held, as it cannot be taken twice.
 */
#include "tools/loggersim/KelmarSerialLogger.h"
#include "tools/loggersim/NetTypes.h"

#include "shared/util/Digits.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace loggersim {

namespace {

// Slots run from 0 to 43, with two digits in the commands.
constexpr int kAlarmSlots = 44;
constexpr std::size_t kMaxValue = 64;

// A text shorter than the prefix compares unequal, so no length test is needed.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The format must take exactly one int. Results longer than 31 characters are cut off.
std::string Format(const char* fmt, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Civil times are added as if they were UTC, so summer-time changes never shift a record.
bool ParseTime(const std::string& t, std::time_t& out) {
    // Takes yymmddHHMM, or the same with two digits of seconds. On this refusal `out` is left
    // untouched.
    if ((t.size() != 10 && t.size() != 12) || !AllDigits(t))
        return false;
    std::tm tm{};
    // tm_year counts from 1900, so "24" becomes 124, the year 2024.
    tm.tm_year = 100 + std::stoi(t.substr(0, 2));
    tm.tm_mon = std::stoi(t.substr(2, 2)) - 1;
    tm.tm_mday = std::stoi(t.substr(4, 2));
    tm.tm_hour = std::stoi(t.substr(6, 2));
    tm.tm_min = std::stoi(t.substr(8, 2));
    tm.tm_sec = t.size() == 12 ? std::stoi(t.substr(10, 2)) : 0;
    // The copy is needed because timegm rewrites its argument. For 240231 it turns month 1, day 31
    // into month 2, day 2, and the comparison with the copy then fails.
    const std::tm asked = tm;
    out = timegm(&tm);
    // timegm normalises 31 February into March; such a time is not valid.
    return tm.tm_mon == asked.tm_mon && tm.tm_mday == asked.tm_mday && tm.tm_hour == asked.tm_hour &&
           tm.tm_min == asked.tm_min && tm.tm_sec == asked.tm_sec;
}

// The counterpart of ParseTime: gmtime_r undoes timegm without bringing in a time zone.
std::string FormatTime(std::time_t t, bool withSeconds) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, withSeconds ? "%y%m%d%H%M%S" : "%y%m%d%H%M", &tm);
    return buf;
}

// The computer's local time as a civil time.
std::time_t LocalCivilNow() {
    // The local clock reading is put through timegm, so the result is not a true epoch time. It
    // fits only with the values ParseTime and FormatTime work with.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return timegm(&tm);
}

// Keeps empty fields and always returns at least one part: "a,,b" gives three, "" gives one empty
// part. The field counts checked in AnswerSetting rely on this.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// A value that would break the answer's "key:value;" layout or the command's framing.
bool PlainValue(const std::string& v) {
    // Empty values are refused too, as are those above 64 bytes.
    return !v.empty() && v.size() <= kMaxValue && v.find_first_of(";#\r\n") == std::string::npos;
}

// "word" is "<prefix><number>" with the number within [lo, hi], written with `digits` digits (0 = any).
bool IndexedWord(const std::string& word, const std::string& prefix, int lo, int hi, int digits, int& n) {
    // With prefix AD and two digits, "AD03" gives 3 while "AD3" is refused. At most three digits
    // are read, so stoi cannot overflow. `n` is written even when the number is out of range, so
    // it counts only after a true result.
    if (!StartsWith(word, prefix))
        return false;
    const std::string num = word.substr(prefix.size());
    if (!AllDigits(num) || num.size() > 3 || (digits > 0 && static_cast<int>(num.size()) != digits))
        return false;
    n = std::stoi(num);
    return n >= lo && n <= hi;
}

} // namespace

KelmarSerialLogger::KelmarSerialLogger() : KelmarSerialLogger(Shape{}) {}

// During this constructor the virtual LoadDefaults resolves to this class's own version; a derived
// class has to reset once more to get its defaults in.
KelmarSerialLogger::KelmarSerialLogger(const Shape& shape) : m_shape(shape) {
    std::lock_guard<std::mutex> lock(m_mutex);
    FactoryResetLocked();
    // A logger out of the box in a test bench: a station id of its own, model B.
    m_stationId = "123456";
    m_modelCode = '1';
}

KelmarSerialLogger::~KelmarSerialLogger() {
    Stop();
}

// Rebuilds the entries from nothing, so no changed setting survives and pointers from Find become
// invalid. The shape decides how many AD, DI, BTM, CTM, CO and TN entries there are. SetEntry
// changes only existing keys, so a setting left out here cannot be set later.
void KelmarSerialLogger::LoadDefaults() {
    m_entries.clear();
    Add(1, "SA", "1");
    Add(1, "DKS", "3");
    Add(1, "SD1", "02,0,0");
    Add(1, "SMAR", "001");
    Add(2, "ER", "000");
    // For n = 3 the value is "03,0,20.00,0.000,0002,10.00,5.000": seven fields, in the layout that
    // the AD setting checks.
    for (int n = 1; n <= m_shape.analogChannels; ++n)
        Add(3, Format("AD%02d", n), Format("%02d", n) + ",0,20.00,0.000,0002,10.00,5.000");
    for (int n = 1; n <= 8; ++n)
        Add(3, Format("INP%d", n), "00");
    for (int n = 1; n <= 4; ++n)
        Add(3, Format("DPS%d", n), "01");
    for (int n = 1; n <= 9; ++n)
        Add(4, Format("AIN%d", n), "20.00,4.000,0.000");
    for (int n = 1; n <= m_shape.inputs; ++n)
        Add(4, Format("DI%02d", n), "0,0000");
    for (int n = 1; n <= 4; ++n)
        Add(4, Format("LP%d", n), "00000000");
    for (int n = 1; n <= m_shape.relays; ++n) {
        Add(5, Format("BTM%d", n), "0000");
        Add(5, Format("CTM%d", n), "0000");
        // One digit for each analog channel and then each input: four of each give eight zeros.
        // This length is what a later CO setting must match.
        Add(5, Format("CO%d", n),
            std::string(static_cast<std::size_t>(m_shape.analogChannels + m_shape.inputs), '0'));
    }
    Add(6, "RS232B", "3,0,03");
    Add(6, "RS45B", "3,0,019");
    Add(6, "MR45X", "03");
    Add(6, "YB", "0");
    Add(6, "YV", "220.0");
    Add(6, "YA", "5.000");
    for (int n = 1; n <= 8; ++n)
        Add(6, Format("ZDAD%d", n), "001,00001,0,0");
    for (int n = 1; n <= 8; ++n)
        Add(6, Format("ZDPU%d", n), "001,00001,0,0");
    // The number fills eight digits, so sensor 2 reads 28FF4C0A00000002.
    for (int n = 1; n <= m_shape.sensors; ++n)
        Add(0, Format("TN%d", n), Format("28FF4C0A%08d", n));
    for (int n = 1; n <= 9; ++n)
        Add(8, Format("CPH%d", n), std::string(22, '0'));
}

// The caller holds m_mutex. Passwords return to the factory ones, so the next command may need
// another credential. Records, the clock offset, the station code and the access codes are not
// touched.
void KelmarSerialLogger::FactoryResetLocked() {
    LoadDefaults();
    m_stationId = "000000";
    m_enquiryPassword = FactoryEnquiryPassword;
    m_setupPassword = FactorySetupPassword;
    m_modelCode = '0'; // the tool writes the model code back after a reset
    m_alarmTexts.assign(kAlarmSlots, "");
    for (int s = 0; s < kAlarmSlots; ++s)
        m_alarmTexts[static_cast<std::size_t>(s)] = Format("Alarm message %02d", s);
    m_resumeText = "Back to normal";
    m_analog.assign(static_cast<std::size_t>(m_shape.analogChannels), "");
    // Gives each channel a reading of its own: 20.50, 21.50 and so on.
    for (int n = 0; n < m_shape.analogChannels; ++n)
        m_analog[static_cast<std::size_t>(n)] = Format("%d.50", 20 + n);
    m_pulse.assign(static_cast<std::size_t>(m_shape.pulseChannels), "0");
    m_inputs.assign(static_cast<std::size_t>(m_shape.inputs), '0');
    m_relays.assign(static_cast<std::size_t>(m_shape.relays), '0');
}

void KelmarSerialLogger::FactoryReset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    FactoryResetLocked();
}

// Exact match on the key, nullptr when there is none. The pointer leads into m_entries, so it may
// be used only under the lock and not across a reset.
KelmarSerialLogger::Entry* KelmarSerialLogger::Find(const std::string& key) {
    for (Entry& e : m_entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

const KelmarSerialLogger::Entry* KelmarSerialLogger::Find(const std::string& key) const {
    // Reuses the search above. The cast does no harm, as the search changes nothing and the result
    // is const again.
    return const_cast<KelmarSerialLogger*>(this)->Find(key);
}

// ---- accessors ----

std::string KelmarSerialLogger::StationId() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stationId;
}
// Stored as given, whereas the ST command insists on six digits.
void KelmarSerialLogger::SetStationId(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stationId = id;
}
std::string KelmarSerialLogger::StationCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stationCode;
}
void KelmarSerialLogger::SetStationCode(const std::string& code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stationCode = code;
}
std::string KelmarSerialLogger::EnquiryPassword() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enquiryPassword;
}
std::string KelmarSerialLogger::SetupPassword() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setupPassword;
}
void KelmarSerialLogger::SetPasswords(const std::string& enquiry, const std::string& setup) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enquiryPassword = enquiry;
    m_setupPassword = setup;
}
void KelmarSerialLogger::SetAccessCodes(const std::string& enquiry, const std::string& setup) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enquiryCode = enquiry;
    m_setupCode = setup;
}
char KelmarSerialLogger::ModelCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_modelCode;
}
void KelmarSerialLogger::SetModelCode(char code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modelCode = code;
}
void KelmarSerialLogger::SetRejectAllCredentials(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rejectAll = on;
}
// An unknown key gives an empty string.
std::string KelmarSerialLogger::Setting(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* e = Find(key);
    return e ? e->value : std::string();
}
bool KelmarSerialLogger::SetSetting(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return SetEntry(key, value);
}
// The clock is kept as an offset from the computer's time, so it runs on by itself after being
// set.
std::string KelmarSerialLogger::ClockLocked(bool withSeconds) const {
    return FormatTime(LocalCivilNow() + m_clockOffset, withSeconds);
}
std::string KelmarSerialLogger::Clock(bool withSeconds) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ClockLocked(withSeconds);
}
// A time that does not parse leaves the clock alone. One that lies ten minutes ahead of the
// computer gives an offset of 600.
void KelmarSerialLogger::SetClock(const std::string& yymmddHHMM) {
    std::time_t t;
    if (!ParseTime(yymmddHHMM, t))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clockOffset = t - LocalCivilNow();
}
void KelmarSerialLogger::SetFirmwareText(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmware = text;
}
// A slot outside 0-43 reads as empty, and SetAlarmText ignores it.
std::string KelmarSerialLogger::AlarmText(int slot) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return slot >= 0 && slot < kAlarmSlots ? m_alarmTexts[static_cast<std::size_t>(slot)] : std::string();
}
void KelmarSerialLogger::SetAlarmText(int slot, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot >= 0 && slot < kAlarmSlots)
        m_alarmTexts[static_cast<std::size_t>(slot)] = text;
}
// Channels count from 1 and the vector from 0. Channels the shape does not have are ignored.
void KelmarSerialLogger::SetAnalogValue(int channel, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel >= 1 && channel <= static_cast<int>(m_analog.size()))
        m_analog[static_cast<std::size_t>(channel - 1)] = value;
}
void KelmarSerialLogger::SetPulseValue(int channel, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (channel >= 1 && channel <= static_cast<int>(m_pulse.size()))
        m_pulse[static_cast<std::size_t>(channel - 1)] = value;
}
// Takes the states of all inputs at once, one character for each, and does not compare their
// number with the shape.
void KelmarSerialLogger::SetInputs(const std::string& states) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inputs = states;
}
std::string KelmarSerialLogger::Relays() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_relays;
}
void KelmarSerialLogger::SetRelays(const std::string& states) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_relays = states;
}
void KelmarSerialLogger::AddRecord(const KelmarRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keeps the records sorted by time, which the binary search in RecordsAnswer needs. Times
    // written as yymmddHHMM sort as text in the order of time. A record with an equal time goes
    // after those already there.
    const auto at =
        std::upper_bound(m_records.begin(), m_records.end(), record,
                         [](const KelmarRecord& a, const KelmarRecord& b) { return a.time < b.time; });
    m_records.insert(at, record);
}
// Takes no lock itself, since AddRecords calls it with the lock held. The qualified name is needed
// because this member hides the free function. A missing or non-numeric SA gives 0.
int KelmarSerialLogger::IntervalSeconds() const {
    const Entry* sa = Find("SA");
    return sa && AllDigits(sa->value) ? loggersim::IntervalSeconds(std::stoi(sa->value)) : 0;
}
void KelmarSerialLogger::AddRecords(const std::string& firstTime, int count) {
    std::time_t t;
    if (!ParseTime(firstTime, t))
        return;
    int step;
    Shape shape;
    {
        // The lock ends with this block because AddRecord takes it again for each record below.
        std::lock_guard<std::mutex> lock(m_mutex);
        step = IntervalSeconds();
        shape = m_shape;
    }
    // An interval of 0 would put all records at the same time, so 300 seconds are used instead.
    if (step == 0)
        step = 300;
    // The values follow from the record and channel numbers, so a test can predict them: record 1,
    // channel 2 is 12.09, because (1 * 7 + 2) % 100 is 9. The single '1' among the inputs moves on
    // with each record; with four inputs, record 5 has it at index 1.
    for (int i = 0; i < count; ++i) {
        KelmarRecord r;
        r.time = FormatTime(t + static_cast<std::time_t>(i) * step, false);
        for (int n = 1; n <= shape.analogChannels; ++n)
            r.analog.push_back(Format("%d.", 10 + n) + Format("%02d", (i * 7 + n) % 100));
        for (int n = 1; n <= shape.pulseChannels; ++n)
            r.pulse.push_back(std::to_string(i * n));
        r.inputs.assign(static_cast<std::size_t>(shape.inputs), '0');
        r.relays.assign(static_cast<std::size_t>(shape.relays), '0');
        if (!r.inputs.empty())
            r.inputs[static_cast<std::size_t>(i) % r.inputs.size()] = '1';
        AddRecord(r);
    }
}
std::size_t KelmarSerialLogger::RecordCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.size();
}
std::string KelmarSerialLogger::GroupAnswer(int group) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return GroupAnswerLocked(group);
}
std::string KelmarSerialLogger::StatusFrame() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return StatusFrameLocked();
}

// ---- answers ----

std::string KelmarSerialLogger::Head(const std::string& kind) const {
    // Opens the framed answers, for example "#STC2:123456," followed by the station code and a
    // semicolon. The closing '#' is added by the callers.
    return "#" + kind + ":" + m_stationId + "," + m_stationCode + ";";
}

// Fields kept outside the entries come first, in groups 1, 2 and 9; the entries of the group
// follow in stored order. A group without either gives just the head and '#'.
std::string KelmarSerialLogger::GroupAnswerLocked(int group) const {
    std::string text = Head("STC" + std::to_string(group));
    if (group == 1) {
        text += std::string("DC:") + m_modelCode + ";";
        text += "TM:" + ClockLocked(false) + ";";
        text += "PS:" + m_enquiryPassword + "," + m_setupPassword + ";";
    } else if (group == 2) {
        // The network settings belong to the module, so a change made there by AT command shows up
        // here.
        const SerialWifiModule::Settings& m = ModuleSettingsLocked();
        text += "IP1:" + m.netProtocol + "," + m.netMode + "," + m.netPort + "," + m.netIp + ";";
    } else if (group == 9) {
        text += "FTS:" + m_resumeText + ";";
    }
    for (const Entry& e : m_entries)
        if (e.group == group)
            text += e.key + ":" + e.value + ";";
    return text + "#";
}

// Unlike group 1, the time here has seconds. Channels are numbered from 1, so the first default
// reading appears as "A01:20.50;".
std::string KelmarSerialLogger::StatusFrameLocked() const {
    std::string text = Head("STA") + "TM:" + ClockLocked(true) + ";";
    for (std::size_t i = 0; i < m_analog.size(); ++i)
        text += Format("A%02d:", static_cast<int>(i + 1)) + m_analog[i] + ";";
    for (std::size_t i = 0; i < m_pulse.size(); ++i)
        text += Format("P%02d:", static_cast<int>(i + 1)) + m_pulse[i] + ";";
    return text + "K01:" + m_inputs + ";O01:" + m_relays + ";#";
}

std::string KelmarSerialLogger::RecordsAnswer(const std::string& from, int count) const {
    // Finds the first record at or after `from`; the asked time need not exist itself. Past the
    // last record there is only the plain text, without a frame.
    const auto first =
        std::lower_bound(m_records.begin(), m_records.end(), from,
                         [](const KelmarRecord& r, const std::string& t) { return r.time < t; });
    if (first == m_records.end())
        return "No record!";
    const Entry* sa = Find("SA");
    const int code = sa && AllDigits(sa->value) ? std::stoi(sa->value) : 0;
    const int step = loggersim::IntervalSeconds(code);
    // One frame holds records that lie one interval apart, as the reader reckons their times.
    std::vector<const KelmarRecord*> frame{&*first};
    std::time_t last;
    ParseTime(first->time, last);
    // Stops at `count` records, at the end, or at the first gap. With a step of 300, records at
    // 10:00, 10:05 and 10:15 give a frame of two. With a step of 0 the frame holds only the first
    // record.
    for (auto it = first + 1; it != m_records.end() && static_cast<int>(frame.size()) < count && step > 0;
         ++it) {
        std::time_t t;
        if (!ParseTime(it->time, t) || t != last + step)
            break;
        frame.push_back(&*it);
        last = t;
    }
    // T tells how many records really follow, which may be fewer than asked for. D carries the SA
    // code, not the seconds.
    std::string text = Head("STD") + "TM:" + first->time + ";T:" + std::to_string(frame.size()) +
                       ";D:" + std::to_string(step > 0 ? code : 0) + ";";
    // Writes one field for each channel with the values of all records in it, parted by '|':
    // "A01:11.01|11.08;".
    auto list = [&](const char* fmt, int channels, auto pick) {
        for (int n = 1; n <= channels; ++n) {
            text += Format(fmt, n);
            for (std::size_t i = 0; i < frame.size(); ++i)
                text += (i ? "|" : "") + pick(*frame[i], n);
            text += ";";
        }
    };
    // A record with fewer channels than the shape yields empty values, so the number of '|' stays
    // the same in each field.
    auto at = [](const std::vector<std::string>& v, int n) {
        return n <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(n - 1)] : std::string();
    };
    list("A%02d:", m_shape.analogChannels, [&](const KelmarRecord& r, int n) { return at(r.analog, n); });
    list("P%02d:", m_shape.pulseChannels, [&](const KelmarRecord& r, int n) { return at(r.pulse, n); });
    // The input and relay states are one text for each record, so each kind fills a single field,
    // K01 and O01.
    list("K%02d:", 1, [](const KelmarRecord& r, int) { return r.inputs; });
    list("O%02d:", 1, [](const KelmarRecord& r, int) { return r.relays; });
    return text + "#";
}

// Changes existing entries only and never adds one. That makes it the last check for settings that
// have no rule of their own.
bool KelmarSerialLogger::SetEntry(const std::string& key, const std::string& value) {
    Entry* e = Find(key);
    if (!e || !PlainValue(value))
        return false;
    e->value = value;
    return true;
}

std::string KelmarSerialLogger::SetResult(bool ok) const {
    return "#STS:" + m_stationId + (ok ? ",Set success!#" : ",Set fail!#");
}

std::string KelmarSerialLogger::Answer(const std::string& command) {
    // command: six-character credential, '#', word, '#'.
    const std::string credential = command.substr(0, 6);
    // Needs a command of at least eight characters with '#' at index 6 and at the end.
    // "123456#SA:3#" has 12 characters, so four are taken from index 7: "SA:3".
    const std::string word = command.substr(7, command.size() - 8);
    // Any word not listed here counts as a setting, even an unknown one, and so asks for the setup
    // credential.
    const bool enquiry = StartsWith(word, "CHEACK") || word == "STATUS" || word == "VAR" ||
                         StartsWith(word, "REDEEM") || StartsWith(word, "EMS:");
    // Each kind of command has two valid credentials, its access code and its password. The
    // enquiry pair does not open settings, nor the setup pair enquiries, unless the values are
    // equal.
    const bool accepted =
        !m_rejectAll && (enquiry ? credential == m_enquiryCode || credential == m_enquiryPassword
                                 : credential == m_setupCode || credential == m_setupPassword);
    if (!accepted)
        return "Password is error!";
    return enquiry ? AnswerEnquiry(word) : AnswerSetting(word);
}

std::string KelmarSerialLogger::AnswerEnquiry(const std::string& word) {
    int n = 0;
    // Groups 0-9 are accepted except 7, which fails like an unknown word.
    if (IndexedWord(word, "CHEACK", 0, 9, 1, n)) {
        if (n == 7)
            return "Command fail!";
        return GroupAnswerLocked(n);
    }
    if (word == "STATUS")
        return StatusFrameLocked();
    if (word == "VAR")
        return m_firmware;
    // "EMS:05" answers "05->" and the text of slot 5, without the usual frame.
    if (IndexedWord(word, "EMS:", 0, kAlarmSlots - 1, 2, n))
        return Format("%02d->", n) + m_alarmTexts[static_cast<std::size_t>(n)];
    if (StartsWith(word, "REDEEM")) {
        // Ten digits of time and two of count: 240101120012 asks for 12 records from 12:00 on 1
        // January 2024. A count of 00 is treated as 1.
        const std::string arg = word.substr(6);
        std::time_t t;
        if (arg.size() != 12 || !AllDigits(arg) || !ParseTime(arg.substr(0, 10), t))
            return "Command fail!";
        const int count = std::stoi(arg.substr(10));
        return RecordsAnswer(arg.substr(0, 10), count == 0 ? 1 : count);
    }
    return "Command fail!";
}

// Runs with m_mutex held. Names with rules of their own are checked first; what remains falls
// through to the plain store at the end.
std::string KelmarSerialLogger::AnswerSetting(const std::string& word) {
    if (word == "RESET") {
        // The Locked form is required here, as FactoryReset would take the mutex a second time.
        FactoryResetLocked();
        return "initialize succesed!";
    }
    if (word == "RSTWIF") {
        RestartModule();
        return SetResult(true);
    }
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos)
        return "Command fail!";
    // Only the first colon separates, so a text may contain more of them. `arg` is kept whole for
    // storing, and `args` serves the checks on single fields.
    const std::string name = word.substr(0, colon);
    const std::string arg = word.substr(colon + 1);
    const std::vector<std::string> args = Split(arg, ',');
    int n = 0;

    // The answer is built after the change, so it already carries the new id.
    if (name == "ST") {
        const bool ok = arg.size() == 6 && AllDigits(arg);
        if (ok)
            m_stationId = arg;
        return SetResult(ok);
    }
    if (name == "PS") {
        // Both passwords must be good before either is stored. They apply from the next command
        // on.
        const bool ok = args.size() == 2 && args[0].size() == 6 && args[1].size() == 6 && PlainValue(arg);
        if (ok) {
            m_enquiryPassword = args[0];
            m_setupPassword = args[1];
        }
        return SetResult(ok);
    }
    if (name == "TM") {
        // Does the same as SetClock, which cannot be called here because it takes the lock.
        std::time_t t;
        const bool ok = ParseTime(arg, t);
        if (ok)
            m_clockOffset = t - LocalCivilNow();
        return SetResult(ok);
    }
    if (name == "DC") {
        // The cast is needed because isalnum is undefined for negative char values.
        const bool ok = arg.size() == 1 && std::isalnum(static_cast<unsigned char>(arg[0]));
        if (ok)
            m_modelCode = arg[0];
        return SetResult(ok);
    }
    // Any width up to three digits is taken, so O1 and O01 mean the same relay.
    if (IndexedWord(name, "O", 1, m_shape.relays, 0, n)) {
        const bool ok = arg == "0" || arg == "1";
        if (ok)
            m_relays[static_cast<std::size_t>(n - 1)] = arg[0];
        return SetResult(ok);
    }
    if (IndexedWord(name, "SMS", 0, kAlarmSlots - 1, 2, n)) {
        // flag, two-digit length, text of that length (at most 45 bytes)
        const std::size_t second = arg.find(',', arg.find(',') + 1);
        bool ok =
            args.size() >= 3 && args[1].size() == 2 && AllDigits(args[1]) && second != std::string::npos;
        // The text starts after the second comma and may hold commas itself: "1,05,Hi, A" gives
        // "Hi, A", whose five bytes match the stated 05.
        const std::string text = ok ? arg.substr(second + 1) : "";
        // Only '#' is barred, since it would end the frame. Semicolons may stay, because alarm
        // texts are not sent in the "key:value;" layout.
        ok = ok && !text.empty() && text.size() <= 45 && text.size() == std::stoul(args[1]) &&
             text.find('#') == std::string::npos;
        if (ok)
            m_alarmTexts[static_cast<std::size_t>(n)] = text;
        return SetResult(ok);
    }
    if (name == "FTS") {
        // Two-digit length, comma, text, as in "14,Back to normal". Without a comma the text stays
        // empty and is refused. PlainValue also bars ';' here, as this text becomes a field of
        // group 9.
        const std::size_t comma = arg.find(',');
        const std::string len = arg.substr(0, comma);
        const std::string text = comma == std::string::npos ? "" : arg.substr(comma + 1);
        const bool ok = AllDigits(len) && len.size() == 2 && !text.empty() && text.size() <= 16 &&
                        text.size() == std::stoul(len) && PlainValue(text);
        if (ok)
            m_resumeText = text;
        return SetResult(ok);
    }
    if (name == "SA")
        return SetResult(arg.size() == 1 && arg[0] >= '0' && arg[0] <= '5' && SetEntry("SA", arg));
    if (name == "DKS")
        return SetResult(arg.size() == 1 && AllDigits(arg) && SetEntry("DKS", arg));
    // Three fields as in the default "02,0,0": two digits up to 12, then 0 or 1, then 0 to 2.
    if (name == "SD1") {
        const bool ok = args.size() == 3 && args[0].size() == 2 && AllDigits(args[0]) &&
                        std::stoi(args[0]) <= 12 && (args[1] == "0" || args[1] == "1") &&
                        (args[2] == "0" || args[2] == "1" || args[2] == "2");
        return SetResult(ok && SetEntry("SD1", arg));
    }
    if (name == "SMAR")
        return SetResult(AllDigits(arg) && arg.size() <= 3 && std::stoi(arg) <= 255 && SetEntry("SMAR", arg));
    // The Modbus port settings are answered as one field per port.
    if (name == "MR232B" || name == "MR232X") {
        // Two commands share the three fields of RS232B. From "3,0,03", MR232B:5,1 makes "5,1,03",
        // while MR232X:07 makes "3,0,07". The part not sent is taken from the stored value; an
        // empty `value` marks a bad argument.
        Entry* e = Find("RS232B");
        const std::vector<std::string> old = Split(e ? e->value : "3,0,03", ',');
        std::string value;
        if (name == "MR232B")
            value = args.size() == 2 ? args[0] + "," + args[1] + "," + (old.size() == 3 ? old[2] : "03") : "";
        else
            value =
                arg.size() == 2 && AllDigits(arg) && old.size() == 3 ? old[0] + "," + old[1] + "," + arg : "";
        return SetResult(!value.empty() && SetEntry("RS232B", value));
    }
    // The command and the stored entry have different names: MR485B is read back as RS45B, and
    // MR485X as MR45X.
    if (name == "MR485B")
        return SetResult(args.size() == 3 && SetEntry("RS45B", arg));
    if (name == "MR485X")
        return SetResult(SetEntry("MR45X", arg));
    // The field count is tested first, so the indexes after it are valid. The character check from
    // the third field on covers the delay as well, which must in addition be four digits.
    if (IndexedWord(name, "AD", 1, m_shape.analogChannels, 2, n)) {
        // a two-digit mapping, a one-digit mode, four values of up to six characters and a four-digit
        // delay (the codes' meanings differ between the model lines)
        const bool ok = args.size() == 7 && args[0].size() == 2 && AllDigits(args[0]) &&
                        std::stoi(args[0]) <= 19 && args[1].size() == 1 && args[1][0] >= '0' &&
                        args[1][0] <= '2' && args[4].size() == 4 && AllDigits(args[4]) &&
                        std::all_of(args.begin() + 2, args.end(), [](const std::string& v) {
                            return !v.empty() && v.size() <= 6 &&
                                   v.find_first_not_of("0123456789.-") == std::string::npos;
                        });
        return SetResult(ok && SetEntry(name, arg));
    }
    // One to six characters out of digits, dot and minus, such as 20.00.
    auto number = [](const std::string& v) {
        return !v.empty() && v.size() <= 6 && v.find_first_not_of("0123456789.-") == std::string::npos;
    };
    // The width must be exact and the number at most `high`. The widest use has eight digits,
    // which still fit an int.
    auto code = [](const std::string& v, int digits, int high) {
        return static_cast<int>(v.size()) == digits && AllDigits(v) && std::stoi(v) <= high;
    };
    if (IndexedWord(name, "AIN", 1, 9, 1, n))
        return SetResult(args.size() == 3 && std::all_of(args.begin(), args.end(), number) &&
                         SetEntry(name, arg));
    if (IndexedWord(name, "DPS", 1, 4, 1, n))
        return SetResult(code(arg, 2, 99) && SetEntry(name, arg));
    // The highest mode comes from the shape: where it is 5, "5,0010" passes and "6,0010" fails.
    if (IndexedWord(name, "DI", 1, m_shape.inputs, 2, n))
        return SetResult(args.size() == 2 && code(args[0], 1, m_shape.highestInputMode) &&
                         code(args[1], 4, 9999) && SetEntry(name, arg));
    if (IndexedWord(name, "INP", 1, 8, 1, n))
        return SetResult(code(arg, 2, 99) && SetEntry(name, arg));
    if (IndexedWord(name, "LP", 1, 4, 1, n))
        return SetResult(code(arg, 8, 99999999) && SetEntry(name, arg));
    // Three, five, one and one digits, as in the default "001,00001,0,0".
    if (IndexedWord(name, "ZDAD", 1, 8, 1, n) || IndexedWord(name, "ZDPU", 1, 8, 1, n))
        return SetResult(args.size() == 4 && code(args[0], 3, 999) && code(args[1], 5, 99999) &&
                         code(args[2], 1, 9) && code(args[3], 1, 9) && SetEntry(name, arg));
    if (IndexedWord(name, "BTM", 1, m_shape.relays, 1, n) ||
        IndexedWord(name, "CTM", 1, m_shape.relays, 1, n))
        return SetResult(code(arg, 4, 9999) && SetEntry(name, arg));
    // The stored value sets the length, so a setting must give a digit from 0 to 6 for each
    // channel and input of this unit.
    if (IndexedWord(name, "CO", 1, m_shape.relays, 1, n)) {
        const Entry* e = Find(name);
        const bool ok =
            e && arg.size() == e->value.size() && arg.find_first_not_of("0123456") == std::string::npos;
        return SetResult(ok && SetEntry(name, arg));
    }
    // Every other setting is stored under its own word and read back in its group.
    return SetResult(SetEntry(name, arg));
}

} // namespace loggersim
