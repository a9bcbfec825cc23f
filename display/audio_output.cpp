/*
 * Prints one notice per process: the atomic exchange lets only the first caller through, on any
 * thread.
 */
#include "display/audio_output.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> reported{false};
}  // namespace

void ReportNoAudioDevice(const char* why) {
    if (reported.exchange(true)) return;
    std::fprintf(stderr, "varnholtquillmere: no audio device, the music is silent (%s)\n", why ? why : "");
}
