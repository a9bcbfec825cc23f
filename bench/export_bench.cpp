// The whole web edition written out, against its limit measured in the same run: drawing the
// same pages in a loop, with no encoding and no files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/export.h"
#include "app/program.h"
#include "display/frame.h"
#include "magazine/magazine.h"

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every page of every chapter on both skins, as the export draws them.
int DrawEveryPage() {
    int pages = 0;
    for (int c = 1; c <= kChapterCount; ++c) {
        const int n = ChapterPageCount(c);
        for (int p = 0; p < n; ++p)
            for (int skin = 1; skin <= 2; ++skin, ++pages) {
                DrawChapterPage(c, p, skin);
                benchmark::DoNotOptimize(frameBuffer);
                benchmark::ClobberMemory();
            }
    }
    return pages;
}
}  // namespace

static void BM_ExportIssue(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vqm_bench_export_" + std::to_string(::getpid()));
    BuildStartUpState();
    BuildBackgrounds(0, 0, 799, 599, 0, 0);
    double render = 0, exported = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto r0 = std::chrono::steady_clock::now();
        pages = DrawEveryPage();
        render += Seconds(r0);
        // The export's progress lines would break up the report.
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        state.ResumeTiming();
        const auto e0 = std::chrono::steady_clock::now();
        if (ExportIssue(dir.string(), true) != 0) state.SkipWithError("the export failed");
        exported += Seconds(e0);
        state.PauseTiming();
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        ::close(null);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["pages"] = pages;
    state.counters["render_s"] = render / static_cast<double>(state.iterations());
    state.counters["ratio_to_render"] = exported / render;
}
BENCHMARK(BM_ExportIssue)->Unit(benchmark::kMillisecond)->Iterations(3);
