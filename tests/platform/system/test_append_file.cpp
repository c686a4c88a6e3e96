// The log file under the frame log: appends land whole at the end of the file its path names,
// also when the file was moved away meanwhile or the process has no descriptor left.
#include "platform/system/AppendFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(AppendFile, AFileMovedAwayIsMadeAgainAtItsPath) {
    TempFolder folder;
    const std::string path = folder.File("log.txt");
    plat::AppendFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Append("one\r\n"));
    std::filesystem::rename(path, folder.File("moved.txt"));
    ASSERT_TRUE(file.Append("two\r\n"));
    EXPECT_EQ(Slurp(folder.File("moved.txt")), "one\r\n");
    EXPECT_EQ(Slurp(path), "two\r\n");
}

TEST(AppendFile, OpensWhenNoDescriptorIsLeft) {
    TempFolder folder;
    plat::AppendFile file; // holds its reserve from here
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = dup(0);
    close(lowest);
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool opened = file.Open(folder.File("log.txt"));
    const bool appended = opened && file.Append("record\r\n");
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(opened) << file.LastError();
    EXPECT_TRUE(appended);
    EXPECT_EQ(Slurp(folder.File("log.txt")), "record\r\n");
}
