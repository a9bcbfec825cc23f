// The sixteen pieces as one album: matched loudness (ITU-R BS.1770), the modules' low end in the
// middle and their treble balanced, and no intro left near silence against its body.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/assets.h"
#include "module_render.h"
#include "sid/sid_machine.h"
#include "sid/sid_player.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// The two stages of the K filter, from their analogue prototypes at our rate.
Biquad KShelf() {
    const double k = std::tan(kPi * 1681.974450955533 / kRate), q = 0.7071752369554196;
    const double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.5);
    return Make(vh + vb * k / q + k * k, 2 * (k * k - vh), vh - vb * k / q + k * k, 1 + k / q + k * k, 2 * (k * k - 1),
                1 - k / q + k * k);
}
Biquad KHighPass() {
    const double k = std::tan(kPi * 38.13547087602444 / kRate), q = 0.5003270373238773;
    return Make(1, -2, 1, 1 + k / q + k * k, 2 * (k * k - 1), 1 - k / q + k * k);
}
// Second-order Butterworth sections for the band checks.
Biquad LowPass(double hz) {
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}
Biquad HighPass(double hz) {
    const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
    return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// Interleaved 16-bit audio of `channels` channels; a mono piece plays on both speakers.
struct Piece {
    std::string name;
    int channels;
    std::vector<std::int16_t> pcm;
    std::size_t Frames() const { return pcm.size() / static_cast<std::size_t>(channels); }
};

// Mean square per 400 ms block (every 100 ms) of the K-weighted sum over both speakers, from
// frame `from` to `to`.
std::vector<double> BlockPowers(const Piece& p, std::size_t from, std::size_t to) {
    std::vector<double> weighted(to - from, 0.0);
    for (int c = 0; c < p.channels; ++c) {
        Biquad shelf = KShelf(), high = KHighPass();
        for (std::size_t i = from; i < to; ++i) {
            const double y = high.Run(shelf.Run(p.pcm[i * p.channels + c] / 32768.0));
            weighted[i - from] += y * y * (p.channels == 1 ? 2 : 1);
        }
    }
    std::vector<double> prefix(weighted.size() + 1, 0.0);
    for (std::size_t i = 0; i < weighted.size(); ++i) prefix[i + 1] = prefix[i] + weighted[i];
    std::vector<double> blocks;
    const std::size_t block = kRate * 4 / 10, hop = kRate / 10;
    for (std::size_t s = 0; s + block <= weighted.size(); s += hop)
        blocks.push_back((prefix[s + block] - prefix[s]) / block);
    return blocks;
}

double Lufs(double power) { return -0.691 + 10 * std::log10(std::max(power, 1e-20)); }

// Integrated loudness with the absolute (-70 LUFS) and relative (-10 LU) gates.
double IntegratedLoudness(const std::vector<double>& blocks) {
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double b : blocks)
            if (Lufs(b) > gate) sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    return Lufs(gatedMean(Lufs(gatedMean(-70)) - 10));
}

Piece RenderSidTune(int k, int seconds) {
    Piece p{"tune" + std::to_string(k), 1, {}};
    auto m = std::make_unique<SidMachine>();
    const Blob b = SidTuneImage(k);
    m->Reset(kAudioRate);
    LoadPsid(*m, b.data, b.size);
    m->cpu.RunRoutine(m->initAddress, 0);
    p.pcm.resize(static_cast<std::size_t>(seconds) * 50 * kSamplesPerFrame);
    for (std::size_t f = 0; f < p.pcm.size() / kSamplesPerFrame; ++f)
        RenderFrame(*m, p.pcm.data() + f * kSamplesPerFrame, kSamplesPerFrame);
    return p;
}

Piece RenderModule(int k) { return {"module" + std::to_string(k), 2, RenderModulePass(k)}; }

// Power of one channel after the filters, as dB.
double BandPowerDb(const Piece& p, int channel, double lowHz, double highHz) {
    Biquad hp1 = HighPass(lowHz), hp2 = HighPass(lowHz), lp1 = LowPass(highHz), lp2 = LowPass(highHz);
    double sum = 0;
    for (std::size_t i = 0; i < p.Frames(); ++i) {
        const double y = lp2.Run(lp1.Run(hp2.Run(hp1.Run(p.pcm[i * 2 + channel] / 32768.0))));
        sum += y * y;
    }
    return 10 * std::log10(std::max(sum / static_cast<double>(p.Frames()), 1e-20));
}
}  // namespace

// The twelve tunes (150 s each, past the first pass of most) and the four modules (one pass
// each) all lie within 1.5 LU of the set's median, so no piece jumps out when the next starts.
// The first 20 s of module 4, its organ intro, sit no more than 10 LU under the whole piece.
TEST(AlbumMix, SixteenPiecesMatchInLoudness) {
    std::vector<std::pair<std::string, double>> loudness;
    for (int k = 1; k <= 12; ++k) {
        const Piece p = RenderSidTune(k, 150);
        loudness.emplace_back(p.name, IntegratedLoudness(BlockPowers(p, 0, p.Frames())));
    }
    double intro = 0, body = 0;
    for (int k = 1; k <= 4; ++k) {
        const Piece p = RenderModule(k);
        loudness.emplace_back(p.name, IntegratedLoudness(BlockPowers(p, 0, p.Frames())));
        if (k == 4) {
            intro = IntegratedLoudness(BlockPowers(p, 0, 20 * kRate));
            body = loudness.back().second;
        }
    }
    std::vector<double> values;
    for (const auto& [name, lufs] : loudness) {
        std::printf("%-8s %6.1f LUFS\n", name.c_str(), lufs);
        values.push_back(lufs);
    }
    std::nth_element(values.begin(), values.begin() + 8, values.end());
    const double median = values[8];
    for (const auto& [name, lufs] : loudness) EXPECT_NEAR(lufs, median, 1.5) << name;
    std::printf("module4's intro %.1f LUFS against %.1f for the whole\n", intro, body);
    EXPECT_GE(intro, body - 10.0) << "module 4's intro fades into near silence";
}

// In every module the kick and bass (below 250 Hz) sit in the middle, within 1 dB between the
// sides, and the treble (2 to 10 kHz) is balanced within 2 dB: the width belongs to the pads,
// leads and echoes, not to one side of the drum kit.
TEST(AlbumMix, ModulesCentreTheLowEndAndBalanceTheTreble) {
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE("module " + std::to_string(k));
        const Piece p = RenderModule(k);
        const double bass = BandPowerDb(p, 0, 20, 250) - BandPowerDb(p, 1, 20, 250);
        const double treble = BandPowerDb(p, 0, 2000, 10000) - BandPowerDb(p, 1, 2000, 10000);
        std::printf("module %d: left over right %+.1f dB below 250 Hz, %+.1f dB at 2-10 kHz\n", k, bass, treble);
        EXPECT_LE(std::abs(bass), 1.0);
        EXPECT_LE(std::abs(treble), 2.0);
    }
}
