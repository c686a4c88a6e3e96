// Writes the client's alarm sound: a two-tone siren of 0.9 s, 16-bit mono PCM at 22050 Hz,
// each tone faded in and out so that restarting it every second never clicks.
// Run: corvane_make_alarm_wave <path of ALARM.WAV>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<std::int16_t> Siren() {
    // High and low tone by turns, three times, with a short pause at the end.
    const double tones[] = {988.0, 740.0, 988.0, 740.0, 988.0, 740.0};
    const unsigned toneFrames = kRate * 13 / 100;
    const unsigned fadeFrames = kRate / 200;
    std::vector<std::int16_t> samples;
    for (double frequency : tones) {
        for (unsigned i = 0; i < toneFrames; ++i) {
            double envelope = 1.0;
            if (i < fadeFrames)
                envelope = static_cast<double>(i) / fadeFrames;
            else if (i >= toneFrames - fadeFrames)
                envelope = static_cast<double>(toneFrames - 1 - i) / fadeFrames;
            const double t = static_cast<double>(i) / kRate;
            // A little of the third harmonic makes it carry like a buzzer.
            const double wave =
                0.8 * std::sin(2 * kPi * frequency * t) + 0.2 * std::sin(6 * kPi * frequency * t);
            samples.push_back(static_cast<std::int16_t>(std::lround(wave * envelope * 0.6 * 32767)));
        }
    }
    samples.resize(samples.size() + kRate / 10, 0);
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane_make_alarm_wave <ALARM.WAV>\n");
        return 2;
    }
    const std::vector<std::int16_t> samples = Siren();
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples)
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
