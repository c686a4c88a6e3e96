// The history view: construction, initialisation, layout, the profile buttons and display
// modes, painting, the command message, the reset of all profiles and the pointer.
#include "client/history/CHistoryDataDlg.h"

#include "client/charts/CChangeChartDlg.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/charts/PaintChartWindow.h"
#include "client/history/HistoryGlobals.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"
#include "client/widgets/SplitPaneLayout.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

#include <mutex>

namespace {

const QColor kDark(40, 40, 40);
const QColor kKeyBlack(0, 0, 0);
const QColor kKeyRed(255, 0, 0);
const QColor kKeyWhite(255, 255, 255);

// One entry per toolbar button. `in` and `out` are bitmap resource ids, and `transparent` points
// at one of the key colours above, so those must outlive the table.
struct ToolbarButton {
    int id;
    int in;
    int out;
    const QColor* transparent;
    const char* tip;
};
// OnInitDialog gives each button its pictures and tip from here, and LayoutToolbar raises the same
// buttons. An id added here also needs its own OnCommand in BuildControls and a place in
// LayoutToolbar, since neither is derived from the table.
const ToolbarButton kToolbarButtons[] = {
    {CHistoryDataDlg::IDC_QUERY, 235, 234, &kKeyBlack, "Query History Data"},
    {CHistoryDataDlg::IDC_SNAPSHOT, 249, 248, &kKeyBlack, "Snapshot Capture"},
    {CHistoryDataDlg::IDC_SELECT_CHART, 516, 515, &kKeyBlack, "Select Chart"},
    {CHistoryDataDlg::IDC_IMPORT, 552, 549, &kKeyWhite, "Import data"},
    {CHistoryDataDlg::IDC_EXPORT, 550, 551, &kKeyWhite, "Export data"},
};

// Toolbar places, counted from the right edge: query, snapshot, select chart, export, import.
enum ToolbarPlace { PlaceQuery, PlaceSnapshot, PlaceSelectChart, PlaceExport, PlaceImport };

// Nine is the largest grid, three by three, so valid indexes into m_panes run from 0 to 8.
// PaneAt's -1 for "no pane" is turned away here too.
bool ValidPane(int pane) {
    return pane >= 0 && pane < 9;
}

} // namespace

CHistoryDataDlg::CHistoryDataDlg(QWidget* parent) : ViewPage(parent) {
    SetBackground(kDark);
    setMouseTracking(true);
    BuildControls();
    OnMessage(WM_HISTORY_COMMAND,
              [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT { return OnHistoryCommand(w, l); });
    // The message carries the address of a std::string, which is read during the call without a
    // null check. The sender must keep the string alive until the handler returns.
    OnMessage(WM_DOWNLOAD_REPORT, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        OnDownloadReport(*reinterpret_cast<const std::string*>(l));
        return 0;
    });
}

CHistoryDataDlg::~CHistoryDataDlg() {
    // The download thread may be waiting in a send to the view.
    ClosePort();
}

