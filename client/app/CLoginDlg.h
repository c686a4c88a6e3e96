// The start-up dialog: link mode, run mode, page profile and "Auto Run", on a frameless window that draws
// its own dark caption bar with a close button of its own.
#pragma once

#include "platform/ui/Window.h"

#include <QImage>

namespace plat {
class ImageButton;
}

// The caption bar's close button: three pictures (normal, hover, pressed) and a click that posts
// WM_CLOSE to its owner.
class CWETitleBtn {
public:
    // Builds the pictures afresh, in the normal state; Destroy lets them go between runs.
    void Create(plat::Window* owner);
    void Destroy();
    bool IsCreated() const { return m_owner != nullptr; }
    // The button's rectangle in window coordinates for a window of that width.
    QRect Rect(int windowWidth) const;
    void Draw(QPainter& painter, int windowWidth) const;
    int State() const { return m_state; }

    // Mouse handling in window coordinates; Release answers true when it posted WM_CLOSE.
    void Move(const QPoint& point, int windowWidth);
    bool Press(const QPoint& point, int windowWidth);
    bool Release(const QPoint& point, int windowWidth);
    bool Pressed() const { return m_pressed; }

private:
    plat::Window* m_owner = nullptr;
    QImage m_images[3];
    int m_width = 32;
    int m_height = 16;
    int m_state = 0;
    bool m_pressed = false;
};

class CLoginDlg : public plat::Dialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 131,
        IDC_RUN_MODE_LABEL = 1070,
        IDC_ACTIVE_MODE = 1275,
        IDC_PASSIVE_MODE = 1276,
        // Where the pages' loggers and records come from: the loggers themselves (direct run
        // mode) or the data service (server run mode).
        IDC_DATA_SOURCE_LABEL = 1077,
        IDC_DIRECT_MODE = 1277,
        IDC_SERVER_MODE = 1278,
        IDC_PAGE_PROFILES_LABEL = 1076,
        IDC_PROFILE_1 = 1271,
        IDC_PROFILE_2 = 1272,
        IDC_PROFILE_3 = 1273,
        IDC_AUTO_RUN = 1045,
        IDC_GROUP_TOP = 1344,
        IDC_GROUP_BOTTOM = 1343,
    };

    explicit CLoginDlg(QWidget* parent = nullptr);

    int RunMode = 0; // 1 direct, 0 server
    int LinkMode = 0;
    int PageProfile = 0;
    int AutoLogin = 0;

    bool OnInitDialog() override;
    void ShowLinkModeImages(int linkMode);
    // 1 direct run mode, 0 server run mode; other values change nothing.
    void ShowRunModeImages(int runMode);
    void ShowPageProfileImages(int pageProfile);
    // The title button's pictures exist only during a run; its owner lets them go after each.
    void ReleaseTitleButton() { m_titleButton.Destroy(); }

    // The resource number a choice button shows now (for the dialog's own redraw and tests).
    int ShownImage(int id) const;
    const CWETitleBtn& TitleButton() const { return m_titleButton; }
    int CaptionHeight() const;
    int BorderWidth() const { return 4; }

protected:
    void OnPaint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetChoiceImage(int id, int resource);
    // Each run starts as a new window would: no choice highlighted, the title button at rest.
    void ResetRunState();
    QRect Dlu(int x, int y, int w, int h) const;

    QImage m_banner;
    CWETitleBtn m_titleButton;
    std::map<int, int> m_shown;
    bool m_titleDown = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
