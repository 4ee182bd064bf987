// Spatial spot bins: the geometry, adding and removing, moving, and the
// finds and walks checked against a plain search over every spot; and the
// circular region tests.

#include "core/kx_mem.h"
#include "spots/sp_bin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

SPOT* spot_at(int x, int y) {
    SPOT* s = sp_make_spot();
    s->x = x;
    s->y = y;
    return s;
}

// area: every spot an area walk gives.
std::vector<SPOT*> area(SPB_BIN* bin, int x, int y, int r_or_w, int h, SP_FILTER filter) {
    std::vector<SPOT*> out;
    void* cursor = nullptr;
    SPOT* s = nullptr;
    int r;
    while ((r = spb_next_in_area(bin, &s, &cursor, x, y, r_or_w, h, filter)) == SPB_DONE)
        out.push_back(s);
    EXPECT_EQ(r, END_OF_LIST);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(s, nullptr);
    return out;
}

// chained: every spot of every chain, by the chain walk.
std::vector<SPOT*> chained(SPB_BIN* bin) {
    std::vector<SPOT*> out;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            out.push_back(s);
    return out;
}

std::set<SPOT*> as_set(const std::vector<SPOT*>& v) {
    return std::set<SPOT*>(v.begin(), v.end());
}

int odd_number(SPOT* s) {
    return s->number % 2;
}

} // namespace

TEST(SpotBins, Geometry) {
    struct Case {
        int width, height, shift_x, bins_x, shift_y, bins_y;
    } cases[] = {
        {512, 512, 4, 32, 4, 32},     {1024, 100, 5, 32, 4, 7},
        {1025, 16, 6, 17, 4, 1},      {17, 1, 4, 2, 4, 1},
        {65536, 3000, 11, 32, 7, 24}, {0, -4, 4, 1, 4, 1}, // no pixels: one bin
    };
    for (const Case& c : cases) {
        SPB_BIN* bin = nullptr;
        ASSERT_EQ(spb_bin_create(&bin, c.width, c.height), SPB_DONE);
        int count, max_x, max_y, sx, sy, nx, ny;
        EXPECT_EQ(spb_get_stats(bin, &count, &max_x, &max_y, &sx, &sy, &nx, &ny), SPB_DONE);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(max_x, std::max(c.width, 1) - 1);
        EXPECT_EQ(max_y, std::max(c.height, 1) - 1);
        EXPECT_EQ(sx, c.shift_x) << c.width;
        EXPECT_EQ(nx, c.bins_x) << c.width;
        EXPECT_EQ(sy, c.shift_y) << c.height;
        EXPECT_EQ(ny, c.bins_y) << c.height;
        spb_bin_destroy(&bin);
        EXPECT_EQ(bin, nullptr);
    }
    int count = 7;
    EXPECT_EQ(spb_get_stats(nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              SPB_NOT_FOUND);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(spb_bin_destroy(nullptr), SPB_DONE);
}

TEST(SpotBins, AddRemoveAndTheImageEdge) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 1025, 100), SPB_DONE);
    SPOT* a = spot_at(1024, 50); // the last column of a 1025-pixel axis
    SPOT* twin = spot_at(1024, 50);
    SPOT* left = spot_at(-7, 3);      // off the image: the edge bin
    SPOT* below = spot_at(5000, 900); // off the image: the last bin
    EXPECT_EQ(spb_add_spot(bin, a), SPB_DONE);
    EXPECT_EQ(spb_add_spot(bin, twin), SPB_TAKEN);
    EXPECT_EQ(spb_add_spot(bin, a), SPB_TAKEN); // twice: no loop in the chain
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(spb_add_spot(bin, left), SPB_DONE);
    EXPECT_EQ(spb_add_spot(bin, below), SPB_DONE);
    EXPECT_EQ(bin->bins[0][0], left);
    EXPECT_EQ(bin->bins[16][3], a); // 16-row bins: row 50 is bin row 3
    EXPECT_EQ(bin->bins[16][6], below);

    int count = 0;
    spb_get_stats(bin, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, 3);
    SPOT* found = nullptr;
    EXPECT_EQ(spb_find_spot(bin, &found, 1024, 50, nullptr), SPB_DONE);
    EXPECT_EQ(found, a);
    EXPECT_EQ(spb_find_spot(bin, &found, -7, 3, nullptr), SPB_DONE);
    EXPECT_EQ(found, left);
    EXPECT_EQ(spb_find_spot(bin, &found, 1023, 50, nullptr), SPB_NOT_FOUND);
    EXPECT_EQ(found, nullptr);

    EXPECT_EQ(spb_remove_spot(bin, twin), SPB_NOT_FOUND); // never added
    EXPECT_EQ(spb_remove_spot(bin, a), SPB_DONE);
    EXPECT_EQ(bin->bins[16][3], nullptr);
    EXPECT_EQ(spb_remove_spot(bin, a), SPB_NOT_FOUND);
    EXPECT_EQ(spb_add_spot(bin, twin), SPB_DONE);
    sp_free_spot(a);

    EXPECT_EQ(spb_add_spot(nullptr, a), SPB_NOT_FOUND);
    EXPECT_EQ(spb_add_spot(bin, nullptr), SPB_NOT_FOUND);
    spb_bin_destroy(&bin); // frees twin, left and below
    EXPECT_EQ(bin, nullptr);
}

