// The 2-D analysis a technician does by hand, in the main window through
// the test driver, on the synthetic 8- and 16-bit gels of
// data/make_gels2d.py: the gel opened in the 2-D mode, the region dragged
// (too narrow, then past the image's edge), Find in the region panel, the
// find panel's sliders, Apply, Cancel and OK; spots selected, added,
// deleted and named by clicks and commands. Every spot found is compared
// with the independent reference (spots_reference.py) run over the
// region's box with the record's settings: numbers, centres, sizes,
// signals, backgrounds and, once quantified, the volumes.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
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
#include "spots/tq_win.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string SPOT_TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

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

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

// The gels are drawn once for the whole suite.
TempDir* s_gels = nullptr;

class Gel2dRoad : public MainWindow, public ::testing::WithParamInterface<const char*> {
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
        if (info->img_ptr && info->img_ptr->icon) {
            info->img_edited = 0;
            zo_unload_image();
        }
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

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
    std::string image;
    int W = 0, H = 0;
    int found = -1;
};

// Define: a rectangle 8 pixels wide is refused and keeps the state; one
// dragged past the image's edge is clamped to it. Find in the region
// panel gives the reference's spots over that box; the find panel finds
// again with its sliders on Apply, Cancel gives the opening spots back,
// Cancel with nothing changed finds nothing, and OK with the toggle on
// quantifies every spot as the reference does.
TEST_P(Gel2dRoad, RegionFindAndTheFindPanel) {
    ndtest_answer_alert(1);
    region({40, 40}, {48, 120});
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_REGION_TOO_SMALL));
    EXPECT_EQ(zo_get_state(), DEFINING_REGION);
    EXPECT_EQ(info->spot_region_done, 0);
    ndtest_clear_alerts();

    drag({4, 6}, {W + 40, H - 10});
    EXPECT_EQ(zo_get_state(), REGION_DEFINED);
    const SPOT_REGION* r = info->spot_region_hdr;
    EXPECT_EQ(r->x_loc, 4);
    EXPECT_EQ(r->y_loc, 6);
    EXPECT_EQ(r->width, W - 1 - 4);
    EXPECT_EQ(r->height, H - 10 - 6);
    EXPECT_GT(r->area, 0);
    find_in_region();
    EXPECT_EQ(info->find_spots_done, 1);
    EXPECT_EQ(info->busy, 0);
    const SPOT_FIND_SETTINGS opening = record_settings();
    const Lines first = reference(opening);
    ASSERT_GT(found, 5);
    expect_reference(first, false);
    EXPECT_TRUE(ndtest_alerts().empty());

    // Apply with a higher least intensity, then Cancel: found twice more
    // (a spot marked by a name is gone after any find)
    SPOT_FIND_SETTINGS fewer = opening;
    fewer.min_intensity = 90;
    std::snprintf(spots().begin()->second->name, 8, "mark");
    int after_apply = -1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtkit_slider_set_value(ndres_child(w, VIS_INTENSITY), fewer.min_intensity);
        ndtest_press_child(w, VIS_APPLY);
        after_apply = info->num_spots;
        EXPECT_EQ(record_settings().min_intensity, fewer.min_intensity);
        ndtest_press_child(w, VIS_CANCEL);
    });
    ndtest_menu(win, ZO_CMD_FIND);
    EXPECT_EQ(marked(), 0);
    const int saved_found = found;
    reference(fewer);
    EXPECT_EQ(after_apply, found);
    EXPECT_LT(after_apply, saved_found);
    found = saved_found;
    expect_reference(first, false);
    EXPECT_EQ(record_settings().min_intensity, opening.min_intensity);

    // Cancel with nothing changed: no find
    std::snprintf(spots().begin()->second->name, 8, "mark");
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, VIS_CANCEL); });
    ndtest_menu(win, ZO_CMD_FIND);
    EXPECT_EQ(marked(), 1);

    // OK with the toggle on: every spot quantified
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtkit_toggle_set(ndres_child(w, VIS_QUANTIFY), 1);
        ndtest_press_child(w, VIS_OK);
    });
    ndtest_menu(win, ZO_CMD_FIND);
    EXPECT_EQ(info->find_choice, 1);
    EXPECT_EQ(info->spt_det_size_saved, info->spt_det_size);
    expect_reference(first, true);
    EXPECT_EQ(info->busy, 0);
}

