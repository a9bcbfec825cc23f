#include "music/module_player.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>  // xmp.h includes it inside extern "C", where its C++ templates cannot be
#endif
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "content/assets.h"
#include "display/runtime.h"
#include "music/memory_file.h"
#include "music/note_table.h"

namespace {
xmp_context context = nullptr;
bool loaded = false;
bool playing = false;  // main thread only
NoteTable notes;       // read-only while playing; its channel count is the module's
const ModuleOutput* output = nullptr;

// The audible position, published by the mixing thread: order << 16 | row.
std::atomic<std::uint32_t> audiblePosition{0};
std::atomic<long> underruns{0};

// Mixing-thread state: the tick in progress and where each recent tick began, so the position of
// a frame already handed to the device can be found again when it becomes audible.
struct TickMark {
    std::int64_t start;
    std::uint32_t position;
};
constexpr int kTickMarks = 256;  // about five seconds of ticks at BPM 125
TickMark tickMarks[kTickMarks];
std::int64_t ticksMixed = 0;
std::int64_t framesMixed = 0;
const std::int16_t* tickSamples = nullptr;
int tickFramesLeft = 0;

std::uint32_t PackPosition(int order, int row) {
    return static_cast<std::uint32_t>(std::clamp(order, 0, 0xFFFF)) << 16 |
           static_cast<std::uint32_t>(std::clamp(row, 0, 0xFFFF));
}

void ResetMixState() {
    ticksMixed = 0;
    framesMixed = 0;
    tickSamples = nullptr;
    tickFramesLeft = 0;
    audiblePosition.store(0, std::memory_order_relaxed);
}

bool NextTick() {
    if (xmp_play_frame(context) != 0) return false;
    xmp_frame_info info;
    xmp_get_frame_info(context, &info);
    if (!info.buffer || info.buffer_size < 4) return false;
    tickSamples = static_cast<const std::int16_t*>(info.buffer);
    tickFramesLeft = info.buffer_size / 4;
    tickMarks[ticksMixed % kTickMarks] = TickMark{framesMixed, PackPosition(info.pos, info.row)};
    ++ticksMixed;
    return true;
}

std::uint32_t PositionAtFrame(std::int64_t frame) {
    const std::int64_t oldest = std::max<std::int64_t>(0, ticksMixed - kTickMarks);
    for (std::int64_t t = ticksMixed - 1; t >= oldest; --t) {
        const TickMark& mark = tickMarks[t % kTickMarks];
        if (mark.start <= frame) return mark.position;
    }
    return 0;  // nothing audible yet: the song's start
}

// libxmp's stdio-like callbacks on our memory file.
unsigned long ReadCallback(void* dest, unsigned long size, unsigned long count, void* file) {
    if (size == 0 || count == 0) return 0;
    const unsigned long limit = 0x7FFFFFFFul / size;
    const unsigned long want = std::min(count, limit) * size;
    const std::int32_t got = MemoryFileRead(dest, static_cast<std::int32_t>(want), static_cast<MemoryFile*>(file));
    return static_cast<unsigned long>(got) / size;
}
int SeekCallback(void* file, long offset, int whence) {
    const long clamped = std::clamp<long>(offset, INT32_MIN, INT32_MAX);
    return MemoryFileSeek(static_cast<MemoryFile*>(file), static_cast<std::int32_t>(clamped), whence) ? 0 : -1;
}
long TellCallback(void* file) { return MemoryFileTell(static_cast<MemoryFile*>(file)); }

MemoryFile* openFile = nullptr;  // the file of a load in progress, until libxmp closes it
int CloseCallback(void* file) {
    if (file == openFile) openFile = nullptr;
    MemoryFileClose(static_cast<MemoryFile*>(file));
    return 0;
}

// libxmp's pattern entry in the table's terms: it keeps notes an octave up in a byte (1..96 as
// 13..108), and a key-off as XMP_KEY_OFF, or XMP_KEY_FADE when the entry names an instrument.
std::uint16_t PlayedCell(const xmp_event& e) {
    const bool off = e.note == XMP_KEY_OFF || e.note == XMP_KEY_FADE;
    const unsigned note = off ? kNoteKeyOff : (e.note >= 13 && e.note <= 108 ? e.note - 12u : 0u);
    const unsigned instrument = e.ins >= 1 && e.ins <= 128 ? e.ins : 0u;
    return static_cast<std::uint16_t>(instrument << 8 | note);
}

// Whether the analyser's table holds what libxmp plays: in every pattern the song names, the
// same rows with the same entries. Damaged pattern data (cut off, or with odd header lengths) is
// read one way by libxmp and another by the table; such a module is refused, not shown wrongly.
bool TableMatchesPlayer(const xmp_module& mod, const NoteTable& table) {
    bool checked[256] = {};
    for (int i = 0; i < mod.len; ++i) {
        const int p = mod.xxo[i];
        if (i >= static_cast<int>(table.orders.size()) || table.orders[static_cast<std::size_t>(i)] != p) return false;
        if (p >= mod.pat || checked[p]) continue;  // libxmp skips an order naming no pattern
        checked[p] = true;
        const xmp_pattern* pattern = mod.xxp[p];
        const bool inTable = p < static_cast<int>(table.patterns.size());
        if (inTable && pattern->rows != table.patterns[static_cast<std::size_t>(p)].rows) return false;
        for (int ch = 0; ch < mod.chn; ++ch) {
            const xmp_track* track = mod.xxt[pattern->index[ch]];
            for (int row = 0; row < pattern->rows; ++row) {
                const std::uint16_t played = row < track->rows ? PlayedCell(track->event[row]) : 0;
                if (played != NoteTableEntry(table, i, row, ch)) return false;
            }
        }
    }
    return true;
}

// Whether the song plays anything at all: a song of no orders, or of orders that name only
// patterns the file does not hold (libxmp skips those), ends at once, and every device block
// would then be an underrun. libxmp's own scan of the song is the last word.
bool Playable(const xmp_module_info& info, const NoteTable& table) {
    if (info.mod->len <= 0 || info.num_sequences < 1 || info.seq_data[0].duration <= 0) return false;
    for (const std::uint8_t pattern : table.orders)
        if (pattern < table.patterns.size()) return true;
    return false;
}
}  // namespace

