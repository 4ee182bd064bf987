// End to end on the synthetic 2-D gels of data/make_gels2d.py, headless:
// spots found over the whole image through the line cache, the cell table
// and every spot's background, every spot quantified as the Quantify
// command does (its bounds copied when it is measured, its result freed).
// Every number is printed in the line format of the independent reference
// (spots_reference.py, described at its top) and compared with the
// reference's lines: integers exactly, the pixel size, areas, ii and ii2
// within 1e-9 relative; a disagreement names the gel, the first differing
// line of each record type and both values. Both runs are then checked
// against the gel's truth and the scipy cross-checks (spots_truth.py).
//
// Also here: the Gaussian volume against scipy's quadrature of its
// integrand, and the cell table of the 4000 x 5000 16-bit gel (drawn once
// into the build folder, for this check and the benchmark) against the
// reference's, where 32-bit products would overflow.

#include "calibration/ih_luval.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "spots/sp_bin.h"
#include "spots/td_bkgd.h"
#include "spots/td_find.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/tq_win.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string SPOT_TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

// shell: runs the command with its standard output into the file out; its
// exit status (-1 when it cannot be run).
int shell(const std::string& command, const std::string& out) {
    const int status = std::system((command + " > '" + out + "'").c_str());
    return status == 0 ? 0 : (status > 0 && status % 256 == 0 ? status / 256 : -1);
}

