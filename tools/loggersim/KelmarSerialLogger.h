// A Kelmar logger on the serial link: answers the setup tools' enquiries, settings and actions
// from a model of its settings, so that what is set reads back, and keeps stored records for
// record downloads. The Wi-Fi module behind it and the faults come from SerialLogger.
#pragma once

#include "tools/loggersim/SerialLogger.h"

#include <ctime>
#include <string>
#include <vector>

namespace loggersim {

// One stored sample; times are yymmddHHMM.
struct KelmarRecord {
    std::string time;
    std::vector<std::string> analog; // A01 ...
    std::vector<std::string> pulse;  // P01 ...
    std::string inputs;              // one character per digital input
    std::string relays;              // one character per relay
};

class KelmarSerialLogger : public SerialLogger {
public:
    // The protocol's fixed access codes; a logger also takes its own passwords of the same kind.
    static constexpr const char* DefaultEnquiryCode = "HKLNVE";
    static constexpr const char* DefaultSetupCode = "QWBTRF";
    static constexpr const char* FactoryEnquiryPassword = "471302";
    static constexpr const char* FactorySetupPassword = "520617";

    // The unit's channels and relays.
    struct Shape {
        int analogChannels = 11;
        int pulseChannels = 8;
        int inputs = 11;
        int relays = 4;
        int sensors = 8;
        int highestInputMode = 4; // a Fenwit unit also takes 5, its temperature sensor input
    };

    KelmarSerialLogger();
    ~KelmarSerialLogger() override;

    std::string StationId() const;
    void SetStationId(const std::string& id);
    std::string StationCode() const; // the three characters after the station id ("001")
    void SetStationCode(const std::string& code);
    std::string EnquiryPassword() const;
    std::string SetupPassword() const;
    void SetPasswords(const std::string& enquiry, const std::string& setup);
    void SetAccessCodes(const std::string& enquiry, const std::string& setup);
    char ModelCode() const; // '0' Kelmar-A, '1' Kelmar-B
    void SetModelCode(char code);
    // Refuse every credential, the fixed codes included ("Password is error!").
    void SetRejectAllCredentials(bool on);

    // A setting by the key its enquiry answer shows ("SA", "SD1", "AD03", "RS232B", ...). Empty for
    // a key the logger does not have.
    std::string Setting(const std::string& key) const;
    bool SetSetting(const std::string& key, const std::string& value);
    // The logger's clock, yymmddHHMM (yymmddHHMMSS with seconds).
    std::string Clock(bool withSeconds = false) const;
    void SetClock(const std::string& yymmddHHMM);
    void SetFirmwareText(const std::string& text);
    std::string AlarmText(int slot) const; // slots 0-43
    void SetAlarmText(int slot, const std::string& text);

    void SetAnalogValue(int channel, const std::string& value); // channel from 1
    void SetPulseValue(int channel, const std::string& value);
    void SetInputs(const std::string& states);
    std::string Relays() const;
    void SetRelays(const std::string& states);

    void AddRecord(const KelmarRecord& record); // kept in time order
    // `count` records from `firstTime` on, one logging interval apart, with made-up values.
    void AddRecords(const std::string& firstTime, int count);
    std::size_t RecordCount() const;

    // The texts the logger answers, for tests that compare.
    std::string GroupAnswer(int group) const;
    std::string StatusFrame() const;

    // Back to the factory state: station 000000, factory passwords, default settings.
    void FactoryReset();

protected:
    struct Entry {
        int group;
        std::string key;
        std::string value;
    };

    explicit KelmarSerialLogger(const Shape& shape);

    std::string Answer(const std::string& command) override;
    // Fills m_entries with the default settings (m_mutex held).
    virtual void LoadDefaults();
    Entry* Find(const std::string& key);
    const Entry* Find(const std::string& key) const;
    void Add(int group, const std::string& key, const std::string& value) {
        m_entries.push_back({group, key, value});
    }

    Shape m_shape;

private:
    std::string AnswerEnquiry(const std::string& word);
    std::string AnswerSetting(const std::string& word);
    std::string SetResult(bool ok) const;
    bool SetEntry(const std::string& key, const std::string& value);
    std::string Head(const std::string& kind) const;
    std::string GroupAnswerLocked(int group) const;
    std::string StatusFrameLocked() const;
    std::string RecordsAnswer(const std::string& from, int count) const;
    std::string ClockLocked(bool withSeconds) const;
    void FactoryResetLocked();
    int IntervalSeconds() const;

    std::string m_enquiryCode = DefaultEnquiryCode;
    std::string m_setupCode = DefaultSetupCode;
    std::string m_stationId = "123456";
    std::string m_stationCode = "001";
    std::string m_enquiryPassword = FactoryEnquiryPassword;
    std::string m_setupPassword = FactorySetupPassword;
    char m_modelCode = '1';
    bool m_rejectAll = false;
    std::time_t m_clockOffset = 0; // seconds between the logger's clock and the computer's
    std::string m_firmware = "Firmware V3.12 Build 230510";
    std::vector<Entry> m_entries;
    std::vector<std::string> m_alarmTexts;
    std::string m_resumeText;
    std::vector<std::string> m_analog;
    std::vector<std::string> m_pulse;
    std::string m_inputs;
    std::string m_relays;
    std::vector<KelmarRecord> m_records;
};

} // namespace loggersim
