/*
 * Lets the user choose a background picture and see it before it is taken. Browsing and typing
 * both end in m_picturePath and ask for a repaint, and OnPaint draws the preview from that path
 * over m_fillColour's setting. Apply sends the current path to m_notifyWindow and leaves the
 * dialog open. The caller sets these members before the dialog runs, as OnInitDialog copies the
 * path into the edit.
 */
#include "client/hmi/CBKgroundSetDlg.h"

#include "client/hmi/HmiPictures.h"
#include "client/records/ClientMessages.h"
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CBKgroundSetDlg::CBKgroundSetDlg(QWidget* parent) : plat::Dialog(parent) {
    QFont dialogFont(QStringLiteral("Calibri"));
    dialogFont.setPointSize(10);
    // Must come before the first dlu call, which measures with the dialog's font.
    setFont(dialogFont);
    setWindowTitle(QStringLiteral("Dialog"));
    auto dlu = [this](int x, int y, int w, int h) { return plat::DialogUnitsToPixels(font(), x, y, w, h); };
    resize(dlu(0, 0, 351, 300).size());
    auto* label = new QLabel(QStringLiteral(" Picture File Location :"), this);
    label->setGeometry(dlu(7, 10, 88, 10));
    AddControl(IDC_PATH, new QLineEdit, dlu(96, 8, 190, 13));
    AddControl(IDC_BROWSE, new QPushButton(QStringLiteral("browse(B)..")), dlu(291, 7, 53, 15));
    auto* group = new QGroupBox(QStringLiteral("Background Picture Preview"), this);
    group->setGeometry(dlu(7, 28, 337, 244));
    // Serves only as a place marker: its geometry, scaled with the font, tells PreviewRect where
    // to draw.
    AddControl(IDC_PREVIEW, new QGroupBox, dlu(14, 40, 323, 226));
    AddControl(IDC_APPLY, new plat::ImageButton(QStringLiteral("Apply")), dlu(213, 278, 41, 16));
    AddControl(plat::IDOK, new plat::ImageButton(QStringLiteral("OK")), dlu(258, 278, 41, 16));
    AddControl(plat::IDCANCEL, new plat::ImageButton(QStringLiteral("Cancel")), dlu(303, 278, 41, 16));

    OnCommand(IDC_BROWSE, [this] { OnBrowse(); });
    // A path typed by hand is taken as well as a browsed one.
    OnNotify(IDC_PATH, plat::Notify::EditChange, [this] {
        m_picturePath = GetItemText(IDC_PATH);
        update();
    });
    OnCommand(IDC_APPLY, [this] {
        // Without a window to notify, Apply does nothing.
        if (!m_notifyWindow)
            return;
        // The receiver reads a copy, so a change to m_picturePath during the call cannot alter the
        // text under it. The copy ends with this handler, so the receiver must not keep the
        // pointer.
        const std::string copy = m_picturePath;
        m_notifyWindow->SendMessage(WM_LIVE_COMMAND, reinterpret_cast<plat::WPARAM>(&copy), 1);
    });
    OnCommand(plat::IDOK, [this] { OnOK(); });
    OnCommand(plat::IDCANCEL, [this] { OnCancel(); });
}

bool CBKgroundSetDlg::OnInitDialog() {
    // A visible child would be painted over the dialog's own drawing; hidden, it still keeps its
    // geometry for PreviewRect.
    ShowItem(IDC_PREVIEW, false);
    const QColor green(0, 255, 0);
    const struct {
        int id, normal, hover;
    } buttons[] = {{plat::IDOK, hmipic::OkNormal, hmipic::OkHover},
                   {plat::IDCANCEL, hmipic::CancelNormal, hmipic::CancelHover},
                   {IDC_APPLY, hmipic::ApplyNormal, hmipic::ApplyHover}};
    for (const auto& b : buttons)
        if (auto* button = ItemAs<plat::ImageButton>(b.id))
            button->SetImages(plat::LoadBitmapResource(b.normal), plat::LoadBitmapResource(b.hover), green);
    SetItemText(IDC_PATH, m_picturePath);
    m_preview.Forget();
    return true;
}

QRect CBKgroundSetDlg::PreviewRect() const {
    QRect frame = ItemRect(IDC_PREVIEW);
    // setTop moves the top edge alone, so the preview becomes 5 pixels shorter and its bottom
    // stays where it was.
    frame.setTop(frame.top() + 5);
    return frame;
}

void CBKgroundSetDlg::OnBrowse() {
    auto chosen = plat::Prompts().OpenFile(this, "Open", plat::JoinPath(plat::GetExeFolder(), "BAGROUND.bmp"),
                                           "bmp Files(*.bmp);;All Files(*.*)");
    if (!chosen)
        return;
    m_picturePath = *chosen;
    SetItemText(IDC_PATH, m_picturePath);
    // Asked for here as well, so the new preview does not depend on the edit reporting a text set
    // by the program.
    update();
}

void CBKgroundSetDlg::OnPaint(QPainter& painter) {
    plat::Dc dc(painter);
    m_preview.Draw(dc, plat::Rect::FromQRect(PreviewRect()), m_picturePath, m_fillColour);
}
