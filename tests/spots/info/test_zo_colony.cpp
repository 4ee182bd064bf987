// The colony region list of the information record: the plate the reports,
// the filters and the automatic plate take as the colony region, and its
// counts: plates found, plates selected and colonies selected.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "lanes/sp_make.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include "tests/spots/colony_records.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

TEST(ZoColony, TheColonyRegionIsTheFirstPlateOfAListThatHasOne) {
    EXPECT_EQ(zo_colony_region(nullptr), nullptr);
    auto info = std::make_unique<ZO_INFO>();
    EXPECT_EQ(zo_colony_region(info.get()), nullptr); // no list

    info->regions = sp_make_region(); // the head, never a plate
    SPOT_REGION* first = sp_make_region();
    first->next = sp_make_region();
    info->regions->next = first;
    const struct {
        int32_t count;
        bool list;
        SPOT_REGION* expected;
    } rows[] = {
        {2, true, first},    {1, true, first},    {0, true, nullptr},
        {-1, true, nullptr}, {2, false, nullptr}, // counted but missing
    };
    SPOT_REGION* head = info->regions;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.count);
        info->num_colony_regions = r.count;
        info->regions = r.list ? head : nullptr;
        EXPECT_EQ(zo_colony_region(info.get()), r.expected);
    }
    info->regions = head;
    zo_colony_destroy_all(info.get());
    EXPECT_EQ(zo_colony_region(info.get()), nullptr);
    kx_free(head);
}

TEST(ColonyCounts, CountPlatesAndColoniesOfTheList) {
    SPOT_REGION head{}, a{}, b{}, c{};
    head.next = &a;
    a.next = &b;
    b.next = &c;
    a.f = 1u | 2u; // selected, found
    a.num_sel_spots = 2;
    b.f = 2u; // found
    b.num_sel_spots = 1;
    c.f = 1u; // selected
    ZO_INFO* info = new ZO_INFO{};
    info->regions = &head;
    info->num_colony_regions = 3;
    EXPECT_EQ(colony_regions_find_done(info), 2);
    EXPECT_EQ(colony_regions_selected(info), 2);
    EXPECT_EQ(num_colonies_selected(info), 3);
    // no plates counted while the record says there are none
    info->num_colony_regions = 0;
    EXPECT_EQ(colony_regions_selected(info), 0);
    EXPECT_EQ(num_colonies_selected(info), 0);
    EXPECT_EQ(colony_regions_selected(nullptr), 0);
    EXPECT_EQ(num_colonies_selected(nullptr), 0);
    delete info;
}

} // namespace

namespace {

// Plates: the record's list made anew, plates added with their centres
// (each goes in front, so the list holds them in reverse).
struct Plates {
    ZO_INFO* info = zo_get_info_ptr();
    explicit Plates(const std::vector<std::array<int, 3>>& circles = {}) {
        zo_colony_reinit(info);
        for (auto it = circles.rbegin(); it != circles.rend(); ++it) {
            SPOT_REGION* p = zo_colony_add_region(info);
            p->x_loc = (*it)[0];
            p->y_loc = (*it)[1];
            p->radius = (*it)[2];
        }
    }
    ~Plates() {
        free_colony_records(info);
        zo_colony_draw_free();
    }
    // order: the centres in list order with their numbers
    std::vector<std::array<int, 3>> order() const {
        std::vector<std::array<int, 3>> v;
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next)
            v.push_back({r->x_loc, r->y_loc, r->region_number});
        return v;
    }
};

