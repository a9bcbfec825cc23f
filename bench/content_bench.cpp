// Opening a chapter: the loader visits all 5000 × 81 cells whatever the chapter's length.
#include <benchmark/benchmark.h>

#include "content/chapter_view.h"
#include "content/content_table.h"

static void BM_LoadChapter(benchmark::State& state) {
    BuildContentTable();
    const int chapter = static_cast<int>(state.range(0));
    for (auto _ : state) {
        LoadChapter(chapter);
        benchmark::DoNotOptimize(chapterView.lineCount);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadChapter)->Arg(11)->Arg(4);
