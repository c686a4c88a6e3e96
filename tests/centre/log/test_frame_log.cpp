/*
 * Appends frames and plain text to a FrameLog with times chosen by the test, then reads the files
 * back from disk and compares bytes. The time passed to Append decides both the stamp and the
 * file, Data_logs_ plus month and day, so midnight is crossed without waiting. Every case works in
 * a temporary folder of its own, with the time zone fixed to UTC for the whole suite. Records are
 * normally read after Close; the case that removes the folder reads while the log is still open.
 */
#include "centre/log/FrameLog.h"

#include "platform/system/System.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace centre;

namespace {
// 2025-01-05 23:59:58 UTC and two seconds later, the next day.
constexpr std::time_t LateJan5 = 1736121598;
// 23:59:58 plus 3 seconds is 00:00:01 on January 6, the stamp the new day's file must begin with.
constexpr std::time_t EarlyJan6 = LateJan5 + 3;

// Binary mode keeps "\r\n" as written. A file that cannot be opened gives an empty string, so a
// check that some text is absent needs another that finds text in the same file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FrameLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The expected stamps and file names are written in UTC; without this they would depend on
        // the zone of the machine. tzset makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    QTemporaryDir m_dir;
    std::string Folder() const { return m_dir.path().toStdString(); }
};
} // namespace

TEST_F(FrameLogTest, RecordsAreAppendedWholeWithCrLf) {
    FrameLog log(Folder());
    FrameMessage frame{WM_FRAME_RECEIVED, "127.0.0.1  (5000)", "#STA:000001,123;A01:1;#", 0};
    ASSERT_TRUE(log.Append(frame, LateJan5));
    ASSERT_TRUE(log.Append(frame, LateJan5 + 1));
    log.Close();
    const std::string dashes(40, '-');
    EXPECT_EQ(Slurp(Folder() + "/Data_logs_0105.txt"),
              "-->2025-01-05 23:59:58" + dashes + "\r\n127.0.0.1  (5000):#STA:000001,123;A01:1;#\r\n" +
                  "-->2025-01-05 23:59:59" + dashes + "\r\n127.0.0.1  (5000):#STA:000001,123;A01:1;#\r\n");
    // A frame that holds "@888" and more is logged whole.
    FrameLog again(Folder());
    ASSERT_TRUE(again.Append({WM_FRAME_RECEIVED, "s", "#STA:1,123;@888ABCDEFGHIJ;#", 0}, LateJan5));
    again.Close();
    EXPECT_NE(Slurp(Folder() + "/Data_logs_0105.txt").find("s:#STA:1,123;@888ABCDEFGHIJ;#\r\n"),
              std::string::npos);
}

TEST_F(FrameLogTest, TheFirstFrameOfANewDayGoesToTheNewDaysFile) {
    FrameLog log(Folder());
    FrameMessage frame{WM_FRAME_RECEIVED, "src", "#STA:000001,123;#", 0};
    ASSERT_TRUE(log.Append(frame, LateJan5));
    ASSERT_TRUE(log.Append(frame, EarlyJan6)); // the file stays open between the two
    log.Close();
    std::string before = Slurp(Folder() + "/Data_logs_0105.txt");
    std::string after = Slurp(Folder() + "/Data_logs_0106.txt");
    EXPECT_NE(before.find("-->2025-01-05 23:59:58"), std::string::npos);
    EXPECT_EQ(before.find("2025-01-06"), std::string::npos);
    EXPECT_EQ(after.find("-->2025-01-06 00:00:01"), 0u);
    EXPECT_EQ(log.LastPath(), Folder() + "/Data_logs_0106.txt");
}

TEST_F(FrameLogTest, PeerControlBytesCannotForgeARecord) {
    FrameLog log(Folder());
    const std::string forged =
        "#STA:1,123;\r\n-->2025-01-01 00:00:00----------------------------------------\r\nx;#";
    ASSERT_TRUE(log.Append({WM_FRAME_RECEIVED, "src", forged, 0}, LateJan5));
    log.Close();
    std::string text = Slurp(Folder() + "/Data_logs_0105.txt");
    EXPECT_EQ(text.find("\r\n-->2025-01-01"), std::string::npos);
    EXPECT_NE(text.find("src:#STA:1,123;\\r\\n-->2025-01-01"), std::string::npos);
    std::size_t lines = 0;
    // Stepping by 2 moves past the pair just found. One record makes two line ends, after the
    // stamp line and after the text, so a third would mean that the peer's own break got through.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 2u);
}

TEST_F(FrameLogTest, HexDumpsKeepTheirOwnLineBreaks) {
    FrameLog log(Folder());
    std::string dump;
    for (int i = 0; i < 16; ++i)
        dump += "41 ";
    dump += "\r\n42 ";
    ASSERT_TRUE(log.Append({WM_FRAME_RECEIVED_HEX, "src", dump, 0}, LateJan5));
    // Plain text with a bare "\n" must come out with "\r\n", while the "\r\n" already in the dump
    // must not grow into "\r\r\n".
    ASSERT_TRUE(log.Append("lone\nbreak", LateJan5));
    log.Close();
    std::string text = Slurp(Folder() + "/Data_logs_0105.txt");
    EXPECT_NE(text.find("src:" + dump + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("lone\r\nbreak\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
}

TEST_F(FrameLogTest, AMissingFolderIsMadeAndAnUnwritableOneIsReported) {
    const std::string missing = Folder() + "/DataLog";
    FrameLog log(missing);
    ASSERT_TRUE(log.Append("a", LateJan5));
    log.Close();
    EXPECT_TRUE(plat::FileExists(missing + "/Data_logs_0105.txt"));

    // The folder taken away while the day's file is open: the next records make both again,
    // and none goes into the file that is gone.
    FrameLog open(missing);
    ASSERT_TRUE(open.Append("c", LateJan5));
    std::filesystem::remove_all(missing);
    ASSERT_TRUE(open.Append("d", LateJan5));
    ASSERT_TRUE(open.Append("e", LateJan5));
    // Read without Close, so records must have reached the disk by the time Append returns.
    const std::string text = Slurp(missing + "/Data_logs_0105.txt");
    EXPECT_EQ(text.find("c\r\n"), std::string::npos);
    EXPECT_NE(text.find("d\r\n"), std::string::npos);
    EXPECT_NE(text.find("e\r\n"), std::string::npos);

    // A file where the folder should be: nothing can be written there.
    const std::string blocked = Folder() + "/blocked";
    ASSERT_TRUE(plat::WriteFileAtomic(blocked, "x"));
    FrameLog bad(blocked);
    EXPECT_FALSE(bad.Append("a", LateJan5));
    EXPECT_FALSE(bad.LastError().empty());
    // The same object recovers once its folder is usable, and a successful Append clears the
    // earlier error.
    bad.SetFolder(missing);
    EXPECT_TRUE(bad.Append("b", LateJan5));
    EXPECT_TRUE(bad.LastError().empty());
}
