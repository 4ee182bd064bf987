// Histology metrics: the synthetic sections of data/make_sections.py
// measured and compared, after every stage, with the independent
// histology_reference.py, and with what they were drawn with (the disc's
// area, the holes, the scale line's corner); then the edge cases on small
// images made here, the failed allocations and the annotations.

#include "spots/hm.h"

#include "core/kx_mem.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "imagefiles/io_head.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "tests/spots/section_fixture.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sf = section_fixture;

namespace {

// The arrays after each stage, as the stage hook saw them.
std::map<std::string, std::vector<long>> s_stages;

void snapshot(int stage) {
    HM_VIEW v;
    hm_view(&v);
    const struct {
        const char* name;
        const int32_t* a;
        int n;
    } arrays[] = {{"row_beg", v.row_beg, v.rows},         {"row_end", v.row_end, v.rows},
                  {"first_row", v.first_row_pix, v.rows}, {"last_row", v.last_row_pix, v.rows},
                  {"col_beg", v.col_beg, v.cols},         {"col_end", v.col_end, v.cols},
                  {"first_col", v.first_col_pix, v.cols}, {"last_col", v.last_col_pix, v.cols}};
    for (const auto& a : arrays)
        s_stages[std::to_string(stage) + " " + a.name].assign(a.a, a.a + a.n);
}

// A hook that also runs a check of the test while the image is loaded.
std::function<void(int)> s_check;
void check_hook(int stage) {
    if (s_check) s_check(stage);
}

// write_tvx: a native 8-bit image of w x h from pixel(x, y).
std::string write_tvx(const TempDir& dir, const std::string& name, int w, int h,
                      const std::function<int(int, int)>& pixel) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b += (char)((v >> (8 * i)) & 0xff);
    };
    put(1, 2);
    put((uint32_t)w, 4);
    put((uint32_t)h, 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b += (char)pixel(x, y);
    const std::string path = dir.file(name + ".tvx");
    write_file(path, b);
    return path;
}

HM_VIEW measure(const std::string& path, int cutoff, IH_IMAGE* image = nullptr) {
    IMG_INFO h{};
    EXPECT_EQ(hm_quant(path.c_str(), &h, image, 0, 1, cutoff, nullptr, nullptr), HM_DONE) << path;
    HM_VIEW v;
    hm_view(&v);
    return v;
}

class Sections : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { test_app(); }
    void TearDown() override { hm_set_stage_hook(nullptr); }
};

