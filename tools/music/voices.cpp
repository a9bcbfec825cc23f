// voices FILE.sid SECONDS: how loud each of the three voices is in the chip's mix (before the
// output stage). Plays the tune as the intro does and, every frame, also renders three copies of
// the chip in which two voices are held silent, so each voice is heard alone with the filter and
// volume it has in the mix.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "sid/sid_machine.h"

namespace {

struct Level {
    double sum = 0, sumSq = 0, lowSq = 0, low = 0;
    long n = 0;
    void Add(const std::int16_t* s, int count) {
        constexpr double kLow = 0.0350;  // one-pole low-pass near 250 Hz at 44.1 kHz
        for (int i = 0; i < count; ++i) {
            sum += s[i];
            sumSq += static_cast<double>(s[i]) * s[i];
            low += kLow * (s[i] - low);
            lowSq += low * low;
        }
        n += count;
    }
    double Db() const {
        const double mean = sum / n;
        return 10 * std::log10(std::max(sumSq / n - mean * mean, 1e-9) / (32768.0 * 32768.0));
    }
    double LowDb() const { return 10 * std::log10(std::max(lowSq / n, 1e-9) / (32768.0 * 32768.0)); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: voices FILE.sid SECONDS\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() < kPsidHeaderBytes) {
        std::fprintf(stderr, "voices: cannot read %s\n", argv[1]);
        return 2;
    }
    auto m = std::make_unique<SidMachine>();
    PrepareSidTune(*m, image.data(), image.size(), 0);
    const long frames = static_cast<long>(std::atof(argv[2]) * 50);
    std::vector<std::int16_t> buf(kSamplesPerFrame);
    Level mix, alone[3];
    auto copy = std::make_unique<SidChip>();
    for (long f = 0; f < frames; ++f) {
        m->cpu.RunRoutine(m->playAddress, 0);
        for (int v = 0; v < 3; ++v) {
            *copy = m->chip;
            for (int w = 0; w < 3; ++w) {
                if (w == v) continue;
                copy->envelope[w].level = 0;  // released at the floor for this frame only
                copy->envelope[w].phase = kSidRelease;
            }
            copy->RenderSamples(buf.data(), kSamplesPerFrame, m->memory);
            alone[v].Add(buf.data(), kSamplesPerFrame);
        }
        m->chip.RenderSamples(buf.data(), kSamplesPerFrame, m->memory);
        mix.Add(buf.data(), kSamplesPerFrame);
    }
    std::printf("%s: mix %.1f dBFS", argv[1], mix.Db());
    for (int v = 0; v < 3; ++v)
        std::printf("  voice %d %.1f dB (below 250 Hz %.1f)", v + 1, alone[v].Db() - mix.Db(),
                    alone[v].LowDb() - mix.Db());
    std::printf("\n");
    return 0;
}