void CHistoryDataDlg::BuildControls() {
    for (int p = 0; p < 10; ++p) {
        // Profiles count from 0 in code and from 1 on screen, so profile 0 shows "1" and profile 9
        // shows "10". The handler captures `p` by value, as each button must keep its own number
        // after the loop moves on.
        m_profileButtons[static_cast<std::size_t>(p)] =
            AddControl(ProfileButtonId(p), new plat::ImageButton(QString::number(p + 1)));
        OnCommand(ProfileButtonId(p), [this, p] { OnProfileButton(p); });
    }
    // Created hidden and without pictures. OnInitDialog loads the pictures, and SelectProfile
    // shows those the profile's mode uses.
    for (const ToolbarButton& b : kToolbarButtons)
        AddControl(b.id, new plat::ImageButton)->hide();
    OnCommand(IDC_QUERY, [this] { OnQuery(); });
    OnCommand(IDC_SNAPSHOT, [this] { OnSnapshot(); });
    OnCommand(IDC_SELECT_CHART, [this] { OnSelectChart(); });
    OnCommand(IDC_IMPORT, [this] { OnImport(); });
    OnCommand(IDC_EXPORT, [this] { OnExport(); });

    auto* label = AddControl(IDC_LABEL, new QLabel);
    // A static text, as the chart and its legend below: the pointer over it is the view's.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 236, 0));
    label->setPalette(labelPalette);

    m_list = AddControl(IDC_LIST, new QTableWidget);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    // One line per record, as a report list shows it.
    m_list->setWordWrap(false);
    // A fixed row height taken from the list's font plus 6 pixels, so a font 16 pixels high gives
    // rows of 22.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->hide();
    m_legend = AddControl(IDC_LEGEND, new CChartChInfoDisplay);
    m_chart = AddControl(IDC_CHART, new CDrawChartEx);
    SetTrendChart(m_chart);
    // The view itself takes the pointer over the chart and its legend (drags, tips, clicks).
    for (QWidget* w : {static_cast<QWidget*>(m_legend), static_cast<QWidget*>(m_chart)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->hide();
    }
}

// Puts the view in its starting state. The screen size comes first because LayoutListAndChart
// divides it up, and the layout comes before SelectProfile because that may move the chart into
// one of the rectangles computed there.
bool CHistoryDataDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Corvane"));
    // The first usable size wins: an override, then the enclosing top-level window, then the
    // primary screen, then a fixed 942 by 609. When the view is itself the top-level window its
    // own size is passed over.
    const QSize screen = [this] {
        if (!m_screenOverride.isEmpty())
            return m_screenOverride;
        if (window() && window() != this && !window()->size().isEmpty())
            return window()->size();
        const QScreen* primary = QGuiApplication::primaryScreen();
        return primary ? primary->geometry().size() : QSize(942, 609);
    }();
    m_screenWidth = screen.width();
    m_screenHeight = screen.height();
    // Pointer state starts afresh: no pane zoomed, no drag held, no tip shown. With m_tipShown
    // false, the next SetTip goes through even for an empty text.
    m_zoomedPane = 0;
    m_paneDrag.held = false;
    EndChartDrag();
    m_tipShown = false;
    m_lastTip.clear();
    setToolTip(QString());
    for (const ToolbarButton& b : kToolbarButtons) {
        SetButtonPictures(b.id, b.in, b.out, *b.transparent);
        if (auto* button = ItemAs<plat::ImageButton>(b.id))
            button->SetTooltipText(QString::fromLatin1(b.tip));
    }
    // Only the value 1 means zoomed wherever these flags are tested, so -1 starts every profile
    // with its full grid.
    HistoryZoomFlags.fill(-1);
    m_chart->m_profileFlags.fill(0);
    m_list->hide();
    LayoutListAndChart();
    BuildListColumns();
    // Set before SelectProfile, which does not set it itself but ends in a repaint that reads it.
    CurrentHistoryProfile = 0;
    SelectProfile(0);
    return true;
}

// SetImages takes the `out` picture first and the `in` picture second, the reverse of the
// parameter order here. For the query button it gets 234, then 235.
void CHistoryDataDlg::SetButtonPictures(int id, int in, int out, const QColor& transparent) {
    if (auto* button = ItemAs<plat::ImageButton>(id))
        button->SetImages(plat::LoadBitmapResource(out), plat::LoadBitmapResource(in), transparent);
}

// ---------------------------------------------------------------- layout

void CHistoryDataDlg::LayoutListAndChart() {
    // Works from the stored screen size, not the widget's current size, so a resize does not move
    // the list, chart or legend. At 942 by 609 and scale 1, T is 28 and B is 529; the legend spans
    // x 2 to 188, the normal chart 190 to 940 and the enlarged chart 2 to 939.
    const int W = m_screenWidth, H = m_screenHeight;
    const double f = plat::g_LayoutScaleY;
    const int T = static_cast<int>(28 * f);
    const int B = H - static_cast<int>(80 * f);
    MoveItem(IDC_LIST, plat::Rect(5, T, W - 3, B).ToQRect());
    m_enlargedChartRect = plat::Rect(2, T, W - 3, B);
    m_normalChartRect = plat::Rect(W / 5 + 2, T, W - 2, B);
    m_legendRect = plat::Rect(2, T, W / 5, B);
    MoveItem(IDC_CHART, m_normalChartRect.ToQRect());
    MoveItem(IDC_LEGEND, m_legendRect.ToQRect());
}

