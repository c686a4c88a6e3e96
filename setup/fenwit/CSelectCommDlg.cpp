/*
 * Lets the user pick the connection type and the COM port, and writes both to globals rather than
 * keeping them in the page. Each time the page is shown it resets what later steps learned about a
 * device, then ticks the box that matches g_ConnectionType. The background picture is drawn in
 * code, registered as a bitmap resource and loaded back by the constructor.
 */
#include "setup/fenwit/CSelectCommDlg.h"

#include "platform/gdi/Resources.h"
#include "setup/fenwit/FenwitGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

CSelectCommDlg::CSelectCommDlg(QWidget* parent) : CSetupPage(parent) {
    // Registration has to come before LoadBitmapResource below, and the once flag keeps it to one
    // per process however many pages are built.
    static std::once_flag once;
    std::call_once(once,
                   [] { plat::RegisterBitmapResource(IDB_CONNECTION_PICTURE, &DrawConnectionPicture); });
    m_picture = plat::LoadBitmapResource(IDB_CONNECTION_PICTURE);

    AddControl(IDC_COMM_TITLE, new QLabel(QStringLiteral(">     Select Connection Type")),
               Dlu(10, 6, 200, 12));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(Dlu(10, 19, 545, 2));
    AddControl(IDC_COMM_USB, new QCheckBox(QStringLiteral("   USB")), Dlu(30, 40, 80, 12));
    AddControl(IDC_COMM_ETHERNET, new QCheckBox(QStringLiteral("   Ethernet")), Dlu(30, 58, 80, 12));
    ShowItem(IDC_COMM_ETHERNET, false);
    AddLabel("USB Port:", Dlu(120, 42, 40, 10));
    AddControl(IDC_COMM_PORT, new QComboBox, Dlu(162, 40, 70, 14));
    AddControl(IDC_COMM_VERSION, new QLabel(QStringLiteral("Version 1.0.2")), Dlu(490, 6, 70, 12));

    OnCommand(IDC_COMM_USB, [this] { OnBnClickedUsb(); });
    OnCommand(IDC_COMM_ETHERNET, [this] { OnBnClickedEthernet(); });
    OnNotify(IDC_COMM_PORT, plat::Notify::SelChange, [this] { OnCbnSelchangePort(); });
}

// Offers a fixed COM1 to COM16 without asking the system which ports exist. Clearing first keeps a
// repeated call from doubling the list.
bool CSelectCommDlg::OnInitDialog() {
    auto* ports = ItemAs<QComboBox>(IDC_COMM_PORT);
    ports->clear();
    for (int n = 1; n <= 16; ++n)
        ports->addItem(QStringLiteral("COM%1").arg(n));
    // Qt selects the first item added to an empty combo box, so without this COM1 would appear
    // chosen while g_SelectedPort stayed empty.
    ports->setCurrentIndex(-1);
    return true;
}

void CSelectCommDlg::OnShowWindow(bool show) {
    if (!show)
        return;
    // The stored name and the combo box are blanked together, so no port stays in force that the
    // page does not show.
    g_SelectedPort.clear();
    ItemAs<QComboBox>(IDC_COMM_PORT)->setCurrentIndex(-1);
    SetChecked(IDC_COMM_USB, g_ConnectionType == ConnectionUsb);
    SetChecked(IDC_COMM_ETHERNET, g_ConnectionType != ConnectionUsb);
    // Returning to this step forgets the device and its profile.
    g_CurrentDevice.deviceId.clear();
    // The module's MAC, address and port go with the device id, otherwise the next device could be
    // paired with the previous one's module.
    g_CurrentDevice.moduleMac.clear();
    g_CurrentDevice.moduleAddress.clear();
    g_CurrentDevice.modulePort.clear();
    g_CurrentProfile = ProfileBeingRead;
    g_RequestedProfile = ProfileKeep;
    // Drops the command texts that QueueBatch remembered, since they belong to the device just
    // forgotten.
    g_LastCommandMap.Clear();
}

