// Embryo growing and the finder pipeline: growth steps and their contact
// test, spines traced along straight and bent tubes, the screens one by
// one on hand-placed heads, and whole plates of drawn embryos through the
// detector and the finder.

#include "spots/fish.h"
#include "spots/fish_screen.h"
#include "spots/fish_shape.h"
#include "spots/sp_filt.h"
#include "spots/td_find.h"
#include "core/kx_mem.h"
#include "spots/tq_result.h"
#include "tests/spots/embryo_image.h"

#include <cmath>
#include <random>

namespace {

constexpr int kBack = 30; // background: white 55, black 130

struct Finder {
    CachedImage ci;
    explicit Finder(const SpotImage& img, int radius = -1, int well = 0, int too_close = 60)
        : ci(img) {
        EXPECT_EQ(fish_initfish(&ci.info, ci.cache, img.width / 2, img.height / 2,
                                radius < 0 ? img.width / 2 : radius, 6, 50, kBack, well, too_close),
                  1);
    }
    ~Finder() { EXPECT_TRUE(lines_in_use(ci.cache).empty()) << "image lines left in use"; }
};

// Plate: a bin of colonies placed by hand, loaded into the finder's tables.
struct Plate {
    SPB_BIN* bin = nullptr;
    explicit Plate(int w = 1100, int h = 800) { spb_bin_create(&bin, w, h); }
    ~Plate() { spb_bin_destroy(&bin); }
    SPOT* add(int x, int y, int dv = 200) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        s->sig_dv = dv;
        s->area = 100;
        EXPECT_EQ(spb_add_spot(bin, s), SPB_DONE);
        return s;
    }
    // head: an embryo head with body point and outline 20 pixels long.
    SPOT* head(int x, int y, int number) {
        SPOT* s = add(x, y);
        s->number = number;
        fish_set_words(s, x + 19, y, 0);
        return s;
    }
    void load() {
        fish_bin2array(bin);
        for (SPOT* s : fish_state().original)
            if (s->embryo_a) {
                s->flags |= FILT_EMBRYO_HEAD | FILT_ANCHOR;
                for (int k = 0; k < 4; k++) {
                    s->bnd_x[k] = s->x + 7 * k;
                    s->bnd_y[k] = s->y;
                }
            }
        fish_loadarray(1);
    }
};

bool deleted(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

// Found: a whole plate through the detector and the finder.
struct Found {
    SpotImage img;
    SPB_BIN* bin = nullptr;
    SPOT_REGION* plate = sp_make_region();
    int count = -1;
    std::vector<int> lines_left;

    Found(SpotImage image, int cx, int cy, int radius, int well = 0) : img(std::move(image)) {
        CachedImage ci(img);
        spb_bin_create(&bin, img.width, img.height);
        plate->x_loc = cx;
        plate->y_loc = cy;
        plate->radius = radius;
        TDF_BOX box{};
        tdf_region2box(plate, &box, img.width, img.height);
        tdf_find_fish(&ci.info, ci.cache, bin, &box, 1.0, 1.0, 6, 20, 3, 6, 1, 6, 50, kBack);
        const int n = tdf_eliminate_outside(bin, plate);
        tdi_release_all(ci.cache); // the detector's own lines
        EXPECT_EQ(fish_initfish(&ci.info, ci.cache, cx, cy, radius, 6, 50, kBack, well, 60), 1);
        count = fish_filter_fish(n, bin, plate);
        lines_left = lines_in_use(ci.cache);
    }
    ~Found() {
        spb_bin_destroy(&bin);
        kx_free(plate);
    }
    std::vector<SPOT*> kept() {
        std::vector<SPOT*> v;
        for (SPOT* s : bin_spots(bin))
            if (!deleted(s)) v.push_back(s);
        return v;
    }
};

// dish: a plate image with the embryos drawn.
SpotImage dish(const std::vector<DrawnFish>& fish, int w = 700, int h = 700) {
    SpotImage img(w, h, 1, kBack);
    draw_fish(img, fish, kBack);
    return img;
}

} // namespace