void CHistoryDataDlg::LayoutToolbar() {
    const QRect client = rect();
    // R is left plus width because QRect::right() is one pixel less. The places below are counted
    // back from it: with R at 1000, query takes 960 to 1000, snapshot 920 to 960, and import, the
    // last, 800 to 840.
    const int L = client.left(), T = client.top(), R = client.left() + client.width();
    for (int i = 0; i < 10; ++i)
        MoveItem(ProfileButtonId(i), QRect(L + 40 * i, T, 40, kBarHeight));
    // Starts at 400, just past ten profile buttons of 40 pixels each, and runs to the right edge
    // beneath the toolbar buttons.
    MoveItem(IDC_LABEL, plat::Rect(L + 400, T, R, T + kBarHeight).ToQRect());
    for (int k = 0; k < 5; ++k)
        m_toolbarRects[static_cast<std::size_t>(k)] =
            plat::Rect(R - 40 * (k + 1), T, R - 40 * k, T + kBarHeight);
    MoveItem(IDC_QUERY, m_toolbarRects[PlaceQuery].ToQRect());
    MoveItem(IDC_SNAPSHOT, m_toolbarRects[PlaceSnapshot].ToQRect());
    MoveItem(IDC_SELECT_CHART, m_toolbarRects[PlaceSelectChart].ToQRect());
    // The file buttons' places depend on the mode shown.
    PlaceFileButtons(CurrentHistoryProfile);
    // The label lies under the buttons at its right end.
    for (const ToolbarButton& b : kToolbarButtons)
        Item(b.id)->raise();
}

void CHistoryDataDlg::resizeEvent(QResizeEvent* event) {
    plat::Dialog::resizeEvent(event);
    // The toolbar follows the widget's real width, so it is laid out again on each resize.
    LayoutToolbar();
}

void CHistoryDataDlg::PlaceFileButtons(int profile) {
    // Both are hidden first, so each early return below leaves them hidden: another run mode, a
    // profile outside 0 to 9, or a mode without file buttons.
    ShowItem(IDC_EXPORT, false);
    ShowItem(IDC_IMPORT, false);
    if (g_Settings.RunMode != 1 || profile < 0 || profile > 9)
        return;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(profile)];
    if (mode == ModeChart) {
        MoveItem(IDC_EXPORT, m_toolbarRects[PlaceExport].ToQRect());
        MoveItem(IDC_IMPORT, m_toolbarRects[PlaceImport].ToQRect());
    } else if (mode == ModeListing) {
        // The listing shows no select-chart button, so both file buttons move one place to the
        // right to close the gap. With a right edge of 1000, export sits at 880 to 920 and import
        // at 840 to 880.
        MoveItem(IDC_EXPORT, m_toolbarRects[PlaceSelectChart].ToQRect());
        MoveItem(IDC_IMPORT, m_toolbarRects[PlaceExport].ToQRect());
    } else {
        return;
    }
    ShowItem(IDC_EXPORT, true);
    ShowItem(IDC_IMPORT, true);
}

// ---------------------------------------------------------------- profiles

void CHistoryDataDlg::SetProfileButtonImages(int profile) {
    for (int i = 0; i < 10; ++i) {
        // The selected profile takes its picture from the run starting at 191, the others from
        // 151. With profile 2 selected, button 2 gets 193 while buttons 0, 1 and 3 get 151, 152
        // and 154.
        const int picture = (i == profile ? 191 : 151) + i;
        m_profileButtonPictures[static_cast<std::size_t>(i)] = picture;
        m_profileButtons[static_cast<std::size_t>(i)]->SetImages(plat::LoadBitmapResource(picture), QImage(),
                                                                 kKeyRed);
    }
}

// Guards the actions that would change profile or chart style during a download. It tells the user
// and returns false, and the caller must then stop.
bool CHistoryDataDlg::CheckHistoryIdle() {
    if (HistoryDownloadIdle.load())
        return true;
    plat::MessageBox(this, "Retrieving data in progress\u2026");
    return false;
}

void CHistoryDataDlg::OnProfileButton(int profile) {
    if (!CheckHistoryIdle())
        return;
    CurrentHistoryProfile = profile;
    SelectProfile(profile);
}

