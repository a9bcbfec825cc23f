#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {
constexpr double kPi = 3.14159265358979323846;

// Deterministic noise, so the files rebuild byte for byte.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967296.0) * 2.0 - 1.0;
    }
};

struct OnePole {  // low-pass; high-pass as input minus low-pass
    double a = 0, y = 0;
    OnePole(double cutoff, double rate) : a(1.0 - std::exp(-2.0 * kPi * cutoff / rate)) {}
    double Low(double x) { return y += a * (x - y); }
    double High(double x) { return x - Low(x); }
};

struct BandPass {  // two-pole resonator (RBJ band-pass, constant peak gain)
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double centre, double q, double rate) {
        const double w = 2 * kPi * centre / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

void RemoveDcAndNormalise(std::vector<float>& d, double peak) {
    double mean = 0;
    for (float v : d) mean += v;
    mean /= std::max<std::size_t>(d.size(), 1);
    double top = 1e-9;
    for (float& v : d) {
        v = static_cast<float>(v - mean);
        top = std::max(top, std::fabs(static_cast<double>(v)));
    }
    for (float& v : d) v = static_cast<float>(v * peak / top);
}

// One-shot sounds end in silence, whatever their decay left: a raised-cosine fade over the tail.
void FadeTail(std::vector<float>& d, double fraction) {
    const std::size_t n = d.size(), start = static_cast<std::size_t>(n * (1.0 - fraction));
    for (std::size_t i = start; i < n; ++i) {
        const double x = static_cast<double>(i - start) / std::max<std::size_t>(n - start, 1);
        d[i] = static_cast<float>(d[i] * 0.5 * (1.0 + std::cos(kPi * x)));
    }
}

// Drums keep their pitch: rate and root give the relative note and finetune that play the
// sample at its own rate on the root note.
void TuneToRate(XmSample& s, double rate, int root) {
    const double x = 12.0 * std::log2(rate / 8363.0) - (root - 49);
    s.relativeNote = static_cast<int>(std::lround(x));
    s.finetune = std::clamp(static_cast<int>(std::lround((x - s.relativeNote) * 128)), -128, 127);
}

// Pitched samples: fundamental f0 in the data at `rate`; written note n sounds at
// 440 · 2^((n − 58) / 12) · 2^octaves Hz.
void TuneToPitch(XmSample& s, double rate, double f0, int octaves) {
    const double x = 12.0 * std::log2(440.0 * std::pow(2.0, octaves) * rate / (8363.0 * f0)) - 9.0;
    s.relativeNote = static_cast<int>(std::lround(x));
    s.finetune = std::clamp(static_cast<int>(std::lround((x - s.relativeNote) * 128)), -128, 127);
}

double Seconds(int frames, double rate) { return frames / rate; }

XmSample Kick(bool withHat, const Voicing& v) {
    const double rate = 22050;
    const int n = static_cast<int>(rate * 0.36 * std::min(1.5, v.decay));
    XmSample s;
    s.name = withHat ? "kick+hat" : "kick";
    s.data.resize(n);
    Noise noise(0x1234567u + v.seed);
    OnePole hatFilter(5000 * v.tone, rate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i, rate);
        // 158 Hz falling to 48 Hz at pitch 1; the sweep and the body shorten together.
        const double f = v.pitch * (48 + 110 * std::exp(-t / (0.035 * v.decay)));
        phase += 2 * kPi * f / rate;
        const double body = std::sin(phase) * std::exp(-t / (0.16 * v.decay));
        const double click = v.tone * ((t < 0.004 ? noise.Next() * (1 - t / 0.004) * 0.5 : 0) +
                                       std::sin(phase * 3) * std::exp(-t / 0.006) * 0.4);
        double x = std::tanh(1.6 * v.drive * (body + click));
        if (withHat) x += hatFilter.High(noise.Next()) * 0.35 * std::exp(-t / 0.03);
        s.data[i] = static_cast<float>(x);
    }
    RemoveDcAndNormalise(s.data, 0.95);
    TuneToRate(s, rate, 49);
    return s;
}

