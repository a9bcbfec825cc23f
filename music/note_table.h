#pragma once
// The pattern entries of an XM module, unpacked once at load so the spectrum analyser can look up
// the note of any channel at any order and row without touching the player.
#include <cstdint>
#include <vector>

struct NoteTable {
    int channels = 0;
    std::vector<std::uint8_t> orders;   // pattern number per order position
    struct Pattern {
        int rows = 0;
        std::vector<std::uint16_t> cells;  // rows × channels: instrument << 8 | note
    };
    std::vector<Pattern> patterns;
};

// Low byte: 0 none, 1..96 the note, 255 key-off; high byte: instrument 1..128, 0 none.
inline constexpr std::uint16_t kNoteKeyOff = 255;

// Reads the order table and patterns of an XM file (version 1.04). Damaged pattern data ends
// that pattern's entries; returns false when the header itself is not an XM header.
bool ReadNoteTable(const unsigned char* data, std::int32_t length, NoteTable* table);

// The entry at (order, row, channel); 0 for anything outside the module.
std::uint16_t NoteTableEntry(const NoteTable& table, int order, int row, int channel);
