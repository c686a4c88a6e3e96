// The "Digital Channel" tab: the operation mode and alarm delay of the four digital inputs. The
// lists of IN02 to IN04 follow the input profile (contact or temperature inputs).
#pragma once

#include "setup/common/CSetupPage.h"

#include <string>

class CDeviceSetup;

struct DigitalRow {
    int setButton, label, mode, delay;
};
inline constexpr DigitalRow DigitalRows[4] = {
    {1109, 1307, 1111, 1353}, {1110, 1308, 1112, 1354}, {1113, 1309, 1114, 1355}, {1115, 1310, 1116, 1356}};

class CDevicePulse : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 142 };
    enum class InputKind { PowerInput, Contact, Temperature, None };

    // Settings leave through the general settings page's one-command batch.
    CDevicePulse(CDeviceSetup* setupPage, QWidget* parent = nullptr);

    void FillInputModeLists();
    void ClearPage();
    void ParseInputReply(const std::string& reply);
    void SendInputSetting(int input);
    void NormaliseAlarmDelay(int input);

    // What input 0 to 3 is under a profile.
    static InputKind KindOf(int input, int profile);

private:
    CDeviceSetup* m_setup;
    InputKind m_kinds[4] = {InputKind::PowerInput, InputKind::None, InputKind::None, InputKind::None};
};
