/*
 * Checks the simulated Kelmar and Fenwit loggers by talking to them as a setup tool would, command
 * by command over the serial path that Start returns. Answers are taken apart with ReplyField and
 * compared with the expected text or with the logger object's own state. State builds up within a
 * test, since later commands see what earlier settings left, so the order of the lines matters.
 * The fixture gives each Kelmar test a fresh logger, while the Fenwit test starts its own.
 */
#include "SerialTestClient.h"

#include "platform/serial/SerialPort.h"
#include "platform/system/System.h"
#include "tools/loggersim/FenwitSerialLogger.h"
#include "tools/loggersim/KelmarSerialLogger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

using loggersim::KelmarSerialLogger;

namespace {

// The client is declared last and so destroyed first, before the logger at the other end of the
// line.
class KelmarSerial : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_logger.Start();
        ASSERT_FALSE(m_path.empty());
        m_client = std::make_unique<SerialTestClient>(m_path);
        ASSERT_TRUE(m_client->IsOpen());
    }
    std::string Ask(const std::string& command) { return m_client->Ask(command); }

    KelmarSerialLogger m_logger;
    std::string m_path;
    std::unique_ptr<SerialTestClient> m_client;
};

TEST_F(KelmarSerial, LinkWordsSwitchTheLink) {
    EXPECT_EQ(Ask("#TORTU#"), "OK:0");
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Logger);
    EXPECT_EQ(Ask("#TOWIF#"), "OK:1");
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Module);
    // While passed through, the logger still hears both link words.
    EXPECT_EQ(Ask("#TOWIF#"), "OK:1");
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Module);
    EXPECT_EQ(Ask("#TORTU#"), "OK:0");
    EXPECT_EQ(m_logger.CurrentLink(), loggersim::SerialLogger::Link::Logger);
    // A short wait, as no answer is expected. The link word after it shows that the unknown word
    // does not disturb the next command.
    EXPECT_EQ(m_client->Ask("#TOXYZ#", 100), "") << "not a link word";
    EXPECT_EQ(Ask("#TORTU#"), "OK:0");
}

TEST_F(KelmarSerial, GroupOneEnquiryCarriesIdentityAndSettings) {
    const std::string withLineEnd = Ask("HKLNVE#CHEACK1#\r\n");
    EXPECT_EQ(withLineEnd.rfind("#STC1:123456,001;", 0), 0u) << withLineEnd;
    EXPECT_EQ(withLineEnd.back(), '#');
    EXPECT_EQ(ReplyField(withLineEnd, "PS:"), "471302,520617");
    EXPECT_EQ(ReplyField(withLineEnd, "DC:"), "1");
    // Ten digits, from year to minute: 2405101230 is 10 May 2024, 12:30.
    EXPECT_EQ(ReplyField(withLineEnd, "TM:").size(), 10u);
    EXPECT_EQ(ReplyField(withLineEnd, "SA:"), "1");
    const std::string plain = Ask("HKLNVE#CHEACK1#");
    // The head "#STC1:123456,001;" takes 17 of the 40 characters compared, so the start of the
    // settings is covered as well.
    EXPECT_EQ(plain.substr(0, 40), withLineEnd.substr(0, 40)) << "the line end changes nothing";
}

TEST_F(KelmarSerial, EveryAskedGroupAnswersWithItsOwnHead) {
    // Group 7 is left out because the logger refuses it, which the last check covers.
    for (int group : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
        const std::string answer = Ask("HKLNVE#CHEACK" + std::to_string(group) + "#");
        EXPECT_EQ(answer.rfind("#STC" + std::to_string(group) + ":123456,001;", 0), 0u) << answer;
        EXPECT_EQ(answer, m_logger.GroupAnswer(group));
    }
    EXPECT_NE(Ask("HKLNVE#CHEACK7#").find("fail"), std::string::npos);
}

struct CredentialCase {
    const char* command;
    bool accepted;
    const char* why;
};

