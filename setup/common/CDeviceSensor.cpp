/*
 * Builds a page with one serial-number edit for each sensor, a read button and an export button. A
 * read only hands an enquiry text to sendCommand; the answer comes back separately through
 * ParseTnReply, which fills the edits. The export takes its serial numbers from the edits, so it
 * writes what the page shows at that moment. The count fixed in the constructor bounds the later
 * loops that clear, fill and export.
 */
#include "setup/common/CDeviceSensor.h"

#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/Prompt.h"
#include "setup/common/CSetupCodes.h"
#include "setup/common/ReplyHelpers.h"
#include "setup/common/SetupPictures.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

namespace {
constexpr int MaxSensors = 8;
}

// The count is forced into 1 to MaxSensors: 0 becomes 1 and 12 becomes 8.
CDeviceSensor::CDeviceSensor(int sensors, QWidget* parent)
    : CSetupPage(parent), m_sensors(sensors < 1            ? 1
                                    : sensors > MaxSensors ? MaxSensors
                                                           : sensors) {
    auto* group = new QGroupBox(QStringLiteral("Temperature Sensor Properties"), this);
    group->setGeometry(Dlu(10, 8, 540, 262));
    for (int id : {IDC_SENSOR_READ, IDC_SENSOR_EXPORT}) {
        auto* button =
            AddControl(id, new plat::ImageButton, Dlu(30, id == IDC_SENSOR_READ ? 30 : 52, 16, 13));
        SetSetButtonPictures(*button);
    }
    AddLabel("Check Sensor Serial Number", Dlu(52, 32, 160, 10));
    AddLabel("Export SN Information", Dlu(52, 54, 160, 10));
    // Eight rows are created whatever the count, and those above it are hidden. Rows lie 22 units
    // apart, so sensor 3 stands at 80 + 2 * 22 = 124.
    for (int s = 1; s <= MaxSensors; ++s) {
        const int y = 80 + (s - 1) * 22;
        QLabel* label = AddLabel("Temperature Sensor_" + std::to_string(s), Dlu(30, y + 2, 90, 10));
        AddControl(EditId(s), new QLineEdit, Dlu(125, y, 200, 13));
        label->setVisible(s <= m_sensors);
        ShowItem(EditId(s), s <= m_sensors);
    }
    OnCommand(IDC_SENSOR_READ, [this] { OnReadSerials(); });
    OnCommand(IDC_SENSOR_EXPORT, [this] { OnSaveSerials(); });
}

bool CDeviceSensor::OnInitDialog() {
    return true;
}

std::string CDeviceSensor::DeviceId() const {
    return deviceIdSource ? deviceIdSource() : m_deviceId;
}

void CDeviceSensor::ClearPage() {
    for (int s = 1; s <= m_sensors; ++s)
        SetItemText(EditId(s), "");
}

void CDeviceSensor::OnReadSerials() {
    // Without a sendCommand handler the button does nothing.
    if (sendCommand)
        sendCommand(CMD_SENSOR_SERIALS, CSetupCodes::EnquiryCode() + "#CHEACK0#");
}

void CDeviceSensor::ParseTnReply(const std::string& reply) {
    for (int s = 1; s <= m_sensors; ++s) {
        const std::string key = "TN" + std::to_string(s) + ":";
        int at = -1;
        const std::string value = GetReplyField(reply, key, 0, &at);
        // The position starts at -1, and an edit is written only when the lookup leaves zero or
        // more, so a sensor not found in the reply keeps its present text.
        if (at >= 0)
            SetItemText(EditId(s), value);
    }
}

bool CDeviceSensor::OnSaveSerials() {
    const std::optional<std::string> path =
        plat::Prompts().SaveFile(this, "Export SN Information", "SerialNumber.txt", "file(*.txt *.TXT)");
    if (!path || path->empty())
        return false;
    std::string chosen = *path;
    const std::size_t slash = chosen.find_last_of('/');
    // The dot is searched from the last slash on, so one in a folder name does not count:
    // "/a.b/list" becomes "/a.b/list.txt", while "/a/list.csv" stays.
    if (chosen.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
        chosen += ".txt"; // the default extension
    std::string text = "Device ID:" + DeviceId() + "\r\n";
    for (int s = 1; s <= m_sensors; ++s)
        text += "Temperature Sensor_" + std::to_string(s) + " SN: " + GetItemText(EditId(s)) + "\r\n";
    if (!plat::WriteFileAtomic(chosen, text)) {
        // The error number is copied at once, because building the message may change errno.
        const int error = errno;
        plat::MessageBox(this,
                         "The serial numbers could not be written to " + chosen + ": " + std::strerror(error),
                         "Export SN Information", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return true;
}
