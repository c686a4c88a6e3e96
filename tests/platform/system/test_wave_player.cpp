// The wave player: which files it takes, that a file it cannot play is silent, and that a play
// reaches the sound output (ALSA's "null" device, so nothing is heard). The alarm sound the
// build makes is one it plays.
#include "platform/system/System.h"
#include "platform/system/WavePlayer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Appends the lowest `bytes` bytes of value, low byte first, as RIFF wants: 8000 (0x1F40) in four
// bytes gives 40 1F 00 00. More than four bytes would shift past the width of the value.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A wave file of `frames` silent frames; the fields can be spoilt one at a time.
struct Wave {
    // The defaults make a file that is accepted: 800 frames of 2 bytes at 8000 a second, a tenth
    // of a second long.
    unsigned format = 1, channels = 1, rate = 8000, bits = 16;
    std::uint32_t frames = 800;
    bool dataFirst = false;
    std::uint32_t cutData = 0; // bytes missing at the end
    std::string Bytes() const {
        std::string fmt = "fmt ";
        // 16 is the length of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
        PutLe(fmt, 16, 4);
        PutLe(fmt, format, 2);
        PutLe(fmt, channels, 2);
        PutLe(fmt, rate, 4);
        // Bytes per second, 16000 by default; the next field is bytes per frame, 2 by default.
        PutLe(fmt, rate * channels * bits / 8, 4);
        PutLe(fmt, channels * bits / 8, 2);
        PutLe(fmt, bits, 2);
        const std::uint32_t size = frames * channels * bits / 8;
        std::string data = "data";
        // The full size is declared even when the data is cut, which is what makes the file look
        // truncated. cutData must not exceed size, or the subtraction below wraps round.
        PutLe(data, size, 4);
        // Samples of 8 bits are unsigned with silence at 0x80, while 16-bit ones are signed with
        // silence at 0.
        data += std::string(size - cutData, bits == 8 ? '\x80' : '\0');
        std::string out = "RIFF";
        // Counts what follows this field: 4 for "WAVE", 24 for fmt and 1608 for data give 1636 by
        // default.
        PutLe(out, static_cast<std::uint32_t>(4 + fmt.size() + data.size()), 4);
        out += "WAVE";
        out += dataFirst ? data + fmt : fmt + data;
        return out;
    }
};

TEST(WavePlayer, TakesUncompressedPcmOnly) {
    struct Case {
        const char* name;
        Wave wave;
        bool ok;
        std::uint32_t frames;
    };
    Wave stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    Wave compressed;
    compressed.format = 3;
    Wave bits24;
    bits24.bits = 24;
    Wave dataFirst;
    dataFirst.dataFirst = true;
    Wave cut;
    // 1600 bytes are declared and 1500 are there, so the file is still taken, with 1500 / 2 = 750
    // frames.
    cut.cutData = 100;
    Wave empty;
    empty.frames = 0;
    const Case cases[] = {
        {"mono 16", Wave(), true, 800},           {"stereo 8", stereo8, true, 800},
        {"float", compressed, false, 0},          {"24 bits", bits24, false, 0},
        {"data before fmt", dataFirst, false, 0}, {"cut short", cut, true, 750},
        {"no samples", empty, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::WavePlayer::Sound sound;
        EXPECT_EQ(plat::WavePlayer::ParseWave(c.wave.Bytes(), sound), c.ok);
        if (c.ok) {
            EXPECT_EQ(sound.Frames(), c.frames);
        }
    }
    plat::WavePlayer::Sound sound;
    EXPECT_FALSE(plat::WavePlayer::ParseWave("RIFF\x04\0\0\0WAVE", sound));
    EXPECT_FALSE(plat::WavePlayer::ParseWave("not a wave file at all", sound));
}

class WavePlayerOutput : public ::testing::Test {
protected:
    void SetUp() override { plat::SetSoundDeviceForTest("null"); }
    void TearDown() override { plat::SetSoundDeviceForTest(std::string()); }
    TempFolder m_dir;
};

TEST_F(WavePlayerOutput, AFileItCannotPlayIsSilent) {
    plat::WavePlayer player;
    EXPECT_FALSE(player.Open(m_dir.File("missing.wav")));
    // This file exists and starts with the right marks, so it is its content that gets it refused.
    ASSERT_TRUE(plat::WriteFileAtomic(m_dir.File("bad.wav"), "RIFF0000WAVEjunk"));
    EXPECT_FALSE(player.Open(m_dir.File("bad.wav")));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.LengthMs(), 0u);
    player.Close(); // harmless when nothing is open
}

TEST_F(WavePlayerOutput, NoSoundDeviceIsSilentNotAnError) {
    plat::SetSoundDeviceForTest("hw:99,0");
    ASSERT_TRUE(plat::WriteFileAtomic(m_dir.File("a.wav"), Wave().Bytes()));
    plat::WavePlayer player;
    // The count runs on through the whole process, so tests compare it with an earlier reading.
    const int before = plat::SoundPlaysStarted();
    // The file itself is good, so only the output can make this fail.
    EXPECT_FALSE(player.Open(m_dir.File("a.wav")));
    EXPECT_TRUE(player.NoSoundOutput()) << "the caller can tell the person once";
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(plat::SoundPlaysStarted(), before);
    // A new Open replaces the earlier verdict on the output, though the device is still absent.
    EXPECT_FALSE(player.Open(m_dir.File("missing.wav")));
    EXPECT_FALSE(player.NoSoundOutput()) << "no sound to play, whatever the output";
}

TEST_F(WavePlayerOutput, PlaysFromTheStartEachTimeWithoutWaiting) {
    Wave longer;
    longer.frames = 8000 * 3; // three seconds
    ASSERT_TRUE(plat::WriteFileAtomic(m_dir.File("a.wav"), longer.Bytes()));
    plat::WavePlayer player;
    if (!player.Open(m_dir.File("a.wav")))
        GTEST_SKIP() << "ALSA's null device is not available here";
    // 24000 frames at 8000 a second.
    EXPECT_EQ(player.LengthMs(), 3000u);
    const int before = plat::SoundPlaysStarted();
    EXPECT_TRUE(player.Play());
    EXPECT_TRUE(player.Play()); // cuts the first one off
    // A play that is cut off still counts as started.
    EXPECT_EQ(plat::SoundPlaysStarted(), before + 2);
    player.Close();
    EXPECT_FALSE(player.IsOpen());
}

TEST(WavePlayerAlarm, TheBuiltAlarmSoundIsAPlayableWave) {
    std::string bytes;
    ASSERT_TRUE(plat::ReadFile(std::string(CORVANE_BIN_DIR) + "/ALARM.WAV", bytes));
    plat::WavePlayer::Sound sound;
    ASSERT_TRUE(plat::WavePlayer::ParseWave(bytes, sound));
    EXPECT_EQ(sound.rate, 22050u);
    EXPECT_EQ(sound.bits, 16u);
    // About a second, so that the once-a-second replay restarts it just as it ends.
    EXPECT_GT(sound.Frames(), sound.rate * 8 / 10);
    // With the check above, this allows 17641 to 22050 frames at 22050 a second. A longer sound
    // would lose its tail at each replay.
    EXPECT_LE(sound.Frames(), sound.rate);
}

} // namespace