// Shows the controls of the profile's display mode. It leaves CurrentHistoryProfile alone, so
// callers set that first; a number outside 0 to 9 changes nothing.
void CHistoryDataDlg::SelectProfile(int profile) {
    if (profile < 0 || profile > 9)
        return;
    SetProfileButtonImages(profile);
    // Everything is hidden before the mode shows its own set, so no control of the previous
    // profile stays behind. The modes without a case below keep all of them hidden, and OnPaint
    // writes a message instead.
    for (int id :
         {IDC_LIST, IDC_QUERY, IDC_SNAPSHOT, IDC_CHART, IDC_LEGEND, IDC_SELECT_CHART, IDC_EXPORT, IDC_IMPORT})
        ShowItem(id, false);
    const auto pi = static_cast<std::size_t>(profile);
    switch (ProfileDisplayModes[static_cast<std::size_t>(profile)]) {
    case ModeSplit:
        for (int id : {IDC_QUERY, IDC_SNAPSHOT, IDC_SELECT_CHART})
            ShowItem(id, true);
        PreparePanes();
        break;
    case ModeChart: {
        for (int id : {IDC_QUERY, IDC_SNAPSHOT, IDC_SELECT_CHART})
            ShowItem(id, true);
        PlaceFileButtons(profile);
        // Comes before the block's grouping and title are read below, since both decisions depend
        // on the profile's settings.
        LoadChartConfig(profile);
        m_chart->m_currentProfile = profile;
        m_legend->m_shownProfile = profile;
        ChartProfileBlock& block = m_chart->Block(profile);
        // Bars are not drawn in the same-channel grouping.
        if (block.m_grouping == 1 && m_chartDrawStyle[pi] == 1)
            m_chartDrawStyle[pi] = 0;
        // The view's per-profile style overrides the one in the block. After the fallback above,
        // grouping 1 with style 1 gives 0 here, and that 0 stays the profile's style until another
        // is chosen.
        block.m_drawStyle = m_chartDrawStyle[pi];
        // The enlarged state is remembered per profile, so returning to a profile restores it.
        // This call also shows the chart again after the hiding above.
        ShowChartEnlarged(m_chart->m_profileFlags[pi] == 1);
        if (HistoryChartImported[pi]) {
            // Imported data stay only while the profile's settings name the imported subject.
            if (ImportedChartKey != block.m_title)
                ClearChartSeries(profile);
            // Cleared whether or not the series were, so later selections skip the title
            // comparison until the flag is set again.
            HistoryChartImported[pi] = 0;
        }
        RefreshChart();
        break;
    }
    case ModeListing:
        for (int id : {IDC_LIST, IDC_QUERY, IDC_SNAPSHOT})
            ShowItem(id, true);
        PlaceFileButtons(profile);
        break;
    default:
        break;
    }
    RedrawNow();
}

// The enlarged rectangle covers the legend's area, so the legend shows only at normal size. The
// profile flag is not changed here; callers that switch size set it themselves.
void CHistoryDataDlg::ShowChartEnlarged(bool enlarged) {
    MoveItem(IDC_CHART, (enlarged ? m_enlargedChartRect : m_normalChartRect).ToQRect());
    ShowItem(IDC_CHART, true);
    ShowItem(IDC_LEGEND, !enlarged);
}

// Clears styles and flags for all ten profiles, but data only where the current mode holds some:
// received records in split mode, series in chart mode. Nothing is repainted here.
void CHistoryDataDlg::ResetAllProfiles() {
    for (int i = 0; i < 10; ++i) {
        const auto p = static_cast<std::size_t>(i);
        m_paneStyle[p] = 0;
        m_chartDrawStyle[p] = 0;
        if (ProfileDisplayModes[p] == ModeSplit) {
            // The lock covers one profile's list at a time and ends with this branch, so it is not
            // held while chart series are cleared.
            std::lock_guard lock(g_RecvMsgListsMutex);
            g_RecvMsgLists[p].clear();
        } else if (ProfileDisplayModes[p] == ModeChart) {
            ClearChartSeries(i);
        }
        HistoryDataAnalysis[p] = 0;
        HistoryChartImported[p] = 0;
    }
}

