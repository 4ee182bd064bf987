// Embryos picked and destination wells judged in the main window of a
// zebrafish installation, on the drawn images of data/make_embryos.py: the
// dish drawn as one plate and its embryos found (survivors, heads, body
// points, tails, the one pick, the painted tails); the analysis saved,
// closed and opened again; embryos of known size measured in mm^2, their
// ratios and the report's "% Area" in the same unit, before and after the
// Filter panel; the average size over the embryos that passed the filter;
// an analysis saved with the sizes in pixels opened in mm^2; then the nine
// wells of the picking plate found and the wells' own road taken by Find.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/zo_argv.h"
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
#include "spots/fish.h"
#include "spots/fish_screen.h"
#include "spots/fish_shape.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "tests/display/draw_record.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/mainwin/ui/resolution_steps.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = TARVEX_SOURCE_DIR "/tests/spots/data/make_embryos.py";

inline TempDir* s_images = nullptr;

// Drawn: one embryo of the truth: its head, the point 19 pixels along its
// body, its tail direction and whether it is meant to survive.
struct Drawn {
    double x, y, body_x, body_y, angle;
    int survives, bent;
};

// drawn_embryos: the embryos of a truth file, and the head of the survivor
// whose nearest other drawn head lies farthest away.
std::vector<Drawn> drawn_embryos(const std::string& json, std::array<double, 2>* loneliest) {
    std::string out;
    const std::string script =
        "import json,math,sys; f=json.load(open(sys.argv[1])); E=f['embryos']\n"
        "for e in E: b=e['line'][min(len(e['line'])-1,76)]; print('e %r %r %r %r %r %d %d' % "
        "(e['x'], e['y'], b[0], b[1], e['angle'], e['survives'], e['bend'] != 0))\n"
        "iso=lambda e: min(math.hypot(e['x']-o['x'], e['y']-o['y']) for o in E if o is not e)\n"
        "s=max((e for e in E if e['survives']), key=iso); print('lone %r %r' % (s['x'], s['y']))\n";
    const std::string py = s_images->file("truth.py");
    write_file(py, script);
    EXPECT_EQ(run_command("/usr/bin/python3 '" + py + "' '" + json + "'", &out), 0);
    std::vector<Drawn> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::string kind;
        w >> kind;
        if (kind == "e") {
            Drawn d{};
            w >> d.x >> d.y >> d.body_x >> d.body_y >> d.angle >> d.survives >> d.bent;
            v.push_back(d);
        } else if (kind == "lone") {
            w >> (*loneliest)[0] >> (*loneliest)[1];
        }
    }
    return v;
}

double angle_diff(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Kept: what an analysis file keeps of a colony.
struct Kept {
    int32_t x, y;
    uint32_t flags, embryo_a, embryo_b;
    std::vector<int32_t> outline;
    bool operator==(const Kept&) const = default;
};

std::vector<std::string> object_lines(const std::string& zo) {
    std::string out;
    run_command("/usr/bin/python3 '" TARVEX_SOURCE_DIR
                "/tests/imagefiles/container_check.py' --objects '" +
                    zo + "'",
                &out);
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("colony ", 0) == 0) v.push_back(l);
    std::sort(v.begin(), v.end());
    return v;
}

