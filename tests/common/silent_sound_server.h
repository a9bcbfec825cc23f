#pragma once
// A PulseAudio server that takes every connection and never says a word, as a hung one does:
// what the tests point PULSE_SERVER at to show that nothing waits on the sound system.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// Listens on a socket of this process's own and returns its path, or "" when it cannot. The
// connections stay open for the process's life.
inline std::string StartSilentSoundServer() {
    const std::string path = "/tmp/vqm-silent-pulse-" + std::to_string(getpid()) + ".sock";
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0)
        return "";
    std::thread([listener] {
        std::vector<int> held;
        for (;;) {
            const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) held.push_back(c);
        }
    }).detach();
    return path;
}
