#pragma once
// The sound chip as its hardware blocks: three voices (oscillator and waveform generator), their
// envelope generators, the state-variable filter with the master volume, and the 4-bit sample
// channel. Each block keeps the registers written to it and takes what it needs from them once per
// RenderSamples call; only a gate change acts at once. Integer arithmetic throughout, wrapping
// where the hardware-like model wraps (the sync product, the filter integrators) and saturating
// in the final sample; only the envelope step tables and the band-limited step are derived in
// floating point.
#include <cstdint>

// Chip register numbers (address AND 31); 25..31 hold no register.
// clang-format off
enum SidRegister : int {
    kSidFreqLo = 0, kSidFreqHi = 1, kSidPulseLo = 2, kSidPulseHi = 3, kSidControl = 4,
    kSidAttackDecay = 5, kSidSustainRelease = 6,   // voice 1; voices 2 and 3 add 7 and 14
    kSidCutoffLo = 21, kSidCutoffHi = 22, kSidResonanceRouting = 23, kSidModeVolume = 24,
};
// clang-format on
inline constexpr int kSidVoiceRegisters = 7;

// Control register bits.
inline constexpr std::uint8_t kSidGate = 0x01, kSidSync = 0x02, kSidRing = 0x04, kSidTest = 0x08, kSidTriangle = 0x10,
                              kSidSawtooth = 0x20, kSidPulse = 0x40, kSidNoise = 0x80;
// Mode and volume register bits.
inline constexpr std::uint8_t kSidVolume = 0x0F, kSidLowPass = 0x10, kSidBandPass = 0x20, kSidHighPass = 0x40,
                              kSidVoice3Off = 0x80;
// Resonance and routing register: bit v routes voice v + 1 through the filter; bit 3 does nothing.
inline constexpr std::uint8_t kSidRouting = 0x07;
inline constexpr int kSidResonanceShift = 4;

enum SidEnvelopePhase : std::uint8_t { kSidAttack = 0, kSidDecay = 1, kSidSustain = 2, kSidRelease = 3 };

inline constexpr std::int32_t kSidEnvelopeMax = 0xFFFFFF;
// A release ends here, and a new note attacks from here; a voice that sits at it is silent.
inline constexpr std::int32_t kSidReleaseFloor = 0x40000;
inline constexpr std::uint32_t kSidCounterMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kSidNoiseReset = 0xFFFFFF;
inline constexpr std::uint32_t kSampleChannelClock = 985248;  // PAL processor clock, Hz

// Envelope times in seconds, by register nibble (single precision, as the step tables derive from them).
extern const float kAttackTimes[16];
extern const float kDecayReleaseTimes[16];

// The waveform generator's output: triangle, sawtooth, pulse and noise from the phase counter, the
// selected ones ANDed together; with none selected the value is 255. ringLow: the ring modulation
// source's counter is in its lower half, which inverts the triangle.
inline std::uint32_t WaveformValue(std::uint8_t waveform, std::uint32_t counter, std::uint32_t pulseLevel,
                                   std::uint8_t noise, bool ringLow) {
    // Branch-free: each waveform is masked to 255 when it is not selected, then all are ANDed.
    const std::uint32_t invert = ((counter >> 27) ^ ((waveform & kSidRing) && ringLow)) & 1;
    const std::uint32_t t = ((counter >> 19) & 0xFF) ^ ((0u - invert) & 0xFF);
    const std::uint32_t w = (counter >> 20) & 0xFF;
    const std::uint32_t p = (0u - static_cast<std::uint32_t>(counter <= pulseLevel)) & 0xFF;
    auto unless = [waveform](std::uint8_t bit) { return (waveform & bit) ? 0u : 0xFFu; };
    return (t | unless(kSidTriangle)) & (w | unless(kSidSawtooth)) & (p | unless(kSidPulse)) &
           (noise | unless(kSidNoise));
}