class ZebrafishWindow : public MainWindow {
  protected:
    static void SetUpTestSuite() {
        s_images = new TempDir;
        ASSERT_EQ(run_command("/usr/bin/python3 '" + kData + "' '" + s_images->path() +
                                  "' dish sizes wells > /dev/null",
                              nullptr),
                  0);
    }
    static void TearDownTestSuite() {
        delete s_images;
        s_images = nullptr;
    }
    void SetUp() override {
        open(SM_COLONY, 0, 0, 1);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        info->filt_prefs[3].too_close = 60;
    }
    void TearDown() override {
        EXPECT_EQ(ndtest_pending(), 0);
        zo_close_all_panels();
        close_image();
        MainWindow::TearDown();
    }
    void close_image() { unload_unsaved(); }
    void open_image(const std::string& name) {
        close_image();
        ndtest_answer_files({s_images->file(name + ".tvx")});
        ndtest_menu(win, ZO_CMD_OPEN);
        ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
        ASSERT_EQ(info->analysis_mode, ZO_COLONIES);
        mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
        ND_POINT o{0, 0};
        ndtkit_sarea_set_origin(area, &o);
        info->selection_mode = ZO_SEL_OBJECTS;
        ndtest_clear_alerts();
    }
    // find: Find with the panel set to the embryo settings (the filter
    // width as given), OK.
    void find(int filter_width = 3) {
        ndtest_answer_modal([filter_width](ND_WIDGET w) {
            const std::pair<int, int> sliders[] = {{3, filter_width}, {6, 6}, {10, 6}, {14, 20}};
            for (auto [child, value] : sliders)
                ndtkit_slider_set_value(ndres_child(w, child), value);
            ndtest_press_child(w, 0);
        });
        ndtest_menu(win, ZO_CMD_FIND);
    }
    std::vector<SPOT*> colonies() const { return bin_list(info->colonies); }
    static std::vector<SPOT*> bin_list(SPB_BIN* bin) {
        std::vector<SPOT*> v;
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (bin && spb_next_bin(bin, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next)
                v.push_back(s);
        return v;
    }
    std::vector<SPOT_REGION*> plates() const {
        std::vector<SPOT_REGION*> v;
        for (SPOT_REGION* r = info->regions ? info->regions->next : nullptr; r; r = r->next)
            v.push_back(r);
        return v;
    }
    std::map<std::pair<int, int>, Kept> kept() const {
        std::map<std::pair<int, int>, Kept> m;
        for (const SPOT* s : colonies()) {
            Kept k{s->x, s->y, s->flags, s->embryo_a, s->embryo_b, {}};
            for (int p = 0; p < 36; p++) {
                k.outline.push_back(s->bnd_x[p]);
                k.outline.push_back(s->bnd_y[p]);
            }
            m[{s->x, s->y}] = k;
        }
        return m;
    }

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

bool is_deleted(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

// The dish of eight embryos (three well apart, two too close, one faint,
// one in the exclusion ring, one bent) drawn as one plate and found: the
// survivors with their heads, body points and tails where drawn, the
// loneliest one picked, every tail painted from its body point to the
// tail end; saved, closed and opened again, the embryos and the pick come
// back.
TEST_F(ZebrafishWindow, EmbryosFoundPickedPaintedAndKept) {
    fish_reset_darkest();
    open_image("dish");
    std::array<double, 2> lone{};
    const std::vector<Drawn> drawn = drawn_embryos(s_images->file("dish.json"), &lone);
    ASSERT_EQ(drawn.size(), 8u);
    // the dish as one plate: a circle dragged across its diameter
    ndtest_answer_modal([](ND_WIDGET w) {
        ndtest_press(ndres_child(ndres_child(w, 3), 0));
        ndtest_press_child(w, 1);
    });
    ndtest_menu(win, ZO_CMD_DEFINE);
    ASSERT_EQ(zo_get_state(), DEFINING_REGION);
    ndtest_drag(area, {{50, 350}, {350, 350}, {650, 350}}, 1, 0);
    ND_WIDGET block = ndtest_find_window("col_block", "col_block_win");
    ASSERT_NE(block, nullptr);
    ndtest_press_child(block, 5);
    ASSERT_EQ(plates().size(), 1u);
    SPOT_REGION* dish = plates()[0];
    EXPECT_EQ(dish->x_loc, 350);
    EXPECT_EQ(dish->y_loc, 350);
    EXPECT_EQ(dish->radius, 300);
    info->selection_mode = ZO_SEL_PLATES;
    ndtest_click(area, {350, 350}, 1, 0);
    ASSERT_TRUE(dish->f & COL_PLATE_SELECTED);
    info->selection_mode = ZO_SEL_OBJECTS;

    find();
    const int survivors =
        (int)std::count_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.survives; });
    EXPECT_EQ(dish->num_spots, survivors);
    int passing = -1;
    EXPECT_EQ(zo_colony_counts(info->colonies, &passing, nullptr), survivors);
    EXPECT_EQ(passing, survivors);
    int picked = 0;
    std::vector<SPOT*> heads;
    for (SPOT* s : colonies()) {
        SPOT* at = nullptr;
        EXPECT_EQ(spb_find_spot(info->colonies, &at, s->x, s->y, nullptr), SPB_DONE);
        if (is_deleted(s)) {
            EXPECT_TRUE(s->flags2 & FILT_FILTERED) << s->x << "," << s->y;
            EXPECT_FALSE(s->flags2 & FILT_SELECTED);
            continue;
        }
        heads.push_back(s);
        const Drawn* d = nullptr;
        for (const Drawn& e : drawn)
            if (std::hypot(s->x - e.x, s->y - e.y) <= 3.0) d = &e;
        ASSERT_NE(d, nullptr) << "kept head at " << s->x << "," << s->y << " on no drawn head";
        EXPECT_TRUE(d->survives);
        EXPECT_TRUE(s->flags & FILT_EMBRYO_HEAD);
        if (!d->bent) {
            // the body point: 19 pixels from the found head along the drawn
            // body; a ray sample's pixel, so within 2.3 pixels on diagonal
            // bodies (see embryo_reference.py)
            const double a = d->angle * M_PI / 180;
            EXPECT_LE(std::hypot(fish_body_x(s) - (s->x + 19 * std::cos(a)),
                                 fish_body_y(s) - (s->y - 19 * std::sin(a))),
                      2.3)
                << s->x << "," << s->y;
            EXPECT_LE(angle_diff(5.0 * ((s->embryo_a >> 16) & 0xFF), d->angle), 5.0);
        }
        if (s->flags2 & FILT_SELECTED) {
            picked++;
            EXPECT_LE(std::hypot(s->x - lone[0], s->y - lone[1]), 3.0) << "the loneliest is picked";
        }
    }
    EXPECT_EQ(picked, 1);
    ASSERT_EQ((int)heads.size(), survivors);
    // the embryos kept are numbered from 1, as colonies are
    std::vector<int> numbers;
    for (const SPOT* s : heads)
        numbers.push_back(s->number);
    std::sort(numbers.begin(), numbers.end());
    for (int k = 0; k < survivors; k++)
        EXPECT_EQ(numbers[(size_t)k], k + 1);
    // finding again asks about the embryos it would replace; No keeps them
    ndtest_clear_alerts();
    ndtest_answer_alert(MH_NO);
    ndtest_menu(win, ZO_CMD_FIND);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text.rfind("Embryos have been found on the selected plates", 0),
              0u)
        << ndtest_alerts()[0].text;
    EXPECT_EQ(ndtest_alerts()[0].text.find("olon"), std::string::npos);
    EXPECT_EQ(dish->num_spots, survivors);