TEST_F(KelmarSerial, CredentialRule) {
    // Neither password is a factory one, so 471302 must now be refused, while the codes HKLNVE and
    // QWBTRF go on working beside the new passwords.
    m_logger.SetPasswords("111111", "222222");
    const CredentialCase cases[] = {
        {"HKLNVE#CHEACK1#", true, "enquiry code for an enquiry"},
        {"111111#CHEACK1#", true, "enquiry password for an enquiry"},
        {"QWBTRF#CHEACK1#", false, "setup code is not an enquiry credential"},
        {"222222#STATUS#", false, "setup password is not an enquiry credential"},
        {"QWBTRF#SA:2#", true, "setup code for a setting"},
        {"222222#SA:3#", true, "setup password for a setting"},
        {"HKLNVE#SA:4#", false, "enquiry code is not a setup credential"},
        {"111111#RESET#", false, "enquiry password is not a setup credential"},
        {"471302#CHEACK1#", false, "the factory password no longer holds"},
        {"hklnve#CHEACK1#", false, "credentials are exact"},
    };
    for (const CredentialCase& c : cases) {
        const std::string answer = Ask(c.command);
        if (c.accepted)
            EXPECT_NE(answer, "Password is error!") << c.why;
        else
            EXPECT_EQ(answer, "Password is error!") << c.why;
    }
    // SA:2 and SA:3 are accepted in that order and SA:4 comes with the enquiry code, so 3 must be
    // left. A RESET let through would have turned the station id into 000000.
    EXPECT_EQ(m_logger.Setting("SA"), "3") << "refused settings changed nothing";
    EXPECT_EQ(m_logger.StationId(), "123456");
}

// One setting and where to read it back. The key is the one in the answer, which can differ from
// the word that sets it: MR485B is read as RS45B.
struct SetCase {
    const char* command;
    const char* enquiry;
    const char* key;
    const char* value;
};

TEST_F(KelmarSerial, SettingsReadBack) {
    // The rows run in order on one logger. MR232B:5,2 leaves the third field at 03, and MR232X:04
    // in the next row changes just that field, which gives 5,2,04. In FTS the 08 is the length of
    // "All good" and does not come back. The PS row changes the passwords, but the rows after it
    // use the code QWBTRF and are not affected.
    const SetCase cases[] = {
        {"QWBTRF#SA:5#", "HKLNVE#CHEACK1#", "SA:", "5"},
        {"QWBTRF#DKS:9#", "HKLNVE#CHEACK1#", "DKS:", "9"},
        {"QWBTRF#SD1:11,1,2#", "HKLNVE#CHEACK1#", "SD1:", "11,1,2"},
        {"QWBTRF#SMAR:007#", "HKLNVE#CHEACK1#", "SMAR:", "007"},
        {"QWBTRF#PS:123321,654456#", "HKLNVE#CHEACK1#", "PS:", "123321,654456"},
        {"QWBTRF#DC:0#", "HKLNVE#CHEACK1#", "DC:", "0"},
        {"QWBTRF#AD02:03,1,80.00,10.00,0030,90.00,5.000#", "HKLNVE#CHEACK3#",
         "AD02:", "03,1,80.00,10.00,0030,90.00,5.000"},
        {"QWBTRF#INP3:07#", "HKLNVE#CHEACK3#", "INP3:", "07"},
        {"QWBTRF#DPS2:04#", "HKLNVE#CHEACK3#", "DPS2:", "04"},
        {"QWBTRF#AIN3:20.00,4.000,0.000#", "HKLNVE#CHEACK4#", "AIN3:", "20.00,4.000,0.000"},
        {"QWBTRF#DI03:2,0015#", "HKLNVE#CHEACK4#", "DI03:", "2,0015"},
        {"QWBTRF#BTM2:0930#", "HKLNVE#CHEACK5#", "BTM2:", "0930"},
        {"QWBTRF#MR232B:5,2#", "HKLNVE#CHEACK6#", "RS232B:", "5,2,03"},
        {"QWBTRF#MR232X:04#", "HKLNVE#CHEACK6#", "RS232B:", "5,2,04"},
        {"QWBTRF#MR485B:4,1,039#", "HKLNVE#CHEACK6#", "RS45B:", "4,1,039"},
        {"QWBTRF#MR485X:02#", "HKLNVE#CHEACK6#", "MR45X:", "02"},
        {"QWBTRF#ZDAD3:017,40001,1,2#", "HKLNVE#CHEACK6#", "ZDAD3:", "017,40001,1,2"},
        {"QWBTRF#CPH2:0123012301230123012301#", "HKLNVE#CHEACK8#", "CPH2:", "0123012301230123012301"},
        {"QWBTRF#FTS:08,All good#", "HKLNVE#CHEACK9#", "FTS:", "All good"},
    };
    for (const SetCase& c : cases) {
        const std::string answer = Ask(c.command);
        // The confirmation carries the station id: 25 characters in all.
        EXPECT_EQ(answer, "#STS:123456,Set success!#") << c.command;
        EXPECT_EQ(ReplyField(Ask(c.enquiry), c.key), c.value) << c.command;
    }
    // The new setup password is the one the logger takes now.
    EXPECT_EQ(Ask("654456#SA:2#"), "#STS:123456,Set success!#");
}

