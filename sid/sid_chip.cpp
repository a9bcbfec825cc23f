#include "sid/sid_chip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

const float kAttackTimes[16] = {
    0.00225286069f, 0.00800995808f, 0.0157696046f, 0.0237795617f, 0.0372963659f, 0.0550684594f,
    0.0668330863f,  0.0783473998f,  0.0981219783f, 0.244554028f,  0.489108056f,  0.78247273f,
    0.977715433f,   2.93364692f,    4.88907814f,   7.82272482f,
};

const float kDecayReleaseTimes[16] = {
    0.00891777687f, 0.0245940518f, 0.0484185889f, 0.0730116665f, 0.114512473f, 0.16907835f, 0.205199435f, 0.240551978f,
    0.301266134f,   0.750858247f,  1.50171554f,   2.40243673f,   3.00189304f,  9.00721359f, 15.0109978f,  24.0182114f,
};

namespace {
// The zeroth-order modified Bessel function, for the Kaiser window.
double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;  // nothing more that a double would hold
    }
    return sum;
}

// The band-limited step's residuals. The impulse is a sinc cut off at 0.43 of the sample rate
// under a Kaiser window (beta 7) over the 32 taps, narrow enough that its stopband begins about
// at Nyquist.
struct ResidualTables : SidResidualTables {
    ResidualTables() {
        constexpr double kCutoff = 0.43, kBeta = 7;
        constexpr int kGrid = kSidResidualTaps * kSidResidualPhases;
        constexpr int kSub = 8;  // integration steps per grid step
        const double windowScale = BesselI0(kBeta);
        auto impulse = [windowScale](double t) {
            const double x = t / kSidResidualDelay;
            if (x <= -1 || x >= 1) return 0.0;
            const double window = BesselI0(kBeta * std::sqrt(1 - x * x)) / windowScale;
            const double a = 2 * M_PI * kCutoff * t;
            return 2 * kCutoff * (t == 0 ? 1.0 : std::sin(a) / a) * window;
        };
        // The impulse at every half integration step, each worked out once (this runs at start-up);
        // it is even, so one half gives the other.
        const double h = 1.0 / kSidResidualPhases / kSub;
        const int points = 2 * kGrid * kSub;
        std::vector<double> at(static_cast<std::size_t>(points) + 1);
        for (int i = 0; i <= points / 2; ++i) at[i] = at[points - i] = impulse(-kSidResidualDelay + i * (h / 2));
        // The integrated impulse on the grid t = −16 + m / 256, by Simpson's rule between points.
        std::vector<double> rise(kGrid + 1, 0.0);
        for (int m = 0; m < kGrid; ++m) {
            double area = 0;
            for (int k = 0; k < kSub; ++k) {
                const int i = 2 * (m * kSub + k);
                area += (at[i] + 4 * at[i + 1] + at[i + 2]) * h / 6;
            }
            rise[m + 1] = rise[m] + area;
        }
        // The band-limited ramp, the step integrated in turn (by the trapezoid rule on the grid).
        std::vector<double> ramp(kGrid + 1, 0.0);
        for (int m = 0; m < kGrid; ++m)
            ramp[m + 1] = ramp[m] + (rise[m] + rise[m + 1]) / (2 * rise[kGrid] * kSidResidualPhases);
        for (int p = 0; p < kSidResidualPhases; ++p)
            for (int j = 0; j < kSidResidualTaps; ++j) {
                // Tap j falls on the sample j − 16 after the one that first sees the edge, which lies
                // p/256 of a sample before that one: t samples after the edge.
                const int m = j * kSidResidualPhases + p;
                const double t = j - kSidResidualDelay + static_cast<double>(p) / kSidResidualPhases;
                const double band = rise[m] / rise[kGrid];
                const double naive = j >= kSidResidualDelay ? 1 : 0;
                step[p][j] = static_cast<std::int32_t>(std::lround((band - naive) * (1 << kSidResidualBits)));
                corner[p][j] =
                    static_cast<std::int32_t>(std::lround((ramp[m] - std::max(t, 0.0)) * (1 << kSidCornerBits)));
            }
    }
};
}  // namespace

const SidResidualTables* SidResiduals() {
    static const ResidualTables tables;
    return &tables;
}

void SampleChannel::WriteControl(std::uint8_t value) {
    position = start;
    workStart = start;
    workEnd = end;
    workRepeatAddress = repeatAddress;
    workPeriod = period;
    workRepeatCount = repeatCount;
    workOrder = order;
    if (value == kSampleStop) active = false;
    else if (value >= kSamplePlay) active = true;
}

