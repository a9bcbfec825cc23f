// Fuzz target: a module of any bytes is loaded through the memory-file callbacks, and when it
// loads, one second of it is mixed.
#include <cstddef>
#include <cstdint>

#include "display/runtime.h"
#include "music/module_output.h"
#include "music/module_player.h"

namespace {
bool OpenSilently() { return true; }
void CloseSilently() {}
const ModuleOutput kNoDevice = {OpenSilently, CloseSilently};
std::int16_t block[2 * 1024];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SelectModuleOutput(&kNoDevice);
    if (size > 0x7FFFFFFF) return 0;
    if (ModuleLoad(data, static_cast<std::int32_t>(size))) {
        ModulePlay();
        for (int done = 0; done < kAudioRate; done += 1024) MixModuleBlock(block, 1024, 0);
        for (int ch = 0; ch < ModuleChannels(); ++ch) ModuleNoteAt(ch);
    }
    ModuleStop();
    ModuleFree();
    return 0;
}
