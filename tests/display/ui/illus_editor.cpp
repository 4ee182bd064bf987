// The annotation editor on the program's main window: the image area's
// presses routed to the editor as the Illustrator tool routes them, the
// palette driven through its buttons and menus. Drawings kept and drawings
// too small to keep; polygon vertices; picking the nearest object and the
// pointer moved onto it; moves, short, clamped and impossible; the text
// dialog; duplication, Delete All and the edit menu's entries; recolouring
// and restyling; the controls each tool and object type enables; and a box
// and a text that come back with the saved image.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "display/ui/ui_illed.h"
#include "display/ui_illus.h"
#include "imagefiles/info/zo_store.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 200, kH = 120; // the image, shown at zoom 1

// Palette buttons of the tools (child 0 of the palette).
enum { B_SELECT = 0, B_BOX = 1, B_OPEN = 2, B_LINE = 3, B_FREE = 4, B_GRID = 5, B_CLOSED = 6 };
enum { B_CIRCLE = 7, B_TEXT = 8 };

ND_CALLBACK s_area_nfy = nullptr;

// RoutedAreaNfy: the image area's callback with presses of the first
// button handed to the editor, at their image point, as the tools panel
// does while the Illustrator is on.
int RoutedAreaNfy(ND_WIDGET area, int message) {
    IH_IMAGE* img = zo_get_info_ptr()->img_ptr;
    if (message == NDMSG_PRESS && ndvgm_event_button() == 1 && img && img->icon &&
        ndtkit_sarea_track(area)) {
        ND_POINT p;
        ndtkit_sarea_tracked(area, &p);
        ND_POINT q = zo_image_point(p.x, p.y, img->zoom, img->res_factor);
        ui_illus_mouse(img->icon, img, area, zo_get_readout(), &q);
        return 0;
    }
    return s_area_nfy(area, message);
}

class Editor : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        ndtest_clear_alerts();
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
        path = write_image(dir, "gel7", kW, kH);
        load();
        s_area_nfy = ndres_get_callback(area);
        ndres_set_callback(area, RoutedAreaNfy);
        ui_illus_activate(win, area, img);
        palette = ndtest_find_window("ui_illus", "ui_illus_win");
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(ui_illus_curr_state, ILLUS_SELECT);
    }
    void TearDown() override {
        ui_illus_deactivate();
        if (s_area_nfy) ndres_set_callback(area, s_area_nfy);
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }
    void load() {
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "gel7.tvx");
        zo_load_image(win);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        img = info->img_ptr;
        ASSERT_EQ(img->new_zoom, 1);
        info->show_annot = 1;
    }

    void tool(int button) { ndtest_press(ndres_child(ndres_child(palette, 0), button)); }
    ND_WIDGET control(int index) { return ndres_child(palette, index); }
    // at: the window point of the image point (x, y).
    ND_POINT at(int x, int y) {
        SAREA_SCROLL s;
        ndtkit_sarea_get_scroll(area, &s);
        return {x - s.view.x, y - s.view.y};
    }
    void click(int x, int y) { ndtest_click(area, at(x, y)); }
    void double_click(int x, int y) { ndtest_click(area, at(x, y), 1, 0, true); }
    // drag: a press at the first image point, a step at each further one,
    // the release at the last.
    void drag(const std::vector<ND_POINT>& points) {
        std::vector<ND_POINT> w;
        for (ND_POINT p : points)
            w.push_back(at(p.x, p.y));
        ndtest_drag(area, w);
    }
    // steps: n steps from a to b, evenly spaced, after the press at a.
    static std::vector<ND_POINT> steps(ND_POINT a, ND_POINT b, int n) {
        std::vector<ND_POINT> v{a};
        for (int i = 1; i <= n; i++)
            v.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
        return v;
    }
    std::vector<CM_OBJ*> objects() const {
        std::vector<CM_OBJ*> v;
        if (img->cm_obj_list_head)
            for (CM_OBJ* o = img->cm_obj_list_head->next; o; o = o->next)
                v.push_back(o);
        return v;
    }
    // box: a BOX of the list from (x1, y1) to (x2, y2), with its rectangle.
    CM_OBJ* box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        CM_OBJ* o = ui_illus_pub_obj_create(img, COMM_BOX, 0, DRAW_RED, x1, y1);
        EXPECT_NE(o, nullptr);
        *(CM_BOX*)o->shape = {x1, y1, x2, y2};
        ui_illus_set_encomp_rect(o);
        img->cm_curr_object = nullptr;
        return o;
    }
    static ND_POINT centre(const CM_OBJ* o) { return {(o->x1 + o->x2) / 2, (o->y1 + o->y2) / 2}; }

    TempDir dir;
    std::string path;
    ZO_INFO* info = nullptr;
    IH_IMAGE* img = nullptr;
    ND_WIDGET area = nullptr;
    ND_WIDGET palette = nullptr;
};

