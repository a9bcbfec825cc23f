/*
 * Measures the length of one pass with a throwaway libxmp context, then records the player over
 * that span and returns a trimmed copy, switching the shared virtual clock and recording on and
 * off around it.
 */
#pragma once
// One whole pass of a built-in module, played through the program's own module player on the
// virtual clock: interleaved stereo at 44.1 kHz.
#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/assets.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "music/virtual_output.h"

inline std::vector<std::int16_t> RenderModulePass(int k) {
    const Blob b = ModuleImage(k);
    xmp_context c = xmp_create_context();
    xmp_load_module_from_memory(c, b.data, static_cast<long>(b.size));
    xmp_start_player(c, 44100, 0);
    xmp_frame_info fi;
    xmp_get_frame_info(c, &fi);
    // total_time is in milliseconds.
    const double seconds = fi.total_time / 1000.0;
    xmp_end_player(c);
    xmp_release_module(c);
    xmp_free_context(c);

    UseVirtualClock(true);
    SetVirtualAudioRecording(true);
    UseVirtualAudioForModules();
    PlayModule(k);
    // Whole display frames can overshoot the end: 10.125 s takes 608 steps, about 10.133 s, and
    // the cut below keeps 446512 frames.
    for (double t = 0; t < seconds; t += 1.0 / 60) AdvanceVirtualClock(1.0 / 60);
    ModuleStop();
    ModuleFree();
    std::int64_t frames = 0;
    const std::int16_t* pcm = VirtualAudioRecording(&frames);
    frames = std::min<std::int64_t>(frames, static_cast<std::int64_t>(seconds * 44100));
    // Two samples per frame, copied out while the recording that pcm points into is still on.
    std::vector<std::int16_t> out(pcm, pcm + frames * 2);
    SetVirtualAudioRecording(false);
    UseVirtualClock(false);
    return out;
}