// Every stage's edges, the lens bounds and the corner, the in-use map,
// the histogram and the counts equal the reference exactly; the areas
// are the counts times the pixel squared; the counts meet the drawing.
TEST_P(Sections, EqualTheReferenceAtEveryStageAndMeetTheirTruth) {
    const std::string name = GetParam();
    const std::string path = sf::image(name);
    ASSERT_FALSE(path.empty()) << "make_sections.py failed";
    const sf::REFERENCE ref = sf::reference(name, 100);
    ASSERT_TRUE(ref.ok) << "histology_reference.py failed";
    const sf::TRUTH truth = sf::truth(name);

    s_stages.clear();
    hm_set_stage_hook(snapshot);
    IMG_INFO header{};
    long total = -1, white = -1;
    ASSERT_EQ(hm_quant(path.c_str(), &header, nullptr, 1, 5, 100, &total, &white), HM_DONE);
    HM_VIEW v;
    hm_view(&v);

    EXPECT_EQ((std::vector<long>{v.left_top, v.left_bot, v.right_top, v.right_bot, v.top_left,
                                 v.top_right, v.bot_left, v.bot_right}),
              ref.bounds);
    EXPECT_EQ((std::vector<long>{v.found_microscope, v.microscope_col, v.microscope_row}),
              ref.corner);
    int compared = 0;
    for (const auto& [key, want] : ref.arrays) {
        EXPECT_EQ(s_stages[key], want) << "after stage " << key;
        compared++;
    }
    EXPECT_EQ(compared, 12 * 8);
    ASSERT_NE(v.inuse, nullptr);
    EXPECT_TRUE(std::string((const char*)v.inuse, (size_t)v.rows * v.cols) == ref.inuse);
    uint32_t hist[256];
    hm_histarray(hist);
    EXPECT_EQ(std::vector<long>(hist, hist + 256), ref.hist);
    EXPECT_EQ(total, ref.total);
    EXPECT_EQ(white, ref.white);
    long t, w;
    double area, white_area;
    hm_histmetrics(&t, &w, &area, &white_area);
    EXPECT_EQ(t, total);
    EXPECT_NEAR(area, ref.area, 1e-12 * ref.area);
    EXPECT_NEAR(white_area, ref.white_area, 1e-12 * ref.white_area + 1e-300);
    const double pixel = 653595e-9;
    EXPECT_NEAR(area, total * pixel * pixel, 1e-12 * area);
    // the fixed pixel went into the header
    EXPECT_EQ(header.x_resolution, 653595);
    EXPECT_EQ(header.y_resolution, 653595);
    EXPECT_EQ(header.x_scale, -9);
    EXPECT_EQ(header.y_scale, -9);
    EXPECT_EQ(hm_bits(), name == "sect16" ? 16 : 8);
    char got[64];
    hm_imagename(got, sizeof got);
    EXPECT_EQ(std::string(got), name + ".tvx");

    // the truth: both outlines run along the tissue's edge pixels (the
    // first and last tissue pixel of each row and each column), the tissue
    // disc's area within a ring of one pixel, the holes exactly the white
    // pixels, the corner cut only with a line; oval8's row edges move less
    // than a pixel a row, so that a spike limit of a whole average step
    // (0) cut it back into the tissue
    EXPECT_EQ(s_stages["12 row_beg"], truth.row_first);
    EXPECT_EQ(s_stages["12 row_end"], truth.row_last);
    EXPECT_EQ(s_stages["12 col_beg"], truth.col_first);
    EXPECT_EQ(s_stages["12 col_end"], truth.col_last);
    EXPECT_GE(total, truth.disc_below);
    EXPECT_LE(total, truth.disc_above);
    EXPECT_NEAR(total, truth.tissue, 0.01 * truth.tissue);
    EXPECT_EQ(white, truth.holes);
    EXPECT_EQ(v.found_microscope, truth.corner_col >= 0 ? 1 : 0);
    if (truth.corner_col >= 0) {
        EXPECT_EQ(v.microscope_col, truth.corner_col);
        EXPECT_EQ(v.microscope_row, truth.corner_row);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawn, Sections,
                         ::testing::Values("sect8", "sect8_noline", "sect16", "spike8", "edge8",
                                           "oval8", "ragged8"));

// A row's non-black span is searched only when its search span (20 in
// from each end) is wider than 16; a field that touches the left edge
// starts its search at column 0 where the row lies 20 inside the lens
// bounds, else 20 in.
TEST(HistologyEdges, SearchSpansAndTheFieldAtTheImageEdge) {
    test_app();
    TempDir dir;
    const struct {
        int light; // light pixels of row 20 from column 10
        bool searched;
    } spans[] = {{57, false}, {58, true}};
    for (const auto& c : spans) {
        const std::string path =
            write_tvx(dir, "span" + std::to_string(c.light), 120, 40, [&](int x, int y) {
                return y == 20 && x >= 10 && x < 10 + c.light ? 40 : 255;
            });
        // search span light - 41: 16 or 17
        const HM_VIEW v = measure(path, 100);
        EXPECT_EQ(v.first_row_pix[20], c.searched ? 30 : -1) << c.light;
        EXPECT_EQ(v.last_row_pix[20], c.searched ? 9 + c.light - 20 : -1) << c.light;
    }

    const std::string edge = sf::image("edge8");
    ASSERT_FALSE(edge.empty());
    const HM_VIEW v = measure(edge, 100);
    EXPECT_EQ(v.left_top, 99);
    EXPECT_EQ(v.left_bot, 401);
    for (int r = 100; r <= 400; r++)
        EXPECT_EQ(v.first_row_pix[r], r >= 119 && r <= 381 ? 0 : 20) << "row " << r;
}

// The cut-off decides the white pixels alone: 0 counts none, 255 every
// cell pixel of an 8-bit section (its tissue is far below 255); the area
// of a million cell pixels is 0.427186 mm^2.
TEST(HistologyEdges, CutoffsAndTheAreaOfAMillionPixels) {
    test_app();
    const std::string path = sf::image("sect8");
    ASSERT_FALSE(path.empty());
    const struct {
        int cutoff;
        bool all_white;
    } cases[] = {{0, false}, {255, true}};
    for (const auto& c : cases) {
        long total = 0, white = -1;
        IMG_INFO h{};
        ASSERT_EQ(hm_quant(path.c_str(), &h, nullptr, 0, 1, c.cutoff, &total, &white), HM_DONE);
        EXPECT_GT(total, 0);
        EXPECT_EQ(white, c.all_white ? total : 0) << c.cutoff;
        EXPECT_EQ(hm_cutoff(), c.cutoff);
        long t, w;
        double area, white_area;
        hm_histmetrics(&t, &w, &area, &white_area);
        EXPECT_NEAR(area / t * 1e6, 0.427186, 5e-7);
        EXPECT_DOUBLE_EQ(white_area, c.all_white ? area : 0.0);
    }
}

// Nothing is read outside the image: the differences whose far pixel lies
// beyond an edge are 0 even where the next row's first pixels are dark,
// and a last row that turns black at column 5 puts the scale-line column
// outside the image, which means no scale line.
TEST(HistologyEdges, NothingIsReadOutsideTheImage) {
    test_app();
    TempDir dir;
    constexpr int W = 100, H = 80;
    // rows light, but each row's first 6 pixels dark, so a read past a
    // row's end would see the next row's dark start
    const std::string path = write_tvx(dir, "border", W, H, [](int x, int y) {
        if (y == H - 1) return x < 5 ? 40 : 255;
        return x < 6 ? 200 : 40;
    });
    int checked = 0;
    s_check = [&](int stage) {
        if (stage != HM_STAGE_BOUNDS) return;
        checked = 1;
        EXPECT_EQ(hm_horzdiff(1, 10, W - 3), 0);
        EXPECT_EQ(hm_horzdiff(1, 10, W - 6), 0);
        EXPECT_EQ(hm_horzdiff(0, 10, 8), 200 - 40); // inside: read as it is
        EXPECT_EQ(hm_vertdiff(0, 2, 50), 0);
        EXPECT_EQ(hm_vertdiff(1, H - 3, 3), 0);
        EXPECT_EQ(hm_pixel(-1, 0), 0);
        EXPECT_EQ(hm_pixel(W, 0), 0);
        EXPECT_EQ(hm_walk_row(W - 1, 10, 1), W - 1);
    };
    hm_set_stage_hook(check_hook);
    const HM_VIEW v = measure(path, 100);
    hm_set_stage_hook(nullptr);
    s_check = nullptr;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(v.bot_right, 5);
    EXPECT_EQ(v.found_microscope, 0);
}

// The two cleanings keep the run round the middle and cut each outline to
// the other's run; a run that reached the image's edge (-1) cuts nothing.
TEST(HistologyEdges, CleaningKeepsTheMiddleRun) {
    struct CASE {
        std::vector<int32_t> far, near;
        int before, after, count;
        std::vector<int32_t> far_after, near_after;
    };
    const CASE poly[] = {
        // entry 1 ends the run backwards and keeps its valid value; 5 and on go
        {{9, -1, 9, 9, 9, 9, 9},
         {1, 1, 1, 1, 1, -1, 1},
         1,
         5,
         7,
         {-1, -1, 9, 9, 9, -1, -1},
         {-1, 1, 1, 1, 1, -1, -1}},
        // a run from end to end
        {{5, 6, 7}, {1, 2, 3}, -1, -1, 6, {5, 6, 7}, {1, 2, 3}},
        // the middle itself invalid: nothing is left but the middle's valid value
        {{4, 4, -1, 4}, {1, 1, 2, 1}, 2, 2, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}},
    };
    for (const CASE& c : poly) {
        std::vector<int32_t> f = c.far, n = c.near;
        int before, after;
        const int count = hm_clean_poly(f.data(), n.data(), (int)f.size(), &before, &after);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(f, c.far_after);
        EXPECT_EQ(n, c.near_after);
    }
    const struct {
        int lower, upper, count;
        std::vector<int32_t> far_after, near_after;
    } other[] = {
        {10, 40, 4, {30, -1, 20, -1}, {-1, 20, 15, -1}},
        {-1, -1, 6, {30, 40, 20, -1}, {10, 20, 15, -1}}, // runs to both edges
    };
    for (const auto& c : other) {
        std::vector<int32_t> f = {30, 40, 20, -1}, n = {10, 20, 15, -1};
        EXPECT_EQ(hm_clean_otherpoly(4, f.data(), n.data(), c.lower, c.upper), c.count);
        EXPECT_EQ(f, c.far_after);
        EXPECT_EQ(n, c.near_after);
    }
}

