// The edge cases of the 2-D finder, the editing commands, the standards
// and the marked outlines, in the main window on the 8-bit synthetic gel:
// finds that fail (unreadable pixels, a filter width out of range, the
// Mikrogen path) leave a consistent record with the busy pointer off; a
// find after standards frees their networks; naming, select all and the
// annotation check; the standards at their limits; marking at its limits.

#include "calibration/std_tint.h"
#include "core/mh_alert.h"
#include "spots/td_img.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_spot.h"
#include "spots/ui/zo_spot_cmd.h"
#include "spots/ui/zo_spot_find.h"
#include "spots/ui/zo_spot_mark.h"
#include "spots/ui/zo_spot_std.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "tests/spots/ui/gel2d_fixture.h"

#include <cstring>

namespace {

class SpotCases : public Gel2dWindow {
  protected:
    // found: the region over the whole gel less a border, and its spots.
    void found_spots() {
        region({4, 6}, {W - 5, H - 6});
        find_in_region();
        ASSERT_GT(info->num_spots, 5);
    }
    SPOT_FIND_SETTINGS settings() const {
        SPOT_FIND_SETTINGS st = record_settings();
        st.rack_type = TDF_RACK_2D;
        return st;
    }
    void expect_idle() {
        EXPECT_EQ(info->busy, 0);
        EXPECT_EQ(zo_status_in_use(), 0);
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
};

// Finds that fail: the image's pixels unreadable (nothing changed), a
// filter width of 17 from a batch plan, the Mikrogen path whose strip
// steps are not there; each returns -1, leaves no count of spots that do
// not exist, and takes the busy pointer and the status line away.
TEST_P(SpotCases, FailedFindsLeaveAConsistentRecord) {
    found_spots();
    const int before = info->num_spots;
    // unreadable pixels: the cache is made again from the file, which is gone
    tq_release_windows(info->img_cache);
    tdi_destroy(&info->img_cache);
    std::filesystem::rename(image, image + ".gone");
    SPOT_FIND_SETTINGS st = settings();
    EXPECT_EQ(zo_spot_find(info, &st), -1);
    std::filesystem::rename(image + ".gone", image);
    EXPECT_EQ(info->num_spots, before);
    EXPECT_EQ((int)spots().size(), before);
    expect_idle();

    // a plan's filter width of 17
    TESK_PLAN plan{};
    plan.size = 6;
    plan.intens = 20;
    plan.filter_width = 17;
    plan.min_width = 6;
    vis_spots_noGUI(info, &plan);
    EXPECT_EQ(info->num_spots, 0);
    EXPECT_EQ(info->spot_region_hdr->num_spots, 0);
    EXPECT_EQ(info->find_spots_done, 0);
    EXPECT_TRUE(spots().empty());
    expect_idle();

    // the Mikrogen strip path
    st.rack_type = TDF_RACK_MKG;
    EXPECT_EQ(zo_spot_find(info, &st), -1);
    EXPECT_EQ(info->num_spots, 0);
    EXPECT_EQ(info->spot_region_hdr->num_spots, 0);
    expect_idle();

    // no spot at all: the alert and a count of 0; then a find
    // numbers from 1 again
    st = settings();
    EXPECT_EQ(zo_spot_find(info, &st), 0);
    // a region of bare gel: 20 pixels from every spot found
    SPOT_REGION* r = info->spot_region_hdr;
    const SPOT_REGION whole = *r;
    bool bare = false;
    for (int y = 0; y + 12 < H && !bare; y += 4)
        for (int x = 0; x + 12 < W && !bare; x += 4) {
            bare = true;
            for (const auto& [n, sp] : spots())
                bare = bare && std::hypot(sp->x - (x + 6), sp->y - (y + 6)) > 26;
            if (bare) {
                r->x_loc = x;
                r->y_loc = y;
                r->width = r->height = 12;
            }
        }
    ASSERT_TRUE(bare);
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_spot_find(info, &st), 0);
    EXPECT_EQ(alerts(), std::vector<std::string>{zo_msg(ZO_MSG_NO_SPOTS)});
    EXPECT_EQ(info->num_spots, 0);
    // a press on the empty bin selects nothing
    press(W / 2, H / 2);
    EXPECT_EQ(info->num_sel_spots, 0);
    r->x_loc = whole.x_loc;
    r->y_loc = whole.y_loc;
    r->width = whole.width;
    r->height = whole.height;
    EXPECT_EQ(zo_spot_find(info, &st), 0);
    EXPECT_EQ(spots().begin()->first, 1);
    expect_idle();
}

// A find after standards: the lists and both networks go with the spots
// they pointed at (the sanitizer sees any later use).
TEST_P(SpotCases, AFindAfterStandardsFreesTheNetworks) {
    found_spots();
    // four spots spread over the gel
    std::vector<SPOT*> all = {nearest(W / 5, H / 5), nearest(4 * W / 5, H / 5),
                              nearest(W / 2, 4 * H / 5), nearest(W / 2, H / 2)};
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    ndtest_menu(win, ZO_CMD_ADD);
    for (int i = 0; i < 4; i++)
        assign(all[(size_t)i], std::to_string(100 - 10 * i).c_str(), std::to_string(4 + i).c_str());
    ndtest_press_child(zo_std_spot_asgn_window(), 5);
    ASSERT_GT(info->mw_net_size, 0);
    SPOT_FIND_SETTINGS st = settings();
    EXPECT_EQ(zo_spot_find(info, &st), 0);
    EXPECT_EQ(info->mw_net, nullptr);
    EXPECT_EQ(info->pi_net, nullptr);
    EXPECT_EQ(info->mw_net_size, 0);
    EXPECT_EQ(info->pi_net_size, 0);
    EXPECT_EQ(info->mw, nullptr);
    EXPECT_EQ(info->pi, nullptr);
    // a spot added now computes no value from a freed network
    zo_set_state(SELECTING);
    info->selection_mode = ZO_SEL_OBJECTS;
    SPOT* added = zo_spot_add(info, W / 2 + 5, 3);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->value, 0);
}

