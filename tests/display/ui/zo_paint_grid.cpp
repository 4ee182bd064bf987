// The overlays of colonies, blot and strip grids and calibration steps, as
// the drawing primitives are asked for them: the step boxes with their
// values (written downwards in tall boxes), plates that cannot be drawn
// skipped, the colonies drawn once over the searched plates, colony and
// embryo marks by their state, the ZebraAnnotation choice, the strip label
// font by zoom, the colour of a blot cell, where a cell's name goes, a
// strip cell undrawn, a whole painting holding the port and setting only
// what changes, the grid being defined with every line of its preview, out-of-range cells,
// cells keeping no corners of their own, the selected and reference cells
// whole after a whole painting, one row per interaction state of
// both state painters, the rubber bands drawn twice leaving the pixels
// as they were, and a move after an expose leaving no ghost of the band.

#include "assays/bl_coord.h"
#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/kx_mem.h"
#include "core/zo_argv.h"
#include "display/ih_drw.h"
#include "display/ui/zo_paint.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/fish.h"
#include "spots/sp_bin.h"
#include "tests/display/draw_record.h"
#include "tests/display/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Colour codes chosen apart, so each line says which preference drew it.
enum : int32_t {
    CURR = DRAW_YELLOW,
    REGION = DRAW_CYAN,
    STDS = DRAW_BLUE,
    GRID = DRAW_GREEN,
    NORM = DRAW_VIOLET,
    COLONIES = DRAW_GREY,
    PICKED = DRAW_LIGHT_GREY,
    MANUAL = DRAW_BLACK,
};

class PaintGrid : public ImageView {
  protected:
    void SetUp() override {
        ImageView::SetUp();
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        ASSERT_EQ(zo_info_init(info), 1);
        img = info->img_ptr;
        img->new_zoom = img->zoom = img->zoom_prev = 1;
        img->width = img->file_width = 1000;
        img->height = img->file_height = 800;
        info->color_curr = CURR;
        info->color_region = REGION;
        info->color_stds = STDS;
        info->color_grid = GRID;
        info->color_norm = NORM;
        info->color_colonies = COLONIES;
        info->color_picked = PICKED;
        info->color_manual_picked = MANUAL;
        info->show_colony_numbers = info->show_colony_names = info->colony_circles = 0;
        info->show_blot_axis_labels = info->show_blot_cell_labels = 0;
        info->show_blot_cell_names = 0;
        g_bZebra = g_bElisa = 0;
        zo_colony_set_circles(0);
    }
    void TearDown() override {
        g_bZebra = g_bElisa = 0;
        zo_colony_set_circles(0);
        zo_info_init(info);
        ImageView::TearDown();
    }

    // region: a plate added at the end of the region list.
    SPOT_REGION* region(int32_t x, int32_t y, int32_t r, const char* name, uint32_t f = 0) {
        SPOT_REGION* p = sp_make_region();
        p->x_loc = x;
        p->y_loc = y;
        p->radius = r;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->f = f;
        SPOT_REGION* last = info->regions;
        while (last->next)
            last = last->next;
        last->next = p;
        info->num_colony_regions++;
        return p;
    }
    // colony: a colony binned into the record's colonies.
    SPOT* colony(int32_t x, int32_t y, uint32_t flags = 0, uint32_t flags2 = 0) {
        if (!info->colonies) spb_bin_create(&info->colonies, 1000, 800);
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->flags = flags;
        s->flags2 = flags2;
        EXPECT_EQ(spb_add_spot(info->colonies, s), 1);
        return s;
    }
    // grid: a blot grid of rows x cols over (ulx, uly) .. (lrx, lry), its
    // cells keeping no corners of their own, as the program makes them.
    void grid(int rows, int cols, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
        BLOT_HDR* h = info->blot_hdr;
        h->num_rows = rows;
        h->num_cols = cols;
        h->uleft_x = h->lleft_x = ulx;
        h->uleft_y = h->uright_y = uly;
        h->uright_x = h->lright_x = lrx;
        h->lleft_y = h->lright_y = lry;
        kx_free(info->blot_grid);
        info->blot_grid = (BLOT_CELL*)kx_alloc_msg((long)rows * cols * (long)sizeof(BLOT_CELL));
        info->define_grid_done = 1;
    }
    // marks: the marks drawn from outside the primitives, with their colour.
    std::vector<std::string> marks() const { return rec.lines(true); }

    ZO_INFO* info = nullptr;
    IH_IMAGE* img = nullptr;
    DrawRecorder rec;
};

// ---------------------------------------------------------------------------
// Calibration steps

