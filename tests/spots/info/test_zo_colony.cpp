// The colony region list's counts: plates found, plates selected and
// colonies selected, over a list of three plates.

#include "spots/info/zo_colony.h"

#include "core/info/zo_init.h"

#include <gtest/gtest.h>

namespace {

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
