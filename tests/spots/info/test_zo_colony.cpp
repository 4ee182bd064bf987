// The colony region list of the information record: the plate the reports,
// the filters and the automatic plate take as the colony region, and its
// counts: plates found, plates selected and colonies selected.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "lanes/sp_make.h"
#include "spots/info/zo_colony.h"

#include <gtest/gtest.h>

#include <memory>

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
