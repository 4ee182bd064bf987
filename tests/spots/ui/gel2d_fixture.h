// gel2d_fixture.h - the main window with a synthetic 2-D gel of
// data/make_gels2d.py open in the 2-D mode at zoom 1 (a point of the image
// area is an image pixel), the gels drawn once for each test suite; and
// the helpers of the 2-D road: the reference over the region's box, the
// region dragged and found, presses, the values prompt answered, the
// standards oracle.
#pragma once

#include "calibration/std_list.h"
#include "calibration/ui/std_spt.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_drw.h"
#include "mainwin/ui/bd_cpy.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/sp_bin.h"
#include "spots/sp_findset.h"
#include "spots/td_find.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline const std::string SPOT_TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

enum { FD_SPT_FIND = 2 };
enum {
    VIS_OK = 0,
    VIS_CANCEL = 1,
    VIS_APPLY = 2,
    VIS_FILTER = 3,
    VIS_INTENSITY = 14,
    VIS_QUANTIFY = 19
};

using Lines = std::map<std::string, std::map<int, std::vector<std::string>>>;

inline std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The gels are drawn once for the whole suite.
inline TempDir* s_gels = nullptr;

class Gel2dWindow : public MainWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    static void SetUpTestSuite() {
        s_gels = new TempDir;
        ASSERT_EQ(std::system(("/usr/bin/python3 '" + SPOT_TESTS + "data/make_gels2d.py' '" +
                               s_gels->path() + "' > /dev/null")
                                  .c_str()),
                  0);
    }
    static void TearDownTestSuite() {
        delete s_gels;
        s_gels = nullptr;
    }
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        image = s_gels->file(std::string(GetParam()) + ".tvx");
        ndtest_answer_files({image});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        ASSERT_EQ(ndtest_pending(), 0);
        ndtest_menu(win, ZO_CMD_MODE_2D);
        ASSERT_EQ(info->analysis_mode, ZO_SPOTS);
        // zoom 1 at the image's origin: a point of the area is an image pixel
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        info->selection_mode = ZO_SEL_OBJECTS;
        W = info->img_info->width;
        H = info->img_info->height;
        ndtest_clear_alerts();
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        zo_close_all_panels();
        unload_unsaved();
        MainWindow::TearDown();
    }

    // reference: the reference's lines over the region's box with the
    // settings given.
    Lines reference(const SPOT_FIND_SETTINGS& st) {
        const SPOT_REGION* r = info->spot_region_hdr;
        const std::string json = s_gels->file(std::string(GetParam()) + ".json");
        const std::string road = install->file("road.json");
        char edit[512];
        std::snprintf(edit, sizeof edit,
                      "import json; d = json.load(open('%s')); d['settings'].update(box=[%d, %d, "
                      "%d, %d], min_size=%d, min_intensity=%d, filter_width=%d, min_width=%d); "
                      "json.dump(d, open('%s', 'w'))",
                      json.c_str(), r->x_loc, r->y_loc, r->x_loc + r->width, r->y_loc + r->height,
                      st.min_size, st.min_intensity, st.filter_width, st.min_width, road.c_str());
        EXPECT_EQ(std::system(("/usr/bin/python3 -c \"" + std::string(edit) + "\"").c_str()), 0);
        // the reference reads the image named in the truth beside its file
        std::filesystem::copy_file(image, install->file(std::string(GetParam()) + ".tvx"),
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string out = install->file("ref.txt");
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + SPOT_TESTS + "spots_reference.py' '" + road +
                               "' > '" + out + "'")
                                  .c_str()),
                  0);
        Lines lines;
        std::istringstream in(read_file(out));
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> w = words_of(line);
            if (w.size() > 2 && (w[0] == "spot" || w[0] == "back" || w[0] == "quant"))
                lines[w[0]][std::atoi(w[1].c_str())] = w;
            if (w.size() == 2 && w[0] == "found") found = std::atoi(w[1].c_str());
        }
        return lines;
    }
    SPOT_FIND_SETTINGS record_settings() const {
        SPOT_FIND_SETTINGS st{};
        sp_findset_unpack(info->spt_det_size, info->spt_det_intensity, 0, &st);
        return st;
    }
    std::map<int, SPOT*> spots() const {
        std::map<int, SPOT*> m;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(info->spot_bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next)
                m[s->number] = s;
        return m;
    }
    // expect_reference: the bin holds exactly the reference's spots, and
    // with quantified their volumes.
    void expect_reference(const Lines& ref, bool quantified) {
        const std::map<int, SPOT*> ours = spots();
        ASSERT_EQ(ours.size(), ref.at("spot").size());
        EXPECT_EQ(info->num_spots, found);
        EXPECT_EQ(info->spot_region_hdr->num_spots, found);
        for (const auto& [number, w] : ref.at("spot")) {
            SCOPED_TRACE(number);
            ASSERT_TRUE(ours.count(number));
            const SPOT* s = ours.at(number);
            EXPECT_EQ(s->x, std::atoi(w[2].c_str()));
            EXPECT_EQ(s->y, std::atoi(w[3].c_str()));
            EXPECT_EQ(s->sig_dv, std::atoi(w[7].c_str()));
            EXPECT_EQ(s->back_dv, std::atoi(ref.at("back").at(number)[2].c_str()));
            if (!quantified) {
                EXPECT_EQ(s->width, std::atoi(w[4].c_str()));
                EXPECT_EQ(s->height, std::atoi(w[5].c_str()));
                EXPECT_EQ(s->ii, 0);
                continue;
            }
            const std::vector<std::string>& q = ref.at("quant").at(number);
            EXPECT_EQ((int)(s->flags & SPOT_STATE_MASK), std::atoi(q[6].c_str()));
            EXPECT_EQ(s->num_pixels, std::atoi(q[9].c_str()));
            const double ii = std::atof(q[13].c_str());
            EXPECT_NEAR(s->ii, ii, 1e-9 * std::fabs(ii));
        }
    }
    void drag(ND_POINT from, ND_POINT to) {
        ND_POINT mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        ndtest_drag(area, {from, mid, to});
    }
    // region: Define, then the rectangle dragged from the corner to the
    // far corner (which may lie beyond the image).
    void region(ND_POINT from, ND_POINT to) {
        ndtest_menu(win, ZO_CMD_DEFINE);
        ASSERT_EQ(zo_get_state(), DEFINING_REGION);
        drag(from, to);
    }
    // find_in_region: the region panel's Find.
    void find_in_region() {
        ND_WIDGET panel = ndtest_find_window("fd_spt", "fd_spt_win");
        ASSERT_NE(panel, nullptr);
        ndtest_press_child(panel, FD_SPT_FIND);
        ASSERT_EQ(zo_get_state(), SELECTING);
    }
    void press(int x, int y, int button = 1, int modifiers = 0) {
        ndtest_click(area, {x, y}, button, modifiers);
    }
    int marked() const {
        int n = 0;
        for (const auto& [number, s] : spots())
            n += std::string(s->name) == "mark";
        return n;
    }

    // assign: the values prompt answered with mw and pi (empty: skipped)
    // for a press on the spot.
    void assign(const SPOT* s, const char* mw, const char* pi) {
        ndtest_answer_modal([=](ND_WIDGET w) {
            ndtkit_text_set(ndres_child(w, 0), mw);
            ndtkit_text_set(ndres_child(w, 1), pi);
            ndtest_press_child(w, 2);
        });
        press(s->x, s->y);
        EXPECT_EQ(ndtest_pending(), 0);
    }
    SPOT* nearest(int x, int y) const {
        SPOT* s = nullptr;
        EXPECT_EQ(spb_nearest_spot(info->spot_bin, &s, x, y, nullptr), SPB_DONE);
        return s;
    }
    // expect_oracle: every spot that is no standard of the list has the
    // value of the independent oracle over the list's standards whose spot
    // is still there (only: that spot alone).
    void expect_oracle(const STDLIST* list, int kind, int method, double SPOT::*value,
                       uint32_t standard_bit, const SPOT* only = nullptr) {
        ASSERT_NE(list, nullptr);
        std::string text;
        char line[256];
        std::vector<std::string> stds;
        for (int i = 0; i < list->num_points; i++) {
            const MARKER& m = list->markers[i];
            SPOT* on = nullptr;
            if (spb_find_spot(info->spot_bin, &on, (int)m.x, (int)m.y, nullptr) != SPB_DONE)
                continue;
            std::snprintf(line, sizeof line, "%d %d %.17g\n", (int)m.x, (int)m.y, m.value);
            stds.push_back(line);
        }
        std::snprintf(line, sizeof line, "values %d 10 %d %zu\n", kind, method, stds.size());
        text += line;
        for (const std::string& l : stds)
            text += l;
        std::vector<std::string> cases;
        for (const auto& [number, s] : spots()) {
            if ((s->flags & standard_bit) || (only && s != only)) continue;
            std::snprintf(line, sizeof line, "%d %d %.17g\n", s->x, s->y, s->*value);
            cases.push_back(line);
        }
        text += "spots " + std::to_string(cases.size()) + "\n";
        for (const std::string& l : cases)
            text += l;
        const std::string in = install->file("values.txt"), out = install->file("oracle.txt");
        write_file(in, text);
        const int status = std::system(("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                                        "/tests/calibration/td_net_check.py' '" +
                                        in + "' > '" + out + "'")
                                           .c_str());
        EXPECT_EQ(status, 0) << read_file(out);
    }

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
    std::string image;
    int W = 0, H = 0;
    int found = -1;
};
