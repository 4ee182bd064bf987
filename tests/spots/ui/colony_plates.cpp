// Plates by hand in the main window, on the 3 x 2 rack of make_plates.py:
// the layout panel's answers and refusals, circles and blocks drawn with
// the mouse (the rubber bands read through the drawing recorder), layout
// files saved and put on the next image, and the clicks and commands that
// select, add, delete and name colonies and plates.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "display/ih_drw.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/plate_layout.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/tq_quant.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_filter.h"
#include "spots/ui/zo_plate.h"
#include "tests/display/draw_record.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/spots/ui/colony_window.h"
#include "tests/support/write_faults.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The rack's plates (make_plates.py), in row order.
const std::array<std::array<int, 3>, 6> kRack = {
    {{70, 75, 56}, {210, 80, 56}, {350, 70, 56}, {72, 225, 56}, {212, 222, 56}, {348, 228, 56}}};

inline TempDir* s_rack = nullptr;

class ColonyPlates : public ColonyWindow {
  protected:
    static void SetUpTestSuite() {
        s_rack = new TempDir;
        draw_plates(s_rack->path(), {"rack8"});
    }
    static void TearDownTestSuite() {
        delete s_rack;
        s_rack = nullptr;
    }
    void SetUp() override {
        ColonyWindow::SetUp();
        open_image(s_rack->file("rack8.tvx"));
    }
    std::vector<std::string> alert_texts() const {
        std::vector<std::string> v;
        for (const NdShownAlert& a : ndtest_alerts())
            v.push_back(a.text);
        return v;
    }
};

// A block of 2 x 3 from its three gestures: six plates in row order, the
// clicked ones where clicked, the others spread between them, each within
// the rack's jitter of its dish.
TEST_F(ColonyPlates, ABlockOfSixFromThreeGestures) {
    draw_rack_block();
    EXPECT_EQ(info->num_colony_regions, 0); // nothing is a plate before OK
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 6);
    ok_block();
    EXPECT_EQ(zo_get_state(), SELECTING);
    EXPECT_EQ(block_panel(), nullptr);
    // Find waits for plates to be selected: the status line says so
    char status[256] = "";
    ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
    EXPECT_STREQ(status, "6 plates defined: click Plates, then each plate to search, then "
                         "Analysis > Colonies > Find.");
    const auto got = plates();
    ASSERT_EQ(got.size(), 6u);
    const std::array<std::array<int, 2>, 6> spread = {
        {{70, 75}, {210, 73}, {350, 70}, {72, 225}, {212, 223}, {352, 220}}};
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[(size_t)i][3], i + 1);
        EXPECT_EQ(got[(size_t)i][0], spread[(size_t)i][0]);
        EXPECT_EQ(got[(size_t)i][1], spread[(size_t)i][1]);
        EXPECT_EQ(got[(size_t)i][2], 56);
        EXPECT_LE(std::abs(got[(size_t)i][0] - kRack[(size_t)i][0]), 8);
        EXPECT_LE(std::abs(got[(size_t)i][1] - kRack[(size_t)i][1]), 8);
    }
    EXPECT_EQ(info->img_edited, 1);
}

// The layout panel's refusals: each failing check its alert, and nothing
// drawn; rows and columns are kept only from a block that passes.
TEST_F(ColonyPlates, TheLayoutPanelRefusesBadBlocks) {
    struct Case {
        const char *rows, *cols;
        std::vector<int> alerts;
    };
    const Case cases[] = {
        {"5", "11", {ZO_MSG_BLOCK_TOO_BIG}},
        {"1", "1", {ZO_MSG_BLOCK_TOO_SMALL}},
        {"0", "4", {ZO_MSG_BLOCK_SIDE, ZO_MSG_BLOCK_TOO_SMALL}},
        {"x", "3", {ZO_MSG_BLOCK_SIDE, ZO_MSG_BLOCK_TOO_SMALL}},
        {"99999", "99999", {ZO_MSG_BLOCK_TOO_BIG}},
    };
    info->col_rows = 2;
    info->col_cols = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.cols);
        ndtest_clear_alerts();
        for (size_t i = 0; i < c.alerts.size(); i++)
            ndtest_answer_alert(MH_OK);
        define(block_answer(c.rows, c.cols));
        EXPECT_EQ(block_panel(), nullptr);
        EXPECT_EQ(zo_get_state(), SELECTING);
        ASSERT_EQ(ndtest_alerts().size(), c.alerts.size());
        for (size_t i = 0; i < c.alerts.size(); i++)
            EXPECT_EQ(ndtest_alerts()[i].text.substr(0, 4),
                      std::string(zo_msg(c.alerts[i])).substr(0, 4));
        EXPECT_EQ(info->col_rows, 2);
        EXPECT_EQ(info->col_cols, 3);
    }
    // Cancel: nothing
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 2); });
    ndtest_menu(win, ZO_CMD_DEFINE);
    EXPECT_EQ(block_panel(), nullptr);
}

