#include "sid/sid_chip.h"

#include <cstring>

const float kAttackTimes[16] = {
    0.00225286069f, 0.00800995808f, 0.0157696046f, 0.0237795617f,
    0.0372963659f,  0.0550684594f,  0.0668330863f, 0.0783473998f,
    0.0981219783f,  0.244554028f,   0.489108056f,  0.78247273f,
    0.977715433f,   2.93364692f,    4.88907814f,   7.82272482f,
};

const float kDecayReleaseTimes[16] = {
    0.00891777687f, 0.0245940518f, 0.0484185889f, 0.0730116665f,
    0.114512473f,   0.16907835f,   0.205199435f,  0.240551978f,
    0.301266134f,   0.750858247f,  1.50171554f,   2.40243673f,
    3.00189304f,    9.00721359f,   15.0109978f,   24.0182114f,
};

namespace {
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
inline std::int32_t FixMul(std::int32_t a, std::int32_t c) { return WrapMul(a >> 8, c >> 8); }

// Output bits 7..0 of the noise byte come from these register bits.
inline std::uint8_t NoiseOutput(std::uint32_t reg) {
    return static_cast<std::uint8_t>(((reg >> 22) & 1) << 7 | ((reg >> 20) & 1) << 6 | ((reg >> 16) & 1) << 5 |
                                     ((reg >> 13) & 1) << 4 | ((reg >> 11) & 1) << 3 | ((reg >> 7) & 1) << 2 |
                                     ((reg >> 4) & 1) << 1 | ((reg >> 2) & 1));
}
}  // namespace

void SidChip::Clear() {
    const std::int32_t keptOutput = sample.output;
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    sample.output = keptOutput;
}

void SidChip::InitSynthesis(std::uint32_t rate) {
    mixingRate = rate;
    phaseMultiplier = 15872000u / rate;
    filterMultiplier = 1411200u / rate;
    for (int i = 0; i < 16; ++i) {
        attackSteps[i] = static_cast<std::uint32_t>(16777216.0 / (static_cast<double>(kAttackTimes[i]) * rate));
        decayReleaseSteps[i] =
            static_cast<std::uint32_t>(16777216.0 / (static_cast<double>(kDecayReleaseTimes[i]) * rate));
    }
    std::memset(&regs, 0, sizeof(regs));
    std::memset(static_cast<void*>(voice), 0, sizeof(voice));
    std::memset(static_cast<void*>(&filter), 0, sizeof(filter));
    for (SidVoice& v : voice) v.noiseRegister = 0xFFFFFF;
}

void SidChip::WriteSidRegister(std::uint16_t address, std::uint8_t value) {
    const int r = address & 31;
    if (r < kSidRegisterCount) {
        regs.r[r] = value;
        if (r < 21 && r % 7 == kSidControl) {
            // Gate changes are heard at once, not at the next render call.
            SidVoice& v = voice[r / 7];
            if (!(value & kSidGate)) v.phase = kSidRelease;
            else if (v.phase == kSidRelease) v.phase = kSidAttack;
        }
        return;
    }
    WriteSampleChannel(address, value);
}

void SidChip::WriteSampleChannel(std::uint16_t address, std::uint8_t value) {
    SampleChannel& c = sample;
    switch (address) {
    case kSampleControl:
        c.position = c.start;
        c.workStart = c.start;
        c.workEnd = c.end;
        c.workRepeatAddress = c.repeatAddress;
        c.workPeriod = c.period;
        c.workRepeatCount = c.repeatCount;
        c.workOrder = c.order;
        if (value == 0xFD) c.active = false;
        else if (value == 0xFE || value == 0xFF) c.active = true;
        break;
    case kSampleStartLo: c.start = (c.start & 0xFF00u) | value; break;
    case kSampleStartHi: c.start = (c.start & 0x00FFu) | (static_cast<std::uint32_t>(value) << 8); break;
    case kSampleEndLo: c.end = (c.end & 0xFF00u) | value; break;
    case kSampleEndHi: c.end = (c.end & 0x00FFu) | (static_cast<std::uint32_t>(value) << 8); break;
    case kSampleRepeatCount: c.repeatCount = value; break;
    case kSamplePeriodLo: c.period = (c.period & 0xFF00u) | value; break;
    case kSamplePeriodHi: c.period = (c.period & 0x00FFu) | (static_cast<std::uint32_t>(value) << 8); break;
    case kSampleOrder: c.order = value; break;
    case kSampleRepeatLo: c.repeatAddress = (c.repeatAddress & 0xFF00u) | value; break;
    case kSampleRepeatHi:
        c.repeatAddress = (c.repeatAddress & 0x00FFu) | (static_cast<std::uint32_t>(value) << 8);
        break;
    default: break;
    }
}

