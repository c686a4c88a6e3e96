#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string UniqueName() {
    return "corvane-test-lock-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A child process that takes the lock, reports through the pipe and waits to be killed.
pid_t StartHolder(const std::string& name) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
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
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_old.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    }

    TempFolder m_dir;
    std::string m_old;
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

} // namespace
