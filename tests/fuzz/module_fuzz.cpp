// Fuzz target: a module of any bytes goes through ModuleLoad; when it loads, the first two bytes
// choose a sequence of play, stop, play again, mute, mixing and note queries. Oracle: what
// ModuleNoteAt reports is always a row of the module's own pattern data, read here by a walk of
// the XM format independent of the player's; right after a start it is the song's first row,
// and while nothing plays every channel reads 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "display/runtime.h"
#include "music/module_player.h"

namespace {
bool OpenSilently() { return true; }
void CloseSilently() {}
const ModuleOutput kNoDevice = {OpenSilently, CloseSilently};
std::int16_t block[2 * 2048];

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

unsigned Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | static_cast<std::uint32_t>(Le16(p + 2)) << 16; }

// The module's rows as the file stores them, each a vector of channel entries (instrument << 8 |
// note, key-off as 255, out-of-range values as none). Where the packed data of a pattern breaks
// off, the rest of that pattern is empty; where the pattern headers run out, the later patterns
// have 64 empty rows. order0 is the first row the song plays.
struct Walk {
    int channels = 0;
    std::set<std::vector<std::uint16_t>> rows;
    std::vector<std::uint16_t> order0;
};

std::uint16_t Entry(unsigned note, unsigned instrument) {
    const unsigned n = note == 97 ? 255 : (note <= 96 ? note : 0);
    return static_cast<std::uint16_t>((instrument <= 128 ? instrument : 0) << 8 | n);
}

Walk WalkPatterns(const std::uint8_t* d, std::size_t size) {
    Walk w;
    const unsigned songLength = Le16(d + 64), channels = Le16(d + 68), patterns = Le16(d + 70);
    w.channels = static_cast<int>(channels);
    std::vector<std::vector<std::vector<std::uint16_t>>> cells(patterns);  // [pattern][row][channel]
    std::size_t at = 336;
    bool headersLeft = true;
    for (unsigned p = 0; p < patterns; ++p) {
        unsigned rowCount = 64;
        std::size_t packedAt = size, packedEnd = size;
        if (headersLeft && at + 9 <= size) {
            const std::uint32_t headerLength = Le32(d + at);
            const unsigned r = Le16(d + at + 5);
            if (r >= 1 && r <= 256) rowCount = r;
            const unsigned packedSize = Le16(d + at + 7);
            if (headerLength >= 9 && headerLength <= size - at) {
                packedAt = at + headerLength;
                packedEnd = packedAt + packedSize <= size ? packedAt + packedSize : size;
                at = packedAt + packedSize;
            } else {
                headersLeft = false;
            }
        } else {
            headersLeft = false;
        }
        cells[p].assign(rowCount, std::vector<std::uint16_t>(channels, 0));
        std::size_t pos = packedAt;
        for (unsigned r = 0; r < rowCount; ++r) {
            for (unsigned c = 0; c < channels; ++c) {
                if (pos >= packedEnd) goto done;
                const unsigned flags = d[pos++];
                unsigned fields[5] = {};
                unsigned present = 0x1F;  // an unpacked entry has all five fields
                int k = 0;
                if (flags & 0x80) {
                    present = flags & 0x1F;
                } else {
                    fields[0] = flags;
                    k = 1;
                }
                for (; k < 5; ++k) {
                    if (!(present & (1u << k))) continue;
                    if (pos >= packedEnd) goto done;
                    fields[k] = d[pos++];
                }
                cells[p][r][c] = Entry(fields[0], fields[1]);
            }
        }
    done:;
    }
    for (const auto& pattern : cells)
        for (const auto& row : pattern) w.rows.insert(row);
    w.rows.insert(std::vector<std::uint16_t>(channels, 0));  // an order naming no pattern
    w.order0.assign(channels, 0);
    if (songLength > 0 && d[80] < patterns) w.order0 = cells[d[80]][0];
    return w;
}

std::vector<std::uint16_t> Heard(int channels) {
    std::vector<std::uint16_t> v(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch) v[static_cast<std::size_t>(ch)] = ModuleNoteAt(ch);
    return v;
}

bool Silent(int channels) {
    for (int ch = -1; ch <= channels; ++ch)
        if (ModuleNoteAt(ch) != 0) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SelectModuleOutput(&kNoDevice);
    if (size > 0x7FFFFFFF) return 0;
    if (!ModuleLoad(data, static_cast<std::int32_t>(size))) {
        Check(ModuleChannels() == 0);
        Check(Silent(4));
        return 0;
    }
    const Walk walk = WalkPatterns(data, size);
    const int channels = ModuleChannels();
    Check(channels == walk.channels);
    Check(Silent(channels));  // loaded, not playing

    // The script: bits of the module name, which the player never reads.
    std::uint32_t script = Le32(data + 17) ^ Le32(data + 21) << 3;
    bool playing = false;
    for (int step = 0; step < 12; ++step, script >>= 2) {
        switch (script & 3) {
        case 0:  // play, or play again from the top
        case 3:
            ModulePlay();
            playing = true;
            Check(Heard(channels) == walk.order0);
            break;
        case 1:  // stop, as Mute does
            ModuleStop();
            playing = false;
            break;
        case 2:  // some of the song, as the device pulls it
            if (playing)
                for (int b = 0; b < 8; ++b) MixModuleBlock(block, 1024 + (step & 1) * 1024, 1024);
            break;
        }
        if (playing) {
            Check(walk.rows.count(Heard(channels)) == 1);
            Check(ModuleNoteAt(-1) == 0 && ModuleNoteAt(channels) == 0);
        } else {
            Check(Silent(channels));
        }
    }
    ModuleFree();
    Check(ModuleChannels() == 0 && Silent(channels));
    return 0;
}