// ---------------------------------------------------------------------------
// Drawing

struct Gesture {
    enum Kind { CLICK, DOUBLE, DRAG } kind;
    std::vector<ND_POINT> points;
};

struct DrawCase {
    const char* what;
    int button;
    std::vector<Gesture> gestures;
    int kept;           // objects left
    int32_t armed;      // the tool's state afterwards
    int32_t type;       // of the object kept
    int32_t points = 0; // of a kept polygon or curve
};

TEST_F(Editor, DrawingsTooSmallToSeeAreNotKept) {
    const auto C = Gesture::CLICK, D = Gesture::DOUBLE, G = Gesture::DRAG;
    // free hand: the press and one point per step at least 5 pixels on
    auto freehand = [](int n) {
        std::vector<ND_POINT> v;
        for (int i = 0; i < n; i++)
            v.push_back({20 + 6 * i, 50});
        return v;
    };
    const DrawCase cases[] = {
        {"box", B_BOX, {{G, steps({10, 10}, {40, 30}, 3)}}, 1, 6, COMM_BOX},
        {"box with equal x", B_BOX, {{G, steps({10, 10}, {10, 40}, 3)}}, 0, 6, -1},
        {"box with equal y", B_BOX, {{G, steps({10, 10}, {40, 10}, 3)}}, 0, 6, -1},
        {"circle of radius 5", B_CIRCLE, {{G, steps({50, 50}, {55, 50}, 2)}}, 1, 8, COMM_CIRCLE},
        {"circle of radius 4", B_CIRCLE, {{G, steps({50, 50}, {54, 50}, 2)}}, 0, 8, -1},
        {"line of 5", B_LINE, {{G, steps({50, 50}, {53, 54}, 2)}}, 1, 13, COMM_LINE},
        {"line of 4", B_LINE, {{G, steps({50, 50}, {50, 54}, 2)}}, 0, 13, -1},
        {"grid", B_GRID, {{G, steps({10, 10}, {60, 50}, 2)}}, 1, 19, COMM_GRID},
        {"free hand of 10 points", B_FREE, {{G, freehand(10)}}, 1, 17, COMM_FREE, 10},
        {"free hand of 9 points", B_FREE, {{G, freehand(9)}}, 0, 17, -1},
        {"closed polygon of 3 clicks",
         B_CLOSED,
         {{C, {{10, 10}}}, {C, {{60, 10}}}, {C, {{60, 50}}}, {D, {{60, 50}}}},
         1,
         11,
         COMM_POLY_CLOSED,
         3},
        {"closed polygon of 2 clicks",
         B_CLOSED,
         {{C, {{10, 10}}}, {C, {{60, 10}}}, {D, {{60, 10}}}},
         0,
         11,
         -1},
        {"open polygon of 3 clicks",
         B_OPEN,
         {{C, {{10, 10}}}, {C, {{60, 10}}}, {C, {{60, 50}}}, {D, {{60, 50}}}},
         1,
         10,
         COMM_POLY_OPEN,
         3},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        tool(c.button);
        for (const Gesture& g : c.gestures) {
            if (g.kind == Gesture::DRAG)
                drag(g.points);
            else if (g.kind == Gesture::CLICK)
                click(g.points[0].x, g.points[0].y);
            else
                double_click(g.points[0].x, g.points[0].y);
        }
        auto list = objects();
        ASSERT_EQ((int)list.size(), c.kept);
        EXPECT_EQ(ui_illus_curr_state, c.armed); // the tool stays armed
        EXPECT_EQ(img->cm_curr_object, nullptr); // and nothing is selected
        if (c.kept) {
            CM_OBJ* o = list[0];
            EXPECT_EQ(o->type, c.type);
            EXPECT_GT(o->x2, o->x1); // its rectangle is computed
            if (c.points) {
                int32_t n = o->type == COMM_FREE ? ((CM_FREE*)o->shape)->count
                                                 : ((CM_POLY*)o->shape)->count;
                EXPECT_EQ(n, c.points);
            }
            ui_illus_obj_delete(o);
        }
    }
}

