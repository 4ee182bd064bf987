// The embryo finder and the destination wells on the drawn images of
// data/make_embryos.py, line for line against the independent reference
// (embryo_reference.py): the shape of every examined point, the whole
// finder on every image's region (verdicts, embryo words, outlines,
// deletions, counts, pick) and the nine wells; then our lines against the
// drawn truth.

#include "spots/fish.h"
#include "spots/fish_dw.h"
#include "spots/fish_screen.h"
#include "spots/fish_shape.h"
#include "spots/td_find.h"
#include "core/kx_mem.h"
#include "spots/tq_result.h"
#include "tests/spots/spot_image.h"

#include "spots/sp_filt.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

namespace {

const std::string kTests = TARVEX_SOURCE_DIR "/tests/spots/";
constexpr int kBack = 30; // make_embryos.py's agar

// read_tvx: a native 8-bit image as drawn by the generator.
SpotImage read_tvx(const std::string& path) {
    const std::string b = read_file(path);
    auto u = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++)
            v |= (uint32_t)(unsigned char)b[at + i] << (8 * i);
        return v;
    };
    SpotImage img((int)u(4, 4), (int)u(8, 4), (int)u(2, 2));
    for (size_t k = 0; k < img.px.size(); k++)
        img.px[k] = (int32_t)(unsigned char)b[12 + k];
    return img;
}

// Region: the circle the finder is given, and its settings.
struct Region {
    int x, y, radius, well = 0, min_len = 6, max_len = 50, too_close = 60;
};