// The standards at their limits: 2 + 2 markers give the alert of too few
// standards and no values; a marker whose spot went is merged and flags
// no spot; a standard spot deleted rebuilds the networks from the spots
// left.
TEST_P(SpotCases, StandardsAtTheirLimits) {
    found_spots();
    std::vector<SPOT*> all;
    for (const auto& [n, s] : spots())
        all.push_back(s);
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    ndtest_menu(win, ZO_CMD_ADD);
    assign(all[0], "100", "4");
    assign(all[1], "90", "5");
    ndtest_answer_alert(1);
    ndtest_press_child(zo_std_spot_asgn_window(), 5);
    EXPECT_EQ(alerts(), std::vector<std::string>{zo_msg(ZO_MSG_FEW_SPOT_STANDARDS)});
    EXPECT_EQ(info->mw->num_points, 2);
    EXPECT_EQ(all[3]->value, 0);
    EXPECT_EQ(info->mw_net_size, 0);
    ndtest_clear_alerts();

    // the third standard's spot goes before Done
    zo_set_state(SELECTING);
    ndtest_menu(win, ZO_CMD_ADD);
    assign(all[2], "80", "6");
    const int gx = all[2]->x, gy = all[2]->y;
    info->selection_mode = ZO_SEL_OBJECTS;
    zo_spot_clear_all(area, info);
    all[2]->flags2 |= SPOT2_SELECTED;
    info->num_sel_spots = 1;
    zo_spot_delete(info);
    info->selection_mode = ZO_SEL_STANDARDS;
    ndtest_press_child(zo_std_spot_asgn_window(), 5);
    EXPECT_EQ(info->mw->num_points, 3);
    EXPECT_NE(std_find_marker_xy(info->mw, gx, gy), nullptr);
    // the networks are built from the two spots that exist: none
    EXPECT_EQ(info->mw_net_size, 0);
    for (const auto& [n, s] : spots())
        if (s != all[0] && s != all[1]) {
            EXPECT_FALSE(s->flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2)) << n;
        }
    ndtest_clear_alerts();
}

// Naming names every selected spot, two in one bin among them; select all
// after deletions counts the spots it selected; the annotation check
// reports a polygon and leaves its type, and a null image.
TEST_P(SpotCases, NameSelectAllAndTheAnnotationCheck) {
    found_spots();
    // two spots in one bin: the bin of the first holds a second, added
    SPOT* first = spots().begin()->second;
    SPOT* second = zo_spot_add(info, first->x + 3, first->y + 1);
    ASSERT_NE(second, nullptr);
    zo_spot_clear_all(area, info);
    first->flags2 |= SPOT2_SELECTED;
    second->flags2 |= SPOT2_SELECTED;
    info->num_sel_spots = 2;
    for (const char* name : {"one", "two"})
        ndtest_answer_modal([name](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), name);
            ndtest_press(ndres_child(w, 1));
        });
    ndtest_menu(win, ZO_CMD_NAME);
    EXPECT_EQ(ndtest_pending(), 0);
    EXPECT_NE(first->name[0], 0);
    EXPECT_NE(second->name[0], 0);
    EXPECT_STRNE(first->name, second->name);

    // delete both, then select all
    ndtest_menu(win, ZO_CMD_DELETE);
    const int left = (int)spots().size();
    EXPECT_LT(left, info->num_spots);
    ndtest_menu(win, ZO_CMD_SELECT_ALL);
    EXPECT_EQ(info->num_sel_spots, left);

    // the annotation check
    CM_OBJ text{}, poly{};
    poly.type = 5;
    text.next = &poly;
    IH_IMAGE img{};
    img.cm_obj_list_head = &text;
    ndtest_answer_alert(1);
    check_cm_objects("test", "labels", &img);
    EXPECT_EQ(alerts(), std::vector<std::string>{" 1 type is 5"});
    EXPECT_EQ(poly.type, 5);
    ndtest_clear_alerts();
    check_cm_objects("test", "labels", &img); // reported once per position
    EXPECT_TRUE(alerts().empty());
    ndtest_answer_alert(1);
    check_cm_objects("test", "labels", nullptr);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Ptr NULL during label check"});
}

