// fuzz_std_user.cpp - libFuzzer target over the readers of the User
// curve's answer file: every input is written as the answer and read by
// the three readers (the lanes of a small gel, three points of a list, a
// blot cell), each after writing its request. They must take what they
// can without a crash, a sanitizer report or a leak, and hand back only
// finite values.
//
// Headless: alerts are suppressed, tracing is off (its folder is an empty
// temporary one), and the process works in that folder, since the file
// pair lives in the current folder.

#include "calibration/std_int.h"
#include "calibration/std_list.h"
#include "calibration/std_user.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::filesystem::path s_dir; // the temporary folder, made current
STDLIST* s_list;             // three rows of a blot list
STDLIST* s_stds[2];          // slot 1: the standards of the gel's lanes
LANE* s_lanes;               // two lanes of tier 1 and one of an unknown tier
SPOT* s_bands;               // bands in all three

void add_marker(STDLIST* list, double x, double y, double value, int lane) {
    MARKER m{};
    m.x = x;
    m.y = y;
    m.value = value;
    m.lane_num = lane;
    m.ix = (int)x;
    m.iy = (int)y;
    m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
    std_add_marker(list, &m);
}

void add_lane(LANE**& tail, int number, int tier, int x) {
    LANE* lane = ln_make_lane();
    lane->lane_number = number;
    lane->tier_num = tier;
    lane->left_width = lane->right_width = 10;
    lane->num_center_points = 2;
    lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
    lane->center_coords[0] = {x, 10};
    lane->center_coords[1] = {x, 300};
    *tail = lane;
    tail = &lane->next_lane;
}

void add_band(int x, int y) {
    SPOT* band = sp_make_spot();
    band->x = x;
    band->y = y;
    sp_add_spot(band, s_bands);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    s_dir =
        fs::temp_directory_path() / ("tarvex-fuzz-user-" + std::to_string(std::random_device{}()));
    fs::create_directories(s_dir);
    fs::current_path(s_dir);
    std::atexit([] {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(s_dir);
    });
    // an empty match file: nothing is traced
    std::fclose(std::fopen((s_dir / "slgmtch.txt").string().c_str(), "w"));
    SlogIni(s_dir.string().c_str());
    mh_set_suppress(1, 0);

    s_list = std_new_list();
    add_marker(s_list, 0, 10, 100, 0);
    add_marker(s_list, 0, 20, 50, 0);
    add_marker(s_list, 0, 30, 25, 0);
    s_stds[1] = std_new_list();
    for (int lane = 1; lane <= 2; lane++)
        for (int r = 0; r < 4; r++)
            add_marker(s_stds[1], 100.0 * lane, 50 + 60 * r + lane, 10.0 * (4 - r), lane);
    s_lanes = ln_make_lane();
    LANE** tail = &s_lanes->next_lane;
    add_lane(tail, 1, 1, 100);
    add_lane(tail, 2, 1, 200);
    add_lane(tail, 3, 7, 300);
    s_bands = sp_make_spot();
    for (int x : {100, 200, 300})
        for (int y : {40, 120, 121, 250})
            add_band(x, y);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(STD_USER_ANSWER, "wb");
    if (!f) return 0;
    size_t written = std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (written != size) return 0;

    for (SPOT* band = s_bands->next; band; band = band->next)
        band->value = 0;
    if (std_user_lanes(s_lanes, s_bands, s_stds, 2) != 0) __builtin_trap();
    for (SPOT* band = s_bands->next; band; band = band->next)
        if (!std::isfinite(band->value) || (band->x == 300 && band->value != 0)) __builtin_trap();

    double xs[] = {0, 0, 0}, ys[] = {10, 15, 25.5}, out[3] = {0, 0, 0};
    int n = std_user_points(s_list, xs, ys, 0, 0, out, 3);
    if (n < 0 || n > 3) __builtin_trap();
    for (double v : out)
        if (!std::isfinite(v)) __builtin_trap();
    if (!std::isfinite(std_user_interp(s_list, 0, 15))) __builtin_trap();
    if (!std::isfinite(std_user_blot(s_list, 0, 0, 0.5))) __builtin_trap();
    return 0;
}
