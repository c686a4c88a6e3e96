/*
 * Turns the Kelmar simulator into a four-channel unit by giving it another shape and other
 * defaults. A profile is not stored anywhere: it exists only as the first two characters of
 * AD01-AD04, which SetProfile writes and Profile compares. The public methods take m_mutex, while
 * Answer and LoadDefaults run with it already held.
 */
#include "tools/loggersim/FenwitSerialLogger.h"

#include <cstdio>

namespace loggersim {

namespace {

// One row for each profile, one code for each slot AD01-AD04.
constexpr const char* kProfileCodes[6][4] = {{"01", "02", "04", "03"}, {"01", "02", "04", "05"},
                                             {"01", "04", "05", "03"}, {"01", "04", "05", "06"},
                                             {"04", "05", "06", "03"}, {"04", "05", "06", "07"}};

KelmarSerialLogger::Shape FenwitShape() {
    KelmarSerialLogger::Shape shape;
    shape.analogChannels = 4;
    shape.pulseChannels = 4;
    shape.inputs = 4;
    shape.relays = 2;
    shape.sensors = 4;
    shape.highestInputMode = 5;
    return shape;
}

std::string SlotKey(int n) {
    char key[8];
    std::snprintf(key, sizeof key, "AD%02d", n);
    return key;
}

} // namespace

FenwitSerialLogger::FenwitSerialLogger() : KelmarSerialLogger(FenwitShape()) {
    FactoryReset(); // the base built its defaults before this class could give its own
    // Must follow the reset, which sets the station id to 000000.
    SetStationId("654321");
    SetModelCode('0');
}

// Stops here, while this class's overrides still exist, and not only in the base destructor.
FenwitSerialLogger::~FenwitSerialLogger() {
    Stop();
}

// Profile 0 is the default: its code 04 replaces the base's 03 in AD03, for example, and the rest
// of the value stays.
void FenwitSerialLogger::LoadDefaults() {
    KelmarSerialLogger::LoadDefaults();
    for (int n = 1; n <= 4; ++n)
        if (Entry* e = Find(SlotKey(n)))
            e->value = std::string(kProfileCodes[0][n - 1]) + e->value.substr(2);
}

// "654321#DI01:0#" is passed on as "654321#DI01:0,0000#", the two-field form the base accepts.
std::string FenwitSerialLogger::Answer(const std::string& command) {
    // "<credential>#DInn:m#" with a one-digit mode
    if (command.size() == 14 && command.compare(6, 4, "#DI0") == 0 && command[11] == ':' &&
        command[12] >= '0' && command[12] <= '9' && command[13] == '#')
        return KelmarSerialLogger::Answer(command.substr(0, 13) + ",0000#");
    return KelmarSerialLogger::Answer(command);
}

std::string FenwitSerialLogger::AnswerCommand(const std::string& command) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The base's Answer cuts the command at fixed places, so the framing is checked first;
    // anything else gets an empty answer.
    if (command.size() < 8 || command[6] != '#' || command.back() != '#')
        return std::string();
    return Answer(command);
}

bool FenwitSerialLogger::SetProfile(int profile) {
    if (profile < 0 || profile > 5)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int n = 1; n <= 4; ++n)
        if (Entry* e = Find(SlotKey(n)))
            e->value = std::string(kProfileCodes[profile][n - 1]) + e->value.substr(2);
    return true;
}

int FenwitSerialLogger::Profile() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int p = 0; p < 6; ++p) {
        bool match = true;
        for (int n = 1; n <= 4 && match; ++n) {
            const Entry* e = Find(SlotKey(n));
            match = e && e->value.compare(0, 2, kProfileCodes[p][n - 1]) == 0;
        }
        if (match)
            return p;
    }
    return -2;
}

} // namespace loggersim