TEST_F(KelmarSerial, StationIdClockRelaysAndAlarmTexts) {
    // The confirmation already carries the new id, so the id has to change before the answer is
    // made.
    EXPECT_EQ(Ask("QWBTRF#ST:000123#"), "#STS:000123,Set success!#");
    EXPECT_EQ(Ask("HKLNVE#CHEACK1#").rfind("#STC1:000123,001;", 0), 0u);

    EXPECT_EQ(Ask("QWBTRF#TM:2405101230#"), "#STS:000123,Set success!#");
    const std::string clock = ReplyField(Ask("HKLNVE#CHEACK1#"), "TM:");
    // The clock runs on after being set, so a change of minute between the two commands is allowed
    // for.
    EXPECT_TRUE(clock == "2405101230" || clock == "2405101231") << clock;

    EXPECT_EQ(Ask("QWBTRF#O2:1#"), "#STS:000123,Set success!#");
    // One character per relay, relay 1 first: switching on relay 2 gives 0100.
    EXPECT_EQ(ReplyField(Ask("HKLNVE#STATUS#"), "O01:"), "0100");

    // The text follows its own length: "Too cold!!" has 10 characters.
    EXPECT_EQ(Ask("QWBTRF#SMS25:0,10,Too cold!!#"), "#STS:000123,Set success!#");
    EXPECT_EQ(Ask("HKLNVE#EMS:25#"), "25->Too cold!!");
    EXPECT_EQ(m_logger.AlarmText(25), "Too cold!!");
}

TEST_F(KelmarSerial, MalformedSettingsFailAndChangeNothing) {
    // Several rows miss a valid setting by a single point, so that one rule alone refuses them.
    // SMS44 gives a length that fits its text and only the slot is wrong; SMS05 names a slot that
    // exists but gives 09 for ten characters.
    const char* refused[] = {
        "QWBTRF#ST:12345#",                               // five digits
        "QWBTRF#ST:12345a#",                              // not digits
        "QWBTRF#PS:12345,654321#",                        // short password
        "QWBTRF#TM:2402301200#",                          // 30 February
        "QWBTRF#SA:6#",                                   // no such interval
        "QWBTRF#SD1:13,0,0#",                             // no such upload interval
        "QWBTRF#SMAR:256#",                               // above 255
        "QWBTRF#AD12:01,0,20.00,0.000,0002,10.00,5.000#", // channel 12 does not exist
        "QWBTRF#O5:1#",                                   // relay 5 does not exist
        "QWBTRF#O1:2#",                                   // neither on nor off
        "QWBTRF#SMS05:0,09,Too cold!!#",                  // length does not match the text
        "QWBTRF#SMS44:0,02,hi#",                          // slot 44 does not exist
        "QWBTRF#NOSUCH:1#",                               // unknown word
        "QWBTRF#YV:#",                                    // empty value
    };
    // Taken before the refused commands, so that a half-applied setting shows up in the
    // comparisons below.
    const std::string group1 = m_logger.GroupAnswer(1);
    const std::string group3 = m_logger.GroupAnswer(3);
    const std::string relays = m_logger.Relays();
    for (const char* command : refused) {
        const std::string answer = Ask(command);
        EXPECT_NE(answer.find("fail"), std::string::npos) << command << " -> " << answer;
        EXPECT_EQ(answer.find("Set success!"), std::string::npos) << command;
    }
    EXPECT_EQ(m_logger.GroupAnswer(3), group3);
    EXPECT_EQ(m_logger.Relays(), relays);
    EXPECT_EQ(m_logger.StationId(), "123456");
    // The first 17 characters are the head with the station id. The group also holds the running
    // clock, so two whole answers may differ without a setting having changed.
    EXPECT_EQ(m_logger.GroupAnswer(1).substr(0, 17), group1.substr(0, 17));
    EXPECT_EQ(m_logger.AlarmText(5), "Alarm message 05");
}

