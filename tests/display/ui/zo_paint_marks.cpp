// What the band and spot painters ask the primitives to draw, as tables of
// recorded calls: the colour of a band or spot by its kind, a lane by the
// interaction state, the band a whole painting shows while bounds or axes
// are marked, band labels (decimals, a star for no value, only selected
// objects in a whole painting), bounds of one valid point, spot labels with
// the standards network while tracing, the markers being assigned with and
// without a current standards list, the strip-mode rules of which dots are
// shown, one row per interaction state of both state painters (with the
// indexes of the record out of range), and a whole painting holding the
// port once and setting each colour and the font only when they change.

#include "calibration/std_list.h"
#include "calibration/td_net.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "spots/sp_bin.h"
#include "tests/display/ui/paint_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// std_value: a standard's value as the recorder shows it: centred over its
// mark, clear of it, in the values' font of a view at 1:1.
std::string std_value(ND_WIDGET view, const IH_IMAGE* image, int32_t x, int32_t y, const char* text,
                      const char* colour) {
    // The font is set before measuring, since the size of the text depends on it. For a text 30
    // wide and 12 high over (50,60) the result starts at 50 - 15 = 35 and 60 - 6 - 12 = 42; near
    // the left or top edge either number stops at 0. The view is left with this font.
    ih_ann_text_config(view, ANN_HELVETICA, ANN_12, ANN_PLAIN);
    int32_t w = 0, h = 0;
    ih_text_size(view, text, image, &w, &h);
    return "text " + std::to_string(std::max(0, x - w / 2)) + " " +
           std::to_string(std::max(0, y - 6 - h)) + " 0 '" + text + "' @" + colour;
}

// Tests of single painter calls, compared as lines of text. A line holds the name of the
// primitive, its numbers and, after the @, the colour in force, so "tick 50 60 10 0 @3" is a tick
// at (50,60) in colour 3. The order of the lines counts too, since whole lists are compared.
class PaintMarks : public Painters {
  protected:
    std::string value(int32_t x, int32_t y, const char* text, const char* colour) {
        return std_value(view, info->img_ptr, x, y, text, colour);
    }
};

// drawn: the marks (no set-ups) the call asks for.
Lines drawn(const std::function<void()>& call) {
    // The recorder has to exist before the call, and its scope ends with this function, so
    // primitives used by a test outside drawn, such as the measuring in std_value, do not get into
    // the list.
    DrawRecorder rec;
    call();
    return rec.lines(true);
}

// The rows fix which rule wins. Selection comes before everything; then no state or a failed
// quantity gives the unquantified colour, even to a marked object; then the marked colour; and
// what is left takes the general colour, which differs between bands and spots. State 3 falls
// under that last rule.
TEST_F(PaintMarks, BandsAndSpotsAreColouredByTheirKind) {
    // color_curr 0, color_unquant 1, color_manquant 2, color_bands 3,
    // color_spots 8
    struct Case {
        uint32_t flags, flags2;
        DRAW_COLOR band, spot;
    } cases[] = {
        {SPOT_STATE_FOUND, SPOT2_SELECTED, DRAW_RED, DRAW_RED},
        {SPOT_STATE_NONE, SPOT2_SELECTED, DRAW_RED, DRAW_RED},
        {SPOT_STATE_NONE, 0, DRAW_YELLOW, DRAW_YELLOW},
        {SPOT_STATE_FOUND | SPOT_QT_FAILED, 0, DRAW_YELLOW, DRAW_YELLOW},
        {SPOT_STATE_MARKED, 0, DRAW_CYAN, DRAW_CYAN},
        {SPOT_STATE_MARKED | SPOT_QT_FAILED, 0, DRAW_YELLOW, DRAW_YELLOW},
        {SPOT_STATE_FOUND, 0, DRAW_BLUE, DRAW_WHITE},
        {3, 0, DRAW_BLUE, DRAW_WHITE},
        {SPOT_STATE_FOUND | 0x80, 0x1, DRAW_BLUE, DRAW_WHITE}, // its state does not matter
    };
    for (const Case& c : cases) {
        // The object is not put into the record, so the test frees it itself at the end of the
        // row.
        SPOT* s = make_spot(50, 60, c.flags, c.flags2);
        const std::string at = std::to_string(c.flags) + "/" + std::to_string(c.flags2);
        EXPECT_EQ(drawn([&] { zo_band_draw(view, info, s, 1); }),
                  Lines{"tick 50 60 10 0 @" + std::to_string(c.band)})
            << at;
        EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }),
                  Lines{"cross 50 60 6 1 @" + std::to_string(c.spot)})
            << at;
        sp_free_spot(s);
    }
}

