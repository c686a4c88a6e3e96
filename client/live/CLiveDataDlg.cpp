// The live view: construction, initialisation, geometry, painting by display mode, timers,
// the command message, the profile buttons and the switching of a profile's display mode.
#include "client/live/CLiveDataDlg.h"

#include "client/live/ListingRowsModel.h"

#include "client/book/AddressBook.h"
#include "client/charts/CChartChInfoDisplay.h"
#include "client/charts/CDrawChartEx.h"
#include "client/link/RelayCommandSender.h"
#include "client/records/ChartSlot.h"
#include "client/records/ClientGlobals.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>

#include <cstdlib>

namespace {

const QColor kDark(40, 40, 40);
// The LED pictures in the order they are loaded.
constexpr int kLedPictureIds[15] = {562, 564, 566, 568, 563, 565, 561, 567,
                                    540, 542, 544, 541, 543, 538, 530};

// Here `over` stands before `normal`, the reverse of the parameters of SetButtonPictures;
// OnInitDialog swaps them by name.
struct ToolbarPicture {
    int id;
    int over;
    int normal;
    const char* tip;
};
constexpr ToolbarPicture kToolbarPictures[] = {
    {CLiveDataDlg::IDC_ALARM_VOICE, 569, 201, "Alarm Voice"},
    {CLiveDataDlg::IDC_RESET, 252, 205, "Reset User Profile Setting"},
    {CLiveDataDlg::IDC_CELL_SETTINGS, 294, 293, "User Profile Setting Display"},
    {CLiveDataDlg::IDC_SNAPSHOT, 249, 248, "Snapshot Capture"},
    {CLiveDataDlg::IDC_DISPLAY_MODE, 363, 354, "Select Display Mode"},
    {CLiveDataDlg::IDC_LIVE_CHECK, 426, 425, "Live Check!"},
    {CLiveDataDlg::IDC_SPLIT_STYLE, 462, 463, "3x3 / 2x2 / 1x1"},
};

// The leading decimal integer of a text, 0 when there is none (atoi).
int LeadingInt(const std::string& text) {
    return std::atoi(text.c_str());
}

} // namespace

CLiveDataDlg::CLiveDataDlg(QWidget* parent) : ViewPage(parent) {
    SetBackground(kDark);
    setMouseTracking(true);
    BuildControls();
    // These handlers read a pointer out of wParam or lParam that still belongs to the sender. The
    // messages must therefore be sent and not posted, so that the data outlives the call.
    OnMessage(WM_LIVE_COMMAND,
              [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT { return OnLiveCommand(w, l); });
    // The record belongs to the sending link thread and is read only during the call.
    OnMessage(WM_LIVE_RECORD, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        if (l)
            OnLiveRecord(*reinterpret_cast<const tagdatastruct*>(l));
        return 0;
    });
    // A batch of the passive link, sent on this thread: taken whole (answered 1), each record in
    // arrival order through the record message, exactly as if it had come alone.
    OnMessage(WM_LIVE_RECORDS, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        // A null pointer answers 0, which the sender can tell from the 1 of a batch that was
        // taken.
        if (!l)
            return 0;
        for (const tagdatastruct& record : *reinterpret_cast<const std::vector<tagdatastruct>*>(l))
            SendMessage(WM_LIVE_RECORD, 0, reinterpret_cast<plat::LPARAM>(&record));
        return 1;
    });
    OnMessage(WM_RELAY_RESULT, [this](plat::WPARAM, plat::LPARAM l) -> plat::LRESULT {
        if (l)
            OnRelayResult(*reinterpret_cast<const RelayReplyPoint*>(l));
        return 0;
    });
    OnMessage(WM_RELAY_FAILED, [this](plat::WPARAM w, plat::LPARAM l) -> plat::LRESULT {
        if (l)
            OnRelayFailed(static_cast<unsigned>(w), *reinterpret_cast<const RelayReplyPoint*>(l));
        return 0;
    });
}

CLiveDataDlg::~CLiveDataDlg() {
    // Senders waiting on the page are released before the members go.
    ClosePort();
    if (m_alarmWaveOpen)
        CloseAlarmWave();
}