void SelectModuleOutput(const ModuleOutput* o) {
    ModuleStop();
    output = o;
}

void MixModuleBlock(std::int16_t* out, int frames, int audibleLag) {
    const std::int64_t blockStart = framesMixed;
    while (frames > 0) {
        if (tickFramesLeft == 0 && !NextTick()) {
            std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
            CountModuleUnderrun();
            framesMixed += frames;
            break;
        }
        const int n = std::min(frames, tickFramesLeft);
        std::memcpy(out, tickSamples, static_cast<std::size_t>(n) * 4);
        out += n * 2;
        tickSamples += n * 2;
        tickFramesLeft -= n;
        frames -= n;
        framesMixed += n;
    }
    audiblePosition.store(PositionAtFrame(blockStart - audibleLag), std::memory_order_relaxed);
}

void CountModuleUnderrun() { underruns.fetch_add(1, std::memory_order_relaxed); }

bool ModuleBlockLate(double askedAt, double mixedAt, int frames, double drainsAt) {
    return mixedAt - askedAt > static_cast<double>(frames) / kAudioRate || askedAt > drainsAt;
}
long ModuleUnderruns() { return underruns.load(std::memory_order_relaxed); }

bool ModuleLoad(const unsigned char* data, std::int32_t length) {
    ModuleFree();
    // The program plays only XM modules; libxmp's other loaders never see a byte, so a file
    // crafted for one of them cannot reach its player.
    if (!IsXmModule(data, length)) return false;
    if (!context && !(context = xmp_create_context())) return false;
    SetMemoryFileSource(data, length);
    const xmp_callbacks callbacks{ReadCallback, SeekCallback, TellCallback, CloseCallback};
    openFile = MemoryFileOpen(nullptr);
    MemoryFile* file = openFile;
    const int result = xmp_load_module_from_callbacks(context, file, callbacks);
    // libxmp closes the file itself on most paths; free it here on the others.
    if (openFile) CloseCallback(openFile);
    if (result != 0) return false;

    xmp_module_info info;
    xmp_get_module_info(context, &info);
    if (!info.mod || !ReadNoteTable(data, length, &notes) || notes.channels != info.mod->chn ||
        !Playable(info, notes) || !TableMatchesPlayer(*info.mod, notes)) {
        // What libxmp plays and what the analyser reads must be the same channels and notes.
        xmp_release_module(context);
        notes = NoteTable{};
        return false;
    }
    loaded = true;
    return true;
}

void ModulePlay() {
    if (!loaded) return;
    ModuleStop();
    if (xmp_start_player(context, kAudioRate, 0) != 0) return;
    // Spline interpolation: the synthesised samples are often played well above their rate.
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
    ResetMixState();
    if (!output || !output->open()) {
        xmp_end_player(context);
        return;
    }
    playing = true;
}

void ModuleStop() {
    if (!playing) return;
    output->close();
    xmp_end_player(context);
    playing = false;
    audiblePosition.store(0, std::memory_order_relaxed);
}

void ModuleFree() {
    ModuleStop();
    if (loaded) xmp_release_module(context);
    loaded = false;
    notes = NoteTable{};
}

std::int32_t ModuleChannels() { return loaded ? notes.channels : 0; }

std::uint16_t ModuleNoteAt(std::int32_t channel) {
    if (!playing) return 0;
    const std::uint32_t at = audiblePosition.load(std::memory_order_relaxed);
    return NoteTableEntry(notes, static_cast<int>(at >> 16), static_cast<int>(at & 0xFFFF), channel);
}

void PlayModule(int k) {
    ModuleStop();
    ModuleFree();
    const Blob blob = ModuleImage(k);
    ModuleLoad(blob.data, static_cast<std::int32_t>(blob.size));
    ModulePlay();
}
