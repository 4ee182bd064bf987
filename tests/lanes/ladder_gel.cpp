// A DNA ladder as a lab meets it: a fluorescent imager's 16-bit TIFF of
// bright bands on a dark, noisy background (data/make_gels.py --ladder),
// imported through the TIFF reader and inverted as the Image > Invert
// command does, its four lanes (about 100 pixels wide at a pitch of 220)
// tracked in a block as the lane-finding command tracks them, profiles,
// backgrounds and bands found with the preferences a lab starts with, and
// every band quantified with its bounds searched. The truth is the drawing:
// each lane as wide as drawn, every band found at its row, and the volumes
// following the masses (the fit and the pairs' ratios of ours and of plain
// numpy sums over the drawn band rectangles are computed here and printed),
// and each volume in step with the drawn signal inside its own outline.

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_ip.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tiff.h"
#include "imagefiles/io_tvx.h"
#include "lanes/ln_band.h"
#include "lanes/ln_bandset.h"
#include "lanes/ln_define.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_track.h"
#include "lanes/ln_util.h"
#include "lanes/qt_fill.h"
#include "lanes/vy_bnds.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/lanes/lane_build.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string PYTHON = "/usr/bin/python3 ";
const std::string LANE_TESTS = TARVEX_SOURCE_DIR "/tests/lanes/";

// The truth as plain words, and per band the numpy sum over its drawn
// rectangle (rows +- 3 sigma, the lane's body) of the inverted image less
// the background beside the lane at each row (the mean of the two gaps'
// columns 10 to 30 pixels out, where the drawn background is planar).
const char* const kTruth = R"(
import json, sys
import numpy as np
d = json.load(open(sys.argv[1]))
raw = open(sys.argv[2], "rb").read()
w, h = int.from_bytes(raw[4:8], "little"), int.from_bytes(raw[8:12], "little")
img = np.frombuffer(raw, dtype="<u2", count=w * h, offset=12).reshape(h, w).astype(np.float64)
s = d["settings"]
print("settings", *s["region"], s["lane_count"], s["band_thick"], s["band_dark"], s["percent"])
for lane in d["lanes"]:
    c, hw, es = int(lane["centre"][0][0]), lane["half_width"], lane["edge_sigma"]
    # the drawn body across the lane, columns c - hw - 10 .. c + hw + 10
    out = np.maximum(np.abs(np.arange(-hw - 10, hw + 11)) - hw, 0)
    print("lane", c, hw, *map(repr, np.exp(-0.5 * (out / es) ** 2).tolist()))
for b in d["bands"]:
    c = int(d["lanes"][b["lane"]]["centre"][0][0])
    hw = d["lanes"][b["lane"]]["half_width"]
    r0, r1 = b["rows"]
    rows = img[r0:r1 + 1]
    gaps = np.concatenate([rows[:, c - hw - 30:c - hw - 10], rows[:, c + hw + 11:c + hw + 31]], 1)
    back = gaps.mean(axis=1)
    total = (rows[:, c - hw:c + hw + 1] - back[:, None]).sum()
    print("band", b["lane"], b["row"], repr(b["sigma"]), repr(b["mass"]), repr(float(total)))
)";

struct TruthBand {
    int lane, row;
    double sigma, mass, numpy;
};

// A drawn lane: its centre column, the half-width of its body and the body's
// weight across it (1 inside, falling off at the soft edges) from column
// centre - half - 10.
struct TruthLane {
    int centre, half;
    std::vector<double> across;
    double at(int x) const {
        const long i = (long)x - (centre - half - 10);
        return i >= 0 && i < (long)across.size() ? across[(size_t)i] : 0.0;
    }
};

// drawn_inside: the signal the band's drawing puts into the pixels of the
// runs (window coordinates of the band's own window): the band's Gaussian
// row by row, weighted by the lane's body across. Its noise, background and
// neighbours are left out, so measured volume over drawn_inside is the same
// for every band when the volume sums what its outline holds and nothing
// else.
double drawn_inside(const TruthBand& b, const TruthLane& lane, const RUN_TABLE& runs,
                    const QT_WINDOW* window) {
    const int x0 = window->cx - window->size / 2, y0 = window->cy - window->size / 2;
    double sum = 0;
    for (int t = 0; t < runs.count; t++) {
        const double z = (y0 + runs.row[t] - b.row) / b.sigma;
        double across = 0;
        for (int x = runs.first[t]; x <= runs.last[t]; x++)
            across += lane.at(x0 + x);
        sum += b.mass * std::exp(-0.5 * z * z) / b.sigma * across;
    }
    return sum;
}

// Fit: the least-squares line of volume on mass and its R^2, and the worst
// departure of a ratio of two volumes of one lane from the ratio of their
// masses.
struct Fit {
    double r2 = 0, worst_ratio = 0;
};

