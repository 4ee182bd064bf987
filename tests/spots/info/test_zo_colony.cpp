// The colony region list of the information record: the plate the reports,
// the filters and the automatic plate take as the colony region.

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

} // namespace