// The label stands 6 right of the band and 12 above it, so a band at (100,50) gives (106,38), and
// the name follows 10 lower. Zero, negative and tiny values become a star. The decimals are held
// between 0 and 10: 40 prints ten digits, and -3 rounds 2.7 to 3.
TEST_F(PaintMarks, BandLabels) {
    info->show_band_labels = 1;
    struct Case {
        double value;
        int32_t decimals;
        uint32_t flags2;
        // Passed on to the painter as its last argument: 1 for a part of a whole painting, 0 for
        // an object drawn by itself.
        int full;
        const char* name;
        Lines texts;
    } cases[] = {
        {12.5, 2, 0, 0, "", {"text 106 38 0 '7 : 12.50' @3"}},
        {12.5,
         2,
         SPOT2_SELECTED,
         1,
         "beta",
         {"text 106 38 0 '7 : 12.50' @0", "text 106 48 0 'beta' @0"}},
        {12.5, 2, 0, 1, "beta", {}}, // a whole painting labels the selected only
        {0.0, 2, 0, 0, "", {"text 106 38 0 '7 : *' @3"}},
        {-1.0, 2, 0, 0, "", {"text 106 38 0 '7 : *' @3"}},
        {0.000005, 2, 0, 0, "", {"text 106 38 0 '7 : *' @3"}},
        {1.0 / 3.0, 40, 0, 0, "", {"text 106 38 0 '7 : 0.3333333333' @3"}},
        {2.7, -3, 0, 0, "", {"text 106 38 0 '7 : 3' @3"}},
    };
    for (const Case& c : cases) {
        SPOT* band = make_spot(100, 50, SPOT_STATE_FOUND, c.flags2, 7);
        band->value = c.value;
        std::strcpy(band->name, c.name);
        info->decimals = c.decimals;
        DrawRecorder rec;
        zo_band_draw(view, info, band, c.full);
        Lines texts;
        // The tick is left out by taking the text calls alone, so the rows list just the labels.
        for (const DrawnCall& t : rec.of(IH_OP_TEXT))
            texts.push_back(describe(t));
        EXPECT_EQ(texts, c.texts) << c.value << " decimals " << c.decimals;
        sp_free_spot(band);
    }
}

// A point counts when both its coordinates are valid. One such point is enough for a spot's
// outline, while a band needs more than one.
TEST_F(PaintMarks, OneValidBoundPointOutlinesASpotButNotABand) {
    info->show_band_bounds = info->show_spot_bounds = 1;
    SPOT* s = make_spot(50, 60);
    s->bnd_x[0] = 10, s->bnd_y[0] = 20;
    s->bnd_x[1] = 5, s->bnd_y[1] = -1; // half a point is no point
    s->bnd_x[2] = -1, s->bnd_y[2] = 7;
    EXPECT_EQ(drawn([&] { zo_band_draw(view, info, s, 1); }), Lines{"tick 50 60 10 0 @3"});
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }),
              (Lines{"cross 50 60 6 1 @8", "poly 1 1 1 [10,20] @8"}));
    // Slot 5 lies beyond empty slots, which shows that a gap does not end the list: the painter
    // gathers the valid points and joins (10,20) to (30,20).
    s->bnd_x[5] = 30, s->bnd_y[5] = 20;
    EXPECT_EQ(drawn([&] { zo_band_draw(view, info, s, 1); }),
              (Lines{"tick 50 60 10 0 @3", "poly 2 1 1 [10,20 30,20] @3"}));
    // no bounds for an unquantified band, nor for a spot without a marker
    // (second word bit 9), which gets the diagonal cross
    s->flags = SPOT_STATE_FOUND | SPOT_QT_FAILED;
    EXPECT_EQ(drawn([&] { zo_band_draw(view, info, s, 1); }), Lines{"tick 50 60 10 0 @1"});
    s->flags = SPOT_STATE_FOUND;
    s->flags2 = 0x200;
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }), Lines{"cross 50 60 6 0 @8"});
    // a spot without any valid point has no outline to draw
    for (int i = 0; i < 36; i++)
        s->bnd_x[i] = s->bnd_y[i] = -1;
    // The marker bit is cleared again, so that the missing outline comes from the missing points
    // and not from the bit.
    s->flags2 = 0;
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }), Lines{"cross 50 60 6 1 @8"});
    sp_free_spot(s);
}