void CHistoryDataDlg::OnSelectChart() {
    if (!CheckHistoryIdle())
        return;
    // Read once, so the chosen style goes to the profile that was current when the dialog opened,
    // even if the current one changes while it is up.
    const int p = CurrentHistoryProfile;
    const auto pi = static_cast<std::size_t>(p);
    const int mode = ProfileDisplayModes[pi];
    if (mode == ModeChart) {
        CChangeChartDlg chooser(this);
        chooser.m_kind = 2;
        chooser.m_currentStyle = m_chartDrawStyle[pi];
        if (chooser.DoModal() != plat::IDOK)
            return;
        // Stored twice: the block's copy affects the chart now, and this one survives, because
        // SelectProfile copies it over the block each time the profile is shown.
        m_chartDrawStyle[pi] = chooser.m_currentStyle;
        m_chart->Block(p).m_drawStyle = chooser.m_currentStyle;
        RefreshChart();
        InvalidateWindow(m_chart);
    } else if (mode == ModeSplit) {
        // Style 0 marks panes that have had no data prepared, as after ResetAllProfiles, so there
        // is no style to change yet.
        if (m_paneStyle[pi] == 0) {
            plat::MessageBox(this, "Please query data first.");
            return;
        }
        CChangeChartDlg chooser(this);
        chooser.m_kind = 0;
        chooser.m_currentStyle = m_paneStyle[pi];
        if (chooser.DoModal() != plat::IDOK)
            return;
        m_paneStyle[pi] = chooser.m_currentStyle;
        PreparePanes();
    }
}

// ---------------------------------------------------------------- command message

plat::LRESULT CHistoryDataDlg::OnHistoryCommand(plat::WPARAM wParam, plat::LPARAM lParam) {
    // `lParam` picks the action; `wParam` matters only for 4 and 5, where 1 means the query file
    // and 2 the data file. Other values do nothing, and the result is always 0.
    switch (lParam) {
    case 0:
        CofactorDisplayEnabled = 0;
        // The styles first: until the panes were prepared once they are 0, which loads nothing.
        DecidePaneStyles();
        LoadPaneRecords();
        PreparePanes();
        update();
        break;
    case 1:
        ResetAllProfiles();
        break;
    case 2:
        // Runs the whole selection again, so a changed display mode or chart setting of the
        // current profile takes effect.
        SelectProfile(CurrentHistoryProfile);
        break;
    case 3:
        RefreshChart();
        InvalidateWindow(m_chart);
        break;
    case 4:
        if (wParam == 1)
            LoadListFromQueryFile();
        else if (wParam == 2)
            LoadListFromDataFile();
        break;
    case 5:
        if (wParam == 1)
            LoadChartFromQueryFile();
        else if (wParam == 2)
            LoadChartFromDataFile();
        break;
    case 7:
        // Old columns go first, so the build starts from an empty list.
        if (m_list->columnCount() > 0)
            ClearListColumns();
        BuildListColumns();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- painting

void CHistoryDataDlg::RedrawNow() {
    // Paints before returning, unlike update(), which only queues a paint for the event loop.
    repaint();
}

void CHistoryDataDlg::OnPaint(QPainter& painter) {
    // Places the toolbar once even if no resize has come yet. The layout also places the file
    // buttons again, which SelectProfile may have positioned before the toolbar rectangles were
    // known.
    if (m_firstPaint) {
        m_firstPaint = false;
        LayoutToolbar();
    }
    plat::Dc dc(painter);
    switch (ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())]) {
    case ModeHmi:
        PaintMessage(dc, "Historical View is not supported in HMI Mode!");
        break;
    case ModeChart:
    case ModeListing:
        // Chart and listing are child widgets that paint themselves, so the view fills only the
        // background behind them. Split panes, by contrast, are drawn by the view.
        dc.FillSolidRect(plat::Rect::FromQRect(rect()), plat::RGB(40, 40, 40));
        break;
    case ModeNone:
        PaintMessage(dc, "Please select user profile, and then display mode.");
        break;
    case ModeSplit:
        PaintPanes(dc);
        break;
    default:
        break;
    }
}

void CHistoryDataDlg::PaintPane(plat::Dc& dc, int pane) {
    ChartWindow& w = m_panes[static_cast<std::size_t>(pane)];
    w.m_panelFill = plat::RGB(0, 0, 0);
    // Copied from the per-pane table on each paint, so that table decides the style and a value
    // set directly in the pane's setting is overwritten.
    w.m_setting.m_chartStyle = m_paneStyleOfPane[static_cast<std::size_t>(pane)];
    PaintChartWindow(w, dc);
}

