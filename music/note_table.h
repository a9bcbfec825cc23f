#pragma once
// The pattern entries of an XM module, unpacked once at load so the spectrum analyser can look up
// the note of any channel at any order and row without touching the player.
#include <cstdint>
#include <vector>

struct NoteTable {
    int channels = 0;
    std::vector<std::uint8_t> orders;  // pattern number per order position
    struct Pattern {
        int rows = 0;
        std::vector<std::uint16_t> cells;  // rows × channels: instrument << 8 | note
    };
    std::vector<Pattern> patterns;
};

// Low byte: 0 none, 1..96 the note, 255 key-off; high byte: instrument 1..128, 0 none.
inline constexpr std::uint16_t kNoteKeyOff = 255;

// The XM files the program plays: the "Extended Module: " id, version 1.04 and the 276-byte
// header (the order table in full), all inside the data.
inline constexpr std::int32_t kXmHeaderSize = 276;
bool IsXmModule(const unsigned char* data, std::int32_t length);

// Reads the order table and patterns of an XM file. Damaged pattern data ends that pattern's
// entries; returns false when the header itself is not one IsXmModule accepts or its counts
// are out of range.
bool ReadNoteTable(const unsigned char* data, std::int32_t length, NoteTable* table);

// The entry at (order, row, channel); 0 for anything outside the module.
std::uint16_t NoteTableEntry(const NoteTable& table, int order, int row, int channel);
