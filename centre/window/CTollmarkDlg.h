// The main window of the data centre: port and Connect, the lamp, the clock, the three lists
// of received frames (time, source, data), the data mode, the hex box, the log folder, and the
// command-sending controls that the window holds hidden. It only shows: the listener logs and
// answers on threads of its own, and the window takes what was logged at most ten times a
// second, keeping the newest DisplayedFrames frames in its lists.
#pragma once

#include "centre/listen/CentreListener.h"
#include "centre/window/CentreSettings.h"
#include "centre/window/DataCentre.h"
#include "centre/window/FrameBlocks.h"
#include "platform/ui/Window.h"

#include <QPixmap>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace centre {

class FrameList;

inline constexpr int IDC_LOCAL_IP = 1000;
inline constexpr int IDC_PORT = 1001;
inline constexpr int IDC_CONNECT = 1002;
inline constexpr int IDC_BUFFER_CLEAR = 1003;
inline constexpr int IDC_LIST_GROUP = 1005;
inline constexpr int IDC_LOG_PATH = 1006;
inline constexpr int IDC_SAVE_PATH = 1007;
inline constexpr int IDC_CLOCK = 1008;
inline constexpr int IDC_LAMP = 1009;
inline constexpr int IDC_DATA_LIST = 1010;
inline constexpr int IDC_TIME_LIST = 1011;
inline constexpr int IDC_SOURCE_LIST = 1012;
inline constexpr int IDC_DEST_IP = 1013;
inline constexpr int IDC_DEST_PORT = 1014;
inline constexpr int IDC_COMMAND = 1015;
inline constexpr int IDC_CLEAR_SEND_BUFFER = 1016;
inline constexpr int IDC_SEND = 1017;
inline constexpr int IDC_SEND_GPRS = 1018;
inline constexpr int IDC_SEND_HEX = 1019;
inline constexpr int IDC_GPRS_DATA = 1020;
inline constexpr int IDC_ETHERNET_DATA = 1021;
inline constexpr int IDC_HEX = 1022;
inline constexpr int IDC_SEND_GROUP = 1030; // label-less frame of the hidden send controls
// Under the lists: connections refused for want of descriptors, frames the log could not take.
inline constexpr int IDC_STATUS = 1031;

inline constexpr unsigned IDT_CLOCK = 0;
inline constexpr unsigned IDT_DISPLAY = 1; // takes what was logged, ten times a second at most
inline constexpr unsigned WM_SHOW_LAST_CLIENT = plat::WM_USER + 3;

class CTollmarkDlg : public plat::Dialog {
    Q_OBJECT
public:
    explicit CTollmarkDlg(QWidget* parent = nullptr);
    ~CTollmarkDlg() override;

    bool OnInitDialog() override;
    // Enter (also in the Port field) and Escape do nothing: only closing the window ends the
    // program, and with it every connection.
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(unsigned id) override;
    // The window menu's "&About Tollmere..." (command 16); 16 to 31 open the About box.
    static constexpr unsigned IDM_ABOUTBOX = 16;
    void OnSysCommand(unsigned id);

    // Tests: a fixed clock, and the loopback address in place of every interface.
    void SetClock(std::function<std::time_t()> clock);
    void SetBindAddressForTest(const std::string& address) {
        m_centre.Listener().SetBindAddress(address);
        m_centre.SetDataServiceBindAddress(address);
    }
    // The settings file's values with the command line's overrides; without a call before
    // OnInitDialog, the settings file of the program folder.
    void SetSettings(const CentreSettings& settings) {
        m_settings = settings;
        m_settingsGiven = true;
    }

    static QPixmap LampPixmap(bool listening);
    bool IsListening() const { return m_Listening; }
    const std::string& LogPath() const { return m_LogPath; }
    CentreListener& Listener() { return m_centre.Listener(); }
    DataCentre& Centre() { return m_centre; }
    FrameList* List(int id) const;
    static constexpr std::size_t DisplayedFrames = 10000;

    void OnBnClickedConnect();
    void OnBnClickedBufferClear();
    void OnBnClickedSavePath();
    void OnBnClickedGprsData();
    void OnBnClickedEthernetData();
    void OnBnClickedHex();
    void ShowLocalIp();
    bool StartListening();

    plat::LRESULT OnFrameReceived();
    plat::LRESULT OnFrameReceivedHex();
    void ShowFrame(const FrameMessage& message) {
        std::vector<FrameMessage> one{message};
        ShowFrames(one);
    }
    // Frames and dumps in arrival order, put at the top of the lists as one block each.
    void ShowFrames(std::vector<FrameMessage>& messages);
    // The same for the listener's batches (what the window takes), which it keeps while it
    // shows their frames; leaves `batches` empty.
    void ShowBatches(std::vector<std::unique_ptr<FrameBatch>>& batches);
    void InsertFrameLines(const std::string& time, const std::string& source, const std::string& data);
    void ShowLastClient();

    void OnEnChangeCommand();
    void OnBnClickedClearSendBuffer();
    void OnBnClickedSend();
    bool CheckSetCommand(const std::string& command);

protected:
    void OnClose() override;
    // The window menu of the title bar is the window manager's: the About entry is offered on a
    // right click in the window.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void FitToScreen();
    void SetLamp(bool listening);
    void DrainFrames();
    void ShowStatus();
    // A frame's block, or one of two lines in each list with these texts (a dump, lines put
    // in), at the top of the blocks; the lists are told with ShowTaken.
    void AddFrameBlock(std::time_t received, const SharedText& source, std::string_view data);
    void AddLinesBlock(std::string time, SharedText source, const std::string& data);
    FrameBlocks::Lines LineCounts() const;
    // Tells the lists what came on top since `before`; the oldest blocks past the limit leave.
    void ShowTaken(const FrameBlocks::Lines& before);

    FrameBlocks m_blocks; // before the lists, which show it
    DataCentre m_centre;
    CentreSettings m_settings;
    bool m_settingsGiven = false;
    std::function<std::time_t()> m_clock;
    std::string m_LogPath;
    bool m_Listening = false;
    int m_displayCount = 1;
    bool m_logFailureShown = false;
    std::chrono::steady_clock::time_point m_lastTake{};
    std::vector<std::unique_ptr<FrameBatch>> m_took; // the last take of the listener's frames
    int m_takeWidest = 0;                            // its widest data line
    std::atomic<bool> m_clientNoticePending{false};
    std::string m_status;
    std::string m_dataServiceError;
};

} // namespace centre