// Marking at its limits: the commands with no spot selected open nothing;
// the 101st bound point is refused; a press with four axis points stored
// stores nothing; parallel axes are refused without a division; an
// outline that cannot be measured keeps the spot's earlier bounds and
// its failure bit.
TEST_P(SpotCases, MarkingAtItsLimits) {
    found_spots();
    zo_spot_clear_all(area, info);
    zo_spot_mark_bounds(win, info);
    zo_spot_mark_axes(win, info);
    zo_spot_copy_bounds(win, info);
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(info->mark_spot, nullptr);
    EXPECT_EQ(ndtest_find_window("bd_mrk", "bd_mrk_win"), nullptr);

    SPOT* s = spots().begin()->second;
    press(s->x, s->y);
    ndtest_menu(win, ZO_CMD_MARK_BOUNDS);
    ASSERT_EQ(zo_get_state(), MARKING_BOUNDS);
    for (int i = 0; i < 100; i++)
        press(i % W, (i * 7) % H);
    ndtest_answer_alert(1);
    press(5, 5);
    EXPECT_EQ(alerts(), std::vector<std::string>{zo_msg(ZO_MSG_TOO_MANY_POINTS)});
    EXPECT_EQ(info->num_mark_points, 100);
    zo_close_all_panels();
    zo_set_state(SELECTING);
    ndtest_clear_alerts();

    // four axis points stored: a press stores nothing
    info->axes_spot = s;
    zo_set_state(MARKING_AXES);
    const int32_t parallel[8] = {s->x - 9, s->y - 3, s->x + 9, s->y + 3,
                                 s->x - 9, s->y - 6, s->x + 9, s->y};
    std::copy(parallel, parallel + 8, info->axes_points);
    info->num_mark_points = 4;
    press(s->x + 1, s->y + 1);
    EXPECT_TRUE(std::equal(parallel, parallel + 8, info->axes_points));
    EXPECT_EQ(info->num_mark_points, 4);
    // parallel axes
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_spot_mark_axes_done(), -1);
    EXPECT_EQ(alerts(), std::vector<std::string>{zo_msg(ZO_MSG_AXES_APART)});
    zo_set_state(SELECTING);
    ndtest_clear_alerts();

    // an outline too large to measure
    const int32_t bx0 = s->bnd_x[0];
    const uint32_t flags = s->flags;
    info->mark_spot = s;
    const int32_t wide[4][2] = {{0, s->y}, {W - 1, s->y}, {s->x, 0}, {s->x, H - 1}};
    std::memcpy(info->mark_points, wide, sizeof wide);
    info->num_mark_points = 4;
    if (W > 256 || H > 256) {
        EXPECT_EQ(zo_spot_mark_bounds_done(), -1);
        EXPECT_EQ(s->bnd_x[0], bx0);
        EXPECT_TRUE(s->flags & SPOT_QT_FAILED);
        EXPECT_NE(s->flags & SPOT_STATE_MASK, (uint32_t)SPOT_STATE_MARKED);
        EXPECT_EQ((flags & SPOT_QT_FAILED), 0u);
    }
    expect_idle();
}

