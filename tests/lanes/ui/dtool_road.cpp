// From the gel to the densitometry report, as a user gets there: the
// synthetic 8-bit gel of data/make_gels.py opened through the Open
// command, its lanes laid on the drawn centre lines and its bands found
// with the headless lane operations, one lane selected, the tool opened
// through its menu command, a band's start bound dragged in the chart, the
// report saved, and its volumes read back by the independent reference
// (dtool_reference.py) from the profile, widths, pixel size and the gel's
// own lookup, over the background the reference makes itself: the tool's
// background must be that one.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "imagefiles/io_head.h"
#include "lanes/dtool_calc.h"
#include "lanes/kx_scale.h"
#include "lanes/ln_band.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_prof.h"
#include "lanes/sp_make.h"
#include "lanes/ui/wb_dtool.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string PYTHON = "/usr/bin/python3 ";
const std::string LANE_TESTS = TARVEX_SOURCE_DIR "/tests/lanes/";

// The truth's lanes, settings and lookup as plain words for the test.
const char* const kTruthWords = R"(
import json, sys
d = json.load(open(sys.argv[1]))
s = d["settings"]
print("settings", *(s[k] for k in ("percent", "band_threshold", "band_threshold2",
      "min_top_band_thick", "min_bot_band_thick", "max_angle", "max_detect",
      "pct_threshold", "bckgrnd_type")))
lk = d["lookup"]
print("lookup", lk["interp_type"], json.dumps({"interp": lk["interp_type"],
      "dig": lk["dig_values"], "val": lk["wedge_values"]}).replace(" ", ""))
for lane in d["lanes"]:
    pts = [(round(x), y) for x, y in lane["centre"]]
    print("lane", lane["half_width"], len(pts), *[v for p in pts for v in p])
)";

class DtoolRoad : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        const std::string gels = install->file("gels");
        ASSERT_EQ(
            std::system(
                (PYTHON + LANE_TESTS + "data/make_gels.py '" + gels + "' >/dev/null").c_str()),
            0);
        write_file(install->file("truth.py"), kTruthWords);
        const std::string words = install->file("truth.txt");
        ASSERT_EQ(std::system((PYTHON + "'" + install->file("truth.py") + "' '" + gels +
                               "/tilt8_lin.json' > '" + words + "'")
                                  .c_str()),
                  0);
        std::ifstream in(words);
        std::string w;
        while (in >> w) {
            if (w == "settings") {
                for (int& v : settings)
                    in >> v;
            } else if (w == "lookup") {
                int interp = 0;
                in >> interp >> lookup_json;
            } else {
                int half = 0, n = 0;
                in >> half >> n;
                std::vector<LN_POINT> pts((size_t)n);
                for (LN_POINT& p : pts)
                    in >> p.x >> p.y;
                truth.push_back({half, pts});
            }
        }
        ASSERT_EQ(truth.size(), 8u);
        image = gels + "/tilt8_lin.tvx";
        info->analysis_mode = ZO_BANDS;
        ndtest_answer_files({image});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        ASSERT_NE(info->img_int_info, nullptr);
        ndtest_clear_alerts();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }

    // find_bands: the lanes on the drawn centre lines, their profiles and
    // backgrounds, and their bands, into the record as the band finder
    // leaves them.
    void find_bands() {
        std::vector<LANE*> lanes;
        LANE* tail = info->lanes;
        for (const Truth& t : truth) {
            LANE* l = ln_make_lane();
            ASSERT_NE(l, nullptr);
            l->center_coords = (LN_POINT*)kx_alloc_msg((long)(t.points.size() * sizeof(LN_POINT)));
            std::copy(t.points.begin(), t.points.end(), l->center_coords);
            l->num_center_points = (int32_t)t.points.size();
            l->left_width = l->right_width = t.half;
            l->lane_number = (int32_t)lanes.size() + 1;
            std::snprintf(l->lane_name, sizeof l->lane_name, "%d", l->lane_number);
            l->band_threshold = settings[1];
            l->band_threshold2 = settings[2];
            l->min_top_band_thick = settings[3];
            l->min_bot_band_thick = settings[4];
            l->max_angle = settings[5];
            l->max_detect = settings[6];
            l->pct_threshold = settings[7];
            l->bckgrnd_type = settings[8];
            tail->next_lane = l;
            tail = l;
            lanes.push_back(l);
        }
        const int n = (int)lanes.size();
        ASSERT_EQ(ln_load_data_values(image.c_str(), lanes.data(), n, settings[0]), 1);
        ln_auto_baselines(lanes.data(), n);
        ln_find_bands(lanes.data(), n, -1, -1, info->bands, 1);
        info->find_bands_done = 1;
    }
    // case_json: the lane copy's profile, the settings of its background,
    // the bands' shown bounds and the gel's lookup, as the reference reads
    // them.
    std::string case_json(const DT_TOOL& t) const {
        const LANE* l = t.lane;
        std::ostringstream o;
        auto list = [&](const int32_t* v) {
            o << "[";
            for (int i = 0; i < l->num_data_values; i++)
                o << (i ? "," : "") << (v ? v[i] : 0);
            o << "]";
        };
        // the background is the reference's own, from the settings the tool
        // made it with: the copy's angle, the copied lane's thicknesses
        const LANE* source = info->lanes->next_lane;
        while (source && !(source->f & LANE_SELECTED))
            source = source->next_lane;
        o << "{\"profile\":";
        list(l->data_values);
        o << ",\"background\":{\"max_angle\":" << l->max_angle << ",\"thick\":["
          << source->min_top_band_thick << "," << source->min_bot_band_thick << "]}";
        o << ",\"left\":" << l->left_width << ",\"right\":" << l->right_width
          << ",\"y_res\":" << info->img_info->y_resolution
          << ",\"y_scale\":" << info->img_info->y_scale << ",\"lookup\":" << lookup_json
          << ",\"bands\":[";
        for (int i = 0; i < t.count; i++) {
            int p = 0, s = 0, e = 0;
            dtool_band_bounds(&t, i, &p, &s, &e);
            o << (i ? "," : "") << "[" << s << "," << p << "," << e << "]";
        }
        o << "]}";
        return o.str();
    }

    struct Truth {
        int half;
        std::vector<LN_POINT> points;
    };
    ZO_INFO* info = nullptr;
    std::string image, lookup_json;
    std::vector<Truth> truth;
    int settings[9] = {};
};