TEST_F(PaintGrid, StepBoxesWriteTheirValuesDownwardsWhenTall) {
    double od[] = {0.125, 1.5};
    int32_t dig[] = {10, 200};
    struct Case {
        int32_t w, h, zoom;
        std::vector<std::string> want;
    } cases[] = {
        // 10 x 40: one character a line, at (x + 10 / 2 - 2, y + 40)
        {10,
         40,
         1,
         {"color 0 10 0 0", "font 1 0 0", "box 100 50 110 90 @0",
          "text 103 90 0 '0\n.\n1\n2\n5\n' @0", "box 200 60 210 100 @0",
          "text 203 100 0 '1\n.\n5\n0\n0\n' @0"}},
        // 40 x 10 across, bold when magnified
        {40,
         10,
         2,
         {"color 0 10 0 0", "font 1 0 1", "box 100 50 140 60 @0", "text 118 60 0 '0.125' @0",
          "box 200 60 240 70 @0", "text 218 70 0 '1.500' @0"}},
    };
    for (const Case& c : cases) {
        int32_t ox[] = {100, 200}, oy[] = {50, 60}, ex[] = {c.w, c.w}, ey[] = {c.h, c.h};
        IMGINTINFO lu{};
        lu.version = 1;
        lu.wedge_count = 2;
        lu.wedge_values = od;
        lu.dig_values = dig;
        lu.ori_x = ox;
        lu.ori_y = oy;
        lu.ext_x = ex;
        lu.ext_y = ey;
        IMGINTINFO* own = info->img_int_info;
        info->img_int_info = &lu;
        img->new_zoom = c.zoom;
        rec.clear();
        zo_calib_paint(view, info);
        std::vector<std::string> got;
        for (const DrawnCall& d : rec.calls)
            if (d.op != IH_OP_HOLD && d.op != IH_OP_RELEASE && d.depth == 0)
                got.push_back(describe(d));
        EXPECT_EQ(got, c.want) << c.w << " x " << c.h;
        // no boxes: a lookup of version 0, without box arrays, without steps
        for (int k = 0; k < 3; k++) {
            IMGINTINFO bad = lu;
            if (k == 0) bad.version = 0;
            if (k == 1) bad.ext_y = nullptr;
            if (k == 2) bad.wedge_count = 0;
            info->img_int_info = &bad;
            rec.clear();
            zo_calib_paint(view, info);
            EXPECT_TRUE(marks().empty()) << k;
        }
        info->img_int_info = own;
    }
}

// ---------------------------------------------------------------------------
// Plates, colonies and embryos

TEST_F(PaintGrid, PlatesOfNoSizeOrWithANegativeCentreAreSkipped) {
    struct Case {
        int32_t x, y, r;
        bool drawn;
    } cases[] = {
        {100, 120, 40, true},  {0, 0, 5, true},      {100, 120, 0, false},
        {100, 120, -3, false}, {-1, 120, 40, false}, {100, -1, 40, false},
    };
    for (const Case& c : cases) {
        SPOT_REGION r{};
        r.x_loc = c.x;
        r.y_loc = c.y;
        r.radius = c.r;
        rec.clear();
        zo_draw_single_region(view, info, &r, REGION);
        EXPECT_EQ(!marks().empty(), c.drawn) << c.x << "," << c.y << " r " << c.r;
    }
    // a name goes below the circle, shifted left by three quarters of its
    // length
    region(100, 120, 40, "");
    region(300, 200, 25, "Plate 12");
    region(0, 0, 0, "empty");
    rec.clear();
    zo_draw_all_regions(view, info, REGION);
    const std::vector<std::string> want = {
        "ellipse 100 120 80 80 @2",
        "ellipse 300 200 50 50 @2",
        "text 294 227 0 'Plate 12' @2",
    };
    EXPECT_EQ(marks(), want);
}

TEST_F(PaintGrid, ColoniesAreDrawnOnceOverTheSearchedPlates) {
    const uint32_t FOUND = 0x2, SELECTED = 0x1;
    region(100, 100, 50, "", FOUND);
    region(300, 100, 50, "", SELECTED);
    region(500, 100, 50, "", FOUND);
    region(700, 100, 50, "");
    colony(110, 90);
    colony(520, 95, 0x40); // deleted: not drawn outside zebrafish mode
    rec.clear();
    zo_colony_annotate(view, info);
    // after the last plate whose find is done, once
    const std::vector<std::string> want = {
        "ellipse 100 100 100 100 @2", "ellipse 300 100 100 100 @1", "ellipse 500 100 100 100 @2",
        "cross 110 90 6 1 @6",        "ellipse 700 100 100 100 @2",
    };
    EXPECT_EQ(marks(), want);
    // no plate searched: no colonies
    for (SPOT_REGION* r = info->regions->next; r; r = r->next)
        r->f &= ~FOUND;
    rec.clear();
    zo_colony_annotate(view, info);
    EXPECT_TRUE(rec.of(IH_OP_CROSS).empty());
}

TEST_F(PaintGrid, ZebrafishPlatesShowTheirExclusionRing) {
    g_bZebra = 1;
    info->filt_prefs[3].too_close = 30;
    region(400, 400, 151, "W1");
    region(100, 100, 150, "");
    rec.clear();
    zo_colony_annotate(view, info);
    const std::vector<std::string> want = {
        "ellipse 400 400 302 302 @2",   "text 399 553 0 'W1' @2",     "ellipse 400 400 242 242 @2",
        "text 394 523 0 'Excl-ROI' @2", "ellipse 100 100 300 300 @2",
    };
    EXPECT_EQ(marks(), want);
}

