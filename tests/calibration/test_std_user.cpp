// The User curve's file pair: requests compared with golden texts written
// by hand from the formats, answers read in any order (lanes), in query
// order up to the first line that is not the next answer (points), or from
// the first line only (blot cells); and the failures: no answer file, a
// request that cannot be written, lanes of an unknown tier.
//
// Each test works in a folder of its own made current, since the pair
// lives in the current folder.

#include "calibration/std_int.h"
#include "calibration/std_user.h"
#include "core/kx_mem.h"
#include "lanes/ln_lane.h"
#include "lanes/sp_make.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double BIG = STD_BIG_FLOAT;

// InFolder: a fresh current folder for the life of the object.
class InFolder {
  public:
    InFolder() : old_(fs::current_path()) { fs::current_path(dir_.path()); }
    ~InFolder() { fs::current_path(old_); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    TempDir dir_;
    fs::path old_;
};

void answer(const std::string& text) {
    write_file(STD_USER_ANSWER, text);
}

std::string request() {
    return read_file(STD_USER_REQUEST);
}

struct Point {
    double x, y, value;
    int lane = 0, ix = 0, iy = 0;
};

STDLIST* make_list(const std::vector<Point>& points) {
    STDLIST* list = std_new_list();
    for (const Point& p : points) {
        MARKER m{};
        m.x = p.x;
        m.y = p.y;
        m.value = p.value;
        m.lane_num = p.lane;
        m.ix = p.ix;
        m.iy = p.iy;
        m.flags = MARKER_ACTIVE | MARKER_ASSIGNED;
        std_add_marker(list, &m);
    }
    return list;
}

// A blot-like list: rows 25 at y 30, 50.5 at y 20.2, 100 at y 10.7.
STDLIST* three_rows() {
    return make_list({{0, 10.7, 100}, {0, 20.2, 50.5}, {0, 30, 25}});
}

const char* kPointsRequest = "# X     Y    MW\tRf\n"
                             "    0     0 -99999999.999000\n"
                             "    0    30 0.000 25.000000\n"
                             "    0    30 25.000000\n"
                             "    0    20 0.000 50.500000\n"
                             "    0    20 50.500000\n"
                             "    0    10 0.000 100.000000\n"
                             "#\n"
                             "!  X      Y\n"
                             "    0    15 0.000000\n"
                             "!\n";

} // namespace

TEST(UserCurve, PointRequestAndAnswer) {
    InFolder here;
    STDLIST* list = three_rows();
    list->int_method = STD_USER;
    answer("0 15 42.5\n");
    EXPECT_EQ(std_rectangular_interp(list, 0, 15.9), 42.5);
    EXPECT_EQ(list->int_method_used, STD_USER);
    // no range is known: the relative positions are 0, never "inf" or "nan"
    EXPECT_EQ(request(), kPointsRequest);
    // replaced whole, under a temporary name that does not stay behind
    write_file(STD_USER_REQUEST, std::string(4000, 'x'));
    EXPECT_EQ(std_user_interp(list, 0, 15.9), 42.5);
    EXPECT_EQ(request(), kPointsRequest);
    EXPECT_EQ(here.files(), (std::vector<std::string>{STD_USER_REQUEST, STD_USER_ANSWER}));

    // with a range, relative positions are measured in it
    double xs[] = {0.4, 0.4}, ys[] = {15.9, 25}, out[2] = {-1, -1};
    answer("0 15 1.5 anything after\n   0\t25   2.5\n");
    EXPECT_EQ(std_user_points(list, xs, ys, 10, 30, out, 2), 2);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], 2.5);
    EXPECT_EQ(request(), "# X     Y    MW\tRf\n"
                         "    0     0 -99999999.999000\n"
                         "    0    30 1.000 25.000000\n"
                         "    0    30 25.000000\n"
                         "    0    20 0.500 50.500000\n"
                         "    0    20 50.500000\n"
                         "    0    10 0.000 100.000000\n"
                         "#\n"
                         "!  X      Y\n"
                         "    0    15 0.295000\n"
                         "    0    25 0.750000\n"
                         "!\n");
    std_free_list(list);
}