TEST_F(Editor, ABoxKeepsItsCornersAndTheCurrentPenAndColour) {
    tool(B_BOX);
    ndtest_choose(control(4), 2); // width code 2
    ndtest_choose(control(9), DRAW_BLUE);
    drag(steps({30, 20}, {12, 60}, 4));
    auto list = objects();
    ASSERT_EQ(list.size(), 1u);
    auto* b = (CM_BOX*)list[0]->shape;
    EXPECT_EQ(b->x1, 30);
    EXPECT_EQ(b->y1, 20);
    EXPECT_EQ(b->x2, 12);
    EXPECT_EQ(b->y2, 60);
    EXPECT_EQ(list[0]->color, DRAW_BLUE);
    EXPECT_EQ(list[0]->line_style->width, 2);
    // widened by the width code and one pixel
    EXPECT_EQ(list[0]->x1, 12 - 3);
    EXPECT_EQ(list[0]->y2, 60 + 3);
    EXPECT_EQ(img->cm_changed, 1);
}

TEST_F(Editor, AClickWithinFourPixelsOfTheLastVertexAddsNone) {
    tool(B_OPEN);
    click(10, 10);
    click(50, 10);
    ASSERT_EQ(ui_illus_curr_state, ILLUS_POLY_DRAW);
    CM_OBJ* o = img->cm_curr_object;
    ASSERT_NE(o, nullptr);
    auto* poly = (CM_POLY*)o->shape;
    ASSERT_EQ(poly->count, 2);
    click(53, 12); // 3.6 from (50, 10): rounds to 4
    EXPECT_EQ(poly->count, 2);
    click(55, 10); // 5 away
    ASSERT_EQ(poly->count, 3);
    EXPECT_EQ(poly->points[2].x, 55);
    EXPECT_EQ(poly->is_open, 1);
    // the rubber line follows the pointer from the last vertex
    ND_POINT p{70, 30};
    ui_illus_track_point(img, &p);
    EXPECT_EQ(ui_illus_cur_x, 70);
    EXPECT_EQ(ui_illus_cur_y, 30);
    // the Delete key drops the unfinished polygon and arms the tool again
    ui_illus_delete_current();
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(ui_illus_curr_state, 10);
    click(10, 10);
    ASSERT_EQ(ui_illus_curr_state, ILLUS_POLY_DRAW);
    ASSERT_EQ(objects().size(), 1u);
    // and so does choosing another tool
    tool(B_SELECT);
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECT);
}

// ---------------------------------------------------------------------------
// Selecting and moving

TEST_F(Editor, AClickSelectsTheNearestCentreHoweverFarAndWarpsThePointerOntoIt) {
    CM_OBJ* a = box(10, 10, 30, 30);    // centre (20, 20)
    CM_OBJ* b = box(150, 80, 170, 100); // centre (160, 90)
    CM_OBJ* twin = box(150, 80, 170, 100);
    ndtest_clear_warp();
    click(199, 119);
    EXPECT_EQ(img->cm_curr_object, b); // the first of two at the same distance
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECTED);
    ND_WIDGET to = nullptr;
    ND_POINT p;
    ASSERT_EQ(ndtest_pointer_warped(&to, &p), 1);
    EXPECT_EQ(to, area);
    ND_POINT c = at(centre(b).x, centre(b).y);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    click(0, 0);
    EXPECT_EQ(img->cm_curr_object, a);
    (void)twin;
    // the selected object's properties show in the palette
    EXPECT_TRUE(ndvgm_is_sensitive(control(4)));
    EXPECT_FALSE(ndvgm_is_sensitive(control(1)));
    // an empty list selects nothing
    ui_illus_pub_obj_delete(img, a);
    ui_illus_pub_obj_delete(img, b);
    ui_illus_pub_obj_delete(img, twin);
    click(50, 50);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECT);
    EXPECT_FALSE(ndvgm_is_sensitive(control(4)));
}

