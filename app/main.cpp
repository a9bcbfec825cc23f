// THE VARNHOLTQUILLMERE, issue 40: the program on the SDL2 backends.
#include <csignal>

#include "app/program.h"
#include "display/display.h"
#include "display/sdl_display.h"
#include "music/module_player.h"
#include "music/sdl_output.h"
#include "sid/sdl_output.h"

namespace {
void OnSignal(int) { RequestDisplayClose(); }
}  // namespace

int main() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    SelectDisplayBackend(&SdlDisplayBackend());
    UseSdlAudioForSid();
    UseSdlAudioForModules();
    return RunProgram();
}