std::int32_t SampleChannel::Step(std::int32_t mix, const std::uint8_t* memory, std::uint32_t mixingRate) {
    if (!active) return mix;
    if (position >= workEnd && workRepeatCount > 0) {
        // Repeats left: the loop continues from the repeat address.
        --workRepeatCount;
        position = workRepeatAddress;
        workStart = workRepeatAddress;
    }
    if (position >= workEnd || position < workStart) return mix;
    const std::int32_t result = WrapAdd(mix, output);
    if (workPeriod == 0) return result;  // no rate: the channel holds its value
    accumulator += kSampleChannelClock / workPeriod;
    if (accumulator > mixingRate) {
        accumulator %= mixingRate;
        if (workOrder == 0) {
            if (++nibble >= 2) {
                nibble = 0;
                ++position;
            }
        } else {
            if (--nibble < 0) {
                nibble = 1;
                ++position;
            }
        }
        const std::uint8_t byte = memory[position & 0xFFFFu];
        const int value = nibble == 1 ? byte >> 4 : byte & 15;
        output = (value - 7) * 1024;
    }
    return result;
}

void SidChip::Clear() {
    const std::int32_t keptOutput = sample.output;
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    sample.output = keptOutput;
}

void SidChip::InitSynthesis(std::uint32_t rate) {
    mixingRate = rate;
    residuals = SidResiduals();
    phaseMultiplier = 15872000u / rate;
    filterMultiplier = 1411200u / rate;
    for (int i = 0; i < 16; ++i) {
        attackSteps[i] = static_cast<std::uint32_t>(16777216.0 / (static_cast<double>(kAttackTimes[i]) * rate));
        decayReleaseSteps[i] =
            static_cast<std::uint32_t>(16777216.0 / (static_cast<double>(kDecayReleaseTimes[i]) * rate));
    }
    std::memset(static_cast<void*>(voice), 0, sizeof(voice));
    std::memset(static_cast<void*>(envelope), 0, sizeof(envelope));
    std::memset(static_cast<void*>(&filter), 0, sizeof(filter));
    for (SidVoice& v : voice) v.noiseRegister = kSidNoiseReset;
    // Every voice starts released and silent: an attack at reset would sound the moment a tune
    // set the volume, before it ever gated a note.
    for (SidEnvelope& e : envelope) e.phase = kSidRelease;
}

void SidChip::WriteSidRegister(std::uint16_t address, std::uint8_t value) {
    const int r = address & 31;
    if (r < 3 * kSidVoiceRegisters) {
        WriteVoiceRegister(r / kSidVoiceRegisters, r % kSidVoiceRegisters, value);
        return;
    }
    switch (r) {
    case kSidCutoffLo: filter.WriteCutoffLow(value); break;
    case kSidCutoffHi: filter.WriteCutoffHigh(value); break;
    case kSidResonanceRouting: filter.WriteResonanceRouting(value); break;
    case kSidModeVolume: filter.WriteModeVolume(value); break;
    default: WriteSampleChannel(address, value); break;  // 25..31 hold only its exact addresses
    }
}

void SidChip::WriteVoiceRegister(int v, int r, std::uint8_t value) {
    switch (r) {
    case kSidFreqLo: voice[v].WriteFrequencyLow(value); break;
    case kSidFreqHi: voice[v].WriteFrequencyHigh(value); break;
    case kSidPulseLo: voice[v].WritePulseWidthLow(value); break;
    case kSidPulseHi: voice[v].WritePulseWidthHigh(value); break;
    case kSidControl:
        voice[v].WriteControl(value);
        envelope[v].WriteGate(value & kSidGate);
        break;
    case kSidAttackDecay: envelope[v].WriteAttackDecay(value); break;
    default: envelope[v].WriteSustainRelease(value); break;
    }
}

void SidChip::WriteSampleChannel(std::uint16_t address, std::uint8_t value) {
    switch (address) {
    case kSampleControl: sample.WriteControl(value); break;
    case kSampleStartLo: sample.WriteStartLow(value); break;
    case kSampleStartHi: sample.WriteStartHigh(value); break;
    case kSampleEndLo: sample.WriteEndLow(value); break;
    case kSampleEndHi: sample.WriteEndHigh(value); break;
    case kSampleRepeatCount: sample.WriteRepeatCount(value); break;
    case kSamplePeriodLo: sample.WritePeriodLow(value); break;
    case kSamplePeriodHi: sample.WritePeriodHigh(value); break;
    case kSampleOrder: sample.WriteOrder(value); break;
    case kSampleRepeatLo: sample.WriteRepeatLow(value); break;
    case kSampleRepeatHi: sample.WriteRepeatHigh(value); break;
    default: break;
    }
}