void CLiveDataDlg::BuildControls() {
    for (int p = 0; p < 10; ++p) {
        auto* button = AddControl(ProfileButtonId(p), new plat::ImageButton(QString::number(p + 1)));
        // SetProfileButtonPicture uses these pointers without a null check, so the buttons must
        // exist before any picture is set.
        m_profileButtons[static_cast<std::size_t>(p)] = button;
        OnCommand(ProfileButtonId(p), [this, p] { OnProfileButton(p); });
    }
    for (int id : {IDC_ALARM_VOICE, IDC_RESET, IDC_CELL_SETTINGS, IDC_SNAPSHOT, IDC_DISPLAY_MODE,
                   IDC_LIVE_CHECK, IDC_SPLIT_STYLE, IDC_HMI_BACKGROUND, IDC_HMI_ADD, IDC_HMI_MOVE})
        AddControl(id, new plat::ImageButton)->hide();
    OnCommand(IDC_ALARM_VOICE, [this] { OnToggleAlarmVoice(); });
    OnCommand(IDC_RESET, [this] { OnReset(); });
    OnCommand(IDC_CELL_SETTINGS, [this] { OnShowCellSettings(); });
    OnCommand(IDC_SNAPSHOT, [this] { OnSnapshot(); });
    OnCommand(IDC_DISPLAY_MODE, [this] { OnSelectDisplayMode(); });
    OnCommand(IDC_LIVE_CHECK, [this] { OnLiveCheck(); });
    OnCommand(IDC_SPLIT_STYLE, [this] { OnSelectSplitStyle(); });

    // Never shown: the display mode command calls what they would.
    const std::pair<int, void (CLiveDataDlg::*)()> modes[] = {
        {IDC_SPLIT_MODE, &CLiveDataDlg::SwitchToSplitScreen},
        {IDC_HMI_MODE, &CLiveDataDlg::SwitchToHmiPage},
        {IDC_CHART_MODE, &CLiveDataDlg::SwitchToChartGraphics},
        {IDC_LIST_MODE, &CLiveDataDlg::SwitchToListing}};
    for (const auto& [id, switchTo] : modes) {
        AddControl(id, new plat::ImageButton)->hide();
        // The init-capture is needed because `switchTo` is a structured binding, which a C++17
        // lambda cannot capture by its plain name.
        OnCommand(id, [this, switchTo = switchTo] { (this->*switchTo)(); });
    }

    auto* label = AddControl(IDC_LABEL, new QLabel);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 236, 0));
    label->setPalette(labelPalette);

    m_listingTable = AddControl(IDC_LISTING_TABLE, new QTableView);
    m_listingRows = new ListingRowsModel(m_listingTable);
    m_listingTable->setModel(m_listingRows);
    m_listingDevices = AddControl(IDC_LISTING_DEVICES, new QTableWidget);
    // The cast gives both list entries one type, since QTableWidget derives from QTableView.
    for (QTableView* table : {m_listingTable, static_cast<QTableView*>(m_listingDevices)}) {
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->verticalHeader()->hide();
    }
    // itemChanged also fires when code changes an item. m_fillingDevices holds those signals back,
    // so that filling the table isn't taken for the user ticking devices; changes outside column 0
    // are ignored as well.
    connect(m_listingDevices, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_fillingDevices && item->column() == 0)
            OnListingDeviceToggled(item->row());
    });
    AddControl(IDC_LISTING_SELECTED, new QListWidget);
    auto* selectAll = AddControl(IDC_SELECT_ALL, new QCheckBox(QStringLiteral("  Select All Devices")));
    // A button fills with its Button colour unless told otherwise.
    selectAll->setBackgroundRole(QPalette::Window);
    selectAll->setAutoFillBackground(true);
    QPalette checkPalette = selectAll->palette();
    checkPalette.setColor(QPalette::Window, QColor(0, 58, 0));
    checkPalette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    selectAll->setPalette(checkPalette);
    OnCommand(IDC_SELECT_ALL, [this] { OnSelectAllDevices(); });
    AddControl(IDC_CLEAR_LIST, new plat::ImageButton(QStringLiteral("Clear List")));
    OnCommand(IDC_CLEAR_LIST, [this] { OnClearList(); });

    // The pointer over the chart and its legend belongs to the page (tooltips, drags, clicks).
    m_chart = AddControl(IDC_CHART, new CDrawChartEx);
    SetTrendChart(m_chart);
    m_legend = AddControl(IDC_LEGEND, new CChartChInfoDisplay);
    for (QWidget* w : {static_cast<QWidget*>(m_chart), static_cast<QWidget*>(m_legend)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->hide();
    }
}

