// A Fenwit logger on the serial link: the Kelmar command set on a four-channel, two-relay unit
// whose analog slots AD01-AD04 carry the channel codes of one of six input profiles.
#pragma once

#include "tools/loggersim/KelmarSerialLogger.h"

namespace loggersim {

class FenwitSerialLogger : public KelmarSerialLogger {
public:
    FenwitSerialLogger();
    ~FenwitSerialLogger() override;

    // Puts the channel codes of profile 0-5 into AD01-AD04; false for another number.
    bool SetProfile(int profile);
    // The profile that AD01-AD04 match, or -2 when they match none.
    int Profile() const;

    // Answers one whole command as it would over the serial link (the network module's command
    // sessions hand their commands here).
    std::string AnswerCommand(const std::string& command);

protected:
    void LoadDefaults() override;
    // The profile step resets a digital input with its mode alone ("DI01:0"): the delay then
    // goes back to 0000.
    std::string Answer(const std::string& command) override;
};

} // namespace loggersim