// Goes through the labels in stages on one spot: a value for the first list alone, then for the
// second alone, then both while tracing, then with the spot flagged out of the network. Each stage
// builds on the changes of the one before.
TEST_F(PaintMarks, SpotLabelsAndTheStandardsNetworkWhileTracing) {
    info->show_spot_numbers = info->show_spot_names = info->show_spot_stds = 1;
    info->mw = std_new_list();
    info->pi = std_new_list();
    // three standards around the spot, as the network's corners
    SPOT* corner[3] = {make_spot(20, 20), make_spot(120, 20), make_spot(70, 140)};
    const double mw[3] = {10.0, 20.0, 30.0};
    for (int i = 0; i < 3; i++)
        marker(info->mw, corner[i]->x, corner[i]->y, mw[i]);
    marker(info->pi, 20, 20, 4.0);
    marker(info->pi, 120, 20, 5.0); // two markers give no second value
    // Three corners make a single triangle. The spot at (70,60) lies inside it, which the tracing
    // part needs.
    info->mw_net_size = td_net_calc_network(corner, 3, 10.0, 3, &info->mw_net);
    ASSERT_EQ(info->mw_net_size, 1);

    SPOT* s = make_spot(70, 60, SPOT_STATE_FOUND, 0, 9);
    std::strcpy(s->name, "p53");
    s->value = 12.5;
    s->value2 = 7.25;
    // The number stands 12 left of the spot, the name 6 right of it and the pair of values 28
    // above. The second value is a star although value2 is 7.25, because its list has just two
    // markers.
    const Lines labels = {"cross 70 60 6 1 @8", "text 58 60 0 '9' @8", "text 76 60 0 'p53' @8",
                          "text 70 32 1 '(12.50,*)' @8"};
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 0); }), labels);
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }), Lines{"cross 70 60 6 1 @8"});
    // an undefined value is a star too
    s->value = -STD_BIG_FLOAT;
    // The third marker makes the second list usable, so 7.25 now appears while the first value
    // turns into a star.
    marker(info->pi, 70, 140, 6.0);
    EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 0); }).back(), "text 70 32 1 '(*,7.25)' @8");
    // while tracing, the triangle of the first list's network holding the
    // spot, with its corners' values; a spot flagged out of it has none
    s->value = 12.5;
    // The flag is global, so it is on just for the one call and the later calls are recorded
    // without the network.
    g_bSlogOn.store(1);
    Lines traced = drawn([&] { zo_spot_draw(view, info, s, 0); });
    g_bSlogOn.store(0);
    // Six more than the labels: three sides and three corner values. Stopping here on a mismatch
    // keeps the slices below within range.
    ASSERT_EQ(traced.size(), labels.size() + 6);
    Lines now = labels; // the second list has three markers now
    now.back() = "text 70 32 1 '(12.50,7.25)' @8";
    EXPECT_EQ(Lines(traced.begin(), traced.begin() + (long)labels.size()), now);
    // its three sides join the corners (in the network's order), and each
    // corner's value is written 18 above it
    Lines sides, values;
    for (size_t i = labels.size(); i < traced.size(); i++)
        (traced[i].rfind("line", 0) == 0 ? sides : values).push_back(traced[i]);
    // The order and direction of the sides are left open, so their end points are compared as a
    // sorted list. Three sides, none with equal ends, that use each corner twice can only be the
    // whole triangle.
    ASSERT_EQ(sides.size(), 3u);
    std::vector<std::pair<int, int>> ends;
    for (const std::string& side : sides) {
        int x1, y1, x2, y2;
        ASSERT_EQ(std::sscanf(side.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2), 4);
        EXPECT_NE(std::pair(x1, y1), std::pair(x2, y2)) << side;
        ends.push_back({x1, y1});
        ends.push_back({x2, y2});
    }
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{
                        {20, 20}, {20, 20}, {70, 140}, {70, 140}, {120, 20}, {120, 20}}));
    std::sort(values.begin(), values.end());
    // The corner rows 20 and 140 give 2 and 122. These texts are sorted as strings, so x = 120
    // comes before x = 20, unlike the number pairs above.
    EXPECT_EQ(values, (Lines{"text 120 2 1 '20.00,' @8", "text 20 2 1 '10.00,' @8",
                             "text 70 122 1 '30.00,' @8"}));
    // With this flag the spot gets its usual labels but no triangle, so the count drops back.
    s->flags |= SPOT_KEEP_VALUE;
    g_bSlogOn.store(1);
    traced = drawn([&] { zo_spot_draw(view, info, s, 0); });
    g_bSlogOn.store(0);
    EXPECT_EQ(traced.size(), labels.size());

    sp_free_spot(s);
    td_net_free(&info->mw_net);
    for (SPOT* c : corner)
        sp_free_spot(c);
}

TEST_F(PaintMarks, TheMarkersBeingAssignedWithAndWithoutACurrentList) {
    // The fractions are cut off, not rounded: (50.9,60.2) is drawn at (50,60).
    marker(info->assign_stds, 50.9, 60.2, 3.14159);
    marker(info->assign_stds, 80, 90, 2.0);
    // no current list: the precision of the list being assigned (3), in
    // the standards colour
    const Lines own = {"xmark 50 60 10 @6", value(50, 60, "3.142", "6"), "xmark 80 90 10 @6",
                       value(80, 90, "2.000", "6")};
    // No current list can mean an empty slot or no slot at all; both must give the same marks, so
    // the holder is taken away and then put back.
    ASSERT_EQ(info->band_stdp[0], nullptr);
    EXPECT_EQ(drawn([&] { zo_band_paint_stds(view, info); }), own);
    STDLIST** holder = info->band_stdp;
    info->band_stdp = nullptr;
    EXPECT_EQ(drawn([&] { zo_band_paint_stds(view, info); }), own);
    info->band_stdp = holder;
    // Held to ten decimals, as band labels are. The second recorded line is the first marker's
    // value.
    info->assign_stds->precision = 42;
    EXPECT_EQ(drawn([&] { zo_band_paint_stds(view, info); })[1],
              value(50, 60, "3.1415900000", "6"));
    // with a current list, its rows and its precision; the markers take the
    // colour its rows left
    STDLIST* current = std_new_list();
    current->precision = 1;
    marker(current, 200, 100, 9.0);
    // The current list is drawn first, with a line across its row, and its precision of 1 also
    // applies to the markers being assigned: 3.14159 is written 3.1 instead of 3.142.
    info->band_stdp[0] = current;
    EXPECT_EQ(drawn([&] { zo_band_paint_stds(view, info); }),
              (Lines{"xmark 200 100 10 @6", value(200, 100, "9.0", "6"), "line 0 100 400 100 @6",
                     "xmark 50 60 10 @6", value(50, 60, "3.1", "6"), "xmark 80 90 10 @6",
                     value(80, 90, "2.0", "6")}));
    // as the reference list, its reference row gives way to the reference
    // curve, drawn inverting
    STDLIST* ref = std_new_list();
    marker(ref, 10, 10, 1.0);
    marker(ref, 30, 40, 2.0);
    info->ref_std_on = 1;
    info->ref_std_list = current;
    // Equals the value of the current list's one marker, which makes that marker the reference
    // row. Its mark, value and line disappear, and the two reference markers and the line joining
    // them are drawn in colour 11, which the assigned markers then take over.
    info->ref_std_value = 9.0;
    info->ref_markers = ref;
    EXPECT_EQ(
        drawn([&] { zo_band_paint_stds(view, info); }),
        (Lines{"xmark 10 10 10 @11", "line 10 10 30 40 @11", "xmark 50 60 10 @11",
               value(50, 60, "3.1", "11"), "xmark 80 90 10 @11", value(80, 90, "2.0", "11")}));
    // The record lets go of the reference list before it is freed, so it keeps no pointer to
    // released memory.
    info->ref_markers = nullptr;
    info->ref_std_list = nullptr;
    std_free_list(ref);
}