XmSample Snare(bool clap, const Voicing& v) {
    const double rate = 22050;
    const int n = static_cast<int>(rate * (clap ? 0.28 : 0.24) * std::min(1.6, v.decay));
    XmSample s;
    s.name = clap ? "clap" : "snare";
    s.data.resize(n);
    Noise noise((clap ? 0xC1A9u : 0x5A4Eu) + v.seed);
    BandPass band((clap ? 1300 : 3200) * v.tone, clap ? 1.2 : 0.7, rate);
    OnePole high(900 * v.tone, rate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i, rate);
        double x;
        if (clap) {
            // Three quick bursts, then the room.
            double env = std::exp(-t / (0.09 * v.decay));
            for (double b : {0.0, 0.011, 0.022}) {
                const double at = b * v.pitch;
                if (t >= at && t < at + 0.009) env = std::max(env, 1.0 - (t - at) / 0.009);
            }
            x = std::tanh(v.drive * band.Run(noise.Next()) * env * 2.5);
        } else {
            const double f = v.pitch * (185 + 60 * std::exp(-t / 0.01));
            phase += 2 * kPi * f / rate;
            const double tone = std::sin(phase) * std::exp(-t / (0.05 * v.decay));
            const double rattle =
                high.High(band.Run(noise.Next()) * 1.5 + noise.Next() * 0.3) * std::exp(-t / (0.085 * v.decay));
            x = std::tanh(1.3 * v.drive * (tone * 0.8 + rattle * 1.4));
        }
        s.data[i] = static_cast<float>(x);
    }
    RemoveDcAndNormalise(s.data, 0.92);
    TuneToRate(s, rate, 49);
    return s;
}

XmSample Hat(double decay, double length, const char* name, std::uint32_t seed, const Voicing& v) {
    const double rate = 44100;
    const int n = static_cast<int>(rate * length * std::min(1.5, v.decay));
    XmSample s;
    s.name = name;
    s.sixteenBit = length < 0.2;  // the long open hat is noise enough to hide 8-bit steps
    s.data.resize(n);
    Noise noise(seed + v.seed);
    OnePole high1(6500 * v.tone, rate), high2(6500 * v.tone, rate);
    // A few inharmonic squares give the metal; the noise gives the air.
    const double partials[] = {3520, 5274, 6170, 7902, 8420, 10560};
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i, rate);
        double metal = 0;
        for (double f : partials) metal += std::sin(2 * kPi * f * v.pitch * t) > 0 ? 1 : -1;
        const double x = high2.High(high1.High(noise.Next() * 0.8 + metal * 0.06 * v.drive));
        const double env = std::exp(-t / (decay * v.decay)) * std::min(1.0, t / 0.0006);
        s.data[i] = static_cast<float>(x * env);
    }
    RemoveDcAndNormalise(s.data, 0.9);
    TuneToRate(s, rate, 49);
    return s;
}

XmSample Crash(const Voicing& v) {
    const double rate = 22050;
    const int n = static_cast<int>(rate * 1.3 * std::min(1.5, v.decay));
    XmSample s;
    s.name = "crash";
    s.sixteenBit = false;
    s.data.resize(n);
    Noise noise(0xC4A5u + v.seed);
    OnePole high(3000 * v.tone, rate), low(std::min(10000.0, 9000 * v.tone), rate);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i, rate);
        const double x = low.Low(high.High(noise.Next()));
        s.data[i] = static_cast<float>(x * std::exp(-t / (0.55 * v.decay)) * std::min(1.0, t / 0.002));
    }
    RemoveDcAndNormalise(s.data, 0.9);
    TuneToRate(s, rate, 49);
    return s;
}