    // every kept embryo's tail painted from its body point to the tail end
    std::vector<std::string> painted;
    {
        DrawRecorder rec;
        zo_redraw_img();
        const auto lines = rec.lines(false, false);
        painted = lines;
        for (const SPOT* s : heads) {
            int32_t dx = 0, dy = 0;
            ASSERT_EQ(fish_tailend(1, (int)((s->embryo_a >> 16) & 0xFF), &dx, &dy), 1);
            const int bx = fish_body_x(s), by = fish_body_y(s);
            const std::string want = "line " + std::to_string(bx) + " " + std::to_string(by) + " " +
                                     std::to_string(bx + dx) + " " + std::to_string(by + dy);
            EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return l.rfind(want, 0) == 0; }),
                      lines.end())
                << want;
        }
    }

    // saved, closed and opened again: the embryos as they were
    const auto before = kept();
    ndtest_menu(win, ZO_CMD_SAVE);
    const std::string zo = s_images->file("dish.zo");
    ASSERT_TRUE(std::filesystem::is_regular_file(zo));
    const std::vector<std::string> on_disk = object_lines(zo);
    std::vector<std::string> expected;
    for (const SPOT* s : colonies()) {
        char l[96];
        std::snprintf(l, sizeof l, "colony %d %d %d %x", s->number, s->x, s->y, s->flags);
        expected.push_back(l);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on_disk, expected);
    close_image();
    open_image("dish");
    EXPECT_EQ(kept(), before);
    ASSERT_EQ(plates().size(), 1u);
    EXPECT_EQ(plates()[0]->num_spots, survivors);
    // the pick is kept: the same embryo, painted as it was (in the
    // selection's colour)
    int picked_again = 0;
    for (const SPOT* s : colonies())
        if (s->flags2 & FILT_SELECTED) {
            picked_again++;
            EXPECT_LE(std::hypot(s->x - lone[0], s->y - lone[1]), 3.0) << "the loneliest is picked";
        }
    EXPECT_EQ(picked_again, 1);
    DrawRecorder rec;
    zo_redraw_img();
    EXPECT_EQ(rec.lines(false, false), painted);
}

