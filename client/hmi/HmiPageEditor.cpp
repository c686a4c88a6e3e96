/*
 * Runs the editing of ten element pages, one for each live profile, and keeps their files in step.
 * A toolbar command only sets the mode of the current page; the pointer handlers then act on it,
 * placing a pending element, or selecting one and dragging it with the page's tracker. Dragging
 * changes the element in memory, and EndMoveAndZoom writes the positions. All pages share one ini
 * file object, one background cache and one overlay, so the path is set before each use and the
 * cache is forgotten when its picture may be stale.
 */
#include "client/hmi/HmiPageEditor.h"

#include "client/hmi/CAddDlg.h"
#include "client/hmi/CBKgroundSetDlg.h"
#include "client/hmi/ElementFiles.h"
#include "client/hmi/ElementText.h"
#include "client/hmi/HmiEditorOverlay.h"
#include "client/hmi/HmiPictures.h"
#include "client/hmi/HmiRegistry.h"
#include "client/records/ViewState.h"
#include "client/settings/ProfileFolders.h"
#include "client/settings/Settings.h"
#include "client/widgets/CreateCalibriFont.h"
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <algorithm>

namespace {

const char* const BackgroundFile = "Background.ini";
const plat::COLORREF HintColour = plat::RGB(126, 126, 126);

// Holds a profile to the ten pages, so that it can index m_pages and name a folder: 12 is taken as
// 9, -1 as 0.
int Clamp(int profile) {
    return std::clamp(profile, 0, 9);
}

} // namespace

HmiPageEditor::HmiPageEditor(HmiPageHost& host, HmiPages& pages)
    : m_host(host), m_pages(pages),
      m_overlay(new HmiEditorOverlay(&host.HmiWindow(), [this](plat::Dc& dc) { PaintOverlay(dc); })) {}

// The overlay is a child of the host window, but its paint callback holds this editor, so it must
// not outlive the editor.
HmiPageEditor::~HmiPageEditor() {
    delete m_overlay.data();
}

int HmiPageEditor::CurrentProfile() const {
    return Clamp(CurrentLiveProfile);
}

// Looked up anew at each call, so the answer changes as soon as CurrentLiveProfile does. Handlers
// take the reference once and work on that page to their end.
HmiPage& HmiPageEditor::CurrentPage() {
    return m_pages[static_cast<std::size_t>(CurrentProfile())];
}

// Two profiles meet here: the settings' page profile picks the outer folder, and the argument
// picks the page inside it, so page 3 lies in "HmiFolder3".
std::string HmiPageEditor::PageFolder(int profile) const {
    return plat::JoinPath(ProfilePath(g_Settings.RunMode, g_Settings.PageProfile),
                          "HmiFolder" + std::to_string(Clamp(profile)));
}

bool HmiPageEditor::EnsureFolder(const std::string& folder) {
    if (plat::DirectoryExists(folder))
        return true;
    // The page profile's folders may be missing too (the server run mode's are never made at
    // start): make the chain down from the first folder that exists.
    const std::size_t slash = folder.find_last_of('/');
    // With only "/a" there, "/a/b/c" recurses up to "/a" and then makes "b" and "c" on the way
    // back. A slash at position 0 ends the climb, since nothing is left before it.
    if (slash != std::string::npos && slash > 0 && !EnsureFolder(folder.substr(0, slash)))
        return false;
    return plat::CreateDirectory(folder);
}

// ---- toolbar

void HmiPageEditor::SetupHmiToolbar() {
    plat::Window& window = m_host.HmiWindow();
    const struct {
        int id, normal, hover;
        const char* tip;
        void (HmiPageEditor::*command)();
    } buttons[] = {
        {IDC_MOVE_AND_ZOOM, hmipic::MoveAndZoomNormal, hmipic::MoveAndZoomHover, "Move and Zoom",
         &HmiPageEditor::OnMoveAndZoom},
        {IDC_ADD_CHART, hmipic::AddChartNormal, hmipic::AddChartHover, "Add Chart",
         &HmiPageEditor::OnAddChart},
        {IDC_ADD_BACKGROUND, hmipic::AddBackgroundNormal, hmipic::AddBackgroundHover,
         "Add Background Picture", &HmiPageEditor::OnAddBackgroundPicture},
    };
    for (const auto& b : buttons) {
        // A control that is no ImageButton goes without pictures and tip, but its command is still
        // bound below.
        if (auto* button = window.ItemAs<plat::ImageButton>(b.id)) {
            button->SetImages(plat::LoadBitmapResource(b.normal), plat::LoadBitmapResource(b.hover),
                              Qt::black);
            button->SetTooltipText(QString::fromUtf8(b.tip));
        }
        // The command is copied into the lambda because the table is local and gone once the setup
        // returns.
        window.OnCommand(b.id, [this, command = b.command] { (this->*command)(); });
    }
}

