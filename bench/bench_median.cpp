// Running medians smooth every profile and grey-level line the analyses
// read: a profile of a few thousand points with windows of 3 to 25, and
// integer lines of the strip and background finders.

#include "core/mt_median.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

static void BM_MedFilterBytes(benchmark::State& state) {
    const long length = 4096, window = state.range(0);
    std::mt19937 gen(1);
    std::vector<unsigned char> line(length);
    for (auto& v : line)
        v = (unsigned char)(gen() & 0xFF);
    std::vector<unsigned char> work(length);
    for (auto _ : state) {
        work = line;
        mt_med_filter_bytes(window, length, work.data(), 1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_MedFilterBytes)->Arg(3)->Arg(5)->Arg(9)->Arg(25)->Arg(101);

static void BM_MedFilterInts(benchmark::State& state) {
    const long length = 4096, window = state.range(0);
    std::mt19937 gen(2);
    std::vector<int> line(length);
    for (auto& v : line)
        v = (int)(gen() % 65536);
    std::vector<int> work(length);
    for (auto _ : state) {
        work = line;
        mt_med_filter_ints(window, length, work.data(), 1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_MedFilterInts)->Arg(3)->Arg(9)->Arg(25)->Arg(101);

BENCHMARK_MAIN();