TEST(ColonySort, RowsAgainstTheirFirstPlateThenColumns) {
    using V = std::vector<std::array<int, 3>>;
    const struct {
        const char* what;
        V plates; // x, y, radius in list order
        V sorted; // x, y, number
    } rows[] = {
        {"the worked example",
         {{300, 110, 50}, {100, 100, 50}, {200, 145, 50}, {150, 160, 50}},
         {{100, 100, 1}, {200, 145, 2}, {300, 110, 3}, {150, 160, 4}}},
        {"one plate is numbered 1", {{5, 5, 3}}, {{5, 5, 1}}},
        {"y apart by the mean radius: one row",
         {{50, 150, 50}, {10, 100, 50}},
         {{10, 100, 1}, {50, 150, 2}}},
        {"by one more: two rows", {{10, 151, 50}, {50, 100, 50}}, {{50, 100, 1}, {10, 151, 2}}},
        {"a chain within the radius of each other, not of the start",
         {{40, 100, 10}, {30, 108, 10}, {20, 116, 10}, {10, 124, 10}},
         {{30, 108, 1}, {40, 100, 2}, {10, 124, 3}, {20, 116, 4}}},
        {"equal y and equal x keep their list order",
         {{20, 10, 5}, {20, 10, 6}, {10, 10, 7}},
         {{10, 10, 1}, {20, 10, 2}, {20, 10, 3}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Plates p(r.plates);
        ASSERT_EQ(zo_colony_sort_regions(p.info), 1);
        EXPECT_EQ(p.order(), r.sorted);
        EXPECT_EQ(p.info->num_colony_regions, (int)r.sorted.size());
    }
    // equal centres keep their list order: told apart by their radii
    Plates q({{20, 10, 5}, {20, 10, 6}});
    ASSERT_EQ(zo_colony_sort_regions(q.info), 1);
    EXPECT_EQ(q.info->regions->next->radius, 5);
    Plates none;
    EXPECT_EQ(zo_colony_sort_regions(none.info), 1);
}

// A rack of 1,000 plates (25 rows of 40, given in reverse order) comes out
// row by row, each row by x; more than any fixed table would hold.
TEST(ColonySort, AThousandPlates) {
    std::vector<std::array<int, 3>> circles;
    for (int row = 24; row >= 0; row--)
        for (int col = 39; col >= 0; col--)
            circles.push_back({10 + 20 * col, 10 + 20 * row + (col % 3), 8});
    Plates p(circles);
    ASSERT_EQ(zo_colony_sort_regions(p.info), 1);
    const auto order = p.order();
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; i++) {
        EXPECT_EQ(order[i][0], 10 + 20 * (i % 40)) << i;
        EXPECT_EQ(order[i][2], i + 1);
    }
}

// Destroyed and made again: no plates, no colonies, no region; the
// colonies' header is there for the next find, the drawing points cleared.
TEST(ColonyList, DestroyThenReinitLeavesAnEmptyListReadyForAFind) {
    Plates p({{10, 10, 5}, {40, 10, 5}});
    ZO_INFO* info = p.info;
    spb_bin_create(&info->colonies, 100, 100);
    zo_colony_destroy_all(info);
    EXPECT_EQ(info->colony_hdr, nullptr);
    EXPECT_EQ(info->colonies, nullptr);
    info->drag_points[0] = 7;
    zo_colony_reinit(info);
    ASSERT_NE(info->colony_hdr, nullptr);
    EXPECT_EQ(info->colony_hdr->nrec, 0);
    ASSERT_NE(info->region_hdr, nullptr);
    EXPECT_EQ(info->region_hdr->num_regions, 0);
    EXPECT_EQ(info->num_colony_regions, 0);
    EXPECT_EQ(zo_colony_region(info), nullptr);
    EXPECT_EQ(info->drag_points[0], -1);
    // a plate added after reuses the head
    const SPOT_REGION* head = info->regions;
    ASSERT_NE(zo_colony_add_region(info), nullptr);
    EXPECT_EQ(info->regions, head);
    EXPECT_EQ(info->num_colony_regions, 1);
}

// A Define starts with none of its own circles, whatever plates exist; the
// automatic plate takes the first circle of the set, replacing every plate.
TEST(ColonyList, DefineStartsEmptyAndTheAssignedPlateIsTheFirstCircle) {
    Plates p({{10, 10, 5}, {40, 10, 5}, {70, 10, 5}});
    ZO_INFO* info = p.info;
    ASSERT_EQ(zo_colony_define_init(info, 0), 1);
    COL_DRAW_SET* set = zo_colony_draw_set();
    EXPECT_EQ(set->s_iInUseRegions, 0);
    EXPECT_GE(set->s_iAllocRegions, 1);
    EXPECT_EQ(info->num_colony_regions, 3); // the plates stay plates
    // with no circle in use the plate keeps the defaults of a new one
    zo_colony_assign_region(info);
    EXPECT_EQ(info->num_colony_regions, 1);
    EXPECT_EQ(zo_colony_region(info)->radius, 0);
    set->circles[0]->x_loc = 55;
    set->circles[0]->y_loc = 66;
    set->circles[0]->radius = 44;
    set->circles[0]->area = 1.5;
    set->s_iInUseRegions = 1;
    zo_colony_assign_region(info);
    const SPOT_REGION* plate = zo_colony_region(info);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->x_loc, 55);
    EXPECT_EQ(plate->radius, 44);
    EXPECT_EQ(plate->area, 1.5);
    EXPECT_EQ(plate->next, nullptr);
    EXPECT_EQ(plate->min_spot_size, 6); // a region's defaults otherwise
    // the set grows by ten as circles are drawn
    set->s_iInUseRegions = set->s_iAllocRegions;
    const int before = set->s_iAllocRegions;
    ASSERT_EQ(zo_colony_draw_room(), 1);
    EXPECT_EQ(set->s_iAllocRegions, before + 10);
}

