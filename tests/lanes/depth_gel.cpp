// One gel written at 8 and at 16 bits (every 16-bit pixel 257 times its
// 8-bit value, data/make_depth_gel.py) with bands of known amounts on a
// background that rises along the lanes, analysed as Find Bands with
// Quantify does: the automatic background, the bands and their volumes
// must not depend on the depth, and the volumes must follow the amounts
// through the origin (a background counted as band shows as an intercept).

#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/ln_band.h"
#include "lanes/ln_bandset.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "tests/lanes/lane_build.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string PYTHON = "/usr/bin/python3 ";
const std::string LANE_TESTS = TARVEX_SOURCE_DIR "/tests/lanes/";

// the truth as plain words: "lane x half first last" and "band lane row
// amount drawn"
const char* const kTruth = R"(
import json, sys
d = json.load(open(sys.argv[1]))
for l in d["lanes"]:
    print("lane", l["x"], l["half"], l["first"], l["last"])
for b in d["bands"]:
    print("band", b["lane"], b["row"], repr(b["amount"]), repr(b["drawn"]))
)";

struct TruthBand {
    int lane, row;
    double amount, drawn;
};

// A run of the analysis on one depth: per lane its baseline values, and
// per band (matched to the drawn bands by lane and row) its volume.
struct DepthRun {
    std::vector<std::vector<int>> baselines;
    std::vector<int> rows;      // the found bands' rows, lane by lane
    std::vector<double> volume; // per drawn band, 0 when not found
};

DepthRun analyse(const std::string& tvx, const std::vector<LN_POINT>& lane_top,
                 const std::vector<int>& half, int last_row, const std::vector<TruthBand>& truth) {
    DepthRun run;
    const lane_build::ImageItems gel(tvx);
    EXPECT_GE(gel.count, 2);
    IMG_INFO info = gel.info;
    const IMGINTINFO* lookup = gel.lookup;
    // the lanes as Find Bands sets them up: thickness 10, darkness 5 %
    std::vector<LANE*> lanes;
    const int r = ln_dark_factor(info.min_value, info.max_value);
    for (size_t k = 0; k < lane_top.size(); k++) {
        LANE* l = lane_build::lane({lane_top[k], {lane_top[k].x, last_row}}, half[k], half[k]);
        l->min_top_band_thick = l->min_bot_band_thick = 10;
        l->band_threshold = 5 * r;
        l->max_angle = 30;
        l->bckgrnd_type = 1;
        lanes.push_back(l);
    }
    const int count = (int)lanes.size();
    EXPECT_EQ(ln_load_data_values(tvx.c_str(), lanes.data(), count, 50), 1);
    ln_auto_baselines(lanes.data(), count);
    SPOT* bands = sp_make_spot();
    EXPECT_GT(ln_find_bands(lanes.data(), count, -1, -1, bands, 1), 0);
    run.volume.assign(truth.size(), 0.0);
    vy_release_windows();
    for (int k = 0; k < count; k++) {
        LANE* lane = lanes[(size_t)k];
        if (!lane->baseline_values) ln_baseline_values(lane);
        run.baselines.emplace_back(lane->baseline_values,
                                   lane->baseline_values + lane->num_data_values);
        LN_STRIP strip{};
        EXPECT_EQ(ln_rd_img(lane, &strip, &info, tvx.c_str(), -1), 0);
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(bands, &in_lane, lane, nullptr, nullptr);
        for (int i = 0; i < n; i++) {
            SPOT* b = in_lane[i];
            run.rows.push_back(b->y);
            const int ok = vy_doquant(b, lane, &strip, lookup, 1);
            vy_free_result(&b->result);
            for (size_t t = 0; t < truth.size(); t++)
                if (truth[t].lane == k && std::abs(truth[t].row - b->y) <= 2 && ok)
                    run.volume[t] = b->ii;
        }
        kx_free(in_lane);
        ln_free_strip(&strip);
    }
    vy_release_windows();
    sp_free_list(bands);
    for (LANE* l : lanes)
        ln_free_lane(l);
    return run;
}

