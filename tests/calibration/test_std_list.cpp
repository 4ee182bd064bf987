// Standards lists: a new list, growth by doubling, dropping inactive
// markers with the shrink rule, and the refusals that leave a list as it was.

#include "calibration/std_list.h"
#include "core/kx_mem.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

MARKER marker(double value, uint32_t flags, int lane = 1) {
    MARKER m{};
    m.x = value * 2;
    m.y = value * 3;
    m.value = value;
    m.lane_num = lane;
    m.flags = flags;
    m.ix = (int)value;
    return m;
}

} // namespace

TEST(StandardsList, NewList) {
    STDLIST* list = std_new_list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->capacity, 1024);
    EXPECT_EQ(list->num_points, 0);
    EXPECT_EQ(list->clean, 0);
    EXPECT_EQ(list->int_method, 0);
    EXPECT_EQ(list->extrap_method, 1);
    EXPECT_EQ(list->precision, 3);
    EXPECT_EQ(list->num_rows + list->int_method_used + list->repeat_length + list->use_repeats, 0);
    EXPECT_EQ(list->name[0] + list->name2[0], 0);
    ASSERT_NE(list->markers, nullptr);
    EXPECT_EQ(std_free_list(list), 1);
    EXPECT_EQ(std_free_list(nullptr), 0);
    STDLIST bare{}; // no marker array: not freed, 0
    EXPECT_EQ(std_free_list(&bare), 0);
}

TEST(StandardsList, AddGrowsByDoubling) {
    STDLIST* list = std_new_list();
    list->clean = 1;
    MARKER m = marker(5, MARKER_ACTIVE);
    m.next_val = m.prev_y = &m; // links of a copy are never kept
    for (int i = 0; i < 1024; i++)
        ASSERT_EQ(std_add_marker(list, &m), 1);
    EXPECT_EQ(list->capacity, 1024);
    EXPECT_EQ(list->clean, 0);
    list->markers[0].next_val = &list->markers[1]; // a link into the old array
    m.value = 1025;
    EXPECT_EQ(std_add_marker(list, &m), 1); // the 1025th doubles the array
    EXPECT_EQ(list->capacity, 2048);
    EXPECT_EQ(list->num_points, 1025);
    EXPECT_EQ(list->markers[1024].value, 1025);
    EXPECT_EQ(list->markers[1024].x, 10);
    EXPECT_EQ(list->markers[1024].ix, 5);
    EXPECT_EQ(list->markers[1024].next_val, nullptr);
    EXPECT_EQ(list->markers[1024].prev_y, nullptr);
    EXPECT_EQ(list->markers[0].next_val, nullptr); // the array moved: no stale link
    EXPECT_EQ(list->markers[1025].value, 0.0);     // new slots are empty
    EXPECT_EQ(list->markers[2047].flags, 0u);

    EXPECT_EQ(std_add_marker(list, nullptr), 0);
    EXPECT_EQ(std_add_marker(nullptr, &m), 0);
    std_free_list(list);
}

TEST(StandardsList, AddRefusedWhenTheArrayCannotGrow) {
    // a full list whose doubled capacity does not fit in 32 bits
    STDLIST* list = std_new_list();
    MARKER* own = list->markers;
    list->capacity = list->num_points = INT_MAX / 2 + 1;
    list->clean = 1;
    MARKER m = marker(1, MARKER_ACTIVE);
    EXPECT_EQ(std_add_marker(list, &m), 0);
    EXPECT_EQ(list->capacity, INT_MAX / 2 + 1);
    EXPECT_EQ(list->num_points, INT_MAX / 2 + 1);
    EXPECT_EQ(list->markers, own);
    EXPECT_EQ(list->clean, 1); // unchanged
    list->capacity = 1024;
    list->num_points = 0;
    std_free_list(list);
}

TEST(StandardsList, PurgeInactive) {
    STDLIST* list = std_new_list();
    for (int i = 0; i < 10; i++) {
        MARKER m = marker(i, i % 3 == 0 ? 0u : (uint32_t)(MARKER_ACTIVE | MARKER_ASSIGNED));
        std_add_marker(list, &m);
    }
    list->clean = 1;
    EXPECT_EQ(std_purge_inactive(list), 0);
    EXPECT_EQ(list->clean, 0);
    std::vector<double> values;
    for (int i = 0; i < list->num_points; i++)
        values.push_back(list->markers[i].value);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 4, 5, 7, 8})); // order kept
    EXPECT_EQ(list->markers[6].value, 0.0);                     // freed slots cleared
    EXPECT_EQ(list->capacity, 1024);                            // never below 1024
    // nothing inactive: nothing changes but the clean flag
    list->clean = 1;
    std_purge_inactive(list);
    EXPECT_EQ(list->num_points, 6);
    EXPECT_EQ(list->clean, 0);
    EXPECT_EQ(std_purge_inactive(nullptr), 0);
    std_free_list(list);

    // the shrink rule: to a quarter while above 1024 and under a quarter in use
    struct Case {
        int points, kept, capacity;
    } cases[] = {
        {2048, 512, 2048},                     // 512 is not fewer than 2048 / 4
        {2048, 511, 512},  {5000, 1023, 2048}, // 8192 -> 2048, and 1023 is not below 512
        {5000, 10, 512},                       // 8192 -> 2048 -> 512
        {1024, 0, 1024},
    };
    for (const Case& c : cases) {
        STDLIST* l = std_new_list();
        for (int i = 0; i < c.points; i++) {
            MARKER m = marker(i, i < c.kept ? (uint32_t)MARKER_ACTIVE : 0u);
            std_add_marker(l, &m);
        }
        std_purge_inactive(l);
        EXPECT_EQ(l->num_points, c.kept) << c.points << " -> " << c.kept;
        EXPECT_EQ(l->capacity, c.capacity) << c.points << " -> " << c.kept;
        EXPECT_EQ(l->markers[c.kept > 0 ? c.kept - 1 : 0].value, c.kept > 0 ? c.kept - 1 : 0);
        std_free_list(l);
    }
}

// Owners release their lists through one pair of helpers: a list without
// its marker array (which std_free_list leaves alone) is freed too, and the
// field is cleared. LeakSanitizer checks that nothing stays behind.
TEST(StandardsList, ReleaseFreesEveryListAndClearsTheField) {
    STDLIST* plain = std_new_list();
    ASSERT_NE(plain, nullptr);
    std_release_list(&plain);
    EXPECT_EQ(plain, nullptr);

    auto* bare = (STDLIST*)kx_alloc_msg(sizeof(STDLIST)); // no marker array
    ASSERT_NE(bare, nullptr);
    std_release_list(&bare);
    EXPECT_EQ(bare, nullptr);

    auto** holder = (STDLIST**)kx_alloc_msg(sizeof(STDLIST*));
    ASSERT_NE(holder, nullptr);
    holder[0] = std_new_list();
    std_release_holder(&holder);
    EXPECT_EQ(holder, nullptr);
    std_release_holder(&holder); // null accepted
    std_release_list(nullptr);
}
