/*
 * Builds and paints a frameless start-up dialog and turns clicks on its choice buttons into the
 * public LinkMode, RunMode, PageProfile and AutoLogin values. The constructor lays out the
 * controls once; OnInitDialog then puts the current values on screen for a run, so they must be
 * set before it. A choice handler writes its value first and then has a Show method swap the
 * pictures, which goes through SetChoiceImage and m_shown. Left presses on the drawn caption go
 * either to the close button, which posts WM_CLOSE to the dialog, or to window dragging.
 */
#include "client/app/CLoginDlg.h"

#include "platform/gdi/Resources.h"
#include "platform/ui/ColourKey.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kCaptionColour(80, 80, 80);
const QColor kSurface(240, 240, 240);
// In dialog units, which Dlu scales with the font. The lower group box ends at 100 + 41 = 141,
// which leaves 4 units below it.
constexpr int kDialogWidthDlu = 267;
constexpr int kDialogHeightDlu = 145;
constexpr int kCaptionButtonHeight = 22; // the caption button height of the system metrics
} // namespace

// ---------------------------------------------------------------- CWETitleBtn

void CWETitleBtn::Create(plat::Window* owner) {
    // Puts size and state back to their defaults first, so when the strip does not load the button
    // keeps a 32 by 16 rectangle and Draw falls back to its letter x.
    Destroy();
    m_owner = owner;
    QImage strip = plat::LoadBitmapResource(273);
    if (strip.isNull())
        return;
    // The pictures stand side by side in the order of the m_state values: a strip 96 wide gives 32
    // each, copied from x 0, 32 and 64.
    m_width = strip.width() / 3;
    m_height = strip.height();
    for (int i = 0; i < 3; ++i) {
        // Silver is the mask colour of the strip.
        m_images[i] = plat::KeyOut(strip.copy(i * m_width, 0, m_width, m_height), qRgb(192, 192, 192));
    }
}

void CWETitleBtn::Destroy() {
    m_owner = nullptr;
    for (QImage& image : m_images)
        image = QImage();
    m_width = 32;
    m_height = 16;
    m_state = 0;
    m_pressed = false;
}

QRect CWETitleBtn::Rect(int windowWidth) const {
    // A QRect made from two corner points includes both, hence the - 1 at the right and bottom. In
    // a window 400 wide, a 32 by 16 button covers x 360 to 391 and y 2 to 17.
    return QRect(QPoint(windowWidth - m_width - 8, 2), QPoint(windowWidth - 8 - 1, m_height + 2 - 1));
}

void CWETitleBtn::Draw(QPainter& painter, int windowWidth) const {
    QRect r = Rect(windowWidth);
    if (!m_images[m_state].isNull()) {
        painter.drawImage(r, m_images[m_state]);
    } else {
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter, QStringLiteral("x"));
    }
}

void CWETitleBtn::Move(const QPoint& point, int windowWidth) {
    // Sliding off a held button shows the normal picture and sliding back shows the pressed one
    // again, since m_pressed lasts until Release.
    int state = Rect(windowWidth).contains(point) ? (m_pressed ? 2 : 1) : 0;
    if (state != m_state) {
        m_state = state;
        if (m_owner)
            m_owner->update();
    }
}

bool CWETitleBtn::Press(const QPoint& point, int windowWidth) {
    if (!Rect(windowWidth).contains(point))
        return false;
    m_pressed = true;
    m_state = 2;
    if (m_owner)
        m_owner->update();
    return true;
}

bool CWETitleBtn::Release(const QPoint& point, int windowWidth) {
    // A click needs both press and release inside the rectangle. The press is forgotten either
    // way, so letting go outside cancels it.
    bool fire = m_pressed && Rect(windowWidth).contains(point);
    m_pressed = false;
    if (fire) {
        m_state = 0;
        if (m_owner) {
            m_owner->update();
            // Packs the point as y in the high and x in the low 16 bits: (370, 10) becomes 655360
            // + 370 = 655730.
            m_owner->PostMessage(plat::WM_CLOSE, 0, (point.y() << 16) | (point.x() & 0xFFFF));
        }
    }
    return fire;
}

// ---------------------------------------------------------------- CLoginDlg

