// The demo's folder as scripts/demo-setup writes it: the client reads its address book,
// channel names and settings through its own code, takes the plain passwords and seals them at
// the next write, and the simulator's settings name the loggers of the book, sending to the
// port the client listens on.
#include "MainWindowTestSupport.h"

#include "client/settings/CIniFile.h"
#include "tools/loggersim/NetIniConfig.h"

#include <cstdlib>

namespace {

using namespace mainwindowtest;

class DemoSetup : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const std::string command =
            "bash '" + std::string(CORVANE_SOURCE_DIR) + "/scripts/demo-setup' '" + m_folder + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_corvane = m_folder + "/corvane";
        plat::SetExeFolderForTest(m_corvane);
        TextTriple triple;
        SetDeviceBookFile(triple.First, "addressbook.xml");
        SetChannelBookFile(triple.First, "devicDataInfo.xml");
        LoadDeviceBook();
        LoadChannelBook();
    }
    std::string m_corvane;
};

TEST_F(DemoSetup, AddressBookAndChannelNamesLoad) {
    const DeviceBook book = CopyDeviceBook();
    EXPECT_EQ(book.Id, (std::vector<std::string>{"100003", "100002", "100001"}));
    EXPECT_EQ(book.EnquiryPassword, (std::vector<std::string>(3, "471302")));
    EXPECT_EQ(book.SetupPassword, (std::vector<std::string>(3, "520617")));
    EXPECT_EQ(GetDeviceBookName("100001"), "Boiler house");
    EXPECT_EQ(GetDeviceBookType("100002"), "WIFI");
    EXPECT_EQ(GetChannelName("100001", "A02"), "Return temp");
    EXPECT_EQ(GetChannelName("100002", "A11"), "A11");
    EXPECT_EQ(GetChannelName("100003", "O02"), "Siren");
    EXPECT_TRUE(ChannelBookHasId("100003"));
    // The file is laid out as the book writes it: a change keeps every other line as it was.
    const std::string before = ReadFile(m_corvane + "/addressbook.xml");
    ASSERT_TRUE(
        ModifyDeviceBookEntry("100002", "Cold store 2", "WIFI", "520617", "471302", "127.0.0.1", "5102"));
    const std::string after = ReadFile(m_corvane + "/addressbook.xml");
    const auto line = [](const std::string& text, const std::string& id) {
        const std::size_t at = text.find("<Records ID=\"" + id + "\"");
        return text.substr(at, text.find("\r\n", at) - at);
    };
    EXPECT_EQ(line(after, "100001"), line(before, "100001"));
    EXPECT_EQ(line(after, "100003"), line(before, "100003"));
    EXPECT_NE(line(after, "100002").find("SetupPassword=\"sealed1:"), std::string::npos);
    LoadDeviceBook();
    EXPECT_EQ(GetDeviceBookName("100002"), "Cold store 2");
    EXPECT_EQ(CopyDeviceBook().EnquiryPassword[1], "471302");
}

TEST_F(DemoSetup, SettingsPollActivelyAtStart) {
    ReadSystemSettings(m_corvane);
    EXPECT_EQ(g_Settings.RunMode, 1);
    EXPECT_EQ(g_Settings.LinkMode, 1);
    EXPECT_EQ(g_Settings.AutoLogin, 1);
    EXPECT_EQ(g_Settings.ServerProtocol, 1);
    EXPECT_EQ(g_Settings.ServerPort, "5020");
    EXPECT_EQ(g_Settings.ClientProtocol, 1);
    EXPECT_EQ(g_Settings.UploadInterval, "05 Seconds");
    EXPECT_EQ(g_Settings.PageProfile, 0);
    // Byte for byte what the client writes for these settings.
    const std::string written = ReadFile(m_corvane + "/SystemPara.ini");
    WriteSystemSettings(m_corvane);
    EXPECT_EQ(ReadFile(m_corvane + "/SystemPara.ini"), written);
}

TEST_F(DemoSetup, SimulatorPlaysTheBooksLoggers) {
    std::vector<loggersim::NetLogger> loggers;
    std::string error;
    ASSERT_TRUE(loggersim::LoadNetLoggersIni(m_folder + "/loggers.ini", loggers, error)) << error;
    ASSERT_EQ(loggers.size(), 3u);
    const DeviceBook book = CopyDeviceBook();
    for (const auto& logger : loggers) {
        SCOPED_TRACE(logger.deviceId);
        // Polled only: nothing is sent to any address but the loopback one each listens on.
        EXPECT_EQ(logger.passive, loggersim::NetProtocol::None);
        EXPECT_TRUE(logger.listen);
        EXPECT_EQ(logger.enquiryPassword, "471302");
        EXPECT_EQ(logger.listenHost, "127.0.0.1");
        const auto at = std::find(book.Id.begin(), book.Id.end(), logger.deviceId);
        ASSERT_NE(at, book.Id.end());
        EXPECT_EQ(book.DevicePort[static_cast<std::size_t>(at - book.Id.begin())],
                  std::to_string(logger.listenPort));
        EXPECT_TRUE(loggersim::ValidateNetLogger(logger).empty());
    }
}

} // namespace