// Output bits 7..0 of the noise byte come from these register bits.
inline std::uint8_t NoiseOutput(std::uint32_t reg) {
    return static_cast<std::uint8_t>(((reg >> 22) & 1) << 7 | ((reg >> 20) & 1) << 6 | ((reg >> 16) & 1) << 5 |
                                     ((reg >> 13) & 1) << 4 | ((reg >> 11) & 1) << 3 | ((reg >> 7) & 1) << 2 |
                                     ((reg >> 4) & 1) << 1 | ((reg >> 2) & 1));
}

// Band-limited steps: the sawtooth's and the pulse's edges are not drawn as jumps between two
// samples but as a band-limited step (a Kaiser-windowed sinc, integrated) centred on the edge's
// exact time. Each edge adds the residual, that step minus the naive jump, to the samples around
// it; the waveform itself is delayed by half the residual's length so that the residual can start
// before the edge. What folds back from above Nyquist then lies some 55 dB below the harmonics
// instead of 10.
inline constexpr int kSidResidualTaps = 32;
inline constexpr int kSidResidualDelay = kSidResidualTaps / 2;
inline constexpr int kSidResidualPhases = 256;  // the edge's time, in 1/256 of a sample
inline constexpr int kSidResidualBits = 14;     // a unit step is 1 << 14
inline constexpr int kSidCornerBits = 16;       // a unit change of slope is 1 << 16
// [phase][tap]: phase p is an edge p/256 of a sample before the sample that first sees it. The
// corners (the triangle's turns) have residuals of their own: the band-limited step, integrated,
// minus the naive ramp.
struct SidResidualTables {
    std::int32_t step[kSidResidualPhases][kSidResidualTaps];
    std::int32_t corner[kSidResidualPhases][kSidResidualTaps];
};
const SidResidualTables* SidResiduals();

// Which output a voice computes, chosen once per RenderSamples call: a lone sawtooth, pulse or
// triangle is band-limited (the triangle at its corners), and taken at 16 bits; so is a triangle
// under ring modulation, test or sync, without the corners; noise, the combined waveforms, and a
// sawtooth or pulse under test or hard sync keep the naive 8-bit AND of WaveformValue.
enum SidVoiceShape : std::uint8_t { kShapeNaive = 0, kShapeSawtooth, kShapePulse, kShapeTriangle, kShapeRingTriangle };

// Oscillator and waveform generator of one voice.
struct SidVoice {
    // Registers.
    std::uint16_t frequency;
    std::uint16_t pulseWidth;  // only the low 12 bits count
    std::uint8_t control;
    // Taken from the registers once per RenderSamples call.
    std::uint32_t phaseStep;
    std::uint32_t pulseLevel;
    std::uint8_t waveform;
    std::uint8_t shape;            // SidVoiceShape
    std::uint64_t stepReciprocal;  // 2^44 / phase step: an edge's phase from its distance (0 with no step)
    const SidResidualTables* residuals;
    // Running state.
    std::uint32_t counter;  // 28 bits
    std::uint32_t noisePosition;
    std::uint32_t noiseRegister;
    std::uint8_t noiseOutput;
    bool pulseHigh;                           // the pulse's level at the last sample
    std::uint32_t tick;                       // samples made, for the two rings below
    std::int32_t delayed[kSidResidualDelay];  // waveform values not heard yet
    std::int32_t pending[kSidResidualTaps];   // residuals still to come, by the sample they fall on

    void WriteFrequencyLow(std::uint8_t value) { frequency = static_cast<std::uint16_t>((frequency & 0xFF00) | value); }
    void WriteFrequencyHigh(std::uint8_t value) {
        frequency = static_cast<std::uint16_t>((frequency & 0x00FF) | value << 8);
    }
    void WritePulseWidthLow(std::uint8_t value) {
        pulseWidth = static_cast<std::uint16_t>((pulseWidth & 0xFF00) | value);
    }
    void WritePulseWidthHigh(std::uint8_t value) {
        pulseWidth = static_cast<std::uint16_t>((pulseWidth & 0x00FF) | value << 8);
    }
    void WriteControl(std::uint8_t value) { control = value; }

