// Calibrate on a quantified gel: OK with a new lookup measures every band
// quantified before again on its kept outline, so that its volume is in the
// scale its intensity is reported in. On the road gel of
// tests/mainwin/data/road_gel.py (ground 20, lane bodies 50, Gaussian
// bands), lanes and bands made through the main window, one band's bounds
// marked by hand; then two regions boxed on the ground and a lane body, or
// the lookup of another image. Each band's volume is checked against
// band_volumes.py (Pillow's fill of its outline, numpy's sum of the
// lookup's values less its lane's baseline at each row), its outline, area
// and state against what they were; a calibration refused leaves every
// volume as it was.

#include "calibration/ih_luval.h"
#include "calibration/im_calib.h"
#include "calibration/ui/cal_val.h"
#include "calibration/ui/im_calib.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/zo_msg.h"
#include "lanes/ln_prof.h"
#include "lanes/ln_util.h"
#include "lanes/vy_quant.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_cmd.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "tests/mainwin/ui/road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPixelMm = 0.085; // 85 x 10^-3 mm a side

// What a band was before the calibration.
struct Kept {
    SPOT* band;
    LANE* lane;
    uint32_t state;
    double area, ii;
    std::vector<int32_t> bx, by;
};

class CalibrateVolumes : public RoadGel {
  protected:
    void SetUp() override {
        RoadGel::SetUp();
        // six lanes and their bands, every band quantified
        find_bands();
        ndtest_menu(win, ZO_CMD_SELECT_ALL);
        ndtest_menu(win, ZO_CMD_QUANTIFY);
        ndtest_menu(win, ZO_CMD_DESELECT_ALL);
        // the band of lane 3 near row 60 gets bounds marked by hand: a
        // hexagon around it (the state is set first, as marking does)
        for (const Kept& k : kept())
            if (k.lane->lane_name == std::string("3") && std::abs(k.band->y - 60) <= 3)
                marked = k.band;
        ASSERT_NE(marked, nullptr);
        const int cx = marked->x, cy = marked->y;
        const LN_POINT hexagon[] = {{cx - 19, cy}, {cx - 10, cy - 9}, {cx + 10, cy - 9},
                                    {cx + 19, cy}, {cx + 10, cy + 9}, {cx - 10, cy + 9}};
        marked->flags = (marked->flags & ~SPOT_STATE_MASK) | SPOT_STATE_MARKED;
        ASSERT_EQ(zo_band_quantify_one(info, marked, lane_of(marked), 6, hexagon), 1);
        before = kept();
        ASSERT_GE(before.size(), 18u);
        for (const Kept& k : before) {
            ASSERT_EQ(k.state == SPOT_STATE_FOUND || k.state == SPOT_STATE_MARKED, true);
            ASSERT_GT(k.ii, 0);
        }
        ndtest_clear_alerts();
    }
    void TearDown() override {
        im_calibrate_deactivate();
        RoadGel::TearDown();
        EXPECT_EQ(ndtest_pending(), 0);
    }

