#pragma once
// A scripted run of the program on the null display and the virtual clock.
#include <string>

#include "display/null_display.h"

struct SessionResult {
    int exitCode = 0;
    long framesPresented = 0;
    int framesSaved = 0;
    double audioSeconds = 0;
};

// Where the players' sound goes: recorded in virtual time, or to the SDL audio devices.
enum class SessionAudio { Virtual, Device };

// Runs the program with input from `script` (the format is in the README). Saved frames go to
// outDir/NAME.png and the audio to outDir/audio.wav as it plays; an empty outDir writes and keeps
// nothing. Returns false with a reason when the script cannot be parsed or a file cannot be
// written.
bool RunSession(const std::string& script, const std::string& outDir, SessionResult* result, std::string* error,
                const NullDisplayOptions& options = NullDisplayOptions{}, SessionAudio audio = SessionAudio::Virtual);