void SidChip::LatchRegisters() {
    for (int v = 0; v < 3; ++v) {
        voice[v].Latch(phaseMultiplier, residuals);
        envelope[v].Latch(attackSteps, decayReleaseSteps);
    }
    filter.Latch(filterMultiplier);
}

void SidChip::RenderSamples(std::int16_t* buffer, int n, const std::uint8_t* memory) {
    if (n <= 0) {
        LatchRegisters();
        return;
    }
    // Only voice 1 looks back at voice 3's previous sample. Without its sync and ring bits the
    // voices can be run one after the other over a block, each reading the counters that the one
    // before it left, which keeps every voice's state in registers.
    if (voice[0].control & (kSidSync | kSidRing)) {
        RenderSamplesInterleaved(buffer, n, memory);
        return;
    }
    LatchRegisters();
    constexpr int kBlock = 1024;
    std::uint32_t counters[2][kBlock];
    std::int32_t u[kBlock], s[kBlock];
    for (int start = 0; start < n; start += kBlock) {
        const int m = n - start < kBlock ? n - start : kBlock;
        for (int i = 0; i < m; ++i) u[i] = s[i] = 0;
        VoiceBlock<false>(0, nullptr, counters[0], filter.Routes(0) ? s : u, m);
        std::int32_t* out1 = filter.Routes(1) ? s : u;
        if (voice[1].waveform & (kSidSync | kSidRing)) VoiceBlock<true>(1, counters[0], counters[1], out1, m);
        else VoiceBlock<false>(1, nullptr, counters[1], out1, m);
        std::int32_t* out2 = filter.voice3On ? (filter.Routes(2) ? s : u) : nullptr;
        if (voice[2].waveform & (kSidSync | kSidRing)) VoiceBlock<true>(2, counters[1], nullptr, out2, m);
        else VoiceBlock<false>(2, nullptr, nullptr, out2, m);
        MixBlock(buffer + start, u, s, m, memory);
    }
}

template <bool kUsesReference>
void SidChip::VoiceBlock(int v, const std::uint32_t* refCounters, std::uint32_t* counters, std::int32_t* out, int m) {
    // The voice and its envelope as locals, so that their state stays in registers over the block.
    SidVoice osc = voice[v];
    SidEnvelope env = envelope[v];
    const std::uint32_t refStep = kUsesReference ? voice[v - 1].phaseStep : 0;
    for (int i = 0; i < m; ++i) {
        const std::int32_t o = osc.Step(kUsesReference ? refCounters[i] : 0, refStep);
        env.Step();
        if (counters) counters[i] = osc.counter;
        if (out) out[i] += VoiceContribution(o, env.Audible());
    }
    voice[v] = osc;
    envelope[v] = env;
}

void SidChip::MixBlock(std::int16_t* buffer, const std::int32_t* u, const std::int32_t* s, int m,
                       const std::uint8_t* memory) {
    SidFilter fl = filter;
    const bool sampleOn = sample.active;
    for (int i = 0; i < m; ++i) {
        std::int32_t result = fl.Step(u[i], s[i]);
        if (sampleOn) result = sample.Step(result, memory, mixingRate);
        buffer[i] = ClipToSample(result);
    }
    filter = fl;
}

void SidChip::RenderSamplesInterleaved(std::int16_t* buffer, int n, const std::uint8_t* memory) {
    LatchRegisters();
    for (int i = 0; i < n; ++i) {
        std::int32_t u = 0, s = 0;
        // Each voice sees the one before it in the ring: voice 1 sees voice 3's previous sample.
        for (int v = 0; v < 3; ++v) {
            const SidVoice& ref = voice[(v + 2) % 3];
            const std::int32_t o = voice[v].Step(ref.counter, ref.phaseStep);
            envelope[v].Step();
            if (v < 2 || filter.voice3On) (filter.Routes(v) ? s : u) += VoiceContribution(o, envelope[v].Audible());
        }
        std::int32_t result = filter.Step(u, s);
        if (sample.active) result = sample.Step(result, memory, mixingRate);
        buffer[i] = ClipToSample(result);
    }
}