// ---------------------------------------------------------------------------
// Growing

TEST(FishGrow, CandidateReachAndContact) {
    SpotImage img(200, 200, 1, kBack);
    img.fill(90, 97, 150, 103, 200);   // a dark bar from (90, 100) to (150, 100)
    img.fill(100, 100, 104, 130, 200); // and a column down from it
    img.fill(98, 115, 106, 116, 100);  // crossed by a band below 80 % of black
    Finder f(img);
    Plate p(200, 200);
    SPOT* m = p.add(100, 100);
    SPOT* same = p.add(101, 100); // moved onto the member below
    SPOT* along = p.add(118, 100);
    SPOT* gap = p.add(102, 120);
    SPOT* far = p.add(121 + 100, 100);
    fish_bin2array(p.bin);
    same->x = 100; // a candidate on the member's own centre: no ray samples
    fish_loadarray(0);
    fish_initamal();
    fish_addamal(0, m);
    SPOT* next = nullptr;
    EXPECT_EQ(fish_nextamal(&next), FISH_CONTACT);
    EXPECT_EQ(next, same);
    fish_addamal(1, same);
    EXPECT_EQ(fish_nextamal(&next), FISH_CONTACT);
    EXPECT_EQ(next, along);
    fish_addamal(0, along);
    EXPECT_EQ(fish_nextamal(&next), FISH_NO_CONTACT) << "the light pixel breaks contact";
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(fish_nextamal(&next), FISH_NO_CANDIDATE) << "the gap candidate stays masked";
    (void)gap;
    (void)far;
    same->x = 101;
}

TEST(FishGrow, ReachCountsFromTheBodyPointToo) {
    SpotImage img(200, 200, 1, kBack);
    img.fill(95, 95, 105, 125, 200);
    Finder f(img);
    struct {
        int body_y, expect;
    } cases[] = {{101, FISH_CONTACT}, {100, FISH_NO_CANDIDATE}};
    for (const auto& c : cases) {
        Plate p(200, 200);
        SPOT* m = p.add(100, 100);
        p.add(100, 121); // 21 from the centre; 20 from a body point at row 101
        fish_bin2array(p.bin);
        fish_loadarray(0);
        fish_initamal();
        fish_addamal(1, m);
        fish_set_words(m, 100, c.body_y, 270);
        SPOT* next = nullptr;
        EXPECT_EQ(fish_nextamal(&next), c.expect) << "body at row " << c.body_y;
    }
}

TEST(FishGrow, JoinListHoldsFifty) {
    fish_initamal();
    std::vector<SPOT> spots(51);
    for (int k = 0; k < 50; k++)
        EXPECT_EQ(fish_addamal(0, &spots[k]), 1);
    EXPECT_EQ(fish_addamal(0, &spots[50]), 0);
    EXPECT_EQ(fish_amal_count(), 50);
    fish_initamal();
}