XmSample Tom(const Voicing& v) {
    const double rate = 22050;
    const int n = static_cast<int>(rate * 0.32 * std::min(1.5, v.decay));
    XmSample s;
    s.name = "tom";
    s.data.resize(n);
    double phase = 0;
    Noise noise(0x70Au + v.seed);
    for (int i = 0; i < n; ++i) {
        const double t = Seconds(i, rate);
        const double f = v.pitch * (110 + 70 * std::exp(-t / 0.08));
        phase += 2 * kPi * f / rate;
        const double x =
            std::sin(phase) * std::exp(-t / (0.18 * v.decay)) + noise.Next() * 0.15 * v.tone * std::exp(-t / 0.01);
        s.data[i] = static_cast<float>(std::tanh(1.4 * v.drive * x));
    }
    RemoveDcAndNormalise(s.data, 0.92);
    TuneToRate(s, rate, 49);
    return s;
}

// Additive voice: partials k = 1.. of fundamental rate / period, amplitude amp(k, t, loopPhase).
// The sample is `attack` cycles of onset followed by a loop of `loopCycles` cycles; a second
// oscillator with `detune` more cycles per loop beats against the first and closes with the loop.
struct Additive {
    double rate = 44100;
    int period = 168;
    int attackCycles = 0;
    int loopCycles = 1;
    int detune = 0;
    double detuneMix = 0;
    double maxSoundingHz = 2000;                     // highest fundamental the instrument will sound at
    double playedF0 = 0;                             // fundamental of the data as played back at that note
    std::function<double(int, double, double)> amp;  // (k, seconds, loop phase 0..1)
    std::vector<double> chord = {0};                 // semitone offsets of the notes baked into one sample
};

XmSample Render(const Additive& a, const char* name, int octaves) {
    const int length = (a.attackCycles + a.loopCycles) * a.period;
    const int loopStart = a.attackCycles * a.period;
    const double loopLength = static_cast<double>(a.loopCycles) * a.period;
    XmSample s;
    s.name = name;
    s.data.assign(length, 0.0f);
    const double f0 = a.rate / a.period;
    // Keep every partial under 18 kHz at the highest note (and under the sample's own Nyquist).
    const double scale = a.maxSoundingHz / f0;
    for (std::size_t c = 0; c < a.chord.size(); ++c) {
        // A chord tone has its own whole number of cycles per loop, nearest to the tempered interval.
        const int cycles = static_cast<int>(std::lround(a.loopCycles * std::pow(2.0, a.chord[c] / 12.0)));
        const double fc = cycles / loopLength;  // cycles per frame
        const double fd = (cycles + a.detune) / loopLength;
        for (int k = 1; k < 200; ++k) {
            if (k * fc * a.rate * scale > 18000 || k * fd >= 0.5) break;
            const double ph1 = 0.37 * k * (c + 1), ph2 = 1.91 * k * (c + 2);
            for (int i = 0; i < length; ++i) {
                // The loop repeats the sound as it is at the loop start, so its ends meet.
                const double t = std::min(i, loopStart) / a.rate;
                const double lp = std::fmod((i - loopStart) / loopLength + 4.0, 1.0);
                const double g = a.amp(k, t, lp);
                if (g == 0) continue;
                double v = std::sin(2 * kPi * k * fc * i + ph1);
                if (a.detuneMix > 0) v = v * (1 - a.detuneMix) + std::sin(2 * kPi * k * fd * i + ph2) * a.detuneMix;
                s.data[i] += static_cast<float>(g * v);
            }
        }
    }
    RemoveDcAndNormalise(s.data, 0.9);
    // A sample that is all loop starts where its wave crosses zero most gently, so a note starts
    // without a step; turning a whole loop round keeps its join.
    if (a.attackCycles == 0) {
        std::size_t best = 0;
        double bestCost = 1e9;
        for (std::size_t i = 0; i < s.data.size(); ++i) {
            const double here = s.data[i], before = s.data[(i + s.data.size() - 1) % s.data.size()];
            const double cost = std::fabs(here) + std::fabs(here - before);
            if (cost < bestCost) bestCost = cost, best = i;
        }
        std::rotate(s.data.begin(), s.data.begin() + static_cast<std::ptrdiff_t>(best), s.data.end());
    }
    // A sample with an onset before its loop starts from silence (2 ms), so notes do not click.
    if (a.attackCycles > 0) {
        const int ramp = std::min(loopStart, static_cast<int>(a.rate * 0.002));
        for (int i = 0; i < ramp; ++i) s.data[i] *= static_cast<float>(i) / ramp;
    }
    s.loopStart = loopStart;
    s.loopLength = static_cast<int>(loopLength);
    TuneToPitch(s, a.rate, f0, octaves);
    return s;
}

