// The live view (template 129): a page of the main window's tab sheet holding ten user
// profiles, each shown in its own display mode (split screen, HMI page, chart graphics, data
// listing or none). Every parsed record reaches it in WM_LIVE_RECORD; it keeps the data of all
// ten profiles, raises alarms (pictures, ALARM.WAV, one e-mail text per record) and queues relay
// commands. Only the current profile is painted, at most every three seconds.
//
// Messages (all sent synchronously):
//   WM_LIVE_RECORD (0, const tagdatastruct*)     from the link threads; one record per call
//   WM_LIVE_RECORDS (0, const vector*)           the passive link's batches; answered 1
//   WM_LIVE_COMMAND (wParam, code in lParam)     from the main window and the page itself
//   WM_RELAY_RESULT (0, const RelayReplyPoint*)  from the relay sender on "Set success!"
//   WM_RELAY_FAILED (RelayFailure, point)        from the relay sender otherwise
//
// Timers: 0-8 a dragged pane follows the newest points again (20 s), 100 HMI refresh, 101 split
// screen refresh, 103 chart graphics refresh (3 s each), 104 alarm sound replay (1 s).
#pragma once

#include "client/charts/ChartWindow.h"
#include "client/charts/ViewPage.h"
#include "client/hmi/HmiPageEditor.h"
#include "client/live/CInforDlg.h"
#include "client/live/CWindProInfoDlg.h"
#include "client/live/LedCellConfig.h"
#include "client/live/LiveGlobals.h"
#include "client/records/ClientMessages.h"
#include "client/settings/CIniFile.h"
#include "platform/gdi/Rect.h"
#include "platform/system/WavePlayer.h"
#include "platform/ui/Window.h"
#include "shared/protocol/tagdatastruct.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CChartChInfoDisplay;
class CDrawChartEx;
class QPainter;
class ListingRowsModel;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
struct RelayReplyPoint;

namespace plat {
class Dc;
class ImageButton;
} // namespace plat

class CDrawElement;

class CLiveDataDlg : public ViewPage, public HmiPageHost {
    Q_OBJECT
public:
    enum : int {
        IDD = 129,
        IDC_SNAPSHOT = 1001,
        IDC_RESET = 1003,
        IDC_PROFILE_1 = 1024, // 1024-1027, then 1029-1034 (1028 is not used)
        IDC_LIVE_CHECK = 1037,
        IDC_SPLIT_STYLE = 1038,
        IDC_CLEAR_LIST = 1039,
        IDC_SELECT_ALL = 1045,
        IDC_LABEL = 1061,
        IDC_LISTING_TABLE = 1174,
        IDC_LISTING_DEVICES = 1175,
        IDC_LISTING_SELECTED = 1176,
        IDC_SPLIT_MODE = 1230, // the four mode buttons stay hidden
        IDC_HMI_MODE = 1231,
        IDC_HMI_BACKGROUND = 1232,
        IDC_HMI_ADD = 1233,
        IDC_HMI_MOVE = 1234,
        IDC_CHART = 1253,
        IDC_CHART_MODE = 1266,
        IDC_LIST_MODE = 1267,
        IDC_DISPLAY_MODE = 1277,
        IDC_LEGEND = 1285,
        IDC_ALARM_VOICE = 1294,
        IDC_CELL_SETTINGS = 1295,
    };
    static constexpr unsigned kHmiTimer = 100;
    static constexpr unsigned kSplitTimer = 101;
    static constexpr unsigned kChartTimer = 103;
    static constexpr unsigned kAlarmSoundTimer = 104;
    static constexpr unsigned kFollowMs = 20000;
    static constexpr int kBarHeight = 28;
    static constexpr int kLedColumnWidth = 40;

    explicit CLiveDataDlg(QWidget* parent = nullptr);
    ~CLiveDataDlg() override;

    bool OnInitDialog() override;
    // A page does not close on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
    void OnTimer(unsigned id) override;

    // The screen the layout is computed for; the top-level window's size by default (the main
    // window fills the screen). Set before the page is created.
    void SetScreenSize(const QSize& size) { m_screenOverride = size; }