// Spines along straight and bent tubes stay inside the tube and reach its
// end. Segment ends are the window points the ray samples were read at
// (the top-left pixel of an interpolated sample) and are not re-centred, so
// the points wander up to about 2.5 pixels off the centre line and each
// segment advances less than the five samples it counts: the tail length
// runs up to 15 pixels over the tube beyond the body point. The stopping
// point is the first background sample, just past the tube's end.
TEST(FishGrow, SpineFollowsTheTube) {
    struct {
        const char* name;
        DrawnFish fish;
    } cases[] = {
        {"straight", DrawnFish{150, 150, 20, 70}},
        {"bent", DrawnFish{150, 150, 200, 80, 45, 25}},
        {"bent the other way", DrawnFish{150, 150, 90, 70, -40, 22}},
    };
    for (const auto& c : cases) {
        SpotImage img(300, 300, 1, kBack);
        draw_fish(img, {c.fish}, kBack);
        Finder f(img);
        Plate p(300, 300);
        SPOT* h = p.add(150, 150, 235);
        fish_bin2array(p.bin);
        ASSERT_EQ(fish_isfish(h, nullptr), 1) << c.name;
        int fail = -1;
        const int tail = fish_follow_spine(h, &fail);
        const std::vector<Pt> line = c.fish.centre_line();
        int n = 0;
        while (n < 36 && h->bnd_x[n] != -1)
            n++;
        ASSERT_EQ(n % 2, 0) << c.name;
        for (int k = 0; k < n / 2; k++) {
            const double off = distance_to(line, h->bnd_x[k], h->bnd_y[k]);
            EXPECT_LE(off, k < n / 2 - 1 ? c.fish.tube_w : c.fish.tube_w + 2)
                << c.name << " point " << k << " (" << h->bnd_x[k] << ", " << h->bnd_y[k] << ")";
            EXPECT_EQ(h->bnd_x[n - 1 - k], h->bnd_x[k]);
            EXPECT_EQ(h->bnd_y[n - 1 - k], h->bnd_y[k]);
        }
        const Pt end = line.back();
        EXPECT_LE(std::hypot(h->bnd_x[n / 2 - 1] - end.x, h->bnd_y[n / 2 - 1] - end.y), 6.0)
            << c.name << ": the spine reaches the tube's end";
        EXPECT_GE(tail, c.fish.len - 19 - 5) << c.name;
        EXPECT_LE(tail, c.fish.len - 19 + 15) << c.name;
        EXPECT_EQ(fail, 0) << c.name;
        EXPECT_EQ(h->result, nullptr);
    }
}

TEST(FishGrow, SpineEnds) {
    // a tube longer than the spine can hold: 18 points mirrored into 36
    {
        SpotImage img(400, 300, 1, kBack);
        draw_fish(img, {DrawnFish{100, 150, 0, 140}}, kBack);
        Finder f(img);
        Plate p(400, 300);
        SPOT* h = p.add(100, 150, 220);
        fish_bin2array(p.bin);
        ASSERT_EQ(fish_isfish(h, nullptr), 1);
        const int tail = fish_follow_spine(h, nullptr);
        EXPECT_EQ(h->bnd_x[35] == h->x && h->bnd_y[35] == h->y, true);
        EXPECT_LE(tail, 100);
    }
    // a body darker than the head's own level stops at its first sample:
    // the third point is the body point, no tail, six outline points
    {
        SpotImage img(200, 200, 1, kBack);
        draw_ellipse(img, 100, 100, 30, 30, 200, kBack);
        Finder f(img);
        Plate p(200, 200);
        SPOT* h = p.add(100, 100, 100);
        fish_bin2array(p.bin);
        EXPECT_EQ(fish_follow_spine(h, nullptr), 0);
        int n = 0;
        while (n < 36 && h->bnd_x[n] != -1)
            n++;
        EXPECT_EQ(n, 6);
        EXPECT_EQ(h->bnd_x[2], h->bnd_x[1]);
        EXPECT_EQ(h->bnd_y[2], h->bnd_y[1]);
    }
}

TEST(FishGrow, AlongTheSpineDeletesNeighbours) {
    SpotImage img(200, 200, 1, kBack);
    Finder f(img);
    Plate p(200, 200);
    SPOT* h = p.add(50, 100);
    SPOT* on = p.add(62, 104);   // within 6 of the spine
    SPOT* off = p.add(62, 108);  // 8 away
    SPOT* past = p.add(98, 100); // beyond the densified first half
    fish_bin2array(p.bin);
    fish_loadarray(0);
    const int xs[] = {50, 60, 70, 80, 90, 90, 80, 70, 60, 50};
    for (int k = 0; k < 10; k++) {
        h->bnd_x[k] = xs[k];
        h->bnd_y[k] = 100;
    }
    EXPECT_EQ(fish_along_spine(h), 1);
    EXPECT_TRUE(deleted(on));
    EXPECT_FALSE(deleted(off));
    EXPECT_FALSE(deleted(past));
    EXPECT_FALSE(deleted(h));
}