TEST_F(DtoolRoad, ABoundMovedInTheToolIsReportedAsTheReferenceComputesIt) {
    find_bands();
    // the seventh lane, selected as a click selects it: its automatic
    // baseline adds points that the slope rule takes out again, so its
    // background is not the expansion of its baseline list
    LANE* lane = info->lanes;
    for (int k = 0; k < 7; k++)
        lane = lane->next_lane;
    lane->f |= LANE_SELECTED;
    info->num_sel_lanes = 1;
    info->iLaneWidth = 100;
    const std::string txt = install->file("denstmty.txt"), json = install->file("case.json");
    int bands = 0;
    std::vector<int32_t> tool_background;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ASSERT_NE(dtool_get_lane(), nullptr);
        ASSERT_EQ(dtool_get_lane()->lane_number, 7);
        const LANE* copy = dtool_get_lane();
        ASSERT_NE(copy->baseline_values, nullptr);
        tool_background.assign(copy->baseline_values,
                               copy->baseline_values + copy->num_data_values);
        ND_WIDGET chart = ndres_child(w, DTOOL_CHART);
        ndvgm_redraw(chart, 1);
        // the tool's bands, found again here on its lane copy
        DT_TOOL t{};
        dtool_init(&t, dtool_get_lane());
        ASSERT_EQ(build_band_array(&t, dtool_get_lane()), 1);
        bands = t.count;
        ASSERT_GE(t.count, 2);
        // the chart's x scale and the row of its drag handles
        ND_CHART_AXIS x{};
        ndtkit_chart_get_axis(chart, 0, &x);
        ND_RECT plot{}, yaxis{};
        ndtkit_chart_get_part(chart, ND_CHART_PART_PLOT, &plot);
        ndtkit_chart_get_part(chart, ND_CHART_PART_Y_AXIS, &yaxis);
        AXIS_SCALE sx{};
        kx_scale_init(&sx, 0, x.min, x.max, (int16_t)plot.x, (int16_t)(plot.x + plot.w - 1));
        const int row = yaxis.y + yaxis.h - 1;
        // select the second band, then drag its start 12 positions earlier
        int peak = 0, start = 0, end = 0;
        ASSERT_EQ(dtool_band_bounds(&t, 1, &peak, &start, &end), 1);
        ndtest_click(chart, {kx_scale_to_pixel(&sx, peak), row});
        const int to = kx_scale_to_pixel(&sx, std::max(start - 12, 0));
        ndtest_drag(chart, {{kx_scale_to_pixel(&sx, start), row}, {to, row}});
        dtool_move_bound(&t, dtool_position_at(&sx, (int16_t)to), 1, 1); // what the drag does
        write_file(json, case_json(t));
        dtool_free_bands(&t);
        ndtest_answer_files({txt});
        ndtest_choose(ndres_child(w, DTOOL_SAVE), 2);
        ndtest_press(ndres_child(w, DTOOL_OK));
    });
    mainNfySelMenuBar(win, ZO_CMD_DENSITOMETRY);
    ASSERT_GE(bands, 2);
    const std::string out = install->file("reference.txt");
    EXPECT_EQ(std::system((PYTHON + LANE_TESTS + "dtool_reference.py '" + json + "' '" + txt +
                           "' > '" + out + "'")
                              .c_str()),
              0)
        << read_file(txt);
    // the tool's background is the automatic baseline's own values, as the
    // reference makes them from the profile
    std::istringstream in(read_file(out));
    std::vector<int32_t> reference;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("background ", 0) != 0) continue;
        std::istringstream values(line.substr(11));
        for (int32_t v; values >> v;)
            reference.push_back(v);
    }
    EXPECT_EQ(tool_background, reference);
    EXPECT_EQ(dtool_get_lane(), nullptr);
    EXPECT_EQ(info->iLaneWidth, 100);
}

} // namespace
