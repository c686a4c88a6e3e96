// The history view (template 134): the third page of the main window's tab sheet. For one of
// the ten user profiles at a time it shows the stored records that a query downloaded from the
// loggers or that the user imported from a .log file, by the profile's display mode: the nine
// chart panes (split screen), the trend chart with its legend (chart graphics) or the data list
// (data listing); in HMI mode and without a mode only a message.
//
// WM_HISTORY_COMMAND (sent synchronously, code in lParam):
//   0 (0)     the pane query's records are in the profile's record list: load the panes
//   1 (0)     reset all profiles (the start-up dialog closed with OK)
//   2 (0)     select the current profile again (the page is being shown)
//   3 (0)     a download ended: refresh the chart
//   4 (1/2)   load the data list from Tmp_Query.txt (1) or dataqs.xml (2)
//   5 (1/2)   load the trend chart from Tmp_Query.txt (1) or dataqs.xml (2)
//   7 (0)     rebuild the data list's columns for the run mode
// WM_DOWNLOAD_REPORT (lParam const std::string*): the loggers a download left unread, shown.
// It sends WM_HISTORY_DOWNLOAD (0, 1) to the main window to start a download, and in server run
// mode WM_CENTRE_REQUEST (18, const std::string*) to ask the data service instead.
#pragma once

#include "client/charts/ChartWindow.h"
#include "client/charts/ViewPage.h"
#include "client/records/ClientMessages.h"
#include "client/settings/CIniFile.h"
#include "platform/gdi/Rect.h"
#include "platform/ui/Window.h"

#include <QPoint>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QTableWidget;
class CChartChInfoDisplay;
class CHistorySetupDlg;
class CDrawChartEx;

namespace plat {
class Dc;
class ImageButton;
} // namespace plat

class CHistoryDataDlg : public ViewPage {
    Q_OBJECT
public:
    enum : int {
        IDD = 134,
        IDC_LIST = 1002,
        IDC_PROFILE_1 = 1024, // 1024-1027, then 1029-1034 (1028 is not used)
        IDC_LABEL = 1061,
        IDC_SNAPSHOT = 1229,
        IDC_QUERY = 1230,
        IDC_SELECT_CHART = 1231,
        IDC_EXPORT = 1232,
        IDC_IMPORT = 1233,
        IDC_LEGEND = 1286,
        IDC_CHART = 1287,
    };
    // The display modes of ProfileDisplayModes.
    enum Mode : int { ModeSplit = 0, ModeHmi = 1, ModeChart = 2, ModeListing = 3, ModeNone = 4 };
    static constexpr int kBarHeight = 28;

    explicit CHistoryDataDlg(QWidget* parent = nullptr);
    ~CHistoryDataDlg() override;

    bool OnInitDialog() override;
    // A page does not close on Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}

    // Where WM_HISTORY_DOWNLOAD goes (the main window). Not owned.
    void SetMainWindow(plat::Window* window) { m_mainWindow = window; }
    // The screen the layout is computed for; the top-level window's size by default (the main
    // window fills the screen). Set before the page is created.
    void SetScreenSize(const QSize& size) { m_screenOverride = size; }

    plat::LRESULT OnHistoryCommand(plat::WPARAM wParam, plat::LPARAM lParam);
    void OnDownloadReport(const std::string& text);

    // ---- the view
    void LayoutListAndChart();
    void LayoutToolbar();
    void SetProfileButtonImages(int profile);
    void OnProfileButton(int profile);
    void SelectProfile(int profile);
    void OnSelectChart();
    void ResetAllProfiles();
    // True when no download runs; otherwise says so.
    bool CheckHistoryIdle();
    void LayoutPanes(int kind);

    // ---- query
    void OnQuery();
    // The loggers the current profile names for a chart or listing query; false when none.
    bool CollectQueryIds(int mode, std::map<int, std::string>& ids);
    bool CollectChartQueryIds(std::map<int, std::string>& ids);
    bool CollectListingQueryIds(std::map<int, std::string>& ids);
    // Server run mode: the field mask of the channel codes a query needs (the six record fields
    // always), and the text of its values request for the loggers and the range.
    static std::string CentreFieldMask(const std::vector<std::string>& codes);
    static std::string CentreValuesText(const std::vector<std::string>& ids,
                                        const std::vector<std::string>& codes, const std::string& start,
                                        const std::string& end, int protocol);

    // ---- data list
    void BuildListColumns();
    void BuildDirectListColumns();
    void BuildServerListColumns();
    // Rows deleted, then the columns in order with their widths and one empty row.
    void InsertListColumns(const std::vector<std::string>& names,
                           const std::function<int(const std::string&)>& widthOf);
    void ClearListColumns();
    void LoadListFromQueryFile();
    // One row per line, each inserted at the top; `lines` is emptied afterwards.
    void FillListFromRecords(std::vector<std::string>& lines);
    void LoadListFromDataFile();
    void DeleteAllListRows();

