// Colonies found again over the record's plates, as the Find panel and the
// Tesk run ask for it: the selected plates found in list order, their
// counts summed, a failing find ending the walk with its code, and the
// destination-well road taken when the first plate's name is a well's.

#include "spots/ui/zo_colony_find.h"

#include "spots/info/zo_colony_find.h"
#include "tests/spots/plate_fixture.h"

#include <gtest/gtest.h>

namespace {

// A refind walks the selected plates only and sums their counts; with none
// selected it finds nothing and gives 0.
TEST_F(Plates, RefindSumsTheSelectedPlates) {
    open("rack8");
    SPOT_REGION* a = add_plate(70, 75, 56);   // 2 colonies
    SPOT_REGION* b = add_plate(348, 228, 56); // 7 colonies
    SPOT_REGION* c = add_plate(210, 80, 56);  // not selected
    c->f &= ~COL_PLATE_SELECTED;
    EXPECT_EQ(zo_colony_refind(info, 6, 40, 4, 6, 0, 0), 9);
    EXPECT_EQ(a->num_spots, 2);
    EXPECT_EQ(b->num_spots, 7);
    EXPECT_FALSE(c->f & COL_PLATE_FIND_DONE);
    EXPECT_EQ(info->img_edited, 1);
    // the list is in front-insertion order: c, b, a; a was found last
    EXPECT_EQ(zo_colony_counts(info->colonies, nullptr, nullptr), 2);
    for (SPOT_REGION* r = info->regions->next; r; r = r->next)
        r->f &= ~COL_PLATE_SELECTED;
    EXPECT_EQ(zo_colony_refind(info, 6, 40, 4, 6, 0, 0), 0);
}

// The first failing find ends the refind with its code; the plates found
// before it keep their results.
TEST_F(Plates, RefindStopsAtTheFirstFailingFind) {
    open("rack8");
    SPOT_REGION* second = add_plate(348, 228, 56);
    SPOT_REGION* first = add_plate(70, 75, 56);
    EXPECT_EQ(zo_colony_refind(info, 6, 40, 20, 6, 0, 0), COL_FIND_FAILED);
    EXPECT_FALSE(first->f & COL_PLATE_FIND_DONE);
    EXPECT_FALSE(second->f & COL_PLATE_FIND_DONE);
}

// A zebrafish refind whose first plate is named "1003" takes the
// destination-well road: the well found at unit scale with the well
// settings; a plate not named as a well is not found.
TEST_F(Plates, AWellNameTurnsAZebrafishRefindIntoTheWellRoad) {
    open("rack8");
    SPOT_REGION* other = add_plate(210, 80, 56);
    std::snprintf(other->name, sizeof other->name, "%s", "12");
    SPOT_REGION* well = add_plate(70, 75, 56);
    std::snprintf(well->name, sizeof well->name, "%s", "1003");
    // The refind counts the colonies found; the well's count then becomes
    // its decision, empty while no destination wells were registered.
    EXPECT_GT(zo_colony_refind(info, 6, 40, 4, 6, 1, 0), 0);
    EXPECT_EQ(well->num_spots, 0);
    EXPECT_TRUE(well->f & COL_PLATE_FIND_DONE);
    EXPECT_FALSE(other->f & COL_PLATE_FIND_DONE);
    // the ini's well settings replaced the caller's
    EXPECT_EQ(well->filter_width, 8);
    EXPECT_EQ(well->min_spot_size, 20);
}

} // namespace