TEST(ColonyCounts, DroppedColoniesAreInNoCount) {
    EXPECT_EQ(zo_colony_counts(nullptr, nullptr, nullptr), 0);
    int passing = -1, manual = -1;
    EXPECT_EQ(zo_colony_counts(nullptr, &passing, &manual), 0);
    EXPECT_EQ(passing, 0);
    EXPECT_EQ(manual, 0);
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 100, 100), SPB_DONE);
    const struct {
        uint32_t flags, flags2;
    } colonies[] = {
        {0, 0},
        {FILT_HAND_PICKED, 0},
        {0, FILT_FILTERED},
        {FILT_DELETED | FILT_HAND_PICKED, 0}, // dropped: nowhere
    };
    int x = 0;
    for (const auto& c : colonies) {
        SPOT* s = sp_make_spot();
        s->x = x += 10;
        s->flags = c.flags;
        s->flags2 = c.flags2;
        spb_add_spot(bin, s);
    }
    EXPECT_EQ(zo_colony_counts(bin, &passing, &manual), 3);
    EXPECT_EQ(passing, 2);
    EXPECT_EQ(manual, 1);
    spb_bin_destroy(&bin);
}

// OK of a Define: the circles of this Define become plates in front of
// those there, keeping their area; the count follows the list.
TEST(ColonyList, SavedCirclesJoinThePlatesThere) {
    Plates p({{500, 500, 40}});
    ZO_INFO* info = p.info;
    ASSERT_EQ(zo_colony_define_init(info, 0), 1);
    COL_DRAW_SET* set = zo_colony_draw_set();
    set->circles[0]->x_loc = 100;
    set->circles[0]->y_loc = 90;
    set->circles[0]->radius = 30;
    set->circles[0]->area = 2.5;
    set->s_iInUseRegions = 1;
    info->img_edited = 0;
    ASSERT_EQ(zo_colony_save_regions(info), 1);
    EXPECT_EQ(info->num_colony_regions, 2);
    EXPECT_EQ(info->img_edited, 1);
    const SPOT_REGION* first = zo_colony_region(info);
    EXPECT_EQ(first->x_loc, 100);
    EXPECT_EQ(first->area, 2.5);
    EXPECT_EQ(first->next->x_loc, 500);
    // a second OK of the same Define with nothing new drawn makes nothing
    set->s_iInUseRegions = 0;
    ASSERT_EQ(zo_colony_save_regions(info), 1);
    EXPECT_EQ(info->num_colony_regions, 2);
    // no list: nothing made
    SPOT_REGION* head = info->regions;
    info->regions = nullptr;
    set->s_iInUseRegions = 1;
    EXPECT_EQ(zo_colony_save_regions(info), 0);
    info->regions = head;
}

// Deleting selected colonies lowers the count of the plate each lies in,
// the nearest holding it where plates overlap, never below 0; one outside
// every plate lowers none.
TEST(ColonyList, DeletedColoniesLowerTheirOwnPlatesCount) {
    Plates p({{50, 50, 40}, {150, 50, 40}, {120, 50, 40}});
    ZO_INFO* info = p.info;
    SPOT_REGION* a = zo_colony_region(info);
    SPOT_REGION* b = a->next;
    SPOT_REGION* c = b->next;
    a->num_spots = 5;
    b->num_spots = 3;
    c->num_spots = 0; // already at 0: stays there
    ASSERT_EQ(spb_bin_create(&info->colonies, 300, 300), SPB_DONE);
    const struct {
        int x, y;
        bool selected;
    } colonies[] = {
        {40, 50, true},   // in a
        {60, 55, false},  // in a, kept
        {160, 50, true},  // in b only
        {128, 50, true},  // in b and c, nearer c: c's count stays 0
        {250, 250, true}, // in no plate
    };
    for (const auto& k : colonies) {
        SPOT* s = sp_make_spot();
        s->x = k.x;
        s->y = k.y;
        if (k.selected) s->flags2 |= FILT_SELECTED;
        ASSERT_EQ(spb_add_spot(info->colonies, s), SPB_DONE);
    }
    info->colony_hdr->ndels = 0;
    EXPECT_EQ(zo_colony_remove_selected(info), 4);
    EXPECT_EQ(a->num_spots, 4);
    EXPECT_EQ(b->num_spots, 2);
    EXPECT_EQ(c->num_spots, 0);
    EXPECT_EQ(info->colony_hdr->ndels, 4);
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), 1);
    EXPECT_EQ(zo_colony_remove_selected(info), 0); // nothing selected left
}

// Deleting selected plates frees them and counts the list again.
TEST(ColonyList, DeletedPlatesLeaveTheList) {
    Plates p({{50, 50, 40}, {150, 50, 40}, {250, 50, 40}});
    ZO_INFO* info = p.info;
    SPOT_REGION* a = zo_colony_region(info);
    a->f |= COL_PLATE_SELECTED;
    a->next->next->f |= COL_PLATE_SELECTED;
    info->num_sel_regions = 2;
    EXPECT_EQ(zo_colony_remove_selected_plates(info), 2);
    EXPECT_EQ(info->num_colony_regions, 1);
    EXPECT_EQ(info->num_sel_regions, 0);
    EXPECT_EQ(zo_colony_region(info)->x_loc, 150);
    EXPECT_EQ(zo_colony_region(info)->next, nullptr);
}

} // namespace