bool CLiveDataDlg::OnInitDialog() {
    LoadDeviceBook();
    m_paneTipShown = false;
    m_newDataFlag = 0;
    m_singlePane = 0;
    setToolTip(QString());
    // The loop runs to the size of m_ledBitmaps while indexing kLedPictureIds, so the former must
    // not become longer than the 15 numbers listed.
    for (std::size_t i = 0; i < m_ledBitmaps.size(); ++i)
        m_ledBitmaps[i] = plat::LoadBitmapResource(kLedPictureIds[i]);
    for (const ToolbarPicture& t : kToolbarPictures) {
        SetButtonPictures(t.id, t.normal, t.over);
        if (auto* button = ItemAs<plat::ImageButton>(t.id))
            button->SetTooltipText(QString::fromLatin1(t.tip));
    }
    SetItemText(IDC_DISPLAY_MODE, "");
    SetItemText(IDC_SPLIT_STYLE, "");
    // 151 to 160 are the pictures UpdateProfileButtons uses for a button that is neither selected
    // nor in alarm.
    for (int p = 0; p < 10; ++p)
        SetProfileButtonPicture(p, 151 + p, Qt::black);
    HideEditorButtons();
    ShowListingControls(false);
    m_hmiEditor.SetupHmiToolbar();
    for (int id : {IDC_SPLIT_MODE, IDC_HMI_MODE, IDC_CHART_MODE, IDC_LIST_MODE})
        ShowItem(id, false);
    LayoutControls();
    // All three timers are started whatever the mode; OnTimer lets a tick act only when its own
    // mode is on show. Data arriving between two ticks is thus drawn in one refresh.
    for (unsigned timer : {kHmiTimer, kSplitTimer, kChartTimer})
        SetTimer(timer, 3000);
    return true;
}

void CLiveDataDlg::SetButtonPictures(int id, int normal, int over, const QColor& transparent) {
    // An id without an image button is passed over silently.
    if (auto* button = ItemAs<plat::ImageButton>(id))
        button->SetImages(plat::LoadBitmapResource(normal), plat::LoadBitmapResource(over), transparent);
}

void CLiveDataDlg::SetProfileButtonPicture(int profile, int picture, const QColor& transparent) {
    const auto at = static_cast<std::size_t>(profile);
    // Every paint of the split screen asks again: loading and keying the same picture each
    // time took most of the window's thread under a stream of records.
    if (m_profileButtonPictures[at] == picture && m_profileButtonKeys[at] == transparent.rgb() &&
        picture != 0)
        return;
    // These two entries must match what the button shows. Setting a profile button's picture by
    // another route would leave them stale, and a later call here could then return without
    // loading.
    m_profileButtonPictures[at] = picture;
    m_profileButtonKeys[at] = transparent.rgb();
    m_profileButtons[static_cast<std::size_t>(profile)]->SetImages(plat::LoadBitmapResource(picture),
                                                                   QImage(), transparent);
}

// Takes `over` first, unlike SetButtonPictures, and also remembers the normal picture in
// m_alarmVoicePicture.
void CLiveDataDlg::SetAlarmVoicePictures(int over, int normal, const QColor& transparent) {
    m_alarmVoicePicture = normal;
    SetButtonPictures(IDC_ALARM_VOICE, normal, over, transparent);
}

std::string CLiveDataDlg::ProfileFolder() {
    // The folder depends on the run mode and on the mode stored at PageProfileEntry;
    // CurrentLiveProfile is not asked.
    return ProfilePath(g_Settings.RunMode, ProfileDisplayModes[PageProfileEntry]);
}

