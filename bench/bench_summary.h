// bench_summary.h - the main of a benchmark measured beside its plain peer:
// the console report, which keeps each benchmark's median real time over
// its repetitions, then one line with the ratio of the two medians and
// its aim.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MedianSummary : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> median; // function name -> median real time
};

// bench_ratio_counters: our and the peer's time (ms, summed over the
// iterations) as per-iteration counters named `name` and "peer_ms", and
// their ratio.
inline void bench_ratio_counters(benchmark::State& state, double ours, double theirs,
                                 const char* name) {
    state.counters[name] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["peer_ms"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

// bench_ratio_main: runs the benchmarks asked for on the command line and
// prints "<what> / peer: <ratio> (aim at most <aim>)" when path and peer
// both ran.
inline int bench_ratio_main(int argc, char** argv, const char* what, const char* path,
                            const char* peer, double aim) {
    benchmark::Initialize(&argc, argv);
    MedianSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& m = reporter.median;
    if (m.count(path) && m.count(peer) && m.at(peer) > 0)
        std::printf("%s / peer: %.2f (aim at most %g)\n", what, m.at(path) / m.at(peer), aim);
    benchmark::Shutdown();
    return 0;
}
