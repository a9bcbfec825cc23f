/*
 * Runs the whole program on a null display with scripted input, and keeps the frames and sound it
 * produces. RunSession parses the script, opens the WAV file, puts the clock, input, display and
 * audio in place, and only then calls RunProgram. During the run SaveFrame and StreamAudio are
 * called back; they take no context, so their counts and failure flags live in file-level
 * variables, which allows one session at a time.
 */
#include "app/session.h"

#include <cstdio>
#include <vector>

#include "app/program.h"
#include "display/display.h"
#include "display/image_io.h"
#include "display/input.h"
#include "display/null_display.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "music/virtual_output.h"
#include "sid/sdl_output.h"
#include "sid/virtual_output.h"

namespace {
std::string saveDir;
int saved = 0;
// A failed save does not stop the run; RunSession reports it at the end.
bool saveFailed = false;

void SaveFrame(const std::string& name, const std::uint32_t* pixels, int w, int h) {
    if (saveDir.empty()) return;
    if (WritePng(saveDir + "/" + name + ".png", pixels, w, h)) ++saved;
    else saveFailed = true;
}

// audio.wav is written as the session runs, so a long run holds none of its sound; the two
// sizes in the header are filled in when it ends.
constexpr int kChannels = 2;
// Null outside a session and when there is no output folder.
std::FILE* wav = nullptr;
std::int64_t audioFrames = 0;
bool wavFailed = false;
std::vector<unsigned char> wavBytes;

// Lowest byte first whatever the machine's own order: 0x1234 in 2 bytes becomes 0x34, 0x12.
void PutLe(unsigned char* at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Called with 0 before any sound, which leaves the file position just behind the header for the
// samples, and again with the true count at the end.
void WriteWavHeader(std::int64_t frames) {
    const std::vector<unsigned char> h = WavHeader(frames, kChannels, kAudioRate);
    if (std::fseek(wav, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), wav) != h.size()) wavFailed = true;
}

void StreamAudio(const std::int16_t* samples, int frames) {
    // Counted even without a file, since audioSeconds is worked out from it.
    audioFrames += frames;
    if (!wav) return;
    // Two bytes per sample and one sample per channel: 100 frames make 200 samples and 400 bytes.
    wavBytes.resize(static_cast<std::size_t>(frames) * kChannels * 2);
    for (std::size_t i = 0; i < wavBytes.size() / 2; ++i)
        PutLe(&wavBytes[i * 2], static_cast<std::uint16_t>(samples[i]), 2);
    if (std::fwrite(wavBytes.data(), 1, wavBytes.size(), wav) != wavBytes.size()) wavFailed = true;
}

bool CloseWav() {
    if (!wav) return true;
    WriteWavHeader(audioFrames);
    // fclose writes out what is still buffered, so its failure means lost sound and counts as one.
    const bool closed = std::fclose(wav) == 0;
    wav = nullptr;
    return closed && !wavFailed;
}
}  // namespace

bool RunSession(const std::string& script, const std::string& outDir, SessionResult* result, std::string* error,
                const NullDisplayOptions& options, SessionAudio audioOut) {
    std::vector<ScriptEvent> events;
    // Parsed before any file is opened, so a bad script leaves an earlier audio.wav as it was.
    if (!ParseSessionScript(script, &events, error)) return false;
    saveDir = outDir;
    saved = 0;
    saveFailed = false;
    audioFrames = 0;
    wavFailed = false;
    const std::string wavPath = outDir + "/audio.wav";
    if (!outDir.empty()) {
        wav = std::fopen(wavPath.c_str(), "wb");
        if (!wav) {
            if (error) *error = "cannot write " + wavPath;
            return false;
        }
        WriteWavHeader(0);
    }

    // Must precede RunProgram, which seeds its random numbers from CurrentTime.
    UseVirtualClock(true);
    ResetRandom();
    ResetInput();
    SetVirtualAudioSink(StreamAudio);
    SelectDisplayBackend(&NullDisplayBackend());
    ConfigureNullDisplay(events, options);
    SetNullDisplayFrameSaver(SaveFrame);
    if (audioOut == SessionAudio::Device) {
        UseSdlAudioForSid();
        UseSdlAudioForModules();
    } else {
        UseVirtualAudioForSid();
        UseVirtualAudioForModules();
    }

    // A nonzero exit code is only recorded; the return value tells of script and file failures.
    result->exitCode = RunProgram();
    result->framesPresented = NullDisplayFramesPresented();
    result->framesSaved = saved;
    result->audioSeconds = static_cast<double>(audioFrames) / kAudioRate;

    bool ok = true;
    if (!CloseWav()) {
        if (error) *error = "cannot write " + wavPath;
        ok = false;
    }
    // When both kinds of file failed, this reason replaces the one about the sound.
    if (saveFailed) {
        if (error) *error = "cannot write a frame into " + outDir;
        ok = false;
    }
    SetNullDisplayFrameSaver(nullptr);
    SetVirtualAudioSink(nullptr);
    UseVirtualClock(false);
    return ok;
}