// ---------------------------------------------------------------- geometry

void CLiveDataDlg::LayoutControls() {
    // The first size that isn't empty is used: the override, then the surrounding window if the
    // page isn't a window itself, then the primary screen, and at last 942 by 609.
    QSize screen = m_screenOverride;
    if (screen.isEmpty() && window() && window() != this)
        screen = window()->size();
    if (screen.isEmpty()) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        screen = primary ? primary->geometry().size() : QSize(942, 609);
    }
    const int W = screen.width();
    const int H = screen.height();
    const double h = plat::g_LayoutScaleY;
    // Scales by the vertical factor, even for the few horizontal margins that use it, and drops
    // the fraction: at 1.25, 28 becomes 35 and 85 becomes 106.
    auto t = [h](int x) { return static_cast<int>(x * h); };
    m_screenWidth = W;
    m_screenHeight = H;
    // The left fifth holds the device controls or the legend, the rest the table or chart. At a
    // width of 1920 the fifth is 384, so the listing table runs from 389 to 1917, while "Select
    // All" ends and "Clear List" begins at 256.
    const int fifth = W / 5;
    const int half = H / 2;
    auto move = [this](int id, const plat::Rect& r) { MoveItem(id, r.ToQRect()); };
    m_hmiPageRect = plat::Rect(0, t(28), W, H - t(20) - t(72));
    move(IDC_LISTING_TABLE, plat::Rect(fifth + 5, t(28), W - 3, H - t(85)));
    move(IDC_LISTING_DEVICES, plat::Rect(2, t(28), fifth, half));
    move(IDC_SELECT_ALL, plat::Rect(4, half + t(2), fifth * 2 / 3, half + t(33)));
    move(IDC_CLEAR_LIST, plat::Rect(fifth * 2 / 3, half, fifth, half + t(35)));
    move(IDC_LISTING_SELECTED, plat::Rect(2, half + t(36), fifth, H - t(85)));
    // Unlike m_chartRect, this one also covers the legend's strip.
    m_chartFullRect = plat::Rect(2, t(28), W - t(2), H - t(80));
    m_chartRect = plat::Rect(fifth + 2, t(28), W - 2, H - t(80));
    m_legendRect = plat::Rect(2, t(28), fifth, H - t(80));
    move(IDC_CHART, m_chartRect);
    move(IDC_LEGEND, m_legendRect);
}

void CLiveDataDlg::LayoutTopBar() {
    const QRect client = rect();
    // The edges are left plus width and top plus height because QRect::right() and bottom() lie
    // one pixel inside.
    const int L = client.left(), T = client.top(), R = client.left() + client.width(),
              B = client.top() + client.height();
    // Nine equal rows below the bar. The division drops the remainder, so up to eight pixels stay
    // free at the bottom.
    m_ledRowHeight = (B - T - kBarHeight) / 9;
    m_ledColumn = plat::Rect(R - kLedColumnWidth, T + kBarHeight, R, B);
    for (int i = 0; i < 10; ++i)
        MoveItem(ProfileButtonId(i), QRect(L + 40 * i, T, 40, kBarHeight));
    // Starts at 400, where the ten profile buttons of 40 pixels end; a change to their width or
    // number must be made here too.
    m_labelRect = plat::Rect(L + 400, T, R - 40, T + kBarHeight);
    MoveItem(IDC_LABEL, m_labelRect.ToQRect());
    // Slots count from the right edge: slot 0 covers R - 40 to R and slot 7 covers R - 320 to R -
    // 280. Slots 1 to 7 lie over the end of the label's strip.
    for (int k = 0; k < 8; ++k)
        m_toolbarSlots[static_cast<std::size_t>(k)] =
            plat::Rect(R - 40 * (k + 1), T, R - 40 * k, T + kBarHeight);
}

// ---------------------------------------------------------------- painting

void CLiveDataDlg::RedrawNow() {
    // repaint draws before it returns, where update would wait for the event loop. It must not be
    // reached from inside a paint, which would recurse.
    repaint();
}

