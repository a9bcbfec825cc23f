// vqm-sidrender FILE.sid SECONDS OUT.wav: plays a PSID file's first song through the player's own
// 6502 and SID synthesis, exactly as the intro does (50 play calls a second), into a mono WAV.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "display/image_io.h"
#include "sid/sid_machine.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vqm-sidrender FILE.sid SECONDS OUT.wav\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vqm-sidrender: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(seconds > 0) || seconds > 3600) {
        std::fprintf(stderr, "vqm-sidrender: SECONDS must be a number above 0 and at most 3600\n");
        return 2;
    }
    if (image.size() < kPsidHeaderBytes) {
        std::fprintf(stderr, "vqm-sidrender: %s is too short for a PSID header\n", argv[1]);
        return 2;
    }

    auto machine = std::make_unique<SidMachine>();
    PrepareSidTune(*machine, image.data(), image.size(), 0);
    const long frames = static_cast<long>(seconds * 50 + 0.5);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kSamplesPerFrame);
    for (long f = 0; f < frames; ++f) RenderFrame(*machine, samples.data() + f * kSamplesPerFrame, kSamplesPerFrame);
    if (!WriteWav(argv[3], samples.data(), static_cast<std::int64_t>(samples.size()), 1, kAudioRate)) {
        std::fprintf(stderr, "vqm-sidrender: cannot write %s\n", argv[3]);
        return 2;
    }
    std::printf("load %04X init %04X play %04X, %ld frames\n", machine->loadAddress, machine->initAddress,
                machine->playAddress, frames);
    return 0;
}
