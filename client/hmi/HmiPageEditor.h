// The HMI page editor of the live view's ten profiles: placing elements of a chosen kind,
// selecting, moving and resizing them with the tracker (press, move, release), editing and
// deleting them, the background picture, storing a page in its profile's folder (the element
// files and Background.ini) and loading it again, showing and hiding the pages, and refreshing
// the elements from their history lists. All of it on the UI thread, on the current profile
// (CurrentLiveProfile) unless a profile is given. See HmiPageHost.h for how the live view uses
// it.
#pragma once

#include "client/hmi/ElementKinds.h"
#include "client/hmi/HmiBackground.h"
#include "client/hmi/HmiPageHost.h"
#include "client/settings/CIniFile.h"
#include "client/widgets/CRectTrackerEx.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <memory>
#include <string>

// One profile's page as the editor keeps it.
struct HmiPage {
    HmiElementList elements;
    CRectTrackerEx tracker;
    bool addPending = false;    // the next left click places an element
    bool moveMode = false;      // Move and Zoom is on
    bool trackerActive = false; // the tracker may be dragged
    bool viewMode = true;       // the page is not being edited
    std::string backgroundPath;
};
using HmiPages = std::array<HmiPage, 10>;

class HmiEditorOverlay;
struct HmiLoadNotes;

class HmiPageEditor {
public:
    // Toolbar buttons of the host and the most elements a page takes from the editor.
    static constexpr int IDC_ADD_BACKGROUND = 1232;
    static constexpr int IDC_ADD_CHART = 1233;
    static constexpr int IDC_MOVE_AND_ZOOM = 1234;
    static constexpr std::size_t MaxElementsPerPage = MaxHmiElementsPerPage;

    HmiPageEditor(HmiPageHost& host, HmiPages& pages);
    ~HmiPageEditor();
    HmiPageEditor(const HmiPageEditor&) = delete;
    HmiPageEditor& operator=(const HmiPageEditor&) = delete;

    void SetupHmiToolbar();
    void OnAddBackgroundPicture();
    void OnAddChart();
    void OnMoveAndZoom();
    void EndMoveAndZoom();

    // The left button on the page in HMI mode, in the host's client coordinates.
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point);
    void OnLButtonUp(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);
    // The cursor for the point: a cross while an element waits to be placed, the tracker's
    // cursors in Move and Zoom; false when the host's default applies.
    bool SetHitCursor(const QPoint& point);

    // Places an element of the kind (1 to 17) at the point, moved in from the page's right and
    // bottom edges; nullptr for an unknown kind or when no history list is free.
    CDrawElement* CreateHmiElement(int kind, int x, int y);
    void DeselectHmiElements();
    void EditSelectedHmiElement();
    void DeleteSelectedHmiElement();
    void SaveHmiElementPositions();
    void ClearHmiPage();
    void DeleteHmiElements(int profile);
    void ClearHmiBackground();
    void SaveHmiBackground(const std::string& path);
    // Loads a profile's stored page from its folder, the one the page is saved to.
    void LoadHmiPage(int profile);
    void LoadHmiBackground(int profile, const std::string& folder);
    void ShowHmiElements(int profile, bool show);
    void HideAllHmiElements();
    void RefreshHmiElements();
    // Every profile: the tracker off and empty, bounded by the page area.
    void ResetHmiState();
    // The background dialog's Apply: the current page shows the path at once.
    void ApplyBackgroundPreview(const std::string& path);
    // The current page's background picture stretched over the client area, or RGB(6,6,6).
    void PaintBackground(plat::Dc& dc, const plat::Rect& client);
    // The hints and the tracker, drawn above the elements.
    void PaintOverlay(plat::Dc& dc);

    // HmiFolder<profile> in the folder of the page profile and run mode in use.
    std::string PageFolder(int profile) const;
    HmiPage& CurrentPage();
    int CurrentProfile() const;

    // The kind chosen for the next placement; -1 none.
    int m_addElementType = -1;

private:
    // Creates the folder and any missing folder above it; false when that fails.
    static bool EnsureFolder(const std::string& folder);
    void DeleteElement(HmiPage& page, std::size_t index);
    static void ReportLoadNotes(const std::string& folder, const HmiLoadNotes& notes);
    void ResetEditorState(HmiPage& page);
    void SelectAt(const QPoint& point);
    CDrawElement* FirstSelected();
    void FollowTracker();

    HmiPageHost& m_host;
    HmiPages& m_pages;
    CIniFile m_iniFile;
    HmiBackground m_background;
    // A child of the host window; deleted here when the editor goes first.
    QPointer<HmiEditorOverlay> m_overlay;
};