// A plate as large as the image: the ring's label stays on the image,
// inside the ring, where under it there is no room.
TEST_F(PaintGrid, AnExclusionRingAsLargeAsTheImageKeepsItsLabelOnIt) {
    g_bZebra = 1;
    info->filt_prefs[3].too_close = 0;
    region(500, 400, 390, "");
    for (int zoom : {1, -2, -4}) {
        SCOPED_TRACE(zoom);
        img->new_zoom = img->zoom = zoom;
        rec.clear();
        zo_colony_annotate(view, info);
        const auto texts = rec.of(IH_OP_TEXT);
        ASSERT_EQ(texts.size(), 1u);
        int32_t w = 0, h = 0;
        ih_ann_text_config(view, ANN_HELVETICA, ANN_24, ANN_PLAIN);
        ih_text_size(view, "Excl-ROI", img, &w, &h);
        ASSERT_GT(h, 0);
        EXPECT_LE(texts[0].v[1] + h, 800) << "below the image";
        EXPECT_GE(texts[0].v[1], 400 + 390 - 2 - h - 1) << "far from the ring";
        EXPECT_LE(texts[0].v[0] + w, 1000) << "right of the image";
        EXPECT_GE(texts[0].v[0], 0);
    }
}

TEST_F(PaintGrid, AColonysMarkFollowsItsState) {
    info->show_colony_numbers = info->show_colony_names = 1;
    const uint32_t PICK = 0x8000, HAND = 0x10000, ROUND = 0x80000000u, SEL2 = 0x4, NOMARK = 0x200;
    struct Case {
        uint32_t flags, flags2;
        int circles, full;
        std::vector<std::string> want;
    } cases[] = {
        {0, 0, 0, 1, {"cross 50 60 6 1 @6"}},
        {PICK, 0, 0, 1, {"cross 50 60 6 1 @7"}},
        {PICK | HAND, 0, 0, 1, {"cross 50 60 6 1 @9"}},
        {ROUND, 0, 0, 1, {"cross 50 60 6 1 @6"}}, // circles switched off
        {ROUND, 0, 1, 1, {"ellipse 50 60 6 6 @6"}},
        {0, NOMARK, 0, 1, {}},
        // selected, or drawn alone (full 0): labelled
        {0, SEL2, 0, 1, {"cross 50 60 6 1 @1", "text 38 60 0 '7' @1", "text 56 60 0 'c7' @1"}},
        {0, 0, 0, 0, {"cross 50 60 6 1 @6", "text 38 60 0 '7' @6", "text 56 60 0 'c7' @6"}},
    };
    for (const Case& c : cases) {
        SPOT s{};
        s.x = 50;
        s.y = 60;
        s.number = 7;
        std::snprintf(s.name, sizeof s.name, "c7");
        s.flags = c.flags;
        s.flags2 = c.flags2;
        info->colony_circles = c.circles;
        rec.clear();
        zo_colony_draw(view, info, &s, c.full, "test");
        EXPECT_EQ(marks(), c.want) << std::hex << c.flags << " " << c.flags2;
    }
}

TEST_F(PaintGrid, CollectedColoniesAreCirclesOfTheirSize) {
    zo_colony_set_circles(1);
    info->show_colony_numbers = 1;
    struct Case {
        uint32_t flags, flags2;
        int32_t number, renumbered;
        std::vector<std::string> want;
    } cases[] = {
        {0, 0, 4, 0, {"ellipse 50 60 14 14 @6"}},
        // selected or picked: a gap at the bottom, and the number
        {0,
         0x4,
         4,
         0,
         {"arc 50 60 14 14 0 180 @1", "arc 50 60 14 14 180 240 @1", "arc 50 60 14 14 300 360 @1",
          "text 49 64 0 '4' @1"}},
        {0x8000,
         0,
         4,
         12,
         {"arc 50 60 14 14 0 180 @7", "arc 50 60 14 14 180 240 @7", "arc 50 60 14 14 300 360 @7",
          "text 47 64 0 '12' @7"}},
        // picked by hand: the gap, no number
        {0x10000,
         0,
         4,
         0,
         {"arc 50 60 14 14 0 180 @9", "arc 50 60 14 14 180 240 @9", "arc 50 60 14 14 300 360 @9"}},
    };
    for (const Case& c : cases) {
        SPOT s{};
        s.x = 50;
        s.y = 60;
        s.height = 6;
        s.width = 8;
        s.number = c.number;
        s.colony_number = c.renumbered;
        s.flags = c.flags;
        s.flags2 = c.flags2;
        rec.clear();
        zo_colony_draw(view, info, &s, 1, "test");
        EXPECT_EQ(marks(), c.want) << std::hex << c.flags << " " << c.flags2;
    }
}

// An ini installation of its own, so ZebraAnnotation can be set.
class ZebraIni : public PaintGrid {
  protected:
    void SetUp() override {
        PaintGrid::SetUp();
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directory(dir.file("w"));
        write_file(dir.file("tarvex7.ini"), "[ZO34]\nCompany=Lab\nHelpDir=help\nHomeDir=home/\n"
                                            "Splash=DejaVu Sans,400,300\nTitle=T\nWriteDir=" +
                                                dir.file("w") + "/\n");
        ASSERT_EQ(SetupIniFileName(), 1);
        g_bZebra = 1;
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        zo_zebra_option_forget();
        PaintGrid::TearDown();
    }
    TempDir dir;
    std::filesystem::path old_cwd;
};

