#pragma once
// The shape of a sound output as a player sees it: a backend that, once open, pulls the player's
// samples on its own thread (a device's callback) or on the virtual clock's.
struct AudioOutput {
    bool (*open)();   // start pulling; false when no device could be opened
    void (*close)();  // stop pulling; no pull runs once it returns
};

// Says on stderr, once per run, that no audio device opened and the program runs silent. Both
// players' devices call it, so a machine without sound gets one line, not one per player.
void ReportNoAudioDevice(const char* why);
