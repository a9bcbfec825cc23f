#pragma once
// Writes FastTracker 2 XM files (version 1.04): the module header, packed patterns and
// instruments with delta-coded 8- or 16-bit samples.
#include <cstdint>
#include <string>
#include <vector>

struct XmCell {
    std::uint8_t note = 0;  // 0 none, 1..96 (49 = C-4), 97 key-off
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;  // volume column byte as stored (0x10..0x50 set volume, 0 none)
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells;  // rows × channels
};

struct XmEnvelope {
    std::vector<std::pair<int, int>> points;  // (tick, value 0..64); empty: off
    int sustain = -1;                         // point index, -1 none
    int loopStart = -1, loopEnd = -1;
};

struct XmSample {
    std::string name;
    std::vector<float> data;  // -1..1
    bool sixteenBit = true;
    int loopStart = 0, loopLength = 0;  // in frames; length 0: no loop
    bool pingPong = false;
    int volume = 64;
    int finetune = 0;      // -128..127
    int relativeNote = 0;  // semitones from C-4 at 8363 Hz
    int panning = 128;
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;     // none: an empty slot
    std::vector<std::uint8_t> keymap;  // sample per note 1..96; empty: all the first
    XmEnvelope volumeEnvelope;
    int fadeout = 0;
    int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct XmModule {
    std::string name;
    std::string tracker = "VQM xm tools";
    int channels = 4;
    int restart = 0;
    int tempo = 6, bpm = 125;
    bool linearFrequencies = false;
    std::vector<std::uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;  // written in order; the count is instruments.size()
};

std::vector<std::uint8_t> WriteXm(const XmModule& module);