    // ---- messages
    plat::LRESULT OnLiveCommand(plat::WPARAM wParam, plat::LPARAM lParam);
    // One record; a batch hand-over calls it once per record.
    void OnLiveRecord(const tagdatastruct& record);
    void OnRelayResult(const RelayReplyPoint& point);
    void OnRelayFailed(unsigned failure, const RelayReplyPoint& point);

    // ---- page and profiles
    void SelectProfile(int profile);
    void OnProfileButton(int profile);
    void UpdateProfileButtons(int selected);
    void SwitchToSplitScreen();
    void SwitchToHmiPage();
    void SwitchToChartGraphics();
    void SwitchToListing();
    int ReadChartMode(int profile);
    void WriteChartMode(int mode);
    void LayoutControls();
    void LayoutTopBar();
    bool HasPendingRelayCommand(const std::string& deviceId) const;

    // ---- display mode switching
    void ShowProfile(int profile);
    void LayoutProfileToolbar(int profile);
    void HideToolbarButtons();
    void HideEditorButtons();
    void ResetModeState(int mode);
    void RebuildProfiles(int runMode);
    void ReloadDisplayModes();
    void RefreshHmiElementNames(int source);

    // ---- split screen
    void LayoutPanes(int kind);
    void ReloadPanes();
    void ReadPageStyle();
    void ReadLedCellSettings(int profile, int row);
    void DeleteCellSetupFiles();
    void DrawLedRow(int state, int kind, plat::Dc& dc, int lampStyle, const plat::Rect& row);
    void RefreshSplitScreen();
    // Row k of the LED column, as painted (row 8 takes the remainder).
    plat::Rect LedRowRect(int row) const;
    // The pane area below the top bar and left of the LED column.
    plat::Rect PaneArea() const;
    // Where pane k was last laid out.
    const plat::Rect& PaneRect(int pane) const {
        return m_chartPanes[static_cast<std::size_t>(pane)].m_paneRect;
    }
    ChartWindow& Pane(int pane) { return m_chartPanes[static_cast<std::size_t>(pane)]; }

    // ---- intake and alarms
    void StartAlarmSound(int seconds);
    void PlayAlarmWave();
    void CloseAlarmWave();
    std::uint32_t QueryAlarmWave() const;

    // ---- clearing and chart graphics loading
    void ClearPaneData(int profile);
    void ClearElementData(int profile);
    void ClearChartSamples(int profile);
    void ClearChartChannels(int profile);
    void ClearAllProfileData();
    void DeselectAllListingDevices();
    void ResetListingSelection();
    void RemoveListingColumns();
    void ReloadChartGraphics();
    void LoadChartGraphicsSettings(int profile);
    void ReloadChartGraphicsSettings();
    void ResetChartGraphicsBlocks();
    void DeleteChartGraphicsFiles(const std::string& name);

    // ---- data listing
    void ShowListingControls(bool show);
    void InitListingColumns();
    void InitDirectListingColumns();
    void InitServerListingColumns();
    void InitListingDeviceColumns();
    void FillListingDeviceList();
    void AddListingRow(const tagdatastruct& record);
    // A person ticked or unticked the check box of device row `row`.
    void OnListingDeviceToggled(int row);
    void OnSelectAllDevices();
    void SelectListingDevice(int row, const std::string& deviceId);
    void DeselectListingDevice(int row);
    void RefreshListingSelectedBox();
    void AddListingId(const std::string& deviceId);
    void RemoveListingId(const std::string& deviceId);
    void ClearListingIds();
    void LoadListingSelection(int profile);
    ListingRowsModel& ListingRows() const { return *m_listingRows; }
    CDrawChartEx& Chart() const { return *m_chart; }
    CChartChInfoDisplay& Legend() const { return *m_legend; }
    QTableWidget* ListingDevices() const { return m_listingDevices; }