void CHistoryDataDlg::PaintPanes(plat::Dc& dc) {
    const int p = CurrentHistoryProfile;
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    // The full grid is drawn when the profile is not zoomed: style "2" gives four panes in layout
    // 2, style "3" nine in layout 3. With style "3" and the zoom flag at 1, this block is skipped
    // and pane m_zoomedPane alone fills the area.
    if (style != "1" && HistoryZoomFlags[static_cast<std::size_t>(p)] != 1) {
        const int count = style == "2" ? 4 : style == "3" ? 9 : 0;
        if (count == 0)
            return;
        LayoutPanes(count == 4 ? 2 : 3);
        for (int k = 0; k < count; ++k)
            PaintPane(dc, k);
        return;
    }
    if (style != "1" && style != "2" && style != "3")
        return;
    // m_zoomedPane is shared by all profiles and may still hold a pane zoomed in another one. A
    // single-pane profile has only pane 0.
    if (style == "1")
        m_zoomedPane = 0;
    LayoutPanes(1);
    if (ValidPane(m_zoomedPane))
        PaintPane(dc, m_zoomedPane);
}

void CHistoryDataDlg::LayoutPanes(int kind) {
    const QRect client = rect();
    // Panes begin below the toolbar, and the right and bottom edges are origin plus size, not
    // QRect's own last-pixel values.
    const plat::Rect area(client.left(), client.top() + kBarHeight, client.left() + client.width(),
                          client.top() + client.height());
    LayoutSplitPanes(area, kind, m_zoomedPane, [this](int pane, const plat::Rect& r) {
        m_panes[static_cast<std::size_t>(pane)].LayoutHistory(pane, r.left, r.top, r.right, r.bottom);
    });
}

// ---------------------------------------------------------------- pointer

int CHistoryDataDlg::PaneAt(const QPoint& point, bool ignoreZoom) const {
    const int p = CurrentHistoryProfile;
    const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
    // `ignoreZoom` tests the point against the grid even while a pane is zoomed; the right button
    // uses it.
    const bool zoomed = HistoryZoomFlags[static_cast<std::size_t>(p)] == 1 && !ignoreZoom;
    int count = 0;
    if (!zoomed && style == "2")
        count = 4;
    else if (!zoomed && style == "3")
        count = 9;
    // Reached for a zoomed grid, for style "1" and for an unknown style. The first two can only
    // hit m_zoomedPane; an unknown style has no panes and gives -1.
    if (count == 0) {
        if (style != "1" && style != "2" && style != "3")
            return -1;
        return ValidPane(m_zoomedPane) &&
                       m_panes[static_cast<std::size_t>(m_zoomedPane)].m_paneRect.Contains(point)
                   ? m_zoomedPane
                   : -1;
    }
    for (int k = 0; k < count; ++k)
        if (m_panes[static_cast<std::size_t>(k)].m_paneRect.Contains(point))
            return k;
    return -1;
}

void CHistoryDataDlg::SetTip(const std::string& tip) {
    // Called on pointer moves, so an unchanged tip is not set again. After initialisation the
    // first empty tip passes because none was shown yet; a second empty one returns early.
    const bool changed =
        tip.empty() ? (!m_lastTip.empty() || !m_tipShown) : (tip != m_lastTip || !m_tipShown);
    if (!changed)
        return;
    setToolTip(QString::fromStdString(tip));
    m_tipShown = true;
    m_lastTip = tip;
}

void CHistoryDataDlg::OnMouseMove(const QPoint& point, bool leftButton) {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())];
    // Stays empty during a drag or away from a chart or pane, and passing it to SetTip then
    // removes the old tip.
    std::string tip;
    if (mode == ModeChart) {
        const QRect chart = ItemRect(IDC_CHART);
        // MoveChartDrag comes first so that it sees each move, even outside the chart; when it
        // returns true no tip is looked up.
        if (!MoveChartDrag(point, leftButton) && m_chart->isVisible() && chart.contains(point)) {
            // The chart expects its own coordinates: with its corner at (190, 28), view point
            // (200, 50) becomes (10, 22).
            const QPoint at = point - chart.topLeft();
            tip = m_chart->GetTipText(at.x(), at.y());
        }
    } else if (mode == ModeSplit) {
        const int pane = PaneAt(point, false);
        if (pane >= 0) {
            // Remembers the last pane under the pointer, and DragPane scrolls that one. A drag
            // that crosses into another pane therefore carries on with the new pane.
            m_activePane = pane;
            if (m_paneDrag.held)
                DragPane(point.x(), point.y());
            else
                tip = m_panes[static_cast<std::size_t>(pane)].GetTipText(point);
        }
    } else {
        return;
    }
    SetTip(tip);
}