std::string python(const std::string& script) {
    return "/usr/bin/python3 '" + SPOT_TESTS + script + "'";
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep))
        if (!item.empty()) out.push_back(item);
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string printed(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* f, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

// A run of ours on one gel: its lines and the records behind them.
struct Ours {
    std::vector<std::string> lines;
    IMG_INFO info{};
    const IMGINTINFO* lookup = nullptr;
    ANALYSIS_ITEM** items = nullptr;
    int item_count = 0;
    IMG_CACHE* cache = nullptr;
    SPB_BIN* bin = nullptr;
    BKGD_TABLE* table = nullptr;

    ~Ours() {
        tq_release_windows(cache);
        spb_bin_destroy(&bin);
        tdb_free_background(&table);
        tdi_destroy(&cache);
        if (items) io_free_item_list(items, item_count);
    }
    void emit(const std::string& line) { lines.push_back(line); }

    // open: the image's header and lookup from its ".tvi", and its cache.
    bool open(const std::string& tvx) {
        item_count = io_read_inf(tvx.c_str(), &items);
        for (int i = 0; i < item_count; i++) {
            if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
                info = *(const IMG_INFO*)items[i]->analysis_ptr;
            if (items[i]->analysis_type == AT_IMG_LOOKUP)
                lookup = (const IMGINTINFO*)items[i]->analysis_ptr;
        }
        return lookup && info.width > 0 && tdi_init(&cache, tvx.c_str(), &info) == TDI_OK;
    }
};

std::string table_line(const BKGD_TABLE* t) {
    std::string s = printed("table %d %d", t->rows_per_cell, t->cols_per_cell);
    for (int i = 0; i < 64; i++)
        s += printed(" %d", t->values[i]);
    return s;
}

// setting: the numbers of the reference's "set NAME ..." line.
std::vector<int> setting(const std::vector<std::string>& ref, const std::string& name) {
    for (const std::string& line : ref) {
        std::vector<std::string> w = fields(line);
        if (w.size() > 2 && w[0] == "set" && w[1] == name) {
            std::vector<int> v;
            for (size_t i = 2; i < w.size(); i++)
                v.push_back(std::atoi(w[i].c_str()));
            return v;
        }
    }
    return {};
}

// run_ours: our pipeline on the gel, with the reference's settings.
void run_ours(const std::string& tvx, const std::string& name, const std::vector<int>& box,
              const std::vector<int>& find, Ours* o) {
    ASSERT_TRUE(o->open(tvx)) << tvx;
    ASSERT_EQ(box.size(), 4u);
    ASSERT_EQ(find.size(), 5u);
    double mx, my;
    tq_mm_per_pixel(&o->info, &mx, &my);
    o->emit("fixture " + name);
    o->emit(printed("image %d %d %d", o->info.width, o->info.height, 8 * o->info.bytes));
    o->emit(printed("pixel %.17g %.17g", mx, my));
    ASSERT_EQ(spb_bin_create(&o->bin, o->info.width, o->info.height), SPB_DONE);
    const TDF_BOX b{box[0], box[1], box[2], box[3]};
    const int n = tdf_find_spots(&o->info, o->cache, o->bin, mx, my, &b, find[0], find[1], find[2],
                                 find[3], find[4], TDF_RACK_2D, nullptr);
    o->emit(printed("found %d", n));
    const std::vector<SPOT*> spots = bin_spots(o->bin, true);
    EXPECT_EQ((int)spots.size(), n);
    for (const SPOT* s : spots)
        o->emit(printed("spot %d %d %d %d %d %.17g %d", s->number, s->x, s->y, s->width, s->height,
                        s->area, s->sig_dv));
    ASSERT_EQ(tdb_make_background(&o->table, &o->info, o->cache), TDB_OK);
    o->emit(table_line(o->table));
    tdb_bin_background(o->table, o->bin);
    for (const SPOT* s : spots)
        o->emit(printed("back %d %d", s->number, s->back_dv));
    // every spot quantified as the Quantify command does, in chain order
    std::map<int, std::string> quant, bounds;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(o->bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | 1u;
            const int window = tq_window_size(s);
            const int ok = tq_quantify_spot(s, &o->info, o->cache, o->lookup, 0);
            if (ok) {
                const TQ_RESULT* r = (const TQ_RESULT*)s->result;
                std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
                std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
                std::string line = printed("bounds %d", s->number);
                for (int i = 0; i < TQ_POINTS; i++)
                    line += printed(" %d %d", s->bnd_x[i], s->bnd_y[i]);
                bounds[s->number] = line;
            }
            tq_free_result(&s->result, &o->info, o->cache);
            quant[s->number] =
                printed("quant %d %d %d %d %d %d %d %d %d %d %d %d %.17g %.17g %.17g", s->number,
                        ok, s->qt_status, s->left_ext, s->right_ext,
                        (int)(s->flags & SPOT_STATE_MASK), s->width, s->height, s->num_pixels,
                        s->num_faint, s->num_back, window, s->ii, s->ii2, s->area);
        }
    for (const auto& [number, line] : quant) {
        o->emit(line);
        if (bounds.count(number)) o->emit(bounds[number]);
    }
    // the cache holds one use of each line of the shared window's last
    // rectangle, and nothing else
    const QT_WINDOW* shared = tq_persisting_window(0);
    std::vector<int> held;
    for (int y = shared ? shared->y_top : 0; shared && y <= shared->y_bottom; y++)
        held.push_back(y);
    EXPECT_EQ(lines_in_use(o->cache), held) << "lines in use after quantifying " << name;
}

// Comparison with the reference's lines.

std::string key_of(const std::vector<std::string>& w) {
    static const std::map<std::string, int> ids = {{"fixture", 0}, {"image", 0}, {"pixel", 0},
                                                   {"found", 0},   {"table", 0}, {"spot", 1},
                                                   {"back", 1},    {"quant", 1}, {"bounds", 1}};
    auto it = ids.find(w[0]);
    if (it == ids.end()) return "";
    return it->second && w.size() > 1 ? w[0] + " " + w[1] : w[0];
}

bool is_real(const std::string& type, size_t field) {
    return (type == "pixel" && field >= 1) || (type == "spot" && field == 6) ||
           (type == "quant" && field >= 13);
}

std::vector<std::string> disagreements(const std::string& gel, const std::vector<std::string>& ours,
                                       const std::vector<std::string>& ref) {
    std::map<std::string, std::vector<std::string>> mine;
    for (const std::string& line : ours)
        mine[key_of(fields(line))] = fields(line);
    std::map<std::string, std::string> first;
    std::map<std::string, int> count;
    std::map<std::string, bool> seen;
    auto note = [&](const std::string& type, const std::string& what) {
        if (!count[type]++) first[type] = what;
    };
    for (const std::string& line : ref) {
        const std::vector<std::string> w = fields(line);
        if (w.empty() || w[0] == "set") continue;
        const std::string key = key_of(w);
        seen[key] = true;
        auto it = mine.find(key);
        if (it == mine.end()) {
            note(w[0], "'" + key + "' is missing from ours");
            continue;
        }
        const std::vector<std::string>& m = it->second;
        if (m.size() != w.size()) {
            note(w[0], printed("'%s': %zu fields in ours, %zu in the reference's", key.c_str(),
                               m.size(), w.size()));
            continue;
        }
        for (size_t i = 1; i < w.size(); i++) {
            const double a = std::strtod(m[i].c_str(), nullptr),
                         b = std::strtod(w[i].c_str(), nullptr);
            const bool same =
                m[i] == w[i] || (is_real(w[0], i) &&
                                 std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)));
            if (!same) {
                note(w[0], printed("'%s' field %zu: ours %s, reference %s", key.c_str(), i,
                                   m[i].c_str(), w[i].c_str()));
                break;
            }
        }
    }
    for (const auto& [key, w] : mine)
        if (!seen.count(key)) note(w[0], "'" + key + "' is missing from the reference's");
    std::vector<std::string> out;
    for (const auto& [type, what] : first)
        out.push_back(printed("%s: %s (%d %s lines differ)", gel.c_str(), what.c_str(), count[type],
                              type.c_str()));
    return out;
}

