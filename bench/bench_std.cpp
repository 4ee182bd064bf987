// Standards lists are cleaned whenever a standard changes, and every band of
// every lane is valued again after each change, each band added or edited
// and before each report. A gel of 48 lanes: 6 standards lanes of 15 rows,
// one marker in each other lane, 50 bands a lane.
//
// Each job is measured beside a plain peer in the same run, which does the
// same work the straightforward way: a missing row of a lane is placed by
// one scan of the list for that row's markers in the standards lanes
// around it and one linear interpolation; a band's rows are placed so, one
// scan per row, and its value interpolated between the two rows around it.
// The peers skip what the system does besides (sorting, links, the lane's
// own shift from the standards lanes, the standard-band test), so their
// ratio says what that costs.

#include "calibration/std_lane.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "imagefiles/io_head.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "core/kx_mem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const int LANES = 48;
const int ROWS = 15;
const int BANDS = 50;
const int STD_LANES[] = {1, 10, 19, 29, 38, 48};
// the row values from the top of the gel down
const double VALUES[ROWS] = {250, 200, 150, 120, 100, 85, 70, 60, 50, 40, 30, 25, 20, 15, 10};

double lane_x(int lane) {
    return 40 + 60 * (lane - 1);
}
// where row r runs at column x: the gel runs a little lower to the right
double row_y(int r, double x) {
    return 100 + 60 * r + 0.01 * x;
}
bool is_std_lane(int lane) {
    for (int s : STD_LANES)
        if (s == lane) return true;
    return false;
}

// dirty_markers: the standards lanes' rows (assigned) and one marker a
// little off its row in every other lane, in lane order.
std::vector<MARKER> dirty_markers() {
    std::vector<MARKER> ms;
    for (int lane = 1; lane <= LANES; lane++) {
        double x = lane_x(lane);
        for (int r = 0; r < ROWS; r++) {
            bool std_lane = is_std_lane(lane);
            if (!std_lane && r != lane % ROWS) continue;
            MARKER m{};
            m.x = x;
            m.y = row_y(r, x) + (std_lane ? 0 : 7);
            m.value = VALUES[r];
            m.lane_num = lane;
            m.flags = MARKER_ACTIVE | (std_lane ? (uint32_t)MARKER_ASSIGNED : 0u);
            ms.push_back(m);
        }
    }
    return ms;
}

// load: the list holds exactly markers, dirty.
void load(STDLIST* list, const std::vector<MARKER>& markers) {
    std::memcpy(list->markers, markers.data(), markers.size() * sizeof(MARKER));
    std::memset(list->markers + markers.size(), 0,
                (size_t)(list->num_points > (int)markers.size()
                             ? list->num_points - (int)markers.size()
                             : 0) *
                    sizeof(MARKER));
    list->num_points = (int)markers.size();
    list->clean = 0;
}

// row_at: where the row of value v runs at column x by the assigned
// markers of the nearest lanes on either side (one scan); -1 when none.
double row_at(const MARKER* ms, int n, double v, double x) {
    const MARKER *left = nullptr, *right = nullptr;
    for (int i = 0; i < n; i++) {
        const MARKER& m = ms[i];
        if (!(m.flags & MARKER_ASSIGNED) || m.value != v) continue;
        if (m.x <= x && (!left || m.x > left->x)) left = &m;
        if (m.x >= x && (!right || m.x < right->x)) right = &m;
    }
    if (left && right && right->x != left->x)
        return left->y + (right->y - left->y) * (x - left->x) / (right->x - left->x);
    if (left) return left->y;
    if (right) return right->y;
    return -1;
}

// Gel: the lanes, their bands and the clean standards list of the gel.
struct Gel {
    LANE* lanes = nullptr;
    SPOT* bands = nullptr;
    STDLIST* list = nullptr;
    std::vector<std::vector<SPOT*>> lane_bands;
    IMG_INFO info{};

