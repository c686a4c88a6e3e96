/*
 * Exercises the platform helpers for paths, the program and working folders, whole-file reads and
 * writes, the clipboard and window capture. The file tests work in a TempFolder of their own and
 * check results through the file system, not only through return values. Environment variables and
 * the program folder override belong to the whole process, so a test that changes them affects
 * those that run after it in the same process.
 */
#include "platform/system/Capture.h"
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(JoinPath, OneSlashAndForwardSlashes) {
    struct Case {
        std::string folder, name, expected;
    };
    // Exactly one slash joins the two parts, whether the folder ends in one, the name begins with
    // one or neither does. Backslashes inside the name become forward slashes.
    const Case cases[] = {
        {"/a/b", "c.ini", "/a/b/c.ini"},
        {"/a/b/", "c.ini", "/a/b/c.ini"},
        {"/a/b", "/c.ini", "/a/b/c.ini"},
        {"/a", "Direct_Mode\\ProfilePage_One\\Chart1.ini", "/a/Direct_Mode/ProfilePage_One/Chart1.ini"},
        {"", "x.ini", "/x.ini"}, // a program at the root of the file system
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::JoinPath(c.folder, c.name), c.expected) << c.folder << " + " << c.name;
}

TEST(ExeFolder, FolderOfTheRunningProgramAndTestOverride) {
    const std::string real = plat::GetExeFolder();
    // /proc/self/exe is a link to the running binary; canonical resolves it, which gives a second
    // source for the expected folder.
    EXPECT_EQ(real, std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(plat::GetProgramFolder(), real);
    EXPECT_EQ(plat::GetProgramName(), std::filesystem::canonical("/proc/self/exe").filename().string());
    // The trailing slash is dropped, so callers get the same form as for a real folder.
    plat::SetExeFolderForTest("/tmp/somewhere/");
    EXPECT_EQ(plat::GetExeFolder(), "/tmp/somewhere");
    // An empty string ends the override. Left in place, it would redirect later tests of this
    // process.
    plat::SetExeFolderForTest("");
    EXPECT_EQ(plat::GetExeFolder(), real);
}

// The working folder: a copy keeps its files beside itself; an installed program (a bin folder
// with the install's share folder beside it) or one in a folder it cannot write keeps them in
// the user's data folder, which is made private to the user.
class WorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"})
            if (const char* v = std::getenv(name))
                m_saved.emplace_back(name, v);
        // Points HOME into the temporary folder so that the fallback folder is made there and not
        // in the real user's home.
        setenv("HOME", m_dir.File("home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        unsetenv("HOME");
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
    }
    TempFolder m_dir;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(WorkingFolder, ACopyUsesItsFolderAnInstallTheUsersFolder) {
    const std::string copy = m_dir.File("copy");
    const std::string prefix = m_dir.File("prefix");
    std::filesystem::create_directories(copy);
    std::filesystem::create_directories(prefix + "/bin");
    EXPECT_EQ(plat::InstallShareFolder(prefix + "/bin"), "");
    // This folder alone turns prefix/bin into an install; the same call just above gave an empty
    // string without it.
    std::filesystem::create_directories(prefix + "/share/corvane");
    EXPECT_EQ(plat::InstallShareFolder(prefix + "/bin"), prefix + "/share/corvane");
    EXPECT_EQ(plat::InstallShareFolder(copy), "");

    const std::string data = m_dir.File("data");
    // prefix/bin is writable, yet its rows expect the user's folder, because the share folder
    // beside it marks an install. The folder "gone" does not exist and so cannot be written, and
    // an empty program folder is treated likewise.
    const struct {
        std::string exeFolder, xdgDataHome, expected;
    } cases[] = {
        {copy, "", copy},
        {prefix + "/bin", "", m_dir.File("home/.local/share/Prog")},
        {prefix + "/bin", data, data + "/Prog"},
        // Only an absolute XDG_DATA_HOME counts.
        {prefix + "/bin", "relative/data", m_dir.File("home/.local/share/Prog")},
        {m_dir.File("gone"), "", m_dir.File("home/.local/share/Prog")},
        {"", data, data + "/Prog"},
    };
    for (const auto& c : cases) {
        // An empty entry in the table means the variable is not set at all.
        if (c.xdgDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", c.xdgDataHome.c_str(), 1);
        EXPECT_EQ(plat::ChooseWorkingFolder(c.exeFolder, "Prog"), c.expected)
            << c.exeFolder << " " << c.xdgDataHome;
        // The chosen folder must exist on return, so the caller can write into it at once.
        EXPECT_TRUE(plat::DirectoryExists(c.expected)) << c.expected;
    }
    struct stat st {};
    // .local is checked as well as Prog: parent folders made on the way must be private too, not
    // only the last one.
    ASSERT_EQ(stat(m_dir.File("home/.local").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(m_dir.File("home/.local/share/Prog").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A folder the user may not write (root may write every folder, so only an ordinary user sees it).
TEST_F(WorkingFolder, AFolderTheUserMayNotWrite) {
    const std::string locked = m_dir.File("locked");
    std::filesystem::create_directories(locked);
    // 0555 leaves reading and entering but takes away writing, which pushes an ordinary user to
    // the fallback.
    chmod(locked.c_str(), 0555);
    const std::string expected = geteuid() == 0 ? locked : m_dir.File("home/.local/share/Prog");
    EXPECT_EQ(plat::ChooseWorkingFolder(locked, "Prog"), expected);
    chmod(locked.c_str(), 0755);
}

TEST_F(WorkingFolder, AProgramFileInTheProgramFolderComesFirst) {
    plat::SetExeFolderForTest(m_dir.Path());
    EXPECT_EQ(plat::FindProgramFile("ALARM.WAV"), "");
    // The lookup goes by name, so a few bytes that are no playable sound will do.
    ASSERT_TRUE(plat::WriteFileAtomic(m_dir.File("ALARM.WAV"), "RIFF"));
    EXPECT_EQ(plat::FindProgramFile("ALARM.WAV"), m_dir.File("ALARM.WAV"));
    plat::SetExeFolderForTest("");
}

TEST(Files, ExistsAndFolders) {
    TempFolder dir;
    EXPECT_TRUE(plat::DirectoryExists(dir.Path()));
    EXPECT_FALSE(plat::FileExists(dir.Path()));
    EXPECT_TRUE(plat::CreateDirectory(dir.File("sub")));
    EXPECT_TRUE(plat::CreateDirectory(dir.File("sub"))); // already there
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("f"), "x"));
    EXPECT_TRUE(plat::FileExists(dir.File("f")));
    EXPECT_FALSE(plat::CreateDirectory(dir.File("f")));      // a file of that name
    EXPECT_FALSE(plat::CreateDirectory(dir.File("f/sub")));  // below a file: fails for root too
    EXPECT_FALSE(plat::CreateDirectory(dir.File("no/sub"))); // one level only
    EXPECT_TRUE(plat::DeleteFile(dir.File("f")));
    EXPECT_FALSE(plat::DeleteFile(dir.File("f")));
}

TEST(Files, AtomicWriteReplacesWholeAndKeepsMode) {
    TempFolder dir;
    const std::string path = dir.File("data.ini");
    // Far longer than the second write, so old bytes left behind the new ones would show up in the
    // comparison.
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(100000, 'a')));
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // b, zero, c, CR and LF make 5.
    const std::string bytes("b\0c\r\n", 5);
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes));
    std::string back;
    ASSERT_TRUE(plat::ReadFile(path, back));
    EXPECT_EQ(back, bytes);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Replacing a file by renaming a new one over it would lose the mode unless it is carried
    // over. The mask 07777 takes in the set-id and sticky bits too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing is left beside the file.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Files, FailuresReported) {
    TempFolder dir;
    EXPECT_FALSE(plat::WriteFileAtomic(dir.File("no/such.ini"), "x"));
    EXPECT_FALSE(plat::WriteFileAtomic(dir.Path(), "x")); // a folder
    // Filled beforehand to show that a failed read empties the string and does not leave old
    // content to be mistaken for the file's.
    std::string bytes = "old";
    EXPECT_FALSE(plat::ReadFile(dir.File("none"), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(plat::ReadFile(dir.Path(), bytes));
}

TEST(Administrator, RootIsAdministrator) {
    if (geteuid() != 0)
        GTEST_SKIP() << "not running as root";
    EXPECT_TRUE(plat::IsAdministrator());
}

TEST(Clipboard, TextRoundTrip) {
    // A tab and a two-byte UTF-8 character must both come back unchanged.
    plat::SetClipboardText("A01=12.5\t\xC3\xA9");
    EXPECT_EQ(plat::GetClipboardText(), "A01=12.5\t\xC3\xA9");
}

// The clipping in numbers: a 50 by 50 rectangle at 90,40 in a 100 by 50 window has only 10 by 10
// pixels inside it.
TEST(Capture, OwnWindowPixelsClippedToTheWindow) {
    QWidget w;
    w.resize(100, 50);
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, QColor(200, 10, 20));
    w.setPalette(p);

    const QImage part = plat::CaptureWindow(&w, QRect(10, 10, 20, 15));
    // Must hold before a pixel is read, since the position 5,5 has to lie inside the image.
    ASSERT_EQ(part.size(), QSize(20, 15));
    EXPECT_EQ(QColor(part.pixel(5, 5)), QColor(200, 10, 20));

    // A rectangle reaching past the window gives only the window's part.
    EXPECT_EQ(plat::CaptureWindow(&w, QRect(90, 40, 50, 50)).size(), QSize(10, 10));
    // A default QRect means the whole window, whereas a rectangle that lies wholly outside it
    // gives a null image.
    EXPECT_EQ(plat::CaptureWindow(&w, QRect()).size(), QSize(100, 50));
    EXPECT_TRUE(plat::CaptureWindow(&w, QRect(200, 200, 10, 10)).isNull());
    EXPECT_TRUE(plat::CaptureWindow(nullptr, QRect(0, 0, 10, 10)).isNull());
}

} // namespace