TEST(SpotBins, MoveSpot) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 1000, 1000), SPB_DONE);
    SPOT* a = spot_at(10, 10);
    SPOT* b = spot_at(20, 20);
    SPOT* c = spot_at(12, 12);
    spb_add_spot(bin, a);
    spb_add_spot(bin, b);
    spb_add_spot(bin, c);
    SPOT* found = nullptr;

    // onto a taken centre: refused, and a stays findable where it was
    EXPECT_EQ(spb_move_spot(bin, a, 20, 20), SPB_TAKEN);
    EXPECT_EQ(a->x, 10);
    EXPECT_EQ(a->y, 10);
    EXPECT_EQ(spb_find_spot(bin, &found, 10, 10, nullptr), SPB_DONE);
    EXPECT_EQ(found, a);
    EXPECT_EQ(spb_find_spot(bin, &found, 20, 20, nullptr), SPB_DONE);
    EXPECT_EQ(found, b);
    EXPECT_EQ(chained(bin).size(), 3u);

    // to another bin, and back into its own
    EXPECT_EQ(spb_move_spot(bin, a, 700, 300), SPB_DONE);
    EXPECT_EQ(spb_find_spot(bin, &found, 700, 300, nullptr), SPB_DONE);
    EXPECT_EQ(found, a);
    EXPECT_EQ(spb_find_spot(bin, &found, 10, 10, nullptr), SPB_NOT_FOUND);
    EXPECT_EQ(spb_move_spot(bin, a, 701, 300), SPB_DONE);
    EXPECT_EQ(spb_find_spot(bin, &found, 701, 300, nullptr), SPB_DONE);

    // a spot whose centre was changed behind the bin's back is not moved
    c->x = 900;
    EXPECT_EQ(spb_move_spot(bin, c, 5, 5), SPB_NOT_FOUND);
    EXPECT_EQ(c->x, 900);
    c->x = 12; // put it back, so that destroying the bin finds it

    SPOT* loose = spot_at(1, 1);
    EXPECT_EQ(spb_move_spot(bin, loose, 2, 2), SPB_NOT_FOUND);
    EXPECT_EQ(loose->x, 1);
    sp_free_spot(loose);
    EXPECT_EQ(chained(bin).size(), 3u);
    spb_bin_destroy(&bin);
}