// A molecular weight written in a ladder lane stays over that lane: lanes
// 140 pixels apart, the value of the standard in the lane at x = 110 keeps
// within 70 pixels of it from 1:1 on and short of the next lanes' middles
// when reduced, where the label once began at the mark and ran over the
// next lane.
TEST_F(PaintMarks, AStandardsValueStaysOverItsOwnLane) {
    STDLIST* current = std_new_list();
    current->precision = 3;
    marker(current, 110, 150, 120000.0);
    info->band_stdp[0] = current;
    IH_IMAGE* img = info->img_ptr;
    img->width = img->file_width = 1200;
    img->height = img->file_height = 900;
    for (int zoom : {1, 2, 3, 5, -2}) {
        SCOPED_TRACE(zoom);
        // Both zoom fields get the same value, so it does not matter which of them a primitive
        // reads.
        img->new_zoom = img->zoom = zoom;
        DrawRecorder rec;
        zo_band_paint_stds(view, info);
        const auto texts = rec.of(IH_OP_TEXT);
        // Ends the test here if there is no text, since the checks below read the first one.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "120000.000");
        int32_t w = 0, h = 0;
        ih_text_size(view, texts[0].text.c_str(), img, &w, &h);
        // From 1:1 on, 70 is half the distance between lanes, so the label must lie between 40 and
        // 180. Reduced to half size it takes more room on the image, and the limit becomes the
        // middle of the next lane, 110 + 140 = 250.
        const int32_t room = zoom >= 1 ? 70 : 140;
        EXPECT_GT(texts[0].v[0], 110 - room);
        EXPECT_LT(texts[0].v[0] + w, 110 + room);
        EXPECT_LE(texts[0].v[1] + h, 150 - 5) << "above its mark";
    }
}

// A selected dot is shown whatever the switches say. A spacer needs either switch and keeps its
// own colour even when its state is found. Other dots appear for the developer switch alone, and
// their colours are the reverse of the usual ones: no state gives the spots' colour, found gives
// the unquantified one.
TEST_F(PaintMarks, StripDotsAreShownByTheirOwnRules) {
    g_bElisa = 1;
    struct Case {
        uint32_t flags, flags2;
        int dots, developer;
        int color; // -1: not drawn
    } cases[] = {
        {SPOT_STATE_NONE, SPOT2_SELECTED, 0, 0, DRAW_RED},
        {SPOT_SPACER, 0, 1, 0, DRAW_VIOLET},
        {SPOT_SPACER, 0, 0, 0, -1},
        {SPOT_SPACER, 0, 0, 1, DRAW_VIOLET},
        {SPOT_SPACER | SPOT_STATE_FOUND, 0, 1, 0, DRAW_VIOLET},
        {SPOT_STATE_NONE, 0, 1, 0, -1},
        {SPOT_STATE_NONE, 0, 1, 1, DRAW_WHITE},   // color_spots
        {SPOT_STATE_FOUND, 0, 0, 1, DRAW_YELLOW}, // color_unquant
        {SPOT_STATE_FOUND, 0, 1, 0, -1},
    };
    info->show_spot_bounds = 1;
    for (const Case& c : cases) {
        SPOT* s = make_spot(50, 60, c.flags, c.flags2);
        s->bnd_x[0] = 10, s->bnd_y[0] = 20; // in strip mode every dot shows its bounds
        info->DASdots = c.dots;
        g_bDeveloper = c.developer;
        // Stays empty for a dot that must not be drawn, which then also rules out its outline.
        Lines want;
        if (c.color >= 0)
            want = {"cross 50 60 6 1 @" + std::to_string(c.color),
                    "poly 1 1 1 [10,20] @" + std::to_string(c.color)};
        EXPECT_EQ(drawn([&] { zo_spot_draw(view, info, s, 1); }), want)
            << c.flags << " dots " << c.dots << " developer " << c.developer;
        sp_free_spot(s);
    }
}

// zo_lane_paint follows the interaction state, while zo_lane_draw gives the same form in every
// row. The colour depends on selection in both. While lanes are modified, only a selected lane
// gets the third form, "1 1 1".
TEST_F(PaintMarks, ALaneAsTheStateShowsIt) {
    LANE* lane = add_lane({{100, 50}, {100, 150}}, 10, 12);
    struct Case {
        int32_t state;
        uint32_t f;
        std::string paint, draw; // zo_lane_paint, zo_lane_draw
    } cases[] = {
        {SELECTING, 0, "lane 1 1 0 @5", "lane 1 1 0 @5"},
        {SELECTING, LANE_SELECTED, "lane 1 1 0 @0", "lane 1 1 0 @0"},
        {MOVING_LANES, 0, "lane 0 1 1 @5", "lane 1 1 0 @5"},
        {DEFINING_SINGLE_LANE, LANE_SELECTED, "lane 0 1 1 @0", "lane 1 1 0 @0"},
        {MODIFYING_LANES, 0, "lane 1 1 0 @5", "lane 1 1 0 @5"},
        {MODIFYING_LANES, LANE_SELECTED, "lane 1 1 1 @0", "lane 1 1 0 @0"},
    };
    for (const Case& c : cases) {
        info->zo_state = c.state;
        lane->f = c.f;
        EXPECT_EQ(drawn([&] { zo_lane_paint(view, info, lane); }), Lines{c.paint}) << c.state;
        EXPECT_EQ(drawn([&] { zo_lane_draw(view, info, lane); }), Lines{c.draw}) << c.state;
    }
}