    void Latch(std::uint32_t phaseMultiplier, const SidResidualTables* tables) {
        phaseStep = frequency * phaseMultiplier;
        pulseLevel = static_cast<std::uint32_t>(pulseWidth & 0x0FFF) << 16;
        waveform = control;
        stepReciprocal = phaseStep ? (std::uint64_t{1} << 44) / phaseStep : 0;
        residuals = tables;
        const std::uint8_t selected = waveform & (kSidTriangle | kSidSawtooth | kSidPulse | kSidNoise);
        // Test and hard sync move the counter by jumps that are no edge of the waveform's own.
        const bool freeRunning = !(waveform & (kSidTest | kSidSync)) && phaseStep != 0;
        const std::uint8_t before = shape;
        if (selected == kSidSawtooth && freeRunning) shape = kShapeSawtooth;
        else if (selected == kSidPulse && freeRunning) shape = kShapePulse;
        else if (selected == kSidTriangle && freeRunning && !(waveform & kSidRing)) shape = kShapeTriangle;
        else if (selected == kSidTriangle) shape = kShapeRingTriangle;
        else shape = kShapeNaive;
        // A pulse that starts here starts at the level of its first sample: the change of waveform
        // is a jump of its own, which stays naive.
        if (shape == kShapePulse && before != kShapePulse)
            pulseHigh = ((counter + phaseStep) & kSidCounterMask) <= pulseLevel;
    }

    // One sample; returns the waveform value at 16 bits, 0..65535 and a little beyond where a
    // band-limited edge rings (the 8-bit value × 256 where it is naive), kSidResidualDelay samples
    // late. refCounter and refStep are those of the voice before this one in the ring, the source
    // of sync and ring modulation.
    [[gnu::always_inline]] std::int32_t Step(std::uint32_t refCounter, std::uint32_t refStep) {
        counter = (counter + phaseStep) & kSidCounterMask;
        if (waveform & kSidTest) {
            counter = 0;
            noisePosition = 0;
            noiseRegister = kSidNoiseReset;
        }
        // The source wrapped at its last step.
        if ((waveform & kSidSync) && refCounter < refStep) counter = (refCounter * phaseStep) / refStep;
        const std::uint32_t position = counter >> 23;
        if (position != noisePosition) {
            noisePosition = position;
            noiseRegister = (noiseRegister << 1) | (((noiseRegister >> 22) ^ (noiseRegister >> 17)) & 1);
            noiseOutput = NoiseOutput(noiseRegister);
        }
        const bool ringLow = refCounter < 0x08000000u;
        std::int32_t value;
        switch (shape) {
        case kShapeSawtooth:
            value = static_cast<std::int32_t>(counter >> 12);
            if (counter < phaseStep) AddEdge(counter, -65536);  // it falls where the counter wraps
            break;
        case kShapePulse: value = Pulse(); break;
        case kShapeTriangle:
            value = static_cast<std::int32_t>(((counter >> 11) & 0xFFFF) ^ ((counter >> 27) ? 0xFFFF : 0));
            // It turns down at half the cycle and up where the counter wraps.
            if (counter < phaseStep) AddCorner(counter, 1);
            else if (counter - 0x08000000u < phaseStep) AddCorner(counter - 0x08000000u, -1);
            break;
        case kShapeRingTriangle: {
            const std::uint32_t invert = ((counter >> 27) ^ ((waveform & kSidRing) && ringLow)) & 1;
            value = static_cast<std::int32_t>(((counter >> 11) & 0xFFFF) ^ ((0u - invert) & 0xFFFF));
            break;
        }
        default:
            value = static_cast<std::int32_t>(WaveformValue(waveform, counter, pulseLevel, noiseOutput, ringLow) << 8);
        }
        const std::uint32_t now = tick++;
        std::int32_t& slot = delayed[now % kSidResidualDelay];
        std::int32_t& residual = pending[now % kSidResidualTaps];
        const std::int32_t heard = slot + residual;
        slot = value;
        residual = 0;
        return heard;
    }

private:
    static constexpr std::int32_t kPulseHigh = 0xFF00;