// Circles in state 1: radius 4 is refused with alert 23, radius 5 drawn;
// several drags become plates numbered in row order with the area of the
// circle; a shifted click takes the last circle back, and with none drawn
// does nothing. The rubber band is drawn in the inverting colour.
TEST_F(ColonyPlates, CirclesDrawnOneByOne) {
    define(choice_answer(0));
    ASSERT_EQ(zo_get_state(), DEFINING_REGION);
    click(100, 100, 1, NDMOD_SHIFT); // nothing to take back
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 0);
    ndtest_answer_alert(MH_OK);
    drag({100, 100}, {108, 100}); // radius 4
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, MH_ALERT_ERROR);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(ZO_MSG_REGION_TOO_SMALL));
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 0);
    {
        DrawRecorder rec;
        drag({300, 220}, {310, 220}); // radius 5
        // the last rubber band, over the whole diameter, in the inverting colour
        const auto lines = rec.lines(true, true);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "ellipse 305 220 10 10 @11"), lines.end());
    }
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 1);
    circle(350, 70, 50);
    circle(70, 75, 50);
    circle(200, 200, 30);
    click(1, 1, 1, NDMOD_SHIFT); // the (200, 200) circle goes
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 3);
    ok_block();
    const auto got = plates();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::array<int, 4>{70, 75, 50, 1}));
    EXPECT_EQ(got[1], (std::array<int, 4>{350, 70, 50, 2}));
    EXPECT_EQ(got[2], (std::array<int, 4>{305, 220, 5, 3}));
    double mx = 0, my = 0;
    tq_mm_per_pixel(info->img_info, &mx, &my);
    EXPECT_DOUBLE_EQ(info->regions->next->area, 50.0 * 50 * M_PI * mx * my);
}

// A block with one row: the step-3 click ends the layout; a shifted click
// goes back to step 3 with the top row on plate (1, 1); Cancel keeps the
// plates as they were, even after the step-4 click.
TEST_F(ColonyPlates, BlockStepsAndTakingThemBack) {
    define(block_answer("1", "3"));
    circle(70, 75, 56);
    click(350, 70);
    EXPECT_EQ(zo_colony_draw_set()->S_draw_so_far, 3);
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 3);
    click(72, 225); // laid out: nothing more
    EXPECT_EQ(zo_colony_draw_set()->s_iInUseRegions, 3);
    click(5, 5, 1, NDMOD_SHIFT);
    EXPECT_EQ(zo_colony_draw_set()->S_draw_so_far, 1);
    for (int c = 0; c < 3; c++)
        EXPECT_EQ(zo_colony_draw_set()->circles[c]->x_loc, 70) << c;
    click(350, 70);
    ok_block();
    ASSERT_EQ(plates().size(), 3u);
    EXPECT_EQ(plates()[1][0], 210);

    // with plates there, Cancel after the step-4 click keeps them
    ndtest_answer_alert(MH_NO); // keep the plates: the one-plate panel stays
    define(nullptr);
    ASSERT_NE(block_panel(), nullptr);
    ndtest_press_child(block_panel(), 6);
    EXPECT_EQ(plates().size(), 3u);
    EXPECT_EQ(info->num_colony_regions, 3);
    EXPECT_EQ(zo_get_state(), SELECTING);
}

// Yes to the question of a Define over plates drops them; one circle then
// gives one plate, not the old plates again.
TEST_F(ColonyPlates, RedefiningGivesOnlyTheNewCircles) {
    draw_rack_block();
    ok_block();
    ASSERT_EQ(info->num_colony_regions, 6);
    ndtest_answer_alert(MH_YES);
    define(nullptr);
    EXPECT_EQ(info->num_colony_regions, 0);
    circle(210, 80, 56);
    ok_block();
    ASSERT_EQ(plates().size(), 1u);
    EXPECT_EQ(info->num_colony_regions, 1);
    // one plate there: the layout panel is asked, and a new circle joins it
    define(choice_answer(1));
    EXPECT_EQ(zo_get_state(), ADDING_PLATES);
    circle(72, 225, 56);
    ok_block();
    ASSERT_EQ(plates().size(), 2u);
    EXPECT_EQ(plates()[0][0], 210);
    EXPECT_EQ(plates()[1][0], 72);
}