void HmiPageEditor::OnAddBackgroundPicture() {
    HmiPage& page = CurrentPage();
    CBKgroundSetDlg dlg(&m_host.HmiWindow());
    dlg.m_notifyWindow = &m_host.HmiWindow();
    dlg.m_picturePath = page.backgroundPath;
    // Kept apart from m_picturePath so that Cancel can put back the path the page had when the
    // dialog opened. The page's path may change meanwhile through ApplyBackgroundPreview; only OK
    // writes it to the file.
    dlg.m_openingPath = page.backgroundPath;
    if (dlg.DoModal() == plat::IDOK) {
        page.backgroundPath = dlg.m_picturePath;
        SaveHmiBackground(page.backgroundPath);
    } else {
        // Undoes what Apply showed.
        page.backgroundPath = dlg.m_openingPath;
    }
    // The cache compares paths only, so without this a file whose content changed under the same
    // path would keep showing its old picture.
    m_background.Forget();
    m_host.RedrawHmiWindow();
}

// Shows a path without storing it: the change lives in the page until OnAddBackgroundPicture saves
// it or puts the old one back.
void HmiPageEditor::ApplyBackgroundPreview(const std::string& path) {
    CurrentPage().backgroundPath = path;
    m_background.Forget();
    m_host.RedrawHmiWindow();
}