TEST(SpotBins, NearestSpot) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 512, 512), SPB_DONE); // 16-pixel bins
    SPOT* sentinel = spot_at(1, 1);
    SPOT* found = sentinel;
    EXPECT_EQ(spb_nearest_spot(bin, &found, 100, 100, nullptr), SPB_NOT_FOUND);
    EXPECT_EQ(found, nullptr);
    sp_free_spot(sentinel);

    // (100, 100) lies in bin (6, 6); the only spot, two bins away, is found
    // in the second block
    SPOT* far = spot_at(140, 100);
    spb_add_spot(bin, far);
    EXPECT_EQ(spb_nearest_spot(bin, &found, 100, 100, nullptr), SPB_DONE);
    EXPECT_EQ(found, far);
    // the first block holding a spot decides: (127, 127) in bin (7, 7) at 38
    // is given although (128, 100) in bin (8, 6) lies at 28
    SPOT* corner = spot_at(127, 127);
    SPOT* nearer = spot_at(128, 100);
    spb_add_spot(bin, corner);
    spb_add_spot(bin, nearer);
    EXPECT_EQ(spb_nearest_spot(bin, &found, 100, 100, nullptr), SPB_DONE);
    EXPECT_EQ(found, corner);
    // equal distances (16): the first visited, bin column outer, stays
    SPOT* diagonal = spot_at(111, 111); // bin (6, 6)
    SPOT* above = spot_at(100, 84);     // bin (6, 5)
    SPOT* left = spot_at(84, 100);      // bin (5, 6)
    for (SPOT* s : {diagonal, above, left})
        spb_add_spot(bin, s);
    EXPECT_EQ(spb_nearest_spot(bin, &found, 100, 100, nullptr), SPB_DONE);
    EXPECT_EQ(found, left);
    EXPECT_EQ(spb_nearest_spot(bin, &found, 100, 100, [](SPOT*) { return 0; }), SPB_NOT_FOUND);
    spb_bin_destroy(&bin);

    // a spot farther than 32767 pixels is found all the same
    ASSERT_EQ(spb_bin_create(&bin, 50000, 50000), SPB_DONE);
    SPOT* corner_spot = spot_at(49000, 49000);
    spb_add_spot(bin, corner_spot);
    EXPECT_EQ(spb_nearest_spot(bin, &found, 0, 0, nullptr), SPB_DONE);
    EXPECT_EQ(found, corner_spot);
    spb_bin_destroy(&bin);
}

TEST(SpotBins, AreaEdges) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 400, 300), SPB_DONE);
    // a circle of radius 50 around (200, 150): on the circle, just outside
    SPOT* on = spot_at(230, 190); // distance 50
    SPOT* out = spot_at(231, 190);
    spb_add_spot(bin, on);
    spb_add_spot(bin, out);
    EXPECT_EQ(area(bin, 200, 150, 50, 0, nullptr), std::vector<SPOT*>{on});
    // a rectangle 100..200 x 50..80 takes spots on all four edges
    std::vector<SPOT*> edges = {spot_at(100, 60), spot_at(200, 70), spot_at(150, 50),
                                spot_at(150, 80)};
    for (SPOT* s : edges)
        spb_add_spot(bin, s);
    SPOT* beyond = spot_at(201, 80);
    spb_add_spot(bin, beyond);
    EXPECT_EQ(as_set(area(bin, 100, 50, 100, 30, nullptr)), as_set(edges));
    // an empty bin or an empty area ends at once
    EXPECT_TRUE(area(bin, 10, 10, 5, 0, nullptr).empty());
    EXPECT_TRUE(area(nullptr, 10, 10, 5, 0, nullptr).empty());
    spb_bin_destroy(&bin);
}

TEST(SpotBins, Walks) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 512, 512), SPB_DONE);
    spb_add_spot(bin, spot_at(5, 300)); // bin column 0, row 18
    spb_add_spot(bin, spot_at(300, 5)); // bin column 18, row 0
    void* cursor = nullptr;
    SPOT* head = nullptr;
    std::vector<int> heads_with_spots;
    int calls = 0;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE) {
        if (head) heads_with_spots.push_back(calls);
        calls++;
    }
    EXPECT_EQ(calls, 1024);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(head, nullptr);
    // bin row by bin row: chain n is column n mod 32, row n div 32
    EXPECT_EQ(heads_with_spots, (std::vector<int>{18, 18 * 32}));
    // a new walk starts at once
    EXPECT_EQ(spb_next_bin(bin, &head, &cursor), SPB_DONE);
    EXPECT_NE(cursor, nullptr);
    // starting another walk abandons this one: its cursor is told so
    void* other = nullptr;
    EXPECT_EQ(spb_next_bin(bin, &head, &other), SPB_DONE);
    EXPECT_EQ(spb_next_bin(bin, &head, &cursor), END_OF_LIST);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(spb_next_bin(bin, &head, &other), SPB_DONE);

    // an area walk nested in a chain walk, and an abandoned area walk
    void* a = nullptr;
    void* b = nullptr;
    SPOT* s = nullptr;
    EXPECT_EQ(spb_next_in_area(bin, &s, &a, 0, 0, 512, 512, nullptr), SPB_DONE);
    EXPECT_EQ(spb_next_in_area(bin, &s, &b, 0, 0, 512, 512, nullptr), SPB_DONE);
    EXPECT_EQ(spb_next_in_area(bin, &s, &a, 0, 0, 512, 512, nullptr), END_OF_LIST);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(spb_next_in_area(bin, &s, &b, 0, 0, 512, 512, nullptr), SPB_DONE);
    EXPECT_EQ(spb_next_in_area(bin, &s, &b, 0, 0, 512, 512, nullptr), END_OF_LIST);
    EXPECT_EQ(spb_next_bin(nullptr, &head, &other), END_OF_LIST);
    EXPECT_EQ(other, nullptr);
    spb_bin_destroy(&bin);
}