void SidChip::LatchRegisters() {
    for (int v = 0; v < 3; ++v) {
        const std::uint8_t* r = regs.r + 7 * v;
        SidVoice& s = voice[v];
        s.phaseStep = (r[kSidFreqLo] | static_cast<std::uint32_t>(r[kSidFreqHi]) << 8) * phaseMultiplier;
        s.pulseLevel = ((r[kSidPulseLo] | static_cast<std::uint32_t>(r[kSidPulseHi]) << 8) & 0x0FFFu) << 16;
        s.waveform = r[kSidControl];
        s.filtered = (regs.r[kSidResonanceRouting] >> v) & 1;
        s.attackStep = attackSteps[r[kSidAttackDecay] >> 4];
        s.decayStep = decayReleaseSteps[r[kSidAttackDecay] & 15];
        s.sustainValue = r[kSidSustainRelease] & 0xF0;
        s.releaseStep = decayReleaseSteps[r[kSidSustainRelease] & 15];
    }
    // The high byte counts 16 per step, so its upper half saturates the coefficient.
    const std::uint32_t cutoff = regs.r[kSidCutoffHi] * 16u + (regs.r[kSidCutoffLo] & 7u);
    const std::uint32_t f = cutoff * filterMultiplier;
    filter.f = static_cast<std::int32_t>(f > 65536u ? 65536u : f);
    const std::uint8_t mode = regs.r[kSidModeVolume];
    filter.lowPass = mode & 0x10;
    filter.bandPass = mode & 0x20;
    filter.highPass = mode & 0x40;
    filter.voice3On = !(mode & 0x80);
    filter.volume = mode & 15;
    filter.resonance = (78643 - 2621 * (regs.r[kSidResonanceRouting] >> 4)) >> 8;
}

std::int32_t SidChip::StepSampleChannel(std::int32_t mix, const std::uint8_t* memory) {
    SampleChannel& c = sample;
    if (!c.active) return mix;
    if (c.position >= c.workEnd && c.workRepeatCount > 0) {
        // Repeats left: the loop continues from the repeat address.
        --c.workRepeatCount;
        c.position = c.workRepeatAddress;
        c.workStart = c.workRepeatAddress;
    }
    if (c.position >= c.workEnd || c.position < c.workStart) return mix;
    const std::int32_t result = WrapAdd(mix, c.output);
    if (c.workPeriod == 0) return result;  // no rate: the channel holds its value
    c.accumulator += kSampleChannelClock / c.workPeriod;
    if (c.accumulator > mixingRate) {
        c.accumulator %= mixingRate;
        if (c.workOrder == 0) {
            if (++c.nibble >= 2) {
                c.nibble = 0;
                ++c.position;
            }
        } else {
            if (--c.nibble < 0) {
                c.nibble = 1;
                ++c.position;
            }
        }
        const std::uint8_t byte = memory[c.position & 0xFFFFu];
        const int nib = c.nibble == 1 ? byte >> 4 : byte & 15;
        c.output = (nib - 7) * 1024;
    }
    return result;
}

namespace {
// One sample of one voice: oscillator, test and sync, noise, waveform and envelope. Returns the
// waveform value; ref is the voice before it in the ring (sync and ring modulation source).
[[gnu::always_inline]] inline std::uint32_t VoiceSample(SidVoice& v, const SidVoice& ref) {
    v.counter = (v.counter + v.phaseStep) & kSidCounterMask;
    if (v.waveform & kSidTest) {
        v.counter = 0;
        v.noisePosition = 0;
        v.noiseRegister = 0xFFFFFF;
    }
    if ((v.waveform & kSidSync) && ref.counter < ref.phaseStep)
        v.counter = (ref.counter * v.phaseStep) / ref.phaseStep;
    const std::uint32_t pos = v.counter >> 23;
    if (pos != v.noisePosition) {
        v.noisePosition = pos;
        const std::uint32_t old = v.noiseRegister;
        v.noiseRegister = (old << 1) | (((old >> 22) ^ (old >> 17)) & 1);
        v.noiseOutput = NoiseOutput(v.noiseRegister);
    }
    const std::uint32_t o = WaveformValue(v.waveform, v.counter, v.pulseLevel, v.noiseOutput, ref.counter < 0x08000000u);
    StepEnvelope(v);
    return o;
}

[[gnu::always_inline]] inline std::int32_t Contribution(std::uint32_t o, std::int32_t level) {
    return (static_cast<std::int32_t>(o) - 128) * level >> 22;
}
}  // namespace

