#include "platform/serial/SerialPort.h"
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using plat::SerialPort;

namespace {

// A pseudo-terminal pair: the test plays the far end on the master; the port opens the slave.
// The fixture also holds the slave open itself (as the simulator does) so the master never sees
// a hang-up between opens, and so the test can read the slave's line settings.
class PtyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(m_master, 0);
        ASSERT_EQ(grantpt(m_master), 0);
        ASSERT_EQ(unlockpt(m_master), 0);
        m_slavePath = ptsname(m_master);
        m_slaveHold = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(m_slaveHold, 0);
        termios tio{};
        tcgetattr(m_slaveHold, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_slaveHold, TCSANOW, &tio);

        m_folder =
            fs::temp_directory_path() / ("serial_port_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        plat::SetExeFolderForTest(m_folder.string());
        WriteIni("[Ports]\r\nCOM3=" + m_slavePath + "\r\nCOM9=/dev/no-such-serial-device\r\n");
    }

    void TearDown() override {
        plat::SetExeFolderForTest("");
        if (m_master >= 0)
            ::close(m_master);
        if (m_slaveHold >= 0)
            ::close(m_slaveHold);
        fs::remove_all(m_folder);
    }

    void WriteIni(const std::string& text) {
        std::ofstream(m_folder / "SerialPorts.ini", std::ios::binary) << text;
    }

    void MasterWrite(const std::string& bytes) {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads from the master until `count` bytes came or nothing comes for a while.
    std::string MasterRead(std::size_t count) {
        std::string got;
        char buf[4096];
        while (got.size() < count) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                break;
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Runs the event loop until `done` holds or a generous deadline passes.
    template <class F> bool ProcessEventsUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Bytes already sitting in the slave's input queue reach the port's descriptor at once, but
    // the line discipline may take a moment to pass them on.
    std::string InputAfterArrival(SerialPort& port, std::size_t count) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            got += port.Input();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    }

    bool OpenCom3(SerialPort& port) {
        port.SetCommPort(3);
        return port.Open();
    }

    int m_master = -1;
    int m_slaveHold = -1;
    std::string m_slavePath;
    fs::path m_folder;
};

TEST_F(PtyFixture, OpensTheMappedDeviceWithItsSettings) {
    SerialPort port;
    ASSERT_TRUE(port.SetSettings("19200,e,7,2"));
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DevicePath(), m_slavePath);

    termios tio{};
    ASSERT_EQ(tcgetattr(m_slaveHold, &tio), 0);
    // A pseudo-terminal forces 8 data bits and no parity; the rest of the settings stick.
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)); // raw: bytes pass as they are

    // Settings changed on the open port apply at once; a malformed text changes nothing.
    ASSERT_TRUE(port.SetSettings("9600,n,8,1"));
    EXPECT_FALSE(port.SetSettings("9600,q,8,1"));
    EXPECT_EQ(port.LastError(), SerialPort::Error::BadSettings);
    EXPECT_EQ(port.Settings(), "9600,n,8,1");
    ASSERT_EQ(tcgetattr(m_slaveHold, &tio), 0);
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));

    EXPECT_FALSE(port.SetCommPort(4)) << "the port number is fixed while open";
    EXPECT_EQ(port.CommPort(), 3);
    port.SetRTSEnable(true); // no modem lines on a pseudo-terminal: accepted, harmless
    EXPECT_TRUE(port.RTSEnable());

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.DevicePath().empty());
}

TEST_F(PtyFixture, OutputReachesTheFarEndByteForByte) {
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    const std::string command = "HKLNVE#CHEACK1#\r\n";
    ASSERT_TRUE(port.Output(command));
    EXPECT_EQ(MasterRead(command.size()), command); // no CR/LF translation

    // More than the line's buffers hold at once: every byte arrives, in order.
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big.push_back(static_cast<char>(i * 7 % 256));
    std::string received;
    std::thread reader([&] { received = MasterRead(big.size()); });
    EXPECT_TRUE(port.Output(big));
    reader.join();
    EXPECT_EQ(received.size(), big.size());
    EXPECT_TRUE(received == big);
}

TEST_F(PtyFixture, WritesFromAWorkerAndTheUiThreadNeverInterleave) {
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    const std::string a(3000, 'a'), b(3000, 'b');
    const int rounds = 40;
    std::string received;
    std::thread reader([&] { received = MasterRead((a.size() + b.size()) * rounds); });
    std::thread worker([&] {
        for (int i = 0; i < rounds; ++i)
            port.Output(a);
    });
    for (int i = 0; i < rounds; ++i)
        port.Output(b);
    worker.join();
    reader.join();
    ASSERT_EQ(received.size(), (a.size() + b.size()) * rounds);
    for (std::size_t i = 0; i < received.size(); i += a.size())
        ASSERT_EQ(received.substr(i, a.size()), std::string(a.size(), received[i]))
            << "a write was split at " << i;
}