    explicit Gel(int method) {
        lanes = ln_make_lane();
        bands = sp_make_spot();
        LANE* tail = lanes;
        lane_bands.resize(LANES + 1);
        for (int n = 1; n <= LANES; n++) {
            LANE* lane = ln_make_lane();
            lane->lane_number = n;
            lane->left_width = lane->right_width = 20;
            lane->num_center_points = 2;
            lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
            lane->center_coords[0] = {(int)lane_x(n), 50};
            lane->center_coords[1] = {(int)lane_x(n), 1050};
            tail->next_lane = lane;
            tail = lane;
            for (int b = 0; b < BANDS; b++) {
                SPOT* s = sp_make_spot();
                s->x = (int)lane_x(n);
                s->y = 60 + 19 * b;
                sp_add_spot(s, bands);
                lane_bands[n].push_back(s);
            }
        }
        list = std_new_list();
        load(list, dirty_markers());
        std_clean(list);
        list->int_method = method;
        info.y_resolution = 100;
        info.y_scale = -3;
    }
    ~Gel() {
        for (LANE* l = lanes; l;) {
            LANE* next = l->next_lane;
            ln_free_lane(l);
            l = next;
        }
        sp_free_list(bands);
        std_free_list(list);
    }
    Gel(const Gel&) = delete;
    Gel& operator=(const Gel&) = delete;
};

} // namespace

// std_clean of the dirty gel list: sorts, numbers the rows, links, and
// places the 14 rows each sample lane lacks (42 x 14 fillers).
static void BM_StdClean(benchmark::State& state) {
    std::vector<MARKER> dirty = dirty_markers();
    STDLIST* list = std_new_list();
    for (auto _ : state) {
        load(list, dirty);
        benchmark::DoNotOptimize(std_clean(list));
    }
    state.counters["markers"] = list->num_points;
    state.SetItemsProcessed(state.iterations() * (LANES - 6) * (ROWS - 1));
    std_free_list(list);
}
BENCHMARK(BM_StdClean)->Unit(benchmark::kMicrosecond);

// The peer: every missing row of every sample lane by one scan of the list
// and one linear interpolation.
static void BM_StdCleanPeer(benchmark::State& state) {
    std::vector<MARKER> dirty = dirty_markers();
    std::vector<MARKER> out;
    out.reserve((size_t)LANES * ROWS);
    for (auto _ : state) {
        out = dirty;
        int n = (int)dirty.size();
        for (int lane = 1; lane <= LANES; lane++) {
            if (is_std_lane(lane)) continue;
            double x = lane_x(lane);
            bool has[ROWS] = {};
            for (int i = 0; i < n; i++)
                if (out[i].lane_num == lane)
                    for (int r = 0; r < ROWS; r++)
                        has[r] = has[r] || out[i].value == VALUES[r];
            for (int r = 0; r < ROWS; r++) {
                if (has[r]) continue;
                MARKER m{};
                m.x = x;
                m.y = row_at(out.data(), n, VALUES[r], x);
                m.value = VALUES[r];
                m.lane_num = lane;
                out.push_back(m);
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["markers"] = (double)out.size();
    state.SetItemsProcessed(state.iterations() * (LANES - 6) * (ROWS - 1));
}
BENCHMARK(BM_StdCleanPeer)->Unit(benchmark::kMicrosecond);

// std_lane_spots_calc over the gel's 48 x 50 bands; the argument is the
// curve: 3 Linear, 0 Reciprocal.
static void BM_LaneSpotsCalc(benchmark::State& state) {
    Gel gel((int)state.range(0));
    STDLIST* stds[1] = {gel.list};
    for (auto _ : state)
        benchmark::DoNotOptimize(std_lane_spots_calc(&gel.info, gel.lanes, gel.bands, stds, 1));
    state.SetItemsProcessed(state.iterations() * LANES * BANDS);
}
BENCHMARK(BM_LaneSpotsCalc)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

// The peer: for every band, each row placed at the band's column by one
// scan of the list, then the value between the rows around the band.
static void BM_LaneSpotsCalcPeer(benchmark::State& state) {
    Gel gel(3);
    const MARKER* ms = gel.list->markers;
    int n = gel.list->num_points;
    for (auto _ : state) {
        for (int lane = 1; lane <= LANES; lane++)
            for (SPOT* band : gel.lane_bands[lane]) {
                double p[ROWS];
                for (int r = 0; r < ROWS; r++)
                    p[r] = row_at(ms, n, VALUES[r], band->x);
                // rows run down the gel: the pair around the band, or the end pair
                int hi = 1;
                while (hi < ROWS - 1 && p[hi] < band->y)
                    hi++;
                int lo = hi - 1;
                band->value =
                    VALUES[lo] + (VALUES[hi] - VALUES[lo]) * (band->y - p[lo]) / (p[hi] - p[lo]);
            }
        benchmark::DoNotOptimize(gel.bands);
    }
    state.SetItemsProcessed(state.iterations() * LANES * BANDS);
}
BENCHMARK(BM_LaneSpotsCalcPeer)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