TEST_F(Editor, ZoomedViewsMapThePointerBothWays) {
    const struct {
        int command, zoom;
        ND_POINT a, b;   // the drag, window points
        ND_POINT ia, ib; // the box's corners, image points
    } cases[] = {
        {ZO_CMD_ZOOM_IN, 2, {10, 12}, {61, 41}, {5, 6}, {30, 20}},
        {ZO_CMD_ZOOM_OUT, -2, {10, 12}, {61, 41}, {20, 24}, {122, 82}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        mainNfySelMenuBar(win, c.command);
        ASSERT_EQ(img->new_zoom, c.zoom);
        SAREA_SCROLL s;
        ndtkit_sarea_get_scroll(area, &s);
        ASSERT_EQ(s.view.x, 0);
        ASSERT_EQ(s.view.y, 0);
        tool(B_BOX);
        ndtest_drag(area, {c.a, {c.b.x / 2, c.b.y / 2}, c.b});
        auto list = objects();
        ASSERT_EQ(list.size(), 1u);
        auto* b = (CM_BOX*)list[0]->shape;
        EXPECT_EQ(b->x1, c.ia.x);
        EXPECT_EQ(b->y1, c.ia.y);
        EXPECT_EQ(b->x2, c.ib.x);
        EXPECT_EQ(b->y2, c.ib.y);
        // selected, the pointer lands on its centre as the view shows it
        tool(B_SELECT);
        ndtest_clear_warp();
        ndtest_click(area, {0, 0});
        ND_POINT p;
        ASSERT_EQ(ndtest_pointer_warped(nullptr, &p), 1);
        ND_POINT m = centre(list[0]);
        EXPECT_EQ(p.x, c.zoom > 0 ? m.x * c.zoom : m.x / -c.zoom);
        EXPECT_EQ(p.y, c.zoom > 0 ? m.y * c.zoom : m.y / -c.zoom);
        ui_illus_obj_delete(list[0]);
    }
}

struct MoveCase {
    const char* what;
    ND_RECT shape; // the box's corners (x, y) and (w, h) as the second corner
    ND_POINT to;   // where the centre is dragged
    int n;         // drag steps
    ND_POINT moved;
};

TEST_F(Editor, MovesNeedTenPixelsAndFiveStepsAndStayInTheImage) {
    const MoveCase cases[] = {
        {"a move", {40, 40, 60, 60}, {80, 70}, 6, {30, 20}},
        {"within 9 pixels", {40, 40, 60, 60}, {56, 54}, 12, {0, 0}},
        {"four steps", {40, 40, 60, 60}, {100, 90}, 4, {0, 0}},
        // rectangle (39, 39)-(61, 61): its centre stays within 11 .. W - 12
        {"clamped right and down", {40, 40, 60, 60}, {400, 300}, 8, {kW - 12 - 50, kH - 12 - 50}},
        {"clamped left and up", {40, 40, 60, 60}, {-40, -30}, 8, {11 - 50, 11 - 50}},
        // wider and higher than the image: it does not move
        {"larger than the image", {0, 0, kW + 20, kH + 20}, {60, 40}, 8, {0, 0}},
        // wider only: it moves up and down
        {"wider than the image", {0, 50, kW + 20, 60}, {60, 90}, 8, {0, 35}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        CM_OBJ* o = box(c.shape.x, c.shape.y, c.shape.w, c.shape.h);
        ND_POINT from = centre(o);
        click(from.x, from.y);
        ASSERT_EQ(img->cm_curr_object, o);
        drag(steps(from, c.to, c.n));
        auto* b = (CM_BOX*)o->shape;
        EXPECT_EQ(b->x1 - c.shape.x, c.moved.x);
        EXPECT_EQ(b->y1 - c.shape.y, c.moved.y);
        EXPECT_EQ(b->x2 - c.shape.w, c.moved.x);
        EXPECT_EQ(b->y2 - c.shape.h, c.moved.y);
        EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECTED);
        EXPECT_EQ(img->cm_curr_object, o);
        ui_illus_obj_delete(o);
    }
}

TEST_F(Editor, TheMoveClampNeedsNoPalette) {
    // headless: the limits of the centre, and an object that cannot move
    IH_IMAGE image{};
    image.file_width = 100;
    image.file_height = 50;
    CM_OBJ o{};
    o.x1 = 10, o.y1 = 10, o.x2 = 30, o.y2 = 20; // half sizes 10 and 5
    struct {
        ND_POINT p, want;
    } cases[] = {
        {{50, 25}, {50, 25}}, {{0, 0}, {10, 5}},    {{99, 49}, {89, 44}},
        {{-7, 60}, {10, 44}}, {{200, -9}, {89, 5}},
    };
    for (auto& c : cases) {
        ND_POINT p = c.p;
        ui_illus_clamp_move(&image, &o, {20, 15}, &p);
        EXPECT_EQ(p.x, c.want.x) << c.p.x;
        EXPECT_EQ(p.y, c.want.y) << c.p.y;
    }
    o.x1 = -5, o.x2 = 105; // wider than the image: x pinned at the centre's
    ND_POINT p{70, 40};
    ui_illus_clamp_move(&image, &o, {50, 15}, &p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 40);
}

// ---------------------------------------------------------------------------
// Texts

TEST_F(Editor, ATextIsTypedInTheDialogAndAnEmptyOneIsNotKept) {
    tool(B_TEXT);
    ASSERT_EQ(ui_illus_curr_state, 4);
    ndtest_choose(control(1), 2); // times
    ndtest_choose(control(2), 1); // bold
    ndtest_choose(control(3), 0); // 12 point
    std::string title;
    ndtest_answer_modal([&](ND_WIDGET dialog) {
        char t[64];
        ndvgm_window_get_title(dialog, t, sizeof t);
        title = t;
        ndtest_type(ndres_child(dialog, 0), "abc");
        ndtest_press_child(dialog, 1);
    });
    click(20, 30);
    EXPECT_EQ(title, "New Text");
    auto list = objects();
    ASSERT_EQ(list.size(), 1u);
    auto* t = (CM_TEXT*)list[0]->shape;
    EXPECT_EQ(t->length, 3);
    EXPECT_STREQ(t->text, "abc");
    EXPECT_EQ(t->text[3], 0); // the buffer holds the text and its end
    EXPECT_EQ(t->x, 20);
    EXPECT_EQ(t->y, 30);
    EXPECT_EQ(list[0]->font_style->font, 2);
    EXPECT_EQ(list[0]->font_style->style, 1);
    EXPECT_EQ(list[0]->font_style->size, 0);
    EXPECT_EQ(list[0]->line_style, nullptr);
    EXPECT_EQ(ui_illus_curr_state, 4);
    EXPECT_EQ(img->cm_curr_object, nullptr);

    // an empty OK, and a Cancel: no object, the text tool still armed
    for (int cancel = 0; cancel < 2; cancel++) {
        ndtest_answer_modal(
            [cancel](ND_WIDGET dialog) { ndtest_press_child(dialog, cancel ? 2 : 1); });
        click(80, 30);
        EXPECT_EQ(objects().size(), 1u);
        EXPECT_EQ(ui_illus_curr_state, 4);
    }

    // a double click on the selected text edits it; emptied, it goes
    tool(B_SELECT);
    click(20, 30);
    ASSERT_EQ(img->cm_curr_object, list[0]);
    ndtest_answer_modal([&](ND_WIDGET dialog) {
        char t[64];
        ndvgm_window_get_title(dialog, t, sizeof t);
        title = t;
        EXPECT_EQ(ndtest_text_area(ndres_child(dialog, 0)), "abc");
        ndtest_type(ndres_child(dialog, 0), "Lane 12");
        ndtest_press_child(dialog, 1);
    });
    double_click(20, 30);
    EXPECT_EQ(title, "Edit Text");
    t = (CM_TEXT*)list[0]->shape;
    EXPECT_STREQ(t->text, "Lane 12");
    EXPECT_EQ(t->length, 7);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECTED);
    ndtest_answer_modal([](ND_WIDGET dialog) {
        ndtest_type(ndres_child(dialog, 0), "");
        ndtest_press_child(dialog, 1);
    });
    double_click(20, 30);
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECT);
}