TEST_F(ZebraIni, TheOptionChoosesTheDeletedEmbryosShown) {
    const uint32_t DELETED = 0x40, HEAD = 0x20000;
    struct Case {
        const char* entry; // null: no entry
        bool heads, bodies;
    } cases[] = {
        {"Heads", false, false},     {"HEADS", false, false}, {"heads", false, false},
        {"allheads", true, false},   {"full", true, true},    {"Full", true, true},
        {"nondeleted", true, false}, {"odd", true, false},    {nullptr, true, false},
    };
    for (const Case& c : cases) {
        write_file(dir.file("w/tarvexw.ini"),
                   c.entry ? std::string("[ZO34]\nZebraAnnotation=") + c.entry + "\n" : "[ZO34]\n");
        zo_zebra_option_forget();
        SPOT head{}, body{}, alive{};
        head.flags = DELETED | HEAD;
        body.flags = DELETED;
        for (SPOT* s : {&head, &body, &alive}) {
            s->x = 40;
            s->y = 50;
            std::fill(std::begin(s->bnd_x), std::end(s->bnd_x), -1);
            std::fill(std::begin(s->bnd_y), std::end(s->bnd_y), -1);
        }
        auto drawn = [&](SPOT* s) {
            rec.clear();
            zo_colony_draw(view, info, s, 1, "test");
            return !rec.of(IH_OP_ELLIPSE).empty();
        };
        const char* e = c.entry ? c.entry : "(none)";
        EXPECT_EQ(drawn(&head), c.heads) << e;
        EXPECT_EQ(drawn(&body), c.bodies) << e;
        EXPECT_TRUE(drawn(&alive)) << e;
    }
    // read once: a change of the file is seen only after a forget
    write_file(dir.file("w/tarvexw.ini"), "[ZO34]\nZebraAnnotation=full\n");
    SPOT body{};
    body.flags = DELETED;
    std::fill(std::begin(body.bnd_x), std::end(body.bnd_x), -1);
    std::fill(std::begin(body.bnd_y), std::end(body.bnd_y), -1);
    rec.clear();
    zo_colony_draw(view, info, &body, 1, "test");
    EXPECT_TRUE(rec.of(IH_OP_ELLIPSE).empty());
}

TEST_F(PaintGrid, AnEmbryoIsItsCentreAndHead) {
    g_bZebra = 1;
    SPOT e{};
    e.x = 60;
    e.y = 70;
    e.embryo_a = 0x00050000u | 90; // tail index 5, head x 90
    e.embryo_b = 75;
    e.flags2 = 0x4;
    std::fill(std::begin(e.bnd_x), std::end(e.bnd_x), -1);
    std::fill(std::begin(e.bnd_y), std::end(e.bnd_y), -1);
    zo_colony_draw(view, info, &e, 1, "test");
    // the tail from the head point: 25 degrees, 3/5 of the maximum length
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(fish_tailend(1, 5, &dx, &dy), 1);
    EXPECT_GT(dx, 0);
    EXPECT_LT(dy, 0);
    const std::vector<std::string> want = {"ellipse 60 70 15 15 @1", "ellipse 90 75 15 15 @1",
                                           "line 90 75 " + std::to_string(90 + dx) + " " +
                                               std::to_string(75 + dy) + " @1"};
    EXPECT_EQ(marks(), want);
}

TEST_F(PaintGrid, AWholePaintingHoldsThePortAndSetsWhatChanges) {
    info->show_colony_numbers = 1;
    region(100, 100, 60, "A1", 0x2);
    region(300, 100, 60, "A2");
    // 40 colonies in one bin (kept in the order added), one in ten selected
    for (int i = 0; i < 40; i++)
        colony(64 + i % 16, 64 + i / 16, 0, i % 10 == 0 ? 0x4 : 0);
    zo_colony_annotate(view, info);
    ASSERT_GE(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls.front().op, IH_OP_HOLD);
    EXPECT_EQ(rec.calls.back().op, IH_OP_RELEASE);
    // the plate's colour and the label font once; the colonies' colour at
    // each change between selected and not; the next plate's colour
    std::vector<std::string> setups;
    for (const DrawnCall& c : rec.calls)
        if (c.op == IH_OP_COLOR || c.op == IH_OP_FONT) setups.push_back(describe(c));
    std::vector<std::string> want = {"color 2 10 0 0", "font 1 1 0"};
    for (int i = 0; i < 4; i++) {
        want.push_back("color 1 10 0 0");
        want.push_back("color 6 10 0 0");
    }
    want.push_back("color 2 10 0 0");
    EXPECT_EQ(setups, want);
    EXPECT_EQ(rec.of(IH_OP_CROSS).size(), 40u);
    EXPECT_EQ(rec.of(IH_OP_TEXT).size(), 2u + 4u); // the plates' names, the selected numbers
}

// ---------------------------------------------------------------------------
// Blot and strip grids

TEST_F(PaintGrid, StripLabelsGrowWithTheZoom) {
    const int zooms[] = {-4, 0, 1, 2, 3, 7};
    const char* want[] = {"font 1 0 0", "font 1 0 0", "font 1 1 0",
                          "font 1 2 0", "font 1 3 0", "font 1 3 0"};
    for (int i = 0; i < 6; i++) {
        rec.clear();
        zo_dasgrid_labelsize(view, zooms[i]);
        ASSERT_EQ(rec.of(IH_OP_FONT).size(), 1u);
        EXPECT_EQ(describe(rec.of(IH_OP_FONT)[0]), want[i]) << zooms[i];
    }
}