    // The pulse rises where the counter wraps and falls between the pulse level and the next
    // count. Each edge since the last sample that changes the level, the earlier first, is drawn
    // band-limited; so is a jump where a new pulse width put the counter on its other side.
    std::int32_t Pulse() {
        const bool high = counter <= pulseLevel;
        const std::uint32_t sinceRise = counter, sinceFall = (counter - pulseLevel - 1) & kSidCounterMask;
        const bool rose = sinceRise < phaseStep, fell = sinceFall < phaseStep;
        bool level = pulseHigh;
        auto edge = [this, &level](std::uint32_t since, bool up) {
            if (up == level) return;
            AddEdge(since, up ? kPulseHigh : -kPulseHigh);
            level = up;
        };
        if (rose && fell && sinceRise > sinceFall) {
            edge(sinceRise, true);
            edge(sinceFall, false);
        } else {
            if (fell) edge(sinceFall, false);
            if (rose) edge(sinceRise, true);
        }
        if (level != high) AddEdge(0, high ? kPulseHigh : -kPulseHigh);
        pulseHigh = high;
        return high ? kPulseHigh : 0;
    }

    // An edge of height jump (16-bit units) that lies since counter units before this sample.
    void AddEdge(std::uint32_t since, std::int32_t jump) {
        const std::uint32_t phase = static_cast<std::uint32_t>((since * stepReciprocal) >> 36);
        const std::int32_t* r = residuals->step[phase];
        for (int j = 0; j < kSidResidualTaps; ++j)
            pending[(tick + j) % kSidResidualTaps] += (r[j] * jump) >> kSidResidualBits;
    }
    // A corner that lies since counter units before this sample, where the slope turns by twice
    // its size: up (direction 1) or down (−1). The triangle climbs 65536 in 2^27 counts, so the
    // turn is phaseStep / 1024 a sample.
    void AddCorner(std::uint32_t since, int direction) {
        const std::uint32_t phase = static_cast<std::uint32_t>((since * stepReciprocal) >> 36);
        const std::int32_t* r = residuals->corner[phase];
        const std::int64_t turn = direction * static_cast<std::int64_t>(phaseStep);
        for (int j = 0; j < kSidResidualTaps; ++j)
            pending[(tick + j) % kSidResidualTaps] += static_cast<std::int32_t>((r[j] * turn) >> (kSidCornerBits + 10));
    }
};

// Envelope generator of one voice.
struct SidEnvelope {
    // Registers.
    std::uint8_t attackDecay;
    std::uint8_t sustainRelease;
    // Taken from the registers once per RenderSamples call.
    std::int32_t attackStep, decayStep, releaseStep;
    std::int32_t sustainLevel;  // the sustain nibble's level, (sustain/release AND 0xF0) × 65536
    // Running state.
    std::int32_t level;  // 0..0xFFFFFF
    std::uint8_t phase;  // SidEnvelopePhase

    void WriteAttackDecay(std::uint8_t value) { attackDecay = value; }
    void WriteSustainRelease(std::uint8_t value) { sustainRelease = value; }
    // The gate bit of a control write acts at once; a new note attacks from where the release left it.
    void WriteGate(bool on) {
        if (!on) phase = kSidRelease;
        else if (phase == kSidRelease) phase = kSidAttack;
    }

    void Latch(const std::uint32_t* attackSteps, const std::uint32_t* decayReleaseSteps) {
        attackStep = static_cast<std::int32_t>(attackSteps[attackDecay >> 4]);
        decayStep = static_cast<std::int32_t>(decayReleaseSteps[attackDecay & 15]);
        sustainLevel = (sustainRelease & 0xF0) * 65536;
        releaseStep = static_cast<std::int32_t>(decayReleaseSteps[sustainRelease & 15]);
    }

    // The level the voice is heard at: none once its release has reached the floor.
    std::int32_t Audible() const { return phase == kSidRelease && level == kSidReleaseFloor ? 0 : level; }

