// Find across every chapter of the menu, as Enter in the search line runs it: held against
// BM_Memcpy_Frame; the goal is well under a millisecond.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/content_table.h"
#include "magazine/find.h"

static void BM_FindAcrossTheIssue(benchmark::State& state) {
    BuildContentTable();
    std::vector<FindHit> hits;
    for (auto _ : state) {
        FindAll("the", &hits);  // a common word: many hits to collect
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = static_cast<double>(hits.size());
}
BENCHMARK(BM_FindAcrossTheIssue)->Unit(benchmark::kMicrosecond);