// Check boxes do not exclude one another, so each handler sets both. Setting its own box also
// matters: clicking a ticked box unticks it, and this ticks it again.
void CSelectCommDlg::OnBnClickedUsb() {
    g_ConnectionType = ConnectionUsb;
    SetChecked(IDC_COMM_USB, true);
    SetChecked(IDC_COMM_ETHERNET, false);
}

void CSelectCommDlg::OnBnClickedEthernet() {
    g_ConnectionType = ConnectionEthernet;
    SetChecked(IDC_COMM_USB, false);
    SetChecked(IDC_COMM_ETHERNET, true);
}

void CSelectCommDlg::OnCbnSelchangePort() {
    g_SelectedPort = GetItemText(IDC_COMM_PORT);
}

// Stretches the picture over the whole page without keeping its proportions; a null picture leaves
// the page's normal background.
void CSelectCommDlg::OnPaint(QPainter& painter) {
    if (m_picture.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}

// Paints in fixed coordinates on a 1018 by 740 image, back to front: later shapes cover earlier
// ones, so the order of the blocks matters.
QImage CSelectCommDlg::DrawConnectionPicture() {
    QImage image(1018, 740, QImage::Format_RGB32);
    image.fill(QColor(246, 248, 251));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The computer: a laptop on the right.
    p.setPen(QPen(QColor(60, 66, 80), 4));
    p.setBrush(QColor(70, 78, 96));
    p.drawRoundedRect(QRectF(600, 250, 330, 220), 14, 14);
    p.setBrush(QColor(170, 210, 240));
    p.drawRect(QRectF(620, 270, 290, 180));
    QPainterPath base;
    // The base's top edge, y 470, meets the bottom of the lid, 250 + 220.
    base.moveTo(560, 490);
    base.lineTo(970, 490);
    base.lineTo(940, 470);
    base.lineTo(590, 470);
    base.closeSubpath();
    p.setBrush(QColor(110, 118, 136));
    p.drawPath(base);
    // The logger: a box with a display and terminals on the left.
    p.setBrush(QColor(225, 230, 236));
    p.setPen(QPen(QColor(80, 90, 104), 4));
    p.drawRoundedRect(QRectF(90, 280, 280, 200), 18, 18);
    p.setBrush(QColor(30, 60, 40));
    p.drawRect(QRectF(120, 310, 150, 60));
    p.setPen(QColor(90, 230, 120));
    QFont digits(QStringLiteral("Carlito"));
    digits.setPixelSize(36);
    p.setFont(digits);
    p.drawText(QRectF(120, 310, 150, 60), Qt::AlignCenter, QStringLiteral("23.5"));
    p.setPen(QPen(QColor(80, 90, 104), 3));
    // Six terminals 38 apart: the last starts at 118 + 5 * 38 = 308 and ends at 334, inside the
    // box's right edge at 370.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(60, 130, 60));
        p.drawRect(QRectF(118 + i * 38, 420, 26, 34));
    }
    // The USB cable between them.
    QPainterPath cable;
    cable.moveTo(370, 360);
    cable.cubicTo(470, 360, 450, 560, 560, 540);
    cable.cubicTo(600, 532, 590, 480, 600, 440);
    p.setPen(QPen(QColor(40, 40, 44), 9, Qt::SolidLine, Qt::RoundCap));
    // Without this the terminals' green brush would fill the open curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 124, 130));
    // The plugs are drawn after the cable to hide its ends: this one spans x 362 to 384 around the
    // start at 370, the next x 588 to 612 around the end at 600.
    p.drawRect(QRectF(362, 348, 22, 24));
    p.drawRect(QRectF(588, 430, 24, 22));
    QFont caption(QStringLiteral("Carlito"));
    caption.setPixelSize(30);
    p.setFont(caption);
    p.setPen(QColor(60, 66, 80));
    p.drawText(QRectF(90, 500, 280, 40), Qt::AlignCenter, QStringLiteral("Data logger"));
    p.drawText(QRectF(560, 500, 410, 40), Qt::AlignCenter, QStringLiteral("Computer"));
    p.drawText(QRectF(400, 560, 200, 40), Qt::AlignCenter, QStringLiteral("USB cable"));
    return image;
}
