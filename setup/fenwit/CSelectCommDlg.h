// Step 0 of the wizard: the connection type and the USB serial port. Only USB is offered; the
// Ethernet choice is built but hidden.
#pragma once

#include "setup/common/CSetupPage.h"

#include <QImage>

inline constexpr int IDC_COMM_USB = 1321;
inline constexpr int IDC_COMM_ETHERNET = 1322;
inline constexpr int IDC_COMM_PORT = 1323;
inline constexpr int IDC_COMM_TITLE = 1316;
inline constexpr int IDC_COMM_VERSION = 1317;
inline constexpr int IDB_CONNECTION_PICTURE = 166;

class CSelectCommDlg : public CSetupPage {
    Q_OBJECT
public:
    enum : int { IDD = 165 };

    explicit CSelectCommDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnShowWindow(bool show);
    void OnBnClickedUsb();
    void OnBnClickedEthernet();
    void OnCbnSelchangePort();
    bool HasPicture() const { return !m_picture.isNull(); }

    // The step's picture: the logger joined to a computer by its USB cable.
    static QImage DrawConnectionPicture();

protected:
    void OnPaint(QPainter& painter) override;

private:
    QImage m_picture;
};