// count_type: the image's annotations of type (and colour, unless -1).
int count_type(const IH_IMAGE* image, int type, int color = -1) {
    int n = 0;
    for (const CM_OBJ* o = image->cm_obj_list_head ? image->cm_obj_list_head->next : nullptr; o;
         o = o->next)
        n += o->type == type && (color < 0 || o->color == color);
    return n;
}

const CM_OBJ* find_type(const IH_IMAGE* image, int type, int color) {
    for (const CM_OBJ* o = image->cm_obj_list_head ? image->cm_obj_list_head->next : nullptr; o;
         o = o->next)
        if (o->type == type && o->color == color) return o;
    return nullptr;
}

// A measurement repeated on the same image replaces its two outlines and
// leaves the user's own closed polygon; the red outline is the row edges
// top down on the left, then bottom up on the right, the blue one the
// column edges.
TEST(HistologyAnnotations, ARepeatReplacesTheTwoOutlinesOnly) {
    test_app();
    const std::string path = sf::image("sect8");
    ASSERT_FALSE(path.empty());
    IH_IMAGE image{};
    CM_OBJ* user = ui_illus_pub_obj_create(&image, COMM_POLY_CLOSED, 0, 0, 10, 10);
    ASSERT_NE(user, nullptr);
    for (int k = 0; k < 2; k++)
        measure(path, 100, &image);
    EXPECT_EQ(count_type(&image, COMM_POLY_HISTO), 2);
    EXPECT_EQ(count_type(&image, COMM_POLY_HISTO, 0), 1);
    EXPECT_EQ(count_type(&image, COMM_POLY_HISTO, 3), 1);
    EXPECT_EQ(count_type(&image, COMM_POLY_CLOSED), 1);

    HM_VIEW v;
    hm_view(&v);
    struct OUTLINE {
        int color, n;
        const int32_t *near_edges, *far_edges;
        bool rows;
    } outlines[] = {{0, v.rows, v.row_beg, v.row_end, true},
                    {3, v.cols, v.col_beg, v.col_end, false}};
    for (const OUTLINE& o : outlines) {
        std::vector<ND_POINT> want;
        for (int j = 0; j < o.n; j++)
            if (o.near_edges[j] != -1)
                want.push_back(o.rows ? ND_POINT{o.near_edges[j], j}
                                      : ND_POINT{j, o.near_edges[j]});
        for (int j = o.n - 1; j >= 0; j--)
            if (o.far_edges[j] != -1)
                want.push_back(o.rows ? ND_POINT{o.far_edges[j], j} : ND_POINT{j, o.far_edges[j]});
        const CM_OBJ* obj = find_type(&image, COMM_POLY_HISTO, o.color);
        ASSERT_NE(obj, nullptr);
        const auto* poly = (const CM_POLY*)obj->shape;
        ASSERT_EQ(poly->count, (int)want.size());
        EXPECT_EQ(poly->is_open, 0);
        for (int i = 0; i < poly->count; i++) {
            EXPECT_EQ(poly->points[i].x, want[(size_t)i].x) << i;
            EXPECT_EQ(poly->points[i].y, want[(size_t)i].y) << i;
        }
    }
    ui_illus_reset(&image);
}

