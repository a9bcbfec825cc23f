#include "app/session.h"

#include <vector>

#include "app/program.h"
#include "display/display.h"
#include "display/image_io.h"
#include "display/input.h"
#include "display/null_display.h"
#include "display/runtime.h"
#include "music/module_player.h"
#include "sid/sdl_output.h"
#include "sid/virtual_output.h"

namespace {
std::string saveDir;
int saved = 0;
bool saveFailed = false;

void SaveFrame(const std::string& name, const std::uint32_t* pixels, int w, int h) {
    if (saveDir.empty()) return;
    if (WritePng(saveDir + "/" + name + ".png", pixels, w, h)) ++saved;
    else saveFailed = true;
}
}  // namespace

bool RunSession(const std::string& script, const std::string& outDir, SessionResult* result, std::string* error,
                const NullDisplayOptions& options, SessionAudio audioOut) {
    std::vector<ScriptEvent> events;
    if (!ParseSessionScript(script, &events, error)) return false;
    saveDir = outDir;
    saved = 0;
    saveFailed = false;

    UseVirtualClock(true);
    ResetRandom();
    ResetInput();
    SetVirtualAudioRecording(true);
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

    result->exitCode = RunProgram();
    result->framesPresented = NullDisplayFramesPresented();
    result->framesSaved = saved;

    std::int64_t frames = 0;
    const std::int16_t* audio = VirtualAudioRecording(&frames);
    result->audioSeconds = static_cast<double>(frames) / kAudioRate;
    bool ok = true;
    if (!outDir.empty() && !WriteWav(outDir + "/audio.wav", audio, frames, 2, kAudioRate)) {
        if (error) *error = "cannot write " + outDir + "/audio.wav";
        ok = false;
    }
    if (saveFailed) {
        if (error) *error = "cannot write a frame into " + outDir;
        ok = false;
    }
    SetNullDisplayFrameSaver(nullptr);
    SetVirtualAudioRecording(false);
    UseVirtualClock(false);
    return ok;
}
