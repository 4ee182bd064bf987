// The colony count a technician does by hand, end to end in the main
// window through the test driver, on the 3 x 2 rack of make_plates.py in
// 8 and 16 bits: the rack laid out as a block, the layout saved, read back
// by Python's csv and put on the next image, the colonies found and
// compared with the independent reference (colony_reference.py) plate by
// plate, one added, one deleted, two named, the colonies filtered through
// the Filter panel against the reference's brute-force filter, the
// report's average size over those that passed, and the analysis saved
// and reopened. Then the same Filter panel over the spots
// of a 2-D gel.

#include "core/zo_msg.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "tests/spots/spot_image.h"
#include "tests/spots/ui/colony_window.h"
#include "tests/spots/ui/gel2d_fixture.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kReference = TARVEX_SOURCE_DIR "/tests/spots/colony_reference.py";

// The filter panel's children the road uses.
enum {
    FI_OK = 0,
    FI_CANCEL = 1,
    FI_APPLY = 2,
    FI_RESULT = 4,
    FI_AREA_USE = 5,
    FI_AREA = 6,
    FI_CLOSE_USE = 16,
    FI_CLOSE = 17
};
enum { G_MIN = 4, G_MAX = 5 };

std::string text_of(ND_WIDGET w) {
    char t[256] = "";
    ndtkit_text_get(w, t, sizeof t);
    return t;
}

std::vector<std::pair<uint32_t, uint32_t>> marks(SPB_BIN* bin) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const SPOT* o : bin_spots(bin))
        v.push_back({o->flags, o->flags2});
    return v;
}

// A filter pass as the reference's "set" line takes it.
struct Pass {
    int which;
    double min, max;
    int exclude;
};

// brute_force: the numbers of the objects of bin that pass every pass, by
// the reference's pair-by-pair filter.
std::set<int> brute_force(const TempDir& dir, SPB_BIN* bin, const std::vector<Pass>& passes,
                          const IMG_INFO* img) {
    std::string text;
    char line[256];
    for (const Pass& p : passes) {
        std::snprintf(line, sizeof line, "set %d %.17g %.17g %d 0 1 1 %d %d\n", p.which, p.min,
                      p.max, p.exclude, img->width, img->height);
        text += line;
    }
    for (const SPOT* s : bin_spots(bin)) {
        std::snprintf(line, sizeof line, "obj %d %d %d %.17g 0 0 %d\n", s->number, s->x, s->y,
                      s->area, (s->flags & FILT_ADD_DEL) == FILT_DELETED ? 1 : 0);
        text += line;
    }
    const std::string in = dir.file("objects.txt"), out = dir.file("passed.txt");
    write_file(in, text);
    EXPECT_EQ(
        std::system(
            ("/usr/bin/python3 '" + kReference + "' filter '" + in + "' > '" + out + "'").c_str()),
        0);
    std::set<int> pass;
    std::istringstream res(read_file(out));
    for (std::string w; res >> w;) {
        int n;
        res >> n;
        if (w == "pass") pass.insert(n);
    }
    return pass;
}

// middle_area: a limit between the k-th and the next smallest area.
double middle_area(SPB_BIN* bin, size_t k) {
    std::vector<double> a;
    for (const SPOT* o : bin_spots(bin))
        a.push_back(o->area);
    std::sort(a.begin(), a.end());
    EXPECT_GT(a.size(), k + 1);
    return (a[k] + a[k + 1]) / 2;
}

inline TempDir* s_racks = nullptr;