TEST_F(PaintGrid, ACellsColourShowsSelectionThenNormalisation) {
    grid(3, 4, 100, 100, 500, 400); // cells 100 x 100
    BLOT_HDR* h = info->blot_hdr;
    struct Case {
        int32_t cell, row, col; // the normalisation references, -1 none
        int index, selected;
        int32_t colour;
    } cases[] = {
        {-1, -1, -1, 5, 0, GRID}, {5, -1, -1, 5, 0, NORM},  {6, -1, -1, 5, 0, GRID},
        {-1, 7, -1, 5, 0, NORM},  {-1, 7, -1, 5, 1, CURR}, // selected wins
        {-1, 7, -1, 1, 0, GRID},  {-1, -1, 9, 5, 0, NORM}, // column of cell 9 is 1
        {-1, -1, 9, 6, 0, GRID},  {-1, -1, -1, 5, 1, CURR},
    };
    for (const Case& c : cases) {
        h->sel_norm_idx = c.cell;
        h->norm_row_idx = c.row;
        h->norm_col_idx = c.col;
        rec.clear();
        zo_blot_paint_select("test", view, info, c.index, c.selected);
        auto lines = rec.of(IH_OP_LINE);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].color, c.colour)
            << "norm " << c.cell << "/" << c.row << "/" << c.col << " cell " << c.index;
    }
}