CLoginDlg::CLoginDlg(QWidget* parent) : plat::Dialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Corvane"));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSize(10);
    // Must come before the first Dlu call, which measures with the dialog's current font.
    setFont(font);
    // Without tracking, Qt sends move events only while a button is held, and the close button
    // would get no hover picture.
    setMouseTracking(true);

    m_banner = plat::LoadBitmapResource(570);

    auto addChoice = [this](int id, const char* text, QRect r) {
        auto* button = AddControl(id, new plat::ImageButton(QString::fromLatin1(text)), r);
        button->setFocusPolicy(Qt::TabFocus);
    };
    AddControl(IDC_GROUP_TOP, new QGroupBox, Dlu(6, 33, 242, 67));
    AddControl(IDC_RUN_MODE_LABEL, new QLabel(QStringLiteral("Run Mode Setup")), Dlu(18, 45, 74, 10));
    addChoice(IDC_ACTIVE_MODE, "Active Mode", Dlu(121, 43, 60, 14));
    addChoice(IDC_PASSIVE_MODE, "Passive Mode", Dlu(181, 43, 60, 14));
    AddControl(IDC_DATA_SOURCE_LABEL, new QLabel(QStringLiteral("Data Source")), Dlu(18, 65, 74, 10));
    addChoice(IDC_DIRECT_MODE, "Direct Mode", Dlu(121, 62, 60, 14));
    addChoice(IDC_SERVER_MODE, "Server Mode", Dlu(181, 62, 60, 14));
    AddControl(IDC_PAGE_PROFILES_LABEL, new QLabel(QStringLiteral("Page Profiles")), Dlu(18, 84, 74, 10));
    addChoice(IDC_PROFILE_1, "1", Dlu(121, 81, 40, 14));
    addChoice(IDC_PROFILE_2, "2", Dlu(161, 81, 40, 14));
    addChoice(IDC_PROFILE_3, "3", Dlu(201, 81, 40, 14));
    AddControl(IDC_GROUP_BOTTOM, new QGroupBox, Dlu(6, 100, 242, 41));
    AddControl(IDC_AUTO_RUN, new QCheckBox(QStringLiteral("Auto Run")), Dlu(18, 118, 44, 10));
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("OK")), Dlu(142, 115, 47, 15));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), Dlu(193, 115, 47, 15));
    // Group boxes sit behind the controls they frame.
    Item(IDC_GROUP_TOP)->lower();
    Item(IDC_GROUP_BOTTOM)->lower();

    QRect size = Dlu(0, 0, kDialogWidthDlu, kDialogHeightDlu);
    // The width gains a border on both sides. The height gains only the bottom one, because
    // CaptionHeight already counts the top border.
    resize(size.width() + 2 * BorderWidth(), size.height() + CaptionHeight() + BorderWidth());

    OnCommand(IDC_ACTIVE_MODE, [this] {
        LinkMode = 1;
        ShowLinkModeImages(LinkMode);
        ShowPageProfileImages(PageProfile);
        repaint();
    });
    OnCommand(IDC_PASSIVE_MODE, [this] {
        LinkMode = 0;
        ShowLinkModeImages(LinkMode);
        ShowPageProfileImages(PageProfile);
        repaint();
    });
    OnCommand(IDC_DIRECT_MODE, [this] {
        RunMode = 1;
        ShowRunModeImages(RunMode);
        repaint();
    });
    OnCommand(IDC_SERVER_MODE, [this] {
        RunMode = 0;
        ShowRunModeImages(RunMode);
        repaint();
    });
    OnCommand(IDC_PROFILE_1, [this] {
        PageProfile = 0;
        ShowPageProfileImages(PageProfile);
    });
    OnCommand(IDC_PROFILE_2, [this] {
        PageProfile = 1;
        ShowPageProfileImages(PageProfile);
    });
    OnCommand(IDC_PROFILE_3, [this] {
        PageProfile = 2;
        ShowPageProfileImages(PageProfile);
    });
    OnCommand(IDC_AUTO_RUN, [this] { AutoLogin = IsChecked(IDC_AUTO_RUN) ? 1 : 0; });
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

int CLoginDlg::CaptionHeight() const {
    // Gives 4 + 22 + 1 = 27 pixels; layout, painting and the drag area all rely on this one value.
    return BorderWidth() + kCaptionButtonHeight + 1;
}

QRect CLoginDlg::Dlu(int x, int y, int w, int h) const {
    QRect r = plat::DialogUnitsToPixels(font(), x, y, w, h);
    // Controls sit in the client area, below the drawn caption and inside the borders.
    return r.translated(BorderWidth(), CaptionHeight());
}

bool CLoginDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Corvane"));
    SetBackground(kSurface);
    // Has to run before the Show calls below, as it would wipe the pictures they set.
    ResetRunState();
    m_titleButton.Create(this);
    ShowLinkModeImages(LinkMode);
    ShowRunModeImages(RunMode);
    ShowPageProfileImages(PageProfile);
    SetChecked(IDC_AUTO_RUN, AutoLogin != 0);
    // Takes the hover picture before the normal one but hands them to SetImages the other way
    // round: OK gets 528 as normal and 527 as hover.
    auto setButton = [this](int id, int hover, int normal) {
        if (auto* b = ItemAs<plat::ImageButton>(id))
            b->SetImages(plat::LoadBitmapResource(normal), plat::LoadBitmapResource(hover),
                         QColor(0, 255, 0));
    };
    setButton(plat::IDOK, 527, 528);
    setButton(plat::IDCANCEL, 529, 526);
    return true;
}