// A shifted double click in state 15 goes back to drawing, the drawing
// points cleared.
TEST_F(ColonyPlates, AShiftedDoubleClickRestartsTheDrawing) {
    zo_set_state(REGION_DEFINED);
    for (int32_t& p : info->drag_points)
        p = 9;
    ndtest_click(area, {10, 10}, 1, NDMOD_SHIFT, true);
    EXPECT_EQ(zo_get_state(), DEFINING_REGION);
    for (int32_t p : info->drag_points)
        EXPECT_EQ(p, -1);
}

// Saving a layout: the file Python's csv reads back, No to the replace
// question keeping the file byte for byte, a failed write keeping it and
// showing 243; the layout put on the next image gives the same plates.
TEST_F(ColonyPlates, ALayoutSavedAndPutOnTheNextImage) {
    draw_rack_block();
    ok_block();
    std::snprintf(info->regions->next->name, sizeof info->regions->next->name, "%s", "A1");
    const std::string csv = s_rack->file("rack8_layout.csv");
    std::filesystem::remove(csv);
    ndtest_answer_files({csv});
    ndtest_menu(win, ZO_CMD_BACKGROUND);
    ASSERT_TRUE(std::filesystem::exists(csv));
    EXPECT_EQ(ndtest_pickers().back().name, "rack8_layout");
    EXPECT_NE(ndtest_pickers().back().folder.find(s_rack->path()), std::string::npos);
    const std::string check = s_rack->file("check.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import csv,sys; r=list(csv.reader(open('" + csv +
                           "'), skipinitialspace=True)); h=open('" + csv +
                           "').readline().rstrip('\\n'); print(len(h)); "
                           "[print(' '.join(x)) for x in r[1:]]\" > '" +
                           check + "'")
                              .c_str()),
              0);
    std::string want = "82\n";
    int k = 0;
    for (const auto& p : plates()) {
        k++;
        want += "6 " + std::to_string(k) + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                " " + std::to_string(p[2]) + " " + (k == 1 ? "A1" : "") + "\n";
    }
    EXPECT_EQ(read_file(check), want);

    // No keeps the file there
    const std::string before = read_file(csv);
    info->regions->next->radius = 40;
    ndtest_answer_files({csv});
    ndtest_answer_alert(MH_NO);
    ndtest_menu(win, ZO_CMD_BACKGROUND);
    EXPECT_EQ(read_file(csv), before);
    info->regions->next->radius = 56;

    // the next image of the rack, Define with the layout file
    open_image(s_rack->file("rack8b.tvx"));
    ASSERT_EQ(info->num_colony_regions, 0);
    std::string label;
    define([&](ND_WIDGET w) {
        ndtest_answer_files({csv});
        ndtest_press_child(w, 5);
        char text[256] = "";
        ndtkit_text_get(ndres_child(w, 5), text, sizeof text);
        label = text;
        ndtest_press_child(w, 1);
    });
    EXPECT_EQ(label, std::string(zo_msg(ZO_MSG_LAYOUT_FILE)) + ": rack8_layout.csv");
    const auto got = plates();
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(got[(size_t)i][3], i + 1);
    EXPECT_STREQ(info->regions->next->name, "A1");
    EXPECT_EQ(info->img_edited, 1);
    char status[256] = "";
    ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
    EXPECT_EQ(std::string(status).rfind("6 plates defined: click Plates", 0), 0u) << status;
}

