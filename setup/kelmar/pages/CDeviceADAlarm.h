// The analog alarm texts (held: built and routed, never shown): for A01-A11 the message sent on
// a high and on a low alert, and the one sent when a channel is back to normal.
#pragma once

#include "setup/kelmar/pages/CAlarmTextPage.h"

inline constexpr int IDC_ADALARM_RESUME_SET = 1264;
inline constexpr int IDC_ADALARM_RESUME = 1048;
inline constexpr int IDC_ADALARM_RESUME_READ = 1265;

class CDeviceADAlarm : public CAlarmTextPage {
    Q_OBJECT
public:
    enum : int { IDD = 144 };
    static int HighEdit(int row) { return 1026 + row; }
    static int LowEdit(int row) { return 1037 + row; }
    static int HighSet(int row) { return 1220 + row; }
    static int LowSet(int row) { return 1231 + row; }
    static int HighRead(int row) { return 1242 + row; }
    static int LowRead(int row) { return 1253 + row; }

    explicit CDeviceADAlarm(plat::Window* mainWindow, QWidget* parent = nullptr);

    void SendAlertHighText(int row);
    void SendAlertLowText(int row);
    void SendResumeText();
    void ReadAlertHighText(int row);
    void ReadAlertLowText(int row);
    void ReadResumeText();
    void ParseAlertHighTextReply(const std::string& reply);
    void ParseAlertLowTextReply(const std::string& reply);
    void ParseFtsReply(const std::string& reply);
};