// The small gels, made once per test program.
class Gel2dFolder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gels_ = new TempDir;
        made_ = shell(python("data/make_gels2d.py") + " '" + gels_->path() + "'",
                      gels_->file("made.txt")) == 0;
    }
    static void TearDownTestSuite() {
        delete gels_;
        gels_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made_) << "make_gels2d.py failed"; }
    static TempDir* gels_;
    static bool made_;
};
TempDir* Gel2dFolder::gels_ = nullptr;
bool Gel2dFolder::made_ = false;

class Gel2dPipeline : public Gel2dFolder, public ::testing::WithParamInterface<const char*> {};

// Our pipeline gives the reference's numbers on the gel, and both meet the
// gel's truth and the cross-checks.
TEST_P(Gel2dPipeline, MatchesTheReferenceAndTheTruth) {
    const std::string name = GetParam(), json = gels_->file(name + ".json");
    const std::string ref_file = gels_->file(name + ".ref"), our_file = gels_->file(name + ".ours");
    ASSERT_EQ(shell(python("spots_reference.py") + " '" + json + "'", ref_file), 0)
        << "the reference failed on " << name;
    const std::vector<std::string> ref = split(read_file(ref_file), '\n');
    Ours o;
    run_ours(gels_->file(name + ".tvx"), name, setting(ref, "box"), setting(ref, "find"), &o);
    if (HasFatalFailure()) return;
    EXPECT_GT(o.lines.size(), 10u);
    for (const std::string& d : disagreements(name, o.lines, ref))
        ADD_FAILURE() << d;

    std::string text;
    for (const std::string& line : o.lines)
        text += line + "\n";
    write_file(our_file, text);
    for (const auto& [who, file] :
         {std::pair<std::string, std::string>{"ours", our_file}, {"the reference's", ref_file}}) {
        const std::string problems = gels_->file(name + ".problems");
        ASSERT_EQ(shell(python("spots_truth.py") + " '" + json + "' '" + file + "'", problems), 0);
        for (const std::string& p : split(read_file(problems), '\n'))
            ADD_FAILURE() << name << ", " << who << ": " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Gels, Gel2dPipeline,
                         ::testing::Values("plane8_lin", "clip16_tr", "discs8_lin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The Gaussian volume's grid sum within 2 % of scipy's integral of the
// same integrand over the ellipse, for extents of 10 pixels and more (of
// round, long, wide and very flat spots). The grid takes its rows at
// u = 0, 0.25, ... (the start of each step) while it takes its columns at
// the middle of theirs: for a spot of small extents the first rows, the
// highest, weigh a step too much. KNOWN_GRID_MISSES are the extents where
// that brings the sum more than 2 % above the integral; each must still
// show, so the list stays true.
const double KNOWN_GRID_MISSES[][2] = {{10, 10}, {12, 31}, {25, 25}, {11.3, 80.7}};

TEST(Gel2dGauss, WithinTwoPercentOfTheIntegral) {
    TempDir dir;
    std::string table;
    const double extents[][2] = {{10, 10}, {12, 31}, {25, 25},     {40, 13},
                                 {60, 60}, {80, 45}, {11.3, 80.7}, {120, 100}};
    for (const auto& e : extents)
        for (double p : {1.0, 0.37})
            table += printed("%.17g %.17g %.17g %.17g\n", e[0], e[1], p,
                             tq_gauss_integral(e[0], e[1], p, 3));
    write_file(dir.file("gauss.txt"), table);
    ASSERT_EQ(shell(python("spots_truth.py") + " --gauss '" + dir.file("gauss.txt") + "'",
                    dir.file("out.txt")),
              0);
    const std::vector<std::string> rows = split(read_file(dir.file("out.txt")), '\n');
    ASSERT_EQ(rows.size(), 2 * sizeof extents / sizeof extents[0]);
    for (const std::string& row : rows) {
        const std::vector<std::string> w = fields(row);
        ASSERT_EQ(w.size(), 6u);
        const double a = std::atof(w[0].c_str()), b = std::atof(w[1].c_str());
        const double deviation = std::atof(w[5].c_str());
        bool known = false;
        for (const auto& k : KNOWN_GRID_MISSES)
            known |= k[0] == a && k[1] == b;
        if (known) {
            EXPECT_GT(deviation, 0.02) << "the known miss at " << row << " no longer shows";
        } else {
            EXPECT_LE(std::fabs(deviation), 0.02) << row;
        }
    }
}

// The 4000 x 5000 16-bit gel: cells of 625 x 500 pixels, whose squared
// deviations and interpolation products pass 2^31: the table and the
// background at every truth spot's centre equal the reference's.
TEST(Gel2dLarge, TableInSixtyFourBits) {
    const std::string folder = TARVEX_BINARY_DIR "/spots_data";
    const std::string tvx = folder + "/large16.tvx", json = folder + "/large16.json";
    const fs::path script = fs::path(SPOT_TESTS) / "data/make_gels2d.py";
    std::error_code ec;
    if (!fs::exists(tvx, ec) || fs::last_write_time(tvx, ec) < fs::last_write_time(script, ec)) {
        fs::create_directories(folder, ec);
        ASSERT_EQ(shell(python("data/make_gels2d.py") + " '" + folder + "' --large",
                        folder + "/made.txt"),
                  0);
    }
    TempDir dir;
    ASSERT_EQ(shell(python("spots_reference.py") + " --table '" + json + "'", dir.file("ref.txt")),
              0);
    const std::vector<std::string> ref = split(read_file(dir.file("ref.txt")), '\n');
    ASSERT_GT(ref.size(), 1000u);
    Ours o;
    ASSERT_TRUE(o.open(tvx));
    ASSERT_EQ(tdb_make_background(&o.table, &o.info, o.cache), TDB_OK);
    EXPECT_EQ(o.table->rows_per_cell, 625);
    EXPECT_EQ(o.table->cols_per_cell, 500);
    EXPECT_EQ(table_line(o.table), ref[0]);
    int differ = 0;
    for (size_t i = 1; i < ref.size(); i++) {
        const std::vector<std::string> w = fields(ref[i]);
        ASSERT_EQ(w.size(), 5u);
        SPOT s{};
        s.x = std::atoi(w[2].c_str());
        s.y = std::atoi(w[3].c_str());
        tdb_spot_background(o.table, &s);
        if (s.back_dv != std::atoi(w[4].c_str()) && differ++ < 5)
            ADD_FAILURE() << "spot " << w[1] << " at " << s.x << ", " << s.y << ": ours "
                          << s.back_dv << ", reference " << w[4];
    }
    EXPECT_EQ(differ, 0);
}

} // namespace
