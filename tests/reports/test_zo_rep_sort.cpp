// Report row order: every key in both directions against orders written
// down by hand, the hand-picked rule, ties, an out-of-range key, and the
// sorted array when the count and the bin's spots disagree.

#include "reports/zo_rep_sort.h"

#include "core/kx_mem.h"
#include "reports/zo_rfmt.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct SpotSpec {
    int number, x, y;
    double area, ii;
    int sig_dv, back_dv;
    bool hand_picked;
};

// Walk order (bin row by bin row) is 5, 3, 1, 4, 2: unlike number order.
// Areas 10 and nets 80 are shared so that ties fall back on the number.
const SpotSpec kSpots[] = {
    {5, 10, 5, 10.0, 3.0, 200, 100, false},  // net 100
    {3, 40, 5, 10.0, 3.0, 90, 10, false},    // net 80
    {1, 10, 100, 10.0, 5.0, 100, 20, false}, // net 80
    {4, 10, 200, 5.0, 9.0, 30, 0, true},     // hand-picked: last when ascending
    {2, 10, 300, 20.0, 1.0, 50, 0, false},   // net 50
};

struct Bin {
    SPB_BIN* bin = nullptr;
    Bin() {
        spb_bin_create(&bin, 512, 512);
        for (const SpotSpec& s : kSpots) {
            SPOT* p = sp_make_spot();
            p->number = s.number;
            p->x = s.x;
            p->y = s.y;
            p->area = s.area;
            p->ii = s.ii;
            p->sig_dv = s.sig_dv;
            p->back_dv = s.back_dv;
            if (s.hand_picked) p->flags |= FILT_HAND_PICKED;
            spb_add_spot(bin, p);
        }
    }
    ~Bin() { spb_bin_destroy(&bin); }
};

std::vector<int> numbers(SPOT** list, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; i++)
        out.push_back(list[i]->number);
    return out;
}

class ReportSort : public ::testing::Test {
  protected:
    void TearDown() override { zo_rep_format_reset(); }
};

TEST_F(ReportSort, EveryKeyBothWays) {
    struct Case {
        int key;
        std::vector<int> ascending;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 5, 4}},  {1, {1, 3, 5, 2, 4}}, // areas 10, 10, 10 by number, then 20
        {2, {2, 1, 3, 5, 4}},                        // nets 50, 80, 80, 100
        {3, {2, 3, 5, 1, 4}},                        // ii 1, 3, 3, 5
        {6, {1, 2, 3, 5, 4}},                        // unknown key: by number
        {-1, {1, 2, 3, 5, 4}},
    };
    Bin b;
    for (const Case& c : cases)
        for (int ascending : {1, 0}) {
            zo_set_sort_choices(c.key, ascending);
            SPOT** list = nullptr;
            ASSERT_EQ(zo_spot_list_sorted(5, b.bin, &list), 5);
            std::vector<int> want = c.ascending;
            if (!ascending) std::reverse(want.begin(), want.end());
            EXPECT_EQ(numbers(list, 5), want) << "key " << c.key << " ascending " << ascending;
            kx_free(list);
        }
}

TEST_F(ReportSort, InitialChoicesListByFallingNumber) {
    Bin b;
    SPOT** list = nullptr;
    ASSERT_EQ(zo_spot_list_sorted(5, b.bin, &list), 5);
    EXPECT_EQ(numbers(list, 5), (std::vector<int>{4, 5, 3, 2, 1}));
    kx_free(list);
}

// A strict order: an entry ties with itself and with an equal one, and
// equal spots keep their walk order whichever the direction.
TEST_F(ReportSort, TiesCompareEqualAndKeepWalkOrder) {
    SPB_BIN* bin = nullptr;
    ASSERT_EQ(spb_bin_create(&bin, 256, 256), SPB_DONE);
    std::vector<SPOT*> made;
    for (int i = 0; i < 3; i++) {
        SPOT* p = sp_make_spot();
        p->number = 7;
        p->area = 4.0;
        p->x = 10 + 40 * i;
        p->y = 10;
        spb_add_spot(bin, p);
        made.push_back(p);
    }
    for (int key : {0, 1})
        for (int ascending : {0, 1}) {
            zo_set_sort_choices(key, ascending);
            EXPECT_EQ(zo_report_compare(&made[0], &made[0]), 0);
            EXPECT_EQ(zo_report_compare(&made[0], &made[1]), 0);
            SPOT** list = nullptr;
            ASSERT_EQ(zo_spot_list_sorted(3, bin, &list), 3);
            EXPECT_TRUE(std::equal(made.begin(), made.end(), list));
            kx_free(list);
        }
    spb_bin_destroy(&bin);
}

// The array holds count entries whatever the bin holds: a short bin sorts
// only what it gave, a long one stops at the array's end.
TEST_F(ReportSort, CountAgainstTheBinsSpots) {
    Bin b;
    zo_set_sort_choices(0, 1);
    struct Case {
        int count, filled;
        std::vector<int> sorted;
    };
    const Case cases[] = {
        {8, 5, {1, 2, 3, 5, 4}},
        {3, 3, {1, 3, 5}}, // the first three of the walk
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SPOT** list = nullptr;
        ASSERT_EQ(zo_spot_list_sorted(c.count, b.bin, &list), c.filled) << c.count;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(numbers(list, c.filled), c.sorted);
        for (int i = c.filled; i < c.count; i++)
            EXPECT_EQ(list[i], nullptr);
        kx_free(list);
    }
    SPOT** list = reinterpret_cast<SPOT**>(&list);
    EXPECT_EQ(zo_spot_list_sorted(-1, b.bin, &list), -1);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(zo_spot_list_sorted(2, nullptr, &list), 0);
    kx_free(list);
}

} // namespace