// A layout that cannot be written keeps the old file and says so; a
// layout file that cannot be read is refused when chosen.
TEST_F(ColonyPlates, LayoutFilesThatFail) {
    circle(70, 75, 56); // not drawing: a click in state 0 does nothing
    define(choice_answer(0));
    circle(70, 75, 56);
    ok_block();
    FullDisk disk(Disk::SEAM);
    ASSERT_TRUE(disk.ok()) << disk.why();
    const std::string path = disk.file("kept.csv");
    write_file(path, "the old layout\n");
    disk.fill();
    ndtest_answer_files({path});
    ndtest_answer_alert(MH_YES);
    ndtest_answer_alert(MH_OK);
    ndtest_menu(win, ZO_CMD_BACKGROUND);
    EXPECT_EQ(read_file(path), "the old layout\n");
    ASSERT_FALSE(ndtest_alerts().empty());
    EXPECT_EQ(ndtest_alerts().back().text, ui_msg(UI_MSG_IMAGE_WRITE_FAILED));

    // a file that vanishes between the picker and the check
    const std::string gone = s_rack->file("gone.csv");
    write_file(gone, "x\n");
    int toggle = -1;
    std::string label;
    const bool root = geteuid() == 0; // root reads any file
    if (!root) ndtest_answer_alert(MH_OK);
    define([&](ND_WIDGET w) {
        std::filesystem::permissions(gone, std::filesystem::perms::none);
        ndtest_answer_files({gone});
        ndtest_press_child(w, 5);
        toggle = ndtkit_toggle_get(ndres_child(w, 5));
        char text[256] = "";
        ndtkit_text_get(ndres_child(w, 5), text, sizeof text);
        label = text;
        ndtest_press_child(w, 2);
    });
    std::filesystem::permissions(gone, std::filesystem::perms::owner_all);
    if (!root) {
        EXPECT_EQ(toggle, 0);
        EXPECT_EQ(label, zo_msg(ZO_MSG_STD_SET));
    }
    EXPECT_EQ(info->num_colony_regions, 1);
}

// A layout file that gives no plate puts none and says the file cannot be
// used; one that gives fewer plates than it holds (cut short, a damaged
// line) puts those it gave and says how many of how many.
TEST_F(ColonyPlates, ALayoutFileThatGivesLessThanItHoldsIsSaid) {
    const std::string whole = std::string(PL_LAYOUT_HEADER) + "\n" +
                              "6, 1, 70, 75, 56, \"A1\"\n6, 2, 210, 80, 56, \"A2\"\n" +
                              "6, 3, 290, 80, 56, \"A3\"\n6, 4, 70, 200, 56, \"B1\"\n" +
                              "6, 5, 210, 200, 56, \"B2\"\n6, 6, 290, 200, 56, \"B3\"\n";
    const struct {
        const char* what;
        std::string bytes;
        int put;
        const char* said; // the alert's start
    } cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), 1, "Only 1 of the 6 plates"},
        {"a damaged line",
         std::string(PL_LAYOUT_HEADER) + "\n2, 1, 70, 75, 56, \"A1\"\n2, 2, 210, x, 56\n", 1,
         "Only 1 of the 2 plates"},
        {"no plate", "plates: none\n", 0, "The plate layout file"},
        {"whole", whole, 6, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_image(s_rack->file("rack8b.tvx"));
        ASSERT_EQ(info->num_colony_regions, 0);
        const std::string csv = s_rack->file("layout.csv");
        write_file(csv, c.bytes);
        ndtest_clear_alerts();
        if (c.said) ndtest_answer_alert(MH_OK);
        define([&](ND_WIDGET w) {
            ndtest_answer_files({csv});
            ndtest_press_child(w, 5);
            ndtest_press_child(w, 1);
        });
        EXPECT_EQ((int)plates().size(), c.put);
        EXPECT_EQ(ndtest_pending(), 0);
        if (!c.said) {
            EXPECT_TRUE(ndtest_alerts().empty());
            continue;
        }
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        const std::string& text = ndtest_alerts()[0].text;
        EXPECT_EQ(text.rfind(c.said, 0), 0u) << text;
        EXPECT_NE(text.find(csv), std::string::npos) << text;
    }
}

// A rack of three plates, two overlapping, with colonies put in the index
// by hand and every plate found.
class ColonyEdits : public ColonyPlates {
  protected:
    void SetUp() override {
        ColonyPlates::SetUp();
        // list order a (70, 75), b (210, 80), c (290, 80); b and c overlap
        for (auto [x, y, r] : {std::array<int, 3>{290, 80, 56}, {210, 80, 56}, {70, 75, 56}}) {
            SPOT_REGION* p = zo_colony_add_region(info);
            p->x_loc = x;
            p->y_loc = y;
            p->radius = r;
            p->f |= COL_PLATE_FIND_DONE;
        }
        a = info->regions->next;
        b = a->next;
        c = b->next;
        ASSERT_EQ(spb_bin_create(&info->colonies, 420, 300), SPB_DONE);
        for (auto [x, y] : {std::array<int, 2>{42, 47}, {72, 88}, {197, 83}, {250, 80}}) {
            SPOT* s = sp_make_spot();
            s->x = x;
            s->y = y;
            s->number = ++numbered;
            ASSERT_EQ(spb_add_spot(info->colonies, s), SPB_DONE);
        }
        a->num_spots = 2;
        b->num_spots = 2; // (197, 83) and (250, 80), which c holds too
        c->num_spots = 0;
    }
    SPOT* at(int x, int y) {
        SPOT* s = nullptr;
        spb_find_spot(info->colonies, &s, x, y, nullptr);
        return s;
    }
    bool selected(int x, int y) {
        SPOT* s = at(x, y);
        return s && (s->flags2 & FILT_SELECTED);
    }
    SPOT_REGION *a = nullptr, *b = nullptr, *c = nullptr;
    int numbered = 0;
};

