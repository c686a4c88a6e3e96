/*
 * Parses a wave file into raw samples and feeds them to ALSA from a background thread. Open reads
 * and parses before it touches the device, and hands output and sound to the player only once
 * every step has worked. Play starts a thread running WriteAll, which reads m_output and m_sound
 * without a lock, so StopWriter has to join that thread before either is changed. Built without
 * ALSA, Open still parses the file but always returns false.
 */
#include "platform/system/WavePlayer.h"

#include "platform/system/System.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#ifdef CORVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace plat {

namespace {

std::mutex g_deviceMutex;
std::string g_device = "default";
std::atomic<int> g_playsStarted{0};

std::string SoundDevice() {
    std::lock_guard lock(g_deviceMutex);
    return g_device;
}

// Goes from the highest byte down, shifting as it goes: 44 AC 00 00 gives 0xAC44, or 44100. The
// caller makes sure that `size` bytes exist at `at`.
std::uint32_t ReadLe(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

#ifdef CORVANE_HAVE_ALSA
// ALSA reports a missing card on stderr; a machine without sound is not an error here.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

} // namespace

void SetSoundDeviceForTest(const std::string& device) {
    std::lock_guard lock(g_deviceMutex);
    g_device = device.empty() ? "default" : device;
}

int SoundPlaysStarted() {
    return g_playsStarted.load();
}

bool WavePlayer::ParseWave(const std::string& bytes, Sound& sound) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = ReadLe(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // The size in the header may claim more than the file holds, so reads are limited to the
        // bytes present.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return false;
            const unsigned format = ReadLe(bytes, body, 2);
            sound.channels = ReadLe(bytes, body + 2, 2);
            sound.rate = ReadLe(bytes, body + 4, 4);
            sound.bits = ReadLe(bytes, body + 14, 2);
            if (format != 1 || (sound.channels != 1 && sound.channels != 2) ||
                (sound.bits != 8 && sound.bits != 16) || sound.rate < 1000 || sound.rate > 192000)
                return false;
            haveFormat = true;
        } else if (id == "data") {
            // Frames() needs channels and bits, so the format chunk must come before the data.
            if (!haveFormat)
                return false;
            // A file cut short plays what it holds.
            sound.samples = bytes.substr(body, available);
            // Data shorter than one frame counts as unplayable.
            return sound.Frames() > 0;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    return false;
}

#ifdef CORVANE_HAVE_ALSA

// Owns the ALSA handle. Dropping before closing cuts the sound off at once instead of letting the
// buffer play out.
struct WavePlayer::Output {
    snd_pcm_t* pcm = nullptr;
    ~Output() {
        if (pcm) {
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
        }
    }
};

bool WavePlayer::Open(const std::string& path) {
    Close();
    m_noOutput = false;
    std::string bytes;
    Sound sound;
    if (!ReadFile(path, bytes) || !ParseWave(bytes, sound))
        return false;
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(QuietAlsa); });
    // Held locally until all has worked, so an early return closes the device by itself.
    auto output = std::make_unique<Output>();
    // Non-blocking, so a busy device never holds the caller and a stop is seen at once.
    if (snd_pcm_open(&output->pcm, SoundDevice().c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        output->pcm = nullptr;
        m_noOutput = true;
        return false;
    }
    const snd_pcm_format_t format = sound.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // Allows ALSA to resample (the 1) and asks for a latency of 100000 microseconds, a tenth of a
    // second.
    if (snd_pcm_set_params(output->pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, sound.channels, sound.rate, 1,
                           100000) < 0) {
        m_noOutput = true;
        return false;
    }
    m_output = std::move(output);
    m_sound = std::move(sound);
    m_open = true;
    return true;
}

void WavePlayer::WriteAll() {
    snd_pcm_t* pcm = m_output->pcm;
    const unsigned frameBytes = m_sound.channels * m_sound.bits / 8;
    const std::uint32_t frames = m_sound.Frames();
    // A fiftieth of a second per write, 882 frames at 44100 Hz, so m_stop is looked at often.
    const std::uint32_t chunk = std::max(1u, m_sound.rate / 50);
    std::uint32_t done = 0;
    while (done < frames && !m_stop.load()) {
        const std::uint32_t count = std::min(chunk, frames - done);
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, m_sound.samples.data() + static_cast<std::size_t>(done) * frameBytes, count);
        // The device buffer is full; waiting at most 10 ms keeps a stop from being delayed.
        if (written == -EAGAIN) {
            snd_pcm_wait(pcm, 10);
            continue;
        }
        if (written < 0) {
            // Recovers from an underrun or a suspend, then writes again from the same frame, as
            // `done` has not moved.
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                return;
            continue;
        }
        // A write may take fewer frames than offered; the next round goes on from there.
        done += static_cast<std::uint32_t>(written);
    }
    // What is buffered plays on until the output is closed.
}

bool WavePlayer::Play() {
    if (!m_open)
        return false;
    // The old writer must be gone before the device is reset under it.
    StopWriter();
    // Drop throws away what is still buffered from the last play, and prepare makes the stopped
    // device ready to write again.
    snd_pcm_drop(m_output->pcm);
    if (snd_pcm_prepare(m_output->pcm) < 0)
        return false;
    // StopWriter left this true; it must be cleared before the new thread starts, or that thread
    // would end at once.
    m_stop = false;
    ++g_playsStarted;
    m_writer = std::thread([this] { WriteAll(); });
    return true;
}

#else // no ALSA at build time: every player stays silent

struct WavePlayer::Output {};

bool WavePlayer::Open(const std::string& path) {
    Close();
    std::string bytes;
    Sound sound;
    // True only for a file that could have been played, so a bad file is not reported as missing
    // sound output.
    m_noOutput = ReadFile(path, bytes) && ParseWave(bytes, sound);
    return false;
}

void WavePlayer::WriteAll() {}

bool WavePlayer::Play() {
    return false;
}

#endif

WavePlayer::WavePlayer() = default;

WavePlayer::~WavePlayer() {
    Close();
}

std::uint32_t WavePlayer::LengthMs() const {
    if (!m_open || m_sound.rate == 0)
        return 0;
    // Multiplied in 64 bits: frames * 1000 would overflow 32 bits after about 97 seconds at 44100
    // Hz.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_sound.Frames()) * 1000 / m_sound.rate);
}

void WavePlayer::StopWriter() {
    m_stop = true;
    // Joining a thread that was never started, or was already joined, would throw.
    if (m_writer.joinable())
        m_writer.join();
}

// Leaves m_noOutput alone, so the result of the last Open can still be asked for.
void WavePlayer::Close() {
    StopWriter();
    m_output.reset();
    m_sound = Sound();
    m_open = false;
}

} // namespace plat
