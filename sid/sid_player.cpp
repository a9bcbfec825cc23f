#include "sid/sid_player.h"

#include "content/assets.h"
#include "sid/wave_stream.h"

SidTuneEntry sidTuneTable[kSidTuneCount + 1] = {};
SidMachine sidMachine;

namespace {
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
    OpenAndQueueStream(RenderSidFrame);  // without a device the tune stays silent; its output said why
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

long SidUnderruns() { return StreamUnderruns(); }