TEST_F(PtyFixture, InputReturnsEverythingReceivedSoFar) {
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    EXPECT_EQ(port.Input(), "") << "nothing came yet, and the call does not block";
    MasterWrite("OK:");
    MasterWrite("0");
    EXPECT_EQ(InputAfterArrival(port, 4), "OK:0");
    EXPECT_EQ(port.Input(), "");
    MasterWrite(std::string("\x00\xff#", 3)); // bytes, not text
    EXPECT_EQ(InputAfterArrival(port, 3), std::string("\x00\xff#", 3));
}

TEST_F(PtyFixture, ReceiveEventRunsOnTheUiThread) {
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    int events = 0;
    int lastEvent = -1;
    bool onUiThread = false;
    std::string seen;
    port.SetOnComm([&] {
        ++events;
        lastEvent = port.CommEvent();
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        seen += port.Input();
    });
    // The far end answers from another thread, as the simulator does.
    std::thread far([&] { MasterWrite("#STC1:123456,001;"); });
    far.join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return events > 0; }));
    EXPECT_EQ(lastEvent, SerialPort::CommEventReceive);
    EXPECT_TRUE(onUiThread);
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen.size() >= 17; }));
    EXPECT_EQ(seen, "#STC1:123456,001;");

    // Taken bytes raise no further event; new bytes raise a new one.
    const int before = events;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(events, before);
    MasterWrite("#");
    ASSERT_TRUE(ProcessEventsUntil([&] { return events > before && seen.size() == 18; }));
}

TEST_F(PtyFixture, HandlerMayCloseThePort) {
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    bool called = false;
    port.SetOnComm([&] {
        called = true;
        port.Close();
    });
    MasterWrite("x");
    ASSERT_TRUE(ProcessEventsUntil([&] { return called; }));
    EXPECT_FALSE(port.IsOpen());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST_F(PtyFixture, FarEndGoingAwayIsReportedOnce) {
    // This time the port is the slave's only holder, so closing the master hangs the line up.
    ::close(m_slaveHold);
    m_slaveHold = -1;
    SerialPort port;
    ASSERT_TRUE(OpenCom3(port)) << port.ErrorText();
    std::vector<int> events;
    port.SetOnComm([&] { events.push_back(port.CommEvent()); });
    MasterWrite("bye");
    ::close(m_master);
    m_master = -1;
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return !events.empty() && events.back() == SerialPort::CommEventCarrierLost; }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(std::count(events.begin(), events.end(), SerialPort::CommEventCarrierLost), 1);
    EXPECT_FALSE(port.Output("more")) << "a write to a hung-up line fails";
}

TEST_F(PtyFixture, MissingPortGivesAClearError) {
    struct Case {
        int port;
        const char* why;
    };
    for (const Case& c : {Case{9, "mapped to a file that does not exist"},
                          Case{250, "not mapped, no such device"}, Case{0, "no port 0"}}) {
        SerialPort port;
        port.SetCommPort(c.port);
        EXPECT_FALSE(port.Open()) << c.why;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.LastError(), SerialPort::Error::NoSuchPort) << c.why;
        EXPECT_NE(port.ErrorText().find("COM" + std::to_string(c.port)), std::string::npos)
            << port.ErrorText();
        EXPECT_FALSE(port.Output("x"));
        EXPECT_EQ(port.LastError(), SerialPort::Error::NotOpen);
    }
}

TEST_F(PtyFixture, BusyPortIsRefusedUntilReleased) {
    SerialPort first;
    ASSERT_TRUE(OpenCom3(first)) << first.ErrorText();
    SerialPort second;
    EXPECT_FALSE(OpenCom3(second));
    EXPECT_EQ(second.LastError(), SerialPort::Error::PortBusy);
    EXPECT_NE(second.ErrorText().find("COM3"), std::string::npos) << second.ErrorText();
    EXPECT_FALSE(second.OpenDevice(m_slavePath)) << "the device file itself is locked too";

    // Opening twice on the same object is refused as well.
    EXPECT_FALSE(first.Open());
    EXPECT_TRUE(first.IsOpen());

    first.Close();
    EXPECT_TRUE(OpenCom3(second)) << second.ErrorText();
    // The lock went with the descriptor: the next opener gets in after this one closes.
    second.Close();
    EXPECT_TRUE(OpenCom3(first)) << first.ErrorText();
}

} // namespace
