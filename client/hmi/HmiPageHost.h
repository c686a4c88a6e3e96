// What the HMI page editor needs of the window that shows the pages (the live view): the window
// the elements are children of, the page area, and redraws. The editor reaches its host only
// through this interface, the pages it is given and the messages its dialogs send.
//
// The live view is to:
//  - implement HmiWindow() (itself) and HmiPageRect() (its m_hmiPageRect);
//  - hold an HmiPages (the ten pages) and an HmiPageEditor made on it and on itself, as members
//    declared in that order: the element windows are its children, so the pages must go
//    before the window does;
//  - create the toolbar buttons 1232, 1233 and 1234 as plat::ImageButton and call
//    SetupHmiToolbar() once, which gives them their pictures, tooltips and commands;
//  - in HMI mode, pass the left button's press, moves, release and double click to
//    OnLButtonDown, OnMouseMove, OnLButtonUp and OnLButtonDblClk, ask SetHitCursor from its
//    cursor handling, and paint the page with PaintBackground from its paint;
//  - answer WM_LIVE_COMMAND code 1 (wParam a const std::string*) with ApplyBackgroundPreview;
//  - call LoadHmiPage for each HMI profile when it rebuilds the profiles, ResetHmiState when
//    it resets the HMI mode, ShowHmiElements / HideAllHmiElements / RefreshHmiElements when
//    profiles are shown or refreshed, ClearHmiBackground + ClearHmiPage when a profile leaves
//    HMI mode or its page is reset, DeleteHmiElements when all profile data is cleared;
//  - read and set the elements of the pages (m_lampState, m_alarmState, ...) for its intake.
#pragma once

#include "platform/gdi/Rect.h"
#include "platform/ui/Window.h"

class HmiPageHost {
public:
    virtual ~HmiPageHost() = default;

    // The parent of the element windows and owner of the editor's dialogs and boxes.
    virtual plat::Window& HmiWindow() = 0;
    // The page area in the window's client pixels: elements are placed and dragged inside it.
    virtual plat::Rect HmiPageRect() const = 0;
    // Redraw the whole window, or a rectangle of it, at once.
    virtual void RedrawHmiWindow() { HmiWindow().repaint(); }
    virtual void RedrawHmiRect(const plat::Rect& rect) { HmiWindow().repaint(rect.ToQRect()); }
};