TEST_F(PaintMarks, AWholePaintingWhileBoundsOrAxesAreMarkedShowsThatBandOnly) {
    add_lane({{100, 50}, {100, 150}}, 10, 12);
    // Selected, so with labels on it would normally carry one in a whole painting; the lists below
    // show that no label is drawn while bounds are marked.
    SPOT* marked = add_band(100, 80, SPOT_STATE_FOUND, SPOT2_SELECTED);
    SPOT* axes = add_band(100, 120);
    add_band(100, 140);
    info->find_bands_done = 1;
    info->show_band_labels = 1;
    info->mark_band = marked;
    info->axes_band = axes;
    // the second word of the marked band has bit 2: the fourth colour
    info->zo_state = MARKING_BOUNDS;
    EXPECT_EQ(drawn([&] { zo_band_annotate(view, info); }),
              (Lines{"lane 1 1 0 @5", "tick 100 80 10 0 @0"}));
    info->zo_state = MARKING_AXES;
    EXPECT_EQ(drawn([&] { zo_band_annotate(view, info); }),
              (Lines{"lane 1 1 0 @5", "tick 100 120 10 0 @3"}));
    // Without a band to mark, no other band takes its place and the lanes are drawn alone.
    info->axes_band = nullptr;
    EXPECT_EQ(drawn([&] { zo_band_annotate(view, info); }), Lines{"lane 1 1 0 @5"});
    // before bands are found, only the lanes being moved
    info->find_bands_done = 0;
    info->zo_state = MOVING_LANES;
    EXPECT_EQ(drawn([&] { zo_band_annotate(view, info); }), Lines{"lane 0 1 1 @5"});
    info->zo_state = SELECTING;
    EXPECT_EQ(drawn([&] { zo_band_annotate(view, info); }), Lines{});
}

// The 1-D record of the state table: one lane, one band, a marker being
// assigned, bands found.
class BandStates : public Painters {
  protected:
    void SetUp() override {
        Painters::SetUp();
        // The call is virtual, so a derived fixture sets up its own record here. The table tests
        // call it again for every row.
        build();
    }
    // build: the objects of the table on a fresh record.
    virtual void build() {
        lane = add_lane({{100, 50}, {100, 150}}, 10, 12);
        band = add_band(100, 80);
        marker(info->assign_stds, 60.5, 120.2, 2.5);
        info->find_bands_done = 1;
        info->analysis_mode = ZO_BANDS;
        int32_t* c = info->block_points;
        const int32_t corners[8] = {10, 20, 60, 20, 60, 200, 10, 200};
        std::memcpy(c, corners, sizeof corners);
        // The array is larger than the three points filled in; the tables use up to index 2, the
        // point being entered when two are already there.
        info->lane_pts = (LN_POINT*)kx_alloc_msg(101 * sizeof(LN_POINT));
        info->lane_pts[0] = {10, 10};
        info->lane_pts[1] = {30, 40};
        info->lane_pts[2] = {50, 60};
        const int32_t marks[3][2] = {{10, 10}, {20, 30}, {40, 50}};
        std::memcpy(info->mark_points, marks, sizeof marks);
        // Two axes as pairs of end points: (10,10) to (50,10), then (30,5) to (30,60).
        const int32_t axes[8] = {10, 10, 50, 10, 30, 5, 30, 60};
        std::memcpy(info->axes_points, axes, sizeof axes);
        // An outline is stored as 36 x values followed by the 36 y values, and -1 marks an empty
        // slot. The triangle below therefore goes into slots 0 to 2 and 36 to 38.
        for (int i = 0; i < 72; i++)
            info->copy_bounds[i] = info->copy_bounds_2d[i] = -1;
        const int32_t t[3][2] = {{10, 10}, {20, 10}, {15, 20}};
        for (int i = 0; i < 3; i++) {
            info->copy_bounds[i] = info->copy_bounds_2d[i] = t[i][0];
            info->copy_bounds[36 + i] = info->copy_bounds_2d[36 + i] = t[i][1];
        }
        // The copied outline is drawn at an offset. The previous one of 0 gives (10,10), the drag
        // of 5 gives (15,15), and a copy put down at anchor 0 gives (110,110).
        info->copy_anchors[0][0] = info->copy_anchors[0][1] = 100;
        info->copy_prev_x = info->copy_prev_y = 0;
        info->drag_x = info->drag_y = 5;
    }
    LANE* lane = nullptr;
    SPOT* band = nullptr;
};

