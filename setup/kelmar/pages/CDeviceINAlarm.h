// The input alarm texts (held: built and routed, never shown): for IN 01-IN 11 the message sent
// when an input closes and when it opens; input 1 is the power source (resume and loss).
#pragma once

#include "setup/kelmar/pages/CAlarmTextPage.h"

#include <string>

class CDeviceINAlarm : public CAlarmTextPage {
    Q_OBJECT
public:
    enum : int { IDD = 145 };
    static int OnSet(int row) { return row == 0 ? 1221 : 1222 + 3 * row; }
    static int OnEdit(int row) { return OnSet(row) + 1; }
    static int OnRead(int row) { return OnSet(row) + 2; }
    static int OffSet(int row) { return 1255 + 3 * row; }
    static int OffEdit(int row) { return OffSet(row) + 1; }
    static int OffRead(int row) { return OffSet(row) + 2; }

    explicit CDeviceINAlarm(plat::Window* mainWindow, QWidget* parent = nullptr);

    void SetModelName(const std::string& model) { m_modelName = model; }
    void ClearPage();
    void ShowRowsByModel();
    void SendAlertOnText(int row);
    void SendAlertOffText(int row);
    void ReadAlertOnText(int row);
    void ReadAlertOffText(int row);
    void ParseAlertOnTextReply(const std::string& reply);
    void ParseAlertOffTextReply(const std::string& reply);

private:
    std::string m_modelName;
};
