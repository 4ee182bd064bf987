// The band report of a large gel, 200 lanes of 50 bands, as a CSV export
// with its XML twin, beside a plain peer in the same run that writes the
// same rows the straightforward way: one snprintf per cell and per element
// line, written with stdio into two files. The peer skips what the report
// does besides (finding each lane's bands and sorting them, the lookup,
// quoting and escaping), so the ratio says what that costs; it should stay
// at most 2.
//
// Likewise the spot report of 10,000 2-D spots and the colony report of
// 5,000 colonies (both sorted by area), each beside a peer that sorts the
// same pointers stably with a plain comparator and writes one snprintf per
// cell into two stdio files.

#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndcore.h"
#include "reports/info/zo_rep_band.h"
#include "reports/info/zo_rep_colony.h"
#include "reports/info/zo_rep_spot.h"
#include "reports/zo_rep_sort.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "reports/zo_rfmt.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Together these give 200 * 50 = 10,000 rows, the figure both band benchmarks put in their rows
// counter. The peer writes one CSV line and one dataRow element for each of them.
const int LANES = 200;
const int BANDS = 50;

// The report's input, built once in memory and linked by raw pointers into its own members: info
// points at head, band_head and lookup, lookup at dig and od, and the lanes at centres. The
// vectors get their full size before any address is taken, so growing one later, or moving the
// object, would leave those pointers dangling.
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
        // Two points make the lookup: 0 maps to 0.0 and 4095 to 3.0. The peers write the same
        // straight line out as value * 3.0 / 4095, so a change here has to be made in them too.
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.dig_values = dig;
        lookup.wedge_values = od;
        for (int l = 0; l < LANES; l++) {
            LANE& lane = lanes[l];
            std::snprintf(lane.lane_name, sizeof lane.lane_name, "Lane %d", l + 1);
            // Each lane's centre line is two neighbouring entries of centres, running straight
            // down from y 0 to y 999. Lane 0 stands at x 20 and lane 1 at x 50, and with 10 pixels
            // on either side neighbours don't touch.
            centres[2 * l] = {20 + 30 * l, 0};
            centres[2 * l + 1] = {20 + 30 * l, 999};
            lane.center_coords = &centres[2 * l];
            lane.num_center_points = 2;
            lane.left_width = lane.right_width = 10;
            lane.next_lane = l + 1 < LANES ? &lanes[l + 1] : nullptr;
            for (int b = 0; b < BANDS; b++) {
                SPOT& s = bands[l * BANDS + b];
                s.x = 20 + 30 * l;
                // The last band, b = 49, lies at 10 + 19 * 49 = 941, still inside the lane's 0 to
                // 999.
                s.y = 10 + 19 * b;
                s.ii = 1000.0 + 37.25 * b + l;
                s.area = 40.5 + b;
                s.sig_dv = 2000 + b;
                s.back_dv = 100 + l;
                s.value = 5000.0 / (b + 1);
                std::snprintf(s.name, sizeof s.name, "band %d", b + 1);
                // One chain runs through the bands of all lanes: the last band of a lane links to
                // the first of the next, and only the very last ends in null. Band 49 of lane 0 is
                // index 49 and points to index 50, lane 1's first.
                s.next = l * BANDS + b + 1 < LANES * BANDS ? &bands[l * BANDS + b + 1] : nullptr;
            }
        }
        // head and band_head carry no lane or band of their own; the real lists begin at their
        // next pointers.
        head.next_lane = &lanes[0];
        band_head.next = &bands[0];
        info->lanes = &head;
        info->bands = &band_head;
        info->img_int_info = &lookup;
        folder = (std::filesystem::temp_directory_path() / "tarvex-bench-report").string();
        std::filesystem::create_directories(folder);
        // This has to come before the first report. The folder is passed with a trailing slash,
        // while the peers add the slash themselves when they name their files.
        io_set_temp_dir((folder + "/").c_str());
    }
    ~Gel() { std::filesystem::remove_all(folder); }
};

// Built on the first call and kept until the program exits, when its destructor removes the folder
// with whatever is left in it.
Gel& gel() {
    static Gel g;
    return g;
}