// ---------------------------------------------------------------------------
// The edit and colour menus, the style menus

TEST_F(Editor, DuplicatingALineMovesTheCopyTenPixelsRightAndDown) {
    CM_OBJ* line = ui_illus_pub_obj_create(img, COMM_LINE, 2, DRAW_GREEN, 10, 10);
    *(CM_LINE*)line->shape = {10, 10, 20, 30};
    line->line_style->ends = 3;
    ui_illus_set_encomp_rect(line);
    click(15, 20);
    ASSERT_EQ(img->cm_curr_object, line);
    ndtest_choose(control(8), 0);
    auto list = objects();
    ASSERT_EQ(list.size(), 2u);
    CM_OBJ* copy = list[1];
    EXPECT_EQ(img->cm_curr_object, copy);
    EXPECT_EQ(copy->type, COMM_LINE);
    auto* l = (CM_LINE*)copy->shape;
    EXPECT_EQ(l->x1, 20);
    EXPECT_EQ(l->y1, 20);
    EXPECT_EQ(l->x2, 30);
    EXPECT_EQ(l->y2, 40);
    EXPECT_EQ(copy->color, DRAW_GREEN);
    EXPECT_EQ(copy->line_style->width, 2);
    EXPECT_EQ(copy->line_style->ends, 3);
    EXPECT_EQ(copy->x1, line->x1 + 10); // its own rectangle
}

