// The phone alarm page (held: built and routed, never shown): for each alarm channel and each
// of the logger's eight alarm phones, whether an alarm goes to that phone by SMS, by a call,
// by both or not at all.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

class CListCtrl;
class CListCtrlComboBox;

inline constexpr int IDC_PHONE_STATUS = 1264;
inline constexpr int IDC_PHONE_DETAILS = 1265;
inline constexpr int IDC_PHONE_SEND = 1266;
inline constexpr int IDC_PHONE_CHOICE = 1267;
inline constexpr int IDC_PHONE_RESET = 1268;

class CDevicePhone : public CDevicePage {
    Q_OBJECT
public:
    enum : int { IDD = 150 };
    static constexpr int Channels = 22;
    static constexpr int Phones = 8;

    explicit CDevicePhone(plat::Window* mainWindow, QWidget* parent = nullptr);
    ~CDevicePhone() override;

    void SetModelName(const std::string& model) { m_modelName = model; }
    void ResetPhoneLists();
    void ParsePhones1To4Reply(const std::string& reply);
    void ParsePhones5To8Reply(const std::string& reply);
    void ParseCphReply(const std::string& reply);
    void OnSelectPhone();
    void OnClickDetails(const QPoint& point);
    void OnBnClickedSend();
    void OnBnClickedReset();

    CListCtrl* Status() const;
    CListCtrl* Details() const;
    CListCtrlComboBox* Editor() const { return m_editor; }

    // "None", "SMS", "Call", "Both" for '0' to '3'; empty for any other character.
    static std::string CellText(char digit);

private:
    void ParsePhones(const std::string& reply, int first, int last);
    int Rows() const { return m_modelName == "Kelmar-B" ? 16 : Channels; }

    std::string m_modelName;
    CListCtrlComboBox* m_editor = nullptr;
};
