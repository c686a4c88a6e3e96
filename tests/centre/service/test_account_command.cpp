// "Tollmere --add-user NAME": the password typed twice on a terminal that does not echo it, or
// one line of a pipe; the account made or its password changed, and refusals that change nothing.
#include "centre/service/AccountCommand.h"
#include "centre/service/AccountFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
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

TEST_F(AddUser, OnATerminalThePasswordIsTypedTwiceAndNeverShown) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int rc = -1;
    std::thread command(
        [&] { rc = AccountCommand::AddUser("operator", m_folder.Path(), slave, m_messages, kFew); });
    std::string shown;
    EXPECT_TRUE(ShowsWithin(master, "Password for operator: ", shown));
    ASSERT_EQ(write(master, "hidden pw\n", 10), 10);
    EXPECT_TRUE(ShowsWithin(master, "The same again: ", shown));
    ASSERT_EQ(write(master, "hidden pw\n", 10), 10);
    command.join();
    EXPECT_EQ(rc, 0) << m_messages.str();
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
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO) << "echo is back on afterwards";
    close(master);
    close(slave);
}

TEST_F(AddUser, TwoDifferentPasswordsOnATerminalChangeNothing) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int rc = -1;
    std::thread command(
        [&] { rc = AccountCommand::AddUser("operator", m_folder.Path(), slave, m_messages, kFew); });
    std::string shown;
    EXPECT_TRUE(ShowsWithin(master, "Password for operator: ", shown));
    ASSERT_EQ(write(master, "one\n", 4), 4);
    EXPECT_TRUE(ShowsWithin(master, "The same again: ", shown));
    ASSERT_EQ(write(master, "two\n", 4), 4);
    command.join();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(m_messages.str().find("differ"), std::string::npos);
    EXPECT_FALSE(m_accounts.HasAccount("operator"));
    close(master);
    close(slave);
}

} // namespace
