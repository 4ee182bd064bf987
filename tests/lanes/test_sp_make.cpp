// Spot and region records: constructor defaults, list operations (freed
// memory is checked by the leak checker of ./test), the rounded distance and
// the nearest-object search.

#include "core/kx_mem.h"
#include "lanes/sp_make.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// list_of: a head followed by spots at the given centres, in that order.
SPOT* list_of(std::initializer_list<std::pair<int, int>> centres) {
    SPOT* head = sp_make_spot();
    SPOT* tail = head;
    for (auto [x, y] : centres) {
        SPOT* s = sp_make_spot();
        s->x = x;
        s->y = y;
        tail->next = s;
        tail = s;
    }
    return head;
}

int odd_x(SPOT* s) {
    return s->x % 2 != 0;
}

} // namespace

TEST(SpotRecords, NewSpotDefaults) {
    SPOT* s = sp_make_spot();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 36; i++) {
        EXPECT_EQ(s->bnd_x[i], -1) << i;
        EXPECT_EQ(s->bnd_y[i], -1) << i;
    }
    EXPECT_EQ(s->num_back, 1);
    // everything else zero: compare with a copy that has the defaults undone
    SPOT z = *s;
    std::memset(z.bnd_x, 0, sizeof z.bnd_x);
    std::memset(z.bnd_y, 0, sizeof z.bnd_y);
    z.num_back = 0;
    EXPECT_EQ(z.number, 0);
    EXPECT_EQ(z.flags | z.flags2, 0u);
    EXPECT_EQ(z.ii, 0.0);
    EXPECT_EQ(z.value, 0.0);
    EXPECT_EQ(z.value2, 0.0);
    EXPECT_EQ(z.name[0], 0);
    EXPECT_EQ(z.spot_chars, nullptr);
    EXPECT_EQ(z.result, nullptr);
    EXPECT_EQ(z.next, nullptr);
    sp_free_spot(s);
}

TEST(SpotRecords, NewRegionDefaults) {
    SPOT_REGION* r = sp_make_region();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->min_spot_size, 6);
    EXPECT_EQ(r->min_spot_inten, 20);
    EXPECT_EQ(r->filter_width, 3);
    EXPECT_EQ(r->min_width, 6);
    for (double limit : {r->min_ii, r->max_ii, r->min_i, r->max_i, r->min_area, r->max_area})
        EXPECT_EQ(limit, -1.0);
    EXPECT_EQ(r->name[0], 0);
    EXPECT_EQ(r->f, 0u);
    EXPECT_EQ(r->num_spots + r->num_sel_spots + r->num_img_chars + r->region_number, 0);
    EXPECT_EQ(r->img_chars, nullptr);
    EXPECT_EQ(r->next, nullptr);
    kx_free(r);
}

TEST(SpotRecords, ListAddDeleteFree) {
    SPOT* head = list_of({{1, 1}, {2, 2}});
    SPOT* first = sp_make_spot();
    first->x = 9;
    sp_add_spot(first, head);
    ASSERT_EQ(head->next, first);
    EXPECT_EQ(first->next->x, 1);

    // a spot owns its characteristic entries: freeing it frees them
    SPOT* middle = first->next;
    middle->num_spot_chars = 2;
    middle->spot_chars = (SP_CHAR*)kx_alloc_msg(2 * (long)sizeof(SP_CHAR));
    EXPECT_EQ(sp_del_spot(middle, head), 1);
    EXPECT_EQ(first->next->x, 2);

    // an absent record leaves the list as it was
    SPOT* stranger = sp_make_spot();
    EXPECT_EQ(sp_del_spot(stranger, head), 0);
    EXPECT_EQ(head->next, first);
    EXPECT_EQ(first->next->next, nullptr);
    sp_free_spot(stranger);

    sp_free_list(head);
    sp_free_list(nullptr);
    sp_free_spot(nullptr);
}

TEST(SpotRecords, Distance) {
    struct Case {
        int x1, y1, x2, y2, d;
    } cases[] = {
        {0, 0, 1, 1, 1},
        {0, 0, 2, 1, 2},
        {0, 0, 3, 4, 5},
        {5, 5, 5, 5, 0},
        {0, 0, 1, 2, 2},
        {-3, 0, 3, 0, 6},
        {0, 0, 2, 2, 3},             // 2.83 rounds up
        {0, 0, 46341, 46341, 65536}, // squares beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(mt_distance(c.x1, c.y1, c.x2, c.y2), c.d)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

TEST(SpotRecords, Nearest) {
    SPOT* head = list_of({{10, 0}, {0, 10}, {5, 5}, {3, 0}});
    // (0, 0): (3, 0) at 3 wins over (5, 5) at 7
    EXPECT_EQ(sp_nearest(0, 0, -1, head, nullptr)->x, 3);
    // ties keep the first in the list: (10, 0) and (0, 10) are both 10 from the origin
    EXPECT_EQ(
        sp_nearest(0, 0, -1, head, [](SPOT* s) { return (int)(s->x % 5 == 0 && s->x != 5); })->x,
        10);
    // a band exactly at the limit is not found; just inside it is
    EXPECT_EQ(sp_nearest(13, 0, 3, head, nullptr), nullptr);
    EXPECT_EQ(sp_nearest(13, 0, 4, head, nullptr)->x, 10);
    // filter: only odd x
    EXPECT_EQ(sp_nearest(8, 0, -1, head, odd_x)->x, 3);
    EXPECT_EQ(sp_nearest(0, 0, -1, head, [](SPOT*) { return 0; }), nullptr);
    EXPECT_EQ(sp_nearest(0, 0, -1, nullptr, nullptr), nullptr);
    sp_free_list(head);

    SPOT* empty = sp_make_spot();
    EXPECT_EQ(sp_nearest(0, 0, -1, empty, nullptr), nullptr);
    sp_free_list(empty);
}