TEST_F(KelmarSerial, ResetRestoresTheFactoryState) {
    // Passwords and SA are moved off their factory values first; otherwise the checks on them
    // would hold even if the reset did nothing.
    Ask("QWBTRF#PS:123321,654456#");
    Ask("QWBTRF#SA:4#");
    EXPECT_EQ(Ask("654456#RESET#"), "initialize succesed!");
    const std::string group1 = Ask("HKLNVE#CHEACK1#");
    EXPECT_EQ(group1.rfind("#STC1:000000,", 0), 0u) << group1;
    EXPECT_EQ(ReplyField(group1, "PS:"), "471302,520617");
    EXPECT_EQ(ReplyField(group1, "SA:"), "1");
    EXPECT_EQ(Ask("654456#SA:2#"), "Password is error!") << "the old password went with the reset";
    // The tool writes the model code back after a reset.
    EXPECT_EQ(ReplyField(group1, "DC:"), "0");
    Ask("QWBTRF#DC:1#");
    EXPECT_EQ(m_logger.ModelCode(), '1');
}

TEST_F(KelmarSerial, StatusFrameAndVersion) {
    // Values put in on the logger object must come out in the frame: channel 4 under A04, while
    // A11 shows the preset of a channel left alone.
    m_logger.SetAnalogValue(4, "55.20");
    m_logger.SetInputs("10100000000");
    const std::string status = Ask("HKLNVE#STATUS#");
    EXPECT_EQ(status.rfind("#STA:123456,001;TM:", 0), 0u) << status;
    EXPECT_EQ(status.back(), '#');
    // Two characters more than the ten of the clock in group 1.
    EXPECT_EQ(ReplyField(status, "TM:").size(), 12u);
    EXPECT_EQ(ReplyField(status, "A04:"), "55.20");
    EXPECT_EQ(ReplyField(status, "A11:"), "30.50");
    EXPECT_EQ(ReplyField(status, "P08:"), "0");
    EXPECT_EQ(ReplyField(status, "K01:"), "10100000000");
    EXPECT_EQ(ReplyField(status, "O01:"), "0000");
    m_logger.SetFirmwareText("Firmware V9.99");
    EXPECT_EQ(Ask("HKLNVE#VAR#"), "Firmware V9.99");
}

TEST_F(KelmarSerial, StoredRecordsAnswerRecordRequests) {
    m_logger.SetSetting("SA", "1"); // 300 s
    // At 300 s apart the four records stand at 12:00, 12:05, 12:10 and 12:15.
    m_logger.AddRecords("2405101200", 4);
    ASSERT_EQ(m_logger.RecordCount(), 4u);

    // The digits are the start time and a two-digit count: 2405101200 and 03.
    const std::string three = Ask("HKLNVE#REDEEM240510120003#");
    EXPECT_EQ(three.rfind("#STD:123456,001;TM:2405101200;T:3;D:1;", 0), 0u) << three;
    const std::string a01 = ReplyField(three, "A01:"), k01 = ReplyField(three, "K01:");
    // Three records give three values in a field, hence two separators.
    EXPECT_EQ(std::count(a01.begin(), a01.end(), '|'), 2) << a01;
    EXPECT_EQ(std::count(k01.begin(), k01.end(), '|'), 2) << k01;
    EXPECT_EQ(three.back(), '#');

    // From a time between records: the next one; the count is capped by what is stored.
    const std::string next = Ask("HKLNVE#REDEEM240510120299#");
    EXPECT_EQ(ReplyField(next, "TM:"), "2405101205");
    EXPECT_EQ(ReplyField(next, ";T:"), "3");
    // The range download's first request: day start, count 01.
    EXPECT_EQ(ReplyField(Ask("HKLNVE#REDEEM240510000001#"), ";T:"), "1");

    // The last record is at 12:15, so nothing is stored from 13:00 on. The request after this one
    // has seven digits instead of twelve and fails as malformed.
    EXPECT_EQ(Ask("HKLNVE#REDEEM240510130001#"), "No record!");
    EXPECT_NE(Ask("HKLNVE#REDEEM2405101#").find("fail"), std::string::npos);
}