    LANE* lane_of(const SPOT* band) const {
        for (LANE* l = info->lanes->next_lane; l; l = l->next_lane) {
            SPOT** in_lane = nullptr;
            const int n = ln_fdinlane(info->bands, &in_lane, l, nullptr, nullptr);
            const bool here = std::find(in_lane, in_lane + n, band) != in_lane + n;
            kx_free(in_lane);
            if (here) return l;
        }
        return nullptr;
    }
    // kept: every band with its first lane, as it is now
    std::vector<Kept> kept() const {
        std::vector<Kept> v;
        for (SPOT* b = info->bands->next; b; b = b->next)
            v.push_back({b, lane_of(b), b->flags & SPOT_STATE_MASK, b->area, b->ii,
                         std::vector<int32_t>(b->bnd_x, b->bnd_x + 36),
                         std::vector<int32_t>(b->bnd_y, b->bnd_y + 36)});
        return v;
    }
    // reference: band_volumes.py's bracket of each band's volume and area
    // (in pixels) in the lookup the record holds
    std::map<std::string, std::vector<double>> reference() {
        std::ostringstream cases;
        const IMGINTINFO* l = info->img_int_info;
        cases << "image " << path << "\npixel " << kPixelMm << " " << kPixelMm << "\nlookup "
              << (l ? l->interp_type : 1);
        for (int i = 0; l && i < l->wedge_count; i++)
            cases << " " << l->dig_values[i] << " " << l->wedge_values[i];
        cases.precision(17);
        for (size_t i = 0; i < before.size(); i++) {
            const Kept& k = before[i];
            cases << "\nband " << i << "\npoints";
            int y0 = kH, y1 = -1;
            for (int p = 0; p < 36; p++) {
                cases << " " << k.bx[(size_t)p] << " " << k.by[(size_t)p];
                if (k.by[(size_t)p] >= 0) {
                    y0 = std::min(y0, k.by[(size_t)p]);
                    y1 = std::max(y1, k.by[(size_t)p]);
                }
            }
            y0 = std::max(0, y0 - 2);
            y1 = std::min(kH - 1, y1 + 2);
            cases << "\nbase " << y0;
            for (int y = y0; y <= y1; y++)
                cases << " " << ln_baseline_at(y, k.lane);
        }
        write_file(dir.file("cases.txt"), cases.str() + "\n");
        const std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR
                                "/tests/calibration/ui/band_volumes.py '" +
                                dir.file("cases.txt") + "' > '" + dir.file("sums.txt") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::map<std::string, std::vector<double>> m;
        std::istringstream in(read_file(dir.file("sums.txt")));
        std::string id;
        double lo, hi, alo, ahi;
        while (in >> id >> lo >> hi >> alo >> ahi)
            m[id] = {lo, hi, alo, ahi};
        return m;
    }
    // expect_measured_again: every band (but those of lane skip) kept its
    // outline, area and state, and its volume moved into the bracket the
    // new lookup gives it
    void expect_measured_again(const std::string& skip = "") {
        const auto ref = reference();
        ASSERT_EQ(ref.size(), before.size());
        const double px = kPixelMm * kPixelMm;
        for (size_t i = 0; i < before.size(); i++) {
            const Kept& k = before[i];
            if (k.lane->lane_name == skip) continue;
            const SPOT* b = k.band;
            SCOPED_TRACE("band " + std::to_string(i) + " of lane " + k.lane->lane_name +
                         " at row " + std::to_string(b->y));
            EXPECT_EQ(b->flags & SPOT_STATE_MASK, k.state);
            EXPECT_EQ(std::vector<int32_t>(b->bnd_x, b->bnd_x + 36), k.bx);
            EXPECT_EQ(std::vector<int32_t>(b->bnd_y, b->bnd_y + 36), k.by);
            EXPECT_EQ(b->area, k.area);
            const std::vector<double>& r = ref.at(std::to_string(i));
            EXPECT_GE(b->area / px, r[2] - 1e-6);
            EXPECT_LE(b->area / px, r[3] + 1e-6);
            EXPECT_NE(b->ii, k.ii);
            EXPECT_GE(b->ii, r[0] * (1 - 1e-9));
            EXPECT_LE(b->ii, r[1] * (1 + 1e-9));
        }
        EXPECT_EQ(marked->flags & SPOT_STATE_MASK, SPOT_STATE_MARKED);
        EXPECT_EQ(marked->bnd_x[6], -1); // six points marked, the rest unset
    }
    // calibrate: two boxes of 10 x 10, on the ground between lanes 1 and 2
    // and on the body of lane 3 above its bands, with the values typed;
    // OK with the interpolation chosen
    void calibrate(const char* ground, const char* body, int interp) {
        im_calibrate_activate(win);
        ASSERT_NE(im_calibrate_window(), nullptr);
        value(ground);
        ndtest_drag(area, {{63, 5}, {68, 10}, {73, 15}});
        value(body);
        ndtest_click(area, {145, 5});
        ASSERT_EQ(im_calibrate_regions()->count, 2);
        ndtest_choose(ndres_child(im_calibrate_window(), IM_CALIB_INTERP), interp);
        ndtest_press_child(im_calibrate_window(), IM_CALIB_OK);
    }
    static void value(const char* text) {
        ndtest_answer_modal([text](ND_WIDGET w) {
            ndtest_type(ndres_child(w, CAL_VAL_FIELD), text);
            ndtest_press_child(w, CAL_VAL_OK);
        });
    }