double Saw(int k) { return 1.0 / k; }
double Pulse(int k, double width) { return std::sin(kPi * k * width) / k; }

// Envelopes move once a tick: one that starts from 0 silences the channel for a whole tick, and
// when every channel starts a note on the same row the mix drops out. The pitched voices start
// part-way up instead; their waves start at a zero crossing, so that does not click.
XmEnvelope Envelope(std::vector<std::pair<int, int>> points, int sustain) {
    XmEnvelope e;
    e.points = std::move(points);
    e.sustain = sustain;
    return e;
}
}  // namespace

std::vector<std::string> PresetNames() {
    return {"kick",       "kickhat", "kickclap",  "snare",   "clap",  "hat",     "openhat",   "crash",
            "tom",        "bass",    "pulsebass", "subbass", "lead",  "sawlead", "pad_major", "pad_minor",
            "pad_minor7", "chip",    "epiano",    "bell",    "organ", "pluck"};
}

static double NoteHz(int note, int octaves) { return 440.0 * std::pow(2.0, (note - 58) / 12.0 + octaves); }

bool SynthesiseInstrument(const std::string& preset, int root, int octaves, int top, const Voicing& v,
                          XmInstrument* out) {
    XmInstrument ins;
    ins.name = preset;
    XmSample s;
    const auto pick = [](double given, double own) { return given >= 0 ? given : own; };
    if (preset == "kick") s = Kick(false, v);
    else if (preset == "kickhat") s = Kick(true, v);
    else if (preset == "kickclap") {
        // Kick and clap in one sample: four on the floor with a backbeat on one channel.
        s = Kick(false, v);
        const XmSample clap = Snare(true, v);
        for (std::size_t i = 0; i < s.data.size() && i < clap.data.size(); ++i)
            s.data[i] = s.data[i] * 0.75f + clap.data[i] * 0.55f;
        s.name = "kick+clap";
        RemoveDcAndNormalise(s.data, 0.95);
    } else if (preset == "snare") s = Snare(false, v);
    else if (preset == "clap") s = Snare(true, v);
    else if (preset == "hat") s = Hat(0.028, 0.09, "hat", 0x4A7u, v);
    else if (preset == "openhat") s = Hat(0.14, 0.3, "open hat", 0x0FEu, v);
    else if (preset == "crash") s = Crash(v);
    else if (preset == "tom") s = Tom(v);
    else {
        Additive a;
        if (preset == "bass" || preset == "pulsebass" || preset == "subbass") {
            // Bright at the pluck, settling to a round tone; the filter sweep is in the partials.
            a.period = 256;
            a.attackCycles = 24;
            a.loopCycles = 8;
            a.detune = 1;
            const bool pulse = preset == "pulsebass", sub = preset == "subbass";
            a.detuneMix = pick(v.detune, sub ? 0.0 : 0.25);
            const double width = pick(v.width, 0.3), tone = v.tone, decay = v.decay;
            a.amp = [pulse, sub, width, tone, decay](int k, double t, double) {
                const double cutoff = tone * (2.5 + 9.0 * std::exp(-t / (0.05 * decay)));
                const double shape = sub ? (k == 1   ? 1.0
                                            : k == 2 ? 0.25 * tone
                                            : k == 3 ? 0.08 * tone
                                                     : 0.0)
                                         : (pulse ? Pulse(k, width) * 1.6 : Saw(k));
                return shape / (1.0 + std::pow(k / cutoff, 3.0)) + (k == 1 ? 0.5 : 0.0);
            };
            ins.volumeEnvelope = Envelope({{0, 64}, {6, 52}, {30, 40}, {60, 34}}, 3);
            ins.fadeout = 2400;
        } else if (preset == "lead") {
            // Pulse whose width breathes once per loop. The melodic voices keep 42 frames a cycle
            // (at most 20 partials), which keeps their relative note low: vibrato and slides work
            // in Amiga periods and would swing far wider on a sample stored at a higher rate.
            a.rate = 11025;
            a.period = 42;
            a.attackCycles = 0;
            a.loopCycles = 64;
            a.detune = 1;
            a.detuneMix = pick(v.detune, 0.0);
            const double width = pick(v.width, 0.34), tone = v.tone;
            a.amp = [width, tone](int k, double, double lp) {
                return Pulse(k, 0.5 - width * (0.5 + 0.5 * std::sin(2 * kPi * lp))) /
                       (1.0 + std::pow(k / (12.0 * tone), 2.0));
            };
            ins.volumeEnvelope = Envelope({{0, 28}, {2, 64}, {10, 50}, {40, 44}}, 3);
            ins.fadeout = 1500;
            ins.vibratoSweep = 80;  // delayed: long notes start to sing after a second or so
            ins.vibratoDepth = 3;
            ins.vibratoRate = 28;
        } else if (preset == "sawlead") {
            a.rate = 11025;
            a.period = 42;
            a.loopCycles = 80;
            a.detune = 1;
            a.detuneMix = pick(v.detune, 0.5);
            const double tone = v.tone;
            a.amp = [tone](int k, double, double) { return Saw(k) / (1.0 + std::pow(k / (14.0 * tone), 2.0)); };
            ins.volumeEnvelope = Envelope({{0, 28}, {2, 64}, {14, 48}, {50, 40}}, 3);
            ins.fadeout = 1200;
            ins.vibratoSweep = 80;
            ins.vibratoDepth = 3;
            ins.vibratoRate = 26;
        } else if (preset == "pad_major" || preset == "pad_minor" || preset == "pad_minor7") {
            // Three or four detuned chord tones in one sample: the harmony channel plays whole chords.
            a.rate = 22050;
            a.period = 84;
            a.loopCycles = 131;  // half a second
            a.detune = 1;
            a.detuneMix = pick(v.detune, 0.5);
            if (preset == "pad_major") a.chord = {0, 4, 7, 12};
            else if (preset == "pad_minor") a.chord = {0, 3, 7, 12};
            else a.chord = {0, 3, 7, 10};
            const double tone = v.tone;
            a.amp = [tone](int k, double, double lp) {
                const double bright = tone * (6.0 + 2.5 * std::sin(2 * kPi * lp));
                return Saw(k) / (1.0 + std::pow(k / bright, 2.0));
            };
            const int rise = static_cast<int>(24 * v.decay);
            ins.volumeEnvelope = Envelope({{0, 10}, {rise, 58}, {rise + 36, 64}, {rise + 96, 56}}, 3);
            ins.fadeout = 500;
        } else if (preset == "chip") {
            // Square for fast arpeggios.
            a.period = 168;
            a.loopCycles = 4;
            const double width = pick(v.width, 0.25);
            a.amp = [width](int k, double, double) { return Pulse(k, width); };
            ins.volumeEnvelope = Envelope({{0, 40}, {1, 64}, {8, 44}, {40, 30}}, 3);
            ins.fadeout = 3000;
        } else if (preset == "epiano" || preset == "bell" || preset == "pluck") {
            // A bright strike that mellows into a near-sine tail; the volume envelope decays it.
            const bool bell = preset == "bell", pluck = preset == "pluck";
            a.rate = 11025;
            a.period = 42;
            a.attackCycles = bell ? 120 : 90;
            a.loopCycles = 24;
            a.detune = pluck ? 0 : 1;
            a.detuneMix = pick(v.detune, pluck ? 0 : 0.12);
            const double tone = v.tone, decay = v.decay;
            a.amp = [bell, pluck, tone, decay](int k, double t, double) {
                t /= decay;
                if (pluck) return Saw(k) * std::exp(-t * (k - 1) * 9.0 / tone) * (k == 1 ? 1.0 : 1.3);
                if (bell)
                    return (k == 1   ? 1.0
                            : k == 2 ? 0.2
                            : k == 4 ? 0.55 * tone * std::exp(-t / 0.25)
                            : k == 7 ? 0.3 * tone * std::exp(-t / 0.12)
                                     : 0.0);
                return (k == 1   ? 1.0
                        : k == 2 ? 0.35 * std::exp(-t / 0.4) + 0.08
                        : k == 3 ? 0.25 * tone * std::exp(-t / 0.15)
                        : k <= 8 ? 0.4 * tone / k * std::exp(-t / 0.03)
                                 : 0.0);
            };
            if (pluck) ins.volumeEnvelope = Envelope({{0, 64}, {10, 40}, {30, 22}, {80, 8}, {140, 0}}, -1);
            else if (bell) ins.volumeEnvelope = Envelope({{0, 64}, {20, 42}, {80, 22}, {200, 6}, {300, 0}}, -1);
            else ins.volumeEnvelope = Envelope({{0, 64}, {16, 48}, {60, 30}, {160, 14}, {280, 0}}, 3);
            ins.fadeout = 900;
        } else if (preset == "organ") {
            a.rate = 11025;
            a.period = 42;
            a.loopCycles = 100;
            a.detune = 1;
            a.detuneMix = pick(v.detune, 0.3);
            const double tone = v.tone;
            a.amp = [tone](int k, double, double lp) {
                const double leslie = 0.5 + 0.5 * std::sin(2 * kPi * lp);
                return k == 1   ? 1.0
                       : k == 2 ? 0.55
                       : k == 3 ? (0.3 + 0.1 * leslie) * tone
                       : k == 4 ? 0.25 * tone
                       : k == 6 ? 0.12 * leslie * tone
                       : k == 8 ? 0.1 * tone * tone
                                : 0.0;
            };
            ins.volumeEnvelope = Envelope({{0, 36}, {1, 60}, {10, 52}}, 2);
            ins.fadeout = 2000;
        } else {
            return false;
        }
        // Two key zones, each band-limited for the highest note it plays: the low one keeps its
        // brightness, the high one stays free of aliasing.
        const int split = 66;
        const bool twoZones = top > split;
        ins.keymap.assign(96, 0);
        // Few partials need no high sample rate: divide rate and period alike. Both zones share
        // the low zone's rate, so effects in period units (vibrato, slides) act alike on both.
        const double lowTopHz = NoteHz(twoZones ? split : top, octaves);
        for (int d : {4, 2}) {
            if (a.period % d == 0 && d < a.period * lowTopHz / 37800.0) {
                a.rate /= d;
                a.period /= d;
                break;
            }
        }
        auto zone = [&a, octaves](int topNote, const std::string& name) {
            Additive z = a;
            z.maxSoundingHz = NoteHz(topNote, octaves);
            return Render(z, name.c_str(), octaves);
        };
        ins.samples.push_back(zone(twoZones ? split : top, preset));
        if (twoZones) {
            ins.samples.push_back(zone(top, preset + " high"));
            for (int n = split + 1; n <= 96; ++n) ins.keymap[n - 1] = 1;
        }
        *out = ins;
        return true;
    }
    FadeTail(s.data, 0.3);
    // Drums: sound at their own rate when played at the root note.
    s.relativeNote -= root - 49;
    ins.samples.push_back(s);
    *out = ins;
    return true;
}