void CLiveDataDlg::RedrawRect(const plat::Rect& r) {
    if (!r.IsEmpty())
        repaint(r.ToQRect());
}

void CLiveDataDlg::paintEvent(QPaintEvent* event) {
    // Stored before the base class runs, so that drawing done within that call can see which part
    // of the page was asked for.
    m_paintRegion = event->region();
    plat::Dialog::paintEvent(event);
}

void CLiveDataDlg::OnPaint(QPainter& painter) {
    // LayoutTopBar measures rect(), so it is left until the first paint, when the page has its
    // size; the flag keeps later paints from repeating it.
    if (!m_firstPaintDone) {
        m_firstPaintDone = true;
        LayoutTopBar();
        LayoutProfileToolbar(0);
    }
    plat::Dc dc(painter);
    // The mode is read from the table at each paint. A method that changes the mode must therefore
    // store it before it asks for a redraw.
    switch (ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)]) {
    case ModeNone:
        PaintMessage(dc, "Please select user profile, and then display mode.");
        break;
    case ModeSplit:
        PaintSplitScreen(dc);
        break;
    case ModeHmi:
        PaintHmiPage(dc);
        break;
    case ModeChart:
    case ModeListing:
        // The chart, legend and listing tables are child widgets that draw themselves, so just the
        // ground around them is filled, in the same shade as kDark.
        dc.FillSolidRect(plat::Rect::FromQRect(rect()), plat::RGB(40, 40, 40));
        break;
    default:
        break;
    }
}

void CLiveDataDlg::PaintHmiPage(plat::Dc& dc) {
    // The editor keeps the picture until it changes; a missing one leaves the page almost black.
    m_hmiEditor.PaintBackground(dc, plat::Rect::FromQRect(rect()));
}

// ---------------------------------------------------------------- timers

void CLiveDataDlg::OnTimer(unsigned id) {
    const int mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    // Ids 0 to 8 are pane indexes. Such a timer fires once, is stopped and sets its pane's
    // m_paneFollow entry back to 1. The named timers below must have ids above 8, or this branch
    // would take them.
    if (id <= 8) {
        KillTimer(id);
        m_paneFollow[id] = 1;
    } else if (id == kHmiTimer) {
        if (mode == ModeHmi && m_hmiNewDataFlag == 1) {
            m_hmiEditor.RefreshHmiElements();
            m_hmiNewDataFlag = 0;
        }
    } else if (id == kSplitTimer) {
        // The chart timer shares this flag. It is cleared only when a matching mode has used it,
        // so data that arrives during another mode stays pending until a split or chart tick picks
        // it up.
        if (mode == ModeSplit && m_newDataFlag) {
            RefreshSplitScreen();
            m_newDataFlag = 0;
        }
    } else if (id == kChartTimer) {
        if (mode == ModeChart && m_newDataFlag) {
            ReloadChartGraphics();
            InvalidateWindow(m_chart);
            m_newDataFlag = 0;
        }
    } else if (id == kAlarmSoundTimer) {
        // Each tick restarts the wave and uses up one repeat. With a count of 3, three ticks play
        // and the fourth stops the timer and puts back the button's initial pictures.
        if (AlarmSoundCount > 0) {
            CloseAlarmWave();
            PlayAlarmWave();
            --AlarmSoundCount;
        } else {
            KillTimer(kAlarmSoundTimer);
            SetAlarmVoicePictures(569, 201, Qt::black);
        }
    }
}

// ---------------------------------------------------------------- commands

