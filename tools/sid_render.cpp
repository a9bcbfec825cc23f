// vqm-sidrender FILE.sid SECONDS OUT.wav: plays a PSID file's first song through the player's own
// 6502 and SID synthesis, exactly as the intro does (50 play calls a second), into a mono WAV.
// Every failure is one line on stderr and exit code 2.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/image_io.h"
#include "sid/sid_machine.h"

namespace {
constexpr double kMaxSeconds = 3600;

int Fail(const std::string& message) {
    std::fprintf(stderr, "vqm-sidrender: %s\n", message.c_str());
    return 2;
}

// Reads a file, but no more of it than the largest PSID image and one byte, so that a device or
// a huge file is judged too large instead of read without end; on failure says why.
bool ReadImage(const char* path, std::vector<std::uint8_t>* bytes, std::string* why) {
    struct stat info {};
    if (stat(path, &info) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *why = "it is a directory";
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        *why = std::strerror(errno);
        return false;
    }
    bytes->resize(kPsidLargestImage + 1);
    const std::size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    bytes->resize(got);
    if (failed) {
        *why = std::strerror(error);
        return false;
    }
    return true;
}

// The number of 50 Hz frames in SECONDS, or 0 when it is not a length that gives any. Only plain
// decimal seconds count: strtod would also take "0x10", "1e3", "inf" or leading blanks.
long FramesOf(const char* text) {
    const char* p = text;
    int digits = 0, points = 0;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') ++digits;
        else if (*p == '.' && points == 0 && digits > 0 && p[1] != '\0') ++points;
        else return 0;
    }
    if (digits == 0) return 0;
    const double seconds = std::strtod(text, nullptr);
    if (!(seconds > 0) || seconds > kMaxSeconds) return 0;
    return std::lround(seconds * 50);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vqm-sidrender FILE.sid SECONDS OUT.wav\n");
        return 2;
    }
    std::vector<std::uint8_t> image;
    std::string why;
    if (!ReadImage(argv[1], &image, &why)) return Fail("cannot read " + std::string(argv[1]) + ": " + why);
    const PsidVerdict verdict = JudgePsid(image.data(), image.size());
    if (verdict != PsidVerdict::kPlayable) return Fail(std::string(argv[1]) + ": " + PsidVerdictText(verdict));
    const long frames = FramesOf(argv[2]);
    if (frames == 0) return Fail("SECONDS must be decimal seconds from 0.01 (one 50 Hz frame) to 3600");

    auto machine = std::make_unique<SidMachine>();
    PrepareSidTune(*machine, image.data(), image.size(), 0);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kSamplesPerFrame);
    for (long f = 0; f < frames; ++f) RenderFrame(*machine, samples.data() + f * kSamplesPerFrame, kSamplesPerFrame);
    errno = 0;
    if (!WriteWav(argv[3], samples.data(), static_cast<std::int64_t>(samples.size()), 1, kAudioRate))
        return Fail("cannot write " + std::string(argv[3]) + ": " + (errno ? std::strerror(errno) : "write failed"));
    std::printf("load %04X init %04X play %04X, %ld frames\n", machine->loadAddress, machine->initAddress,
                machine->playAddress, frames);
    return 0;
}