std::string params_line(const Region& r) {
    char line[160];
    std::snprintf(line, sizeof line, "params %d %d %d %d %d %d %d %d %d\n", r.min_len, r.max_len,
                  kBack, r.x, r.y, r.radius, r.well, r.too_close, fish_darkest_dv());
    return line;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

class Embryos : public ::testing::Test {
  public:
    static inline TempDir* dir = nullptr;
    static void SetUpTestSuite() {
        dir = new TempDir;
        ASSERT_EQ(run_command("/usr/bin/python3 '" + kTests + "data/make_embryos.py' '" +
                                  dir->path() + "'",
                              nullptr),
                  0);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

  protected:
    std::string tvx(const std::string& name) const { return dir->file(name + ".tvx"); }

    // reference: the reference's lines for cmd on image name with input.
    std::vector<std::string> reference(const std::string& cmd, const std::string& name,
                                       const std::string& input) {
        const std::string in = dir->file(name + "." + cmd + ".in");
        write_file(in, input);
        std::string out;
        EXPECT_EQ(run_command("/usr/bin/python3 '" + kTests + "embryo_reference.py' " + cmd + " '" +
                                  tvx(name) + "' '" + in + "'",
                              &out),
                  0);
        return lines_of(out);
    }

    void shapes(const std::map<std::string, std::vector<std::pair<int, int>>>& images);
    // truth: our lines checked against the image's drawn truth.
    void truth(const std::string& name, const std::vector<std::string>& ours) {
        std::string text;
        for (const std::string& l : ours)
            text += l + "\n";
        const std::string path = dir->file(name + ".ours");
        write_file(path, text);
        std::string out;
        run_command("/usr/bin/python3 '" + kTests + "embryo_reference.py' truth '" +
                        dir->file(name + ".json") + "' '" + path + "'",
                    &out);
        EXPECT_EQ(out, "ok\n") << name;
    }
};

void expect_same(const std::vector<std::string>& ours, const std::vector<std::string>& theirs,
                 const std::string& what) {
    EXPECT_EQ(ours.size(), theirs.size()) << what;
    for (size_t k = 0; k < std::min(ours.size(), theirs.size()); k++)
        EXPECT_EQ(ours[k], theirs[k]) << what << " line " << k;
}

std::string join(const char* head, const std::vector<long>& v) {
    std::string s = head;
    for (long x : v)
        s += " " + std::to_string(x);
    return s;
}

// shape_lines: at each point the max-black scan, the embryo test, the modes
// and the half cross-section, in the reference's lines.
std::vector<std::string> shape_lines(const std::vector<std::pair<int, int>>& points) {
    std::vector<std::string> out;
    for (auto [x, y] : points) {
        std::vector<long> v{x, y};
        EXPECT_EQ(fish_load_at(x, y), 1);
        int idx = -1, ss = -1;
        v.push_back(fish_max_black(fish_state().win, &idx, &ss));
        fish_release();
        v.push_back(idx);
        v.push_back(ss);
        for (int k = 0; k < FISH_DIRS; k++)
            v.push_back(fish_xsec_length(k));
        out.push_back(join("point", v));
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->sig_dv = 200;
        int shorts = -1;
        const int ok = fish_isfish(s, &shorts);
        out.push_back(join("isfish", {x, y, ok, shorts, (long)s->embryo_a, (long)s->embryo_b}));
        int num_long = -1;
        const int modes = fish_num_modes(s, &num_long);
        out.push_back(join("modes", {x, y, modes, num_long}));
        EXPECT_EQ(s->result, nullptr);
        sp_free_spot(s);
        int angles[19];
        for (int k = 0; k < 19; k++)
            angles[k] = ((10 * idx - 60 + 10 * k) % 360 + 360) % 360;
        EXPECT_EQ(fish_load_at(x, y), 1);
        int bi = -1, si = -1;
        const int black = fish_get_halfxsec(fish_state().win, angles, &bi, &si);
        fish_release();
        out.push_back(join("half", {x, y, black, bi, si}));
    }
    return out;
}

// FindRun: the detector and our finder over one region of an image, with
// the candidates in the finder's table order for the reference.
struct FindRun {
    std::vector<std::string> lines;
    std::string input;
    int count = -1;
    std::vector<int> lines_left;
    std::vector<SPOT*> unfound;

    FindRun(const SpotImage& img, const Region& r) {
        CachedImage ci(img);
        SPB_BIN* bin = nullptr;
        spb_bin_create(&bin, img.width, img.height);
        SPOT_REGION* plate = sp_make_region();
        plate->x_loc = r.x;
        plate->y_loc = r.y;
        plate->radius = r.radius;
        TDF_BOX box{};
        tdf_region2box(plate, &box, img.width, img.height);
        tdf_find_fish(&ci.info, ci.cache, bin, &box, 1.0, 1.0, 6, 20, 3, 6, 1, r.min_len, r.max_len,
                      kBack);
        const int n = tdf_eliminate_outside(bin, plate);
        tdi_release_all(ci.cache);
        input = params_line(r);
        std::vector<SPOT*> order = bin_spots(bin);
        for (SPOT* s : order) {
            char l[120];
            std::snprintf(l, sizeof l, "cand %d %d %d %d %.6f\n", s->number, s->x, s->y, s->sig_dv,
                          s->area);
            input += l;
        }
        EXPECT_EQ(fish_initfish(&ci.info, ci.cache, r.x, r.y, r.radius, r.min_len, r.max_len, kBack,
                                r.well, r.too_close),
                  1);
        count = fish_filter_fish(n, bin, plate);
        lines_left = lines_in_use(ci.cache);
        const uint32_t bits =
            FILT_ADD_DEL | FILT_ANCHOR | FILT_SPINE_FAILED | FILT_TOO_CLOSE_BIT | FILT_EMBRYO_HEAD;
        auto index = [&](const SPOT* s) {
            return (long)(std::find(order.begin(), order.end(), s) - order.begin());
        };
        for (size_t k = 0; k < order.size(); k++) {
            const SPOT* s = order[k];
            lines.push_back(join("colony", {(long)k, s->x, s->y, s->number, (long)(s->flags & bits),
                                            (long)(s->flags2 & (FILT_SELECTED | FILT_FILTERED)),
                                            (long)s->embryo_a, (long)s->embryo_b}));
            std::vector<long> o{(long)k};
            for (int p = 0; p < 36; p++) {
                o.push_back(s->bnd_x[p]);
                o.push_back(s->bnd_y[p]);
            }
            lines.push_back(join("outline", o));
            SPOT* at = nullptr;
            if (spb_find_spot(bin, &at, s->x, s->y, nullptr) != SPB_DONE || at != s)
                unfound.push_back(order[k]);
        }
        for (int k = 0; k < fish_embryo_count(); k++) {
            const EMBRYO_REC* e = fish_embryo(k);
            std::vector<long> v{k, index(e->pHead)};
            for (int j = 0; j < e->iNumJoined; j++)
                v.push_back(index(e->pJoined[j]));
            lines.push_back(join("embryo", v));
        }
        int p[6];
        fish_pickthis(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
        lines.push_back(join("pick", {p[0], p[1], p[2], p[3], p[4], p[5]}));
        lines.push_back("count " + std::to_string(count));
        lines.push_back("darkest " + std::to_string(fish_darkest_dv()));
        EXPECT_EQ(plate->num_spots, count);
        spb_bin_destroy(&bin);
        kx_free(plate);
    }
};

} // namespace

// shapes: every examined point of the shape images: the runs, the
// verdict, the embryo words, the modes and the half cross-section as the
// reference has them, and the truth.
void Embryos::shapes(const std::map<std::string, std::vector<std::pair<int, int>>>& images) {
    for (const auto& [name, points] : images) {
        const SpotImage img = read_tvx(tvx(name));
        CachedImage ci(img);
        Region r{img.width / 2, img.height / 2, img.width / 2};
        ASSERT_EQ(fish_initfish(&ci.info, ci.cache, r.x, r.y, r.radius, 6, 50, kBack, 0, 60), 1);
        std::string input = params_line(r);
        for (auto [x, y] : points)
            input += "point " + std::to_string(x) + " " + std::to_string(y) + "\n";
        const std::vector<std::string> ours = shape_lines(points);
        expect_same(ours, reference("shape", name, input), name);
        truth(name, ours);
        EXPECT_TRUE(lines_in_use(ci.cache).empty()) << name;
    }
}

// Runs across ellipses against their drawn radii; modes at a cross's arm
// end, across an arm and at its middle; touching and faint embryos.
TEST_F(Embryos, ShapesOfEllipsesAndTheCrossMatchTheReferenceAndTheTruth) {
    shapes({
        {"ellipses", {{80, 100}, {200, 100}, {320, 100}}},
        {"cross", {{120, 150}, {197, 150}, {60, 150}, {300, 120}, {314, 128}, {430, 150}}},
    });
}

// Body points and tail directions of straight embryos with tails every 25
// degrees round the circle and at 355; bent embryos.
TEST_F(Embryos, ShapesOfEmbryosMatchTheReferenceAndTheTruth) {
    shapes({
        {"tails",
         {{75, 75},
          {225, 75},
          {375, 75},
          {525, 75},
          {75, 225},
          {225, 225},
          {375, 225},
          {525, 225},
          {75, 375},
          {225, 375},
          {375, 375},
          {525, 375},
          {75, 525},
          {225, 525},
          {375, 525},
          {525, 525}}},
        {"bent", {{100, 150}, {300, 150}, {480, 80}}},
    });
}

namespace {

// FinderCase: an image, the region the finder is given, and whether the
// drawn truth holds for the run (the dish's survivors and pick).
struct FinderCase {
    const char* name;
    Region region;
    bool truth;
};

} // namespace

// find_cases: the whole finder on each case's region: every colony's
// place, number, bits, embryo words and outline, the embryo records, the
// pick and the count as the reference has them; after it every colony is
// found at its own centre and no image line is in use.
static void find_cases(
    const std::vector<FinderCase>& cases,
    const std::function<std::vector<std::string>(const std::string&, const std::string&)>& ref,
    const std::function<void(const std::string&, const std::vector<std::string>&)>& truth) {
    for (const FinderCase& c : cases) {
        const std::string what = std::string(c.name) + " max " + std::to_string(c.region.max_len) +
                                 " well " + std::to_string(c.region.well);
        fish_reset_darkest();
        const SpotImage img = read_tvx(Embryos::dir->file(std::string(c.name) + ".tvx"));
        FindRun ours(img, c.region);
        EXPECT_TRUE(ours.lines_left.empty()) << what;
        EXPECT_TRUE(ours.unfound.empty()) << what << ": colonies not found at their centre";
        expect_same(ours.lines, ref(c.name, ours.input), what);
        if (c.truth) truth(c.name, ours.lines);
    }
}

// Each image's region; on the dish the survivors and the pick are those
// drawn.
TEST_F(Embryos, FinderMatchesTheReferenceOnEachImage) {
    find_cases(
        {{"dish", {350, 350, 300}, true},
         {"tails", {300, 300, 290, 0, 6, 50, 20}, false},
         {"bent", {300, 150, 290}, false},
         {"cross", {250, 150, 240}, false}},
        [&](const std::string& n, const std::string& in) { return reference("find", n, in); },
        [&](const std::string& n, const std::vector<std::string>& l) { truth(n, l); });
}

// The dish under other settings: maximum lengths beyond the ray buffers and
// below the body ray's last sample (clamped), a well with an overhang
// window, a destination well.
TEST_F(Embryos, FinderMatchesTheReferenceUnderOtherSettings) {
    find_cases(
        {{"dish", {350, 350, 300, 0, 6, 80}, false},
         {"dish", {350, 350, 300, 0, 6, 2}, false},
         {"dish", {350, 350, 300, 2}, false},
         {"dish", {350, 350, 300, 1004}, false}},
        [&](const std::string& n, const std::string& in) { return reference("find", n, in); },
        [&](const std::string& n, const std::vector<std::string>& l) { truth(n, l); });
}

// The nine wells of the shifted picking plate: centres and decisions as
// the reference and the drawing have them.
TEST_F(Embryos, DestinationWellsMatchTheReference) {
    const SpotImage img = read_tvx(tvx("wells"));
    CachedImage ci(img);
    int32_t x[9], y[9], d[9];
    ASSERT_EQ(fish_destination_wells(&ci.info, ci.cache, x, y, d), 1);
    EXPECT_TRUE(lines_in_use(ci.cache).empty());
    std::vector<std::string> ours;
    for (int k = 0; k < 9; k++)
        ours.push_back(join("well", {k, x[k], y[k], d[k]}));
    expect_same(ours, reference("wells", "wells", ""), "wells");
    truth("wells", ours);
}
