// Annotation objects: the list in the display record (append, delete, the
// current object, the public creators), the encompassing rectangles, the
// painting of every type with its arrow heads, arcs and grids, moves and
// outlines, the editor's rubber bands, and the reset that forgets an
// unloaded image.

#include "core/kx_mem.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "tests/display/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The helpers create objects through the public creator and then write the shape directly. The
// object's rectangle x1..y2 does not follow such a write, so a test that needs it calls
// ui_illus_set_encomp_rect first.
class Annotations : public ImageView {
  protected:
    // The objects go before the base class takes its part down. The state is set back as well, so
    // that a drag state set by one test does not make ui_illus_annotate draw a band in the next.
    void TearDown() override {
        ui_illus_reset(&image);
        ui_illus_curr_state = ILLUS_CLOSED;
        ImageView::TearDown();
    }
    // The new object joins the list of image and becomes its current object. The list owns it:
    // tests delete it through the module or leave it to TearDown.
    CM_OBJ* make(int32_t type, int32_t width = 0, int32_t color = DRAW_RED) {
        CM_OBJ* o = ui_illus_pub_obj_create(&image, type, width, color, 0, 0);
        EXPECT_NE(o, nullptr) << type;
        return o;
    }
    // Keeps the corners in the order given; a box may run from (10, 20) to (30, 5).
    CM_OBJ* box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width = 0) {
        CM_OBJ* o = make(COMM_BOX, width);
        *(CM_BOX*)o->shape = {x1, y1, x2, y2};
        return o;
    }
    // Serves COMM_LINE and COMM_LINE_TAIL, which share the CM_LINE shape. In ends, 1 puts a head
    // at the second point, 2 at the first and 3 at both.
    CM_OBJ* line(int32_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                 int32_t ends) {
        CM_OBJ* o = make(type, width);
        *(CM_LINE*)o->shape = {x1, y1, x2, y2};
        o->line_style->ends = ends;
        return o;
    }
    // Any type but COMM_FREE is taken to have a CM_POLY shape, so only the polygon types may come
    // here besides it. Use it once per object, as a block set earlier is replaced without being
    // freed.
    void set_points(CM_OBJ* o, std::vector<ND_POINT> pts) {
        // The object takes this block over and it is freed with the object, so it has to come from
        // the module's allocator and cannot be the vector's own memory.
        auto* p = (ND_POINT*)kx_alloc_msg((long)pts.size() * (long)sizeof(ND_POINT));
        std::memcpy(p, pts.data(), pts.size() * sizeof(ND_POINT));
        if (o->type == COMM_FREE) {
            ((CM_FREE*)o->shape)->points = p;
            ((CM_FREE*)o->shape)->count = (int32_t)pts.size();
        } else {
            ((CM_POLY*)o->shape)->points = p;
            ((CM_POLY*)o->shape)->count = (int32_t)pts.size();
        }
    }
    // Starts behind the head, which is a record without an object. The head itself is null until a
    // first object is made, and both cases give an empty vector.
    std::vector<CM_OBJ*> list() const {
        std::vector<CM_OBJ*> v;
        if (image.cm_obj_list_head)
            for (CM_OBJ* o = image.cm_obj_list_head->next; o; o = o->next)
                v.push_back(o);
        return v;
    }
};

