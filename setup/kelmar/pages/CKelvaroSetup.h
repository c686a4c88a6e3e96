// The device pages: one tab per page of the connected logger, the "Read Parameters" buttons,
// the enquiry of a tab when it is chosen, and the routing of every page-bound reply by command id
// and tab.
#pragma once

#include "setup/kelmar/pages/CDevicePage.h"

#include <functional>
#include <string>
#include <vector>

class CDataLog;
class CDeviceADAlarm;
class CDeviceAnalog;
class CDeviceAnalogIN;
class CDeviceBatchSetup;
class CDeviceDataRecord;
class CDeviceINAlarm;
class CDeviceModbusMeter;
class CDeviceOutRelay;
class CDevicePhone;
class CDevicePulse;
class CDeviceSensor;
class CDeviceSetup;
class CMyTableCtrlS;
struct KelmarPageHooks;

inline constexpr int IDC_PAGES_TAB = 1028;
inline constexpr int IDC_PAGES_CHECK = 1338;
inline constexpr int IDC_PAGES_CLEAR = 1339;
inline constexpr int IDC_PAGES_VER = 1340;
inline constexpr int IDC_PAGES_STATUS = 1341;
inline constexpr int IDC_PAGES_BATCH = 1342;
inline constexpr int IDC_PAGES_INIT = 1343;

extern std::string g_EnquiryCacheKey;

class CKelvaroSetup : public CDevicePage {
    Q_OBJECT
public:
    explicit CKelvaroSetup(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // The main window's wishes of the device pages.
    void RegisterHooks(KelmarPageHooks& hooks);

    void OnShowWindow();
    void QueryCurrentPage(int force);
    void ClearPage();
    plat::LRESULT OnPageReply(int id, const std::string& text);

    void OnBnClickedCheck();
    void OnBnClickedClear();
    void OnBnClickedVer();
    void OnBnClickedStatus();
    void OnBnClickedBatch();
    void OnBnClickedInit();

    // The connected logger's model and ID, for the pages that depend on them.
    void SetModelName(const std::string& model);
    void SetDeviceId(const std::string& id);
    const std::string& ModelName() const { return m_modelName; }
    // Every page emptied, as for a fresh logger behind the link.
    void ClearAllPages();
    // Shows tab `index` as the buttons do: no enquiry, the current tab unchanged.
    void ShowTab(int index);

    CMyTableCtrlS* Tabs() const { return m_tab; }
    int CurrentTab() const { return m_currentTab; }
    bool TenTabs() const;
    CDeviceSetup* GeneralPage() const { return m_general; }
    CDeviceAnalog* AnalogPage() const { return m_analog; }
    CDeviceAnalogIN* AnalogInputPage() const { return m_analogIn; }
    CDevicePulse* PulsePage() const { return m_pulse; }
    CDeviceOutRelay* RelayPage() const { return m_relay; }
    CDeviceModbusMeter* ModbusPage() const { return m_modbus; }
    CDeviceSensor* SensorPage() const { return m_sensor; }
    CDeviceDataRecord* RecordPage() const { return m_record; }
    CDeviceBatchSetup* BatchPage() const { return m_batch; }
    // Held: built and routed, never given a tab.
    CDeviceADAlarm* AnalogAlarmTextPage() const { return m_adAlarm; }
    CDeviceINAlarm* InputAlarmTextPage() const { return m_inAlarm; }
    CDevicePhone* PhonePage() const { return m_phone; }
    int DataRecordTab() const { return TenTabs() ? 7 : 6; }
    int BatchTab() const { return TenTabs() ? 8 : 7; }
    CDataLog* DataLog() const { return m_dataLog; }
    // Whether the Ctrl key is down, as "Init" asks it (tests answer for the keyboard).
    std::function<bool()> ctrlDown;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tab {
        const char* caption;
        QWidget* page;
    };
    std::vector<Tab> Layout() const;
    // The enquiry of a tab in the layout in force; false for a tab without one.
    bool TabEnquiry(int tab, int& id, std::string& text) const;
    void ClearTabPage(int tab);
    // Gives the batch page the connected logger; false when the logger is not in the book.
    bool PrepareBatchPage();

    CMyTableCtrlS* m_tab = nullptr;
    int m_currentTab = 0;
    std::string m_modelName;
    std::string m_deviceId;
    CDeviceSetup* m_general = nullptr;
    // Pages that other parts of the tool fill in.
    CDeviceAnalog* m_analog = nullptr;
    CDeviceAnalogIN* m_analogIn = nullptr;
    CDevicePulse* m_pulse = nullptr;
    CDeviceOutRelay* m_relay = nullptr;
    CDeviceModbusMeter* m_modbus = nullptr;
    CDeviceSensor* m_sensor = nullptr;
    CDeviceDataRecord* m_record = nullptr;
    CDeviceBatchSetup* m_batch = nullptr;
    CDeviceADAlarm* m_adAlarm = nullptr;
    CDeviceINAlarm* m_inAlarm = nullptr;
    CDevicePhone* m_phone = nullptr;
    CDataLog* m_dataLog = nullptr;
};