// Whatever allocation fails, the measurement ends with its code and the
// histogram window still reads the last results; once nothing fails the
// new results replace them.
TEST(HistologyAnnotations, AFailedAllocationKeepsTheLastResults) {
    test_app();
    const std::string first = sf::image("sect8"), second = sf::image("sect16");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    measure(first, 100);
    uint32_t hist[256];
    hm_histarray(hist);
    const std::vector<uint32_t> kept(hist, hist + 256);
    long total, white;
    double area, white_area;
    hm_histmetrics(&total, &white, &area, &white_area);
    std::vector<int> codes;
    mh_set_suppress(1, 0); // the out-of-memory box
    for (int n = 0; n < 60; n++) {
        IMG_INFO h{};
        ndcore_fail_alloc_after(n);
        const int r = hm_quant(second.c_str(), &h, nullptr, 0, 1, 50, nullptr, nullptr);
        ndcore_fail_alloc_after(-1);
        if (r == HM_DONE) break;
        codes.push_back(r);
        hm_histarray(hist);
        EXPECT_TRUE(std::vector<uint32_t>(hist, hist + 256) == kept) << "failure " << n;
        long t, w;
        double a, wa;
        hm_histmetrics(&t, &w, &a, &wa);
        EXPECT_EQ(t, total);
        EXPECT_EQ(w, white);
        EXPECT_EQ(a, area);
        EXPECT_EQ(hm_bits(), 8);
        EXPECT_EQ(hm_cutoff(), 100);
        char name[64];
        hm_imagename(name, sizeof name);
        EXPECT_STREQ(name, "sect8.tvx");
    }
    // the image, the histogram or the map (-1), then the edge arrays (1)
    EXPECT_NE(std::find(codes.begin(), codes.end(), HM_NO_IMAGE), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), HM_NO_EDGES), codes.end());
    mh_set_suppress(0, 0);
    EXPECT_EQ(hm_bits(), 16);
    EXPECT_EQ(hm_cutoff(), 50);
}

} // namespace