// ---------------------------------------------------------------------------
// Screens, on heads placed by hand

TEST(FishScreens, ExclusionRing) {
    SpotImage img(50, 50, 1, kBack);
    struct {
        int radius, x, deleted;
    } cases[] = {{199, 540, 0}, {200, 539, 0}, {200, 540, 1}, {200, 400, 0}};
    for (const auto& c : cases) {
        Finder f(img);
        fish_state().region_x = 400;
        fish_state().region_y = 400;
        fish_state().region_radius = c.radius;
        Plate p;
        SPOT* s = p.add(c.x, 400);
        p.load();
        fish_exclusion_zone();
        EXPECT_EQ(deleted(s), c.deleted == 1) << c.radius << " " << c.x;
    }
}

TEST(FishScreens, OverhangOfTheSixEdgeWells) {
    SpotImage img(50, 50, 1, kBack);
    struct {
        int well, x, y, kept;
    } cases[] = {{2, 259, 400, 0}, {2, 260, 400, 1}, {1, 300, 631, 0}, {1, 300, 630, 1},
                 {3, 300, 169, 0}, {4, 786, 400, 0}, {5, 785, 10, 1},  {6, 700, 169, 0},
                 {7, 10, 10, 1},   {999, 10, 10, 1}};
    for (const auto& c : cases) {
        Finder f(img, -1, c.well);
        Plate p;
        SPOT* s = p.head(c.x, c.y, 0);
        p.load();
        fish_overhang();
        EXPECT_EQ(!deleted(s), c.kept == 1) << "well " << c.well << " at " << c.x << "," << c.y;
    }
}

TEST(FishScreens, TooSmallOutlines) {
    SpotImage img(50, 50, 1, kBack);
    Finder f(img);
    struct {
        int dx, dy, kept;
    } cases[] = {{12, 12, 0}, {13, 0, 1}, {0, 13, 1}, {-1, -1, 0}};
    for (const auto& c : cases) {
        Plate p;
        SPOT* s = p.add(100, 100);
        fish_bin2array(p.bin);
        if (c.dx >= 0) {
            s->bnd_x[0] = 100;
            s->bnd_y[0] = 100;
            s->bnd_x[1] = 100 + c.dx;
            s->bnd_y[1] = 100 + c.dy;
        }
        fish_loadarray(1);
        fish_toosmall();
        EXPECT_EQ(!deleted(s), c.kept == 1) << c.dx << " x " << c.dy;
    }
}

TEST(FishScreens, TooCloseAndSpineFailure) {
    SpotImage img(50, 50, 1, kBack);
    Finder f(img);
    Plate p;
    SPOT* a = p.head(100, 100, 0);
    SPOT* b = p.head(150, 100, 1); // centres 50 apart
    SPOT* c = p.head(400, 400, 2);
    SPOT* d = p.head(700, 400, 3);
    SPOT* e = p.head(700, 600, 4);
    p.load();
    d->flags |= FILT_SPINE_FAILED;
    EXPECT_EQ(fish_tooclose(), 3);
    EXPECT_TRUE(deleted(a));
    EXPECT_TRUE(deleted(b));
    EXPECT_FALSE(deleted(c));
    EXPECT_TRUE(deleted(d));
    EXPECT_FALSE(deleted(e));
}

TEST(FishScreens, FaintAgainstTheDarkestHead) {
    SpotImage img(50, 50, 1, kBack);
    Finder f(img);
    Plate p;
    // white 55; darkest 215: the limit is 55 + 120
    SPOT* dark = p.add(100, 100, 175);
    SPOT* faint = p.add(300, 100, 174);
    p.load();
    fish_toofaint(215);
    EXPECT_FALSE(deleted(dark));
    EXPECT_TRUE(deleted(faint));
}