// Point answers come in query order; the first line that is not the next
// answer ends them.
TEST(UserCurve, PointAnswersStopAtTheFirstOther) {
    InFolder here;
    STDLIST* list = three_rows();
    double xs[] = {0, 0, 0}, ys[] = {15, 25, 28};
    struct Case {
        const char* answer;
        int read;
        double first;
    };
    const Case cases[] = {
        {"0 15 1\n0 25 2\n0 28 3\n", 3, 1},
        {"0 15 1\n0 25 2\n0 28 3\n0 99 4\n", 3, 1},       // more lines than queries
        {"0 15 1\n0 28 3\n0 25 2\n", 1, 1},               // out of order: stops
        {"# X Y value\n0 15 1\n0 25 2\n0 28 3\n", 0, -1}, // a header line first
        {"0 15 1\n\n0 25 2\n", 1, 1},                     // an empty line
        {"0 15 nan\n0 25 2\n", 0, -1},                    // not a number to keep
        {"0 15 1e999\n", 0, -1},
        {"0 15\n", 0, -1},
        {"", 0, -1},
        {"0 15 7", 1, 7}, // no line end
    };
    for (const Case& c : cases) {
        answer(c.answer);
        double out[3] = {-1, -1, -1};
        EXPECT_EQ(std_user_points(list, xs, ys, 0, 0, out, 3), c.read) << c.answer;
        EXPECT_EQ(out[0], c.first) << c.answer;
    }
    answer("0 15 1\n0 25 2\n");
    EXPECT_EQ(std_user_interp(list, 0, 25), -BIG); // the one answer must be for the point
    EXPECT_EQ(std_user_points(list, xs, ys, 0, 0, nullptr, 3), 0);
    EXPECT_EQ(std_user_points(list, xs, ys, 0, 0, xs, 0), 0);
    std_free_list(list);
}

TEST(UserCurve, BlotRequestAndAnswer) {
    InFolder here;
    STDLIST* list =
        make_list({{0, 0.1, 1, 0, 12, 34}, {0, 0.2, 2.5, 0, 56, 34}, {0, 0.4, 5, 0, 12, 78}});
    answer("0 0 3.25\n0 0 9\n");
    EXPECT_EQ(std_user_blot(list, 0, 0, 0.75), 3.25);
    EXPECT_EQ(request(), "# X     Y \tRf   MW\n"
                         "12 \t34\t0.100000\t1.000000\n"
                         "56 \t34\t0.200000\t2.500000\n"
                         "12 \t78\t0.400000\t5.000000\n"
                         "#\n"
                         "!\n"
                         "0\t0 0.750000\n"
                         "!\n");
    struct Case {
        const char* answer;
        double concentration;
    };
    const Case cases[] = {
        {"1 2 0.5\n", 0.5},         // the first line only, whatever its positions
        {"# header\n0 0 3\n", 0.0}, // a first line without three numbers
        {"0 0 inf\n", 0.0},
        {"", 0.0},
    };
    for (const Case& c : cases) {
        answer(c.answer);
        EXPECT_EQ(std_user_blot(list, 0, 0, 0.75), c.concentration) << c.answer;
    }
    std_free_list(list);
}

