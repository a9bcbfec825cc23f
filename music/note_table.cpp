/*
 * Unpacks the patterns of an XM file into a flat grid of 16-bit cells, so that a later lookup is
 * plain indexing. ReadNoteTable lets IsXmModule vet the header first, then walks the patterns one
 * after another and has Cell pack each note and instrument. NoteTableEntry goes from order to
 * pattern to cell and answers 0 wherever a step leaves the table.
 */
#include "music/note_table.h"

#include <cstring>

namespace {
std::uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// The top byte is cast before the shift, since as an int it could be shifted into the sign bit.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Cell(unsigned note, unsigned instrument) {
    unsigned n = 0;
    if (note >= 1 && note <= 96) n = note;
    // libxmp keeps notes an octave up in a byte, so 117 and 119 land on its key-off and key-fade
    // and play as 97 does.
    else if (note == 97 || note == 117 || note == 119) n = kNoteKeyOff;
    // An instrument outside 1..128 counts as none, but the note stays: note 49 with instrument 5
    // gives 0x0531, with instrument 200 gives 0x0031.
    const unsigned i = (instrument >= 1 && instrument <= 128) ? instrument : 0;
    return static_cast<std::uint16_t>(i << 8 | n);
}
}  // namespace

bool IsXmModule(const unsigned char* data, std::int32_t length) {
    // At least 336 bytes are needed, which covers every fixed header field read here and in
    // ReadNoteTable. A negative length fails as well.
    if (!data || length < 60 + kXmHeaderSize) return false;
    return std::memcmp(data, "Extended Module: ", 17) == 0 && Le16(data + 58) == 0x0104 &&
           Le32(data + 60) == static_cast<std::uint32_t>(kXmHeaderSize);
}

bool ReadNoteTable(const unsigned char* data, std::int32_t length, NoteTable* table) {
    *table = NoteTable{};
    if (!IsXmModule(data, length)) return false;
    const std::size_t size = static_cast<std::size_t>(length);
    const std::uint32_t headerSize = kXmHeaderSize;
    const unsigned songLength = Le16(data + 64);
    const unsigned channels = Le16(data + 68);
    const unsigned patternCount = Le16(data + 70);
    // The 256-entry order limit keeps the copy below inside the header, as 80 + 256 is exactly
    // 336.
    if (channels == 0 || channels > 64 || songLength > 256 || patternCount > 256) return false;

    table->channels = static_cast<int>(channels);
    table->orders.assign(data + 80, data + 80 + songLength);
    table->patterns.resize(patternCount);

    std::size_t at = 60 + static_cast<std::size_t>(headerSize);
    for (unsigned p = 0; p < patternCount; ++p) {
        // Patterns from here on keep 0 rows, so lookups in them give 0.
        if (at + 9 > size) break;
        const std::uint32_t patternHeader = Le32(data + at);
        const unsigned rows = Le16(data + at + 5);
        const unsigned packedSize = Le16(data + at + 7);
        NoteTable::Pattern& pattern = table->patterns[p];
        // A pattern of 0 rows plays 256 in libxmp, and the table follows what plays.
        pattern.rows = rows == 0 ? 256 : rows <= 256 ? static_cast<int>(rows) : 64;
        pattern.cells.assign(static_cast<std::size_t>(pattern.rows) * channels, 0);
        // The cells are already sized and zeroed, so this pattern reads as empty rows.
        if (patternHeader < 9 || patternHeader > size - at) break;

        std::size_t pos = at + patternHeader;
        const std::size_t end = pos + packedSize <= size ? pos + packedSize : size;
        auto next = [&](unsigned* value) {
            if (pos >= end) return false;
            *value = data[pos++];
            return true;
        };
        bool intact = true;
        for (std::size_t c = 0; c < pattern.cells.size() && intact && pos < end; ++c) {
            unsigned first = 0, note = 0, instrument = 0, skip = 0;
            intact = next(&first);
            // With the high bit set, the low five bits say which of the five fields follow: 0x83,
            // 49, 5 is a note and an instrument, and a lone 0x80 is an empty cell. Otherwise the
            // byte is the note itself and the other four fields all follow.
            if (first & 0x80) {
                if (intact && (first & 0x01)) intact = next(&note);
                if (intact && (first & 0x02)) intact = next(&instrument);
                unsigned rest = ((first >> 2) & 1) + ((first >> 3) & 1) + ((first >> 4) & 1);
                while (intact && rest--) intact = next(&skip);
            } else {
                note = first;
                intact = intact && next(&instrument) && next(&skip) && next(&skip) && next(&skip);
            }
            if (intact) pattern.cells[c] = Cell(note, instrument);
        }
        // Steps by the stated sizes, not by what was unpacked, so a damaged pattern does not shift
        // the ones after it.
        at += patternHeader + static_cast<std::size_t>(packedSize);
    }
    return true;
}

std::uint16_t NoteTableEntry(const NoteTable& table, int order, int row, int channel) {
    if (order < 0 || order >= static_cast<int>(table.orders.size())) return 0;
    if (channel < 0 || channel >= table.channels) return 0;
    const unsigned p = table.orders[static_cast<std::size_t>(order)];
    // The order table may name a pattern the file does not hold.
    if (p >= table.patterns.size()) return 0;
    const NoteTable::Pattern& pattern = table.patterns[p];
    if (row < 0 || row >= pattern.rows) return 0;
    return pattern.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(table.channels) +
                         static_cast<std::size_t>(channel)];
}
