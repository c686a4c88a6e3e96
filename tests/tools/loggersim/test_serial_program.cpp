/*
 * Runs loggersim-serial as a child process and checks what it prints, the mapping it keeps in
 * SerialPorts.ini and its exit code. Launch starts it with stdout on a pipe and returns the first
 * line, ReadLine takes further lines, and WaitExit collects the exit code. The fixture holds one
 * process and one pipe at a time, so a test that launches again must first reap the process and
 * close the pipe. TearDown kills a process that is still there.
 */
#include "SerialTestClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs loggersim-serial as the demo does and reads the slave path it prints.
class SerialProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The programs sit in <build>/bin, the tests in <build>/tests/bin.
        const char* bin = std::getenv("CORVANE_BIN_DIR");
        // Without CORVANE_BIN_DIR the folder follows from the test's own location: /b/tests/bin/x
        // leads to /b/tests/bin/../../bin, which is /b/bin.
        const fs::path dir =
            bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path() / "../../bin";
        m_program = (dir / "loggersim-serial").string();
        if (!fs::exists(m_program))
            GTEST_SKIP() << "loggersim-serial not built";
        m_folder = fs::temp_directory_path() / ("loggersim_program_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        // The check matters: kill with a pid of -1 would signal every process this user may
        // signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
        // Still empty when SetUp skipped the test before naming the folder.
        if (!m_folder.empty())
            fs::remove_all(m_folder);
    }

    // Starts the program; returns the first line it prints.
    std::string Launch(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        m_pid = ::fork();
        // The child puts its stdout on the pipe and becomes the program. If execv fails, _exit
        // leaves without running the test program's exit handlers, and 127 differs from the codes
        // 0 and 2 that the tests expect.
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(m_program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(m_program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its own write end by now; with it open, ReadLine would never see
        // the end of the output.
        m_out = fds[0];
        return ReadLine();
    }
    std::string ReadLine() {
        std::string line;
        char c;
        // Goes byte by byte so that nothing after the newline is lost to the next call. It stops
        // at the end of the output too, so a program that prints nothing gives an empty line.
        // There is no time limit.
        while (::read(m_out, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line;
    }

    int WaitExit() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Once reaped, the pid may belong to another process, so TearDown must not kill it.
        m_pid = -1;
        // A process ended by the signal itself gives -1, so 0 in the tests means that the program
        // handled it and exited normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_program;
    fs::path m_folder;
    pid_t m_pid = -1;
    int m_out = -1;
};

TEST_F(SerialProgram, PrintsItsPortWritesTheMappingAndStopsOnSignal) {
    const std::string path = Launch({"--com", "7", "--folder", m_folder.string(), "--station", "000042"});
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    // Read right after the path was printed, so the program has to write the mapping before it
    // prints.
    std::ifstream ini(m_folder / "SerialPorts.ini", std::ios::binary);
    std::stringstream text;
    text << ini.rdbuf();
    EXPECT_EQ(text.str(), "[Ports]\r\nCOM7=" + path + "\r\n");

    SerialTestClient client(path);
    EXPECT_EQ(client.Ask("#TORTU#"), "OK:0");
    EXPECT_EQ(client.Ask("HKLNVE#CHEACK1#\r\n").rfind("#STC1:000042,", 0), 0u);

    ::kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
}

// After the path, what to choose in which tool and how to stop it.
TEST_F(SerialProgram, TellsWhatToChooseAndHowToStop) {
    const std::string ini = m_folder.string() + "/SerialPorts.ini";
    const struct {
        std::vector<std::string> args;
        std::string choose;
    } cases[] = {
        {{"--com", "3", "--folder", m_folder.string()},
         "COM3 in " + ini + " is this Kelmar logger: choose COM3 in KelmarTool and press \"Connect\"."},
        {{"--fenwit", "--com", "12", "--folder", m_folder.string()},
         "COM12 in " + ini + " is this Fenwit logger: choose COM12 in FenwitTool and press \"Connect\"."},
        {{"--fenwit"},
         "A Fenwit logger on @: --com N --folder DIR maps it to COMn of FenwitTool's folder DIR."},
    };
    for (const auto& c : cases) {
        const std::string path = Launch(c.args);
        ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
        // The path is not known until the program runs, so an @ in the text holds its place.
        std::string choose = c.choose;
        if (const std::size_t at = choose.find('@'); at != std::string::npos)
            choose.replace(at, 1, path);
        EXPECT_EQ(ReadLine(), choose);
        const std::string stop = ReadLine();
        // execv keeps the pid of the fork, so the pid that the program prints must be m_pid.
        EXPECT_EQ(stop.rfind("Ctrl+C (or kill " + std::to_string(m_pid) + ") stops it", 0), 0u) << stop;
        ::kill(m_pid, SIGINT);
        EXPECT_EQ(WaitExit(), 0);
        ::close(m_out);
        m_out = -1;
    }
}

TEST_F(SerialProgram, ChangesOnlyItsOwnMappingAndTakesItOutAtTheEnd) {
    const fs::path file = m_folder / "SerialPorts.ini";
    // An old COM7 entry among a comment, other ports and a second section, all of which must stay
    // as they are.
    const std::string before =
        "; ports of this bench\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM7=/dev/pts/999\r\n"
        "COM9=/dev/ttyACM0\r\n[Other]\r\nkey=value\r\n";
    {
        std::ofstream out(file, std::ios::binary);
        out << before;
    }
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string path = Launch({"--com", "7", "--folder", m_folder.string()});
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    EXPECT_EQ(read(), "; ports of this bench\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM7=" + path +
                          "\r\nCOM9=/dev/ttyACM0\r\n[Other]\r\nkey=value\r\n");
    ::kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
    // The COM7 line is gone altogether; the earlier /dev/pts/999 does not come back.
    EXPECT_EQ(read(), "; ports of this bench\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\nCOM9=/dev/ttyACM0\r\n"
                      "[Other]\r\nkey=value\r\n");
}

TEST_F(SerialProgram, LeavesAMappingThatAnotherCopyTookOver) {
    const std::string path = Launch({"--com", "4", "--folder", m_folder.string()});
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    {
        // Opening truncates the file, so COM4 now has a path that is not this program's, and its
        // exit must leave the line alone.
        std::ofstream out(m_folder / "SerialPorts.ini", std::ios::binary);
        out << "[Ports]\r\nCOM4=/dev/pts/12345\r\n";
    }
    ::kill(m_pid, SIGTERM);
    EXPECT_EQ(WaitExit(), 0);
    std::ifstream in(m_folder / "SerialPorts.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Ports]\r\nCOM4=/dev/pts/12345\r\n");
}

TEST_F(SerialProgram, RefusesBadArguments) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--com", "7"}, {"--com", "x", "--folder", "/tmp"}, {"--station", "12"}, {"--bogus"}}) {
        // Only stdout is on the pipe, so an empty line means that the program ended without
        // printing a path there.
        EXPECT_EQ(Launch(args), "");
        EXPECT_EQ(WaitExit(), 2);
        ::close(m_out);
        m_out = -1;
    }
}

} // namespace