// SizesTruth: the drawn dish of embryos of four head sizes: the pixel's
// width and height in mm, the dish, and each embryo's head centre and the
// drawn area of its head and eyes, in pixels.
struct SizesTruth {
    double mm_x = 0, mm_y = 0;
    int plate_x = 0, plate_y = 0, plate_r = 0;
    struct Head {
        double x, y, area;
    };
    std::vector<Head> heads;
};

SizesTruth sizes_truth(const std::string& json) {
    std::string out;
    const std::string script =
        "import json,sys; f=json.load(open(sys.argv[1])); p=f['plate']\n"
        "print('mm %r %r' % tuple(f['pixel_mm'])); print('plate %d %d %d' % (p['x'], p['y'], "
        "p['radius']))\n"
        "for e in f['embryos']: print('head %r %r %r' % (e['x'], e['y'], e['head_area']))\n";
    const std::string py = s_images->file("sizes_truth.py");
    write_file(py, script);
    EXPECT_EQ(run_command("/usr/bin/python3 '" + py + "' '" + json + "'", &out), 0);
    SizesTruth t;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::string kind;
        w >> kind;
        if (kind == "mm") w >> t.mm_x >> t.mm_y;
        if (kind == "plate") w >> t.plate_x >> t.plate_y >> t.plate_r;
        if (kind == "head") {
            SizesTruth::Head h{};
            w >> h.x >> h.y >> h.area;
            t.heads.push_back(h);
        }
    }
    return t;
}

// header_value: the number after "name: " at the start of a line of a
// report's text, NAN when there is no such line.
double header_value(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + ": ");
    return at == std::string::npos ? NAN : std::atof(text.c_str() + at + name.size() + 3);
}

// Row: one row of a colony text report.
struct Row {
    int number;
    double area, ratio;
};

// report_rows: the rows under the title rule of a colony text report.
std::vector<Row> report_rows(const std::string& text) {
    std::vector<Row> v;
    const size_t rule = text.find("=====");
    if (rule == std::string::npos) return v;
    std::istringstream rows(text.substr(rule));
    for (std::string row; std::getline(rows, row);) {
        std::istringstream cells(row);
        Row r{};
        double x, y, intensity, bkgd;
        if (cells >> r.number >> x >> y >> intensity >> bkgd >> r.area >> r.ratio) v.push_back(r);
    }
    return v;
}

// after_comments: a report's text from its first count on, without the
// date and time, to compare.
std::string after_comments(const std::string& text) {
    const size_t at = text.find("Number of embryos");
    return at == std::string::npos ? text : text.substr(at);
}

// EmbryoSizes: the dish of four embryos with heads of radius 4.5 to 6
// pixels (eyes of the head's level), tails along the diagonals, drawn at
// 0.042 x 0.085 mm a pixel, drawn as one plate and found with a filter
// width a little above the heads' radius, so that the finder's candidate
// is the head and eyes as drawn.
class EmbryoSizes : public ZebrafishWindow {
  protected:
    // find_sizes: the dish opened under name (a copy of "sizes" for any
    // other name, so that an analysis saved there meets no other test),
    // drawn, selected and found.
    void find_sizes(const std::string& name = "sizes") {
        fish_reset_darkest();
        if (name != "sizes")
            for (const std::string ext : {".tvx", ".tvi"})
                std::filesystem::copy_file(s_images->file("sizes" + ext),
                                           s_images->file(name + ext),
                                           std::filesystem::copy_options::overwrite_existing);
        open_image(name);
        truth = sizes_truth(s_images->file("sizes.json"));
        ASSERT_EQ(truth.heads.size(), 4u);
        ndtest_answer_modal([](ND_WIDGET w) {
            ndtest_press(ndres_child(ndres_child(w, 3), 0));
            ndtest_press_child(w, 1);
        });
        ndtest_menu(win, ZO_CMD_DEFINE);
        ndtest_drag(area,
                    {{truth.plate_x - truth.plate_r, truth.plate_y},
                     {truth.plate_x + truth.plate_r, truth.plate_y}},
                    1, 0);
        ndtest_press_child(ndtest_find_window("col_block", "col_block_win"), 5);
        ASSERT_EQ(plates().size(), 1u);
        dish = plates()[0];
        ASSERT_EQ(dish->radius, truth.plate_r);
        info->selection_mode = ZO_SEL_PLATES;
        ndtest_click(area, {truth.plate_x, truth.plate_y}, 1, 0);
        info->selection_mode = ZO_SEL_OBJECTS;
        find(7);
        ASSERT_EQ(dish->num_spots, 4);
    }
    // head_of: the drawn head an embryo lies on, null for none.
    const SizesTruth::Head* head_of(const SPOT* s) const {
        for (const SizesTruth::Head& d : truth.heads)
            if (std::hypot(s->x - d.x, s->y - d.y) <= 6.0) return &d;
        return nullptr;
    }
    // text_report: the text of Report > Text; its window closed.
    std::string text_report() { return ::text_report(win); }
    double pixel_area() const { return truth.mm_x * truth.mm_y; }
    double plate_area() const { return M_PI * truth.plate_r * truth.plate_r * pixel_area(); }