    // ---- toolbar
    void OnSnapshot();
    void OnReset();
    void OnLiveCheck();
    void StartLiveCheck();
    static bool HasWifiLiveCheckDevice();
    void OnSelectSplitStyle();
    void OnClearList();
    void OnSelectDisplayMode();
    void OnToggleAlarmVoice();
    void OnShowCellSettings();

    // ---- pointer (client coordinates)
    void OnMouseMove(const QPoint& point, bool leftButton) override;
    void OnLButtonDown(const QPoint& point) override;
    void OnLButtonUp(const QPoint& point) override;
    void OnLButtonDblClk(const QPoint& point) override;
    void OnRButtonDown(const QPoint& point) override;
    void OnRButtonDblClk(const QPoint& point) override;
    void DragPane(int x, int y);
    void EndChartDrag() override;

    // ---- HMI pages (the editor keeps the pages; the page shows them and feeds their elements)
    plat::Window& HmiWindow() override { return *this; }
    plat::Rect HmiPageRect() const override { return m_hmiPageRect; }
    HmiPageEditor& HmiEditor() { return m_hmiEditor; }
    HmiPages& Pages() { return m_hmiPages; }
    // The channel information pop-up of an element, at a point of the page.
    void OpenInfoPopup(CDrawElement& element, const QPoint& point);
    CInforDlg* InfoPopup() const { return m_infoPopup; }
    CWindProInfoDlg* WindInfoPopup() const { return m_windInfoPopup; }

    // ---- relay commands
    // The relay command dialog and its consequence for LED row `row` of the current profile.
    void RelayCommandOnLedRow(int row);

    // ---- what tests and the other Parts read
    int ProfileButtonPicture(int profile) const {
        return m_profileButtonPictures[static_cast<std::size_t>(profile)];
    }
    int AlarmVoicePictures() const { return m_alarmVoicePicture; }
    const std::string& AlarmVoiceTip() const { return m_alarmVoiceTip; }
    bool NewDataFlag() const { return m_newDataFlag != 0; }
    int HmiNewDataFlag() const { return m_hmiNewDataFlag; }
    bool PaneFollows(int pane) const { return m_paneFollow[static_cast<std::size_t>(pane)] != 0; }
    int SinglePane() const { return m_singlePane; }
    int ZoomedPane() const { return m_zoomedPane; }
    int ActivePane() const { return m_activePane; }
    const std::string& PaneTipText() const { return m_paneTipText; }
    const std::string& GraphicTipText() const { return m_graphicTipText; }
    const std::string& DefaultPageStyle() const { return m_defaultPageStyle; }
    const plat::Rect& LedColumn() const { return m_ledColumn; }
    int LedRowHeight() const { return m_ledRowHeight; }
    const plat::Rect& ToolbarSlot(int k) const { return m_toolbarSlots[static_cast<std::size_t>(k)]; }
    const plat::Rect& ChartFullRect() const { return m_chartFullRect; }
    const plat::Rect& ChartRect() const { return m_chartRect; }
    const plat::Rect& LegendRect() const { return m_legendRect; }
    const std::string& HmiBackgroundPath(int profile) const {
        return m_hmiPages[static_cast<std::size_t>(profile)].backgroundPath;
    }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }
    bool AlarmWaveOpen() const { return m_alarmWaveOpen != 0; }
    // The folder of the current page profile.
    static std::string ProfileFolder();
    // The profile button of profile p (0..9).
    static int ProfileButtonId(int profile) {
        return profile < 4 ? IDC_PROFILE_1 + profile : IDC_PROFILE_1 + 1 + profile;
    }

