// The spot bins hold every 2-D spot, colony and strip dot; the finders and
// editors look spots up by exact centre, walk the spots of small areas (the
// too-close filter walks one square per object) and walk all chains. Images
// of 2000 x 2000 pixels with 2000 to 50000 spots.

#include "spots/sp_bin.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

const int SIDE = 2000;

// Spots: a bin filled with n spots at random distinct centres.
struct Spots {
    SPB_BIN* bin = nullptr;
    std::vector<std::pair<int, int>> centres;
    explicit Spots(int n) {
        spb_bin_create(&bin, SIDE, SIDE);
        std::mt19937 gen(3);
        std::uniform_int_distribution<int> pos(0, SIDE - 1);
        while ((int)centres.size() < n) {
            SPOT* s = sp_make_spot();
            s->x = pos(gen);
            s->y = pos(gen);
            if (spb_add_spot(bin, s) == SPB_DONE)
                centres.push_back({s->x, s->y});
            else
                sp_free_spot(s);
        }
    }
    ~Spots() { spb_bin_destroy(&bin); }
};

} // namespace

static void BM_FindSpot(benchmark::State& state) {
    Spots spots((int)state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        auto [x, y] = spots.centres[i++ % spots.centres.size()];
        SPOT* s = nullptr;
        benchmark::DoNotOptimize(spb_find_spot(spots.bin, &s, x, y, nullptr));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindSpot)->Arg(2000)->Arg(10000)->Arg(50000);

// A too-close pass: one square of side 2w + 1 around every spot.
static void BM_AreaWalkSquares(benchmark::State& state) {
    Spots spots((int)state.range(0));
    const int w = 10;
    for (auto _ : state) {
        long found = 0;
        for (auto [x, y] : spots.centres) {
            void* cursor = nullptr;
            SPOT* s = nullptr;
            while (spb_next_in_area(spots.bin, &s, &cursor, x - w, y - w, 2 * w, 2 * w, nullptr) ==
                   SPB_DONE)
                found++;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * (long)spots.centres.size());
}
BENCHMARK(BM_AreaWalkSquares)->Arg(2000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Circles of growing radius around random points (plates, selections).
static void BM_AreaWalkCircle(benchmark::State& state) {
    Spots spots(10000);
    const int radius = (int)state.range(0);
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> pos(0, SIDE - 1);
    for (auto _ : state) {
        void* cursor = nullptr;
        SPOT* s = nullptr;
        long found = 0;
        while (spb_next_in_area(spots.bin, &s, &cursor, pos(gen), pos(gen), radius, 0, nullptr) ==
               SPB_DONE)
            found++;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AreaWalkCircle)->Arg(10)->Arg(100)->Arg(1000);

static void BM_NearestSpot(benchmark::State& state) {
    Spots spots((int)state.range(0));
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> pos(0, SIDE - 1);
    for (auto _ : state) {
        SPOT* s = nullptr;
        benchmark::DoNotOptimize(spb_nearest_spot(spots.bin, &s, pos(gen), pos(gen), nullptr));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestSpot)->Arg(100)->Arg(10000);

// The walk of every chain that the spot block writer, reports and filters make.
static void BM_ChainWalk(benchmark::State& state) {
    Spots spots((int)state.range(0));
    for (auto _ : state) {
        void* cursor = nullptr;
        SPOT* head = nullptr;
        long n = 0;
        while (spb_next_bin(spots.bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next)
                n++;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainWalk)->Arg(10000)->Arg(50000);

BENCHMARK_MAIN();