    SPOT* marked = nullptr;
    std::vector<Kept> before;
};

TEST_F(CalibrateVolumes, TwoRegionsMeasureEveryQuantifiedBandAgainInTheNewLookup) {
    calibrate("0.1", "1.0", 1);
    const IMGINTINFO* l = info->img_int_info;
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->wedge_count, 2);
    // the drawn ground and body
    EXPECT_EQ(l->dig_values[0], 20);
    EXPECT_EQ(l->dig_values[1], 50);
    expect_measured_again();
}

TEST_F(CalibrateVolumes, AnotherImagesLookupMeasuresThemAgainToo) {
    // a three-point transmittance table
    std::vector<double> values{0.05, 1.5, 2.0};
    std::vector<int32_t> digits{20, 120, 200};
    IMGINTINFO other{};
    other.interp_type = 0;
    other.version = 1;
    other.wedge_length = 105000;
    other.wedge_count = 3;
    other.wedge_values = values.data();
    other.dig_values = digits.data();
    other.dig_val_range = 180;
    const std::string image = dir.file("other.tvx");
    write_file(image, read_file(path));
    write_info(image, &other);
    im_calibrate_activate(win);
    ndtest_answer_files({image});
    ndtest_press(ndres_child(im_calibrate_window(), IM_CALIB_IMAGE));
    ndtest_press_child(im_calibrate_window(), IM_CALIB_OK);
    ASSERT_EQ(info->img_int_info->wedge_count, 3);
    expect_measured_again();
}

// strip_but_lane_2: the lanes' strips as the image gives them, but lane 2's
// cannot be read.
int strip_but_lane_2(const LANE* lane, LN_STRIP* strip, const IMG_INFO* info, const char* path,
                     int row) {
    if (lane && std::string(lane->lane_name) == "2") {
        *strip = LN_STRIP{};
        return -1;
    }
    return ln_rd_img(lane, strip, info, path, row);
}

TEST_F(CalibrateVolumes, BandsThatCannotBeMeasuredAgainAreMarkedFailedAndCounted) {
    // lane 2's strip cannot be read: its bands are marked failed (their
    // volumes of the old lookup kept but no longer passing for measured),
    // one message says how many; every other band is measured again
    size_t in_lane_2 = 0;
    for (const Kept& k : before)
        in_lane_2 += k.lane->lane_name == std::string("2");
    ASSERT_GT(in_lane_2, 0u);
    IM_CALIB_STRIP_READER old = im_calibrate_set_strip_reader(strip_but_lane_2);
    ndtest_answer_alert(MH_OK);
    calibrate("0.1", "1.0", 1);
    im_calibrate_set_strip_reader(old);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    char told[512];
    std::snprintf(told, sizeof told, zo_msg(ZO_MSG_BANDS_NOT_MEASURED), (int)in_lane_2);
    EXPECT_EQ(ndtest_alerts()[0].text, told);
    for (const Kept& k : before) {
        if (k.lane->lane_name != std::string("2")) continue;
        SCOPED_TRACE("band at row " + std::to_string(k.band->y));
        EXPECT_EQ(k.band->flags & SPOT_STATE_MASK, k.state | SPOT_QT_FAILED);
        EXPECT_EQ(k.band->qt_status, QT_WINDOW_NOT_LOADED);
        EXPECT_EQ(k.band->ii, k.ii);
        EXPECT_EQ(std::vector<int32_t>(k.band->bnd_y, k.band->bnd_y + 36), k.by);
    }
    EXPECT_EQ(info->recalc_stds, 1);
    expect_measured_again("2");
    // a band marked failed is no band quantified before: the next change of
    // the lookup leaves it alone, and says nothing of it
    ndtest_clear_alerts();
    calibrate("0.1", "2.0", 1);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(CalibrateVolumes, ARefusedCalibrationLeavesEveryVolume) {
    // values falling while the digital values rise past the margin
    ndtest_answer_alert(MH_OK);
    calibrate("1.0", "0.1", 1);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    for (const Kept& k : before)
        EXPECT_EQ(k.band->ii, k.ii);
}

} // namespace