// Two embryos whose body points lie 4 pixels apart: the second goes, the
// first moves halfway towards it through the bin, keeping its spine.
TEST(FishScreens, DoubleEyes) {
    SpotImage img(300, 200, 1, kBack);
    draw_fish(img, {DrawnFish{100, 100, 0, 60}}, kBack);
    Finder f(img);
    Plate p(300, 200);
    SPOT* a = p.head(100, 100, 0);
    SPOT* b = p.head(104, 104, 1);
    p.load();
    fish_set_words(b, 119, 104, 0);
    EXPECT_EQ(fish_double_eyes(), 1);
    EXPECT_FALSE(deleted(a));
    EXPECT_TRUE(deleted(b));
    EXPECT_FALSE(b->flags & FILT_EMBRYO_HEAD);
    EXPECT_EQ(b->bnd_x[0], -1);
    EXPECT_EQ(a->x, 102);
    EXPECT_EQ(a->y, 102);
    EXPECT_EQ(a->bnd_x[0], 102) << "the outline point on the old centre moves with it";
    EXPECT_EQ(a->bnd_x[3], 121) << "the spine is kept";
    SPOT* found = nullptr;
    EXPECT_EQ(spb_find_spot(p.bin, &found, 102, 102, nullptr), SPB_DONE);
    EXPECT_EQ(found, a);
}