TEST_F(Editor, ACopyOwnsItsTextAndPoints) {
    // headless: each shape kind copied and moved, sharing nothing
    CM_OBJ* text = ui_illus_pub_obj_createDAS(img, 5, "Gel 7", DRAW_BLUE, 3, 4);
    CM_OBJ* poly = ui_illus_pub_obj_create(img, COMM_POLY_CLOSED, 1, DRAW_RED, 0, 0);
    auto* pp = (CM_POLY*)poly->shape;
    pp->points = (ND_POINT*)kx_alloc_msg(3 * sizeof(ND_POINT));
    pp->count = 3;
    pp->points[0] = {1, 2}, pp->points[1] = {30, 2}, pp->points[2] = {30, 40};
    CM_OBJ* grid = ui_illus_pub_obj_create(img, COMM_GRID, 1, DRAW_RED, 0, 0);
    *(CM_GRID*)grid->shape = {5, 6, 45, 46, 3};
    CM_OBJ* circle = ui_illus_pub_obj_create(img, COMM_CIRCLE, 0, DRAW_RED, 0, 0);
    *(CM_CIRCLE*)circle->shape = {50, 60, 7};
    for (CM_OBJ* src : {text, poly, grid, circle}) {
        CM_OBJ* copy = ui_illus_pub_obj_create(img, src->type, 0, 0, 0, 0);
        ASSERT_EQ(ui_illus_copy_shape(copy, src, 10, -5), 0);
        EXPECT_EQ(copy->color, src->color);
        switch (src->type) {
        case COMM_TEXT: {
            auto* s = (CM_TEXT*)src->shape;
            auto* t = (CM_TEXT*)copy->shape;
            EXPECT_STREQ(t->text, "Gel 7");
            EXPECT_NE(t->text, s->text);
            EXPECT_EQ(t->length, 5);
            EXPECT_EQ(t->x, 13);
            EXPECT_EQ(t->y, -1);
            EXPECT_EQ(copy->font_style->style, ANN_BOLD);
            break;
        }
        case COMM_POLY_CLOSED: {
            auto* t = (CM_POLY*)copy->shape;
            ASSERT_EQ(t->count, 3);
            EXPECT_NE(t->points, pp->points);
            EXPECT_EQ(t->points[2].x, 40);
            EXPECT_EQ(t->points[2].y, 35);
            EXPECT_EQ(t->is_open, 0);
            EXPECT_EQ(copy->line_style->width, 1);
            break;
        }
        case COMM_GRID: {
            auto* t = (CM_GRID*)copy->shape;
            EXPECT_EQ(t->x1, 15);
            EXPECT_EQ(t->y2, 41);
            EXPECT_EQ(t->spacing, 3);
            break;
        }
        default: {
            auto* t = (CM_CIRCLE*)copy->shape;
            EXPECT_EQ(t->cx, 60);
            EXPECT_EQ(t->cy, 55);
            EXPECT_EQ(t->radius, 7);
            break;
        }
        }
    }
}