void SidChip::RenderSamples(std::int16_t* buffer, int n, const std::uint8_t* memory) {
    if (n <= 0) {
        LatchRegisters();
        return;
    }
    // Only voice 1 looks back at voice 3's previous sample. Without its sync and ring bits the
    // voices can be run one after the other over a block, each reading the counters that the one
    // before it left, which keeps every voice's state in registers.
    if (regs.r[kSidControl] & (kSidSync | kSidRing)) {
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
        VoiceBlock<false>(voice[0], nullptr, 0, counters[0], voice[0].filtered ? s : u, m);
        std::int32_t* out1 = voice[1].filtered ? s : u;
        if (voice[1].waveform & (kSidSync | kSidRing))
            VoiceBlock<true>(voice[1], counters[0], voice[0].phaseStep, counters[1], out1, m);
        else
            VoiceBlock<false>(voice[1], nullptr, 0, counters[1], out1, m);
        std::int32_t* out2 = filter.voice3On ? (voice[2].filtered ? s : u) : nullptr;
        if (voice[2].waveform & (kSidSync | kSidRing))
            VoiceBlock<true>(voice[2], counters[1], voice[1].phaseStep, nullptr, out2, m);
        else
            VoiceBlock<false>(voice[2], nullptr, 0, nullptr, out2, m);
        MixBlock(buffer + start, u, s, m, memory);
    }
}

template <bool kUsesReference>
void SidChip::VoiceBlock(SidVoice& voiceState, const std::uint32_t* refCounters, std::uint32_t refStep,
                         std::uint32_t* counters, std::int32_t* out, int m) {
    // VoiceSample with everything that is fixed for the call taken out of the loop and the
    // running state in locals.
    SidVoice& v = voiceState;
    const std::uint8_t wf = v.waveform;
    const std::uint32_t step = v.phaseStep, pulseLevel = v.pulseLevel;
    const bool test = wf & kSidTest, sync = kUsesReference && (wf & kSidSync) && refStep != 0;
    const bool ring = kUsesReference && (wf & kSidRing);
    const std::uint32_t triOff = (wf & kSidTriangle) ? 0 : 0xFF, sawOff = (wf & kSidSawtooth) ? 0 : 0xFF;
    const std::uint32_t pulseOff = (wf & kSidPulse) ? 0 : 0xFF, noiseOff = (wf & kSidNoise) ? 0 : 0xFF;
    const std::int32_t attack = static_cast<std::int32_t>(v.attackStep), decay = static_cast<std::int32_t>(v.decayStep);
    const std::int32_t release = static_cast<std::int32_t>(v.releaseStep), sustain = v.sustainValue * 65536;
    std::uint32_t counter = v.counter, noisePosition = v.noisePosition, noiseRegister = v.noiseRegister;
    std::uint32_t noise = v.noiseOutput;
    std::int32_t level = v.level;
    std::uint8_t phase = v.phase;
    for (int i = 0; i < m; ++i) {
        counter = (counter + step) & kSidCounterMask;
        if (test) {
            counter = 0;
            noisePosition = 0;
            noiseRegister = 0xFFFFFF;
        }
        std::uint32_t refCounter = 0;
        if constexpr (kUsesReference) refCounter = refCounters[i];
        if (sync && refCounter < refStep) counter = (refCounter * step) / refStep;
        const std::uint32_t pos = counter >> 23;
        if (pos != noisePosition) {
            noisePosition = pos;
            noiseRegister = (noiseRegister << 1) | (((noiseRegister >> 22) ^ (noiseRegister >> 17)) & 1);
            noise = NoiseOutput(noiseRegister);
        }
        const std::uint32_t invert = ((counter >> 27) ^ static_cast<std::uint32_t>(ring && refCounter < 0x08000000u)) & 1;
        const std::uint32_t t = ((counter >> 19) & 0xFF) ^ ((0u - invert) & 0xFF);
        const std::uint32_t w = (counter >> 20) & 0xFF;
        const std::uint32_t p = (0u - static_cast<std::uint32_t>(counter <= pulseLevel)) & 0xFF;
        const std::uint32_t o = (t | triOff) & (w | sawOff) & (p | pulseOff) & (noise | noiseOff);

        switch (phase) {
        case kSidAttack:
            level += attack;
            if (level >= kSidEnvelopeMax) {
                level = kSidEnvelopeMax;
                phase = kSidDecay;
            }
            break;
        case kSidDecay:
            level -= decay;
            if (level <= sustain) {
                level = sustain;
                phase = kSidSustain;
            }
            break;
        case kSidSustain:
            if (level != sustain) phase = kSidDecay;
            break;
        default:
            level -= release;
            if (level < kSidReleaseFloor) level = kSidReleaseFloor;
            break;
        }
        if (counters) counters[i] = counter;
        if (out) out[i] += Contribution(o, level);
    }
    v.counter = counter;
    v.noisePosition = noisePosition;
    v.noiseRegister = noiseRegister;
    v.noiseOutput = static_cast<std::uint8_t>(noise);
    v.level = level;
    v.phase = phase;
}

