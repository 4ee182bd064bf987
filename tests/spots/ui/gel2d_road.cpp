// The 2-D analysis a technician does by hand, in the main window through
// the test driver, on the synthetic 8- and 16-bit gels of
// data/make_gels2d.py: the gel opened in the 2-D mode, the region dragged
// (too narrow, then past the image's edge), Find in the region panel, the
// find panel's sliders, Apply, Cancel and OK; spots selected, added,
// deleted and named by clicks and commands. Every spot found is compared
// with the independent reference (spots_reference.py) run over the
// region's box with the record's settings: numbers, centres, sizes,
// signals, backgrounds and, once quantified, the volumes.

#include "tests/spots/ui/gel2d_fixture.h"

namespace {

class Gel2dRoad : public Gel2dWindow {};

// The rectangles drawn while the recorder listens.
std::vector<std::array<int32_t, 4>> s_boxes;
void record_boxes(const IH_DRAW_CALL* call, void*) {
    if (call->op == IH_OP_BOX) s_boxes.push_back({call->v[0], call->v[1], call->v[2], call->v[3]});
}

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

    // the rubber band: each rectangle drawn during the drag is erased at
    // the next step (two calls of the XOR box)
    s_boxes.clear();
    IH_DRAW_RECORDER old = ih_draw_set_recorder(record_boxes, nullptr);
    drag({4, 6}, {W + 40, H - 10});
    ih_draw_set_recorder(old, nullptr);
    const std::array<int32_t, 4> first_box{4, 6, (4 + W + 40) / 2, (6 + H - 10) / 2};
    EXPECT_EQ(std::count(s_boxes.begin(), s_boxes.end(), first_box), 2);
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

// Standards: six spots get their molecular weight and isoelectric point
// through the values prompt (one without its isoelectric point), a spot
// assigned twice is refused, a Shift press undoes the last assignment;
// Done flags the standards, builds the networks and gives every other
// spot the values of the independent oracle. Saved, closed and reopened,
// everything comes back. A standard spot deleted and a spot added: the
// new spot's values are the oracle's over the standards left.
TEST_P(Gel2dRoad, StandardsGiveEverySpotItsValues) {
    if (std::string(GetParam()) == "clip16_tr") GTEST_SKIP() << "too few spots for 7 standards";
    region({4, 6}, {W - 5, H - 6});
    find_in_region();
    ASSERT_GT(info->num_spots, 8);
    const int targets[][2] = {{W / 5, H / 5},     {4 * W / 5, H / 5},     {W / 2, H / 2},
                              {W / 5, 4 * H / 5}, {4 * W / 5, 4 * H / 5}, {W / 2, H / 6}};
    std::vector<SPOT*> stds;
    for (const auto& t : targets) {
        SPOT* s = nearest(t[0], t[1]);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(std::find(stds.begin(), stds.end(), s), stds.end()) << "two targets, one spot";
        stds.push_back(s);
    }
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    ASSERT_EQ(info->selection_mode, ZO_SEL_STANDARDS);
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(zo_get_state(), ASSIGN_STDS);
    ASSERT_NE(zo_std_spot_asgn_window(), nullptr);
    std::vector<double> mw, pi;
    for (size_t i = 0; i < stds.size(); i++) {
        mw.push_back(200.0 - 0.5 * stds[i]->y + 0.01 * stds[i]->x);
        pi.push_back(3.0 + 0.02 * stds[i]->x + 0.001 * stds[i]->y);
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%.3f", mw[i]);
        std::snprintf(b, sizeof b, "%.3f", pi[i]);
        mw[i] = std::atof(a);
        pi[i] = std::atof(b);
        assign(stds[i], a, i == 2 ? "" : b);
    }
    ASSERT_EQ(info->assign_mw->num_points, 6);
    ASSERT_EQ(info->assign_pi->num_points, 5);
    // the same spot again: both values refused
    ndtest_answer_alert(1);
    ndtest_answer_alert(1);
    assign(stds[0], "77", "7");
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_MW_ASSIGNED));
    EXPECT_EQ(ndtest_alerts()[1].text, zo_msg(ZO_MSG_PI_ASSIGNED));
    // a seventh, taken back by a Shift press
    SPOT* seventh = nearest(W / 2, 5 * H / 6);
    ASSERT_EQ(std::find(stds.begin(), stds.end(), seventh), stds.end());
    assign(seventh, "50", "5");
    EXPECT_EQ(info->assign_mw->num_points, 7);
    press(seventh->x, seventh->y, 1, NDMOD_SHIFT); // the refused pair's entry
    press(seventh->x, seventh->y, 1, NDMOD_SHIFT);
    EXPECT_EQ(info->assign_mw->num_points, 6);
    EXPECT_EQ(info->assign_pi->num_points, 5);

    ndtest_press_child(zo_std_spot_asgn_window(), 5); // OK: Done
    EXPECT_EQ(info->assign_mw, nullptr);
    ASSERT_EQ(info->mw->num_points, 6);
    ASSERT_EQ(info->pi->num_points, 5);
    EXPECT_GT(info->mw_net_size, 0);
    EXPECT_GT(info->pi_net_size, 0);
    for (size_t i = 0; i < stds.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(stds[i]->flags & SPOT_KEEP_VALUE);
        EXPECT_EQ(stds[i]->value, mw[i]);
        EXPECT_EQ((stds[i]->flags & SPOT_KEEP_VALUE2) != 0, i != 2);
        if (i != 2) {
            EXPECT_EQ(stds[i]->value2, pi[i]);
        }
    }
    EXPECT_FALSE(seventh->flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2));
    expect_oracle(info->mw, 2, info->mw->int_method, &SPOT::value, SPOT_KEEP_VALUE);
    expect_oracle(info->pi, 1, info->pi->int_method, &SPOT::value2, SPOT_KEEP_VALUE2);

    // saved, closed and opened again
    info->selection_mode = ZO_SEL_OBJECTS;
    zo_set_state(SELECTING);
    nearest(W / 3, H / 3); // any spot gets a name
    std::snprintf(nearest(W / 3, H / 3)->name, 8, "p53");
    info->img_edited = 1;
    struct Kept {
        int x, y;
        std::string name;
        double mw, pi;
        uint32_t flags;
    };
    std::map<int, Kept> before;
    for (const auto& [number, s] : spots())
        before[number] = {s->x, s->y, s->name, s->value, s->value2, s->flags};
    ndtest_answer_alert(2); // Yes: save
    ndtest_answer_files({image});
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_EQ(ndtest_pending(), 0);
    ASSERT_NE(info->mw, nullptr);
    ASSERT_NE(info->pi, nullptr);
    EXPECT_EQ(info->mw->num_points, 6);
    EXPECT_EQ(info->pi->num_points, 5);
    EXPECT_GT(info->mw_net_size, 0);
    std::map<int, SPOT*> back = spots();
    ASSERT_EQ(back.size(), before.size());
    for (const auto& [number, k] : before) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(back.count(number));
        const SPOT* s = back[number];
        EXPECT_EQ(s->x, k.x);
        EXPECT_EQ(s->y, k.y);
        EXPECT_EQ(s->name, k.name);
        EXPECT_EQ(s->value, k.mw);
        EXPECT_EQ(s->value2, k.pi);
        EXPECT_EQ(s->flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2),
                  k.flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2));
    }

    // a standard spot deleted, then a spot added: the networks are built
    // again without it (no other value changes)
    info->analysis_mode = ZO_SPOTS;
    info->selection_mode = ZO_SEL_OBJECTS;
    mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
    ND_POINT o{0, 0};
    ndtkit_sarea_set_origin(area, &o);
    SPOT* gone = nearest(targets[3][0], targets[3][1]);
    ASSERT_TRUE(gone->flags & SPOT_KEEP_VALUE);
    press(gone->x, gone->y);
    ASSERT_EQ(info->num_sel_spots, 1);
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_EQ(info->num_sel_spots, 0);
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(zo_get_state(), ADDING);
    press(W / 3 + 7, 3);
    SPOT* added = nullptr;
    ASSERT_EQ(spb_find_spot(info->spot_bin, &added, W / 3 + 7, 3, nullptr), SPB_DONE);
    EXPECT_NE(added->value, 0);
    expect_oracle(info->mw, 2, info->mw->int_method, &SPOT::value, SPOT_KEEP_VALUE, added);
    expect_oracle(info->pi, 1, info->pi->int_method, &SPOT::value2, SPOT_KEEP_VALUE2, added);
}