TEST_F(Editor, DeleteAllAsksAndTheEditMenuOffersWhatTheStateAllows) {
    ND_WIDGET edit = control(8);
    auto offered = [&] {
        ndvgm_send_message(edit, NDMSG_OPTION_OPENING, 0);
        return std::vector<int>{ndtkit_option_is_enabled(edit, 0),
                                ndtkit_option_is_enabled(edit, 1),
                                ndtkit_option_is_enabled(edit, 2)};
    };
    EXPECT_EQ(offered(), (std::vector<int>{0, 0, 0})); // an empty list
    CM_OBJ* a = box(10, 10, 30, 30);
    box(50, 50, 70, 70);
    img->cm_changed = 0;
    EXPECT_EQ(offered(), (std::vector<int>{0, 0, 1}));
    click(20, 20);
    ASSERT_EQ(img->cm_curr_object, a);
    EXPECT_EQ(offered(), (std::vector<int>{1, 1, 1}));

    ndtest_answer_alert(MH_NO);
    ndtest_choose(edit, 2);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, ui_msg(UI_MSG_ANNOT_DEL_ALL));
    EXPECT_EQ(objects().size(), 2u);
    EXPECT_EQ(img->cm_changed, 0);

    ndtest_choose(edit, 1); // Delete: the selected one
    EXPECT_EQ(objects().size(), 1u);
    EXPECT_EQ(img->cm_curr_object, nullptr);

    ndtest_answer_alert(MH_YES);
    ndtest_choose(edit, 2);
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(img->cm_changed, 1);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECT);
    EXPECT_EQ(offered(), (std::vector<int>{0, 0, 0}));
}

TEST_F(Editor, ARecolourIsNotAChangeToSaveAndAWiderPenIs) {
    CM_OBJ* o = box(10, 10, 30, 30);
    click(20, 20);
    ASSERT_EQ(img->cm_curr_object, o);
    img->cm_changed = 0;
    ndtest_choose(control(9), DRAW_YELLOW);
    EXPECT_EQ(o->color, DRAW_YELLOW);
    EXPECT_EQ(ui_illus_get_color(), DRAW_YELLOW);
    EXPECT_EQ(img->cm_changed, 0);
    // the width widens the rectangle with the pen
    ndtest_choose(control(4), 3);
    EXPECT_EQ(o->line_style->width, 3);
    EXPECT_EQ(img->cm_changed, 1);
    EXPECT_EQ(o->x1, 10 - 4);
    EXPECT_EQ(o->x2, 30 + 4);
    // the same width again changes nothing
    img->cm_changed = 0;
    ndtest_choose(control(4), 3);
    EXPECT_EQ(img->cm_changed, 0);
    // a grid takes the slider's spacing, shown beside it
    CM_OBJ* g = ui_illus_pub_obj_create(img, COMM_GRID, 0, DRAW_RED, 60, 60);
    *(CM_GRID*)g->shape = {60, 60, 100, 100, 2};
    ui_illus_set_encomp_rect(g);
    click(80, 80);
    ASSERT_EQ(img->cm_curr_object, g);
    EXPECT_TRUE(ndvgm_is_sensitive(control(6)));
    ndtest_slide(control(6), 5);
    EXPECT_EQ(((CM_GRID*)g->shape)->spacing, 5);
    EXPECT_EQ(ndtest_text_area(control(7)), "5");
    int lo, hi;
    ndtkit_slider_get_range(control(6), &lo, &hi);
    EXPECT_GE(lo, 1);
}

// ---------------------------------------------------------------------------
// Controls

TEST_F(Editor, EachToolAndTypeEnablesItsControls) {
    // children 1 font, 2 style, 3 size, 4 width, 5 ends, 6 spacing, 7 its number
    const uint32_t text = 0x0E, pen = 0x10, ends = 0x30, grid = 0xD0;
    const uint32_t by_tool[] = {0, text, pen, pen, pen, pen, ends, ends, pen, grid, 0};
    for (int32_t code = 0; code <= 10; code++)
        EXPECT_EQ(ui_illus_controls_of_tool(code), by_tool[code]) << "tool " << code;
    EXPECT_EQ(ui_illus_controls_of_tool(-1), 0u);
    const uint32_t by_type[] = {text, pen, pen, pen, pen, ends, ends, pen, grid, pen, ends};
    for (int32_t type = 0; type <= 10; type++)
        EXPECT_EQ(ui_illus_controls_of_type(type), by_type[type]) << "type " << type;

    // the palette follows the table for each button, and sets its state
    const struct {
        int button;
        int32_t code, armed;
    } buttons[] = {{B_SELECT, 0, 0}, {B_TEXT, 1, 4},  {B_BOX, 2, 6},
                   {B_CIRCLE, 3, 8}, {B_OPEN, 4, 10}, {B_CLOSED, 5, 11},
                   {B_LINE, 6, 13},  {B_FREE, 8, 17}, {B_GRID, 9, 19}};
    for (const auto& b : buttons) {
        tool(b.button);
        EXPECT_EQ(ui_illus_curr_state, b.armed) << "button " << b.button;
        EXPECT_EQ(ui_illus_tool, b.code);
        for (int i = 1; i <= 7; i++)
            EXPECT_EQ(ndvgm_is_sensitive(control(i)) != 0, ((by_tool[b.code] >> i) & 1) != 0)
                << "button " << b.button << " child " << i;
        for (int j = 0; j < 9; j++)
            EXPECT_EQ(ndtkit_toggle_get(ndres_child(control(0), j)), j == b.button ? 1 : 0);
        EXPECT_EQ(ndvgm_get_cursor_shape(area), b.code ? ND_CURSOR_CROSSHAIR : ND_CURSOR_OWN);
    }
}

