// The temperature sensor page both setup tools share: its reply parser, its export and the key
// filter of every page.
#include "platform/system/System.h"
#include "platform/ui/ScriptedPrompts.h"
#include "setup/common/CDeviceSensor.h"

#include "support/TempFolder.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The result of ReadFile is dropped; a failed read shows up only as text that does not match.
std::string Read(const std::string& path) {
    std::string bytes;
    plat::ReadFile(path, bytes);
    return bytes;
}
} // namespace

TEST(DeviceSensor, ReplyKeysFillOnlyTheirSensors) {
    CDeviceSensor page(8);
    page.SetItemText(CDeviceSensor::EditId(2), "kept");
    page.SetItemText(CDeviceSensor::EditId(3), "old");
    // TN1 and TN8 carry values and fill their fields. TN3 is present but empty, so it clears
    // "old", while TN2 is absent and its field stays as it was. The STC0 part changes no sensor.
    page.ParseTnReply("#STC0:123456,001;TN1:28FF01;TN3:;TN8:28FF08;#");
    EXPECT_EQ(page.GetItemText(CDeviceSensor::EditId(1)), "28FF01");
    EXPECT_EQ(page.GetItemText(CDeviceSensor::EditId(2)), "kept");
    EXPECT_EQ(page.GetItemText(CDeviceSensor::EditId(3)), "");
    EXPECT_EQ(page.GetItemText(CDeviceSensor::EditId(8)), "28FF08");
    EXPECT_EQ(CDeviceSensor::EditId(8), 1293);

    CDeviceSensor four(4);
    // TN5 is passed over on a page of four sensors, and its field stays hidden as well as empty.
    four.ParseTnReply("#STC0:123456,001;TN1:A;TN5:E;#");
    EXPECT_EQ(four.GetItemText(CDeviceSensor::EditId(5)), "") << "sensors 5 to 8 do not exist";
    EXPECT_FALSE(four.IsItemVisible(CDeviceSensor::EditId(5)));
    four.ClearPage();
    EXPECT_EQ(four.GetItemText(CDeviceSensor::EditId(1)), "");
}

TEST(DeviceSensor, TheReadGoesOutTheWayTheToolSays) {
    CDeviceSensor page(4);
    int id = 0;
    std::string text;
    // The page does not send by itself: it hands the command id and the complete text to this
    // callback, which each tool supplies.
    page.sendCommand = [&](int commandId, const std::string& command) {
        id = commandId;
        text = command;
    };
    page.Fire(IDC_SENSOR_READ);
    EXPECT_EQ(id, 10016);
    EXPECT_EQ(text, "HKLNVE#CHEACK0#");
}

TEST(DeviceSensor, TheExportReplacesTheFileAndSaysWhenItCannotWrite) {
    TempFolder dir;
    plat::ScriptedPrompts prompts;
    CDeviceSensor page(4);
    page.deviceIdSource = [] { return std::string("000123"); };
    page.SetItemText(CDeviceSensor::EditId(1), "28FF01");
    page.SetItemText(CDeviceSensor::EditId(2), "28FF02");
    const std::string path = dir.File("SerialNumber.txt");
    // The old file is longer than the export, 500 bytes against 138, so an old tail left behind
    // would break the comparison.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(500, 'x')));
    // Each save takes the next queued answer as the chosen path.
    prompts.fileAnswers.push_back(path);
    ASSERT_TRUE(page.OnSaveSerials());
    EXPECT_EQ(Read(path),
              "Device ID:000123\r\nTemperature Sensor_1 SN: 28FF01\r\nTemperature Sensor_2 SN: 28FF02\r\n"
              "Temperature Sensor_3 SN: \r\nTemperature Sensor_4 SN: \r\n");
    EXPECT_TRUE(prompts.Texts().empty());

    // The folder does not exist, so the write fails and exactly one message tells the user.
    prompts.fileAnswers.push_back(dir.File("missing/folder/SN.txt"));
    EXPECT_FALSE(page.OnSaveSerials());
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("could not be written"), std::string::npos) << prompts.Texts()[0];

    prompts.fileAnswers.push_back(std::nullopt); // cancelled
    EXPECT_FALSE(page.OnSaveSerials());
    // Cancelling also returns false but adds no message, so the count stays at 1. The return value
    // alone does not tell a cancel from a failure.
    EXPECT_EQ(prompts.Texts().size(), 1u);
}

TEST(DeviceSensor, EnterAndEscapeNeverCloseAPage) {
    plat::ScriptedPrompts prompts;
    CDeviceSensor page(8);
    page.Create();
    QWidget* edit = page.Item(CDeviceSensor::EditId(1));
    edit->setFocus();
    // The keys go to the field and to the page itself, since either may be the one that receives
    // them.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(edit, key);
        QTest::keyClick(&page, key);
    }
    EXPECT_TRUE(page.IsRunning());
    EXPECT_TRUE(page.isVisible());
}