// Objects selection: a click selects the nearest colony, even outside
// every plate; Shift toggles it once over overlapping plates and never
// takes a count below 0; a click that finds no colony does nothing.
TEST_F(ColonyEdits, ClicksSelectOneColonyAtATime) {
    click(45, 50);
    EXPECT_TRUE(selected(42, 47));
    EXPECT_EQ(a->num_sel_spots, 1);
    click(150, 290); // outside every plate: the nearest colony all the same
    EXPECT_FALSE(selected(42, 47));
    EXPECT_EQ(num_colonies_selected(info), 1);
    click(251, 80, 1, NDMOD_SHIFT); // b and c hold it: toggled once
    EXPECT_TRUE(selected(250, 80));
    click(251, 80, 1, NDMOD_SHIFT);
    EXPECT_FALSE(selected(250, 80));
    b->num_sel_spots = 0;
    c->num_sel_spots = 0;
    click(251, 80, 1, NDMOD_SHIFT);
    click(251, 80, 1, NDMOD_SHIFT);
    EXPECT_GE(b->num_sel_spots, 0);
    EXPECT_GE(c->num_sel_spots, 0);
    // no colony at all: nothing
    spb_bin_destroy(&info->colonies);
    ASSERT_EQ(spb_bin_create(&info->colonies, 420, 300), SPB_DONE);
    const int before = num_colonies_selected(info);
    click(45, 50);
    EXPECT_EQ(num_colonies_selected(info), before);
}

// Plates selection: a click selects every plate holding the point, Shift
// toggles them, Select all selects every plate, Delete takes the selected
// plates out.
TEST_F(ColonyEdits, PlatesSelectionAndDeletion) {
    info->selection_mode = ZO_SEL_PLATES;
    click(250, 80);
    EXPECT_TRUE(b->f & COL_PLATE_SELECTED);
    EXPECT_TRUE(c->f & COL_PLATE_SELECTED);
    EXPECT_EQ(info->num_sel_regions, 2);
    click(70, 75, 1, NDMOD_SHIFT);
    EXPECT_EQ(info->num_sel_regions, 3);
    click(400, 290); // in no plate: nothing
    EXPECT_EQ(info->num_sel_regions, 3);
    click(70, 75, 1, NDMOD_SHIFT);
    EXPECT_EQ(info->num_sel_regions, 2);
    ndtest_menu(win, ZO_CMD_SELECT_ALL);
    EXPECT_EQ(info->num_sel_regions, 3);
    click(70, 75); // only a stays selected
    EXPECT_EQ(info->num_sel_regions, 1);
    click(250, 80, 1, NDMOD_SHIFT);
    ndtest_answer_alert(MH_YES);
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_EQ(info->num_colony_regions, 0);
    EXPECT_EQ(info->num_sel_regions, 0);
    // the colonies stay in the index
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), 4);
}

// Adding over overlapping plates adds one colony to the nearest plate,
// with no alert; a second button 3 pixels away deletes nothing, 2 pixels
// away deletes the colony and lowers the count of its own plate.
TEST_F(ColonyEdits, AddAndDeleteLandOnTheRightPlate) {
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(zo_get_state(), ADDING);
    const int next = c->next_spot_num;
    click(262, 90); // b and c hold it; c's centre is nearer
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(c->num_spots, 1);
    EXPECT_EQ(b->num_spots, 2);
    SPOT* added = at(262, 90);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->flags & FILT_ADDED);
    EXPECT_EQ(added->number, next + 1);
    zo_close_all_panels();
    zo_set_state(EDITING);
    click(197 + 3, 83, 2); // 3 pixels: nothing
    EXPECT_NE(at(197, 83), nullptr);
    EXPECT_EQ(b->num_spots, 2);
    click(72 + 2, 88, 2); // 2 pixels: gone, a's count lowered
    EXPECT_EQ(at(72, 88), nullptr);
    EXPECT_EQ(a->num_spots, 1);
    EXPECT_EQ(b->num_spots, 2);
    EXPECT_EQ(info->colony_hdr->ndels, 1);
    // deleting several selected in objects selection: each plate its own
    zo_set_state(SELECTING);
    click(45, 50);
    click(197, 83, 1, NDMOD_SHIFT);
    ndtest_menu(win, ZO_CMD_DELETE);
    EXPECT_EQ(a->num_spots, 0);
    EXPECT_EQ(b->num_spots, 1);
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), 2);
}