// line_fit: the least-squares line of y on x; its intercept and slope.
void line_fit(const std::vector<double>& x, const std::vector<double>& y, double* intercept,
              double* slope) {
    const double n = (double)x.size();
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); i++) {
        mx += x[i] / n;
        my += y[i] / n;
    }
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    *slope = sxy / sxx;
    *intercept = my - *slope * mx;
}

TEST(DepthGel, SixteenBitsMeasuresAsEightBits) {
    TempDir dir;
    ASSERT_EQ(
        std::system((PYTHON + LANE_TESTS + "data/make_depth_gel.py '" + dir.path() + "'").c_str()),
        0);
    write_file(dir.file("truth.py"), kTruth);
    const std::string words = dir.file("truth.txt");
    ASSERT_EQ(std::system((PYTHON + "'" + dir.file("truth.py") + "' '" +
                           dir.file("depth_gel.json") + "' > '" + words + "'")
                              .c_str()),
              0);
    std::ifstream in(words);
    std::vector<LN_POINT> tops;
    std::vector<int> half;
    int last_row = 0;
    std::vector<TruthBand> truth;
    for (std::string w; in >> w;) {
        if (w == "lane") {
            int x = 0, h = 0, first = 0;
            in >> x >> h >> first >> last_row;
            tops.push_back({x, first});
            half.push_back(h);
        } else {
            TruthBand b{};
            in >> b.lane >> b.row >> b.amount >> b.drawn;
            truth.push_back(b);
        }
    }
    ASSERT_EQ(tops.size(), 4u);
    ASSERT_EQ(truth.size(), 28u);

    const DepthRun r8 = analyse(dir.file("gel8.tvx"), tops, half, last_row, truth);
    const DepthRun r16 = analyse(dir.file("gel16.tvx"), tops, half, last_row, truth);

    // the same background, in 16-bit units 257 times the 8-bit one (within
    // the grey level the 8-bit profile rounds away)
    ASSERT_EQ(r8.baselines.size(), r16.baselines.size());
    for (size_t k = 0; k < r8.baselines.size(); k++) {
        ASSERT_EQ(r8.baselines[k].size(), r16.baselines[k].size());
        int worst = 0;
        for (size_t i = 0; i < r8.baselines[k].size(); i++)
            worst = std::max(worst, std::abs(r16.baselines[k][i] - 257 * r8.baselines[k][i]));
        EXPECT_LE(worst, 257) << "lane " << k;
    }
    // the same bands with the same volumes
    EXPECT_EQ(r8.rows, r16.rows);
    std::vector<double> amounts, v8, v16, drawn;
    for (size_t t = 0; t < truth.size(); t++) {
        SCOPED_TRACE("lane " + std::to_string(truth[t].lane) + " row " +
                     std::to_string(truth[t].row));
        ASSERT_GT(r8.volume[t], 0);
        ASSERT_GT(r16.volume[t], 0);
        EXPECT_NEAR(r16.volume[t], r8.volume[t], 0.01 * r8.volume[t]);
        amounts.push_back(truth[t].amount);
        v8.push_back(r8.volume[t]);
        v16.push_back(r16.volume[t]);
        drawn.push_back(truth[t].drawn);
    }
    // volumes against the drawn amounts pass through the origin, as the
    // drawn sums do
    double a = 0, s = 0, largest = 0;
    for (double v : v16)
        largest = std::max(largest, v);
    line_fit(amounts, drawn, &a, &s);
    EXPECT_LE(std::fabs(a), 0.01 * *std::max_element(drawn.begin(), drawn.end()));
    for (const std::vector<double>* v : {&v8, &v16}) {
        line_fit(amounts, *v, &a, &s);
        std::printf("depth gel: volume = %.5f + %.5f x amount (largest %.4f)\n", a, s, largest);
        EXPECT_LE(std::fabs(a), 0.01 * largest);
    }
}

} // namespace