TEST_F(Annotations, ListAppendsDeletesAndForgetsTheCurrentObject) {
    EXPECT_EQ(ui_illus_pub_obj_create(nullptr, COMM_BOX, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(image.cm_obj_list_head, nullptr); // nothing made for a null image
    // 11 and -1 lie just outside the types. A refused type must leave nothing in the list, or the
    // comparison with {a, b, c} below would fail.
    EXPECT_EQ(ui_illus_pub_obj_create(&image, 11, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(ui_illus_pub_obj_create(&image, -1, 0, 0, 1, 1), nullptr);

    CM_OBJ* a = make(COMM_BOX);
    CM_OBJ* b = make(COMM_TEXT);
    CM_OBJ* c = make(COMM_GRID);
    EXPECT_EQ(list(), (std::vector<CM_OBJ*>{a, b, c}));
    EXPECT_EQ(image.cm_obj_list_tail, c);
    EXPECT_EQ(image.cm_curr_object, c);
    EXPECT_EQ(image.cm_changed, 1);
    EXPECT_EQ(((CM_GRID*)c->shape)->spacing, 2);
    // An object has only the style records its type uses: a text has a font and no line style, a
    // box the reverse. Code that reads a style for any type has to check it for null.
    EXPECT_EQ(b->line_style, nullptr);
    EXPECT_EQ(b->font_style->font, ANN_COURIER);
    EXPECT_EQ(b->font_style->style, ANN_PLAIN);
    EXPECT_EQ(b->font_style->size, ANN_36);
    EXPECT_EQ(a->font_style, nullptr);
    EXPECT_EQ(a->x1, 0);

    // deleting the last object makes its predecessor the tail
    image.cm_changed = 0;
    // cm_changed was cleared just before, so the 1 found afterwards shows that a deletion marks
    // the image as changed, as a creation does.
    ui_illus_pub_obj_delete(&image, c);
    EXPECT_EQ(image.cm_obj_list_tail, b);
    EXPECT_EQ(image.cm_changed, 1);
    CM_OBJ* d = make(COMM_POLY_HISTO);
    EXPECT_EQ(list(), (std::vector<CM_OBJ*>{a, b, d}));
    // The creator sets is_open from the type: 0 for the histogram polygon, 1 for the open one.
    EXPECT_EQ(((CM_POLY*)d->shape)->is_open, 0);
    EXPECT_EQ(((CM_POLY*)make(COMM_POLY_OPEN)->shape)->is_open, 1);
    // Removes the open polygon made inside the check above, which is the tail now, so that d is
    // the last again.
    ui_illus_pub_obj_delete(&image, image.cm_obj_list_tail);

    // deleting any object leaves no current object
    image.cm_curr_object = a;
    ui_illus_pub_obj_delete(&image, b);
    EXPECT_EQ(image.cm_curr_object, nullptr);
    EXPECT_EQ(list(), (std::vector<CM_OBJ*>{a, d}));

    // an object of another list is left alone
    IH_IMAGE other{};
    // A zeroed record is enough of an image for the creator, which makes the head itself. Deleting
    // the stranger through the wrong image must return 0 and touch neither list.
    CM_OBJ* stranger = ui_illus_pub_obj_create(&other, COMM_LINE, 0, 0, 0, 0);
    EXPECT_EQ(ui_illus_pub_obj_delete(&image, stranger), 0);
    EXPECT_EQ(list(), (std::vector<CM_OBJ*>{a, d}));
    // The record is a local that TearDown does not know, so its list is freed here.
    ui_illus_reset(&other);

    // ui_illus_obj_delete takes no image and works on ui_illus_image, which therefore has to be
    // set first.
    ui_illus_image = &image;
    ui_illus_obj_delete(a);
    ui_illus_obj_delete(d);
    ASSERT_NE(image.cm_obj_list_head, nullptr); // the head record stays
    EXPECT_EQ(image.cm_obj_list_head->next, nullptr);
    // With the list empty the tail points at the head, not at null, and the next object is hung on
    // behind it as any other.
    EXPECT_EQ(image.cm_obj_list_tail, image.cm_obj_list_head);
    EXPECT_EQ(ui_illus_obj_delete(nullptr), 0);
    CM_OBJ* e = make(COMM_CIRCLE);
    EXPECT_EQ(list(), (std::vector<CM_OBJ*>{e}));
}

// A copy of a list holds every object with its styles, shape, text and
// points in blocks of its own: the list copied goes whole (the sanitizer
// sees any block the two share) and the copy still holds what it held.
TEST_F(Annotations, ACopiedListHoldsItsOwnObjects) {
    EXPECT_EQ(ui_illus_list_copy(nullptr), nullptr);
    // The objects from here on cover each kind of block a copy has to duplicate: line and font
    // styles, a text, and the points of a polygon and of a free line.
    box(1, 2, 30, 40, 2)->color = DRAW_GREEN;
    ui_illus_pub_obj_createDAS(&image, 20, "Patient: P-4711", DRAW_BLUE, 10, 30);
    set_points(make(COMM_POLY_CLOSED), {{1, 1}, {9, 1}, {5, 7}});
    set_points(make(COMM_FREE), {{3, 3}, {4, 6}});
    line(COMM_LINE_TAIL, 0, 0, 8, 8, 1, 3);
    make(COMM_GRID);
    // what each object is: type, colour, rectangle, styles and shape words
    auto describe = [](const CM_OBJ* head) {
        // Writes down values and no addresses, so two lists give the same text exactly when what
        // is described here agrees.
        std::vector<std::string> v;
        for (const CM_OBJ* o = head ? head->next : nullptr; o; o = o->next) {
            std::string d = std::to_string(o->type) + " " + std::to_string(o->color) + " " +
                            std::to_string(o->x1) + "," + std::to_string(o->y1);
            if (o->font_style)
                d += " font " + std::to_string(o->font_style->font) + "/" +
                     std::to_string(o->font_style->style) + "/" +
                     std::to_string(o->font_style->size);
            if (o->line_style)
                d += " line " + std::to_string(o->line_style->width) + "/" +
                     std::to_string(o->line_style->ends);
            int32_t count = 0;
            const ND_POINT* p = nullptr;
            if (o->type == COMM_TEXT) {
                const auto* t = (const CM_TEXT*)o->shape;
                d += " \"" + std::string(t->text) + "\" " + std::to_string(t->length);
            } else if (o->type == COMM_FREE) {
                count = ((const CM_FREE*)o->shape)->count;
                p = ((const CM_FREE*)o->shape)->points;
            } else if (o->type == COMM_POLY_CLOSED) {
                count = ((const CM_POLY*)o->shape)->count;
                p = ((const CM_POLY*)o->shape)->points;
            } else if (o->type == COMM_BOX || o->type == COMM_LINE_TAIL) {
                // A line is read through CM_BOX too. That works because both shapes begin with the
                // same four numbers, x1, y1, x2 and y2.
                const auto* b = (const CM_BOX*)o->shape;
                d += " " + std::to_string(b->x1) + "," + std::to_string(b->y2);
            } else if (o->type == COMM_GRID) {
                d += " spacing " + std::to_string(((const CM_GRID*)o->shape)->spacing);
            }
            for (int32_t i = 0; i < count; i++)
                d += " (" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ")";
            v.push_back(d);
        }
        return v;
    };
    // Taken as text before the original is freed, so the comparison does not touch its memory.
    const std::vector<std::string> was = describe(image.cm_obj_list_head);
    // Two empty descriptions would also be equal, so the number of objects is fixed first.
    ASSERT_EQ(was.size(), 6u);
    CM_OBJ* copy = ui_illus_list_copy(image.cm_obj_list_head);
    ASSERT_NE(copy, nullptr);
    ui_illus_reset(&image);
    EXPECT_EQ(describe(copy), was);
    // The copy hangs on no image and TearDown cannot reach it.
    ui_illus_list_free(copy);
}

TEST_F(Annotations, LabelsKeepTheirLengthAndCutOnCharacters) {
    EXPECT_EQ(ui_illus_pub_obj_createDAS(nullptr, 60, "x", 3, 1, 1), nullptr);
    CM_OBJ* o = ui_illus_pub_obj_createDAS(&image, 60, "Date: 1/2/24", DRAW_BLUE, 40, 50);
    ASSERT_NE(o, nullptr);
    // Creating a label also makes its image the one the module works on, which calls without an
    // image argument then use.
    EXPECT_EQ(ui_illus_image, &image);
    auto* t = (CM_TEXT*)o->shape;
    // The length is the room asked for, not that of the text: 60, although the text has 12
    // characters.
    EXPECT_EQ(t->length, 60);
    EXPECT_EQ(t->x, 40);
    EXPECT_EQ(t->y, 50);
    EXPECT_STREQ(t->text, "Date: 1/2/24");
    // The rest of the room is zero up to and including index 60, so the block holds at least 61
    // bytes: the terminator is not part of the length.
    for (int i = 12; i <= 60; i++)
        EXPECT_EQ(t->text[i], 0) << i;
    EXPECT_EQ(o->font_style->style, ANN_BOLD);
    EXPECT_EQ(o->font_style->size, ANN_36);
    EXPECT_EQ(o->color, DRAW_BLUE);
    EXPECT_EQ(o->x1, 39); // the rectangle is computed
    // A lower bound instead of an exact width, which depends on the font: twelve characters at 10
    // pixels each from x = 40 reach 160.
    EXPECT_GT(o->x2, 40 + 12 * 10);
    EXPECT_EQ(image.cm_curr_object, o);

    // Three characters of two bytes each, with room for five bytes. Five would split the third, so
    // the text goes back to four bytes while the length stays 5.
    CM_OBJ* cut = ui_illus_pub_obj_createDAS(&image, 5, "\xC2\xB5\xC2\xB5\xC2\xB5", 0, 0, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(((CM_TEXT*)cut->shape)->text, "\xC2\xB5\xC2\xB5");
    EXPECT_EQ(((CM_TEXT*)cut->shape)->length, 5);
}

TEST_F(Annotations, EncompassingRectangles) {
    struct Case {
        CM_OBJ* o;
        int32_t x1, y1, x2, y2;
    };
    CM_OBJ* circle = make(COMM_CIRCLE, 1);
    *(CM_CIRCLE*)circle->shape = {50, 50, 10};
    CM_OBJ* poly = make(COMM_POLY_CLOSED, 2);
    // The extremes need not come from one point: x runs from 10 to 70 and y from 40 to 90. Pen
    // width 2 adds a margin of 3, giving 7, 37, 73 and 93.
    set_points(poly, {{30, 40}, {10, 90}, {70, 60}});
    CM_OBJ* fr = make(COMM_FREE, 0);
    set_points(fr, {{5, 5}});
    // Its corners are given the wrong way round, (100, 80) before (20, 10). The rectangle is
    // ordered all the same, with a margin of 3 + 1 on each side: 16, 6, 104, 84.
    CM_OBJ* grid = make(COMM_GRID, 3);
    *(CM_GRID*)grid->shape = {100, 80, 20, 10, 2};
    CM_OBJ* arc = make(COMM_ARC, 0);
    *(CM_ARC*)arc->shape = {10, 10, 30, 30};
    // The margin of 4 would take these corners past the range of int32_t. They stay at INT32_MAX
    // and INT32_MIN, while the sides at 0 move to -4 and 4 as usual.
    CM_OBJ* far = box(INT32_MAX, INT32_MIN, 0, 0, 3); // from a damaged file
    const Case cases[] = {
        {box(10, 20, 30, 5), 9, 4, 31, 21},
        {circle, 39, 39, 61, 61},
        {line(COMM_LINE_TAIL, 60, 5, 20, 25, 1, 0), 18, 3, 62, 27},
        {poly, 7, 37, 73, 93},
        {fr, 4, 4, 6, 6},
        {grid, 16, 6, 104, 84},
        {arc, 9, 9, 31, 31},
        {far, -4, INT32_MIN, INT32_MAX, 4},
    };
    for (const Case& c : cases) {
        // Called for each row because the shapes were written after the objects were made.
        ui_illus_set_encomp_rect(c.o);
        EXPECT_EQ(c.o->x1, c.x1) << c.o->type;
        EXPECT_EQ(c.o->y1, c.y1) << c.o->type;
        EXPECT_EQ(c.o->x2, c.x2) << c.o->type;
        EXPECT_EQ(c.o->y2, c.y2) << c.o->type;
    }

    // a TEXT with an empty text is x - 1 .. x + 1 wide; a real one as wide as its advances
    CM_OBJ* text = make(COMM_TEXT);
    auto* t = (CM_TEXT*)text->shape;
    t->x = 100;
    t->y = 200;
    ui_illus_set_encomp_rect(text);
    EXPECT_EQ(text->x1, 99);
    EXPECT_EQ(text->x2, 101);
    EXPECT_EQ(text->y1, 200);
    // The same sum as for a real text further down, with no character heights in it: 200 + 0 + 0 +
    // 4.
    EXPECT_EQ(text->y2, 204);
    t->text = (char*)kx_alloc_msg(8);
    std::strcpy(t->text, "Hg");
    t->length = 2;
    ui_illus_set_encomp_rect(text);
    int uh, dh, ah, ug, dg, ag;
    // Has to be the font the object was created with, Courier 36 plain, or the sizes measured here
    // would not be those the module used.
    ND_FONT f = ih_get_font(ANN_COURIER, ANN_36, ANN_PLAIN);
    ndvgm_font_char_size(f, 'H', &uh, &dh, &ah);
    ndvgm_font_char_size(f, 'g', &ug, &dg, &ag);
    EXPECT_EQ(text->x2, 101 + ah + ag);
    // The greatest height above the line and the greatest depth below it are taken separately, as
    // they may come from different characters: "H" stands tall and "g" reaches down.
    EXPECT_EQ(text->y2, 200 + std::max(uh, ug) + std::max(dh, dg) + 4);

    // no points: no rectangle
    CM_OBJ* empty = make(COMM_POLY_OPEN);
    // Values that cannot come from a computation on an empty polygon, so finding 3 again shows the
    // rectangle was left as it was.
    empty->x1 = 1, empty->y1 = 2, empty->x2 = 3, empty->y2 = 4;
    ui_illus_set_encomp_rect(empty);
    EXPECT_EQ(empty->x2, 3);
    ui_illus_set_encomp_rect(nullptr);
}

// Each pair of points selects one quarter, and its end lies 90 degrees after its start. Equal
// coordinates count with the falling case: x1 = x2 = 10 gives 90 to 180, as x1 = 30 and x2 = 10
// does, and y1 = y2 = 30 gives 270 to 360, as y1 = 30 and y2 = 10 does.
TEST_F(Annotations, ArcAngles) {
    const struct {
        int32_t x1, y1, x2, y2, start, end;
    } cases[] = {
        {10, 10, 30, 30, 0, 90},   {10, 30, 30, 10, 270, 360}, {10, 30, 30, 30, 270, 360},
        {30, 10, 10, 30, 90, 180}, {30, 30, 10, 10, 180, 270}, {10, 10, 10, 30, 90, 180},
    };
    for (const auto& c : cases) {
        // No angle in the table is negative, so an output that was not written shows.
        int32_t s = -1, e = -1;
        ui_illus_arc_angles(c.x1, c.y1, c.x2, c.y2, &s, &e);
        EXPECT_EQ(s, c.start) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(e, c.end);
    }
}

TEST_F(Annotations, GridPaintsItsBoxAndLinesEverySixteenPixels) {
    CM_OBJ* g = make(COMM_GRID);
    *(CM_GRID*)g->shape = {0, 0, 40, 20, 2};
    scroll_to(0, 0);
    ui_illus_obj_paint(g, view, &image);
    for (int x : {0, 16, 32, 39})
        EXPECT_EQ(at(x, 10), ndvgm_color_red()) << x;
    for (int y : {0, 16})
        EXPECT_EQ(at(25, y), ndvgm_color_red()) << y;
    EXPECT_EQ(at(8, 10), ndvgm_color_white());
    EXPECT_EQ(at(25, 8), ndvgm_color_white());
    // Nothing may be painted below or to the right of the box. The areas begin one pixel beyond
    // its corner (40, 20), so the edge itself is left open.
    EXPECT_EQ(count_not_white({0, 21, W, H - 21}), 0);
    EXPECT_EQ(count_not_white({41, 0, W - 41, H}), 0);
}

// A shape read from a damaged file can hold any numbers, and the painter has to come back from all
// of them. A step of 0 would not advance at all, and even at 8 pixels a step INT32_MAX means some
// 268 million lines, so the work must not be governed by the corners.
TEST_F(Annotations, DamagedGridReturnsAtOnce) {
    CM_OBJ* g = make(COMM_GRID);
    *(CM_GRID*)g->shape = {0, 0, INT32_MAX, INT32_MAX, 0};
    ui_illus_obj_paint(g, view, &image);      // spacing 0 and corners far off: no hang
    EXPECT_EQ(at(8, 100), ndvgm_color_red()); // taken as spacing 1
    EXPECT_EQ(at(4, 100), ndvgm_color_white());
    *(CM_GRID*)g->shape = {INT32_MIN, 5, -3, INT32_MAX, -7};
    // Negative corners and a negative spacing: what is tested here is that the call returns.
    ui_illus_obj_paint(g, view, &image);
    image.width = image.height = 0; // no image: the box only
    *(CM_GRID*)g->shape = {0, 0, 100000, 100000, 0};
    ui_illus_obj_paint(g, view, &image);
}

// The same figure drawn two ways must give the same pixels.
class Paints : public Annotations {
  protected:
    // Gives the whole view after a drawing on a blank ground, so two ways of drawing are compared
    // pixel by pixel. Two blank views are equal too, which is why tests add a check that something
    // was painted or that a wrong figure differs.
    std::vector<ND_COLOR> after(const std::function<void()>& draw) {
        clear();
        draw();
        return pixels();
    }
};

TEST_F(Paints, LineEndsArePulledBackForTheirHeads) {
    image.new_zoom = 4;
    // vertical, ends 3, width 2: drawn from (5, 12) to (5, 48)
    CM_OBJ* v = line(COMM_LINE, 5, 10, 5, 50, PEN_5, 3);
    auto painted = after([&] { ui_illus_obj_paint(v, view, &image); });
    auto expected = after([&] {
        // Sets the pen that ih_draw_line draws with, so it has to come before it, and again in
        // every figure, since other drawing in between changes the pen.
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_5, 0);
        ih_draw_line(view, 5, 12, 5, 48, &image);
        // The heads are placed by the object's own points, (5, 10) and (5, 50). Only the stroke
        // between them is shortened.
        ui_illus_paint_arrows(view, v, 3, DRAW_RED, PEN_5, &image);
    });
    EXPECT_EQ(painted, expected);
    // The full-length line must give another picture. Otherwise the comparison above would pass
    // even if the painter did not shorten anything.
    auto unpulled = after([&] {
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_5, 0);
        ih_draw_line(view, 5, 10, 5, 50, &image);
        ui_illus_paint_arrows(view, v, 3, DRAW_RED, PEN_5, &image);
    });
    EXPECT_NE(painted, unpulled);

    // 45 degrees, ends 1: the second point loses 5 in x and 5 in y
    CM_OBJ* d = line(COMM_LINE_TAIL, 10, 10, 50, 50, PEN_1, 1);
    painted = after([&] { ui_illus_obj_paint(d, view, &image); });
    expected = after([&] {
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_1, 0);
        ih_draw_line(view, 10, 10, 45, 45, &image);
        ui_illus_paint_arrows(view, d, 1, DRAW_RED, PEN_1, &image);
    });
    EXPECT_EQ(painted, expected);

    // horizontal, ends 2, width 3: the first point moves 3 towards the second
    CM_OBJ* h = line(COMM_LINE, 60, 40, 20, 40, PEN_7, 2);
    painted = after([&] { ui_illus_obj_paint(h, view, &image); });
    expected = after([&] {
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_7, 0);
        // The line runs from right to left, so moving the first point towards the second lowers x:
        // 60 - 3 = 57. The end without a head stays at 20.
        ih_draw_line(view, 57, 40, 20, 40, &image);
        ui_illus_paint_arrows(view, h, 2, DRAW_RED, PEN_7, &image);
    });
    EXPECT_EQ(painted, expected);
}

TEST_F(Paints, ArrowHeadsAreFilledTrianglesBehindTheTip) {
    CM_OBJ* l = line(COMM_LINE, 10, 50, 60, 50, PEN_1, 1);
    auto painted = after([&] { ui_illus_paint_arrows(view, l, 1, DRAW_BLUE, PEN_1, &image); });
    // the tip (60, 50) and barbs at (53, 45) and (53, 54)
    auto expected = after([&] {
        ih_ann_color_config(view, DRAW_BLUE, DRAW_BLUE, PEN_KEEP, 0);
        // The barbs lie 7 pixels behind the tip, 5 above the line and 4 below it. The head is not
        // symmetrical, so an exchange of the two sides would show.
        ND_POINT tri[] = {{60, 50}, {53, 45}, {53, 54}};
        ih_draw_poly(view, tri, 3, 1, 1, &image);
    });
    EXPECT_EQ(painted, expected);
    // Pixels are stored row by row, hence y * W + x. (56, 50) lies inside the head, and (61, 50)
    // just past its tip must stay white.
    EXPECT_EQ(painted[(size_t)(50 * W + 56)], ndvgm_color_blue());
    EXPECT_EQ(painted[(size_t)(50 * W + 61)], ndvgm_color_white());

    // an arc's head at its first point lies w to the left of it, pointing
    // along the x axis
    CM_OBJ* a = make(COMM_ARC, PEN_3);
    *(CM_ARC*)a->shape = {100, 100, 150, 150};
    painted = after([&] { ui_illus_paint_arrows(view, a, 2, DRAW_BLUE, PEN_3, &image); });
    // tip (97, 100), barbs at (113, 110) and (113, 89)
    EXPECT_EQ(painted[(size_t)(100 * W + 105)], ndvgm_color_blue());
    // Column 95 is left of the tip at 100 - 3 = 97 and column 115 is right of the barbs at 113, so
    // the head is bounded on both sides.
    EXPECT_EQ(painted[(size_t)(100 * W + 95)], ndvgm_color_white());
    EXPECT_EQ(painted[(size_t)(100 * W + 115)], ndvgm_color_white());
}

TEST_F(Paints, ArcIsAQuarterOfTheEllipseAroundItsCorner) {
    CM_OBJ* a = make(COMM_ARC);
    *(CM_ARC*)a->shape = {10, 10, 30, 30};
    auto painted = after([&] { ui_illus_obj_paint(a, view, &image); });
    auto expected = after([&] {
        ih_ann_color_config(view, DRAW_RED, DRAW_NONE, PEN_1, 0);
        // The centre is (10, 30), below the first point and left of the second. Both are 20 away
        // from it, which gives an ellipse 40 wide and 40 high; 0 to 90 is what ui_illus_arc_angles
        // returns for these points.
        ih_draw_arc(view, 10, 30, 40, 40, 0, 90, &image);
    });
    EXPECT_EQ(painted, expected);
    // Without this, two blank views would count as a match.
    EXPECT_GT(count_not_white({0, 0, W, H}), 0);
}

TEST_F(Paints, EveryTypeDrawsInsideItsRectangle) {
    CM_OBJ* t = make(COMM_TEXT);
    auto* text = (CM_TEXT*)t->shape;
    // The text is set by hand, so its length is too: four characters, in a block of five for the
    // terminator.
    text->x = 20, text->y = 20, text->length = 4;
    text->text = (char*)kx_alloc_msg(5);
    std::strcpy(text->text, "Gel7");
    t->font_style->size = ANN_12;
    box(60, 20, 100, 50, PEN_5); // wide pens on straight edges stay inside
    *(CM_CIRCLE*)make(COMM_CIRCLE)->shape = {140, 40, 15};
    set_points(make(COMM_POLY_OPEN), {{180, 20}, {220, 30}, {190, 55}});
    set_points(make(COMM_POLY_CLOSED), {{240, 20}, {280, 30}, {250, 55}});
    // Drawn without heads. Barbs reach about 5 pixels to the side, further than the rectangle's
    // margin of 1 for this pen, and would fail the check below.
    line(COMM_LINE, 20, 80, 60, 120, 0, 0);
    *(CM_ARC*)make(COMM_ARC)->shape = {80, 80, 120, 120};
    set_points(make(COMM_FREE), {{140, 80}, {150, 110}, {170, 90}, {180, 120}});
    *(CM_GRID*)make(COMM_GRID)->shape = {200, 80, 260, 120, 1};
    set_points(make(COMM_POLY_HISTO), {{280, 80}, {320, 90}, {300, 120}});
    line(COMM_LINE_TAIL, 340, 80, 380, 120, 0, 0);
    for (CM_OBJ* o : list()) {
        // The shapes were written directly, so the rectangle is computed before it serves as the
        // bound.
        ui_illus_set_encomp_rect(o);
        clear();
        ui_illus_obj_paint(o, view, &image);
        // The rectangle includes both its edges, hence the + 1: from 59 to 101 there are 43
        // columns.
        int inside = count_not_white({o->x1, o->y1, o->x2 - o->x1 + 1, o->y2 - o->y1 + 1});
        EXPECT_GT(inside, 0) << "type " << o->type;
        if (o->type != COMM_TEXT) { // a text's ink may reach below its rectangle
            EXPECT_EQ(inside, count_not_white({0, 0, W, H})) << "type " << o->type;
        }
    }
    // the layer paints them all in order; with only the head record, nothing
    clear();
    ui_illus_annotate(view, &image);
    EXPECT_GT(count_not_white({0, 0, W, H}), 300);
    IH_IMAGE bare{};
    bare.new_zoom = 1;
    bare.res_factor = 1.0;
    // The head of this list is a local and not an allocated block, so the list must not be given
    // to ui_illus_reset, which frees what it finds.
    CM_OBJ head{};
    bare.cm_obj_list_head = bare.cm_obj_list_tail = &head;
    clear();
    ui_illus_annotate(view, &bare);
    ui_illus_annotate(view, nullptr);
    EXPECT_EQ(count_not_white({0, 0, W, H}), 0);
}

TEST_F(Paints, ObjectsWithoutPointsOrTextDrawNothing) {
    make(COMM_TEXT); // no text
    // A text block with a length of 0, as against the object before, which has no block at all.
    CM_OBJ* e = make(COMM_TEXT);
    auto* t = (CM_TEXT*)e->shape;
    t->x = t->y = 30;
    t->text = (char*)kx_alloc_msg(1);
    make(COMM_POLY_CLOSED);
    CM_OBJ* f = make(COMM_FREE);
    ((CM_FREE*)f->shape)->count = 5; // a count without points
    CM_OBJ* odd = make(COMM_BOX);
    // Changed after the creation, because the creator refuses an unknown type. The shape is still
    // that of a box, and the painter must not fall back on it.
    odd->type = 42; // a type this program does not know
    for (CM_OBJ* o : list()) {
        ui_illus_obj_paint(o, view, &image);
        ui_illus_obj_outline(o, &image, view, 5, 5, 0);
        // Mode 1 moves the points instead of drawing. For the free line with a count of 5 and no
        // points it has to look at the pointer, not only at the count.
        ui_illus_obj_outline(o, &image, view, 5, 5, 1);
    }
    EXPECT_EQ(count_not_white({0, 0, W, H}), 0);
}

TEST_F(Annotations, MovesShiftEveryPoint) {
    CM_OBJ* b = box(10, 20, 30, 40);
    CM_OBJ* c = make(COMM_CIRCLE);
    *(CM_CIRCLE*)c->shape = {50, 60, 5};
    CM_OBJ* p = make(COMM_FREE);
    set_points(p, {{1, 2}, {3, 4}});
    CM_OBJ* t = make(COMM_TEXT);
    ((CM_TEXT*)t->shape)->x = 7;
    // A mark to show below that a move leaves the rectangle alone; whoever moves an object has to
    // call ui_illus_set_encomp_rect afterwards.
    b->x1 = 99;
    for (CM_OBJ* o : {b, c, p, t})
        ui_illus_obj_outline(o, &image, view, 3, -2, 1);
    // The offset is subtracted, as it is the start minus the new place: 10 - 3 = 7 in x and 40 -
    // (-2) = 42 in y.
    EXPECT_EQ(((CM_BOX*)b->shape)->x1, 7);
    EXPECT_EQ(((CM_BOX*)b->shape)->y2, 42);
    EXPECT_EQ(b->x1, 99); // the rectangle is not recomputed
    EXPECT_EQ(((CM_CIRCLE*)c->shape)->cx, 47);
    // A length and not a position, so the move must not touch it.
    EXPECT_EQ(((CM_CIRCLE*)c->shape)->radius, 5);
    EXPECT_EQ(((CM_FREE*)p->shape)->points[1].x, 0);
    EXPECT_EQ(((CM_FREE*)p->shape)->points[1].y, 6);
    EXPECT_EQ(((CM_TEXT*)t->shape)->x, 4);
    ui_illus_obj_outline(b, &image, view, INT32_MAX, INT32_MIN, 1); // no overflow
    // y1 was 22 after the first move, and 22 - INT32_MIN is beyond the range, so it stops at the
    // largest value instead of wrapping round.
    EXPECT_EQ(((CM_BOX*)b->shape)->y1, INT32_MAX);
}

// Bands and outlines are drawn so that a second drawing in the same place restores what was under
// them. This works only if each one is removed exactly where it was drawn, and the striped ground
// makes a slip visible.
TEST_F(Annotations, RubberBandsAndOutlinesLeaveNoTrace) {
    stripes();
    std::vector<ND_COLOR> before = pixels();
    // The box starts as a single point. While it is dragged, its second corner comes from
    // ui_illus_cur_x and ui_illus_cur_y and the shape stays as it is.
    CM_OBJ* b = box(10, 10, 10, 10);
    ui_illus_curr_state = ILLUS_BOX_DRAG;
    ui_illus_cur_x = 50, ui_illus_cur_y = 40;
    ui_illus_annotate(view, &image); // first band: (10, 10) to (50, 40)
    // The layer notes its view and image, because ui_illus_set_encomp_rect gets neither and still
    // has to remove the band later.
    EXPECT_EQ(ui_illus_view, view);
    EXPECT_EQ(ui_illus_image, &image);
    ui_illus_cur_x = 80, ui_illus_cur_y = 70;
    ui_illus_annotate(view, &image); // the old band goes, the new one shows
    std::vector<ND_COLOR> band = pixels();
    stripes();
    // The picture wanted is drawn by hand: fresh stripes and one band to (80, 70). A rest of the
    // band to (50, 40) would make the two differ.
    ui_illus_rubber_pen(view, nullptr);
    ih_draw_box(view, 10, 10, 80, 70, &image);
    EXPECT_EQ(band, pixels());
    stripes();
    // The stripes wiped the band, while the module still counts it as shown. It is drawn again, or
    // the removal that follows would put a band on the screen instead of taking it off.
    ih_draw_box(view, 10, 10, 80, 70, &image); // the band as the screen has it
    ((CM_BOX*)b->shape)->x2 = 80;
    ((CM_BOX*)b->shape)->y2 = 70;
    ui_illus_set_encomp_rect(b); // finishing the box removes the band
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(b->x2, 81);

    // the selection outline and a drag outline, each drawn twice
    ui_illus_curr_state = ILLUS_SELECT;
    // Modes 0 and 2 draw and leave the shape where it is, which is why the same call a second time
    // meets the same pixels and clears them.
    for (int mode : {0, 2}) {
        ui_illus_obj_outline(b, &image, view, mode ? 4 : 0, mode ? 6 : 0, mode);
        // Makes sure an outline appeared at all; otherwise finding the old pixels again would
        // prove nothing.
        EXPECT_NE(pixels(), before);
        ui_illus_obj_outline(b, &image, view, mode ? 4 : 0, mode ? 6 : 0, mode);
        EXPECT_EQ(pixels(), before) << mode;
    }
    // dragging: the outline follows the cursor, one copy on the screen
    ui_illus_curr_state = ILLUS_DRAGGING;
    image.cm_curr_object = b;
    ui_illus_start_x = 20, ui_illus_start_y = 20;
    // -1 means that no outline is on the screen yet. With any other value the first call would try
    // to remove one and so leave a trace.
    ui_illus_prev_x = -1;
    ui_illus_cur_x = 25, ui_illus_cur_y = 22;
    ui_illus_annotate(view, &image);
    ui_illus_cur_x = 30, ui_illus_cur_y = 35;
    ui_illus_annotate(view, &image);
    // Removes the last outline by drawing it once more where the cursor left it. The offset is
    // start minus cursor, (-10, -15), and being subtracted it lands 10 to the right and 15 down.
    // An outline left from (25, 22) would show in the comparison.
    ui_illus_obj_outline(b, &image, view, 20 - 30, 20 - 35, 0);
    EXPECT_EQ(pixels(), before);
}

TEST_F(Annotations, ResetForgetsTheImageAndFreesItsList) {
    box(1, 2, 3, 4);
    make(COMM_TEXT);
    // The module is made to look busy with this image, so that the checks below show these globals
    // being cleared and not just found empty.
    ui_illus_image = &image;
    ui_illus_view = view;
    ui_illus_prev_x = 12;
    // Both calls are made for their return alone: tracing has to cope with a filled list and with
    // no image.
    ui_illus_pub_obj_slog(&image);
    ui_illus_pub_obj_slog(nullptr);
    // TearDown resets the same image again, so a reset must also accept an image whose list is
    // already gone.
    ui_illus_reset(&image);
    EXPECT_EQ(image.cm_obj_list_head, nullptr);
    EXPECT_EQ(image.cm_obj_list_tail, nullptr);
    EXPECT_EQ(image.cm_curr_object, nullptr);
    EXPECT_EQ(image.cm_changed, 0);
    EXPECT_EQ(ui_illus_image, nullptr);
    EXPECT_EQ(ui_illus_view, nullptr);
    EXPECT_EQ(ui_illus_prev_x, -1);
    ui_illus_reset(nullptr);
}

} // namespace