TEST_F(Editor, ThePaletteAndTheDialogShowTheirWholeTexts) {
    // every label and button of the palette, the tool buttons included
    std::vector<ND_WIDGET> all;
    for (int i = 0; i < ndres_child_count(palette); i++)
        all.push_back(control(i));
    for (int j = 0; j < 9; j++)
        all.push_back(ndres_child(control(0), j));
    for (ND_WIDGET w : all)
        EXPECT_NE(ndtest_text_shown(w), 0) << ndvgm_widget_name(w);
    tool(B_TEXT);
    ndtest_answer_modal([](ND_WIDGET dialog) {
        for (int i = 0; i < ndres_child_count(dialog); i++)
            EXPECT_NE(ndtest_text_shown(ndres_child(dialog, i)), 0) << i;
        ndtest_press_child(dialog, 2);
    });
    click(20, 20);
}

TEST_F(Editor, ClosingThePaletteEndsTheEditor) {
    tool(B_BOX);
    ndtest_press(control(10));
    EXPECT_EQ(ndtest_find_window("ui_illus", "ui_illus_win"), nullptr);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_CLOSED);
    EXPECT_EQ(ui_illus_palette, nullptr);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
    // presses change nothing now
    drag(steps({10, 10}, {40, 30}, 3));
    EXPECT_TRUE(objects().empty());
    // and it opens again with the selection tool and colour 0
    ui_illus_activate(win, area, img);
    palette = ndtest_find_window("ui_illus", "ui_illus_win");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_SELECT);
    EXPECT_EQ(ui_illus_get_color(), 0);
    // Escape closes it as well
    ndtest_key(palette, NDKEY_ESCAPE);
    EXPECT_EQ(ndtest_find_window("ui_illus", "ui_illus_win"), nullptr);
    EXPECT_EQ(ui_illus_curr_state, ILLUS_CLOSED);
}

// ---------------------------------------------------------------------------
// End to end

TEST_F(Editor, ABoxAndATextComeBackWithTheSavedImage) {
    tool(B_BOX);
    drag(steps({20, 15}, {90, 70}, 5));
    tool(B_TEXT);
    ndtest_answer_modal([](ND_WIDGET dialog) {
        ndtest_type(ndres_child(dialog, 0), "Gel 7, lane 3");
        ndtest_press_child(dialog, 1);
    });
    click(100, 80);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(img->cm_changed, 1);
    // saved as the Save command saves (the command is not on the menu yet)
    ASSERT_EQ(zo_prepare_and_write("Save", info->img_path, img, info, nullptr), 0);
    EXPECT_TRUE(ndtest_alerts().empty());

    ui_illus_deactivate();
    zo_unload_image();
    load();
    auto list = objects();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0]->type, COMM_BOX);
    auto* b = (CM_BOX*)list[0]->shape;
    EXPECT_EQ(b->x1, 20);
    EXPECT_EQ(b->y1, 15);
    EXPECT_EQ(b->x2, 90);
    EXPECT_EQ(b->y2, 70);
    ASSERT_EQ(list[1]->type, COMM_TEXT);
    auto* t = (CM_TEXT*)list[1]->shape;
    EXPECT_STREQ(t->text, "Gel 7, lane 3");
    EXPECT_EQ(t->x, 100);
    EXPECT_EQ(t->y, 80);
    EXPECT_EQ(img->cm_changed, 0);
}

} // namespace
