// "Tollmere --add-user NAME": the password typed twice on a terminal that does not echo it, or
// one line of a pipe; the account made or its password changed, and refusals that change nothing.
#include "centre/service/AccountCommand.h"
#include "centre/service/AccountFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using centre::AccountCommand;
using centre::AccountFile;

constexpr int kFew = AccountFile::kFewestIterations;

class AddUser : public ::testing::Test {
protected:
    // Runs the command with `input` as what a pipe brings.
    int Piped(const std::string& name, const std::string& input) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        EXPECT_EQ(write(pipeFds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(pipeFds[1]);
        m_messages.str("");
        const int rc = AccountCommand::AddUser(name, m_folder.Path(), pipeFds[0], m_messages, kFew);
        close(pipeFds[0]);
        return rc;
    }
    TempFolder m_folder;
    AccountFile m_accounts{m_folder.File("Accounts.txt")};
    std::ostringstream m_messages;
};

TEST_F(AddUser, AScriptGivesThePasswordOnALine) {
    EXPECT_EQ(Piped("operator", "first secret\n"), 0);
    EXPECT_NE(m_messages.str().find("account made: \"operator\""), std::string::npos) << m_messages.str();
    EXPECT_TRUE(m_accounts.Verify("operator", "first secret"));
    EXPECT_EQ(Piped("operator", "second\r\n"), 0);
    EXPECT_NE(m_messages.str().find("new password for \"operator\""), std::string::npos) << m_messages.str();
    EXPECT_TRUE(m_accounts.Verify("operator", "second"));
    EXPECT_FALSE(m_accounts.Verify("operator", "first secret"));
}

TEST_F(AddUser, RefusalsChangeNothing) {
    ASSERT_EQ(Piped("operator", "kept\n"), 0);
    for (const auto& [name, input] :
         {std::pair{"operator", ""}, std::pair{"operator", "\n"}, std::pair{"operator", "with$dollar\n"},
          std::pair{"two words", "x\n"}, std::pair{"a,b", "x\n"}}) {
        EXPECT_EQ(Piped(name, input), 1) << name << " " << input;
        EXPECT_NE(m_messages.str().find("Tollmere: "), std::string::npos);
    }
    EXPECT_TRUE(m_accounts.Verify("operator", "kept"));
}

// What the terminal shows, read from its master side until `text` appears or time runs out.
bool ShowsWithin(int master, const std::string& text, std::string& shown) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return shown.find(text) != std::string::npos;
}

// The command on the slave side of a new terminal, on a thread of its own.
class OnTerminal {
public:
    OnTerminal(const std::string& folder, std::ostream& messages) {
        m_opened = openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) == 0;
        if (m_opened)
            m_command = std::thread([this, folder, &messages] {
                m_rc = AccountCommand::AddUser("operator", folder, m_slave, messages, kFew);
                m_done = true;
            });
    }
    // Waits for the command to end; a command still reading after the deadline is ended by
    // hanging up its terminal, so that a failing case fails instead of waiting for ever.
    int Finish() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!m_done) {
            close(m_master);
            m_master = -1;
        }
        if (m_command.joinable())
            m_command.join();
        return m_rc;
    }
    ~OnTerminal() {
        Finish();
        if (m_master >= 0)
            close(m_master);
        if (m_slave >= 0)
            close(m_slave);
    }
    bool Opened() const { return m_opened; }
    int Master() const { return m_master; }
    int Slave() const { return m_slave; }

private:
    int m_master = -1, m_slave = -1;
    bool m_opened = false;
    std::atomic<bool> m_done{false};
    int m_rc = -1;
    std::thread m_command;
};

TEST_F(AddUser, OnATerminalThePasswordIsTypedTwiceAndNeverShown) {
    OnTerminal terminal(m_folder.Path(), m_messages);
    ASSERT_TRUE(terminal.Opened());
    const int master = terminal.Master();
    std::string shown;
    EXPECT_TRUE(ShowsWithin(master, "Password for operator: ", shown));
    ASSERT_EQ(write(master, "hidden pw\n", 10), 10);
    EXPECT_TRUE(ShowsWithin(master, "The same again: ", shown));
    ASSERT_EQ(write(master, "hidden pw\n", 10), 10);
    EXPECT_EQ(terminal.Finish(), 0) << m_messages.str();
    EXPECT_TRUE(m_accounts.Verify("operator", "hidden pw"));
    // A terminal echoes as it is typed: what it would show is there by now.
    for (char buffer[256]; poll(std::array<pollfd, 1>{pollfd{master, POLLIN, 0}}.data(), 1, 0) > 0;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(shown.find("hidden"), std::string::npos) << shown;
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO) << "echo is back on afterwards";
}

TEST_F(AddUser, TwoDifferentPasswordsOnATerminalChangeNothing) {
    OnTerminal terminal(m_folder.Path(), m_messages);
    ASSERT_TRUE(terminal.Opened());
    std::string shown;
    EXPECT_TRUE(ShowsWithin(terminal.Master(), "Password for operator: ", shown));
    ASSERT_EQ(write(terminal.Master(), "one\n", 4), 4);
    EXPECT_TRUE(ShowsWithin(terminal.Master(), "The same again: ", shown));
    ASSERT_EQ(write(terminal.Master(), "two\n", 4), 4);
    EXPECT_EQ(terminal.Finish(), 1);
    EXPECT_NE(m_messages.str().find("differ"), std::string::npos);
    EXPECT_FALSE(m_accounts.HasAccount("operator"));
}

} // namespace