// The pick is the head farthest from every other head, deleted or not;
// one loaded embryo is picked.
TEST(FishScreens, PickTheMostIsolated) {
    SpotImage img(50, 50, 1, kBack);
    Finder f(img);
    {
        Plate p;
        SPOT* a = p.head(100, 100, 0);
        p.head(300, 100, 1);
        SPOT* c = p.head(600, 100, 2);
        SPOT* gone = p.head(650, 100, 3); // a deleted head beside the last one
        p.load();
        gone->flags = (gone->flags & ~(uint32_t)FILT_ADD_DEL) | FILT_DELETED;
        const int m = fish_loadarray(1);
        fish_distance_matrix(m);
        int hx = 0, hy = 0, bx = 0, by = 0, tx = 0, ty = 0;
        EXPECT_EQ(fish_pickthis(&hx, &hy, &bx, &by, &tx, &ty), a) << "c lies beside a head";
        EXPECT_EQ(hx, 100);
        EXPECT_EQ(bx, 119);
        EXPECT_EQ(tx, 149);
        EXPECT_EQ(ty, 100);
        (void)c;
    }
    {
        Plate p;
        SPOT* only = p.head(100, 100, 0);
        p.load();
        fish_distance_matrix(fish_loadarray(1));
        EXPECT_EQ(fish_pickthis(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), only);
    }
    {
        Plate p;
        p.load();
        fish_distance_matrix(fish_loadarray(1));
        int hx = 0;
        EXPECT_EQ(fish_pickthis(&hx, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(hx, -1);
    }
}

// ---------------------------------------------------------------------------
// Whole plates

TEST(FishPlates, SeparatedEmbryosFoundAndTheLoneOnePicked) {
    fish_reset_darkest();
    const std::vector<DrawnFish> fish = {
        {250, 250, 30, 48}, {450, 260, 200, 48}, {350, 470, 300, 48, 60, 25}};
    Found r(dish(fish), 350, 350, 300);
    EXPECT_EQ(r.count, 3);
    EXPECT_TRUE(r.lines_left.empty());
    std::vector<SPOT*> kept = r.kept();
    ASSERT_EQ(kept.size(), 3u);
    for (SPOT* s : kept) {
        double best = 1e9;
        for (const DrawnFish& d : fish)
            best = std::min(best, std::hypot(s->x - d.hx, s->y - d.hy));
        // the head lies where the detector placed the eyes' blobs: inside
        // the drawn head, not always within 3 pixels of its centre
        EXPECT_LE(best, fish[0].head_r) << "head at " << s->x << "," << s->y;
        EXPECT_TRUE(s->flags & FILT_EMBRYO_HEAD);
        EXPECT_FALSE(s->flags2 & FILT_FILTERED);
    }
    // the pick: the drawn head whose nearest other head is farthest
    int picked = 0;
    for (SPOT* s : bin_spots(r.bin)) {
        SPOT* at = nullptr;
        EXPECT_EQ(spb_find_spot(r.bin, &at, s->x, s->y, nullptr), SPB_DONE);
        if (deleted(s)) {
            EXPECT_TRUE(s->flags2 & FILT_FILTERED);
        }
        if (s->flags2 & FILT_SELECTED) {
            picked++;
            EXPECT_LE(std::hypot(s->x - 350.0, s->y - 470.0), fish[2].head_r);
        }
    }
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(r.plate->num_spots, 3);
    EXPECT_EQ(r.plate->next_spot_num, 4);
}

TEST(FishPlates, TooCloseFaintAndRimEmbryosDropped) {
    fish_reset_darkest();
    std::vector<DrawnFish> fish = {
        {200, 350, 90, 48},  // kept
        {400, 300, 0, 48},   // too close pair
        {430, 330, 0, 48},   //
        {350, 550, 180, 48}, // faint
        {350, 80, 180, 48},  // in the exclusion ring
    };
    fish[3].head_dv = 120;
    fish[3].tube_dv = 110;
    Found r(dish(fish), 350, 350, 300);
    EXPECT_EQ(r.count, 1);
    std::vector<SPOT*> kept = r.kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_LE(std::hypot(kept[0]->x - 200.0, kept[0]->y - 350.0), fish[0].head_r);
    EXPECT_TRUE(kept[0]->flags2 & FILT_SELECTED);
}

TEST(FishPlates, DestinationWellSkipsTheScreensAndReportsItsPick) {
    fish_reset_darkest();
    std::vector<DrawnFish> fish = {{300, 300, 0, 48}, {330, 340, 0, 48}};
    Found r(dish(fish, 600, 600), 300, 300, 150, 1003);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.kept().size(), 2u) << "too-close embryos stay in a destination well";
    int32_t x[FISH_MAX_DESTWELL], y[FISH_MAX_DESTWELL];
    fish_clean_destwells();
    EXPECT_EQ(fish_fish_destwells(x, y), 0);
}

// Noisy plates hold more candidates than any fixed table would.
TEST(FishPlates, ThousandsOfCandidates) {
    fish_reset_darkest();
    SpotImage img(1100, 800, 1, kBack);
    draw_fish(img, {DrawnFish{550, 400, 0, 48}}, kBack);
    Finder f(img, 390);
    Plate p;
    std::mt19937 rng(7);
    p.add(550, 400, 250);
    for (int k = 0; p.bin && k < 2499; k++) {
        SPOT* s = sp_make_spot();
        s->x = 160 + (int)(rng() % 780);
        s->y = 10 + (int)(rng() % 780);
        s->sig_dv = 1 + (int)(rng() % 200);
        s->area = 40;
        if (spb_add_spot(p.bin, s) != SPB_DONE) sp_free_spot(s);
    }
    SPOT_REGION* region = sp_make_region();
    const int m = fish_filter_fish(2500, p.bin, region);
    EXPECT_GE(m, 0);
    EXPECT_EQ(region->num_spots, m);
    EXPECT_GT(fish_state().original.size(), 2200u);
    kx_free(region);
}

TEST(FishPlates, FilterWithoutBinOrStartIsZero) {
    SPOT_REGION* region = sp_make_region();
    EXPECT_EQ(fish_filter_fish(3, nullptr, region), 0);
    kx_free(region);
}
