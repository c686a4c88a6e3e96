// The "Digital/Pulse Channel" tab: the operation mode and alarm delay of the eleven digital
// inputs, the source of the eight pulse channels and the start values of the four pulse inputs.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

inline constexpr int DigitalInputs = 11;
inline constexpr int PulseChannels = 8;

class CDevicePulse : public CDevicePage {
    Q_OBJECT
public:
    struct InputRow {
        int set, mode, delay, label;
    };
    static const InputRow Inputs[DigitalInputs];
    static const int PulseButtons[PulseChannels];
    static const int PulseCombos[PulseChannels];
    static const int StartButtons[4]; // pulse inputs 1-4
    static const int StartEdits[4];

    explicit CDevicePulse(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override { return true; }
    void SetModelName(const std::string& model) { m_modelName = model; }
    void FillInputModeLists();
    void ClearPage();
    void ParsePulseModeReply(const std::string& reply);
    void ParseInputReply(const std::string& reply);
    void SendInputSetting(int input);
    void SendPulseMapping(int channel);
    void SendPulseStart(int pulseInput);
    void NormaliseAlarmDelay(int input);
    void OnKillFocusPulseStart(int pulseInput);

    // The list entries of an input's operation modes, and the code of each position.
    static std::vector<std::string> ModeEntries(int input);
    static int ModeCode(int input, int position);

private:
    std::string m_modelName;
};
