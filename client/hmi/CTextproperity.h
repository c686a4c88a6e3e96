// The text element's property dialog (template 339): the logger and pulse channel from two
// lists and the text, centre and border colours; Delete asks the page editor to remove the
// element. The buzzer and limit rows of the analog dialog stand disabled, as on every channel
// page of the template.
#pragma once

#include "client/hmi/CElementPropertyDlg.h"
#include "client/records/TextTriple.h"
#include "client/settings/TextPair.h"

#include <string>

class CTextproperity : public CElementPropertyDlg {
    Q_OBJECT
public:
    enum : int {
        IDD = 339,
        IDC_DEVICE_HEADING = 1037,
        IDC_DEVICE_LIST = 1174,
        IDC_CHANNEL_HEADING = 1038,
        IDC_CHANNEL_LIST = 1175,
        IDC_DATA_COLOUR = 1001,
        IDC_CENTRE_COLOUR = 1002,
        IDC_BORDER_COLOUR = 1003,
        IDC_BUZZER = 1172,
        IDC_MAX = 1048,
        IDC_MIN = 1049,
        IDC_HIGH = 1050,
        IDC_LOW = 1051,
        IDC_DELETE = 1024,
    };

    explicit CTextproperity(QWidget* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    std::string m_deviceId;
    std::string m_channel;
    std::string m_deviceName;
    std::string m_channelName;
    plat::COLORREF m_penColor = plat::RGB(0, 0, 0);
    plat::COLORREF m_centreColor = plat::RGB(0, 205, 0);
    plat::COLORREF m_borderColor = plat::RGB(207, 207, 207);
    std::string m_valueText;
    bool m_deleteRequested = false;

private:
    // Carried as by the other channel dialogs; the pair's construction resets the trend
    // chart's grouping.
    TextTriple m_triple;
    TextPair m_pair;
    void FillChannels(bool select);
};