// Creates nothing yet. The chosen kind is remembered and the page marked pending; the next
// OnLButtonDown supplies the position and makes the element. The limit is checked before the
// dialog, so a full page never gets as far as choosing.
void HmiPageEditor::OnAddChart() {
    HmiPage& page = CurrentPage();
    if (page.elements.size() >= MaxElementsPerPage) {
        plat::MessageBox(&m_host.HmiWindow(),
                         "No more elements can be added to this page: it holds 30 already.", "Corvane",
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    m_addElementType = -1;
    CAddDlg dlg(&m_host.HmiWindow());
    if (dlg.DoModal() != plat::IDOK || dlg.m_chosenKind < 0)
        return;
    m_addElementType = dlg.m_chosenKind;
    page.addPending = true;
}

// Switches the page from viewing to editing. trackerActive, moveMode and viewMode change together
// here and are turned back together in EndMoveAndZoom and ResetEditorState; the pointer, cursor
// and painting code each test a different one of them.
void HmiPageEditor::OnMoveAndZoom() {
    HmiPage& page = CurrentPage();
    page.trackerActive = true;
    page.tracker.m_nStyle = plat::RectTracker::dottedLine | plat::RectTracker::resizeInside;
    page.tracker.m_nHandleSize = 8;
    page.viewMode = false;
    page.moveMode = true;
    m_overlay->update();
    m_host.RedrawHmiWindow();
}

void HmiPageEditor::EndMoveAndZoom() {
    HmiPage& page = CurrentPage();
    page.trackerActive = false;
    page.tracker.EndTrack();
    page.tracker.m_nStyle = 0;
    page.tracker.m_nHandleSize = 0;
    page.viewMode = true;
    page.moveMode = false;
    // The one point where dragged positions reach the files; until then they are only in memory.
    SaveHmiElementPositions();
    m_overlay->update();
    m_host.RedrawHmiWindow();
}

// ---- pointer

void HmiPageEditor::SelectAt(const QPoint& point) {
    HmiPage& page = CurrentPage();
    for (auto& element : page.elements) {
        if (element->ElementRect().Contains(point)) {
            // Where elements overlap, each later hit clears the earlier one, so the last in the
            // list stays selected and gives the tracker its rectangle. A click on no element
            // deselects all but leaves the tracker's rectangle as it was.
            DeselectHmiElements();
            element->m_selected = true;
            page.tracker.m_rect = element->ElementRect();
        } else {
            element->m_selected = false;
        }
    }
}

// The first selected element in list order, or nullptr. The page keeps ownership, so the pointer
// is good only until that element is deleted.
CDrawElement* HmiPageEditor::FirstSelected() {
    for (auto& element : CurrentPage().elements)
        if (element->m_selected)
            return element.get();
    return nullptr;
}

void HmiPageEditor::OnLButtonDown(const QPoint& point) {
    HmiPage& page = CurrentPage();
    // A pending add takes the whole click: nothing is selected or dragged by it. The mark is
    // cleared even when no element could be made, so the user has to choose the kind again.
    if (page.addPending) {
        CreateHmiElement(m_addElementType, point.x(), point.y());
        page.addPending = false;
        m_host.RedrawHmiWindow();
        return;
    }
    SelectAt(point);
    if (!page.moveMode)
        return;
    if (page.tracker.m_rect.Contains(point)) {
        // The page's one tracker serves all its elements, so the size limits of the selected
        // element's kind are put in before each drag.
        if (const CDrawElement* selected = FirstSelected()) {
            if (const ElementKind* kind = FindElementKindOfClass(selected->ClassName())) {
                page.tracker.m_minWidth = kind->minWidth;
                page.tracker.m_minHeight = kind->minHeight;
                page.tracker.m_maxWidth = kind->maxWidth;
                page.tracker.m_maxHeight = kind->maxHeight;
            }
        }
    }
    page.tracker.m_bounded = true;
    // Taken at each press, so a drag is held to the page's present size.
    page.tracker.m_bounds = m_host.HmiPageRect();
    // The drag goes on with the moves and ends with the release; nothing waits here.
    if (page.trackerActive && FirstSelected())
        page.tracker.BeginTrack(point);
    m_overlay->update();
    m_host.RedrawHmiWindow();
}

// Carries the tracker's rectangle over to the selected element: first its stored rectangle, then
// its window, then its content.
void HmiPageEditor::FollowTracker() {
    CDrawElement* selected = FirstSelected();
    if (!selected)
        return;
    selected->SetElementRect(CurrentPage().tracker.m_rect);
    selected->MoveElement(selected->ElementRect());
    selected->RefreshElement();
}

void HmiPageEditor::OnMouseMove(const QPoint& point) {
    HmiPage& page = CurrentPage();
    if (!page.tracker.IsTracking())
        return;
    if (page.tracker.TrackTo(point)) {
        FollowTracker();
        m_overlay->update();
    }
}

void HmiPageEditor::OnLButtonUp(const QPoint& point) {
    HmiPage& page = CurrentPage();
    if (!page.tracker.IsTracking())
        return;
    // The release point is tracked once more before the drag ends, so the element also follows a
    // last step that came with no move of its own.
    if (page.tracker.TrackTo(point))
        FollowTracker();
    page.tracker.EndTrack();
    m_overlay->update();
    m_host.RedrawHmiWindow();
}

// In move mode a double click anywhere ends the editing. Otherwise it opens the properties, but
// only over an element that is already selected, which the OnLButtonDown before it sees to.
void HmiPageEditor::OnLButtonDblClk(const QPoint& point) {
    HmiPage& page = CurrentPage();
    if (page.moveMode) {
        EndMoveAndZoom();
        return;
    }
    CDrawElement* selected = FirstSelected();
    if (selected && selected->ElementRect().Contains(point))
        EditSelectedHmiElement();
}

// True means the cursor was set here. A pending add comes first, as in OnLButtonDown, so the cross
// shows even over the tracker.
bool HmiPageEditor::SetHitCursor(const QPoint& point) {
    HmiPage& page = CurrentPage();
    if (page.addPending) {
        m_host.HmiWindow().setCursor(Qt::CrossCursor);
        return true;
    }
    if (page.trackerActive)
        return page.tracker.SetHitCursorAt(&m_host.HmiWindow(), point);
    return false;
}

// ---- elements

CDrawElement* HmiPageEditor::CreateHmiElement(int kind, int x, int y) {
    const ElementKind* info = FindElementKind(kind);
    if (!info)
        return nullptr;
    const plat::Rect area = m_host.HmiPageRect();
    // With the page's right edge at 1000 and an edgeX of 300, a click at 800 leaves 200 and moves
    // to 500; a click at 700 leaves exactly 300 and stays.
    if (area.right - x < info->edgeX)
        x -= info->edgeX;
    if (area.bottom - y < info->edgeY)
        y -= info->edgeY;
    std::unique_ptr<CDrawElement> element = CreateElementOfKind(kind);
    if (!element)
        return nullptr;
    // An empty id means that no history list was free. The element is dropped here, before it has
    // a window or a place on the page.
    if (element->m_elementId.empty()) {
        plat::MessageBox(&m_host.HmiWindow(), "No more elements can be added: every history list is in use.",
                         "Corvane", plat::MB_OK | plat::MB_ICONERROR);
        return nullptr;
    }
    element->SetElementRect(plat::Rect(x, y, x + info->width, y + info->height));
    element->CreateElementWindow(&m_host.HmiWindow(), info->windowText);
    element->RefreshElement();
    CurrentPage().elements.push_back(std::move(element));
    // Only for a visible overlay, since ShowOnTop would also bring up a hidden one.
    if (m_overlay->isVisible())
        m_overlay->ShowOnTop();
    // The page owns the element. The pointer outlasts growth of the list, which moves only the
    // owning pointers, but not the element's removal.
    return CurrentPage().elements.back().get();
}

void HmiPageEditor::DeselectHmiElements() {
    for (auto& element : CurrentPage().elements)
        element->m_selected = false;
}

// Opens the dialog of each selected element in turn until one reports a change; only that one is
// stored and redrawn. A deletion is dealt with inside the loop, and any other answer goes on to
// the next element.
void HmiPageEditor::EditSelectedHmiElement() {
    HmiPage& page = CurrentPage();
    CDrawElement* edited = nullptr;
    for (std::size_t i = 0; i < page.elements.size();) {
        CDrawElement* element = page.elements[i].get();
        if (!element->m_selected) {
            ++i;
            continue;
        }
        const int result = element->EditProperties();
        if (result == ElementChanged) {
            edited = element;
            break;
        }
        if (result == ElementDeleted) {
            // The element whose dialog asked for it, whatever else is selected.
            DeleteElement(page, i);
            // The index stays, because the erase has moved the next element into this place.
            continue;
        }
        ++i;
    }
    if (!edited)
        return;
    const std::string folder = PageFolder(CurrentProfile());
    if (!EnsureFolder(folder)) {
        plat::MessageBox(&m_host.HmiWindow(), "Create Directory " + folder + " Fail!", "Corvane",
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    WriteElementSection(m_iniFile, folder, *edited);
    plat::Rect around = edited->ElementRect();
    around.Inflate(6, 6);
    m_host.RedrawHmiRect(around);
}

// The page must be the current one, because the section is removed from the current profile's
// folder. The file, the registry and the history are cleared while the element still exists, and
// its rectangle is copied: after the erase the reference is dead.
void HmiPageEditor::DeleteElement(HmiPage& page, std::size_t index) {
    CDrawElement& element = *page.elements[index];
    DeleteElementSection(m_iniFile, PageFolder(CurrentProfile()), element);
    UnregisterHmiElement(element.m_elementId, element.m_listIndex);
    ClearElementHistory(element.m_listIndex);
    plat::Rect around = element.ElementRect();
    around.Inflate(12, 12);
    page.elements.erase(page.elements.begin() + static_cast<std::ptrdiff_t>(index));
    // Emptied so that the tracker no longer marks the place of the deleted element.
    page.tracker.m_rect = plat::Rect(0, 0, 0, 0);
    m_overlay->update();
    m_host.RedrawHmiRect(around);
}

void HmiPageEditor::DeleteSelectedHmiElement() {
    HmiPage& page = CurrentPage();
    for (std::size_t i = 0; i < page.elements.size(); ++i) {
        if (page.elements[i]->m_selected) {
            // Returning at once keeps the loop from going on over a list that has just shrunk;
            // only the first selected element is deleted.
            DeleteElement(page, i);
            return;
        }
    }
}

void HmiPageEditor::SaveHmiElementPositions() {
    HmiPage& page = CurrentPage();
    // An empty page leaves before its folder would be made.
    if (page.elements.empty())
        return;
    const std::string folder = PageFolder(CurrentProfile());
    if (!EnsureFolder(folder)) {
        plat::MessageBox(&m_host.HmiWindow(), "Create Directory fail!", plat::AppName(), plat::MB_OK);
        return;
    }
    // Elements never bound to a logger are not stored.
    for (auto& element : page.elements)
        if (element->m_deviceId != "NULL")
            WriteElementSection(m_iniFile, folder, *element);
}

// Brings a page back to plain viewing after its elements are gone. The background path is cleared
// in memory only; the stored one stays in its file.
void HmiPageEditor::ResetEditorState(HmiPage& page) {
    page.trackerActive = false;
    page.tracker.EndTrack();
    page.tracker.m_rect = plat::Rect(0, 0, 0, 0);
    page.tracker.m_nStyle = 0;
    page.tracker.m_nHandleSize = 0;
    page.addPending = false;
    page.moveMode = false;
    // Without Move and Zoom the page is viewed again: no editing hints stay behind.
    page.viewMode = true;
    page.backgroundPath.clear();
    m_background.Forget();
    m_overlay->update();
    m_host.RedrawHmiWindow();
}

// Removes the current page's elements for good: their stored sections and histories go as well as
// the elements. The list is emptied only after the loop, which needs every id and list index.
void HmiPageEditor::ClearHmiPage() {
    HmiPage& page = CurrentPage();
    const std::string folder = PageFolder(CurrentProfile());
    for (auto& element : page.elements) {
        DeleteElementSection(m_iniFile, folder, *element);
        UnregisterHmiElement(element->m_elementId, element->m_listIndex);
        ClearElementHistory(element->m_listIndex);
    }
    page.elements.clear();
    ResetEditorState(page);
}

// Unloads a page without touching its files or histories, unlike ClearHmiPage, so LoadHmiPage can
// read the elements again.
void HmiPageEditor::DeleteHmiElements(int profile) {
    HmiPage& page = m_pages[static_cast<std::size_t>(Clamp(profile))];
    for (auto& element : page.elements)
        UnregisterHmiElement(element->m_elementId, element->m_listIndex);
    page.elements.clear();
    ResetEditorState(page);
}

void HmiPageEditor::SaveHmiBackground(const std::string& path) {
    const std::string folder = PageFolder(CurrentProfile());
    if (!EnsureFolder(folder)) {
        plat::MessageBox(&m_host.HmiWindow(), "Create Directory fail!", plat::AppName(), plat::MB_OK);
        return;
    }
    // The same ini object also serves the element files, so it must be pointed at the background
    // file before the write.
    m_iniFile.SetPath(plat::JoinPath(folder, BackgroundFile));
    m_iniFile.WriteString("BKGROUND", "BKPATH", path);
}

// Clears only the stored path; the page in memory keeps its own until it is reset.
void HmiPageEditor::ClearHmiBackground() {
    SaveHmiBackground(std::string());
}

void HmiPageEditor::LoadHmiPage(int profile) {
    profile = Clamp(profile);
    const std::string folder = PageFolder(profile);
    if (!plat::DirectoryExists(folder))
        return;
    HmiPage& page = m_pages[static_cast<std::size_t>(profile)];
    HmiLoadNotes notes;
    // Elements come back grouped by class, not in the order they were created. That can change
    // which of two overlapping elements SelectAt picks. The list is not emptied here first.
    for (int classIndex = 0; classIndex < ElementKindCount; ++classIndex)
        LoadHmiElements(m_iniFile, folder, classIndex, &m_host.HmiWindow(), page.elements, &notes);
    ReportLoadNotes(folder, notes);
    LoadHmiBackground(profile, folder);
    // The cache holds the picture of the page on show, so loading another profile's page leaves it
    // alone.
    if (profile == CurrentProfile())
        m_background.Forget();
}

void HmiPageEditor::ReportLoadNotes(const std::string& folder, const HmiLoadNotes& notes) {
    if (notes.skipped.empty() && notes.overLimit == 0)
        return;
    // One box for the whole page, not waited for: the load may run while the program starts.
    std::string text = "The HMI page in " + folder + " did not load whole.";
    constexpr std::size_t Shown = 10;
    for (std::size_t i = 0; i < notes.skipped.size() && i < Shown; ++i)
        text += "\n" + notes.skipped[i];
    // With 13 skipped elements, ten are listed and this line says "3 more".
    if (notes.skipped.size() > Shown)
        text += "\n... and " + std::to_string(notes.skipped.size() - Shown) + " more such elements.";
    if (notes.overLimit > 0)
        text += "\n" + std::to_string(notes.overLimit) + " element" + (notes.overLimit == 1 ? "" : "s") +
                " left out: a page holds at most " + std::to_string(MaxElementsPerPage) + ".";
    plat::MessageBoxAsync(text, "Corvane", plat::MB_OK | plat::MB_ICONWARNING);
}

// Without the file or its section the page keeps the path it has.
void HmiPageEditor::LoadHmiBackground(int profile, const std::string& folder) {
    if (!m_iniFile.SetPath(plat::JoinPath(folder, BackgroundFile)) || !m_iniFile.SectionExists("BKGROUND"))
        return;
    m_pages[static_cast<std::size_t>(Clamp(profile))].backgroundPath =
        m_iniFile.GetString("BKGROUND", "BKPATH");
}

void HmiPageEditor::ShowHmiElements(int profile, bool show) {
    for (auto& element : m_pages[static_cast<std::size_t>(Clamp(profile))].elements)
        element->ShowElement(show);
    if (show) {
        m_background.Forget();
        // Raised after the elements are shown, so that the hints and the tracker lie above them.
        // Hiding a page leaves the overlay alone; HideAllHmiElements hides it.
        m_overlay->ShowOnTop();
    }
}

void HmiPageEditor::HideAllHmiElements() {
    for (int p = 0; p < 10; ++p)
        ShowHmiElements(p, false);
    m_overlay->hide();
}

// Brings the current page's elements up to date, each from its own history list. The new values
// are taken before the refresh that shows them; the other pages wait until they are current.
void HmiPageEditor::RefreshHmiElements() {
    for (auto& element : CurrentPage().elements) {
        element->UpdateFromChannel(element->m_listIndex);
        element->RefreshElement();
        m_host.RedrawHmiRect(element->ElementRect());
    }
}

// Stops any drag on all pages and sets the tracker bounds to the present page rectangle. Unlike
// ResetEditorState it leaves the elements, the background and the view and move modes as they are.
void HmiPageEditor::ResetHmiState() {
    for (HmiPage& page : m_pages) {
        page.trackerActive = false;
        page.tracker.EndTrack();
        page.tracker.m_rect = plat::Rect(0, 0, 0, 0);
        page.tracker.m_bounded = true;
        page.tracker.m_bounds = m_host.HmiPageRect();
    }
    m_overlay->update();
}

// ---- painting

void HmiPageEditor::PaintBackground(plat::Dc& dc, const plat::Rect& client) {
    // One cache serves all pages; a page with another path makes it read that page's picture.
    m_background.Draw(dc, client, CurrentPage().backgroundPath, plat::RGB(6, 6, 6));
}

void HmiPageEditor::PaintOverlay(plat::Dc& dc) {
    HmiPage& page = CurrentPage();
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(HintColour);
    plat::Font hintFont;
    CreateCalibriFont(hintFont, 15, 0, plat::FW_NORMAL);
    dc.SelectFont(hintFont);
    // The pending hint stands alone, even in Move and Zoom. In plain viewing the overlay draws
    // nothing, which leaves the elements beneath uncovered.
    if (page.addPending) {
        dc.TextOut(2, 28, "Click the screen and add chart");
        return;
    }
    if (page.viewMode)
        return;
    // The tracker's rectangle can outlast the selection, so it is drawn only while an element is
    // selected.
    if (FirstSelected())
        page.tracker.Draw(dc);
    dc.TextOut(2, 30, "Tap the chart and move to the right position.");
    dc.TextOut(2, 43, "Tap the chart and pinch to zoom.");
    dc.TextOut(2, 56, "Double tap to finish.");
}