// Naming: "D6" over nine plates names them all from the preset, in list
// order; "d6" names only the plate; Name with one plate selected names
// every selected colony in turn.
TEST_F(ColonyEdits, NamesFromPresetsAndForEverySelectedColony) {
    for (int i = 0; i < 6; i++) {
        SPOT_REGION* p = zo_colony_add_region(info);
        p->x_loc = 20 + 40 * i;
        p->y_loc = 250;
        p->radius = 15;
    }
    ASSERT_EQ(info->num_colony_regions, 9);
    info->selection_mode = ZO_SEL_PLATES;
    click(70, 75);
    ASSERT_EQ(info->num_sel_regions, 1);
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "d6");
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_LANE_BOUNDS);
    EXPECT_STREQ(a->name, "d6");
    EXPECT_STREQ(c->name, "");
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_type(ndres_child(w, 0), "D6");
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_LANE_BOUNDS);
    std::vector<std::string> names;
    for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
        names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"4006", "4005", "4004", "5006", "5005", "5004",
                                               "6006", "6005", "6004"}));

    // colonies: two selected, one plate selected
    info->selection_mode = ZO_SEL_OBJECTS;
    click(45, 50);
    click(72, 88, 1, NDMOD_SHIFT);
    int asked = 0;
    for (const char* name : {"first", "second"})
        ndtest_answer_modal([name, &asked](ND_WIDGET w) {
            asked++;
            ndtest_type(ndres_child(w, 0), name);
            ndtest_press_child(w, 1);
        });
    ndtest_menu(win, ZO_CMD_NAME);
    EXPECT_EQ(asked, 2);
    EXPECT_NE(std::string(at(42, 47)->name), "");
    EXPECT_NE(std::string(at(72, 88)->name), "");
    EXPECT_EQ(info->show_colony_names, 1);
}

// The Filter panel over the colonies: an area minimum typed and applied
// shows the count a plain count of the areas gives; Cancel after Apply
// gives every colony its flag words back bit for bit; OK keeps the limit
// and the use bit in the plate.
class FilterPanel : public ColonyEdits {
  protected:
    void SetUp() override {
        ColonyEdits::SetUp();
        const double areas[] = {0.5, 1.5, 2.5, 3.5};
        int i = 0;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
            for (SPOT* o = head; o; o = o->next) {
                o->area = areas[i++ % 4];
                o->width = o->height = 6;
            }
        a->num_spots = 4; // the panel's total comes from the first plate
    }
    std::vector<std::pair<uint32_t, uint32_t>> marks() const {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
            for (SPOT* o = head; o; o = o->next)
                v.push_back({o->flags, o->flags2});
        return v;
    }
    int brute(double min_area) const {
        int n = 0;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
            for (SPOT* o = head; o; o = o->next)
                n += o->area >= min_area;
        return n;
    }
    static std::string text(ND_WIDGET w) {
        char t[256] = "";
        ndtkit_text_get(w, t, sizeof t);
        return t;
    }
    // Opening: the area group's limits and thumbs, its use and the
    // "initial values" toggles, and the result line, as the panel opens.
    struct Opening {
        std::string lo, hi, result;
        int t0 = -1, t1 = -1, use = -1, initial = -1;
    };
    // open_filter: Filter opened, read, and closed with the button child.
    Opening open_filter(int button) {
        Opening o;
        ndtest_answer_modal([&](ND_WIDGET w) {
            ND_WIDGET g = ndres_child(w, 6);
            o.lo = text(ndres_child(g, 4));
            o.hi = text(ndres_child(g, 5));
            o.t0 = ndtkit_slider_get_value(ndres_child(g, 2));
            o.t1 = ndtkit_slider_get_value(ndres_child(g, 3));
            o.use = ndtkit_toggle_get(ndres_child(w, 5));
            o.initial = ndtkit_toggle_get(ndres_child(w, 18));
            o.result = text(ndres_child(w, 4));
            ndtest_press_child(w, button);
        });
        ndtest_menu(win, ZO_CMD_FILTER);
        return o;
    }
};