// Random spots, some off the image, checked against a plain search over
// every spot: exact finds, circle and rectangle walks, the nearest spot by
// the growing-block rule, the count and the chain walk; then random moves.
TEST(SpotBins, AgreeWithAPlainSearch) {
    std::mt19937 gen(7);
    struct Size {
        int w, h;
    } sizes[] = {{700, 450}, {1025, 90}, {3000, 5000}};
    for (const Size& size : sizes) {
        SPB_BIN* bin = nullptr;
        ASSERT_EQ(spb_bin_create(&bin, size.w, size.h), SPB_DONE);
        std::uniform_int_distribution<int> rx(-20, size.w + 20), ry(-20, size.h + 20);
        std::map<std::pair<int, int>, SPOT*> by_centre;
        for (int i = 0; i < 3000; i++) {
            SPOT* s = spot_at(rx(gen), ry(gen));
            s->number = i;
            bool fresh = !by_centre.count({s->x, s->y});
            ASSERT_EQ(spb_add_spot(bin, s), fresh ? SPB_DONE : SPB_TAKEN);
            if (fresh)
                by_centre[{s->x, s->y}] = s;
            else
                sp_free_spot(s);
        }
        auto all = [&] {
            std::vector<SPOT*> v;
            for (auto& [c, s] : by_centre)
                v.push_back(s);
            return v;
        };
        int count = 0;
        spb_get_stats(bin, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(count, (int)by_centre.size());
        EXPECT_EQ(as_set(chained(bin)), as_set(all()));

        auto check_queries = [&] {
            for (int q = 0; q < 300; q++) {
                int x = rx(gen), y = ry(gen);
                if (q % 3 == 0) { // a spot's own centre
                    auto it = by_centre.begin();
                    std::advance(it, gen() % by_centre.size());
                    x = it->first.first;
                    y = it->first.second;
                }
                SPOT* found = nullptr;
                auto exact = by_centre.find({x, y});
                EXPECT_EQ(spb_find_spot(bin, &found, x, y, nullptr),
                          exact == by_centre.end() ? SPB_NOT_FOUND : SPB_DONE);
                EXPECT_EQ(found, exact == by_centre.end() ? nullptr : exact->second);

                int r = (int)(gen() % 120), w = (int)(gen() % 200) - 20, h = (int)(gen() % 200) + 1;
                std::set<SPOT*> circle, rect, odd_circle;
                for (SPOT* s : all()) {
                    if (mt_distance(x, y, s->x, s->y) <= r) {
                        circle.insert(s);
                        if (s->number % 2) odd_circle.insert(s);
                    }
                    if (s->x >= x && s->x <= x + w && s->y >= y && s->y <= y + h) rect.insert(s);
                }
                EXPECT_EQ(as_set(area(bin, x, y, r, 0, nullptr)), circle) << x << "," << y;
                EXPECT_EQ(as_set(area(bin, x, y, r, 0, odd_number)), odd_circle);
                EXPECT_EQ(as_set(area(bin, x, y, w, h, nullptr)), rect) << x << "," << y;

                // nearest: the smallest distance within the first ring of bins
                // (Chebyshev distance in bins) that holds a spot
                auto bin_of = [&](int v, int max, int shift) {
                    return std::clamp(v, 0, max) / (1 << shift);
                };
                int bx = bin_of(x, bin->max_x, bin->shift_x),
                    by = bin_of(y, bin->max_y, bin->shift_y);
                int want = -1;
                for (int ring = 1; want < 0 && ring <= 32; ring++)
                    for (SPOT* s : all()) {
                        int sx = bin_of(s->x, bin->max_x, bin->shift_x);
                        int sy = bin_of(s->y, bin->max_y, bin->shift_y);
                        if (std::max(std::abs(sx - bx), std::abs(sy - by)) > ring) continue;
                        int d = mt_distance(x, y, s->x, s->y);
                        if (want < 0 || d < want) want = d;
                    }
                ASSERT_EQ(spb_nearest_spot(bin, &found, x, y, nullptr), SPB_DONE);
                EXPECT_EQ(mt_distance(x, y, found->x, found->y), want) << x << "," << y;
            }
        };
        check_queries();

        // move a third of the spots, some onto taken centres
        std::vector<SPOT*> spots = all();
        for (size_t i = 0; i < spots.size(); i += 3) {
            SPOT* s = spots[i];
            int x = rx(gen), y = ry(gen);
            if (i % 2 == 0) { // onto another spot's centre
                SPOT* other = spots[(i + 1) % spots.size()];
                x = other->x;
                y = other->y;
            }
            bool taken = by_centre.count({x, y}) && by_centre[{x, y}] != s;
            int old_x = s->x, old_y = s->y;
            int r = spb_move_spot(bin, s, x, y);
            if (taken) {
                EXPECT_EQ(r, SPB_TAKEN);
                EXPECT_EQ(s->x, old_x);
                EXPECT_EQ(s->y, old_y);
            } else {
                EXPECT_EQ(r, SPB_DONE);
                by_centre.erase({old_x, old_y});
                by_centre[{x, y}] = s;
            }
        }
        spb_get_stats(bin, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(count, (int)by_centre.size());
        check_queries();
        spb_bin_destroy(&bin);
    }
}

TEST(SpotBins, Regions) {
    SPOT_REGION* r = sp_make_region();
    r->x_loc = 50;
    r->y_loc = 50;
    r->radius = 10;
    struct Case {
        int x, y, in, distance;
    } cases[] = {
        {60, 50, 1, 10}, {61, 50, 0, -1}, {57, 57, 1, 10}, // 9.9 rounds to 10
        {58, 57, 0, -1},                                   // 10.6 rounds to 11
        {50, 50, 1, 0},
    };
    for (const Case& c : cases) {
        int d = 99;
        EXPECT_EQ(sp_xyinregion(c.x, c.y, r, &d), c.in) << c.x << "," << c.y;
        EXPECT_EQ(d, c.distance) << c.x << "," << c.y;
    }
    int d = 99;
    EXPECT_EQ(sp_xyinregion(0, 0, nullptr, &d), -1);
    EXPECT_EQ(d, -1);

    // a list of three plates; the point lies in two of them
    SPOT_REGION* head = sp_make_region();
    SPOT_REGION* near = sp_make_region();
    SPOT_REGION* wide = sp_make_region();
    head->next = r; // holds (55, 50) at 5
    r->next = wide; // holds it at 45
    wide->next = near;
    wide->x_loc = 100;
    wide->y_loc = 50;
    wide->radius = 100;
    near->x_loc = 300;
    near->radius = 3; // does not hold it
    SPOT_REGION** holders = nullptr;
    EXPECT_EQ(sp_xyinregions(55, 50, head, &holders), 2);
    ASSERT_NE(holders, nullptr);
    EXPECT_EQ(holders[0], r);
    EXPECT_EQ(holders[1], wide);
    kx_free(holders);
    // none holds the point: 0, with an array all the same
    EXPECT_EQ(sp_xyinregions(1000, 1000, head, &holders), 0);
    EXPECT_NE(holders, nullptr);
    kx_free(holders);
    EXPECT_EQ(sp_xyinregions(55, 50, nullptr, &holders), -1);
    EXPECT_EQ(holders, nullptr);
    for (SPOT_REGION* p : {head, r, wide, near})
        kx_free(p);
}
