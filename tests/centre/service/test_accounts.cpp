// The data service's accounts and admissions: passwords kept only as salted hashes in a file
// of the owner's, checked as they stand; a log-in admits its address until its idle time runs
// out or it logs out, in a table that stays bounded.
#include "centre/service/AccountFile.h"
#include "centre/service/Admissions.h"
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

using centre::AccountFile;
using centre::Admissions;

constexpr int kFew = AccountFile::kFewestIterations; // the tests' accounts: quick to check

// GoogleTest builds a new fixture for every test, so each starts with its own folder. m_folder
// must stay declared before m_accounts, whose path is taken from it during construction.
class Accounts : public ::testing::Test {
protected:
    std::string Text() const {
        std::string bytes;
        plat::ReadFile(m_accounts.Path(), bytes);
        return bytes;
    }
    TempFolder m_folder;
    AccountFile m_accounts{m_folder.File("Accounts.txt")};
    std::string m_error;
};

TEST_F(Accounts, APasswordIsCheckedAsItStandsAndNeverStored) {
    ASSERT_TRUE(m_accounts.SetPassword("operator", "Se cr,et", m_error, kFew)) << m_error;
    EXPECT_TRUE(m_accounts.Verify("operator", "Se cr,et"));
    // One changed letter case, one missing character, one added space and nothing at all: the
    // comparison must neither fold case nor trim. The account name is case-sensitive too, as the
    // next check shows.
    for (const char* wrong : {"se cr,et", "Se cr,e", "Se cr,et ", ""})
        EXPECT_FALSE(m_accounts.Verify("operator", wrong)) << wrong;
    EXPECT_FALSE(m_accounts.Verify("Operator", "Se cr,et"));
    EXPECT_FALSE(m_accounts.Verify("nobody", "Se cr,et"));
    EXPECT_EQ(Text().find("Se cr,et"), std::string::npos);
    // rfind with position 0 can match only at the start, so this tests a prefix: the name, the
    // scheme and the round count that kFew stands for, in fields parted by colons.
    EXPECT_EQ(Text().rfind("operator:pbkdf2-sha256:1000:", 0), 0u) << Text();

    struct stat info {};
    ASSERT_EQ(stat(m_accounts.Path().c_str(), &info), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Accounts, TheSamePasswordIsSaltedAfreshForEachAccount) {
    ASSERT_TRUE(m_accounts.SetPassword("a", "same", m_error, kFew));
    ASSERT_TRUE(m_accounts.SetPassword("b", "same", m_error, kFew));
    const std::string text = Text();
    const std::size_t second = text.find("\nb:");
    ASSERT_NE(second, std::string::npos);
    // Salt and hash of each differ, not only the name.
    EXPECT_NE(text.substr(2, second - 2), text.substr(second + 3));
    EXPECT_TRUE(m_accounts.Verify("a", "same"));
    EXPECT_TRUE(m_accounts.Verify("b", "same"));
}

// Lines that are not accounts must survive three rewrites, in place and ahead of the accounts.
// Changing a password has to replace the account's line rather than add a second one, which is why
// the first and last "operator:" must be the same place.
TEST_F(Accounts, ANewPasswordReplacesTheOldAndLeavesTheOtherLines) {
    ASSERT_TRUE(plat::WriteFileAtomic(m_accounts.Path(), "# kept by hand\nnot an account line\n"));
    ASSERT_TRUE(m_accounts.SetPassword("operator", "first", m_error, kFew));
    ASSERT_TRUE(m_accounts.SetPassword("viewer", "other", m_error, kFew));
    ASSERT_TRUE(m_accounts.SetPassword("operator", "second", m_error, kFew));
    EXPECT_FALSE(m_accounts.Verify("operator", "first"));
    EXPECT_TRUE(m_accounts.Verify("operator", "second"));
    EXPECT_TRUE(m_accounts.Verify("viewer", "other"));
    const std::string text = Text();
    EXPECT_EQ(text.rfind("# kept by hand\nnot an account line\noperator:", 0), 0u) << text;
    EXPECT_EQ(text.find("operator:"), text.rfind("operator:"));
}

TEST_F(Accounts, NamesAndPasswordsThatARequestCannotCarryAreRefused) {
    // A colon would split the name's line in the account file at the wrong place, and the other
    // names hold blanks, commas, a dollar sign or nothing. Every refusal must also leave a message
    // in m_error.
    for (const char* name : {"", "two words", "a,b", "a:b", "a$b", "tab\there"}) {
        EXPECT_FALSE(m_accounts.SetPassword(name, "secret", m_error, kFew)) << name;
        EXPECT_FALSE(m_error.empty());
    }
    EXPECT_FALSE(m_accounts.SetPassword(std::string(65, 'n'), "secret", m_error, kFew));
    for (const char* password : {"", "a$b", "line\nend"})
        EXPECT_FALSE(m_accounts.SetPassword("operator", password, m_error, kFew)) << password;
    // The limit lies between these two lines: 257 characters are refused and 256 accepted. The
    // last check refuses a good password because 10 rounds are too few.
    EXPECT_FALSE(m_accounts.SetPassword("operator", std::string(257, 'p'), m_error, kFew));
    EXPECT_TRUE(m_accounts.SetPassword("operator", std::string(256, 'p'), m_error, kFew));
    EXPECT_FALSE(m_accounts.SetPassword("operator", "secret", m_error, 10));
}

TEST_F(Accounts, DamagedLinesAdmitNobody) {
    ASSERT_TRUE(m_accounts.SetPassword("operator", "secret", m_error, kFew));
    std::vector<std::string> parts; // name, scheme, rounds, salt, hash
    std::string text = Text();
    // Drops the final line break, which would otherwise stay on the end of the hash and spoil
    // every line rebuilt from the parts.
    text.pop_back();
    for (std::size_t from = 0;;) {
        const std::size_t colon = text.find(':', from);
        // For the last field colon is npos, and substr cuts the huge length down to what is left,
        // so the hash is stored before the loop ends.
        parts.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    ASSERT_EQ(parts.size(), 5u);
    // Rebuilds the account line with one field exchanged and the other four as written, so that
    // each refusal comes from that one change.
    auto line = [&](std::size_t part, const std::string& value) {
        std::vector<std::string> changed = parts;
        changed[part] = value;
        return changed[0] + ":" + changed[1] + ":" + changed[2] + ":" + changed[3] + ":" + changed[4] + "\n";
    };
    const std::string broken[] = {
        line(4, parts[4].substr(0, 62)),    // hash cut short
        line(4, parts[4] + "00"),           // hash too long
        line(4, "zz" + parts[4].substr(2)), // not hex
        line(3, ""),                        // no salt
        line(1, "md5"),                     // another scheme
        line(2, "1"),                       // too few rounds to trust
        line(2, "99999999"),                // so many a log-in would hold a worker for minutes
        line(2, "x"),                       // no count
        parts[0] + ":" + parts[1] + "\n",   // half a line
    };
    for (const std::string& damaged : broken) {
        ASSERT_TRUE(plat::WriteFileAtomic(m_accounts.Path(), damaged));
        EXPECT_FALSE(m_accounts.Verify("operator", "secret")) << damaged;
    }
    // Puts the name back unchanged, giving the original line. This shows that splitting and
    // joining do no harm and that the refusals above come from the damage.
    ASSERT_TRUE(plat::WriteFileAtomic(m_accounts.Path(), line(0, "operator")));
    EXPECT_TRUE(m_accounts.Verify("operator", "secret")) << "the line rebuilt whole admits again";
    ASSERT_TRUE(plat::DeleteFile(m_accounts.Path()));
    EXPECT_FALSE(m_accounts.Verify("operator", "secret"));
}

TEST(Admission, LastsWhileThePeerAsksAndEndsAfterItsIdleTime) {
    Admissions admitted(std::chrono::seconds(60));
    // A made-up starting point is enough because every call is given its time; nothing here waits
    // or reads the clock.
    const auto t0 = Admissions::Clock::time_point() + std::chrono::hours(1);
    EXPECT_FALSE(admitted.Touch("10.0.0.1", t0));
    admitted.Admit("10.0.0.1", "operator", t0);
    EXPECT_EQ(admitted.User("10.0.0.1", t0), "operator");
    EXPECT_FALSE(admitted.Touch("10.0.0.2", t0)) << "another address is not admitted";
    // Each request starts the idle time again.
    EXPECT_TRUE(admitted.Touch("10.0.0.1", t0 + std::chrono::seconds(59)));
    // 118 is 59 seconds after the request at 59, so the peer is still admitted although it logged
    // in almost two minutes before. At 178 exactly 60 seconds have passed since then, and reaching
    // the idle time already counts as expired.
    EXPECT_TRUE(admitted.Touch("10.0.0.1", t0 + std::chrono::seconds(118)));
    EXPECT_FALSE(admitted.Touch("10.0.0.1", t0 + std::chrono::seconds(178)));
    EXPECT_FALSE(admitted.Touch("10.0.0.1", t0 + std::chrono::seconds(179)))
        << "an expired admission stays gone";
    EXPECT_EQ(admitted.Count(t0 + std::chrono::seconds(179)), 0u);
}

TEST(Admission, EndsWithTheLogOut) {
    Admissions admitted;
    const auto now = Admissions::Clock::now();
    admitted.Admit("10.0.0.1", "operator", now);
    admitted.Admit("10.0.0.2", "operator", now);
    // Both addresses belong to the same user, yet only the one named is ended: admissions are kept
    // by address, not by account.
    admitted.Revoke("10.0.0.1");
    EXPECT_FALSE(admitted.Touch("10.0.0.1", now));
    EXPECT_TRUE(admitted.Touch("10.0.0.2", now));
}

TEST(Admission, AFullTableGivesWayToTheExpiredThenTheLongestIdle) {
    using std::chrono::seconds;
    // Room for three peers, each with 60 seconds of idle time. At 61 "a" has been idle for 61
    // seconds and "b" for 51, so only "a" is expired and "d" takes its place.
    Admissions admitted(seconds(60), 3);
    const auto t0 = Admissions::Clock::now();
    admitted.Admit("a", "u", t0);
    admitted.Admit("b", "u", t0 + seconds(10));
    admitted.Admit("c", "u", t0 + seconds(20));
    admitted.Admit("d", "u", t0 + seconds(61)); // "a" has expired and makes room
    EXPECT_FALSE(admitted.Touch("a", t0 + seconds(61)));
    // "c" and "b" ask again, "d" stays idle longest.
    EXPECT_TRUE(admitted.Touch("c", t0 + seconds(62)));
    EXPECT_TRUE(admitted.Touch("b", t0 + seconds(63)));
    // Nobody has expired at 64: the last requests were "d" at 61, "c" at 62 and "b" at 63. The
    // full table therefore drops "d", idle longest, although it was admitted after the other two.
    admitted.Admit("e", "u", t0 + seconds(64));
    EXPECT_FALSE(admitted.Touch("d", t0 + seconds(64)));
    for (const char* live : {"b", "c", "e"})
        EXPECT_TRUE(admitted.Touch(live, t0 + seconds(65))) << live;
    // A peer logging in again keeps its place and takes nobody's.
    admitted.Admit("e", "u", t0 + seconds(66));
    EXPECT_EQ(admitted.Count(t0 + seconds(66)), 3u);
}

} // namespace