    // ---- panes and chart
    // Fills the point lists of the panes that draw (pane style not 0): the styles are decided first.
    void LoadPaneRecords();
    void PreparePanes();
    // The nine panes' settings read and the style each draws with decided, as a paint will use it.
    void DecidePaneStyles();
    void LoadChartFromQueryFile();
    // Adds record lines to the current profile's chart series by its grouping.
    void FillChartFromRecords(const std::vector<std::string>& lines);
    void LoadChartFromDataFile();
    void LoadChartConfig(int profile);
    void RefreshChart();
    // Empties a profile's chart series of its grouping.
    void ClearChartSeries(int profile);

    // ---- files
    void OnExport();
    void OnImport();
    void OnSnapshot();

    // ---- pointer (client coordinates)
    void OnMouseMove(const QPoint& point, bool leftButton) override;
    void OnLButtonDown(const QPoint& point) override;
    void OnLButtonUp(const QPoint& point) override;
    void OnRButtonDown(const QPoint& point) override;
    void OnRButtonDblClk(const QPoint& point) override;
    void DragPane(int x, int y);

    // ---- what tests read
    static int ProfileButtonId(int profile) {
        return profile < 4 ? IDC_PROFILE_1 + profile : IDC_PROFILE_1 + 1 + profile;
    }
    int ProfileButtonPicture(int profile) const {
        return m_profileButtonPictures[static_cast<std::size_t>(profile)];
    }
    ChartWindow& Pane(int pane) { return m_panes[static_cast<std::size_t>(pane)]; }
    int PaneStyle(int profile) const { return m_paneStyle[static_cast<std::size_t>(profile)]; }
    int PaneStyleOfPane(int pane) const { return m_paneStyleOfPane[static_cast<std::size_t>(pane)]; }
    int ChartDrawStyle(int profile) const { return m_chartDrawStyle[static_cast<std::size_t>(profile)]; }
    int ZoomedPane() const { return m_zoomedPane; }
    int ActivePane() const { return m_activePane; }
    const std::string& TipText() const { return m_lastTip; }
    QTableWidget* List() const { return m_list; }
    CChartChInfoDisplay* Legend() const { return m_legend; }
    CDrawChartEx* Chart() const { return m_chart; }
    const plat::Rect& ToolbarRect(int k) const { return m_toolbarRects[static_cast<std::size_t>(k)]; }
    const plat::Rect& EnlargedChartRect() const { return m_enlargedChartRect; }
    const plat::Rect& NormalChartRect() const { return m_normalChartRect; }
    const plat::Rect& LegendRect() const { return m_legendRect; }
    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }

protected:
    void OnPaint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    bool ScrollTrendChart(int dx) override;

private:
    void BuildControls();
    void SetButtonPictures(int id, int in, int out, const QColor& transparent);
    // Export and import by the profile's mode: at their own toolbar places in chart graphics,
    // one place further right in data listing; hidden otherwise and in server run mode.
    void PlaceFileButtons(int profile);
    void RedrawNow();
    void PaintPanes(plat::Dc& dc);
    void PaintPane(plat::Dc& dc, int pane);
    // The shown pane under `point`; with `ignoreZoom` the page's grid counts even while one
    // pane is shown alone. -1 when none.
    int PaneAt(const QPoint& point, bool ignoreZoom) const;
    void SetTip(const std::string& tip);
    int PaneCountToQuery() const;
    // False, with the reason shown, while the link is stopped or a download runs.
    bool QueryCanStart();
    void QuerySplitScreen();
    void QueryDevices(int mode);
    // The time-range dialog as the query of a display mode opens it.
    void SetUpQueryDialog(CHistorySetupDlg& dialog, int mode) const;
    // What a counted pane of a pane query asks for.
    enum class PaneAsk { Nothing, Unsupported, Logger };
    // The pane query's choices taken: range, style and data analysis, the profile's records and
    // pane lists emptied, each counted pane's style set.
    void ApplyPaneQuery(const CHistorySetupDlg& dialog, const std::vector<PaneAsk>& asks);
    // The query of server run mode: the data service instead of the loggers.
    void QueryCentre(int mode);
    void ShowChartEnlarged(bool enlarged);
    bool SendDownload();
    std::vector<std::string> RowOfRecord(const std::string& line) const;

    plat::Window* m_mainWindow = nullptr;
    std::array<plat::ImageButton*, 10> m_profileButtons{};
    std::array<int, 10> m_profileButtonPictures{};
    QTableWidget* m_list = nullptr;
    CChartChInfoDisplay* m_legend = nullptr;
    CDrawChartEx* m_chart = nullptr;

    std::array<ChartWindow, 9> m_panes;
    std::string m_lastTip;
    bool m_tipShown = false;
    // Per profile: the style its panes draw with (101-103; 0 until queried), the trend chart's
    // draw style (0 line, 1 bar, 2 smooth curve).
    std::array<int, 10> m_paneStyle{};
    std::array<int, 10> m_chartDrawStyle{};
    // Per pane of the current profile: the profile's style, or 0 for a pane that cannot be shown.
    std::array<int, 9> m_paneStyleOfPane{};
    int m_zoomedPane = 0;
    int m_activePane = -1;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    QSize m_screenOverride;
    plat::Rect m_enlargedChartRect;
    plat::Rect m_normalChartRect;
    plat::Rect m_legendRect;
    std::array<plat::Rect, 5> m_toolbarRects{}; // query, snapshot, select chart, export, import
    bool m_firstPaint = true;
    CIniFile m_iniFile;
};
