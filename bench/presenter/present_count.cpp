// Preloaded into a process (LD_PRELOAD), counts its SDL_RenderPresent calls and the process's CPU
// time between them, so that the speed script can measure the real program unchanged. It also
// reports when the first frame was presented, when the first after the audio device opened was
// (the program's first intro frame), and the peak resident memory.
//   VQM_COUNT_AFTER   seconds after the first present before counting starts (default 0)
//   VQM_COUNT_OUT     file for the one-line report at exit (default stderr)
//   VQM_COUNT_T0      the process's start as seconds of the realtime clock (date +%s.%N), from
//                     which the first frames are timed
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using PresentFn = void (*)(SDL_Renderer*);

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
double WallNow() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Count {
    double first = -1;
    long counted = 0;
    double startWall = 0, startCpu = 0, lastWall = 0, lastCpu = 0;
    char renderer[64] = "?";
    bool vsync = false;
    double firstFrame = -1;  // seconds from VQM_COUNT_T0
    bool audioOpened = false;
    double introFrame = -1;

    ~Count() {
        if (counted < 2) return;
        const char* path = std::getenv("VQM_COUNT_OUT");
        FILE* out = path ? std::fopen(path, "w") : stderr;
        if (!out) return;
        const long frames = counted - 1;
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::fprintf(out,
                     "presents %ld seconds %.3f fps %.2f cpu_ms_per_frame %.3f renderer %s vsync %d first_frame_s %.3f "
                     "intro_frame_s %.3f max_rss_mb %.1f\n",
                     frames, lastWall - startWall, frames / (lastWall - startWall),
                     1000 * (lastCpu - startCpu) / frames, renderer, vsync ? 1 : 0, firstFrame, introFrame,
                     u.ru_maxrss / 1024.0);
        if (out != stderr) std::fclose(out);
    }
} count;
}  // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowed_changes) {
    using OpenFn = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static const OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    count.audioOpened = true;
    return real(device, iscapture, desired, obtained, allowed_changes);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* r) {
    static const PresentFn real = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static const double after = std::getenv("VQM_COUNT_AFTER") ? std::atof(std::getenv("VQM_COUNT_AFTER")) : 0;
    real(r);
    const double now = Now();
    static const double t0 = std::getenv("VQM_COUNT_T0") ? std::atof(std::getenv("VQM_COUNT_T0")) : WallNow();
    if (count.audioOpened && count.introFrame < 0) count.introFrame = WallNow() - t0;
    if (count.first < 0) {
        count.firstFrame = WallNow() - t0;
        count.first = now;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) == 0) {
            std::snprintf(count.renderer, sizeof count.renderer, "%s", info.name);
            count.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        }
    }
    if (now - count.first < after) return;
    if (count.counted == 0) {
        count.startWall = now;
        count.startCpu = CpuSeconds();
    }
    ++count.counted;
    count.lastWall = now;
    count.lastCpu = CpuSeconds();
}