// The outline points of every polygon drawn while the recorder listens.
std::vector<ND_POINT> s_drawn;
void record_polys(const IH_DRAW_CALL* call, void*) {
    if (call->op == IH_OP_POLY && call->points)
        s_drawn.insert(s_drawn.end(), call->points, call->points + call->v[0]);
}

// Outlines: bounds marked around a spot measure it inside those points;
// axes of 20 and 10 pixels set its size before it is measured; the
// outline of a measured spot copied to bare gel makes a spot of its size
// with the next number, and the outline dragged past the image's edge
// stops where its outermost point reaches it (read through the drawing
// recorder).
TEST_P(Gel2dRoad, MarkedAndCopiedOutlines) {
    region({4, 6}, {W - 5, H - 6});
    find_in_region();
    const std::map<int, SPOT*> found_spots = spots();
    ASSERT_GE(found_spots.size(), 2u);
    SPOT* a = found_spots.begin()->second;
    SPOT* b = std::next(found_spots.begin())->second;

    // bounds: eight points around a, closed by a double click on the first
    press(a->x, a->y);
    ndtest_menu(win, ZO_CMD_MARK_BOUNDS);
    ASSERT_EQ(zo_get_state(), MARKING_BOUNDS);
    std::vector<std::array<int32_t, 2>> points;
    for (int k = 0; k < 8; k++) {
        const double t = k * M_PI / 4;
        points.push_back({a->x + (int32_t)std::lround(6 * std::cos(t)),
                          a->y + (int32_t)std::lround(5 * std::sin(t))});
    }
    for (const auto& q : points)
        press(q[0], q[1]);
    points.push_back(points[0]);
    SPOT want = *a;
    want.next = nullptr;
    want.result = nullptr;
    ndtest_click(area, {points[0][0], points[0][1]}, 1, 0, true);
    EXPECT_EQ(info->mark_spot, nullptr);
    ASSERT_TRUE(tq_mbqnt(&want, (int)points.size(),
                         reinterpret_cast<const int32_t(*)[2]>(points.data()), info->img_info,
                         info->img_cache, info->img_int_info));
    tq_free_result(&want.result, info->img_info, info->img_cache);
    EXPECT_EQ(a->flags & SPOT_STATE_MASK, (uint32_t)SPOT_STATE_MARKED);
    EXPECT_DOUBLE_EQ(a->ii, want.ii);
    EXPECT_EQ(a->num_pixels, want.num_pixels);
    EXPECT_EQ(a->bnd_x[0], points[0][0]);
    EXPECT_GT(a->ii, 0);

    // axes: 20 wide and 10 high
    press(b->x, b->y);
    ndtest_menu(win, ZO_CMD_MARK_AXES);
    ASSERT_EQ(zo_get_state(), MARKING_AXES);
    press(b->x - 10, b->y);
    press(b->x + 10, b->y);
    press(b->x, b->y - 5);
    SPOT sized = *b; // as it was before the last point
    sized.next = nullptr;
    sized.result = nullptr;
    press(b->x, b->y + 5);
    // measured with the axes' size: as a copy of it given 20 x 10 is
    sized.width = 20;
    sized.height = 10;
    sized.back_dv = b->back_dv;
    ASSERT_TRUE(tq_quantify_spot(&sized, info->img_info, info->img_cache, info->img_int_info, 0));
    tq_free_result(&sized.result, info->img_info, info->img_cache);
    EXPECT_EQ(b->width, sized.width);
    EXPECT_EQ(b->height, sized.height);
    EXPECT_DOUBLE_EQ(b->ii, sized.ii);
    EXPECT_EQ(b->flags & SPOT_STATE_MASK, (uint32_t)SPOT_STATE_MARKED);
    EXPECT_EQ(info->axes_spot, nullptr);

    // copy a's outline to bare gel
    zo_set_state(SELECTING);
    press(a->x, a->y);
    ndtest_menu(win, ZO_CMD_COPY_BOUNDS);
    ASSERT_EQ(zo_get_state(), COPYING_BOUNDS);
    const int bare_x = W / 2 + 3, bare_y = 12;
    ndtest_move(area, {bare_x, bare_y});
    press(bare_x, bare_y);
    const int number = info->num_spots;
    ndtest_press_child(ndtest_find_window("bd_cpy", "bd_cpy_win"), 1);
    EXPECT_EQ(zo_get_state(), SELECTING);
    SPOT* copy = nullptr;
    ASSERT_EQ(spb_find_spot(info->spot_bin, &copy, bare_x, bare_y, nullptr), SPB_DONE);
    EXPECT_EQ(copy->number, number + 1);
    EXPECT_TRUE(copy->flags & SPOT_ADDED);
    EXPECT_EQ(copy->bnd_x[0], a->bnd_x[0] + bare_x - a->x);
    EXPECT_EQ(copy->bnd_y[0], a->bnd_y[0] + bare_y - a->y);

    // the outline stops at the image's edge
    press(a->x, a->y);
    ndtest_menu(win, ZO_CMD_COPY_BOUNDS);
    ASSERT_EQ(zo_get_state(), COPYING_BOUNDS);
    s_drawn.clear();
    IH_DRAW_RECORDER old = ih_draw_set_recorder(record_polys, nullptr);
    ndtest_move(area, {2, 2});
    ih_draw_set_recorder(old, nullptr);
    ASSERT_FALSE(s_drawn.empty());
    int32_t least_x = INT32_MAX, least_y = INT32_MAX;
    for (const ND_POINT& q : s_drawn) {
        least_x = std::min<int32_t>(least_x, q.x);
        least_y = std::min<int32_t>(least_y, q.y);
    }
    EXPECT_EQ(least_x, 0);
    EXPECT_EQ(least_y, 0);
    zo_close_all_panels();
}

INSTANTIATE_TEST_SUITE_P(Gels, Gel2dRoad, ::testing::Values("plane8_lin", "clip16_tr"));

} // namespace
