// What a trace call costs while tracing is off: every function of the
// program traces its entry and exit, so the test at the call site is paid on
// every call. The same small function is run with and without its two
// guarded trace calls.

#include "core/sl_code.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

static std::vector<uint32_t> make_data() {
    std::vector<uint32_t> v(4096);
    uint32_t x = 12345;
    for (uint32_t& e : v)
        e = x = x * 1103515245u + 12345u;
    return v;
}

__attribute__((noinline)) static uint32_t mix_plain(uint32_t a, uint32_t b) {
    return (a * 31u) ^ (b >> 3) ^ (a << 7);
}

__attribute__((noinline)) static uint32_t mix_traced(uint32_t a, uint32_t b) {
    SLOG("mix_traced", SLOG_ENTRY, "a %u, b %u", a, b);
    uint32_t r = (a * 31u) ^ (b >> 3) ^ (a << 7);
    SLOG("mix_traced", SLOG_EXIT, "%u", r);
    return r;
}

// Tracing off as on an installation without a match file: the writer was
// called once and found none.
static void tracing_off() {
    g_bSlogOn.store(0);
    g_bSlogRead.store(0);
    g_bSlogCalled.store(1);
}

// Bench: 4096 calls of mix per iteration, tracing off.
static void BM_Work(benchmark::State& state, uint32_t (*mix)(uint32_t, uint32_t)) {
    tracing_off();
    std::vector<uint32_t> v = make_data();
    for (auto _ : state) {
        uint32_t acc = 0;
        for (uint32_t e : v)
            acc = mix(acc, e);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * (long long)v.size());
}
BENCHMARK_CAPTURE(BM_Work, without_trace, mix_plain);
BENCHMARK_CAPTURE(BM_Work, with_trace_off, mix_traced);

BENCHMARK_MAIN();