class ColonyRoad : public ColonyWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    static void SetUpTestSuite() {
        s_racks = new TempDir;
        draw_plates(s_racks->path(), {"rack8m", "rack16m"});
    }
    static void TearDownTestSuite() {
        delete s_racks;
        s_racks = nullptr;
    }
    std::string file(const std::string& suffix) const {
        return s_racks->file(std::string(GetParam()) + suffix);
    }
    SPOT_REGION* plate(int k) const {
        SPOT_REGION* r = info->regions->next;
        for (int i = 0; i < k && r; i++)
            r = r->next;
        return r;
    }
    // reference: the reference's lines for plate k of the record's plates.
    std::vector<std::vector<std::string>> reference(int k) {
        const std::string road = file("_road.json");
        std::string circles;
        for (const auto& p : plates())
            circles += (circles.empty() ? "" : ", ") + std::string("dict(x=") +
                       std::to_string(p[0]) + ", y=" + std::to_string(p[1]) +
                       ", radius=" + std::to_string(p[2]) + ")";
        const std::string edit = "import json; d = json.load(open('" + file(".json") +
                                 "')); d['plates'] = [" + circles + "]; json.dump(d, open('" +
                                 road + "', 'w'))";
        EXPECT_EQ(std::system(("/usr/bin/python3 -c \"" + edit + "\"").c_str()), 0);
        const std::string out = file(".ref");
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + kReference + "' find '" + road + "' " +
                               std::to_string(k) + " > '" + out + "'")
                                  .c_str()),
                  0);
        std::vector<std::vector<std::string>> lines;
        std::istringstream in(read_file(out));
        for (std::string l; std::getline(in, l);)
            lines.push_back(words_of(l));
        return lines;
    }
    // done: the Done button (child) of the modeless panel pressed: back
    // to selecting.
    void done(const char* module, const char* window, int child) {
        ND_WIDGET w = ndtest_find_window(module, window);
        ASSERT_NE(w, nullptr);
        ndtest_press_child(w, child);
        EXPECT_EQ(zo_get_state(), SELECTING);
    }
    // snapshot: what a saved analysis must give back, one line each.
    std::vector<std::string> snapshot() const {
        std::vector<std::string> v;
        char line[512];
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next) {
            std::snprintf(line, sizeof line, "plate %d %d %d %d '%s' %d %#x %.17g %.17g %d %d %d",
                          r->x_loc, r->y_loc, r->radius, r->region_number, r->name, r->num_spots,
                          r->f & ~(uint32_t)COL_PLATE_SELECTED, r->min_area, r->max_area,
                          r->filter_exclude, r->filter_count, r->next_spot_num);
            v.push_back(line);
        }
        for (const SPOT* s : bin_spots(info->colonies)) {
            std::snprintf(line, sizeof line, "colony %d %d %d '%s' %#x %#x %.17g", s->number, s->x,
                          s->y, s->name, s->flags, s->flags2 & ~(uint32_t)FILT_SELECTED, s->area);
            v.push_back(line);
        }
        std::snprintf(line, sizeof line, "settings %d %d %d", info->col_det_size,
                      info->col_det_intensity, info->show_colony_names);
        v.push_back(line);
        return v;
    }
};