    SizesTruth truth;
    SPOT_REGION* dish = nullptr;
};

// Every embryo's area in mm^2 is its drawn area, its area to pi R^2 ratio
// is taken in the same unit from its extents, and the report's plate area
// and "% Area" are in that unit too; the ratio is there from the find on,
// and opening the Filter panel changes none of it.
TEST_F(EmbryoSizes, EmbryoSizesAreInSquareMillimetres) {
    ASSERT_NO_FATAL_FAILURE(find_sizes());
    double drawn_sum = 0, found_sum = 0;
    std::map<int, double> areas, ratios; // by embryo number
    for (const SPOT* s : colonies()) {
        if (is_deleted(s)) continue;
        const SizesTruth::Head* h = head_of(s);
        ASSERT_NE(h, nullptr) << "embryo at " << s->x << "," << s->y << " on no drawn head";
        SCOPED_TRACE(h->area);
        EXPECT_NEAR(s->area, h->area * pixel_area(), 0.03 * h->area * pixel_area());
        const double ellipse =
            M_PI * (s->width / 2.0 * truth.mm_x) * (s->height / 2.0 * truth.mm_y);
        EXPECT_NEAR(s->ii, s->area / ellipse, 1e-9);
        EXPECT_GT(s->ii, 0.0);
        EXPECT_LT(s->ii, 1.3);
        drawn_sum += h->area * pixel_area();
        found_sum += s->area;
        areas[s->number] = s->area;
        ratios[s->number] = s->ii;
    }
    ASSERT_EQ(ratios.size(), 4u);

    // report: the plate's area and the embryos' share of it in mm^2, each
    // row's area and ratio the embryo's; the part after the comments, to
    // compare
    auto report = [&]() {
        const std::string text = text_report();
        EXPECT_NEAR(header_value(text, "Area"), plate_area(), 0.005);
        const double share = header_value(text, "% Area");
        EXPECT_NEAR(share, 100 * found_sum / plate_area(), 0.005);
        EXPECT_NEAR(share, 100 * drawn_sum / plate_area(),
                    0.03 * 100 * drawn_sum / plate_area() + 0.005);
        EXPECT_NEAR(header_value(text, "Avg. Embryo Size"), found_sum / 4, 0.005);
        const std::vector<Row> rows = report_rows(text);
        for (const Row& r : rows) {
            EXPECT_NEAR(r.area, areas[r.number], 0.005) << r.number;
            EXPECT_NEAR(r.ratio, ratios[r.number], 0.0005) << r.number;
        }
        EXPECT_EQ(rows.size(), 4u);
        return after_comments(text);
    };
    const std::string before = report();

    // the Filter panel opened and cancelled: nothing to recompute
    ndtest_answer_modal([](ND_WIDGET w) { ndtest_press_child(w, 1); });
    ndtest_menu(win, ZO_CMD_FILTER);
    for (const SPOT* s : colonies()) {
        if (is_deleted(s)) continue;
        EXPECT_EQ(s->ii, ratios[s->number]) << s->number;
    }
    EXPECT_EQ(report(), before);
}