TEST_F(KelmarSerial, FramingOfTheIncomingBytes) {
    // A command in single bytes is one command.
    const std::string command = "HKLNVE#CHEACK2#";
    // The first # only ends the credential, so the logger has to keep collecting until the second
    // one. The 2 ms pauses make it likely that the bytes reach it in separate reads.
    for (char c : command) {
        m_client->Write(std::string(1, c));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(m_client->Read(), m_logger.GroupAnswer(2));
    // Two commands in one write: two answers, in order.
    EXPECT_EQ(Ask("#TORTU#HKLNVE#CHEACK2#\r\n"), "OK:0" + m_logger.GroupAnswer(2));
    // Noise before a command is dropped; the command still counts.
    EXPECT_EQ(Ask("\x01\x02garbage\r\nzz#TORTU#"), "OK:0");
    EXPECT_EQ(Ask("AT+WSSSID\r\n#TORTU#"), "OK:0") << "module texts sent to the logger are noise";
}

TEST_F(KelmarSerial, WorksThroughTheSerialPortControl) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("loggersim_serial_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The mapping ties port number 4 to the logger's path, and the next line points the port
    // control at the folder that holds it. Both have to be in place before Open.
    ASSERT_TRUE(m_logger.WritePortMapping(4, folder.string()));
    plat::SetExeFolderForTest(folder.string());

    // The fixture's client has the same path open, so it must not read during this test: bytes
    // taken by one reader are lost to the other.
    plat::SerialPort port;
    port.SetCommPort(4);
    ASSERT_TRUE(port.Open()) << port.ErrorText();
    ASSERT_TRUE(port.SetSettings("9600,n,8,1"));
    port.SetRTSEnable(false);
    std::string reply;
    port.SetOnComm([&] {
        // Appends, as the answer may come in several receive events.
        if (port.CommEvent() == plat::SerialPort::CommEventReceive)
            reply += port.Input();
    });
    ASSERT_TRUE(port.Output("#TORTU#"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Pumps the Qt event loop in slices of up to 20 ms. The deadline turns a missing answer into a
    // failed comparison instead of a hang.
    while (reply != "OK:0" && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reply, "OK:0");

    // Closed while reply still exists, since the callback holds a reference to it.
    port.Close();
    plat::SetExeFolderForTest("");
    fs::remove_all(folder);
}

TEST(FenwitSerial, FourChannelUnitWithProfiles) {
    loggersim::FenwitSerialLogger logger;
    const std::string path = logger.Start();
    ASSERT_FALSE(path.empty());
    SerialTestClient client(path);
    const std::string group3 = client.Ask("HKLNVE#CHEACK3#\r\n");
    EXPECT_EQ(group3.rfind("#STC3:654321,001;", 0), 0u) << group3;
    EXPECT_EQ(ReplyField(group3, "AD01:").substr(0, 2), "01");
    EXPECT_EQ(ReplyField(group3, "AD04:").substr(0, 2), "03");
    EXPECT_EQ(group3.find("AD05:"), std::string::npos);
    EXPECT_EQ(logger.Profile(), 0);
    // Programming a profile through the setting commands is read back as that profile.
    const char* profile4[] = {"04", "05", "06", "03"};
    // Entry n - 1 goes to channel n, so n = 1 sends AD01:04,0,20.00 and so on. Profile must
    // recognise the four types 04, 05, 06 and 03 together as profile 4.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(client.Ask("QWBTRF#AD0" + std::to_string(n) + ":" + profile4[n - 1] +
                             ",0,20.00,0.000,0002,10.00,5.000#"),
                  "#STS:654321,Set success!#");
    EXPECT_EQ(logger.Profile(), 4);
    EXPECT_EQ(ReplyField(client.Ask("HKLNVE#CHEACK5#"), "CO1:").size(), 8u) << "four-channel unit";
    EXPECT_EQ(ReplyField(client.Ask("HKLNVE#STATUS#"), "O01:"), "00");
    EXPECT_NE(client.Ask("QWBTRF#O3:1#").find("fail"), std::string::npos) << "two relays only";
    // The profile step resets a digital input by its mode alone.
    EXPECT_EQ(client.Ask("QWBTRF#DI02:3,0030#"), "#STS:654321,Set success!#");
    EXPECT_EQ(client.Ask("QWBTRF#DI02:0#"), "#STS:654321,Set success!#");
    EXPECT_EQ(ReplyField(client.Ask("HKLNVE#CHEACK4#"), "DI02:"), "0,0000");
    // The same answers reach the network module's command sessions.
    EXPECT_EQ(ReplyField(logger.AnswerCommand("HKLNVE#CHEACK1#"), "PS:"), "471302,520617");
    // AnswerCommand takes the text directly, without the serial line, and gives an empty answer
    // when the closing # is absent.
    EXPECT_EQ(logger.AnswerCommand("HKLNVE#CHEACK1"), "") << "not a whole command";
}

} // namespace