// The whole count of one rack, from the empty image to the saved analysis.
TEST_P(ColonyRoad, ARackCountedByHand) {
    open_image(file(".tvx"));

    // the block of 2 x 3: the clicked plates where the dishes are, the
    // others spread evenly between them, numbered in row order; a radius
    // that keeps the spread plates off their dishes' rims
    draw_rack_block(50);
    ok_block();
    const auto drawn = plates();
    ASSERT_EQ(drawn.size(), 6u);
    const int dish[6][2] = {{70, 75}, {210, 80}, {350, 70}, {72, 225}, {212, 222}, {348, 228}};
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        const int row = i / 3, col = i % 3;
        // plate (1, 1) plus the column's share of the top row's offset and
        // the row's share of the first column's
        const double x = 70 + col * (350 - 70) / 2.0 + row * (72 - 70);
        const double y = 75 + col * (70 - 75) / 2.0 + row * (225 - 75);
        EXPECT_LE(std::abs(drawn[(size_t)i][0] - x), 2);
        EXPECT_LE(std::abs(drawn[(size_t)i][1] - y), 2);
        EXPECT_EQ(drawn[(size_t)i][2], 50);
        EXPECT_EQ(drawn[(size_t)i][3], i + 1);
        EXPECT_LE(std::hypot(drawn[(size_t)i][0] - dish[i][0], drawn[(size_t)i][1] - dish[i][1]),
                  9.0); // the rack's jitter
    }

    // the layout saved: Python's csv reads the header and six rows
    const std::string csv = file("_layout.csv");
    ndtest_answer_files({csv});
    ndtest_menu(win, ZO_CMD_BACKGROUND);
    const std::string rows = file("_rows.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import csv; f = open('" + csv +
                           "'); r = list(csv.reader(f, skipinitialspace=True)); "
                           "print(len(open('" +
                           csv +
                           "').readline().rstrip('\\n'))); "
                           "[print(len(x), ' '.join(x)) for x in r[1:]]\" > '" +
                           rows + "'")
                              .c_str()),
              0);
    std::string want = "82\n";
    for (int i = 0; i < 6; i++) {
        const auto& p = drawn[(size_t)i];
        want += "6 6 " + std::to_string(i + 1) + " " + std::to_string(p[0]) + " " +
                std::to_string(p[1]) + " " + std::to_string(p[2]) + " \n";
    }
    EXPECT_EQ(read_file(rows), want);

    // the next image of the rack: the same plates from the layout file
    open_image(file("b.tvx"));
    std::string label;
    define(layout_answer(csv, &label));
    EXPECT_EQ(label, std::string(zo_msg(ZO_MSG_LAYOUT_FILE)) + ": " + GetParam() + "_layout.csv");
    ASSERT_EQ(plates(), drawn);

    // every plate selected and found with the rack's settings: each
    // plate's count is the reference's; the index holds the last plate's
    // colonies, those of the reference
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    ASSERT_EQ(info->selection_mode, ZO_SEL_PLATES);
    ndtest_menu(win, ZO_CMD_SELECT_ALL);
    EXPECT_EQ(info->num_sel_regions, 6);
    ndtest_answer_modal([](ND_WIDGET w) {
        for (auto [child, value] : {std::pair{3, 4}, {6, 6}, {10, 6}, {14, 40}})
            ndtkit_slider_set_value(ndres_child(w, child), value);
        ndtest_press_child(w, 0);
    });
    ndtest_menu(win, ZO_CMD_FIND);
    std::vector<std::vector<std::string>> last;
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        last = reference(k);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(plate(k)->num_spots, std::atoi(last[0][1].c_str()));
        EXPECT_TRUE(plate(k)->f & COL_PLATE_FIND_DONE);
    }
    SPOT_REGION* first = plate(0);
    SPOT_REGION* sixth = plate(5);
    ASSERT_EQ(sixth->num_spots, 7);
    std::vector<std::string> ours, theirs;
    for (const SPOT* s : bin_spots(info->colonies))
        ours.push_back(std::to_string(s->number) + " " + std::to_string(s->x) + " " +
                       std::to_string(s->y));
    for (size_t i = 1; i < last.size(); i++)
        theirs.push_back(last[i][1] + " " + last[i][2] + " " + last[i][3]);
    EXPECT_EQ(ours, theirs);
    const int first_count = first->num_spots;

    // the colony the finder missed, added: the sixth plate's, numbered on
    ndtest_menu(win, ZO_CMD_SEL_OBJECTS);
    ndtest_menu(win, ZO_CMD_ADD);
    ASSERT_EQ(zo_get_state(), ADDING);
    int total = 0;
    for (const auto& p : plates())
        total += plate(p[3] - 1)->num_spots;
    click(380, 205);
    // the total shown follows at once, with no repaint
    char shown[64] = "";
    ndtkit_widget_text(zo_get_text_area(), shown, sizeof shown);
    EXPECT_EQ(std::string(shown), std::to_string(total + 1) + " colonies");
    done("ad_col", "ad_col_win", 1);
    EXPECT_EQ(sixth->num_spots, 8);
    SPOT* added = nullptr;
    ASSERT_EQ(spb_find_spot(info->colonies, &added, 380, 205, nullptr), SPB_DONE);
    EXPECT_TRUE(added->flags & FILT_ADDED);
    EXPECT_EQ(added->number, 8);

    // Edit: the second button 3 pixels from a colony deletes nothing, 2
    // pixels from it deletes it, from its own plate's count
    ndtest_menu(win, ZO_CMD_EDIT);
    ASSERT_EQ(zo_get_state(), EDITING);
    click(385 + 3, 237, 2);
    EXPECT_EQ(bin_spots(info->colonies).size(), 8u);
    click(385 + 2, 237, 2);
    done("ed_col", "ed_col_win", 1);
    SPOT* gone = nullptr;
    EXPECT_NE(spb_find_spot(info->colonies, &gone, 385, 237, nullptr), SPB_DONE);
    EXPECT_EQ(bin_spots(info->colonies).size(), 7u);
    EXPECT_EQ(sixth->num_spots, 7);
    EXPECT_EQ(first->num_spots, first_count);

    // the sixth plate alone selected, Name on two selected colonies of one
    // bin names both, in the index's order
    ndtest_menu(win, ZO_CMD_SEL_STANDARDS);
    click(380, 240);
    ASSERT_EQ(info->num_sel_regions, 1);
    ASSERT_TRUE(sixth->f & COL_PLATE_SELECTED);
    ndtest_menu(win, ZO_CMD_SEL_OBJECTS);
    click(371, 194); // in the added colony's bin
    click(380, 205, 1, NDMOD_SHIFT);
    for (const char* name : {"early", "late"})
        ndtest_answer_modal([name](ND_WIDGET w) {
            ndtest_type(ndres_child(w, 0), name);
            ndtest_press_child(w, 1);
        });
    ndtest_menu(win, ZO_CMD_NAME);
    std::vector<std::string> names;
    for (const SPOT* s : bin_spots(info->colonies))
        if (s->name[0]) names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"early", "late"}));

    // Filter: an area minimum and a too-close distance, applied: the
    // count of the brute-force filter; Cancel gives the marks back
    const auto opening = marks(info->colonies);
    const double min_area = middle_area(info->colonies, 2);
    char min_text[64];
    std::snprintf(min_text, sizeof min_text, "%.9f", min_area);
    std::string result;
    std::set<int> passing;
    auto answer = [&](int last_press) {
        return [&, last_press](ND_WIDGET w) {
            ndtest_press_child(w, FI_AREA_USE);
            ndtest_type(ndres_child(ndres_child(w, FI_AREA), G_MIN), min_text);
            ndtest_press_child(w, FI_CLOSE_USE);
            ndtest_type(ndres_child(ndres_child(w, FI_CLOSE), 0), "15");
            ndtest_press_child(w, FI_APPLY);
            result = text_of(ndres_child(w, FI_RESULT));
            const double max =
                std::atof(text_of(ndres_child(ndres_child(w, FI_AREA), G_MAX)).c_str());
            passing = brute_force(*s_racks, info->colonies,
                                  {{FILT_AREA, min_area, max, 0}, {FILT_TOO_CLOSE, 0, 0, 15}},
                                  info->img_info);
            ndtest_press_child(w, last_press);
        };
    };
    ndtest_answer_modal(answer(FI_CANCEL));
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(result, "# Colonies after Filtering: " + std::to_string(passing.size()));
    EXPECT_GT(passing.size(), 0u);
    EXPECT_LT(passing.size(), 7u);
    EXPECT_EQ(marks(info->colonies), opening);
    EXPECT_FALSE(first->f & (1u << 5));
    // OK: the limits and switches kept in the first plate, every colony
    // out of the filter marked
    ndtest_answer_modal(answer(FI_OK));
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_DOUBLE_EQ(first->min_area, min_area);
    EXPECT_TRUE(first->f & (1u << 5));
    EXPECT_TRUE(first->f & (1u << 14));
    EXPECT_EQ(first->filter_exclude, 15);
    std::set<int> kept;
    for (const SPOT* s : bin_spots(info->colonies))
        if (!(s->flags2 & FILT_FILTERED)) kept.insert(s->number);
    EXPECT_EQ(kept, passing);
    // the report's average size: the mean area of the colonies listed,
    // those that passed, the others' area left out
    ndtest_menu(win, ZO_CMD_TEXT_REPORT);
    ND_WIDGET rep = ndtest_find_window("ui_rep", "ui_rep_win");
    ASSERT_NE(rep, nullptr);
    const std::string report = ndtest_text_area(ndres_child(rep, 1));
    ndtest_press_child(rep, 2);
    double listed = 0;
    for (const SPOT* s : bin_spots(info->colonies))
        if (kept.count(s->number)) listed += s->area;
    const size_t average = report.find("\nAvg. Colony Size: ");
    ASSERT_NE(average, std::string::npos) << report;
    EXPECT_NEAR(std::atof(report.c_str() + average + 19), listed / (double)kept.size(), 0.005)
        << report;

    // saved, closed and reopened: everything comes back
    const std::vector<std::string> before = snapshot();
    ASSERT_EQ(before.size(), 6u + 7u + 1u); // plates, colonies, settings
    ndtest_menu(win, ZO_CMD_SAVE);
    EXPECT_EQ(info->img_edited, 0);
    ndtest_menu(win, ZO_CMD_CLOSE);
    EXPECT_FALSE(info->img_ptr && info->img_ptr->icon);
    ndtest_answer_files({file("b.tvx")});
    ndtest_menu(win, ZO_CMD_OPEN);
    ASSERT_TRUE(info->img_ptr && info->img_ptr->icon);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Racks, ColonyRoad, ::testing::Values("rack8m", "rack16m"));