void CLoginDlg::SetChoiceImage(int id, int resource) {
    // Recorded even when the control is not found, so ShownImage reports the last number asked
    // for.
    m_shown[id] = resource;
    if (auto* b = ItemAs<plat::ImageButton>(id))
        b->SetImages(plat::LoadBitmapResource(resource), QImage(), Qt::white);
}

void CLoginDlg::ResetRunState() {
    // The dialog object outlives its runs; a value out of range must not keep the last run's
    // highlight.
    for (int id : {IDC_ACTIVE_MODE, IDC_PASSIVE_MODE, IDC_DIRECT_MODE, IDC_SERVER_MODE, IDC_PROFILE_1,
                   IDC_PROFILE_2, IDC_PROFILE_3}) {
        m_shown.erase(id);
        if (auto* b = ItemAs<plat::ImageButton>(id))
            b->SetImages(QImage(), QImage(), Qt::white);
    }
    // A drag or press cut short by the end of the last run must not carry over. m_dragOffset needs
    // no reset, as each drag sets it before use.
    m_titleDown = false;
    m_dragging = false;
}

int CLoginDlg::ShownImage(int id) const {
    auto it = m_shown.find(id);
    return it == m_shown.end() ? 0 : it->second;
}

void CLoginDlg::ShowLinkModeImages(int linkMode) {
    // Both buttons change together so that one of them shows as chosen. A value other than 0 or 1
    // leaves the pictures as they are.
    if (linkMode == 1) {
        SetChoiceImage(IDC_ACTIVE_MODE, 380);
        SetChoiceImage(IDC_PASSIVE_MODE, 381);
    } else if (linkMode == 0) {
        SetChoiceImage(IDC_ACTIVE_MODE, 379);
        SetChoiceImage(IDC_PASSIVE_MODE, 382);
    }
}

void CLoginDlg::ShowRunModeImages(int runMode) {
    if (runMode == 1) {
        SetChoiceImage(IDC_DIRECT_MODE, 384);
        SetChoiceImage(IDC_SERVER_MODE, 385);
    } else if (runMode == 0) {
        SetChoiceImage(IDC_DIRECT_MODE, 383);
        SetChoiceImage(IDC_SERVER_MODE, 386);
    }
}

void CLoginDlg::ShowPageProfileImages(int pageProfile) {
    if (pageProfile < 0 || pageProfile > 2)
        return;
    const int ids[3] = {IDC_PROFILE_1, IDC_PROFILE_2, IDC_PROFILE_3};
    // The chosen button takes its picture from the row starting at 376, the others from the row at
    // 373. Profile 1 gives 373, 377 and 375.
    for (int i = 0; i < 3; ++i)
        SetChoiceImage(ids[i], (i == pageProfile ? 376 : 373) + i);
}

void CLoginDlg::OnPaint(QPainter& painter) {
    const int w = width();
    const int h = height();
    if (!m_banner.isNull()) {
        QRect client(BorderWidth(), CaptionHeight(), w - 2 * BorderWidth(),
                     h - CaptionHeight() - BorderWidth());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRect(client.left(), client.top(), client.width(), static_cast<int>(50 * plat::g_LayoutScaleY)),
            m_banner);
    }
    // The caption band and the borders replace the system frame.
    painter.fillRect(QRect(0, 0, w, CaptionHeight()), kCaptionColour);
    // Drawn after the caption band is filled, which would otherwise cover the button and the
    // title.
    m_titleButton.Draw(painter, w);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(10, 6), QPoint(w - 30 - 1, 35 - 1)), Qt::AlignLeft | Qt::AlignTop,
                     windowTitle());
    painter.fillRect(QRect(0, 0, BorderWidth(), h), kCaptionColour);
    painter.fillRect(QRect(w - BorderWidth(), 0, BorderWidth(), h), kCaptionColour);
    painter.fillRect(QRect(0, h - BorderWidth(), w, BorderWidth()), kCaptionColour);
}

void CLoginDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return plat::Dialog::mousePressEvent(event);
    QPoint p = event->position().toPoint();
    // The close button lies inside the caption band, so it is asked first; otherwise pressing it
    // would start a drag.
    if (m_titleButton.Press(p, width())) {
        m_titleDown = true;
        return;
    }
    if (p.y() < CaptionHeight()) {
        m_dragging = true;
        // Keeps the grabbed spot under the pointer: with the window at (400, 290) and a press at
        // (500, 300) the offset is (100, 10), and a move to (520, 310) puts the window at (420,
        // 300).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void CLoginDlg::mouseMoveEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    m_titleButton.Move(p, width());
}

void CLoginDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    // Only a press that began on the close button is passed on. Closing then comes through the
    // posted WM_CLOSE, so the result of Release is not needed.
    if (event->button() == Qt::LeftButton && m_titleDown) {
        m_titleDown = false;
        m_titleButton.Release(event->position().toPoint(), width());
    }
}
