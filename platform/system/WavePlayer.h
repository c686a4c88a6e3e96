// Plays a PCM wave file (8 or 16 bits, mono or stereo) through ALSA without waiting, as the
// client plays its alarm sound. Every failure is silent: a missing or unreadable file, a
// format it does not play, a machine without a sound device. Each player owns one writer
// thread at most, joined when it stops.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace plat {

class WavePlayer {
public:
    WavePlayer();
    ~WavePlayer(); // stops and closes
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Reads the file and opens the sound output; false when either fails (nothing then plays).
    // An open sound is closed first.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_open; }
    // The last Open read a playable sound but found no sound output to play it on.
    bool NoSoundOutput() const { return m_noOutput; }
    // Length of the open sound in milliseconds; 0 when none is open.
    std::uint32_t LengthMs() const;
    // Plays the open sound from its beginning and returns at once; a play still running is cut
    // off. False when nothing is open.
    bool Play();
    // Stops a play and closes the output; harmless when nothing is open.
    void Close();

    // The parsed form of a wave file; false for anything but uncompressed PCM of 8 or 16 bits
    // and one or two channels.
    struct Sound {
        unsigned rate = 0;
        unsigned channels = 0;
        unsigned bits = 0;
        std::string samples; // the data chunk as stored
        std::uint32_t Frames() const {
            const unsigned frameBytes = channels * bits / 8;
            return frameBytes ? static_cast<std::uint32_t>(samples.size() / frameBytes) : 0;
        }
    };
    static bool ParseWave(const std::string& bytes, Sound& sound);

private:
    void StopWriter();
    void WriteAll();

    struct Output;
    std::unique_ptr<Output> m_output;
    Sound m_sound;
    bool m_open = false;
    bool m_noOutput = false;
    std::thread m_writer;
    std::atomic<bool> m_stop{false};
};

// The ALSA device name every player opens ("default"); tests give "null", so nothing is heard
// and the machine's sound is left alone. Empty restores "default".
void SetSoundDeviceForTest(const std::string& device);
// How many plays reached a sound output since the program started (all players).
int SoundPlaysStarted();

} // namespace plat
