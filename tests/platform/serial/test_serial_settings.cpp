/*
 * Checks the text form of serial settings, their transfer into a termios structure, the natural
 * order of device names and the listing of a device folder. The parse table sends each text
 * through SerialSettings::Parse into a struct that already holds a marker value, so a refusal that
 * still writes something is seen. The termios test starts from a structure full of unwanted flags,
 * which shows that ApplyTo clears bits as well as setting them. The listing test runs on ordinary
 * files in a temporary folder and needs no serial hardware.
 */
#include "platform/serial/SerialDevices.h"
#include "platform/serial/SerialSettings.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using plat::SerialSettings;

struct SettingsCase {
    const char* text;
    bool ok;
    // Compared only when ok is true; the refused rows leave it at its defaults.
    SerialSettings expected;
};

class SettingsParse : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsParse, ParsesOrRejects) {
    const SettingsCase& c = GetParam();
    SerialSettings s;
    // 1200 also differs from the default baud of 9600, so a Parse that resets the struct before
    // failing is caught too.
    s.baud = 1200; // sentinel: a refused text leaves the settings as they were
    const SerialSettings before = s;
    std::string error;
    EXPECT_EQ(SerialSettings::Parse(c.text, s, &error), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(s, c.expected) << c.text;
    } else {
        EXPECT_EQ(s, before) << c.text;
        // A refusal has to explain itself: the caller gets a message along with the false result.
        EXPECT_FALSE(error.empty()) << c.text;
    }
}

// Parity letters are taken in either case and stored in lower case. Blanks may surround a field
// but not split a number, so " 19200 " passes and "96 00" does not. A sign is refused even on a
// positive number, and 9601 is refused although it is a plain number. Exactly four fields are
// needed: a trailing comma already makes a fifth.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsParse,
    ::testing::Values(SettingsCase{"9600,n,8,1", true, {9600, 'n', 8, 1}},
                      SettingsCase{"115200,E,7,2", true, {115200, 'e', 7, 2}},
                      SettingsCase{"300,o,5,1", true, {300, 'o', 5, 1}},
                      SettingsCase{"9600,M,8,1", true, {9600, 'm', 8, 1}},
                      SettingsCase{"9600,s,6,2", true, {9600, 's', 6, 2}},
                      SettingsCase{" 19200 , n , 8 , 1 ", true, {19200, 'n', 8, 1}},
                      SettingsCase{"", false, {}}, SettingsCase{"9600", false, {}},
                      SettingsCase{"9600,n,8", false, {}}, SettingsCase{"9600,n,8,1,", false, {}},
                      SettingsCase{"9600,n,8,1,1", false, {}}, SettingsCase{"9600,x,8,1", false, {}},
                      SettingsCase{"9600,,8,1", false, {}}, SettingsCase{"9600,nn,8,1", false, {}},
                      SettingsCase{"abc,n,8,1", false, {}}, SettingsCase{"-9600,n,8,1", false, {}},
                      SettingsCase{"+9600,n,8,1", false, {}}, SettingsCase{"9601,n,8,1", false, {}},
                      SettingsCase{"0,n,8,1", false, {}}, SettingsCase{"99999999999,n,8,1", false, {}},
                      SettingsCase{"9600,n,9,1", false, {}}, SettingsCase{"9600,n,4,1", false, {}},
                      SettingsCase{"9600,n,8,0", false, {}}, SettingsCase{"9600,n,8,1.5", false, {}},
                      SettingsCase{"9600,n,8,3", false, {}}, SettingsCase{"9600;n;8;1", false, {}},
                      SettingsCase{"96 00,n,8,1", false, {}}));

TEST(SerialSettingsText, RoundTrips) {
    SerialSettings s;
    ASSERT_TRUE(SerialSettings::Parse("57600,E,7,2", s));
    EXPECT_EQ(s.ToString(), "57600,e,7,2");
    // A default-constructed value is a complete setting that can be written out as it is.
    EXPECT_EQ(SerialSettings{}.ToString(), "9600,n,8,1");
}

