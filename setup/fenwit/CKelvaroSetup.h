// Step 4 of the wizard: the device pages as eight tabs, with the "Read Parameters" buttons. Each
// tab's query batch is sent once per visit of the step; the batch runner hands the replies
// straight to the pages' parsers.
#pragma once

#include "setup/common/CSetupPage.h"

#include <array>
#include <functional>
#include <vector>

class CDataLog;
class CDeviceAnalog;
class CDeviceBatchSetup;
class CDeviceDataRecord;
class CDeviceOutRelay;
class CDevicePulse;
class CDeviceSensor;
class CDeviceSetup;
class CMyTableCtrlS;
struct BatchCommand;

inline constexpr int IDC_PAGES_TAB = 1028;
inline constexpr int IDC_PAGES_CHECK = 1274;
inline constexpr int IDC_PAGES_CLEAR = 1275;
inline constexpr int IDC_PAGES_STATUS = 1276;
inline constexpr int IDC_PAGES_VER = 1277;
inline constexpr int IDC_PAGES_BATCH = 1278;
inline constexpr int IDC_PAGES_INIT = 1279;
inline constexpr int IDC_PAGES_TITLE = 1316;
inline constexpr int IDC_PAGES_VERSION = 1319;

inline constexpr unsigned IDT_FIRST_QUERY = 1;

enum DevicePageTab : int {
    TAB_SETUP = 0,
    TAB_ANALOG = 1,
    TAB_DIGITAL = 2,
    TAB_RELAY = 3,
    TAB_SENSOR = 4,
    TAB_BATCH = 5,
    TAB_RECORD = 6,
    TAB_LOG = 7,
    TabCount = 8
};

class CKelvaroSetup : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 140 };

    explicit CKelvaroSetup(plat::Window* mainWindow, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnShowWindow(bool show);
    void OnTimer(unsigned id) override;
    void OnTcnSelchangeTab();
    void QueryCurrentPage(int tab);
    void ClearPage(int tab);
    // The analog map of the current profile and four reset digital inputs, after the reset.
    void QueueProfileDefaults(std::vector<BatchCommand>& batch);
    void ShowTab(int tab);

    void OnBnClickedCheck();
    void OnBnClickedClear();
    void OnBnClickedStatus();
    void OnBnClickedVer();
    void OnBnClickedBatch();
    void OnBnClickedInit();

    CMyTableCtrlS* Tabs() const { return m_tabs; }
    CDeviceSetup* SetupPage() const { return m_setup; }
    CDeviceAnalog* AnalogPage() const { return m_analog; }
    CDevicePulse* DigitalPage() const { return m_pulse; }
    CDeviceOutRelay* RelayPage() const { return m_relay; }
    CDeviceBatchSetup* BatchPage() const { return m_batch; }
    CDeviceDataRecord* RecordPage() const { return m_record; }
    CDeviceSensor* SensorPage() const { return m_sensor; }
    CDataLog* DataLog() const { return m_log; }
    QWidget* Page(int tab) const { return m_pages[static_cast<std::size_t>(tab)]; }
    bool Queried(int tab) const { return m_queried[static_cast<std::size_t>(tab)] != 0; }
    // Whether Ctrl is held (the keyboard's state; tests may answer).
    std::function<bool()> ctrlKeyDown;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    plat::Window* m_main;
    CMyTableCtrlS* m_tabs = nullptr;
    CDeviceSetup* m_setup = nullptr;
    CDeviceAnalog* m_analog = nullptr;
    CDevicePulse* m_pulse = nullptr;
    CDeviceOutRelay* m_relay = nullptr;
    CDeviceSensor* m_sensor = nullptr;
    CDeviceBatchSetup* m_batch = nullptr;
    CDeviceDataRecord* m_record = nullptr;
    CDataLog* m_log = nullptr;
    std::array<QWidget*, TabCount> m_pages{};
    std::array<unsigned char, TabCount> m_queried{};
    // The tab whose query waits for the running batch to end.
    int m_pendingQuery = -1;
};