// Neighbouring cells share their sides. After an expose the selected cell
// and the normalisation reference must show their whole outline, as they
// do when drawn alone, whatever the order of the cells.
TEST_F(PaintGrid, AWholePaintingLeavesTheSelectedAndReferenceCellsWhole) {
    grid(2, 3, 40, 40, 340, 240); // cells 100 x 100
    info->blot_grid[1].flags = CELL_SELECTED;
    info->blot_hdr->norm_row_idx = 3; // the second row
    clear();
    zo_blot_annotate("expose", view, info);
    // the colour of the line through (x, y)
    auto side = [&](int x, int y) {
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (at(x + dx, y + dy) != ndvgm_color_white()) return at(x + dx, y + dy);
        return ndvgm_color_white();
    };
    struct Case {
        const char* what;
        int x, y;
        int32_t colour;
    } cases[] = {
        {"selected top", 190, 40, CURR},
        {"selected left, beside cell 0", 140, 90, CURR},
        {"selected right, beside cell 2", 240, 90, CURR},
        {"selected bottom, over the reference row", 190, 140, CURR},
        {"reference row's top, beside row 0", 90, 140, NORM},
        {"reference row's top, other side", 290, 140, NORM},
        {"reference row's inner side", 140, 190, NORM},
        {"reference row's bottom", 190, 240, NORM},
        {"a plain cell", 90, 40, GRID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(side(c.x, c.y), ih_draw_color((DRAW_COLOR)c.colour)) << c.what;
}

TEST_F(PaintGrid, ACellOutsideTheGridDrawsNothingAndOneWithoutCornersSitsOnTheGrid) {
    grid(3, 4, 100, 50, 301, 200); // uneven steps: 50.25 x 50
    for (int index : {-1, 12, 1000}) {
        rec.clear();
        zo_blot_paint_select("test", view, info, index, 1);
        EXPECT_TRUE(marks().empty()) << index;
    }
    // every cell's outline has its corners on the lines the grid draws
    rec.clear();
    ih_draw_grid("test", view, info->blot_hdr, info->blot_grid, -1, img, 0, 0, 0);
    std::vector<DrawnCall> grid_lines;
    for (const DrawnCall& c : rec.calls)
        if (c.op == IH_OP_LINE && c.depth == 1) grid_lines.push_back(c);
    ASSERT_EQ(grid_lines.size(), 3u + 4u + 2u);
    auto on_grid = [&](int32_t x, int32_t y) {
        for (const DrawnCall& l : grid_lines) {
            int64_t x1 = l.v[0], y1 = l.v[1], x2 = l.v[2], y2 = l.v[3];
            bool inside = std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y &&
                          y <= std::max(y1, y2);
            if (inside && (x2 - x1) * (y - y1) == (y2 - y1) * (x - x1)) return true;
        }
        return false;
    };
    for (int index = 0; index < 12; index++) {
        rec.clear();
        zo_blot_paint_select("test", view, info, index, 0);
        auto lines = rec.of(IH_OP_LINE);
        ASSERT_EQ(lines.size(), 4u) << index;
        for (const DrawnCall& l : lines) {
            EXPECT_TRUE(on_grid(l.v[0], l.v[1])) << "cell " << index << ": " << describe(l);
            EXPECT_TRUE(on_grid(l.v[2], l.v[3])) << "cell " << index << ": " << describe(l);
        }
    }
    // the middle cell's corners, by hand: columns at 100, 150, 201, 251, 301
    rec.clear();
    zo_blot_paint_select("test", view, info, 5, 0);
    const std::vector<std::string> want = {"line 150 100 201 100 @5", "line 201 100 201 150 @5",
                                           "line 201 150 150 150 @5", "line 150 100 150 150 @5"};
    EXPECT_EQ(marks(), want);
    // a strip cell placed on its dot keeps its own corners
    BLOT_CELL& c = info->blot_grid[5];
    c.uleft_x = 160;
    c.uleft_y = 110;
    c.uright_x = 190;
    c.uright_y = 110;
    c.lright_x = 190;
    c.lright_y = 140;
    c.lleft_x = 160;
    c.lleft_y = 140;
    rec.clear();
    zo_blot_paint_select("test", view, info, 5, 0);
    EXPECT_EQ(marks()[0], "line 160 110 190 110 @5");
}

TEST_F(PaintGrid, CellLabelsAndNamesGoWhereTheModeSays) {
    grid(2, 3, 100, 100, 400, 300); // cells 100 x 100
    std::snprintf(info->blot_grid[4].name, sizeof info->blot_grid[4].name, "IgG");
    info->img_info->original_height = 500;
    struct Case {
        int strip, composite, stripe, labels, names;
        int32_t H;
        std::vector<std::string> texts; // the texts after the outline
    } cases[] = {
        {0, 0, 0, 0, 0, 800, {}},
        {0, 0, 0, 1, 0, 800, {"text 201 200 0 'B 2' @5"}},
        // below the cell: its lowest lower corner less 16
        {0, 0, 0, 0, 1, 800, {"text 201 284 0 'IgG' @5"}},
        // strip mode: in the white rows under a strip image tall enough
        {1, 0, 0, 1, 0, 531, {"text 201 527 0 'IgG' @5"}},
        {1, 0, 1, 0, 0, 531, {"text 201 545 0 'IgG' @5"}},
        {1, 0, 0, 0, 0, 530, {"text 201 304 0 'IgG' @5"}}, // h + 20 < H only
        {1, 0, 0, 0, 0, 520, {"text 201 284 0 'IgG' @5"}},
        // a composite without an info cell for the row keeps the start
        {1, 1, 0, 0, 0, 531, {"text 201 284 0 'IgG' @5"}},
    };
    for (const Case& c : cases) {
        g_bElisa = c.strip;
        info->img_info->flags = c.composite ? (int32_t)IMG_COMPOSITE : 0;
        info->img_info->height = c.H;
        info->blot_grid[4].flags = c.stripe ? (uint32_t)CELL_STRIPE : 0u;
        info->show_blot_cell_labels = c.labels;
        info->show_blot_cell_names = c.names;
        rec.clear();
        zo_blot_paint_select("test", view, info, 4, 0);
        std::vector<std::string> got = marks();
        ASSERT_GE(got.size(), 4u);
        got.erase(got.begin(), got.begin() + 4);
        EXPECT_EQ(got, c.texts) << "strip " << c.strip << " composite " << c.composite << " H "
                                << c.H;
    }
}

TEST_F(PaintGrid, AStripCellIsUndrawnInTheInvertingColourWithItsNameInWhite) {
    g_bElisa = 1;
    grid(1, 3, 100, 100, 400, 200);
    info->img_info->original_height = 500;
    info->img_info->height = 600;
    img->zoom = 2;
    BLOT_CELL& c = info->blot_grid[1];
    std::snprintf(c.name, sizeof c.name, "IgM");
    c.flags = CELL_STRIPE;
    zo_elisa_paint_undraw(view, info, &c);
    std::vector<std::string> got;
    for (const DrawnCall& d : rec.calls)
        if (d.depth == 0 && d.op != IH_OP_HOLD && d.op != IH_OP_RELEASE) got.push_back(describe(d));
    const std::vector<std::string> want = {
        "color 11 10 0 0",          "font 1 2 0",
        "line 200 100 300 100 @11", "line 300 100 300 200 @11",
        "line 300 200 200 200 @11", "line 200 100 200 200 @11",
        "color 8 10 0 0",           "text 201 545 0 'IgM' @8",
    };
    EXPECT_EQ(got, want);
    // deleted, padding and beyond-the-edge cells are left alone
    for (uint32_t f : {CELL_DELETED, CELL_ABSENT, CELL_MISSING}) {
        c.flags = f;
        rec.clear();
        zo_elisa_paint_undraw(view, info, &c);
        EXPECT_TRUE(marks().empty()) << f;
    }
}

TEST_F(PaintGrid, TheGridPreviewDrawsEveryRowAndColumn) {
    info->grid_rows = 3;
    info->grid_cols = 4;
    int32_t* g = info->grid_points;
    g[0] = 100, g[1] = 100; // G1 upper left
    g[2] = 500, g[3] = 100; // G2 upper right
    g[4] = 500, g[5] = 400; // G3 lower right
    info->num_grid_points = 3;
    info->rubber_x = -1;
    info->zo_state = DEFINING_GRID;
    zo_blot_paint(view);
    // the corner mark and the top edge in red, then the grid through the
    // three corners: each row's bottom and column's right line, the top and
    // the left
    std::vector<std::string> lines;
    for (const DrawnCall& c : rec.calls)
        if (c.op == IH_OP_LINE || c.op == IH_OP_GRID) lines.push_back(describe(c));
    const std::vector<std::string> want = {
        "line 100 100 100 150 @0",  "line 100 100 150 100 @0",  "line 100 100 500 100 @0",
        "line 500 100 500 150 @0",  "grid -1 0 0 0 @11",        "line 100 200 500 200 @11",
        "line 100 300 500 300 @11", "line 100 400 500 400 @11", "line 200 100 200 400 @11",
        "line 300 100 300 400 @11", "line 400 100 400 400 @11", "line 500 100 500 400 @11",
        "line 100 100 500 100 @11", "line 100 100 100 400 @11",
    };
    EXPECT_EQ(lines, want);
    // with the pointer, a second grid through it first
    info->rubber_x = 520;
    info->rubber_y = 420;
    rec.clear();
    zo_blot_paint(view);
    EXPECT_EQ(rec.of(IH_OP_GRID).size(), 2u);
    // below one row or column: no preview
    for (int rows : {0, 1}) {
        info->grid_rows = rows;
        info->grid_cols = 1 - rows;
        rec.clear();
        zo_blot_paint(view);
        EXPECT_TRUE(rec.of(IH_OP_GRID).empty()) << rows;
    }
    // corner counts out of range draw nothing
    for (int n : {-1, 0, 4}) {
        info->num_grid_points = n;
        rec.clear();
        zo_blot_paint(view);
        EXPECT_TRUE(marks().empty()) << n;
    }
}

// signature: what a painter drew, by primitive, in the order first drawn.
std::string signature(const DrawRecorder& rec) {
    std::string s;
    std::vector<IH_DRAW_OP> seen;
    for (const DrawnCall& c : rec.calls) {
        if (c.depth > 0 || c.op == IH_OP_HOLD || c.op == IH_OP_RELEASE || c.op == IH_OP_COLOR ||
            c.op == IH_OP_FONT)
            continue;
        if (std::find(seen.begin(), seen.end(), c.op) != seen.end()) continue;
        seen.push_back(c.op);
        s += (s.empty() ? "" : " ") + std::string(draw_op_name(c.op));
    }
    return s;
}

TEST_F(PaintGrid, TheBlotStatePainterByState) {
    grid(2, 2, 100, 100, 300, 300);
    info->blot_grid[3].flags = CELL_DELETED;
    BLOT_HDR* h = info->blot_hdr;
    h->bg_x1 = 90, h->bg_y1 = 90, h->bg_x2 = 310, h->bg_y2 = 310;
    STDLIST* assign = info->assign_stds;
    assign->markers[0] = MARKER{0, 5.0, 2.5, 0, 0, 1, 150, 150, nullptr, nullptr, nullptr, nullptr};
    assign->num_points = 1;
    info->num_grid_points = 1;
    info->grid_points[0] = info->grid_points[1] = 50;
    info->rubber_x = 70;
    info->rubber_y = 80;
    info->grid_bg_box[0] = info->grid_bg_box[1] = 20;
    info->grid_bg_box[2] = info->grid_bg_box[3] = 40;
    // the full painter: the background box, the grid, each cell (the
    // deleted one crossed), the standards; while a strip grid is drawn by
    // hand, only that drawing (none yet here)
    const std::string full = "box grid line vmark";
    const std::map<int, std::string> want = {
        {SELECTING, full}, {DEFINING_GRID, "line"}, {DEFINING_GRID_BG, "grid box"},
        {ADDING, full},    {ASSIGN_STDS, full},     {CAL, full},
    };
    for (int state = 0; state <= 24; state++) {
        info->zo_state = state;
        rec.clear();
        zo_blot_paint(view);
        auto it = want.find(state);
        EXPECT_EQ(signature(rec), it == want.end() ? "" : it->second) << "state " << state;
    }
    // in state 11 the list being assigned is drawn again after the grid
    info->zo_state = ASSIGN_STDS;
    rec.clear();
    zo_blot_paint(view);
    EXPECT_EQ(rec.of(IH_OP_VALUE_MARKER).size(), 2u);
    // selecting standards: only the standards
    info->zo_state = SELECTING;
    info->selection_mode = ZO_SEL_STANDARDS;
    rec.clear();
    zo_blot_paint(view);
    EXPECT_EQ(signature(rec), "vmark");
    info->selection_mode = ZO_SEL_OBJECTS;
    // the deleted cell: outlined, then its diagonals in the grid colour
    info->zo_state = SELECTING;
    rec.clear();
    zo_blot_paint(view);
    std::vector<std::string> last;
    auto lines = rec.of(IH_OP_LINE);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(describe(lines[lines.size() - 2]), "line 200 200 300 300 @5");
    EXPECT_EQ(describe(lines[lines.size() - 1]), "line 300 200 200 300 @5");
}

TEST_F(PaintGrid, TheColonyStatePainterByState) {
    region(100, 100, 50, "");
    for (int state = 0; state <= 24; state++) {
        info->zo_state = state;
        rec.clear();
        zo_colony_paint(view);
        bool drawn = state == SELECTING || state == REGION_DEFINED || state == CAL;
        EXPECT_EQ(signature(rec), drawn ? "ellipse" : "") << "state " << state;
    }
}

TEST_F(PaintGrid, BlotStandardsAreMarkedWithTheirValues) {
    grid(2, 2, 100, 100, 300, 300);
    STDLIST* list = std_new_list();
    STDLIST* assign = info->assign_stds;
    ASSERT_NE(list, nullptr);
    list->markers[0] = MARKER{0, 1, 2.25, 0, 0, 1, 150, 150, nullptr, nullptr, nullptr, nullptr};
    list->markers[1] = MARKER{0, 1, 4.0, 0, 0, 3, 250, 150, nullptr, nullptr, nullptr, nullptr};
    list->num_points = 2;
    assign->markers[0] = MARKER{0, 1, 8.5, 0, 0, 3, 150, 250, nullptr, nullptr, nullptr, nullptr};
    assign->num_points = 1;
    *info->blot_cstdp = list;
    zo_blot_paint_stds(view, info);
    const std::vector<std::string> want = {
        "vmark 150 150 10 3 0 =2.25 @3",
        "vmark 250 150 10 3 0 =4 @1", // selected
        "vmark 150 250 10 3 0 =8.5 @3",
    };
    EXPECT_EQ(marks(), want);
    // nothing before the grid is defined
    info->define_grid_done = 0;
    rec.clear();
    zo_blot_paint_stds(view, info);
    EXPECT_TRUE(marks().empty());
}

// ---------------------------------------------------------------------------
// Rubber bands in the inverting colour, on a striped background

TEST_F(PaintGrid, RubberBandsDrawnTwiceLeaveThePixels) {
    grid(2, 3, 40, 40, 340, 240);
    info->grid_rows = 3;
    info->grid_cols = 2;
    int32_t* g = info->grid_points;
    g[0] = 30, g[1] = 20, g[2] = 330, g[3] = 30, g[4] = 340, g[5] = 260;
    info->rubber_x = 200;
    info->rubber_y = 150;
    info->grid_bg_box[0] = 20, info->grid_bg_box[1] = 25;
    info->grid_bg_box[2] = 360, info->grid_bg_box[3] = 280;
    struct Case {
        int state, points;
    } cases[] = {{DEFINING_GRID, 1}, {DEFINING_GRID, 2}, {DEFINING_GRID, 3}, {DEFINING_GRID_BG, 0}};
    for (const Case& c : cases) {
        for (int zoom : {1, -2}) {
            img->new_zoom = zoom;
            stripes();
            const std::vector<ND_COLOR> ground = pixels();
            info->zo_state = c.state;
            info->num_grid_points = c.points;
            zo_blot_paint(view);
            const std::vector<ND_COLOR> once = pixels();
            zo_blot_paint(view);
            const std::vector<ND_COLOR> twice = pixels();
            // what stays is what is drawn in a colour of its own (the first
            // corner and edge in red, the grid of state 9 in its colour, an
            // inverted mark where it crosses them), the same after each
            // call; every other inverted mark is gone
            size_t changed_once = 0, changed_twice = 0;
            for (size_t i = 0; i < ground.size(); i++) {
                changed_once += once[i] != ground[i];
                if (twice[i] == ground[i]) continue;
                changed_twice++;
                EXPECT_EQ(twice[i], once[i])
                    << "state " << c.state << " points " << c.points << " pixel " << i;
                if (HasFailure()) return;
            }
            EXPECT_GT(changed_once, changed_twice) << "state " << c.state << " points " << c.points;
        }
    }
}

// After an expose the image is painted afresh and the full painter runs: the
// grid being clicked (or the background box being dragged) must be drawn
// where its points are, so that the next move, which erases the band where
// it was, leaves what a fresh drawing of the new position leaves (no ghost
// of the band from before the expose).
TEST_F(PaintGrid, AMoveAfterAnExposeLeavesNoGhostOfTheBand) {
    info->grid_rows = 3;
    info->grid_cols = 2;
    // the grid of state 9, as the third click leaves it: corners, no cells
    BLOT_HDR* h = info->blot_hdr;
    h->num_rows = 3;
    h->num_cols = 2;
    h->uleft_x = h->lleft_x = 40;
    h->uleft_y = h->uright_y = 40;
    h->uright_x = h->lright_x = 340;
    h->lleft_y = h->lright_y = 240;
    info->define_grid_done = 1;
    const int32_t before[6] = {30, 20, 330, 30, 340, 260};   // before the expose
    const int32_t moved_to[6] = {30, 20, 300, 40, 320, 230}; // the point moved to
    struct Case {
        const char* what;
        int state, points;
        bool placed; // the point being placed has a position yet
    } cases[] = {
        {"first corner following", DEFINING_GRID, 1, true},
        {"second corner following", DEFINING_GRID, 2, true},
        {"grid following", DEFINING_GRID, 3, true},
        {"just after the first click", DEFINING_GRID, 2, false},
        {"just after the second click", DEFINING_GRID, 3, false},
        {"background box dragged", DEFINING_GRID_BG, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        info->zo_state = c.state;
        info->num_grid_points = c.points;
        // the moving point: the corner being placed, or the box's far corner
        int32_t* g = info->grid_points;
        std::copy(before, before + 6, g);
        std::copy(before, before + 4, info->grid_bg_box);
        int32_t* p = c.state == DEFINING_GRID ? g + 2 * c.points - 2 : info->grid_bg_box + 2;
        const int32_t* to = c.state == DEFINING_GRID ? moved_to + 2 * c.points - 2 : moved_to + 2;
        if (!c.placed) p[0] = p[1] = -1;
        // the band as the program had it, anchor and all, when the expose came
        info->rubber_x = 200;
        info->rubber_y = 150;
        stripes();
        const std::vector<ND_COLOR> ground = pixels();
        zo_blot_annotate("expose", view, info);
        // a move: the anchor where the point was drawn, the point at the pointer
        info->rubber_x = p[0];
        info->rubber_y = p[1];
        p[0] = to[0];
        p[1] = to[1];
        zo_blot_paint(view);
        const std::vector<ND_COLOR> moved = pixels();
        // the same position drawn on a fresh image; drawn twice, what stays
        // is the marks in colours of their own, which every call draws
        // again (where an inverted line crosses them, how often it was
        // inverted before shows by design): those pixels are left out
        info->rubber_x = info->rubber_y = -1;
        stripes();
        zo_blot_paint(view);
        const std::vector<ND_COLOR> fresh = pixels();
        zo_blot_paint(view);
        const std::vector<ND_COLOR> fixed = pixels();
        size_t differ = 0;
        for (size_t i = 0; i < ground.size(); i++)
            differ += fixed[i] == ground[i] && moved[i] != fresh[i];
        EXPECT_EQ(differ, 0u);
    }
}

} // namespace