TEST(SerialSettingsTermios, SetsLineBitsAndRawMode) {
    struct Case {
        const char* text;
        tcflag_t size;
        tcflag_t parityBits;
        bool twoStops;
        speed_t speed;
    };
    // Mark and space parity both need CMSPAR; PARODD then chooses between them, set for mark and
    // clear for space.
    const Case cases[] = {{"9600,n,8,1", CS8, 0, false, B9600},
                          {"19200,e,7,2", CS7, PARENB, true, B19200},
                          {"115200,o,5,1", CS5, PARENB | PARODD, false, B115200},
                          {"1200,m,6,1", CS6, PARENB | PARODD | CMSPAR, false, B1200},
                          {"300,s,8,2", CS8, PARENB | CMSPAR, true, B300}};
    for (const Case& c : cases) {
        SerialSettings s;
        ASSERT_TRUE(SerialSettings::Parse(c.text, s)) << c.text;
        termios tio{};
        tio.c_lflag = ICANON | ECHO | ISIG;
        tio.c_cflag = PARENB | PARODD | CMSPAR | CSTOPB | CS7 | CRTSCTS; // leftovers of an earlier program
        tio.c_oflag = OPOST | ONLCR;
        tio.c_iflag = ICRNL | IXON;
        s.ApplyTo(tio);
        // CSIZE masks a field of several bits, not a flag. If the CS7 put there above were not
        // cleared first, or-ing in CS6 would read as CS8 on Linux, and CS5, which is zero there,
        // would change nothing.
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size) << c.text;
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits) << c.text;
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStops) << c.text;
        EXPECT_FALSE(tio.c_cflag & CRTSCTS) << c.text;
        // CREAD is missing from the starting flags, so ApplyTo has to add it; without it the port
        // receives nothing.
        EXPECT_TRUE(tio.c_cflag & CREAD) << c.text;
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.text;
        EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.text;
        EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG)) << c.text;
        EXPECT_FALSE(tio.c_oflag & OPOST) << c.text;
        EXPECT_FALSE(tio.c_iflag & (ICRNL | IXON)) << c.text;
    }
}

TEST(NaturalOrder, DigitRunsCompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Plain text order would put ttyUSB10 before ttyUSB2, because '1' sorts below '2'. Equal names
    // must give false, as std::sort requires of a comparison. Where the values are equal, as in 1
    // and 01, the shorter run comes first, so the two names still have a fixed order.
    const Case cases[] = {{"ttyUSB2", "ttyUSB10", true}, {"ttyUSB10", "ttyUSB2", false},
                          {"ttyS0", "ttyS1", true},      {"ttyS9", "ttyS10", true},
                          {"ttyS1", "ttyS1", false},     {"ttyS01", "ttyS1", false},
                          {"ttyS1", "ttyS01", true},     {"a", "a1", true},
                          {"a1b", "a1c", true}};
    for (const Case& c : cases)
        EXPECT_EQ(plat::NaturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(SerialDeviceList, GroupsThenNaturalOrder) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time apart; the removal below clears what an
    // earlier process with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("serial_devs_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name :
         {"ttyS10", "ttyS2", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSBx", "tty0", "ttyS", "null"})
        std::ofstream(dir / name).put('\n');
    const std::string d = dir.string();
    // USB adapters come first, then ACM, then the ttyS ports, each group by number. ttyUSBx and
    // ttyS drop out for want of a number, tty0 and null for want of a known prefix.
    const std::vector<std::string> expected = {d + "/ttyUSB2", d + "/ttyUSB10", d + "/ttyACM0", d + "/ttyS2",
                                               d + "/ttyS10"};
    // A mismatch here does not end the test, so the folder below is removed either way.
    EXPECT_EQ(plat::ListSerialDevices(d), expected);
    fs::remove_all(dir);
}
