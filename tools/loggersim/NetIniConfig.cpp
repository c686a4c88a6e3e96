/*
 * Turns settings text into a list of logger settings in two passes. The first pass cuts the text
 * into sections and keeps each key with its line number; the second applies the defaults and then
 * the section's own entries to a fresh logger, builds its stored records once its keys are known,
 * and validates the result. Values are checked singly while they are applied, and rules that join
 * several settings are left to ValidateNetLogger. The first failure ends the work with a reason,
 * and the caller's list is replaced only when the whole text was accepted.
 */
#include "tools/loggersim/NetIniConfig.h"

#include "tools/loggersim/NetFrame.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

namespace loggersim {

namespace {

// The second loop stops at a, so a text of blanks only gives an empty string. The casts are needed
// because std::isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The whole text must be one number: std::from_chars takes neither leading blanks nor "+", and
// comparing p with end refuses "12x". A number out of range is still left in value, so callers
// must look at the result first: "70000" as a port puts 70000 in value and returns false.
bool ToInt(const std::string& text, long long low, long long high, long long& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && value >= low && value <= high;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty())
        return items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        items.push_back(Trim(item));
    // std::getline yields nothing after a final comma, so the last empty item is added by hand:
    // "1,2," gives three items, while an empty text gives none.
    if (text.back() == ',')
        items.emplace_back();
    return items;
}

// Blanks are dropped first, so "01 FE" and "01FE" give the same two bytes. No digits at all
// succeeds with empty bytes, which is why the GarbageHex key also checks for that.
bool FromHex(const std::string& text, std::string& bytes) {
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        auto [p, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (ec != std::errc() || p != digits.data() + i + 2)
            return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

// Applies one key; empty when it was taken, else the reason.
std::string Apply(NetLogger& l, std::string& recordsSpec, const std::string& key, const std::string& value) {
    long long n = 0;
    // Keys match in any letter case, while the error for an unknown key quotes it as it was
    // written.
    const std::string k = Upper(key);
    if (k == "DEVICEID")
        l.deviceId = value;
    else if (k == "CODE")
        l.code = value;
    else if (k == "ENQUIRYPASSWORD")
        l.enquiryPassword = value;
    else if (k == "SETUPPASSWORD")
        l.setupPassword = value;
    else if (k == "ENQUIRYACCESSCODE")
        l.enquiryAccessCode = value;
    else if (k == "SETUPACCESSCODE")
        l.setupAccessCode = value;
    else if (k == "ANALOG")
        l.reading.analog = SplitList(value);
    else if (k == "PULSE")
        l.reading.pulse = SplitList(value);
    else if (k == "DIGITAL")
        l.reading.digital = value;
    else if (k == "RELAYS")
        l.reading.relays = value;
    else if (k == "INTERVALCODE") {
        if (!ToInt(value, 1, 5, n))
            return "IntervalCode is 1 to 5";
        l.intervalCode = static_cast<int>(n);
    } else if (k == "TIMEFORM") {
        // This is only a coarse range: 13 passes here and is refused later by ValidateNetLogger,
        // then reported with the section instead of the line.
        if (!ToInt(value, 10, 19, n))
            return "TimeForm is 10, 12, 16 or 19";
        l.timeForm = static_cast<int>(n);
    } else if (k == "RECORDS")
        recordsSpec = value;
    else if (k == "PASSIVE") {
        // An empty value counts as NONE, so a section can switch off a Passive set in the
        // defaults.
        std::string v = Upper(value);
        if (v == "TCP")
            l.passive = NetProtocol::Tcp;
        else if (v == "UDP")
            l.passive = NetProtocol::Udp;
        else if (v == "NONE" || v.empty())
            l.passive = NetProtocol::None;
        else
            return "Passive is TCP, UDP or NONE";
    } else if (k == "TARGETHOST")
        l.targetHost = value;
    else if (k == "TARGETPORT") {
        // 0 is accepted here because the port matters only for a passive logger; ValidateNetLogger
        // refuses it there.
        if (!ToInt(value, 0, 65535, n))
            return "TargetPort is 0 to 65535";
        l.targetPort = static_cast<uint16_t>(n);
    } else if (k == "INTERVALMS") {
        if (!ToInt(value, 0, 86400000, n))
            return "IntervalMs is 0 to 86400000";
        l.uploadIntervalMs = static_cast<int>(n);
    } else if (k == "UPLOAD") {
        std::string v = Upper(value);
        if (v == "LIVE")
            l.upload = UploadKind::Live;
        else if (v == "BATCH")
            l.upload = UploadKind::Batch;
        else
            return "Upload is LIVE or BATCH";
    } else if (k == "BATCHSAMPLES") {
        if (!ToInt(value, 1, 999, n))
            return "BatchSamples is 1 to 999";
        l.batchSamples = static_cast<int>(n);
    } else if (k == "LIVEKIND")
        l.liveKind = value;
    else if (k == "STATUSKIND")
        l.statusKind = value;
    else if (k == "LISTEN") {
        if (!ToInt(value, 0, 1, n))
            return "Listen is 0 or 1";
        l.listen = n == 1;
    } else if (k == "LISTENHOST")
        l.listenHost = value;
    else if (k == "LISTENPORT") {
        if (!ToInt(value, 0, 65535, n))
            return "ListenPort is 0 to 65535";
        l.listenPort = static_cast<uint16_t>(n);
    } else if (k == "IDLETIMEOUTMS") {
        if (!ToInt(value, 0, 86400000, n))
            return "IdleTimeoutMs is 0 to 86400000";
        l.idleTimeoutMs = static_cast<int>(n);
    } else if (k == "FAULT") {
        if (!ParseNetFault(value, l.fault))
            return "Fault is NONE, NOANSWER, SLOW, SPLIT, DOUBLE, GARBAGE or MUTE";
    } else if (k == "SLOWMS") {
        if (!ToInt(value, 0, 600000, n))
            return "SlowMs is 0 to 600000";
        l.slowMs = static_cast<int>(n);
    } else if (k == "SPLITGAPMS") {
        if (!ToInt(value, 0, 600000, n))
            return "SplitGapMs is 0 to 600000";
        l.splitGapMs = static_cast<int>(n);
    } else if (k == "GARBAGEHEX") {
        if (!FromHex(value, l.garbage) || l.garbage.empty())
            return "GarbageHex is pairs of hex digits";
    } else
        return "unknown key " + key;
    return std::string();
}

// "Records=<yymmddHHMM>,<count>": count records from that time on, one interval apart.
std::string BuildRecords(NetLogger& l, const std::string& recordsText) {
    // Runs after all keys were applied, since the records take the logger's final interval code
    // and reading; the Records line may therefore stand above them. "2401010000,3" gives three
    // records, the first at that time.
    if (recordsText.empty())
        return std::string();
    auto parts = SplitList(recordsText);
    FrameTime first;
    long long count = 0;
    if (parts.size() != 2 || !ParseFrameTime(parts[0], first) || !ToInt(parts[1], 0, 100000, count))
        return "Records is <yymmddHHMM>,<count>";
    l.records = MakeRecords(first, static_cast<int>(count), l.intervalCode, l.reading);
    return std::string();
}

} // namespace

// Text without a logger section succeeds with an empty list, and its default values are then never
// checked, as they are examined only when applied to a logger.
bool ParseNetLoggersIni(const std::string& text, std::vector<NetLogger>& loggers, std::string& error) {
    struct Section {
        std::string name;
        int line = 0;
        // In file order with the line of each entry, so that errors of the second pass can still
        // name it; when a key is repeated, the later one wins.
        std::vector<std::pair<int, std::pair<std::string, std::string>>> entries;
    };
    std::vector<Section> sections;
    Section defaults;
    Section* current = nullptr;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                error = "line " + std::to_string(lineNo) + ": section name without \"]\"";
                return false;
            }
            std::string name = Trim(line.substr(1, line.size() - 2));
            // Repeated [Defaults] sections add to one set, and they reach every logger even when
            // they stand below it.
            if (Upper(name) == "DEFAULTS") {
                current = &defaults;
            } else if (Upper(name).rfind("LOGGER", 0) == 0) {
                sections.push_back({name, lineNo, {}});
                // Growing the vector can move its sections, so the pointer is taken anew after
                // each push_back.
                current = &sections.back();
            } else {
                error = "line " + std::to_string(lineNo) + ": unknown section [" + name + "]";
                return false;
            }
            continue;
        }
        // Only the first "=" splits, so a value may hold more of them.
        std::size_t eq = line.find('=');
        if (eq == std::string::npos || !current) {
            error = "line " + std::to_string(lineNo) + ": expected key=value inside a section";
            return false;
        }
        current->entries.push_back({lineNo, {Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))}});
    }
    std::vector<NetLogger> result;
    for (const Section& section : sections) {
        NetLogger logger;
        std::string records;
        // Defaults first, so that the logger's own keys win.
        for (const Section* s : {static_cast<const Section*>(&defaults), &section}) {
            for (const auto& [at, kv] : s->entries) {
                if (std::string why = Apply(logger, records, kv.first, kv.second); !why.empty()) {
                    error = "line " + std::to_string(at) + ": " + why;
                    return false;
                }
            }
        }
        if (std::string why = BuildRecords(logger, records); !why.empty()) {
            error = "[" + section.name + "]: " + why;
            return false;
        }
        if (std::string why = ValidateNetLogger(logger); !why.empty()) {
            error = "[" + section.name + "]: " + why;
            return false;
        }
        result.push_back(std::move(logger));
    }
    loggers = std::move(result);
    return true;
}

// Binary mode keeps "\r" at line ends; Trim removes it in the parser.
bool LoadNetLoggersIni(const std::string& path, std::vector<NetLogger>& loggers, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ParseNetLoggersIni(text.str(), loggers, error);
}

} // namespace loggersim
