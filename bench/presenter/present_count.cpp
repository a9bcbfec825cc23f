// Preloaded into a process (LD_PRELOAD), counts its SDL_RenderPresent calls and the process's CPU
// time between them, so that the speed script can measure the real program unchanged.
//   VQM_COUNT_AFTER   seconds after the first present before counting starts (default 0)
//   VQM_COUNT_OUT     file for the one-line report at exit (default stderr)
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

    ~Count() {
        if (counted < 2) return;
        const char* path = std::getenv("VQM_COUNT_OUT");
        FILE* out = path ? std::fopen(path, "w") : stderr;
        if (!out) return;
        const long frames = counted - 1;
        std::fprintf(out, "presents %ld seconds %.3f fps %.2f cpu_ms_per_frame %.3f renderer %s vsync %d\n", frames,
                     lastWall - startWall, frames / (lastWall - startWall), 1000 * (lastCpu - startCpu) / frames,
                     renderer, vsync ? 1 : 0);
        if (out != stderr) std::fclose(out);
    }
} count;
}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* r) {
    static const PresentFn real = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static const double after = std::getenv("VQM_COUNT_AFTER") ? std::atof(std::getenv("VQM_COUNT_AFTER")) : 0;
    real(r);
    const double now = Now();
    if (count.first < 0) {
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