TEST_F(FilterPanel, ApplyCancelAndOk) {
    const auto before = marks();
    std::string opened, applied, count, unparsed, intensity;
    ndtest_answer_modal([&](ND_WIDGET w) {
        opened = text(ndres_child(w, 4));
        char t[64] = "";
        ndtkit_widget_text(ndres_child(w, 7), t, sizeof t);
        intensity = t;
        count = text(ndres_child(ndres_child(w, 12), 0));
        ndtest_press_child(w, 5); // area on
        ndtest_type(ndres_child(ndres_child(w, 6), 4), "2");
        ndtest_type(ndres_child(ndres_child(w, 6), 5), "no number");
        ndtest_press_child(w, 2); // Apply
        applied = text(ndres_child(w, 4));
        unparsed = text(ndres_child(ndres_child(w, 6), 5));
        ndtest_press_child(w, 1); // Cancel
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(intensity, "Intensity");                  // the intensity filter's switch says so
    EXPECT_EQ(opened, "# Colonies after Filtering: 4"); // nothing filtered yet
    EXPECT_EQ(count, "400");                            // a stored count of 0
    EXPECT_EQ(applied, "# Colonies after Filtering: " + std::to_string(brute(2)));
    EXPECT_EQ(unparsed, "   3.500"); // no number: the data maximum, which limits nothing
    EXPECT_EQ(marks(), before);
    EXPECT_FALSE(a->f & (1u << 5));

    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, 5);
        ndtest_type(ndres_child(ndres_child(w, 6), 4), "1.0");
        ndtest_press_child(w, 0); // OK
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_TRUE(a->f & (1u << 5));
    EXPECT_DOUBLE_EQ(a->min_area, 1.0);
    int filtered = 0;
    for (const auto& m : marks())
        filtered += (m.second & FILT_FILTERED) != 0;
    EXPECT_EQ(filtered, 4 - brute(1.0));
    // the next opening starts from the stored limit
    std::string again;
    ndtest_answer_modal([&](ND_WIDGET w) {
        again = text(ndres_child(ndres_child(w, 6), 4));
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(again, "   1.000");
}

// The preference values (as the options panel stores them, area first):
// the panel opened to start with them shows the area limits in the area
// group; Apply in preference mode filters by the area preference alone;
// OK gives the plate the preference bit and the limit.
TEST_F(FilterPanel, PreferenceValuesFilterByTheirOwnMeasure) {
    FILT_PREFS& prefs = info->filt_prefs[3];
    prefs.bInitialized = 1;
    prefs.bStartWithPrefs = 1;
    prefs.measure[0] = {1, 2.0, 10.0}; // area
    prefs.measure[1] = {0, -1, -1};    // intensity: not in use
    prefs.measure[2] = {0, -1, -1};
    std::string shown, applied;
    int area_on = -1;
    ndtest_answer_modal([&](ND_WIDGET w) {
        shown = text(ndres_child(ndres_child(w, 6), 4));
        area_on = ndtkit_toggle_get(ndres_child(w, 5));
        ndtest_press_child(w, 14); // use the preference values
        ndtest_press_child(w, 2);  // Apply
        applied = text(ndres_child(w, 4));
        ndtest_press_child(w, 0); // OK
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(shown, "   2.000");
    EXPECT_EQ(area_on, 1);
    EXPECT_EQ(applied, "# Colonies after Filtering: " + std::to_string(brute(2.0)));
    EXPECT_TRUE(a->f & (1u << 9));
    EXPECT_TRUE(a->f & (1u << 5));
    EXPECT_DOUBLE_EQ(a->min_area, 2.0);
}

// All colonies alike: both texts show the common value, the thumbs sit at
// the ends; OK with every filter off leaves the marks as they were.
TEST_F(FilterPanel, NoDataRangeAndNothingSwitchedOn) {
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* o = head; o; o = o->next) {
            o->area = 2;
            o->flags2 |= FILT_FILTERED; // an earlier filtering's mark
        }
    const auto before = marks();
    const Opening o = open_filter(0);
    EXPECT_EQ(o.lo, "   2.000");
    EXPECT_EQ(o.hi, "   2.000");
    EXPECT_EQ(o.t0, 0);
    EXPECT_EQ(o.t1, 1000);
    EXPECT_EQ(o.result, "# Colonies after Filtering: 0");
    EXPECT_EQ(marks(), before);
}

// At opening the area group shows the plate's stored limits, or with
// "initial values" the preference limits, in its texts and thumbs; the
// filtering done at opening uses the plate's limits either way.
TEST_F(FilterPanel, OpeningShowsTheStoredLimitsOrThePreferences) {
    a->min_area = 2.0; // of areas 0.5 .. 3.5 only 2.5 lies in 2 .. 3
    a->max_area = 3.0;
    a->f |= 1u << 5;
    FILT_PREFS& prefs = info->filt_prefs[3];
    prefs.bInitialized = 1;
    prefs.measure[0] = {1, 1.0, 3.5}; // the area triple
    struct Case {
        int start_with_prefs;
        const char *lo, *hi;
        int t0, t1;
    };
    const Case cases[] = {
        {0, "   2.000", "   3.000", 500, 833},
        {1, "   1.000", "   3.500", 167, 1000},
    };
    const auto before = marks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_with_prefs);
        prefs.bStartWithPrefs = c.start_with_prefs;
        const Opening o = open_filter(1);
        EXPECT_EQ(o.lo, c.lo);
        EXPECT_EQ(o.hi, c.hi);
        EXPECT_EQ(o.t0, c.t0);
        EXPECT_EQ(o.t1, c.t1);
        EXPECT_EQ(o.use, 1);
        EXPECT_EQ(o.initial, c.start_with_prefs);
        EXPECT_EQ(o.result, "# Colonies after Filtering: 1");
        EXPECT_EQ(marks(), before); // Cancel
        EXPECT_DOUBLE_EQ(a->min_area, 2.0);
    }
}

// OK after the user switched the stored area filter off leaves the
// plate's use bit, its limits and the colonies' marks as they were.
TEST_F(FilterPanel, OkWithTheStoredFilterSwitchedOff) {
    a->min_area = 2.0;
    a->max_area = 3.0;
    a->f |= 1u << 5;
    at(42, 47)->flags2 |= FILT_FILTERED; // the earlier filtering's mark
    const auto before = marks();
    ndtest_answer_modal([](ND_WIDGET w) {
        ASSERT_EQ(ndtkit_toggle_get(ndres_child(w, 5)), 1);
        ndtest_press_child(w, 5); // area off
        ndtest_press_child(w, 0);
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_TRUE(a->f & (1u << 5));
    EXPECT_DOUBLE_EQ(a->min_area, 2.0);
    EXPECT_DOUBLE_EQ(a->max_area, 3.0);
    EXPECT_EQ(marks(), before);
}

// The zoom buttons and the '+' and '-' keys of the panel zoom the image,
// stepping over 0 and -1.
TEST_F(FilterPanel, TheZoomKeys) {
    std::vector<int> zooms;
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, 20); // in: 1 to 2
        zooms.push_back(info->img_ptr->zoom);
        ndtest_key(w, NDKEY_CHAR, '-'); // 2 to 1
        zooms.push_back(info->img_ptr->zoom);
        ndtest_press_child(w, 19); // 1 to -2, past 0 and -1
        zooms.push_back(info->img_ptr->zoom);
        ndtest_key(w, NDKEY_CHAR, '+'); // -2 to 1
        zooms.push_back(info->img_ptr->zoom);
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(zooms, (std::vector<int>{2, 1, -2, 1}));
}

// Over 2-D spots the colony-only children are hidden.
TEST_F(FilterPanel, SpotsHideTheColonyControls) {
    SPB_BIN* kept = info->spot_bin;
    ASSERT_EQ(spb_bin_create(&info->spot_bin, 420, 300), SPB_DONE);
    SPOT* o = sp_make_spot();
    o->x = o->y = 10;
    o->area = 1;
    spb_add_spot(info->spot_bin, o);
    ASSERT_NE(info->spot_region_hdr, nullptr);
    std::vector<int> shown;
    ndtest_answer_modal([&](ND_WIDGET w) {
        for (int c = 14; c <= 18; c++)
            shown.push_back(ndvgm_is_visible(ndres_child(w, c)));
        ndtest_press_child(w, 0);
    });
    zo_filter_activate(win, 1, 0, info);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(info->spot_region_hdr->f & (1u << 9));
    spb_bin_destroy(&info->spot_bin);
    info->spot_bin = kept;
}

} // namespace
