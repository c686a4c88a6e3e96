/*
 * Checks the settings of one logger and generates its stored records. ValidateNetLogger goes
 * through the fields in a fixed order and returns the first reason found, so one call reports one
 * problem; the helpers above it judge a single text or reading. The same reading check serves the
 * live reading and each stored record. The INI parser and NetSimulator::Start both call it, so
 * loggers built in code meet the same rules.
 */
#include "tools/loggersim/NetLogger.h"

#include "tools/loggersim/NetFrame.h"

namespace loggersim {

namespace {

bool IsKind(const std::string& kind) {
    return kind.size() == 3 && kind[0] == 'S' && kind[1] == 'T' && kind[2] >= 'A' && kind[2] <= 'Z';
}

bool IsStates(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A password is the credential in front of the first "#" of a request.
bool IsPassword(const std::string& text) {
    // The rules follow the request parser: "#" ends the credential, blanks in front of a request
    // are skipped, and "@" could start an "@888" acknowledgement.
    if (text.empty())
        return false;
    for (char c : text)
        if (c == '#' || c == '@' || static_cast<unsigned char>(c) <= 0x20 ||
            static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

std::string CheckReading(const LoggerReading& r) {
    if (r.analog.size() > 28 || r.pulse.size() > 16 || r.digital.size() > 28 || r.relays.size() > 8)
        return "too many channels";
    for (const auto& v : r.analog)
        if (!IsValidChannelValue(v))
            return "analog value \"" + v + "\" holds a character a frame cannot carry";
    for (const auto& v : r.pulse)
        if (!IsValidChannelValue(v))
            return "pulse value \"" + v + "\" holds a character a frame cannot carry";
    if (!IsStates(r.digital) || !IsStates(r.relays))
        return "digital and relay states are digits";
    return std::string();
}

} // namespace

std::string ValidateNetLogger(const NetLogger& l) {
    if (!IsValidDeviceId(l.deviceId))
        return "device ID \"" + l.deviceId + "\" is not six letters or digits";
    if (!IsValidCode(l.code))
        return "code \"" + l.code + "\" is not three digits";
    if (!IsPassword(l.enquiryPassword) || !IsPassword(l.setupPassword))
        return "passwords must be printable, without blanks, \"#\" or \"@\"";
    // Access codes are optional, so unlike the passwords they may be empty.
    if ((!l.enquiryAccessCode.empty() && !IsPassword(l.enquiryAccessCode)) ||
        (!l.setupAccessCode.empty() && !IsPassword(l.setupAccessCode)))
        return "access codes must be printable, without blanks, \"#\" or \"@\"";
    if (std::string e = CheckReading(l.reading); !e.empty())
        return e;
    for (const auto& r : l.records) {
        if (!r.time.IsValid())
            return "a stored record has an impossible time";
        if (std::string e = CheckReading(r.reading); !e.empty())
            return "stored record: " + e;
    }
    if (l.timeForm != 10 && l.timeForm != 12 && l.timeForm != 16 && l.timeForm != 19)
        return "time form must be 10, 12, 16 or 19";
    if (!IsKind(l.liveKind) || !IsKind(l.statusKind))
        return "frame kinds are \"ST\" and a capital letter";
    // Target settings matter only when the logger sends by itself; a listen-only logger may keep
    // port 0.
    if (l.passive != NetProtocol::None && (l.targetPort == 0 || l.targetHost.empty()))
        return "a passive logger needs a target host and port";
    if (l.uploadIntervalMs < 0 || l.batchSamples < 1 || l.batchSamples > 999)
        return "upload interval or batch size out of range";
    if (l.slowMs < 0 || l.splitGapMs < 0 || l.idleTimeoutMs < 0)
        return "delays cannot be negative";
    return std::string();
}

std::vector<StoredRecord> MakeRecords(const FrameTime& first, int count, int intervalCode,
                                      const LoggerReading& reading) {
    std::vector<StoredRecord> records;
    // A code without an interval yields 0, which would put every record at the same time; 300
    // seconds are used instead.
    int step = IntervalSeconds(intervalCode);
    if (step == 0)
        step = 300;
    // Times are counted from first, not from the record before: with 300 seconds the third record
    // is 600 seconds later. The index is widened before multiplying so that long lists do not
    // overflow int.
    for (int k = 0; k < count; ++k)
        records.push_back({first.AddSeconds(static_cast<long long>(k) * step), reading});
    return records;
}

} // namespace loggersim
