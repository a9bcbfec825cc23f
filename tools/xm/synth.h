#pragma once
// The instrument synthesiser: drums in the time domain, pitched sounds additively with an integer
// number of cycles per loop, so every loop closes without a click.
#include <string>
#include <vector>

#include "xm_writer.h"

// One instrument by preset name ("kick", "snare", "bass", "lead", "pad_major", ...). `root` is the
// note (1..96) that the preset's drum plays at its natural pitch; pitched presets play in tune on
// every note, sounding `octaves` octaves above (negative: below) the written note, band-limited
// up to the note `top`. Returns false for an unknown preset.
bool SynthesiseInstrument(const std::string& preset, int root, int octaves, int top, XmInstrument* out);

std::vector<std::string> PresetNames();