Fit fit(const std::vector<TruthBand>& bands, const std::vector<double>& volume) {
    const size_t n = bands.size();
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; i++) {
        mx += bands[i].mass / n;
        my += volume[i] / n;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; i++) {
        sxy += (bands[i].mass - mx) * (volume[i] - my);
        sxx += (bands[i].mass - mx) * (bands[i].mass - mx);
        syy += (volume[i] - my) * (volume[i] - my);
    }
    Fit f;
    f.r2 = sxx > 0 && syy > 0 ? sxy * sxy / (sxx * syy) : 0;
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++)
            if (i != j && bands[i].lane == bands[j].lane && volume[j] > 0)
                f.worst_ratio = std::max(
                    f.worst_ratio,
                    std::fabs((volume[i] / volume[j]) / (bands[i].mass / bands[j].mass) - 1));
    return f;
}

TEST(LadderGel, ImportedInvertedAndMeasuredAsTheMassesSay) {
    TempDir dir;
    ASSERT_EQ(std::system((PYTHON + LANE_TESTS + "data/make_gels.py '" + dir.path() +
                           "' --ladder >/dev/null")
                              .c_str()),
              0);
    const std::string tif = dir.file("ladder16.tif"), tvx = dir.file("ladder16.tvx");

    // 1. imported and inverted: dark bands on a light background
    int colour = 0, is_colour = 0, res = 0;
    ASSERT_EQ(io_tiff_check(tif.c_str(), &is_colour, &colour, 0), 1);
    ASSERT_EQ(io_tiff_convert(tif.c_str(), tvx.c_str(), &res, 1), 0);
    ASSERT_EQ(io_imgproc_invert(tvx.c_str()), 0);
    const lane_build::ImageItems gel(tvx);
    ASSERT_GE(gel.count, 1);
    IMG_INFO info = gel.info;
    const IMGINTINFO* lookup = gel.lookup;

    // the truth and the numpy sums, from the inverted image
    const std::string words = dir.file("truth.txt");
    write_file(dir.file("truth.py"), kTruth);
    ASSERT_EQ(std::system((PYTHON + "'" + dir.file("truth.py") + "' '" + dir.file("ladder16.json") +
                           "' '" + tvx + "' > '" + words + "'")
                              .c_str()),
              0);
    std::ifstream in(words);
    int32_t corners[8] = {};
    int count = 0, thick = 0, dark = 0, percent = 0;
    std::vector<TruthLane> truth_lanes;
    std::vector<TruthBand> truth;
    for (std::string w; in >> w;) {
        if (w == "settings") {
            for (int32_t& c : corners)
                in >> c;
            in >> count >> thick >> dark >> percent;
        } else if (w == "lane") {
            TruthLane l{};
            in >> l.centre >> l.half;
            l.across.resize((size_t)(2 * l.half + 21));
            for (double& v : l.across)
                in >> v;
            truth_lanes.push_back(l);
        } else {
            TruthBand b{};
            in >> b.lane >> b.row >> b.sigma >> b.mass >> b.numpy;
            truth.push_back(b);
        }
    }
    ASSERT_EQ(count, 4);
    ASSERT_EQ(truth.size(), 48u);

    // 2. the lanes of the block, tracked on its reduction
    const LN_BLOCK block = ln_block_rect(corners);
    const int f = ln_reduction_factor(block.width, count);
    ND_IMAGE image = io_create_image({block.width, block.height}, 16);
    const ND_RECT rect{block.left, block.top, block.width, block.height};
    ASSERT_EQ(io_read_tvximage(tvx.c_str(), image, &rect, 1.0), 1);
    int rw = 0, rh = 0;
    uint8_t* reduced = ln_reduce_block((const uint8_t*)ndvgm_image_pixels(image), block.width,
                                       block.height, 2, f, &rw, &rh);
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
    ASSERT_NE(reduced, nullptr);
    LANE* head = ln_make_lane();
    ASSERT_EQ(ln_append_lanes(head, count, nullptr), 0);
    const LN_POINT pts[4] = {{corners[0], corners[1]},
                             {corners[2], corners[3]},
                             {corners[4], corners[5]},
                             {corners[6], corners[7]}};
    ASSERT_EQ(ln_track_lanes(head, count, reduced, block.height, block.width, 2, pts, f, 2,
                             block.left, block.top),
              0);
    kx_huge_free_msg(reduced);
    std::vector<LANE*> lanes;
    for (LANE* l = head->next_lane; l; l = l->next_lane)
        lanes.push_back(l);
    ASSERT_EQ((int)lanes.size(), count);
    for (int k = 0; k < count; k++) {
        const LANE* l = lanes[(size_t)k];
        const int drawn = 2 * truth_lanes[(size_t)k].half + 1;
        EXPECT_NEAR(l->left_width + l->right_width + 1, drawn, 0.15 * drawn) << "lane " << k;
        EXPECT_NEAR(l->center_coords[0].x, truth_lanes[(size_t)k].centre, 5) << "lane " << k;
    }

    // 3. profiles, backgrounds and bands as Find Bands makes them
    const int r = ln_dark_factor(info.min_value, info.max_value);
    for (LANE* l : lanes) {
        l->min_top_band_thick = l->min_bot_band_thick = thick;
        l->band_threshold = dark * r;
        l->max_angle = 30;
        l->bckgrnd_type = 1;
    }
    ASSERT_EQ(ln_load_data_values(tvx.c_str(), lanes.data(), count, percent), 1);
    ln_auto_baselines(lanes.data(), count);
    SPOT* bands = sp_make_spot();
    ASSERT_GT(ln_find_bands(lanes.data(), count, -1, -1, bands, 1), 0);

    // 4. every band quantified, and matched with the drawn band at its row
    vy_release_windows();
    std::vector<double> ours(truth.size(), 0.0), inside(truth.size(), 0.0), numpy;
    for (int k = 0; k < count; k++) {
        LN_STRIP strip{};
        ASSERT_EQ(ln_rd_img(lanes[(size_t)k], &strip, &info, tvx.c_str(), -1), 0);
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(bands, &in_lane, lanes[(size_t)k], nullptr, nullptr);
        for (int i = 0; i < n; i++) {
            SPOT* b = in_lane[i];
            const int ok = vy_doquant(b, lanes[(size_t)k], &strip, lookup, 1);
            RUN_TABLE runs;
            runs.count = 0;
            if (ok) {
                EXPECT_EQ(vy_fdarea(b, &runs), 1);
            }
            for (size_t t = 0; t < truth.size(); t++) {
                if (truth[t].lane != k || std::abs(truth[t].row - b->y) > 2) continue;
                EXPECT_EQ(ok, 1) << "lane " << k << " row " << b->y;
                ours[t] = b->ii;
                if (ok)
                    inside[t] = drawn_inside(truth[t], truth_lanes[(size_t)k], runs,
                                             ((const VY_RESULT*)b->result)->own_win);
            }
            vy_free_result(&b->result);
        }
        kx_free(in_lane);
        ln_free_strip(&strip);
    }
    vy_release_windows();
    for (size_t t = 0; t < truth.size(); t++) {
        EXPECT_GT(ours[t], 0) << "band of lane " << truth[t].lane << " at row " << truth[t].row
                              << " (mass " << truth[t].mass << ") not found within 2 rows";
        numpy.push_back(truth[t].numpy);
    }

    // 5. volumes against masses, ours and the plain sums'
    const Fit mine = fit(truth, ours), plain = fit(truth, numpy);
    std::printf("ladder: R^2 %.5f (numpy sums %.5f), worst ratio of two bands off the mass ratio "
                "by %.2f %% (numpy sums %.2f %%)\n",
                mine.r2, plain.r2, 100 * mine.worst_ratio, 100 * plain.worst_ratio);
    EXPECT_GE(plain.r2, 0.98);
    EXPECT_LE(plain.worst_ratio, 0.05);
    EXPECT_GE(mine.r2, 0.98);
    // A band's outline ends on the last row where its cross-sections'
    // second-derivative filter is still positive, a whole number of rows D
    // out, about one sigma: here D is 3 for sigma 2.7 to 3.7, 4 for 3.8 to
    // 4.7 and 5 for 5.1. The rows it holds, -D - 0.5 .. D + 0.5 around the
    // centre, take erf((D + 0.5) / (sigma sqrt 2)) of a Gaussian band: 80 %
    // at sigma 2.7 and 66 % at sigma 3.7 and 4.7, so one band's volume may
    // stand 20 % above another's for the same mass, and the worst pair of
    // this gel is off its mass ratio by 27 %. The plain sums take +- 3 sigma,
    // all of every band.
    EXPECT_LE(mine.worst_ratio, 0.30);

    // What the outline holds is measured right: volume over the drawn signal
    // inside the outline is one constant (the lookup's scale) for every band,
    // within 1.5 % where the lane's background follows the drawn one. The
    // drawn background rises along the lanes by about 0.6 a row (16-bit
    // values; 0.002 of a grey level), which the automatic background follows
    // from valley to valley; the noise of its valleys leaves the faintest
    // bands up to 6 % off.
    std::vector<double> scale;
    for (size_t t = 0; t < truth.size(); t++)
        if (inside[t] > 0) scale.push_back(ours[t] / inside[t]);
    ASSERT_EQ(scale.size(), truth.size()) << "a band without its outline";
    std::vector<double> sorted = scale;
    std::nth_element(sorted.begin(), sorted.begin() + (long)sorted.size() / 2, sorted.end());
    const double k = sorted[sorted.size() / 2];
    double worst = 0;
    for (size_t t = 0; t < truth.size(); t++) {
        worst = std::max(worst, std::fabs(scale[t] / k - 1));
    }
    std::printf("ladder: volume over the drawn signal inside the outline within %.2f %% of one "
                "scale\n",
                100 * worst);
    EXPECT_LE(worst, 0.08);

    sp_free_list(bands);
    ln_free_lanes(head);
}

} // namespace