// Writes one band report and throws it away. The names come back in t and x, and the files are
// deleted before the names are freed, because the deletion still reads them. Deleting and freeing
// count in the measured time.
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
    // Opening with "w" empties the files of the previous pass, so repeated iterations don't make
    // them grow.
    FILE* c = std::fopen(csv.c_str(), "w");
    FILE* x = std::fopen(xml.c_str(), "w");
    char cell[128];
    std::fputs("<report>\n", x);
    const Gel& g = gel();
    for (int l = 0; l < LANES; l++) {
        // The lane's total has to be complete before its first row, since each row prints it and
        // takes a percentage of it. Lane 0 sums to 50 * 1000 + 37.25 * 1225 = 95631.25, so its
        // first band, 1000, prints as 1.05 percent.
        double vol = 0;
        for (int b = 0; b < BANDS; b++)
            vol += g.bands[l * BANDS + b].ii;
        for (int b = 0; b < BANDS; b++) {
            const SPOT& s = g.bands[l * BANDS + b];
            // For the first band, 100 * 3.0 / 4095 is 0.073 and 2000 * 3.0 / 4095 is 1.465,
            // leaving 1.392 above background; the cells read 1.39 and 0.07.
            double bk = s.back_dv * 3.0 / 4095, in = s.sig_dv * 3.0 / 4095 - bk;
            // The order here is the order of the columns. The last value is the band's place along
            // the 1000 rows of the lane, counted from 1: y = 10 gives 0.011.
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
            // These two elements match the two "N" cells of the CSV line; the empty cell before
            // them has no element.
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
    // Closing flushes what stdio still buffers, so that part of the writing also falls within the
    // peer's time.
    std::fclose(c);
    std::fclose(x);
}

void BM_BandReportCsv(benchmark::State& state) {
    // Builds the gel before the loop, so that its construction isn't timed.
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
        // t1 ends the report's span and starts the peer's, so nothing between the two goes
        // uncounted.
        auto t1 = std::chrono::steady_clock::now();
        plain_once();
        auto t2 = std::chrono::steady_clock::now();
        report_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    // The ratio is taken from the two sums, so longer iterations weigh more than they would in a
    // mean of ratios. The test avoids dividing by zero when no time was gathered.
    state.counters["ratio"] = plain_s > 0 ? report_s / plain_s : 0;
}
BENCHMARK(BM_BandReportRatio)->Unit(benchmark::kMillisecond);

// The index times 104729 below is computed in int; with a 32-bit int it fits up to index 20505, so
// a count above 20506 would overflow.
const int SPOTS = 10000;
const int COLONIES = 5000;

// Objects: n 2-D spots (or colonies on one plate, every tenth filtered
// out) spread over a 2000 x 2000 image, areas with many ties.
struct Objects {
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
    SPOT_REGION region{}, plate_head{};
    IMGINTINFO lookup{};
    int32_t dig[2] = {0, 4095};
    double od[2] = {0.0, 3.0};
    SPB_BIN* bin = nullptr;
    std::vector<SPOT*> all;
    bool colonies;

    Objects(int n, bool colony) : colonies(colony) {
        // Reports on objects need the temporary folder even when a filter leaves out the band
        // benchmarks. As the gel is finished first, it is also destroyed after these objects.
        gel(); // the temporary folder
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.dig_values = dig;
        lookup.wedge_values = od;
        spb_bin_create(&bin, 2000, 2000);
        for (int i = 0; i < n; i++) {
            SPOT* s = sp_make_spot();
            s->number = i + 1;
            s->x = (i * 7919) % 2000;
            s->y = (i * 104729) % 2000;
            // Only 97 different areas occur, 10 to 106, so indexes 0 and 97 tie at 10 and the sort
            // has to settle many equal keys.
            s->area = 10.0 + (i * 31) % 97;
            s->ii = 0.5 + (i % 50) / 100.0;
            s->sig_dv = 2000 + i % 1000;
            s->back_dv = 100 + i % 50;
            s->value = 10000.0 + i;
            s->value2 = 4.0 + (i % 60) / 10.0;
            if (colony && i % 10 == 0) s->flags2 |= FILT_FILTERED;
            std::snprintf(s->name, sizeof s->name, "obj %d", i + 1);
            spb_add_spot(bin, s);
            all.push_back(s);
        }
        info->img_int_info = &lookup;
        info->pi_precision = 2;
        info->mw_precision = 1;
        region.num_spots = n;
        // The shift binds before the or, giving 0x404. The peer's comparator also sorts by
        // ascending area, so change both together or the two will do different work.
        region.f = 1u << 2 | 0x400; // sort by area, ascending
        // Colonies reach the region through the next pointer of a list head, which
        // num_colony_regions doesn't count; spots point at the region directly.
        if (colony) {
            plate_head.next = &region;
            info->regions = &plate_head;
            info->num_colony_regions = 1;
            info->colonies = bin;
        } else {
            info->spot_region_hdr = &region;
            info->spot_bin = bin;
        }
    }
    ~Objects() { spb_bin_destroy(&bin); }
};

Objects& spots() {
    static Objects o(SPOTS, false);
    return o;
}
Objects& colonies() {
    static Objects o(COLONIES, true);
    return o;
}

// The counterpart of report_once for either kind of object, chosen by o.colonies. For spots the
// sort choices are set again before each report, within the measured time.
void object_report_once(Objects& o) {
    char *t = nullptr, *x = nullptr;
    if (o.colonies) {
        zo_report_colonies(nullptr, &t, &x, o.info.get(), 1, 0, 0, 1);
    } else {
        zo_set_sort_choices(1, 1);
        zo_report_spots("bench", &t, &x, o.info.get(), 1, 0, 0);
    }
    ndcore_file_delete(t);
    ndcore_file_delete(x);
    kx_free(t);
    kx_free(x);
}

// object_plain_once: the same objects sorted by area with a plain stable
// sort, one snprintf per cell and per element line.
void object_plain_once(Objects& o) {
    std::vector<SPOT*> list;
    list.reserve(o.all.size());
    // For colonies the flagged objects are dropped before sorting: every tenth, numbers 1, 11, 21
    // and so on, which leaves 4500 of 5000.
    for (SPOT* s : o.all)
        if (!o.colonies || !(s->flags2 & FILT_FILTERED)) list.push_back(s);
    // Equal areas fall back to the number, which is unique, so the order is fully determined:
    // numbers 1 and 98 share area 10, and 1 comes first.
    std::stable_sort(list.begin(), list.end(), [](const SPOT* a, const SPOT* b) {
        return a->area != b->area ? a->area < b->area : a->number < b->number;
    });
    // The same two file names as in plain_once; the peers run one after another and each
    // overwrites them.
    std::string csv = gel().folder + "/plain.csv", xml = gel().folder + "/plain.xml";
    FILE* c = std::fopen(csv.c_str(), "w");
    FILE* x = std::fopen(xml.c_str(), "w");
    char cell[128];
    std::fputs("<report>\n", x);
    for (const SPOT* s : list) {
        double bk = s->back_dv * 3.0 / 4095, in = s->sig_dv * 3.0 / 4095 - bk;
        std::snprintf(cell, sizeof cell, "%d,%d,%d", s->number, s->x, s->y);
        std::fputs(cell, c);
        std::fputs("    <dataRow>\n", x);
        for (int v : {s->number, s->x, s->y}) {
            std::snprintf(cell, sizeof cell, "    <objInt type=\"integer\">%d</objInt>\n", v);
            std::fputs(cell, x);
        }
        // Colonies print only the first four values, so value2 and value, meant for spots alone,
        // have to stay last.
        const double nums[] = {in, bk, s->area, s->ii, s->value2, s->value};
        for (int i = 0; i < (o.colonies ? 4 : 6); i++) {
            std::snprintf(cell, sizeof cell, ",%.2f", nums[i]);
            std::fputs(cell, c);
            std::snprintf(cell, sizeof cell, "    <objValue type=\"float\">%.2f</objValue>\n",
                          nums[i]);
            std::fputs(cell, x);
        }
        std::snprintf(cell, sizeof cell, ",\"N\",\"N\",\"%s\"\n", s->name);
        std::fputs(cell, c);
        std::snprintf(cell, sizeof cell, "    <objName type=\"string\">%s</objName>\n", s->name);
        std::fputs(cell, x);
        std::fputs("    </dataRow>\n", x);
    }
    std::fputs("</report>\n", x);
    std::fclose(c);
    std::fclose(x);
}

// object_ratio: report and peer in turn, the ratio of their times.
void object_ratio(benchmark::State& state, Objects& o) {
    double report_s = 0, plain_s = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        object_report_once(o);
        auto t1 = std::chrono::steady_clock::now();
        object_plain_once(o);
        auto t2 = std::chrono::steady_clock::now();
        report_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain_s > 0 ? report_s / plain_s : 0;
}

void BM_SpotReportCsv(benchmark::State& state) {
    for (auto _ : state)
        object_report_once(spots());
    state.counters["rows"] = SPOTS;
}
BENCHMARK(BM_SpotReportCsv)->Unit(benchmark::kMillisecond);

void BM_SpotReportCsvPeer(benchmark::State& state) {
    for (auto _ : state)
        object_plain_once(spots());
    state.counters["rows"] = SPOTS;
}
BENCHMARK(BM_SpotReportCsvPeer)->Unit(benchmark::kMillisecond);

void BM_SpotReportRatio(benchmark::State& state) {
    // The argument is evaluated before object_ratio starts its clock, so building the spots counts
    // in neither time.
    object_ratio(state, spots());
}
BENCHMARK(BM_SpotReportRatio)->Unit(benchmark::kMillisecond);

void BM_ColonyReportCsv(benchmark::State& state) {
    for (auto _ : state)
        object_report_once(colonies());
    state.counters["rows"] = COLONIES;
}
BENCHMARK(BM_ColonyReportCsv)->Unit(benchmark::kMillisecond);

void BM_ColonyReportCsvPeer(benchmark::State& state) {
    for (auto _ : state)
        object_plain_once(colonies());
    state.counters["rows"] = COLONIES;
}
BENCHMARK(BM_ColonyReportCsvPeer)->Unit(benchmark::kMillisecond);

void BM_ColonyReportRatio(benchmark::State& state) {
    object_ratio(state, colonies());
}
BENCHMARK(BM_ColonyReportRatio)->Unit(benchmark::kMillisecond);

} // namespace

// The gel and the objects are static, so they outlive every benchmark, and the folder goes only as
// the program exits.
BENCHMARK_MAIN();