    [[gnu::always_inline]] void Step() {
        switch (phase) {
        case kSidAttack:
            level += attackStep;
            if (level >= kSidEnvelopeMax) {
                level = kSidEnvelopeMax;
                phase = kSidDecay;
            }
            break;
        case kSidDecay:
            if (level <= sustainLevel) {
                phase = kSidSustain;  // the sustain register was raised above the level: it holds
                break;
            }
            level -= decayStep;
            if (level <= sustainLevel) {
                level = sustainLevel;
                phase = kSidSustain;
            }
            break;
        case kSidSustain:
            // A lower sustain register decays on to it; a higher one holds the level, as the chip
            // does, instead of jumping the note back up.
            if (level > sustainLevel) phase = kSidDecay;
            break;
        default:
            level -= releaseStep;
            if (level < kSidReleaseFloor) level = kSidReleaseFloor;
            break;
        }
    }
};

// What one voice adds to the mix: its 16-bit waveform value, centred, scaled by its envelope
// (−512..511, a little more where an edge rings); exactly (o − 128) × level >> 22 for an 8-bit o.
[[gnu::always_inline]] inline std::int32_t VoiceContribution(std::int32_t waveformValue, std::int32_t level) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(waveformValue - 32768) * level >> 30);
}

// The final sample saturates: a wrap would be a full-scale crack.
inline std::int16_t ClipToSample(std::int32_t v) {
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Signed arithmetic that wraps like the hardware-minded model does, without undefined behaviour.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The state-variable filter and the master volume.
struct SidFilter {
    // Registers.
    std::uint8_t cutoffLow;  // only bits 0..2 count
    std::uint8_t cutoffHigh;
    std::uint8_t resonanceRouting;
    std::uint8_t modeVolume;
    // Taken from the registers once per RenderSamples call.
    std::int32_t f;        // cutoff coefficient, 16.16, at most 65536
    std::uint8_t routing;  // bit v: voice v goes through the filter
    bool lowPass, bandPass, highPass;
    bool voice3On;
    std::int32_t volume;     // 0..15
    std::int32_t resonance;  // coefficient, 153..307
    // Running state: the integrators, 16.16.
    std::int32_t h, b, l;

    void WriteCutoffLow(std::uint8_t value) { cutoffLow = value; }
    void WriteCutoffHigh(std::uint8_t value) { cutoffHigh = value; }
    void WriteResonanceRouting(std::uint8_t value) { resonanceRouting = value; }
    void WriteModeVolume(std::uint8_t value) { modeVolume = value; }

    bool Routes(int voice) const { return (routing >> voice) & 1; }

    void Latch(std::uint32_t filterMultiplier) {
        // The high byte counts 16 per step, so its upper half saturates the coefficient.
        const std::uint32_t cutoff = cutoffHigh * 16u + (cutoffLow & 7u);
        const std::uint32_t coefficient = cutoff * filterMultiplier;
        f = static_cast<std::int32_t>(coefficient > 65536u ? 65536u : coefficient);
        routing = resonanceRouting & kSidRouting;
        lowPass = modeVolume & kSidLowPass;
        bandPass = modeVolume & kSidBandPass;
        highPass = modeVolume & kSidHighPass;
        voice3On = !(modeVolume & kSidVoice3Off);
        volume = modeVolume & kSidVolume;
        resonance = (78643 - 2621 * (resonanceRouting >> kSidResonanceShift)) >> 8;
    }

    // One sample: filters s, the sum of the routed voices, and returns the mix of it with u, the
    // unrouted ones, at the master volume.
    [[gnu::always_inline]] std::int32_t Step(std::int32_t u, std::int32_t s) {
        h = WrapSub(WrapSub(WrapMul(s, 65536), WrapMul(b >> 8, resonance)), l);
        b = WrapAdd(b, FixMul(f, h));
        l = WrapAdd(l, FixMul(f, b));
        std::int32_t out = 0;
        if (lowPass) out = WrapAdd(out, l >> 16);
        if (bandPass) out = WrapAdd(out, b >> 16);
        if (highPass) out = WrapAdd(out, h >> 16);
        return WrapMul(WrapAdd(u, out), volume);
    }

private:
    static std::int32_t FixMul(std::int32_t a, std::int32_t c) { return WrapMul(a >> 8, c >> 8); }
};

// Exact addresses of the sample channel's registers (not repeated through the window).
// clang-format off
enum SampleChannelAddress : std::uint16_t {
    kSampleControl = 0xD41D, kSampleStartLo = 0xD41E, kSampleStartHi = 0xD41F,
    kSampleEndLo = 0xD43D, kSampleEndHi = 0xD43E, kSampleRepeatCount = 0xD43F,
    kSamplePeriodLo = 0xD45D, kSamplePeriodHi = 0xD45E, kSampleOrder = 0xD47D,
    kSampleRepeatLo = 0xD47E, kSampleRepeatHi = 0xD47F,
};
// clang-format on
// Control values: 0xFD stops the channel, 0xFE and 0xFF start it.
inline constexpr std::uint8_t kSampleStop = 0xFD, kSamplePlay = 0xFE;

// The 4-bit sample channel: nibbles from memory at a rate of its own, added after the volume.
struct SampleChannel {
    // Registers.
    std::uint32_t period, order, start, end, repeatCount, repeatAddress;
    bool active;
    // Latched at trigger.
    std::uint32_t position, workStart, workEnd, workRepeatAddress, workPeriod, workRepeatCount, workOrder;
    std::uint32_t accumulator;
    std::int32_t nibble;
    std::int32_t output;  // −7168..8192, heard from the sample after a step

    void WriteControl(std::uint8_t value);
    void WriteStartLow(std::uint8_t value) { start = (start & 0xFF00u) | value; }
    void WriteStartHigh(std::uint8_t value) { start = (start & 0x00FFu) | static_cast<std::uint32_t>(value) << 8; }
    void WriteEndLow(std::uint8_t value) { end = (end & 0xFF00u) | value; }
    void WriteEndHigh(std::uint8_t value) { end = (end & 0x00FFu) | static_cast<std::uint32_t>(value) << 8; }
    void WriteRepeatCount(std::uint8_t value) { repeatCount = value; }
    void WritePeriodLow(std::uint8_t value) { period = (period & 0xFF00u) | value; }
    void WritePeriodHigh(std::uint8_t value) { period = (period & 0x00FFu) | static_cast<std::uint32_t>(value) << 8; }
    void WriteOrder(std::uint8_t value) { order = value; }
    void WriteRepeatLow(std::uint8_t value) { repeatAddress = (repeatAddress & 0xFF00u) | value; }
    void WriteRepeatHigh(std::uint8_t value) {
        repeatAddress = (repeatAddress & 0x00FFu) | static_cast<std::uint32_t>(value) << 8;
    }

    // One sample: the mix with the channel's value added while it plays; memory is the machine's 64 KB.
    std::int32_t Step(std::int32_t mix, const std::uint8_t* memory, std::uint32_t mixingRate);
};

struct SidChip {
    SidVoice voice[3];
    SidEnvelope envelope[3];
    SidFilter filter;
    SampleChannel sample;
    // Derived once per tune by InitSynthesis.
    std::uint32_t mixingRate;
    std::uint32_t phaseMultiplier;
    std::uint32_t filterMultiplier;
    std::uint32_t attackSteps[16];
    std::uint32_t decayReleaseSteps[16];
    const SidResidualTables* residuals;

    // Clears everything except the sample channel's output value, which outlives a tune.
    void Clear();
    void InitSynthesis(std::uint32_t rate);
    void WriteSidRegister(std::uint16_t address, std::uint8_t value);
    // Fills buffer[0..n-1]; memory is the machine's 64 KB, read by the sample channel.
    void RenderSamples(std::int16_t* buffer, int n, const std::uint8_t* memory);
    // The same, always sample by sample with the three voices interleaved: the reference that the
    // faster voice-by-voice path must match (and the path taken when voice 1 syncs or rings to 3).
    void RenderSamplesInterleaved(std::int16_t* buffer, int n, const std::uint8_t* memory);

private:
    void WriteVoiceRegister(int v, int r, std::uint8_t value);
    void WriteSampleChannel(std::uint16_t address, std::uint8_t value);
    void LatchRegisters();
    template <bool kUsesReference>
    void VoiceBlock(int v, const std::uint32_t* refCounters, std::uint32_t* counters, std::int32_t* out, int m);
    void MixBlock(std::int16_t* buffer, const std::int32_t* u, const std::int32_t* s, int m,
                  const std::uint8_t* memory);
};
