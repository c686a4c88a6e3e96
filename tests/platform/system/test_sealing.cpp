/*
 * Checks sealing of secrets under a key held in a file, from the round trip to tampering, foreign
 * keys and lost or damaged keys. The path of that key file is state of the whole process, so the
 * fixture points it into a temporary folder before each test and lets go of it afterwards. Sealing
 * makes the key file and its folders when they are missing, while unsealing only reads. Tests that
 * need a key therefore seal something first, and some then switch the path to see what an earlier
 * value does under another key.
 */
#include "platform/system/System.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

class Sealing : public ::testing::Test {
protected:
    void SetUp() override { plat::SetSealKeyFileForTest(KeyPath()); }
    void TearDown() override { plat::SetSealKeyFileForTest(std::string()); }
    std::string KeyPath() const { return m_dir.File("config/corvane/seal.key"); }

    TempFolder m_dir;
};

TEST_F(Sealing, RoundTrip) {
    // The length 6 is needed: without it the string would end at the NUL after "a".
    for (const std::string& plain :
         {std::string(), std::string("secret"), std::string("a\0b\xFF\r\n", 6), std::string(1000, 'p')}) {
        const std::string sealed = plat::SealSecret(plain);
        ASSERT_TRUE(plat::IsSealed(sealed));
        // An empty text is found at position 0 of anything, so the search would fail for it.
        if (plain.size() >= 3) {
            EXPECT_EQ(sealed.find(plain), std::string::npos);
        }
        std::string back = "junk";
        EXPECT_TRUE(plat::UnsealSecret(sealed, back));
        EXPECT_EQ(back, plain);
    }
}

TEST_F(Sealing, SameSecretSealsDifferently) {
    // Equal secrets cannot be recognised by comparing their sealed forms.
    EXPECT_NE(plat::SealSecret("secret"), plat::SealSecret("secret"));
}

TEST_F(Sealing, PlainValueReadsPlain) {
    std::string back;
    EXPECT_FALSE(plat::IsSealed("hunter2"));
    EXPECT_TRUE(plat::UnsealSecret("hunter2", back));
    EXPECT_EQ(back, "hunter2");
    // Reading plain values needs no key and makes none.
    EXPECT_FALSE(plat::FileExists(KeyPath()));
}

TEST_F(Sealing, KeyFileForOwnerOnly) {
    ASSERT_TRUE(plat::IsSealed(plat::SealSecret("x")));
    struct stat st {};
    ASSERT_EQ(stat(KeyPath().c_str(), &st), 0);
    // The mask drops the file type from st_mode but keeps the set-id and sticky bits, so these
    // must be clear too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(stat(m_dir.File("config/corvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Sealing, KeyOpenToOthersIsTakenBack) {
    const std::string sealed = plat::SealSecret("x");
    ASSERT_EQ(chmod(KeyPath().c_str(), 0644), 0);
    plat::SetSealKeyFileForTest(KeyPath()); // forget the key held in memory
    std::string back;
    EXPECT_TRUE(plat::UnsealSecret(sealed, back));
    EXPECT_EQ(back, "x");
    struct stat st {};
    ASSERT_EQ(stat(KeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Sealing, AlteredValuesReadEmpty) {
    const std::string sealed = plat::SealSecret("secret");
    const std::size_t body = std::strlen(plat::SealedPrefix);
    std::string flipped = sealed;
    // Swapping A and B always changes the character yet stays within the base64 alphabet, so
    // decoding alone does not catch it.
    flipped[body + 20] = flipped[body + 20] == 'A' ? 'B' : 'A';
    std::string lastChanged = sealed;
    // Five from the end lies before the last four characters, where padding may stand.
    lastChanged[sealed.size() - 5] = lastChanged[sealed.size() - 5] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        flipped,
        lastChanged,
        sealed.substr(0, sealed.size() - 4),
        sealed + "AAAA",
        std::string(plat::SealedPrefix),
        std::string(plat::SealedPrefix) + "not base64!",
        std::string(plat::SealedPrefix) + "AAAA",
        sealed.substr(0, body) + "=" + sealed.substr(body + 1),
    };
    for (const std::string& altered : cases) {
        std::string back = "junk";
        EXPECT_FALSE(plat::UnsealSecret(altered, back)) << altered;
        EXPECT_TRUE(back.empty());
    }
}

TEST_F(Sealing, OtherUsersKeyCannotOpen) {
    const std::string sealed = plat::SealSecret("secret");
    plat::SetSealKeyFileForTest(m_dir.File("other/seal.key"));
    // Without this key the next check would fail for a missing key, not a wrong one.
    ASSERT_TRUE(plat::IsSealed(plat::SealSecret("y"))); // makes the other key
    std::string back = "junk";
    EXPECT_FALSE(plat::UnsealSecret(sealed, back));
    EXPECT_TRUE(back.empty());
}

TEST_F(Sealing, MissingKeyCannotOpenAndIsNotMade) {
    const std::string sealed = plat::SealSecret("secret");
    plat::SetSealKeyFileForTest(m_dir.File("gone/seal.key"));
    std::string back;
    EXPECT_FALSE(plat::UnsealSecret(sealed, back));
    EXPECT_FALSE(plat::FileExists(m_dir.File("gone/seal.key")));
}

// A damaged key is never replaced: that would lose every value sealed with it. Sealing then
// gives nothing rather than the secret in the clear.
TEST_F(Sealing, DamagedKeyIsKept) {
    // Nothing has been sealed yet, so the folders do not exist.
    ASSERT_EQ(mkdir(m_dir.File("config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_dir.File("config/corvane").c_str(), 0700), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(KeyPath(), "short"));
    EXPECT_EQ(plat::SealSecret("secret"), "");
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(KeyPath(), bytes));
    EXPECT_EQ(bytes, "short");
}

} // namespace
