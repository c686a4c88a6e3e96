// The "Modbus Meter" tab: the meters the logger polls over RS232 and RS485 and the registers
// it maps onto its Modbus channels (eight floating-point, eight integer), and each port's line
// settings and command set.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <string>

inline constexpr int IDC_MB_232_SETUP = 1211;
inline constexpr int IDC_MB_232_BAUD = 1212;
inline constexpr int IDC_MB_232_PARITY = 1213;
inline constexpr int IDC_MB_232_SEND_COMMAND = 1214;
inline constexpr int IDC_MB_232_COMMAND = 1215;
inline constexpr int IDC_MB_485_SETUP = 1216;
inline constexpr int IDC_MB_485_BAUD = 1217;
inline constexpr int IDC_MB_485_PARITY = 1218;
inline constexpr int IDC_MB_485_DELAY = 1259;
inline constexpr int IDC_MB_485_SEND_COMMAND = 1220;
inline constexpr int IDC_MB_485_COMMAND = 1221;
inline constexpr int IDC_MB_TYPE = 1261;
inline constexpr int IDC_MB_SET_TYPE = 1269;
inline constexpr int IDC_MB_VOLTAGE = 1263;
inline constexpr int IDC_MB_SET_VOLTAGE = 1262;
inline constexpr int IDC_MB_CURRENT = 1265;
inline constexpr int IDC_MB_SET_CURRENT = 1264;

class CDeviceModbusMeter : public CDevicePage {
    Q_OBJECT
public:
    struct Row {
        int set, slave, address, type, meter;
    };
    // Floating-point rows (ZAD12-ZAD19), then integer rows (ZP05-ZP12).
    static Row FloatRow(int r) { return {1147 + 2 * r, 1026 + 2 * r, 1027 + 2 * r, 1148 + 2 * r, 1243 + r}; }
    static Row IntegerRow(int r) {
        return {1163 + 2 * r, 1042 + 2 * r, 1043 + 2 * r, 1164 + 2 * r, 1251 + r};
    }

    explicit CDeviceModbusMeter(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override { return true; }
    void FillLists();
    void ClearPage();
    void ParseModbusReply(const std::string& reply);
    void SendFloatRegister(int row);
    void SendIntegerRegister(int row);
    void SendRs232Setup();
    void SendRs232Command();
    void SendRs485Setup();
    void SendRs485Command();
    void SendTransducerType();
    void SendTransducerVoltage();
    void SendTransducerCurrent();
    void OnSelectRs485Baud();
    void NormaliseSlaveAddress(int editId);
    void NormaliseDataAddress(int editId);
    void NormaliseRs485Delay();
    void NormaliseTransducerValue(int editId);

private:
    void SendRegister(const Row& row, const char* word, int number, int id);
    // The chosen baud and parity codes of a port; false (and said) when one is missing.
    bool LineChoices(int baudId, int parityId, int& baud, int& parity);
    void SendPortCommand(int comboId, const char* word, int id);
    void NormaliseNumber(int editId, std::size_t width, long limit, const char* message);
    void SelectNumber(int comboId, const std::string& number);
};
