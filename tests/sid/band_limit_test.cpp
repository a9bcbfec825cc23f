// The voices' aliasing: a lone sawtooth, pulse or triangle swept over the notes must keep the energy that
// lies off its harmonics (what folded back from above Nyquist) far below the harmonics themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sid/sid_chip.h"

namespace {
constexpr int kRate = 44100;
constexpr int kFftSize = 1 << 15;

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (std::size_t k = 0; k < len / 2; ++k, t *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Energy off the harmonics of f0 relative to the energy on them, in dB. A four-term
// Blackman-Harris window keeps each harmonic within a few bins and its sidelobes below −90 dB.
double OffHarmonicDb(const std::vector<std::int16_t>& pcm, double f0) {
    std::vector<std::complex<double>> a(kFftSize);
    double mean = 0;
    for (int i = 0; i < kFftSize; ++i) mean += pcm[i];
    mean /= kFftSize;
    for (int i = 0; i < kFftSize; ++i) {
        const double x = 2 * M_PI * i / kFftSize;
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        a[i] = (pcm[i] - mean) * w;
    }
    Fft(a);
    const double binHz = static_cast<double>(kRate) / kFftSize;
    double on = 0, off = 0;
    for (int b = static_cast<int>(20 / binHz); b < kFftSize / 2; ++b) {
        const double f = b * binHz;
        const double nearest = std::round(f / f0) * f0;
        const double power = std::norm(a[b]);
        if (nearest > 0 && std::abs(f - nearest) <= 6 * binHz) on += power;
        else off += power;
    }
    return 10 * std::log10(off / on);
}

// Energy from 20 kHz up to Nyquist relative to all of it, in dB: where band-limited edges leave
// next to nothing and a naive jump leaves as much as anywhere.
double TopBandDb(const std::vector<std::int16_t>& pcm) {
    std::vector<std::complex<double>> a(kFftSize);
    for (int i = 0; i < kFftSize; ++i) {
        const double x = 2 * M_PI * i / kFftSize;
        a[i] = pcm[i] * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
    }
    Fft(a);
    double top = 0, all = 0;
    for (int b = 1; b < kFftSize / 2; ++b) {
        all += std::norm(a[b]);
        if (b * static_cast<double>(kRate) / kFftSize >= 20000) top += std::norm(a[b]);
    }
    return 10 * std::log10(top / all);
}

std::vector<std::int16_t> SustainedNote(std::uint8_t waveform, std::uint16_t pulseWidth, std::uint16_t frequency) {
    auto chip = std::make_unique<SidChip>();
    std::vector<std::uint8_t> memory(65536, 0);
    chip->Clear();
    chip->InitSynthesis(kRate);
    chip->WriteSidRegister(0xD400, static_cast<std::uint8_t>(frequency));
    chip->WriteSidRegister(0xD401, static_cast<std::uint8_t>(frequency >> 8));
    chip->WriteSidRegister(0xD402, static_cast<std::uint8_t>(pulseWidth));
    chip->WriteSidRegister(0xD403, static_cast<std::uint8_t>(pulseWidth >> 8));
    chip->WriteSidRegister(0xD405, 0x00);
    chip->WriteSidRegister(0xD406, 0xF0);
    chip->WriteSidRegister(0xD418, 0x0F);
    chip->WriteSidRegister(0xD404, static_cast<std::uint8_t>(waveform | kSidGate));
    std::vector<std::int16_t> settle(4410);
    chip->RenderSamples(settle.data(), static_cast<int>(settle.size()), memory.data());
    std::vector<std::int16_t> pcm(kFftSize);
    chip->RenderSamples(pcm.data(), kFftSize, memory.data());
    return pcm;
}
}  // namespace

TEST(SidBandLimit, LoneWaveformSweepsStayFortyDecibelsClean) {
    struct Case {
        const char* what;
        std::uint8_t waveform;
        std::uint16_t pulseWidth;
    };
    const Case cases[] = {
        {"sawtooth", kSidSawtooth, 0x800},
        {"square", kSidPulse, 0x800},
        {"pulse of 1/8", kSidPulse, 0x200},
        {"triangle", kSidTriangle, 0x800},
    };
    for (const Case& k : cases) {
        double worst = -1000;
        // 100 Hz to the top of the frequency register (3.87 kHz at 44.1 kHz), in steps of a major third.
        for (double hz = 100; hz < 3900; hz *= 1.25) {
            const double register16 = std::min(65535.0, std::round(hz * 268435456.0 / 359 / kRate));
            const std::uint16_t frequency = static_cast<std::uint16_t>(register16);
            const double f0 = frequency * 359.0 * kRate / 268435456.0;
            const double db = OffHarmonicDb(SustainedNote(k.waveform, k.pulseWidth, frequency), f0);
            EXPECT_LT(db, -40) << k.what << " at " << f0 << " Hz";
            worst = std::max(worst, db);
        }
        std::printf("%s: energy off the harmonics at most %.1f dB\n", k.what, worst);
    }
}

// A pulse width that moves every frame, as tunes sweep it: where the new width puts the counter
// on its other side, the jump at the frame's start is drawn band-limited too.
TEST(SidBandLimit, PulseWidthChangesAreBandLimited) {
    auto chip = std::make_unique<SidChip>();
    std::vector<std::uint8_t> memory(65536, 0);
    chip->Clear();
    chip->InitSynthesis(kRate);
    const std::uint16_t frequency = 1700;  // 100 Hz: a cycle spans more than four frames
    chip->WriteSidRegister(0xD400, static_cast<std::uint8_t>(frequency));
    chip->WriteSidRegister(0xD401, static_cast<std::uint8_t>(frequency >> 8));
    chip->WriteSidRegister(0xD406, 0xF0);
    chip->WriteSidRegister(0xD418, 0x0F);
    chip->WriteSidRegister(0xD404, kSidPulse | kSidGate);
    std::vector<std::int16_t> pcm;
    std::uint16_t width = 0x100;
    for (int frame = 0; pcm.size() < kFftSize + 4410; ++frame) {
        width = static_cast<std::uint16_t>(0x100 + (width + 0x380) % 0xE00);
        chip->WriteSidRegister(0xD402, static_cast<std::uint8_t>(width));
        chip->WriteSidRegister(0xD403, static_cast<std::uint8_t>(width >> 8));
        std::vector<std::int16_t> out(882);
        chip->RenderSamples(out.data(), 882, memory.data());
        pcm.insert(pcm.end(), out.begin(), out.end());
    }
    pcm.erase(pcm.begin(), pcm.begin() + 4410);
    // Drawn as naive jumps, they leave the top band at -44 dB.
    EXPECT_LT(TopBandDb(pcm), -55);
}