// Each row lists the exact calls of one zo_band_paint. Where something moves, the colour 11 lines
// come in two groups, first at the rubber or earlier position and then at the current one, which
// together erase and redraw. Rows with an index out of range expect an empty list.
TEST_F(BandStates, OneRowPerState) {
    // Turned into plain strings before the loop replaces the record, so the expected lines stay
    // usable for every row.
    const Lines full = {"lane 1 1 0 @5", "xmark 60 120 10 @6",
                        std_value(view, info->img_ptr, 60, 120, "2.500", "6"),
                        "tick 100 80 10 0 @3"};
    auto plus = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        int32_t state;
        std::function<void(ZO_INFO*, LANE*, SPOT*)> set;
        Lines want;
    } cases[] = {
        {"selecting objects", SELECTING, nullptr, full},
        {"selecting standards",
         SELECTING,
         [](ZO_INFO* i, LANE*, SPOT*) { i->selection_mode = ZO_SEL_STANDARDS; },
         {"xmark 60 120 10 @6", std_value(view, info->img_ptr, 60, 120, "2.500", "6")}},
        {"modifying standards", MODIFYING_STDS, nullptr, full},
        {"calibrating", CAL, nullptr, full},
        {"block, first corner",
         DEFINING_BLOCK,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // With one corner there are just two arms, 150 down and 50 to the right. They are
             // drawn from the pointer at (80,90) and then from the stored corner at (10,20).
             i->num_block_points = 1;
             i->rubber_x = 80, i->rubber_y = 90;
         },
         {"line 80 90 80 240 @11", "line 80 90 130 90 @11", "line 10 20 10 170 @11",
          "line 10 20 60 20 @11"}},
        {"block, second corner",
         DEFINING_BLOCK,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // The side from the first corner now ends at the pointer and then at the stored
             // second corner. The arm down from the first corner is settled, so it comes last and
             // in an opaque colour.
             i->num_block_points = 2;
             i->rubber_x = 80, i->rubber_y = 90;
         },
         {"line 10 20 80 90 @11", "line 80 90 80 240 @11", "line 10 20 60 20 @11",
          "line 60 20 60 170 @11", "line 10 20 10 170 @0"}},
        {"block, third corner",
         DEFINING_BLOCK_NONAUTO,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // The arm of the third corner runs 50 to the left: from x = 30 it reaches -20, and
             // the negative coordinate is passed on unclipped.
             i->num_block_points = 3;
             i->rubber_x = 30, i->rubber_y = 250;
         },
         {"line 60 20 30 250 @11", "line -20 250 30 250 @11", "line 60 20 60 200 @11",
          "line 10 200 60 200 @11", "line 10 20 10 170 @0", "line 10 20 60 20 @0"}},
        {"block, fourth corner without pointer",
         DEFINING_BLOCK_NONAUTO,
         [](ZO_INFO* i, LANE*, SPOT*) { i->num_block_points = 4; },
         {"line 60 200 10 200 @11", "line 10 200 10 50 @11", "line 10 20 10 170 @0",
          "line 10 20 60 20 @0", "line 60 20 60 200 @0"}},
        {"block, five corners",
         DEFINING_BLOCK,
         [](ZO_INFO* i, LANE*, SPOT*) { i->num_block_points = 5; },
         {}},
        {"moving lanes", MOVING_LANES, nullptr, {"lane 0 1 1 @5"}},
        {"moving a lane",
         MOVING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) { i->lane_drag_all = 1, i->drag_lane = 1; },
         {"lane 0 1 1 @11", "lane 0 1 1 @11"}},
        {"moving lane 2 of 1",
         MOVING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) { i->lane_drag_all = 1, i->drag_lane = 2; },
         {}},
        {"moving lane 0",
         MOVING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) { i->lane_drag_all = 1, i->drag_lane = 0; },
         {}},
        {"moving a lane's point",
         MOVING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) {
             i->lane_drag_point = 1, i->drag_lane = 1, i->lane_point = 1;
         },
         {"lane 0 1 1 @11", "lane 0 1 1 @11"}},
        {"moving a lane's point 2 of 2",
         MOVING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // Points count from 0, so in a lane of two points index 2 is one too many.
             i->lane_drag_point = 1, i->drag_lane = 1, i->lane_point = 2;
         },
         {}},
        {"entering a lane",
         DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // The settled part, the first point's mark and the segment to the second, is opaque.
             // The segment and mark of the next point are drawn to the pointer and then to
             // lane_pts[2].
             i->num_lane_pts = 2;
             i->rubber_x = 70, i->rubber_y = 80;
         },
         {"xmark 10 10 20 @5", "line 10 10 30 40 @5", "line 30 40 70 80 @11", "xmark 70 80 20 @11",
          "line 30 40 50 60 @11", "xmark 50 60 20 @11"}},
        {"entering a lane's first point",
         DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // No point is entered yet, so there are marks without segments. The selected-lane
             // count also brings in the lanes already there.
             i->num_sel_lanes = 1;
             i->rubber_x = 70, i->rubber_y = 80;
         },
         {"lane 0 1 1 @5", "xmark 70 80 20 @11", "xmark 10 10 20 @11"}},
        {"entering 101 points",
         DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, LANE*, SPOT*) { i->num_lane_pts = 101; },
         {}},
        {"entering without points",
         DEFINING_SINGLE_LANE,
         [](ZO_INFO* i, LANE*, SPOT*) {
             // The pointer is cleared after freeing, so the painter sees that there is no array
             // although the count claims one point.
             kx_free(i->lane_pts);
             i->lane_pts = nullptr;
             i->num_lane_pts = 1;
         },
         {}},
        {"modifying lanes", MODIFYING_LANES, nullptr, {"lane 1 1 0 @5"}},
        {"modifying a selected lane",
         MODIFYING_LANES,
         [](ZO_INFO*, LANE* l, SPOT*) { l->f |= LANE_SELECTED; },
         {"lane 1 1 1 @0"}},
        {"dragging a handle",
         MODIFYING_LANES,
         [](ZO_INFO* i, LANE* l, SPOT*) {
             // The lane is reached through edit_lane and not through a number; the next row leaves
             // that pointer null and expects nothing.
             i->lane_drag_all = 1, i->edit_lane = l, i->lane_handle = 1, i->drag_x = 130;
         },
         {"lane 1 1 1 @11", "lane 1 1 1 @11"}},
        {"dragging a handle of no lane",
         MODIFYING_LANES,
         [](ZO_INFO* i, LANE*, SPOT*) { i->lane_drag_all = 1, i->lane_handle = 1; },
         {}},
        {"dragging a handle of point 2 of 2",
         MODIFYING_LANES,
         [](ZO_INFO* i, LANE* l, SPOT*) {
             i->lane_drag_all = 1, i->edit_lane = l, i->lane_handle = 2, i->lane_point = 2;
         },
         {}},
        {"assigning", ASSIGN_STDS, nullptr,
         plus(full, {"xmark 60 120 10 @6", std_value(view, info->img_ptr, 60, 120, "2.500", "6")})},
        {"marking bounds",
         MARKING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT* b) {
             // The band being marked is drawn last. The settled segment keeps the opaque colour,
             // and the open one runs from the last marked point.
             i->num_mark_points = 2, i->mark_band = b;
             i->rubber_x = 60, i->rubber_y = 70;
         },
         {"line 10 10 20 30 @0", "line 20 30 60 70 @11", "line 20 30 40 50 @11",
          "tick 100 80 10 0 @3"}},
        {"marking bounds, none marked",
         MARKING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT* b) { i->mark_band = b; },
         {"tick 100 80 10 0 @3"}},
        {"marking bounds, 101 marked, no band",
         MARKING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT*) { i->num_mark_points = 101; },
         {}},
        {"marking axes",
         MARKING_AXES,
         [](ZO_INFO* i, LANE*, SPOT* b) {
             // Three end points mean that the first axis is complete and the second has its start,
             // so just the second is drawn inverting.
             i->num_mark_points = 3, i->axes_band = b;
             i->rubber_x = 70, i->rubber_y = 90;
         },
         {"line 10 10 50 10 @0", "line 30 5 70 90 @11", "line 30 5 30 60 @11",
          "tick 100 80 10 0 @3"}},
        {"marking axes, first axis done",
         MARKING_AXES,
         [](ZO_INFO* i, LANE*, SPOT*) { i->num_mark_points = 2; },
         {"line 10 10 50 10 @0"}},
        {"copying bounds",
         COPYING_BOUNDS,
         nullptr,
         {"poly 3 1 1 [10,10 20,10 15,20] @11", "poly 3 1 1 [15,15 25,15 20,25] @11"}},
        {"copying bounds, one put down",
         COPYING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT*) { i->copy_placed = 1, i->copy_index = 1; },
         {"poly 3 1 1 [110,110 120,110 115,120] @0", "poly 3 1 1 [15,15 25,15 20,25] @11"}},
        {"copying bounds, put down at anchor 0",
         COPYING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT*) { i->copy_placed = 1, i->copy_index = 0; },
         {"poly 3 1 1 [15,15 25,15 20,25] @11"}},
        {"copying bounds, the outline drawn already",
         COPYING_BOUNDS,
         [](ZO_INFO* i, LANE*, SPOT*) { i->bounds_copied = 1; },
         {"poly 3 1 1 [15,15 25,15 20,25] @11"}},
        {"defining a grid", DEFINING_GRID, nullptr, {}},
        {"adding", ADDING, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A painter call may change the record, and rows free or clear parts of it. After build,
        // the members lane and band refer to the new objects, so they are passed to the row's
        // set-up afterwards.
        fresh_record();
        build();
        info->zo_state = c.state;
        if (c.set) c.set(info, lane, band);
        EXPECT_EQ(drawn([&] { zo_band_paint(view); }), c.want) << c.what;
    }
}

