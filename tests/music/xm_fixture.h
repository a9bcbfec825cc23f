/*
 * Turns a short description of a song into the bytes of an XM file in memory. BuildFixtureXm
 * appends the header, the order table, the packed patterns and the instruments with their samples
 * to one vector, from front to back. The Put helpers append little-endian numbers and fixed-width
 * text, so the order of the calls is the file's layout, and one call more or less shifts
 * everything after it. Values are written unchecked, so the caller keeps the song within the
 * format's limits.
 */
#pragma once
// Hand-made XM files for the tests: a few rows of known notes on a short looped square wave.
#include <cstdint>
#include <string>
#include <vector>

// Zero means absent for both fields, and an absent field takes no byte in the packed pattern.
struct FixtureCell {
    std::uint8_t note = 0;        // 0 none, 1..96, 97 key-off
    std::uint8_t instrument = 0;  // as stored in the file
};

struct FixtureSong {
    std::string name = "fixture";
    int channels = 4;
    std::vector<std::uint8_t> orders;
    // A row may list fewer cells than there are channels; the rest are written as empty cells.
    // Patterns may differ in their number of rows.
    std::vector<std::vector<std::vector<FixtureCell>>> patterns;  // [pattern][row][channel]
    int instruments = 2;
};

inline void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Writes exactly n bytes: longer text is cut and shorter text is filled with zeros.
inline void PutText(std::vector<std::uint8_t>& out, const std::string& s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

inline std::vector<std::uint8_t> BuildFixtureXm(const FixtureSong& song) {
    std::vector<std::uint8_t> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, song.name, 20);
    out.push_back(0x1A);
    PutText(out, "fixture", 20);
    Put16(out, 0x0104);
    // Counted from this field on: 4 bytes here, eight 16-bit fields and the 256-byte order table
    // make 276.
    Put32(out, 276);
    Put16(out, static_cast<unsigned>(song.orders.size()));
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(song.channels));
    Put16(out, static_cast<unsigned>(song.patterns.size()));
    Put16(out, static_cast<unsigned>(song.instruments));
    Put16(out, 0);
    Put16(out, 6);
    Put16(out, 125);
    for (int i = 0; i < 256; ++i) out.push_back(i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);

    for (const auto& rows : song.patterns) {
        std::vector<std::uint8_t> packed;
        for (const auto& row : rows) {
            for (int c = 0; c < song.channels; ++c) {
                const FixtureCell cell = c < static_cast<int>(row.size()) ? row[c] : FixtureCell{};
                // The high bit marks a packed cell and the low bits say which bytes follow. Note
                // 49 with instrument 1 becomes 81|02 = 83 31 01, and an empty cell is the single
                // byte 80.
                std::uint8_t flags = 0x80;
                if (cell.note) flags |= 0x01;
                if (cell.instrument) flags |= 0x02;
                packed.push_back(flags);
                if (cell.note) packed.push_back(cell.note);
                if (cell.instrument) packed.push_back(cell.instrument);
            }
        }
        Put32(out, 9);
        out.push_back(0);
        Put16(out, static_cast<unsigned>(rows.size()));
        Put16(out, static_cast<unsigned>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    for (int i = 0; i < song.instruments; ++i) {
        // The size runs up to the first sample header, so it must change with any field added
        // before that: 29 + 4 + 96 + 96 + 14 + 2 + 22 = 263.
        Put32(out, 263);
        PutText(out, "square", 22);
        out.push_back(0);
        Put16(out, 1);
        Put32(out, 40);
        // The sample for each of the 96 notes: all of them use the first one.
        for (int k = 0; k < 96; ++k) out.push_back(0);
        for (int k = 0; k < 96; ++k) out.push_back(0);  // both envelopes, unused
        for (int k = 0; k < 14; ++k) out.push_back(0);  // envelope counts, points, types, vibrato
        Put16(out, 0);                                  // fadeout
        for (int k = 0; k < 22; ++k) out.push_back(0);
        // One 8-bit sample: 32 frames of square wave, looped.
        Put32(out, 32);
        Put32(out, 0);
        Put32(out, 32);
        out.push_back(48);
        out.push_back(0);
        out.push_back(1);
        out.push_back(128);
        out.push_back(0);
        out.push_back(0);
        PutText(out, "square", 22);
        // The data is stored as differences starting from 0, so this is reset for each instrument.
        // The bytes are 60, fifteen zeros, -120 (0x88), fifteen zeros.
        std::int8_t previous = 0;
        for (int k = 0; k < 32; ++k) {
            const std::int8_t v = k < 16 ? 60 : -60;
            out.push_back(static_cast<std::uint8_t>(v - previous));
            previous = v;
        }
    }
    return out;
}
