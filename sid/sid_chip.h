#pragma once
// The sound chip: three voices (oscillator, waveform, envelope), the state-variable filter, the
// master volume and the 4-bit sample channel. Integer arithmetic throughout, wrapping where the
// hardware-like model wraps; only the envelope step tables are derived in floating point.
#include <cstdint>

inline constexpr int kSidRegisterCount = 25;  // 25..31 are not stored

// Chip register numbers (address AND 31).
enum SidRegister : int {
    kSidFreqLo = 0, kSidFreqHi = 1, kSidPulseLo = 2, kSidPulseHi = 3, kSidControl = 4,
    kSidAttackDecay = 5, kSidSustainRelease = 6,   // voice 1; voices 2 and 3 add 7 and 14
    kSidCutoffLo = 21, kSidCutoffHi = 22, kSidResonanceRouting = 23, kSidModeVolume = 24,
};

// Control register bits.
inline constexpr std::uint8_t kSidGate = 0x01, kSidSync = 0x02, kSidRing = 0x04, kSidTest = 0x08,
                              kSidTriangle = 0x10, kSidSawtooth = 0x20, kSidPulse = 0x40, kSidNoise = 0x80;

enum SidEnvelopePhase : std::uint8_t { kSidAttack = 0, kSidDecay = 1, kSidSustain = 2, kSidRelease = 3 };

inline constexpr std::int32_t kSidEnvelopeMax = 0xFFFFFF;
inline constexpr std::int32_t kSidReleaseFloor = 0x40000;  // a released voice never falls below it
inline constexpr std::uint32_t kSidCounterMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kSampleChannelClock = 985248;  // PAL processor clock, Hz

struct SidRegisters {
    std::uint8_t r[kSidRegisterCount];
};

struct SidVoice {
    // Taken from the registers once per RenderSamples call.
    std::uint32_t phaseStep;
    std::uint32_t pulseLevel;
    std::uint8_t waveform;
    bool filtered;
    std::uint32_t attackStep, decayStep, releaseStep;
    std::int32_t sustainValue;  // 0..240
    // Running state.
    std::uint32_t counter;      // 28 bits
    std::int32_t level;         // 0..0xFFFFFF
    std::uint8_t phase;         // SidEnvelopePhase
    std::uint32_t noisePosition;
    std::uint32_t noiseRegister;
    std::uint8_t noiseOutput;
};

struct SidFilter {
    std::int32_t f;             // cutoff coefficient, 16.16, at most 65536
    bool lowPass, bandPass, highPass;
    bool voice3On;
    std::int32_t volume;        // 0..15
    std::int32_t resonance;     // coefficient, 153..307
    std::int32_t h, b, l;       // integrator states, 16.16
};

struct SampleChannel {
    // As written.
    std::uint32_t period, order, start, end, repeatCount, repeatAddress;
    bool active;
    // Latched at trigger.
    std::uint32_t position, workStart, workEnd, workRepeatAddress, workPeriod, workRepeatCount, workOrder;
    std::uint32_t accumulator;
    std::int32_t nibble;
    std::int32_t output;        // −7168..8192, heard from the sample after a step
};

// Exact addresses of the sample channel's registers (not repeated through the window).
enum SampleChannelAddress : std::uint16_t {
    kSampleControl = 0xD41D, kSampleStartLo = 0xD41E, kSampleStartHi = 0xD41F,
    kSampleEndLo = 0xD43D, kSampleEndHi = 0xD43E, kSampleRepeatCount = 0xD43F,
    kSamplePeriodLo = 0xD45D, kSamplePeriodHi = 0xD45E, kSampleOrder = 0xD47D,
    kSampleRepeatLo = 0xD47E, kSampleRepeatHi = 0xD47F,
};

// The waveform generator of one voice: triangle, sawtooth, pulse and noise from the phase counter,
// the selected ones ANDed together; with none selected the value is 255. ringLow: the ring
// modulation source's counter is in its lower half, which inverts the triangle.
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

// Envelope times in seconds, by register nibble (single precision, as the step tables derive from them).
extern const float kAttackTimes[16];
extern const float kDecayReleaseTimes[16];

// One sample of a voice's envelope generator.
inline void StepEnvelope(SidVoice& v) {
    switch (v.phase) {
    case kSidAttack:
        v.level += static_cast<std::int32_t>(v.attackStep);
        if (v.level >= kSidEnvelopeMax) {
            v.level = kSidEnvelopeMax;
            v.phase = kSidDecay;
        }
        break;
    case kSidDecay:
        v.level -= static_cast<std::int32_t>(v.decayStep);
        if (v.level <= v.sustainValue * 65536) {
            v.level = v.sustainValue * 65536;
            v.phase = kSidSustain;
        }
        break;
    case kSidSustain:
        if (v.level != v.sustainValue * 65536) v.phase = kSidDecay;  // the sustain register changed
        break;
    default:
        v.level -= static_cast<std::int32_t>(v.releaseStep);
        if (v.level < kSidReleaseFloor) v.level = kSidReleaseFloor;
        break;
    }
}

struct SidChip {
    SidRegisters regs;
    SidVoice voice[3];
    SidFilter filter;
    SampleChannel sample;
    // Derived once per tune by InitSynthesis.
    std::uint32_t mixingRate;
    std::uint32_t phaseMultiplier;
    std::uint32_t filterMultiplier;
    std::uint32_t attackSteps[16];
    std::uint32_t decayReleaseSteps[16];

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
    void LatchRegisters();
    template <bool kUsesReference>
    void VoiceBlock(SidVoice& voiceState, const std::uint32_t* refCounters, std::uint32_t refStep,
                    std::uint32_t* counters, std::int32_t* out, int m);
    void MixBlock(std::int16_t* buffer, const std::int32_t* u, const std::int32_t* s, int m,
                  const std::uint8_t* memory);
    void WriteSampleChannel(std::uint16_t address, std::uint8_t value);
    std::int32_t StepSampleChannel(std::int32_t mix, const std::uint8_t* memory);
};