// The Filter panel over a 2-D gel's spots: the colony-only children are
// hidden, Apply shows what the brute-force filter passes, OK marks the
// others and keeps the limit in the spot region.
class Gel2dFilter : public Gel2dWindow {};

TEST_P(Gel2dFilter, AnAreaMinimumFiltersAsTheReferenceDoes) {
    region({4, 6}, {W - 5, H - 6});
    find_in_region();
    ASSERT_GT(info->num_spots, 5);
    const double min_area = middle_area(info->spot_bin, (size_t)info->num_spots / 3);
    char min_text[64];
    std::snprintf(min_text, sizeof min_text, "%.9f", min_area);
    std::vector<int> shown;
    std::string result;
    std::set<int> passing;
    ndtest_answer_modal([&](ND_WIDGET w) {
        for (int c = 14; c <= 18; c++)
            shown.push_back(ndvgm_is_visible(ndres_child(w, c)));
        ndtest_press_child(w, FI_AREA_USE);
        ndtest_type(ndres_child(ndres_child(w, FI_AREA), G_MIN), min_text);
        ndtest_press_child(w, FI_APPLY);
        result = text_of(ndres_child(w, FI_RESULT));
        const double max = std::atof(text_of(ndres_child(ndres_child(w, FI_AREA), G_MAX)).c_str());
        passing =
            brute_force(*s_gels, info->spot_bin, {{FILT_AREA, min_area, max, 0}}, info->img_info);
        ndtest_press_child(w, FI_OK);
    });
    ndtest_menu(win, ZO_CMD_FILTER);
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(result, "# Spots after Filtering: " + std::to_string(passing.size()));
    EXPECT_GT(passing.size(), 0u);
    EXPECT_LT((int)passing.size(), info->num_spots);
    std::set<int> kept;
    for (const SPOT* s : bin_spots(info->spot_bin))
        if (!(s->flags2 & FILT_FILTERED)) kept.insert(s->number);
    EXPECT_EQ(kept, passing);
    EXPECT_DOUBLE_EQ(info->spot_region_hdr->min_area, min_area);
    EXPECT_TRUE(info->spot_region_hdr->f & (1u << 5));
}

INSTANTIATE_TEST_SUITE_P(Gels, Gel2dFilter, ::testing::Values("plane8_lin", "clip16_tr"));

} // namespace