// Clicks select the nearest spot and Shift toggles; Add and a click on
// bare gel add a spot, a click on a spot's centre is refused; Edit
// deletes with the second button at 2 pixels, not at 3; Delete and Name
// act on the selection.
TEST_P(Gel2dRoad, SelectAddDeleteName) {
    region({4, 6}, {W - 5, H - 6});
    find_in_region();
    std::map<int, SPOT*> m = spots();
    ASSERT_GT(m.size(), 4u);
    SPOT* a = m.begin()->second;
    SPOT* b = std::next(m.begin())->second;

    press(a->x + 1, a->y);
    EXPECT_TRUE(a->flags2 & SPOT2_SELECTED);
    EXPECT_EQ(info->curr_spot, a);
    EXPECT_EQ(info->num_sel_spots, 1);
    press(b->x, b->y + 1, 1, NDMOD_SHIFT);
    EXPECT_EQ(info->num_sel_spots, 2);
    EXPECT_EQ(info->curr_spot, b);
    press(b->x, b->y, 1, NDMOD_SHIFT);
    EXPECT_FALSE(b->flags2 & SPOT2_SELECTED);
    EXPECT_EQ(info->num_sel_spots, 1);
    EXPECT_EQ(info->curr_spot, nullptr);
    press(b->x, b->y);
    EXPECT_FALSE(a->flags2 & SPOT2_SELECTED);
    EXPECT_EQ(info->num_sel_spots, 1);

    // Add: a spot at a bare place of the gel
    const int count = info->spot_region_hdr->num_spots;
    const int number = info->num_spots;
    const int nrec = info->spot_hdr->nrec;
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(zo_get_state(), ADDING);
    int bx = W / 2, by = 2;
    SPOT* near = nullptr;
    ASSERT_EQ(spb_nearest_spot(info->spot_bin, &near, bx, by, nullptr), SPB_DONE);
    press(bx, by);
    SPOT* added = nullptr;
    ASSERT_EQ(spb_find_spot(info->spot_bin, &added, bx, by, nullptr), SPB_DONE);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->flags & SPOT_ADDED);
    EXPECT_EQ(added->number, number + 1);
    EXPECT_EQ(info->spot_region_hdr->num_spots, count + 1);
    EXPECT_EQ(info->spot_hdr->nrec, nrec + 1);
    {
        // its signal is the image's pixel there, read from the file
        const std::string bytes = read_file(image);
        const int depth = (unsigned char)bytes[2];
        const size_t at = 12 + ((size_t)by * W + bx) * depth;
        const int pixel = depth == 1 ? (unsigned char)bytes[at]
                                     : (unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8;
        EXPECT_EQ(added->sig_dv, pixel);
    }
    EXPECT_GT(added->back_dv, 0);
    EXPECT_GT(added->width, 0);
    // on a spot's centre: refused, no count changes
    ndtest_answer_alert(1);
    press(a->x, a->y);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_SPOT_THERE));
    EXPECT_EQ(info->spot_region_hdr->num_spots, count + 1);
    EXPECT_EQ(info->num_spots, number + 1);
    EXPECT_EQ(info->spot_hdr->nrec, nrec + 1);
    zo_close_all_panels();
    zo_set_state(SELECTING);

    // Edit: the second button deletes within 2 pixels only
    ndtest_menu(win, ZO_CMD_EDIT);
    ASSERT_EQ(zo_get_state(), EDITING);
    const int ndels = info->spot_hdr->ndels;
    press(a->x + 3, a->y, 2);
    EXPECT_EQ(spots().count(a->number), 1u);
    const int gone = a->number;
    press(a->x + 2, a->y, 2);
    EXPECT_EQ(spots().count(gone), 0u);
    EXPECT_EQ(info->spot_hdr->ndels, ndels + 1);
    EXPECT_EQ(info->spot_region_hdr->num_spots, count);
    zo_close_all_panels();
    zo_set_state(SELECTING);

    // Name, then Delete, on the selection
    m = spots();
    SPOT* c = std::prev(m.end())->second;
    press(c->x, c->y);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "p53");
        ndtest_press(ndres_child(w, 1));
    });
    ndtest_menu(win, ZO_CMD_NAME);
    EXPECT_STREQ(c->name, "p53");
    EXPECT_EQ(info->show_spot_names, 1);
    const int cn = c->number;
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_EQ(spots().count(cn), 0u);
    EXPECT_EQ(info->num_sel_spots, 0);
    EXPECT_EQ(info->curr_spot, nullptr);
    EXPECT_EQ(info->busy, 0);
}

INSTANTIATE_TEST_SUITE_P(Gels, Gel2dRoad, ::testing::Values("plane8_lin", "clip16_tr"));

} // namespace
