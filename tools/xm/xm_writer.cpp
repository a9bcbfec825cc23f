/*
 * Serialises an XmModule into one growing byte vector, strictly front to back. WriteXm emits the
 * fixed header and order table, then each pattern, then each instrument with its samples. Nothing
 * is patched afterwards, so sizes are either constants that must match the bytes that follow or
 * computed before they are written, as with a packed pattern. The Put helpers share only the
 * output vector, and the order of their calls is the file layout.
 */
#include "xm_writer.h"

#include <algorithm>
#include <cmath>

namespace {
// Masking keeps the low byte, so negative values come out in two's complement: a finetune of -1
// becomes 0xFF.
void Put8(std::vector<std::uint8_t>& out, int v) { out.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
// Low byte first: 0x0104 is stored as 04 01. Put32 builds on this, low half first.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    Put8(out, static_cast<int>(v));
    Put8(out, static_cast<int>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Writes exactly n bytes, cutting longer text and padding shorter; a name that fills the field has
// no terminator.
void PutText(std::vector<std::uint8_t>& out, const std::string& s, std::size_t n, char pad) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(i < s.size() ? s[i] : pad));
}

void PutPattern(std::vector<std::uint8_t>& out, const XmPattern& p, int channels) {
    std::vector<std::uint8_t> packed;
    for (const XmCell& c : p.cells) {
        std::uint8_t flags = 0x80;
        if (c.note) flags |= 0x01;
        if (c.instrument) flags |= 0x02;
        if (c.volume) flags |= 0x04;
        if (c.effect) flags |= 0x08;
        if (c.param) flags |= 0x10;
        // A full cell drops its flag byte. A reader can tell because a note, at most 97, leaves
        // the top bit clear, while a flag byte has it set.
        if (flags == 0x9F) {
            packed.insert(packed.end(), {c.note, c.instrument, c.volume, c.effect, c.param});
            continue;
        }
        // Zero fields are left out, so an empty cell costs one byte, 0x80.
        packed.push_back(flags);
        if (c.note) packed.push_back(c.note);
        if (c.instrument) packed.push_back(c.instrument);
        if (c.volume) packed.push_back(c.volume);
        if (c.effect) packed.push_back(c.effect);
        if (c.param) packed.push_back(c.param);
    }
    // An all-empty pattern is stored as packed size 0.
    if (std::all_of(packed.begin(), packed.end(), [](std::uint8_t b) { return b == 0x80; })) packed.clear();
    (void)channels;
    Put32(out, 9);
    Put8(out, 0);
    Put16(out, static_cast<unsigned>(p.rows));
    Put16(out, static_cast<unsigned>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

void PutEnvelopePoints(std::vector<std::uint8_t>& out, const XmEnvelope& e) {
    for (int i = 0; i < 12; ++i) {
        const auto pt = i < static_cast<int>(e.points.size()) ? e.points[i] : std::pair<int, int>{0, 0};
        Put16(out, static_cast<unsigned>(pt.first));
        Put16(out, static_cast<unsigned>(pt.second));
    }
}

void PutInstrument(std::vector<std::uint8_t>& out, const XmInstrument& ins) {
    if (ins.samples.empty()) {
        Put32(out, 29);
        PutText(out, ins.name, 22, '\0');
        Put8(out, 0);
        Put16(out, 0);
        return;
    }
    // Counts from this field through the 22 reserved bytes: 29 + 4 + 96 + 96 + 14 + 2 + 22 = 263.
    // Adding or removing a field here must change it.
    Put32(out, 263);
    PutText(out, ins.name, 22, '\0');
    Put8(out, 0);
    Put16(out, static_cast<unsigned>(ins.samples.size()));
    // Size of one sample header as written below: three 4-byte fields, six single bytes and a
    // 22-byte name.
    Put32(out, 40);
    for (int k = 0; k < 96; ++k) Put8(out, k < static_cast<int>(ins.keymap.size()) ? ins.keymap[k] : 0);
    const XmEnvelope& v = ins.volumeEnvelope;
    PutEnvelopePoints(out, v);
    PutEnvelopePoints(out, XmEnvelope{});
    Put8(out, static_cast<int>(std::min<std::size_t>(v.points.size(), 12)));
    Put8(out, 0);
    // An absent index of -1 is stored as 0; the type bits below tell it from a real point 0.
    Put8(out, std::max(v.sustain, 0));
    Put8(out, std::max(v.loopStart, 0));
    Put8(out, std::max(v.loopEnd, 0));
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 0);
    int type = 0;
    if (!v.points.empty()) type |= 1;
    if (v.sustain >= 0) type |= 2;
    if (v.loopStart >= 0) type |= 4;
    Put8(out, type);
    Put8(out, 0);
    Put8(out, ins.vibratoType);
    Put8(out, ins.vibratoSweep);
    Put8(out, ins.vibratoDepth);
    Put8(out, ins.vibratoRate);
    Put16(out, static_cast<unsigned>(ins.fadeout));
    for (int k = 0; k < 22; ++k) Put8(out, 0);

    for (const XmSample& s : ins.samples) {
        const int width = s.sixteenBit ? 2 : 1;
        // Lengths and loop points are held in frames but stored in bytes, so 100 frames at 16 bits
        // become 200.
        Put32(out, static_cast<std::uint32_t>(s.data.size() * width));
        Put32(out, static_cast<std::uint32_t>(s.loopStart * width));
        Put32(out, static_cast<std::uint32_t>(s.loopLength * width));
        Put8(out, s.volume);
        Put8(out, s.finetune);
        // The loop length alone enables looping; pingPong has no effect when it is 0.
        int sampleType = s.loopLength > 0 ? (s.pingPong ? 2 : 1) : 0;
        if (s.sixteenBit) sampleType |= 0x10;
        Put8(out, sampleType);
        Put8(out, s.panning);
        Put8(out, s.relativeNote);
        Put8(out, 0);
        PutText(out, s.name, 22, '\0');
    }
    // Sample data follows only after all the headers, in the same order.
    for (const XmSample& s : ins.samples) {
        int previous = 0;
        for (float f : s.data) {
            const float c = std::clamp(f, -1.0f, 1.0f);
            if (s.sixteenBit) {
                const int value = static_cast<int>(std::lround(c * 32767.0f));
                // Differences wrap modulo 65536: going from -32767 to 32767 gives 65534, which a
                // reader adds as -2 and wraps back to 32767.
                Put16(out, static_cast<unsigned>((value - previous) & 0xFFFF));
                previous = value;
            } else {
                const int value = static_cast<int>(std::lround(c * 127.0f));
                Put8(out, value - previous);
                previous = value;
            }
        }
    }
}
}  // namespace

std::vector<std::uint8_t> WriteXm(const XmModule& m) {
    std::vector<std::uint8_t> out;
    PutText(out, "Extended Module: ", 17, ' ');
    PutText(out, m.name, 20, ' ');
    Put8(out, 0x1A);
    PutText(out, m.tracker, 20, ' ');
    Put16(out, 0x0104);
    // Counts from this field: 4 bytes, eight 16-bit values and the 256-byte order table.
    Put32(out, 276);
    Put16(out, static_cast<unsigned>(m.orders.size()));
    Put16(out, static_cast<unsigned>(m.restart));
    Put16(out, static_cast<unsigned>(m.channels));
    Put16(out, static_cast<unsigned>(m.patterns.size()));
    Put16(out, static_cast<unsigned>(m.instruments.size()));
    Put16(out, m.linearFrequencies ? 1 : 0);
    Put16(out, static_cast<unsigned>(m.tempo));
    Put16(out, static_cast<unsigned>(m.bpm));
    for (int i = 0; i < 256; ++i) Put8(out, i < static_cast<int>(m.orders.size()) ? m.orders[i] : 0);
    for (const XmPattern& p : m.patterns) PutPattern(out, p, m.channels);
    for (const XmInstrument& ins : m.instruments) PutInstrument(out, ins);
    return out;
}