plat::LRESULT CLiveDataDlg::OnLiveCommand(plat::WPARAM wParam, plat::LPARAM lParam) {
    // lParam names the command and wParam carries its argument: a pointer to a string for 1, a
    // number for 3. The other cases ignore wParam, and a value without a case does nothing.
    switch (lParam) {
    case 1:
        if (wParam)
            m_hmiEditor.ApplyBackgroundPreview(*reinterpret_cast<const std::string*>(wParam));
        break;
    case 2:
        // The search stops at the first profile in listing mode, so with indexes 2 and 5 both
        // listing, the selection of 2 is loaded. Without such a profile the device list is left
        // alone.
        for (int p = 0; p < 10; ++p)
            if (ProfileDisplayModes[static_cast<std::size_t>(p)] == ModeListing) {
                FillListingDeviceList();
                LoadListingSelection(p);
                break;
            }
        break;
    case 3:
        RefreshHmiElementNames(static_cast<int>(wParam));
        break;
    case 5:
        ReloadDisplayModes();
        RebuildProfiles(1);
        ReloadChartGraphicsSettings();
        break;
    case 6:
        ClearAllProfileData();
        ResetChartGraphicsBlocks();
        break;
    case 7:
        // Acts as if the first profile's button had been pressed.
        OnProfileButton(0);
        break;
    default:
        break;
    }
    return 0;
}

void CLiveDataDlg::OnProfileButton(int profile) {
    // Set before SelectProfile because painting, the timers and the mode switches read this global
    // and not the parameter.
    CurrentLiveProfile = profile;
    SelectProfile(profile);
}

// Hides what any mode may have put on the page before ShowProfile brings up the new profile, so
// nothing of the previous one stays visible.
void CLiveDataDlg::SelectProfile(int profile) {
    m_hmiEditor.HideAllHmiElements();
    ShowItem(IDC_LEGEND, false);
    ShowItem(IDC_CHART, false);
    ShowListingControls(false);
    LayoutProfileToolbar(profile);
    ShowProfile(profile);
}

void CLiveDataDlg::UpdateProfileButtons(int selected) {
    for (int i = 0; i < 10; ++i) {
        const int mode = ProfileDisplayModes[static_cast<std::size_t>(i)];
        // A split profile is in alarm when one of its nine cells has a chart alarm or an alarm
        // lamp, and an HMI profile asks HmiProfileInAlarm. Other modes that get past the range
        // check keep false and show the quiet picture.
        bool alarm = false;
        if (mode == ModeSplit) {
            for (int k = 0; k < 9; ++k)
                alarm =
                    alarm ||
                    ChartSlotConfig[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)].m_alarmState !=
                        0 ||
                    LedCellTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)].m_lampState ==
                        LedCellConfig::Alarm;
        } else if (mode == ModeHmi) {
            alarm = HmiProfileInAlarm(i);
        } else if (mode < ModeHmi || mode > ModeNone) {
            continue; // an unknown mode keeps its picture
        }
        // Four runs of ten pictures, indexed by profile. For index 3 they are 154 when quiet, 174
        // in alarm, 194 when selected and 216 when selected and in alarm.
        int picture = alarm ? 171 + i : 151 + i;
        if (i == selected)
            picture = alarm ? 213 + i : 191 + i;
        SetProfileButtonPicture(i, picture, Qt::black);
    }
}

// ---------------------------------------------------------------- display mode switching

void CLiveDataDlg::LeaveMode(int oldMode) {
    // Releases what the mode being left had gathered for the current profile. Callers pass the old
    // mode, so they must call this before they overwrite the table entry; ModeNone and unknown
    // modes have nothing to release here.
    const int p = CurrentLiveProfile;
    switch (oldMode) {
    case ModeSplit:
        ClearPaneData(p);
        break;
    case ModeHmi:
        // The page's elements and their files go.
        ClearElementData(p);
        m_hmiEditor.ClearHmiBackground();
        m_hmiEditor.ClearHmiPage();
        m_hmiEditor.HideAllHmiElements(); // and the editor's layer, which no other mode has
        break;
    case ModeChart:
        // m_grouping tells which of the chart's two stores is to be emptied. SwitchToChartGraphics
        // sets it to 0 when the mode is entered.
        if (m_chart->Block(p).m_grouping == 0)
            ClearChartSamples(p);
        else
            ClearChartChannels(p);
        break;
    case ModeListing:
        // Pairs with the increment in SwitchToListing; the function returns the counter itself, so
        // the change lasts.
        --ListingProfileCount();
        ClearListingRows();
        DeselectAllListingDevices();
        break;
    default:
        break;
    }
}

