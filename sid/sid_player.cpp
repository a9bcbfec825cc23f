#include "sid/sid_player.h"

#include <cstdio>

#include "content/assets.h"
#include "sid/sid_tunes.h"
#include "sid/wave_out.h"
#include "sid/wave_stream.h"

SidTuneEntry sidTuneTable[kSidTuneCount + 1] = {};
SidMachine sidMachine;

namespace {
bool silenceReported = false;

void RenderSidFrame(std::int16_t* buffer, int n) { RenderFrame(sidMachine, buffer, n); }
}  // namespace

void InitSidPlayer() {
    for (int k = 1; k <= kSidTuneCount; ++k) {
        const Blob blob = SidTuneImage(k);
        sidTuneTable[k] = {blob.data, blob.data ? blob.size : 0, 0};
    }
}

void StartSidPlayback(const std::uint8_t* image, std::size_t size, std::uint8_t song) {
    PrepareSidTune(sidMachine, image, size, song);
    const WaveResult r = OpenAndQueueStream(RenderSidFrame);
    if (r != kWaveNoError && !silenceReported) {
        char text[256];
        WaveOutGetErrorText(r, text, sizeof(text));
        std::fprintf(stderr, "varnholtquillmere: no audio device for the intro's tunes, it runs silent: %s\n", text);
        silenceReported = true;
    }
}

void ResumeSidPlayback() { ResumeStream(); }

void SelectSidTune(int k) {
    StopSidTune();
    if (k < 1 || k > kSidTuneCount) return;
    const SidTuneEntry& entry = sidTuneTable[k];
    if (!entry.image || entry.size == 0) return;  // not in the build: nothing plays
    StartSidPlayback(entry.image, entry.size, entry.song);
    ResumeSidPlayback();
}

void StopSidTune() { StopStream(); }

void UseVirtualAudioForSid() { SelectWaveBackend(WaveBackend::Virtual); }

long SidUnderruns() { return WaveOutUnderruns(); }
