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

void StartSidPlayback(const std::uint8_t* image, std::size_t size, std::uint8_t song, std::int16_t heard) {
    PrepareSidTune(sidMachine, image, size, song);
    // The new tune's coupling starts from what the listener heard last, not from the old tune's
    // unheard render-ahead, so that it joins the fade without a step.
    CarryHeardLevel(sidMachine, heard);
    OpenAndQueueStream(RenderSidFrame);  // without a device the tune stays silent; its output said why
}

void ResumeSidPlayback() { ResumeStream(); }

void SelectSidTune(int k) {
    const bool known = k >= 1 && k <= kSidTuneCount && sidTuneTable[k].image && sidTuneTable[k].size > 0;
    if (!known) {
        StopSidTune();  // out of range, or not in the build: nothing plays
        return;
    }
    // A switch keeps the output going: it plays on what the old tune had queued until the new
    // one is queued, then fades from the sample it has reached into the new tune.
    const std::int16_t heard = HandOverStream();
    const SidTuneEntry& entry = sidTuneTable[k];
    StartSidPlayback(entry.image, entry.size, entry.song, heard);
    ResumeSidPlayback();
}

void StopSidTune() { StopStream(); }

long SidUnderruns() { return StreamUnderruns(); }