void CLiveDataDlg::SwitchToSplitScreen() {
    // A reference into the global table, so the assignment further down is what painting, the
    // timers and UpdateProfileButtons will see.
    auto& mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    if (mode == ModeSplit)
        return;
    LeaveMode(mode);
    mode = ModeSplit;
    HideEditorButtons();
    WriteChartMode(ModeSplit);
    ShowListingControls(false);
    ShowItem(IDC_CHART, false);
    ShowItem(IDC_LEGEND, false);
    ReloadPanes();
    RedrawNow();
}

void CLiveDataDlg::SwitchToHmiPage() {
    auto& mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    if (mode == ModeHmi)
        return;
    LeaveMode(mode);
    mode = ModeHmi;
    WriteChartMode(ModeHmi);
    ShowListingControls(false);
    ShowItem(IDC_CHART, false);
    ShowItem(IDC_LEGEND, false);
    RedrawNow();
    // As when the profile is shown: the editor's layer with its hints and tracker comes up too.
    m_hmiEditor.ShowHmiElements(CurrentLiveProfile, true);
}

void CLiveDataDlg::SwitchToChartGraphics() {
    auto& mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    if (mode == ModeChart)
        return;
    LeaveMode(mode);
    mode = ModeChart;
    WriteChartMode(ModeChart);
    ShowListingControls(false);
    const int p = CurrentLiveProfile;
    // The chart and the legend each keep their own profile number, so both are moved together.
    // They and the block's grouping and view are set before the reload, which runs while the
    // controls are still to be shown.
    m_chart->m_currentProfile = p;
    m_legend->m_shownProfile = p;
    m_chart->Block(p).m_grouping = 0;
    m_chart->Block(p).m_view = 0;
    ReloadChartGraphics();
    InvalidateWindow(m_chart);
    ShowItem(IDC_CHART, true);
    ShowItem(IDC_LEGEND, true);
    RedrawNow();
}

void CLiveDataDlg::SwitchToListing() {
    auto& mode = ProfileDisplayModes[static_cast<std::size_t>(CurrentLiveProfile)];
    // There is no early return here: choosing the listing again empties and rebuilds it. LeaveMode
    // then takes one off the count and the next line adds it back, so the count stays right.
    LeaveMode(mode);
    ++ListingProfileCount();
    mode = ModeListing;
    WriteChartMode(ModeListing);
    ShowListingControls(true);
    ShowItem(IDC_CHART, false);
    ShowItem(IDC_LEGEND, false);
    // Old columns go first, so that InitListingColumns starts from an empty header.
    if (m_listingRows->ColumnCount() > 0)
        RemoveListingColumns();
    InitListingColumns();
    // Sends command 2, which fills the device list and loads the selection, unless RunMode is 0;
    // the 0 sent then has no case and does nothing. The mode was stored above, so the search in
    // command 2 finds at least this profile.
    SendMessage(WM_LIVE_COMMAND, 0, g_Settings.RunMode != 0 ? 2 : 0);
}

int CLiveDataDlg::ReadChartMode(int profile) {
    const std::string path = plat::JoinPath(ProfileFolder(), "ChartMode.ini");
    // A path that isn't accepted and an empty entry both mean ModeNone. Text without a leading
    // number gives 0, and a number is returned without a range check, so callers may get a mode
    // they don't know.
    if (!m_iniFile.SetPath(path))
        return ModeNone;
    const std::string value = m_iniFile.GetString("Mode" + std::to_string(profile), "Chart_Mode");
    if (value.empty())
        return ModeNone;
    return LeadingInt(value);
}

void CLiveDataDlg::WriteChartMode(int mode) {
    // Saves for CurrentLiveProfile, which must already be the profile being switched: index 3
    // writes Chart_Mode under Mode3, the entry ReadChartMode(3) looks up.
    m_iniFile.SetPath(plat::JoinPath(ProfileFolder(), "ChartMode.ini"));
    m_iniFile.WriteString("Mode" + std::to_string(CurrentLiveProfile), "Chart_Mode", std::to_string(mode));
}
