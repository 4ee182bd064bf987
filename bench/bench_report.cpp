// The band report of a large gel, 200 lanes of 50 bands, as a CSV export
// with its XML twin, beside a plain peer in the same run that writes the
// same rows the straightforward way: one snprintf per cell and per element
// line, written with stdio into two files. The peer skips what the report
// does besides (finding each lane's bands and sorting them, the lookup,
// quoting and escaping), so the ratio says what that costs; it should stay
// at most 2.

#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "reports/info/zo_rep_band.h"
#include "reports/zo_rfmt.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const int LANES = 200;
const int BANDS = 50;

struct Gel {
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    LANE head{};
    std::vector<LANE> lanes = std::vector<LANE>(LANES);
    std::vector<LN_POINT> centres = std::vector<LN_POINT>(2 * LANES);
    SPOT band_head{};
    std::vector<SPOT> bands = std::vector<SPOT>(LANES * BANDS);
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 4095};
    double od[2] = {0.0, 3.0};
    std::string folder;

    Gel() {
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.dig_values = dig;
        lookup.wedge_values = od;
        for (int l = 0; l < LANES; l++) {
            LANE& lane = lanes[l];
            std::snprintf(lane.lane_name, sizeof lane.lane_name, "Lane %d", l + 1);
            centres[2 * l] = {20 + 30 * l, 0};
            centres[2 * l + 1] = {20 + 30 * l, 999};
            lane.center_coords = &centres[2 * l];
            lane.num_center_points = 2;
            lane.left_width = lane.right_width = 10;
            lane.next_lane = l + 1 < LANES ? &lanes[l + 1] : nullptr;
            for (int b = 0; b < BANDS; b++) {
                SPOT& s = bands[l * BANDS + b];
                s.x = 20 + 30 * l;
                s.y = 10 + 19 * b;
                s.ii = 1000.0 + 37.25 * b + l;
                s.area = 40.5 + b;
                s.sig_dv = 2000 + b;
                s.back_dv = 100 + l;
                s.value = 5000.0 / (b + 1);
                std::snprintf(s.name, sizeof s.name, "band %d", b + 1);
                s.next = l * BANDS + b + 1 < LANES * BANDS ? &bands[l * BANDS + b + 1] : nullptr;
            }
        }
        head.next_lane = &lanes[0];
        band_head.next = &bands[0];
        info->lanes = &head;
        info->bands = &band_head;
        info->img_int_info = &lookup;
        folder = (std::filesystem::temp_directory_path() / "tarvex-bench-report").string();
        std::filesystem::create_directories(folder);
        io_set_temp_dir((folder + "/").c_str());
    }
    ~Gel() { std::filesystem::remove_all(folder); }
};

Gel& gel() {
    static Gel g;
    return g;
}

void report_once() {
    char *t = nullptr, *x = nullptr;
    zo_report_bands("bench", &t, &x, gel().info.get(), 1, 0, 0);
    ndcore_file_delete(t);
    ndcore_file_delete(x);
    kx_free(t);
    kx_free(x);
}

// plain_once: the same rows, one snprintf per cell and per element line.
void plain_once() {
    std::string csv = gel().folder + "/plain.csv", xml = gel().folder + "/plain.xml";
    FILE* c = std::fopen(csv.c_str(), "w");
    FILE* x = std::fopen(xml.c_str(), "w");
    char cell[128];
    std::fputs("<report>\n", x);
    const Gel& g = gel();
    for (int l = 0; l < LANES; l++) {
        double vol = 0;
        for (int b = 0; b < BANDS; b++)
            vol += g.bands[l * BANDS + b].ii;
        for (int b = 0; b < BANDS; b++) {
            const SPOT& s = g.bands[l * BANDS + b];
            double bk = s.back_dv * 3.0 / 4095, in = s.sig_dv * 3.0 / 4095 - bk;
            const double nums[] = {
                in, bk, s.area, s.ii, 100 * s.ii / vol, s.value, (s.y + 1) / 1000.0};
            std::snprintf(cell, sizeof cell, "\"%s\",", g.lanes[l].lane_name);
            std::fputs(cell, c);
            std::snprintf(cell, sizeof cell, "%.3f,%d", vol, b + 1);
            std::fputs(cell, c);
            std::fputs("    <dataRow>\n", x);
            std::snprintf(cell, sizeof cell, "    <laneVol type=\"float\">%.3f</laneVol>\n", vol);
            std::fputs(cell, x);
            std::snprintf(cell, sizeof cell, "    <bandNumber type=\"integer\">%d</bandNumber>\n",
                          b + 1);
            std::fputs(cell, x);
            for (double v : nums) {
                std::snprintf(cell, sizeof cell, ",%.2f", v);
                std::fputs(cell, c);
                std::snprintf(cell, sizeof cell, "    <bandValue type=\"float\">%.2f</bandValue>\n",
                              v);
                std::fputs(cell, x);
            }
            std::snprintf(cell, sizeof cell, ",\"\",\"N\",\"N\",\"%s\"\n", s.name);
            std::fputs(cell, c);
            for (const char* t : {"bandStandardBand", "bandUserAdded"}) {
                std::snprintf(cell, sizeof cell, "    <%s type=\"string\">N</%s>\n", t, t);
                std::fputs(cell, x);
            }
            std::snprintf(cell, sizeof cell, "    <bandName type=\"string\">%s</bandName>\n",
                          s.name);
            std::fputs(cell, x);
            std::fputs("    </dataRow>\n", x);
        }
    }
    std::fputs("</report>\n", x);
    std::fclose(c);
    std::fclose(x);
}

void BM_BandReportCsv(benchmark::State& state) {
    gel();
    for (auto _ : state)
        report_once();
    state.counters["rows"] = LANES * BANDS;
}
BENCHMARK(BM_BandReportCsv)->Unit(benchmark::kMillisecond);

void BM_BandReportCsvPeer(benchmark::State& state) {
    gel();
    for (auto _ : state)
        plain_once();
    state.counters["rows"] = LANES * BANDS;
}
BENCHMARK(BM_BandReportCsvPeer)->Unit(benchmark::kMillisecond);

// Both in turn, so that the ratio comes from the same moments of the run.
void BM_BandReportRatio(benchmark::State& state) {
    gel();
    double report_s = 0, plain_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        report_once();
        auto t1 = std::chrono::steady_clock::now();
        plain_once();
        auto t2 = std::chrono::steady_clock::now();
        report_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain_s > 0 ? report_s / plain_s : 0;
}
BENCHMARK(BM_BandReportRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