TEST(UserCurve, NothingToRead) {
    InFolder here;
    STDLIST* list = three_rows();
    double x = 0, y = 15, out = -7;
    EXPECT_EQ(std_user_points(list, &x, &y, 0, 0, &out, 1), -1);
    EXPECT_EQ(out, -7);
    EXPECT_EQ(std_user_interp(list, 0, 15), -BIG);
    EXPECT_EQ(std_user_blot(list, 0, 0, 0.5), -1.0);
    EXPECT_EQ(std_user_lanes(nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(request(), ""); // the request of the last call, without lanes, was written
    EXPECT_EQ(std_user_blot(nullptr, 0, 0, 0.5), -1.0);

    // a request that cannot replace the old one fails as well
    fs::remove(STD_USER_REQUEST);
    fs::create_directory(STD_USER_REQUEST);
    answer("0 15 1\n");
    EXPECT_EQ(std_user_points(list, &x, &y, 0, 0, &out, 1), -1);
    EXPECT_EQ(std_user_interp(list, 0, 15), -BIG);
    EXPECT_EQ(std_user_blot(list, 0, 0, 0.5), -1.0);
    EXPECT_EQ(std_user_lanes(nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(here.files(), (std::vector<std::string>{STD_USER_REQUEST, STD_USER_ANSWER}));
    std_free_list(list);

    // the line end the requests use
    ND_FILE* f = FILE_New("newline.txt");
    ASSERT_TRUE(FILE_TryOpen(f, ND_WRITE, ND_TEXT));
    std_user_newline(f);
    ndcore_file_free(f);
    EXPECT_EQ(read_file("newline.txt"), "\n");
}

namespace {

// A gel: lanes 1 and 2 hold the standards 10 and 20 of tier 1, lane 4 has
// no length, lane 3 names a tier beyond the slots and lane 5 an empty slot.
struct Gel {
    LANE* lanes = nullptr;
    SPOT* bands = nullptr;
    STDLIST* tier = nullptr;
    STDLIST* stds[2] = {nullptr, nullptr};
    SPOT* band[6] = {};

    Gel() {
        lanes = ln_make_lane();
        LANE** tail = &lanes->next_lane;
        add_lane(tail, 1, 1, 50, 80, 50, 280);
        add_lane(tail, 2, 1, 150, 80, 150, 280);
        add_lane(tail, 3, 5, 250, 80, 250, 280);
        add_lane(tail, 4, 1, 350, 80, 352, 80);
        add_lane(tail, 5, 0, 450, 80, 450, 280);
        bands = sp_make_spot();
        const int at[6][2] = {{50, 150}, {51, 120}, {150, 160}, {250, 150}, {351, 80}, {450, 100}};
        for (int i = 5; i >= 0; i--) { // added at the head: the list runs 0 .. 5
            band[i] = sp_make_spot();
            band[i]->x = at[i][0];
            band[i]->y = at[i][1];
            band[i]->value = 1.5;
            sp_add_spot(band[i], bands);
        }
        tier = make_list({{50, 100, 20, 1},
                          {50, 200, 10, 1},
                          {150, 110, 20, 2},
                          {150, 210, 10, 2},
                          {350, 80, 10, 4},
                          {350, 80, 20, 4}});
        tier->use_repeats = 1;
        tier->repeat_length = 3;
        stds[1] = tier;
    }
    ~Gel() {
        ln_free_lanes(lanes);
        sp_free_list(bands);
        std_free_list(tier);
    }
    static void add_lane(LANE**& tail, int number, int tier, int x1, int y1, int x2, int y2) {
        LANE* lane = ln_make_lane();
        lane->lane_number = number;
        lane->tier_num = tier;
        lane->left_width = lane->right_width = 10;
        lane->num_center_points = 2;
        lane->center_coords = (LN_POINT*)kx_alloc_msg(2 * (long)sizeof(LN_POINT));
        lane->center_coords[0] = {x1, y1};
        lane->center_coords[1] = {x2, y2};
        lane->int_method = STD_LINEAR;
        *tail = lane;
        tail = &lane->next_lane;
    }
    LANE* lane(int number) const {
        for (LANE* l = lanes->next_lane; l; l = l->next_lane)
            if (l->lane_number == number) return l;
        return nullptr;
    }
};

} // namespace

TEST(UserCurve, Lanes) {
    InFolder here;
    Gel gel;
    // answers in any order, a line that is not an answer, one for no band,
    // one for the band of a lane whose tier is unknown
    answer("150 160 7.5\n"
           "# comment\n"
           "50 150 3.25\n"
           "51 120 4\n"
           "999 999 1\n"
           "250 150 9\n"
           "450 100 9\n");
    EXPECT_EQ(std_user_lanes(gel.lanes, gel.bands, gel.stds, 2), 0);
    EXPECT_EQ(request(), "#\t1\n"
                         "# X     Y \tRf   MW\n"
                         "   50   200 0.600 10.000000\n"
                         "   50   100 0.100 20.000000\n"
                         "#\n"
                         "!  X      Y\n"
                         "   51   120 0.200000\n"
                         "   50   150 0.350000\n"
                         "!\n"
                         "#\t2\n"
                         "# X     Y \tRf   MW\n"
                         "  150   210 0.650 10.000000\n"
                         "  150   110 0.150 20.000000\n"
                         "#\n"
                         "!  X      Y\n"
                         "  150   160 0.400000\n"
                         "!\n"
                         "#\t4\n"
                         "# X     Y \tRf   MW\n"
                         "  350    80 0.000 10.000000\n"
                         "  350    80 0.000 20.000000\n"
                         "#\n"
                         "!  X      Y\n"
                         "  351    80 0.000000\n"
                         "!\n");
    const double values[6] = {3.25, 4, 7.5, 1.5, 1.5, 1.5};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(gel.band[i]->value, values[i]) << i;
    const int methods[6] = {0, STD_USER, STD_USER, STD_LINEAR, STD_USER, STD_LINEAR};
    for (int n = 1; n <= 5; n++)
        EXPECT_EQ(gel.lane(n)->int_method, methods[n]) << n;
    EXPECT_EQ(gel.tier->int_method_used, STD_USER);
    EXPECT_EQ(gel.tier->use_repeats, 0);
    EXPECT_EQ(gel.tier->repeat_length, 0);

    // no answer: -1, and the values stay
    fs::remove(STD_USER_ANSWER);
    EXPECT_EQ(std_user_lanes(gel.lanes, gel.bands, gel.stds, 2), -1);
    EXPECT_EQ(gel.band[0]->value, 3.25);
    // no standards array at all: every lane is left out
    answer("50 150 1\n");
    EXPECT_EQ(std_user_lanes(gel.lanes, gel.bands, nullptr, 0), 0);
    EXPECT_EQ(request(), "");
    EXPECT_EQ(gel.band[0]->value, 3.25);
}