void CHistoryDataDlg::OnLButtonDown(const QPoint& point) {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentHistoryProfile.load())];
    if (mode == ModeSplit)
        m_paneDrag.Begin(point);
    else if (mode == ModeChart)
        BeginChartDrag(point);
}

void CHistoryDataDlg::OnLButtonUp(const QPoint& point) {
    (void)point;
    // Both kinds of drag end whatever the mode, since the mode may have changed after the button
    // went down.
    m_paneDrag.held = false;
    EndChartDrag();
}

void CHistoryDataDlg::DragPane(int x, int y) {
    // Taken before the pane check, so the drag registers the move even when there is no valid pane
    // to scroll.
    const int delta = m_paneDrag.Step(QPoint(x, y));
    if (!ValidPane(m_activePane))
        return;
    ChartWindow& pane = m_panes[static_cast<std::size_t>(m_activePane)];
    // Repaints only this pane's rectangle, and only when the scroll reports a change.
    if (pane.ScrollHistoryPoints(m_activePane, delta))
        repaint(pane.m_paneRect.ToQRect());
}

bool CHistoryDataDlg::ScrollTrendChart(int dx) {
    // Only the same-ID grouping scrolls.
    return m_chart->Block(CurrentHistoryProfile).m_grouping == 0 && m_chart->ScrollHistorySeries(dx);
}

void CHistoryDataDlg::OnRButtonDown(const QPoint& point) {
    const int p = CurrentHistoryProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (mode == ModeSplit) {
        // Leaves the zoom. Qt reports the first press of a double click as an ordinary press, so
        // this also runs before OnRButtonDblClk zooms a pane.
        HistoryZoomFlags[static_cast<std::size_t>(p)] = -1;
        const int pane = PaneAt(point, true);
        if (pane >= 0)
            m_activePane = pane;
        RedrawNow();
    } else if (mode == ModeChart && m_enlargedChartRect.Contains(point)) {
        // Tested against the enlarged rectangle, which also covers the legend, so a right click
        // there counts as well. Clearing the flag keeps SelectProfile from enlarging the chart
        // again.
        ShowChartEnlarged(false);
        m_chart->m_profileFlags[static_cast<std::size_t>(p)] = 0;
        m_chart->CountSeries();
        m_chart->LoadHistorySeries(p);
        InvalidateWindow(m_chart);
    }
}

void CHistoryDataDlg::OnRButtonDblClk(const QPoint& point) {
    const int p = CurrentHistoryProfile;
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(p)];
    if (mode == ModeSplit) {
        const std::string& style = SplitStyleTable[static_cast<std::size_t>(p)];
        // A single pane already fills the area, so there is nothing to zoom.
        if (style == "1")
            return;
        const int count = style == "2" ? 4 : style == "3" ? 9 : 0;
        for (int k = 0; k < count; ++k) {
            if (!m_panes[static_cast<std::size_t>(k)].m_paneRect.Contains(point))
                continue;
            m_zoomedPane = k;
            // The index and flag work together: PaintPanes and PaneAt use m_zoomedPane for a grid
            // only while this profile's flag is 1. Both are set before the repaint below.
            HistoryZoomFlags[static_cast<std::size_t>(p)] = 1;
            m_panes[static_cast<std::size_t>(k)].LoadHistoryPoints(k);
            break;
        }
        RedrawNow();
    } else if (mode == ModeChart && m_normalChartRect.Contains(point)) {
        // Only a double click within the normal chart rectangle enlarges, so one on the legend
        // does nothing. The series are then counted and loaded again, in the same order as when
        // returning to normal size.
        ShowChartEnlarged(true);
        m_chart->m_profileFlags[static_cast<std::size_t>(p)] = 1;
        m_chart->CountSeries();
        m_chart->LoadHistorySeries(p);
        InvalidateWindow(m_chart);
    }
}