// The 2-D record: a spot in the bin, the finding region, one marker in each
// standards list and one being assigned.
class SpotStates : public BandStates {
  protected:
    void build() override {
        // The band record comes first and the parts for spots are added to it, so both tables
        // share the same marks, axes and outline. The mode is then switched over.
        BandStates::build();
        info->analysis_mode = ZO_SPOTS;
        // A failed ASSERT leaves build alone; the test that called it carries on and reports its
        // own differences.
        ASSERT_EQ(spb_bin_create(&info->spot_bin, 400, 300), 1);
        spot = make_spot(50, 60, SPOT_STATE_FOUND, 0, 3);
        ASSERT_EQ(spb_add_spot(info->spot_bin, spot), 1);
        info->find_spots_done = 1;
        SPOT_REGION* r = info->spot_region_hdr;
        r->x_loc = 10, r->y_loc = 20, r->width = 300, r->height = 200;
        info->spot_region_done = 1;
        info->mw = std_new_list();
        info->pi = std_new_list();
        // This marker is selected, so it is expected in colour 0, while the other two take the
        // standards' colour 6.
        marker(info->mw, 100.5, 40, 45.0, MARKER_ACTIVE | MARKER_SELECTED);
        marker(info->pi, 120, 70, 6.5);
        marker(info->assign_mw, 30, 30, 12.0);
    }
    SPOT* spot = nullptr;
};

