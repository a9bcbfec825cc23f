// Fuzz target: a module of any bytes goes through ModuleLoad; when it loads, the first two bytes
// choose a sequence of play, stop, play again, mute, mixing and note queries. Oracle: libxmp's own
// account of the module, on a context of the target's that plays the same frames in step with
// the player: what ModuleNoteAt reports is libxmp's pattern data at the order and row libxmp's
// frame info gives for the audible frame, and while nothing plays every channel reads 0.
#include <xmp.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/runtime.h"
#include "music/module_player.h"

namespace {
bool OpenSilently() { return true; }
void CloseSilently() {}
const ModuleOutput kNoDevice = {OpenSilently, CloseSilently};
std::int16_t block[2 * 2048];
constexpr int kAudibleLag = 1024;  // frames, as a device buffer holds them

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

unsigned Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | static_cast<std::uint32_t>(Le16(p + 2)) << 16; }

struct Tick {
    std::int64_t start;  // first frame
    int order, row;
};

// The module on libxmp alone: the ticks it has played and where each began.
struct Reference {
    xmp_context context = xmp_create_context();
    xmp_module_info info{};
    std::vector<Tick> ticks;
    std::int64_t frames = 0;
    bool started = false;
    bool ended = false;

    ~Reference() {
        End();
        if (info.mod) xmp_release_module(context);
        xmp_free_context(context);
    }
    bool Load(const std::uint8_t* data, std::size_t size) {
        if (xmp_load_module_from_memory(context, data, static_cast<long>(size)) != 0) return false;
        xmp_get_module_info(context, &info);
        return info.mod != nullptr;
    }
    void Start() {
        End();
        Check(xmp_start_player(context, kAudioRate, 0) == 0);
        started = true;
        ticks.clear();
        frames = 0;
        ended = false;
    }
    void End() {
        if (started) xmp_end_player(context);
        started = false;
    }
    // Plays on until the frame before `frame` has been mixed, or the song ends.
    void MixTo(std::int64_t frame) {
        while (!ended && frames < frame) {
            xmp_frame_info f;
            if (xmp_play_frame(context) != 0) {
                ended = true;
                break;
            }
            xmp_get_frame_info(context, &f);
            if (f.buffer_size < 4) {
                ended = true;
                break;
            }
            ticks.push_back(Tick{frames, f.pos, f.row});
            frames += f.buffer_size / 4;
        }
    }
    // The order and row playing at `frame`; the song's start before the first tick.
    Tick At(std::int64_t frame) const {
        for (auto t = ticks.rbegin(); t != ticks.rend(); ++t)
            if (t->start <= frame) return *t;
        return Tick{0, 0, 0};
    }
    // The channel's event at the order and row, in ModuleNoteAt's terms: libxmp keeps notes an
    // octave up (1..96 as 13..108), and a key-off as XMP_KEY_OFF, or XMP_KEY_FADE when the entry
    // names an instrument.
    std::uint16_t Entry(const Tick& at, int channel) const {
        const xmp_module& mod = *info.mod;
        if (at.order < 0 || at.order >= mod.len || channel < 0 || channel >= mod.chn) return 0;
        const int pattern = mod.xxo[at.order];
        if (pattern >= mod.pat || !mod.xxp[pattern] || at.row >= mod.xxp[pattern]->rows) return 0;
        const xmp_track* track = mod.xxt[mod.xxp[pattern]->index[channel]];
        if (!track || at.row >= track->rows) return 0;
        const xmp_event& e = track->event[at.row];
        const bool off = e.note == XMP_KEY_OFF || e.note == XMP_KEY_FADE;  // 97 without and with instrument
        const unsigned note = off ? 255u : (e.note >= 13 && e.note <= 108 ? e.note - 12u : 0u);
        const unsigned instrument = e.ins >= 1 && e.ins <= 128 ? e.ins : 0u;
        return static_cast<std::uint16_t>(instrument << 8 | note);
    }
};

bool Silent(int channels) {
    for (int ch = -1; ch <= channels; ++ch)
        if (ModuleNoteAt(ch) != 0) return false;
    return true;
}

void CheckHeard(const Reference& reference, std::int64_t audibleFrame) {
    const Tick at = reference.At(audibleFrame);
    const int channels = reference.info.mod->chn;
    for (int ch = 0; ch < channels; ++ch) Check(ModuleNoteAt(ch) == reference.Entry(at, ch));
    Check(ModuleNoteAt(-1) == 0 && ModuleNoteAt(channels) == 0);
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
    Reference reference;
    Check(reference.Load(data, size));  // what the player loaded, libxmp loads from memory too
    const int channels = ModuleChannels();
    Check(channels == reference.info.mod->chn);
    Check(Silent(channels));  // loaded, not playing

    // The script: bits of the module name, which the player never reads.
    std::uint32_t script = Le32(data + 17) ^ Le32(data + 21) << 3;
    bool playing = false;
    std::int64_t mixed = 0;
    std::int64_t audible = -1;  // nothing audible yet: the song's start
    for (int step = 0; step < 12; ++step, script >>= 2) {
        switch (script & 3) {
        case 0:  // play, or play again from the top
        case 3:
            ModulePlay();
            reference.Start();
            playing = true;
            mixed = 0;
            audible = -1;
            break;
        case 1:  // stop, as Mute does
            ModuleStop();
            playing = false;
            break;
        case 2:  // some of the song, as the device pulls it
            if (!playing) break;
            for (int b = 0; b < 8; ++b) {
                const int frames = 1024 + (step & 1) * 1024;
                MixModuleBlock(block, frames, kAudibleLag);
                audible = mixed - kAudibleLag;
                mixed += frames;
                reference.MixTo(mixed);
            }
            break;
        }
        if (playing) {
            CheckHeard(reference, audible);
        } else {
            Check(Silent(channels));
        }
    }
    ModuleFree();
    Check(ModuleChannels() == 0 && Silent(channels));
    return 0;
}