// Two of the four embryos filtered out by an area minimum: "Avg. Embryo
// Size" is the mean area of the two reported, as the rows show them and as
// drawn, while "% Area" still counts all four.
TEST_F(EmbryoSizes, TheAverageSizeIsOverTheEmbryosThatPassed) {
    ASSERT_NO_FATAL_FAILURE(find_sizes());
    std::vector<double> found;
    double found_sum = 0;
    for (const SPOT* s : colonies())
        if (!is_deleted(s)) {
            found.push_back(s->area);
            found_sum += s->area;
        }
    ASSERT_EQ(found.size(), 4u);
    std::sort(found.begin(), found.end());
    char min_text[64];
    std::snprintf(min_text, sizeof min_text, "%.9f", (found[1] + found[2]) / 2);
    ndtest_answer_modal([&](ND_WIDGET w) {
        ndtest_press_child(w, 5); // area on
        ndtest_type(ndres_child(ndres_child(w, 6), 4), min_text);
        ndtest_press_child(w, 2); // Apply
        ndtest_press_child(w, 0); // OK
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    double passed_sum = 0, drawn_sum = 0;
    int passed = 0;
    for (const SPOT* s : colonies())
        if (!is_deleted(s) && !(s->flags2 & FILT_FILTERED)) {
            const SizesTruth::Head* h = head_of(s);
            ASSERT_NE(h, nullptr);
            passed_sum += s->area;
            drawn_sum += h->area * pixel_area();
            passed++;
        }
    ASSERT_EQ(passed, 2);

    const std::string text = text_report();
    EXPECT_EQ(header_value(text, "# of Embryos after Filters"), 2.0) << text;
    const std::vector<Row> rows = report_rows(text);
    ASSERT_EQ(rows.size(), 2u) << text;
    const double average = header_value(text, "Avg. Embryo Size");
    EXPECT_NEAR(average, (rows[0].area + rows[1].area) / 2, 0.01) << text;
    EXPECT_NEAR(average, passed_sum / 2, 0.005) << text;
    EXPECT_NEAR(average, drawn_sum / 2, 0.03 * drawn_sum / 2 + 0.005) << text;
    EXPECT_NEAR(header_value(text, "% Area"), 100 * found_sum / plate_area(), 0.005) << text;
}

// The dish found at 0.042 x 0.085 mm a pixel, two of its four embryos
// filtered out by an area minimum (the maximum 100 mm^2), then given 150 dpi: the report (each
// embryo's area and ratio, the plate's area, "% Area", the average and the
// count after the filter, whose minimum all four now pass) is that of the
// dish found anew at 150 dpi and filtered with the same minimum.
TEST_F(EmbryoSizes, AResolutionAfterFindingGivesTheSizesOfANewFind) {
    ASSERT_NO_FATAL_FAILURE(find_sizes("rescaled"));
    std::vector<double> found;
    for (const SPOT* s : colonies())
        if (!is_deleted(s)) found.push_back(s->area);
    ASSERT_EQ(found.size(), 4u);
    std::sort(found.begin(), found.end());
    char min_text[64];
    std::snprintf(min_text, sizeof min_text, "%.3f", (found[1] + found[2]) / 2);
    auto filter = [&](const char* min) {
        ndtest_answer_modal([min](ND_WIDGET w) {
            if (min) {
                ndtest_press_child(w, 5); // area on
                ndtest_type(ndres_child(ndres_child(w, 6), 4), min);
                ndtest_type(ndres_child(ndres_child(w, 6), 5), "100");
            }
            ndtest_press_child(w, 0); // OK
        });
        ndtest_menu(win, ZO_CMD_FILTER);
    };
    filter(min_text);
    ASSERT_EQ(header_value(text_report(), "# of Embryos after Filters"), 2.0);

    give_resolution(win, MH_YES, "150");
    ASSERT_EQ(info->img_info->x_resolution, 169333);
    const std::string rescaled = text_report();
    EXPECT_EQ(header_value(rescaled, "# of Embryos after Filters"), 4.0) << rescaled;

    fish_reset_darkest();
    ndtest_answer_alert(MH_YES); // the embryos are found anew
    find(7);
    filter(nullptr);
    EXPECT_EQ(after_comments(rescaled), after_comments(text_report()));
}

// An embryo analysis as a build before embryo sizes were kept in mm^2 saved
// it (the same layout: areas in pixels, each ratio over its pixel area as
// the statistics took it, the plate's area and ratio limits set against
// them), opened: the report is the one of the dish found anew, every size
// and limit the same in mm^2; saved and opened again, still.
TEST_F(EmbryoSizes, AnOlderAnalysisInPixelsOpensInSquareMillimetres) {
    ASSERT_NO_FATAL_FAILURE(find_sizes("older"));
    dish->min_area = 0.25;
    dish->max_area = 0.75;
    dish->min_ii = 0.5;
    dish->max_ii = -1; // no limit
    const std::string fresh = text_report();
    std::map<std::pair<int, int>, std::pair<double, double>> sizes; // by centre
    for (const SPOT* s : colonies())
        sizes[{s->x, s->y}] = {s->area, s->ii};

    const double pixel = pixel_area();
    for (SPOT* s : colonies()) {
        s->area = std::round(s->area / pixel);
        s->ii = s->area / (M_PI * s->width / 2.0 * truth.mm_x * s->height / 2.0 * truth.mm_y);
    }
    dish->min_area /= pixel;
    dish->max_area /= pixel;
    dish->min_ii /= pixel;
    info->colony_hdr->res_a = 0; // a word the older build left 0
    ndtest_menu(win, ZO_CMD_SAVE);
    for (int opening = 0; opening < 2; opening++) {
        SCOPED_TRACE(opening);
        close_image();
        open_image("older");
        ASSERT_EQ(plates().size(), 1u);
        dish = plates()[0];
        EXPECT_EQ(after_comments(text_report()), after_comments(fresh));
        ASSERT_EQ(colonies().size(), sizes.size());
        for (const SPOT* s : colonies()) {
            SCOPED_TRACE(testing::Message() << s->x << "," << s->y);
            const std::pair<double, double> found = sizes[{s->x, s->y}];
            EXPECT_DOUBLE_EQ(s->area, found.first);
            EXPECT_DOUBLE_EQ(s->ii, found.second);
        }
        EXPECT_DOUBLE_EQ(dish->min_area, 0.25);
        EXPECT_DOUBLE_EQ(dish->max_area, 0.75);
        EXPECT_DOUBLE_EQ(dish->min_ii, 0.5);
        EXPECT_EQ(dish->max_ii, -1.0);
        ndtest_menu(win, ZO_CMD_SAVE);
    }
}

// The nine wells of the picking plate, shifted by (10, -5): named 1001 to
// 1009 at the shifted grid, selected exactly where filled; Find then takes
// the wells' road: each well's count its decision, no colony left.
TEST_F(ZebrafishWindow, DestinationWellsFoundAndJudged) {
    open_image("wells");
    ndtest_menu(win, ZO_CMD_DEST_WELLS);
    char status[256] = "?";
    ndtkit_widget_text(zo_get_status_line(), status, sizeof status);
    EXPECT_STREQ(status, ""); // the image's reading is over
    const std::vector<SPOT_REGION*> wells = plates();
    ASSERT_EQ(wells.size(), 9u);
    const int filled[9] = {1, 0, 1, 0, 0, 1, 1, 1, 0};
    for (const SPOT_REGION* w : wells) {
        const int k = std::atoi(w->name) - 1001;
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 9);
        SCOPED_TRACE(w->name);
        const int nominal_x[3] = {340, 512, 686}, nominal_y[3] = {212, 384, 556};
        EXPECT_EQ(w->x_loc, nominal_x[k % 3] + 10);
        EXPECT_EQ(w->y_loc, nominal_y[k / 3] - 5);
        EXPECT_EQ(w->radius, 55);
        EXPECT_EQ((int)(w->f & COL_PLATE_SELECTED), filled[k]);
    }
    // the wells holding single pixels hold no colony, each told
    for (int k = 0; k < 3; k++)
        ndtest_answer_alert(MH_OK);
    find();
    EXPECT_EQ(ndtest_alerts().size(), 3u);
    for (const SPOT_REGION* w : plates()) {
        SCOPED_TRACE(w->name);
        EXPECT_EQ(w->num_spots, filled[std::atoi(w->name) - 1001]);
    }
    EXPECT_TRUE(colonies().empty()) << "the wells' road leaves no colony";
}

} // namespace
