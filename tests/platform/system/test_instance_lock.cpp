#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string UniqueName() {
    return "corvane-test-lock-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A child process that takes the lock, reports through the pipe and waits to be killed.
// `prepare` runs in the child first (its display, its program folder).
pid_t StartHolder(const std::string& name, const std::function<void()>& prepare = {}) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (prepare)
            prepare();
        plat::InstanceLock lock(name);
        const char status = lock.AlreadyRunning() ? 'n' : 'y';
        if (write(fds[1], &status, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(fds[1]);
    char status = 0;
    const bool got = pid > 0 && read(fds[0], &status, 1) == 1;
    close(fds[0]);
    if (!got || status != 'y') {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    return pid;
}

// Lock files go to a runtime folder of the test's own, removed afterwards.
class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables)
            if (const char* old = std::getenv(name))
                m_old[name] = old;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            if (m_old.count(name))
                setenv(name, m_old[name].c_str(), 1);
            else
                unsetenv(name);
        }
        plat::SetExeFolderForTest("");
    }
    // The display a program of this process would show its windows on.
    static void UseDisplay(const char* display) {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
    }

    static constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY",
                                                 "QT_QPA_PLATFORM"};
    TempFolder m_dir;
    std::map<std::string, std::string> m_old;
};

TEST_F(InstanceLock, SecondProcessRefusedUntilHolderIsKilled) {
    const std::string name = UniqueName();
    const pid_t holder = StartHolder(name);
    ASSERT_GT(holder, 0);
    {
        plat::InstanceLock second(name);
        EXPECT_TRUE(second.AlreadyRunning());
    }
    // SIGKILL: no destructor runs, the kernel alone releases the lock.
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    plat::InstanceLock third(name);
    EXPECT_FALSE(third.AlreadyRunning());
}

TEST_F(InstanceLock, ReleasedWhenTheHolderEnds) {
    const std::string name = UniqueName();
    {
        plat::InstanceLock first(name);
        EXPECT_FALSE(first.AlreadyRunning());
        plat::InstanceLock second(name);
        EXPECT_TRUE(second.AlreadyRunning());
    }
    plat::InstanceLock again(name);
    EXPECT_FALSE(again.AlreadyRunning());
}

TEST_F(InstanceLock, NamesDoNotMeet) {
    const std::string name = UniqueName();
    plat::InstanceLock a(name + "-a");
    plat::InstanceLock b(name + "-b");
    EXPECT_FALSE(a.AlreadyRunning());
    EXPECT_FALSE(b.AlreadyRunning());
}

// A name with path characters stays one plain file name inside the lock folder.
TEST_F(InstanceLock, PathCharactersInNameStayInside) {
    const std::string name = "../" + UniqueName() + "/x";
    plat::InstanceLock first(name);
    plat::InstanceLock second(name);
    EXPECT_FALSE(first.AlreadyRunning());
    EXPECT_TRUE(second.AlreadyRunning());
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path())) {
        EXPECT_TRUE(e.is_regular_file());
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_dir.Path()).parent_path() / UniqueName()));
}

// One copy per user and display: a copy on another display does not block, one on the same
// display (another screen of it) does, and the message names the running copy.
TEST_F(InstanceLock, OneCopyPerDisplayNamingTheRunningOne) {
    const std::string name = UniqueName();
    TempFolder holderFolder;
    const pid_t holder = StartHolder(name, [&] {
        UseDisplay(":7");
        plat::SetExeFolderForTest(holderFolder.Path());
    });
    ASSERT_GT(holder, 0);
    UseDisplay(":8");
    {
        plat::InstanceLock other(name);
        EXPECT_FALSE(other.AlreadyRunning()) << "another display";
    }
    UseDisplay(":7.1");
    plat::InstanceLock same(name);
    EXPECT_TRUE(same.AlreadyRunning());
    EXPECT_EQ(same.HolderProcessId(), holder);
    EXPECT_EQ(same.HolderFolder(), holderFolder.Path());
    EXPECT_EQ(same.RunningText("Corvane is running"), "Corvane is running\n\nThe running copy is process " +
                                                          std::to_string(holder) + ", program folder " +
                                                          holderFolder.Path() + ".");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// Without a display (none set, or the offscreen platform) the program folder is the scope.
TEST_F(InstanceLock, WithoutADisplayOneCopyPerProgramFolder) {
    const std::string name = UniqueName();
    TempFolder a, b;
    const pid_t holder = StartHolder(name, [&] {
        UseDisplay(":7");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetExeFolderForTest(a.Path());
    });
    ASSERT_GT(holder, 0);
    UseDisplay(nullptr);
    plat::SetExeFolderForTest(b.Path());
    {
        plat::InstanceLock other(name);
        EXPECT_FALSE(other.AlreadyRunning()) << "another program folder";
    }
    plat::SetExeFolderForTest(a.Path());
    {
        plat::InstanceLock same(name);
        EXPECT_TRUE(same.AlreadyRunning());
        EXPECT_EQ(same.HolderProcessId(), holder);
    }
    // A copy with a display does not meet one without.
    UseDisplay(":7");
    plat::InstanceLock shown(name);
    EXPECT_FALSE(shown.AlreadyRunning());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

} // namespace
