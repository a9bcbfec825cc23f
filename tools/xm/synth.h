#pragma once
// The instrument synthesiser: drums in the time domain, pitched sounds additively with an integer
// number of cycles per loop, so every loop closes without a click.
#include <string>
#include <vector>

#include "xm_writer.h"

// How one module's instance of a preset differs from another's: factors on the preset's own
// pitch, decay times, brightness and drive, the pulse width and detune mix of pitched voices
// (negative: the preset's own), and the noise seed.
struct Voicing {
    double pitch = 1, decay = 1, tone = 1, drive = 1;
    double width = -1, detune = -1;
    unsigned seed = 0;
};

// One instrument by preset name ("kick", "snare", "bass", "lead", "pad_major", ...). `root` is the
// note (1..96) that the preset's drum plays at its natural pitch; pitched presets play in tune on
// every note, sounding `octaves` octaves above (negative: below) the written note, band-limited
// up to the note `top`. Returns false for an unknown preset.
bool SynthesiseInstrument(const std::string& preset, int root, int octaves, int top, const Voicing& voicing,
                          XmInstrument* out);

std::vector<std::string> PresetNames();
