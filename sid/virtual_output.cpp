// The SID stream on the virtual clock: as virtual time passes, the stream's samples are pulled on
// the calling thread, waiting for a refill where one is due, and added to both channels.
#include "sid/virtual_output.h"

#include <algorithm>

#include "display/runtime.h"
#include "sid/wave_stream.h"

namespace {
void AddStreamFrames(std::int32_t* mix, int frames) {
    std::int16_t chunk[1024];
    while (frames > 0) {
        const int n = std::min(frames, 1024);
        PullStreamSamples(chunk, n, true);
        for (int i = 0; i < n; ++i) {
            mix[2 * i] += chunk[i];
            mix[2 * i + 1] += chunk[i];
        }
        mix += 2 * n;
        frames -= n;
    }
}

bool OpenVirtual() {
    SetVirtualAudioSource(kSidAudioSlot, AddStreamFrames);
    return true;
}
void CloseVirtual() { SetVirtualAudioSource(kSidAudioSlot, nullptr); }

const AudioOutput kVirtualOutput{OpenVirtual, CloseVirtual};
}  // namespace

void UseVirtualAudioForSid() { SelectStreamOutput(&kVirtualOutput); }