// Each list has its own tick. The first gets a horizontal one, 4 to either side of the mark, with
// the value 18 above; the second gets a vertical one with the value at the mark itself. While
// assigning, the marker of assign_mw is drawn once more after everything else.
TEST_F(SpotStates, OneRowPerState) {
    const Lines stds = {"line 104 40 96 40 @0",  "text 100 22 0 '45.00' @0",
                        "line 120 74 120 66 @6", "text 120 70 0 '6.50' @6",
                        "line 34 30 26 30 @6",   "text 30 12 0 '12.00' @6"};
    Lines full = {"box 10 20 310 220 @7", "cross 50 60 6 1 @8"};
    full.insert(full.end(), stds.begin(), stds.end());
    Lines assigning = full;
    assigning.insert(assigning.end(), {"line 34 30 26 30 @6", "text 30 12 0 '12.00' @6"});
    struct Case {
        const char* what;
        int32_t state;
        std::function<void(ZO_INFO*, SPOT*)> set;
        Lines want;
    } cases[] = {
        {"selecting objects", SELECTING, nullptr, full},
        {"selecting standards", SELECTING,
         [](ZO_INFO* i, SPOT*) { i->selection_mode = ZO_SEL_STANDARDS; }, stds},
        {"region defined", REGION_DEFINED, nullptr, full},
        {"calibrating", CAL, nullptr, full},
        {"defining the region",
         DEFINING_REGION,
         [](ZO_INFO* i, SPOT*) {
             // Here rubber_x only signals that a rectangle is on the view. The one erased comes
             // from the region, (10,20) to (310,220), and not from the value 5, which appears in
             // no expected line.
             i->rubber_x = 5;
             i->drag_x = 200, i->drag_y = 150;
         },
         {"box 10 20 310 220 @11", "box 10 20 200 150 @11"}},
        {"defining the region, first point",
         DEFINING_REGION,
         [](ZO_INFO* i, SPOT*) { i->drag_x = 200, i->drag_y = 150; },
         {"box 10 20 200 150 @11"}},
        {"defining the region, drag over",
         DEFINING_REGION,
         [](ZO_INFO* i, SPOT*) { i->rubber_x = 5, i->drag_x = -1; },
         {"box 10 20 310 220 @11"}},
        {"defining no region",
         DEFINING_REGION,
         [](ZO_INFO* i, SPOT*) {
             // The pointer is cleared once the chain is freed; without a region the painter must
             // draw nothing even though rubber_x asks for erasing.
             zo_free_region_chain(i->spot_region_hdr);
             i->spot_region_hdr = nullptr;
             i->rubber_x = 5;
         },
         {}},
        {"assigning", ASSIGN_STDS, nullptr, assigning},
        {"marking bounds",
         MARKING_BOUNDS,
         [](ZO_INFO* i, SPOT* s) {
             i->num_mark_points = 2, i->mark_spot = s;
             i->rubber_x = 60, i->rubber_y = 70;
         },
         {"line 10 10 20 30 @0", "line 20 30 60 70 @11", "line 20 30 40 50 @11",
          "cross 50 60 6 1 @8"}},
        {"marking axes",
         MARKING_AXES,
         [](ZO_INFO* i, SPOT* s) {
             // One point is set, so the first axis itself is still open and both its positions are
             // inverting.
             i->num_mark_points = 1, i->axes_spot = s;
             i->rubber_x = 70, i->rubber_y = 90;
         },
         {"line 10 10 70 90 @11", "line 10 10 50 10 @11", "cross 50 60 6 1 @8"}},
        {"copying bounds of one point",
         COPYING_BOUNDS,
         [](ZO_INFO* i, SPOT*) {
             // Empties the second and third slots in both halves of the array. The single point
             // left is still drawn as an outline.
             i->copy_bounds_2d[1] = i->copy_bounds_2d[2] = -1;
             i->copy_bounds_2d[37] = i->copy_bounds_2d[38] = -1;
         },
         {"poly 1 1 1 [10,10] @11", "poly 1 1 1 [15,15] @11"}},
        {"defining a block", DEFINING_BLOCK, nullptr, {}},
    };
    for (const Case& c : cases) {
        fresh_record();
        build();
        info->zo_state = c.state;
        if (c.set) c.set(info, spot);
        EXPECT_EQ(drawn([&] { zo_spot_paint(view); }), c.want) << c.what;
    }
}

// Many bands of the same kind show that set-ups do not grow with the number of objects: thirty
// selected bands on two lanes still need the eight calls listed below.
TEST_F(BandStates, AWholePaintingHoldsThePortOnceAndSetsWhatChanges) {
    info->show_band_labels = 1;
    add_lane({{200, 50}, {200, 150}}, 10, 12, 2);
    // The bands alternate between the two lanes, so a painter that changed colour or font per lane
    // or per band would add set-up calls here.
    for (int i = 0; i < 30; i++)
        add_band(100 + 100 * (i % 2), 60 + 3 * i, SPOT_STATE_FOUND, SPOT2_SELECTED, i + 1);
    // The recorder is used directly because drawn leaves out the set-ups, which are what this test
    // counts.
    DrawRecorder rec;
    zo_band_annotate(view, info);
    ASSERT_GE(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls.front().op, IH_OP_HOLD);
    EXPECT_EQ(rec.calls.back().op, IH_OP_RELEASE);
    // Checks that holds and releases balance. Together with the first and last call this puts the
    // whole painting inside one outer hold, while nested pairs are allowed.
    int holds = 0, releases = 0;
    for (const DrawnCall& c : rec.calls) {
        holds += c.op == IH_OP_HOLD;
        releases += c.op == IH_OP_RELEASE;
    }
    EXPECT_EQ(holds, releases);
    // the labels' font, the lanes' colour, the standards' colour, the
    // values' font, the first band's colour, the selected bands' colour,
    // and the labels' font again for the band labels, each set once
    Lines setups;
    for (const DrawnCall& c : rec.calls)
        if (c.op == IH_OP_COLOR || c.op == IH_OP_FONT) setups.push_back(describe(c));
    EXPECT_EQ(setups, (Lines{"font 1 1 0", "color 5 10 0 0", "color 6 10 0 0", "font 1 0 0",
                             "color 3 10 0 0", "color 0 10 0 0", "font 1 1 0", "color 0 10 0 0"}));
    // The thirty bands added here and the one from build.
    EXPECT_EQ(rec.of(IH_OP_TICK).size(), 31u);
    // Thirty band labels and the value of the marker being assigned; the band from build is not
    // selected and gets no label.
    EXPECT_EQ(rec.of(IH_OP_TEXT).size(), 31u);
}

} // namespace
