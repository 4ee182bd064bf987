// Reading records through a memory stream is what every block reader does
// for every record of an analysis file.

#include "platform/toolkit/ndcore.h"

#include <benchmark/benchmark.h>

#include <vector>

// Times decoding 10,000 records from memory; the records are written once, untimed, and each timed
// iteration opens a stream over the same bytes, reads to the end and closes it.
static void BM_MemstreamRecords(benchmark::State& state) {
    const int records = 10000;
    ND_MEMSTREAM* w = ndcore_memstream_new((int)state.range(0));
    for (int i = 0; i < records; i++) {
        for (int k = 0; k < 8; k++)
            ndcore_ms_put_i32(w, i + k);
        ndcore_ms_put_f64(w, i * 0.5);
        ndcore_ms_put_f64(w, i * 0.25);
    }
    // Copied out before the writer is closed, so the bytes no longer depend on its buffer.
    std::vector<unsigned char> bytes(ndcore_memstream_data(w),
                                     ndcore_memstream_data(w) + ndcore_memstream_size(w));
    ndcore_memstream_close(w);
    for (auto _ : state) {
        ND_MEMSTREAM* r =
            ndcore_memstream_open(bytes.data(), (long long)bytes.size(), (int)state.range(0));
        double sum = 0;
        for (int i = 0; i < records; i++) {
            for (int k = 0; k < 8; k++)
                sum += ndcore_ms_get_i32(r);
            // Either call may run first, but both read a double, so the position and the sum come
            // out the same.
            sum += ndcore_ms_get_f64(r) + ndcore_ms_get_f64(r);
        }
        benchmark::DoNotOptimize(sum);
        ndcore_memstream_close(r);
    }
    state.SetBytesProcessed(state.iterations() * (long long)bytes.size());
}
// The argument sets the byte order of writer and reader alike, so values read back as written.
BENCHMARK(BM_MemstreamRecords)->Arg(ND_ORDER_LITTLE)->Arg(ND_ORDER_BIG);

BENCHMARK_MAIN();