void SidChip::MixBlock(std::int16_t* buffer, const std::int32_t* u, const std::int32_t* s, int m,
                       const std::uint8_t* memory) {
    std::int32_t h = filter.h, b = filter.b, l = filter.l;
    const std::int32_t f = filter.f, resonance = filter.resonance, volume = filter.volume;
    const bool lowPass = filter.lowPass, bandPass = filter.bandPass, highPass = filter.highPass;
    const bool sampleOn = sample.active;
    for (int i = 0; i < m; ++i) {
        h = WrapSub(WrapSub(WrapMul(s[i], 65536), WrapMul(b >> 8, resonance)), l);
        b = WrapAdd(b, FixMul(f, h));
        l = WrapAdd(l, FixMul(f, b));
        std::int32_t fo = 0;
        if (lowPass) fo = WrapAdd(fo, l >> 16);
        if (bandPass) fo = WrapAdd(fo, b >> 16);
        if (highPass) fo = WrapAdd(fo, h >> 16);
        std::int32_t result = WrapMul(WrapAdd(u[i], fo), volume);
        if (sampleOn) result = StepSampleChannel(result, memory);
        buffer[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
    }
    filter.h = h;
    filter.b = b;
    filter.l = l;
}

void SidChip::RenderSamplesInterleaved(std::int16_t* buffer, int n, const std::uint8_t* memory) {
    LatchRegisters();
    SidVoice& v0 = voice[0];
    SidVoice& v1 = voice[1];
    SidVoice& v2 = voice[2];
    SidFilter& fl = filter;
    for (int i = 0; i < n; ++i) {
        std::int32_t u = 0, s = 0;
        // Each contribution takes the level after that sample's envelope step.
        const std::uint32_t o0 = VoiceSample(v0, v2);
        (v0.filtered ? s : u) += Contribution(o0, v0.level);
        const std::uint32_t o1 = VoiceSample(v1, v0);
        (v1.filtered ? s : u) += Contribution(o1, v1.level);
        const std::uint32_t o2 = VoiceSample(v2, v1);
        if (fl.voice3On) (v2.filtered ? s : u) += Contribution(o2, v2.level);

        fl.h = WrapSub(WrapSub(WrapMul(s, 65536), WrapMul(fl.b >> 8, fl.resonance)), fl.l);
        fl.b = WrapAdd(fl.b, FixMul(fl.f, fl.h));
        fl.l = WrapAdd(fl.l, FixMul(fl.f, fl.b));
        std::int32_t fo = 0;
        if (fl.lowPass) fo = WrapAdd(fo, fl.l >> 16);
        if (fl.bandPass) fo = WrapAdd(fo, fl.b >> 16);
        if (fl.highPass) fo = WrapAdd(fo, fl.h >> 16);

        std::int32_t result = WrapMul(WrapAdd(u, fo), fl.volume);
        if (sample.active) result = StepSampleChannel(result, memory);
        buffer[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
    }
}