// The find panel in a batch run: OK hands the run on ("VisSpot Find OK"),
// Cancel ends it. For colonies stored zeros show as 3 and 6 and the
// quantify toggle is hidden. The unattended form finds with the plan.
TEST_P(SpotCases, FindPanelInARunForColoniesAndUnattended) {
    found_spots();
    TESK_PLAN plan{};
    TESK_PLAN* saved_plan = S_tesk_ptr;
    const int32_t saved_mode = S_tesk_mode;
    auto run = [&] {
        S_tesk_mode = TESK_MODE_2D;
        S_tesk_ptr = &plan;
        S_curr_op = S_max_op = 0;
    };
    auto end = [&] {
        S_tesk_mode = saved_mode;
        S_tesk_ptr = saved_plan;
    };
    run();
    write_file(install->file("SLOG/slglog.txt"), "");
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, VIS_OK); });
    zo_vis_spot_activate(win, info, 1, 1, 0);
    EXPECT_NE(install->trace().find("VisSpot Find OK"), std::string::npos);
    EXPECT_EQ(info->find_spots_done, 1);
    end();

    run();
    write_file(install->file("SLOG/slglog.txt"), "");
    ndtest_answer_alert(1); // the run's end is told
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, VIS_CANCEL); });
    zo_vis_spot_activate(win, info, 1, 1, 0);
    const std::string trace = install->trace();
    EXPECT_NE(trace.find("tesk_cancel"), std::string::npos);
    EXPECT_EQ(trace.find("VisSpot Find OK"), std::string::npos);
    end();
    ndtest_clear_alerts();

    // colonies: the stored zeros of the high halves
    info->col_det_size = 8;
    info->col_det_intensity = 30;
    int filter = 0, width = 0, size = 0, shown = 1;
    std::string title;
    ndtest_answer_modal([&](ND_WIDGET w) {
        filter = ndtkit_slider_get_value(ndres_child(w, VIS_FILTER));
        width = ndtkit_slider_get_value(ndres_child(w, 6));
        size = ndtkit_slider_get_value(ndres_child(w, 10));
        shown = ndvgm_is_visible(ndres_child(w, VIS_QUANTIFY));
        char text[64] = "";
        ndvgm_window_get_title(w, text, sizeof text);
        title = text;
        ndtest_press_child(w, VIS_CANCEL);
    });
    zo_vis_spot_activate(win, info, 0, 0, 0);
    EXPECT_EQ(filter, 3);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(title, "Find Colonies");
    EXPECT_EQ(info->col_det_size, 8) << "Cancel without a change stores nothing";

    // unattended, with the plan's values
    plan = TESK_PLAN{};
    plan.size = 6;
    plan.intens = 20;
    plan.filter_width = 3;
    plan.min_width = 6;
    info->find_spots_done = 0;
    vis_spots_noGUI(info, &plan);
    EXPECT_EQ(info->find_spots_done, 1);
    EXPECT_GT(info->num_spots, 5);
    expect_idle();
}

// Every find panel (2-D spots, colonies, embryos) shows each slider's value
// in the field beside it and takes no typing there: what a find reads is
// what the field shows. The labels name what is found.
TEST_P(SpotCases, TheFindPanelsShowTheirSlidersAndTakeNoTyping) {
    found_spots();
    const struct {
        int kind, zebra;
        const char *title, *size, *hint;
    } panels[] = {
        {1, 0, "Find Spots", "Spot size:", "Higher to leave out faint spots."},
        {0, 0, "Find Colonies", "Colony size:", "Higher to leave out faint colonies."},
        {0, 1, "Find Embryos", "Embryo part size:", "Higher to leave out faint embryo parts."},
    };
    // the four sliders with the fields that show them
    const std::pair<int, int> shown[] = {{3, 18}, {6, 9}, {10, 13}, {14, 17}};
    auto text = [](ND_WIDGET w) {
        char t[64] = "";
        ndtkit_widget_text(w, t, sizeof t);
        return std::string(t);
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.title);
        const int32_t size_word = info->spt_det_size, intensity_word = info->spt_det_intensity;
        std::vector<std::string> fields, values;
        std::string title, size, hint;
        ndtest_answer_modal([&](ND_WIDGET w) {
            for (auto [slider, field] : shown) {
                ndtest_type(ndres_child(w, field), "37");
                fields.push_back(text(ndres_child(w, field)));
                values.push_back(std::to_string(ndtkit_slider_get_value(ndres_child(w, slider))));
            }
            char t[64] = "";
            ndvgm_window_get_title(w, t, sizeof t);
            title = t;
            size = text(ndres_child(w, 11));
            hint = text(ndres_child(w, 16));
            ndtest_press_child(w, VIS_CANCEL);
        });
        zo_vis_spot_activate(win, info, p.kind, 0, p.zebra);
        EXPECT_EQ(fields, values);
        EXPECT_EQ(title, p.title);
        EXPECT_EQ(size, p.size);
        EXPECT_EQ(hint, p.hint);
        EXPECT_EQ(info->spt_det_size, size_word);
        EXPECT_EQ(info->spt_det_intensity, intensity_word);
    }
    expect_idle();
}

INSTANTIATE_TEST_SUITE_P(Gel, SpotCases, ::testing::Values("plane8_lin"));

} // namespace