protected:
    void OnPaint(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    bool ScrollTrendChart(int dx) override;

private:
    void BuildControls();
    void SetButtonPictures(int id, int normal, int over, const QColor& transparent = Qt::black);
    void SetProfileButtonPicture(int profile, int picture, const QColor& transparent);
    void SetAlarmVoicePictures(int over, int normal, const QColor& transparent);
    void LeaveMode(int oldMode);
    void RedrawNow();
    void RedrawRect(const plat::Rect& rect);
    void PaintHmiPage(plat::Dc& dc);
    void PaintSplitScreen(plat::Dc& dc);
    void PaintPane(plat::Dc& dc, int pane);
    void MarkProfileAlarm(int profile);
    void SplitScreenIntake(int profile, const tagdatastruct& record, std::vector<std::string>& alarms);
    void HmiIntake(int profile, const tagdatastruct& record, std::vector<std::string>& alarms);
    bool HmiProfileInAlarm(int profile) const;
    void HmiRightClick(const QPoint& point);
    void RelayCommandOnLamps(const QPoint& point);
    void HmiRelayResult(int profile, const std::string& deviceId, const RelayReplyPoint& point,
                        const std::string& states);
    void HmiTooltip(const QPoint& point);
    void ChartGraphicsIntake(int profile, const tagdatastruct& record);
    void QueueAlarmMail(const tagdatastruct& record, const std::vector<std::string>& alarms);
    void ClearListingRows();
    void CheckDeviceRow(int row, bool checked);
    bool DeviceRowChecked(int row) const;
    int PaneAt(const QPoint& point, bool singleForZoom) const;
    int LedRowAt(const QPoint& point) const;
    std::string LedTipText(int row) const;
    void SetPaneTip(const std::string& tip);
    void SetGraphicTip(const std::string& tip);
    void PlaceChart(bool fillsPage);
    void ResetChartGraphicsBlock(int profile);
    void OpenChartGraphicsSetup();
    void AcknowledgePane(int pane);
    void OpenLedCellSetup(int row);
    void OpenChartCellSetup(int pane);
    bool QueueRelayCommand(const std::string& deviceId, const std::string& channelCode, int command);
    std::string ListingFile() const;

    // ---- controls
    std::array<plat::ImageButton*, 10> m_profileButtons{};
    QTableView* m_listingTable = nullptr;
    ListingRowsModel* m_listingRows = nullptr;
    QTableWidget* m_listingDevices = nullptr;
    CDrawChartEx* m_chart = nullptr;
    CChartChInfoDisplay* m_legend = nullptr;
    bool m_fillingDevices = false; // the page itself changes check boxes

    // ---- state
    std::array<int, 10> m_profileButtonPictures{};
    std::array<QRgb, 10> m_profileButtonKeys{}; // the colour keyed out of the picture shown
    int m_alarmVoicePicture = 201;
    std::string m_alarmVoiceTip = "Alarm Voice";
    // The HMI pages and their editor, before the window goes: the elements are its children.
    HmiPages m_hmiPages;
    HmiPageEditor m_hmiEditor{*this, m_hmiPages};
    QPointer<CInforDlg> m_infoPopup;
    QPointer<CWindProInfoDlg> m_windInfoPopup;
    std::string m_paneTipText;
    bool m_paneTipShown = false;
    std::string m_graphicTipText;
    bool m_graphicTipShown = false;
    std::array<ChartWindow, 9> m_chartPanes;
    int m_activePane = -1;
    int m_singlePane = 0;
    int m_zoomedPane = 0;
    std::array<std::uint8_t, 9> m_paneFollow{};
    plat::WavePlayer m_alarmWave;
    std::uint32_t m_alarmWaveLength = 0;
    std::uint32_t m_alarmWaveEnd = 0;
    std::uint8_t m_alarmWaveOpen = 0;
    bool m_toldNoSoundOutput = false;
    int m_ledRowHeight = 0;
    plat::Rect m_ledColumn;
    std::array<QImage, 15> m_ledBitmaps;
    std::uint8_t m_newDataFlag = 0;
    std::string m_defaultPageStyle = "2";
    CIniFile m_iniFile;
    plat::Rect m_hmiPageRect;
    int m_hmiNewDataFlag = 0;
    plat::Rect m_labelRect;
    std::array<plat::Rect, 8> m_toolbarSlots{};
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QSize m_screenOverride;
    plat::Rect m_chartFullRect;
    plat::Rect m_chartRect;
    plat::Rect m_legendRect;
    bool m_firstPaintDone = false;
    QRegion m_paintRegion; // what the paint in progress covers
};
