// The marks of a filtered colony edit: the report limit of the colony
// filter preferences, how many passing colonies are marked, the status
// texts, and the marks on colonies built by hand in a colony index: the
// first colonies of the sorted list reported and numbered, the rest of it
// passing only, and nothing left of an earlier set-up on a colony that no
// longer passes.

#include "spots/col_filter.h"

#include "spots/sp_filt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ColFilter, TheLimitComesFromTheCountLimitWhenItIsInUse) {
    struct {
        int use, count, limit;
    } rows[] = {{0, 20, -1}, {1, 20, 20}, {1, 0, 0}, {1, -5, 0}};
    for (auto& r : rows) {
        FILT_PREFS prefs{};
        prefs.bUseCount = r.use;
        prefs.count = r.count;
        EXPECT_EQ(col_filter_limit(&prefs), r.limit) << r.use << " " << r.count;
    }
    EXPECT_EQ(col_filter_limit(nullptr), -1);
}

TEST(ColFilter, TheNumberMarkedIsBoundByTheLimitAndTheTotal) {
    struct {
        int n, limit, total, marked;
    } rows[] = {
        {30, 20, 50, 20}, // the limit cuts the passing colonies
        {30, -1, 50, 30}, // no limit: every passing colony
        {10, 20, 50, 10}, // fewer pass than the limit
        {30, 0, 50, 0},   // a limit of 0 reports none
        {30, -1, 25, 25}, // never more than the index holds
        {0, 20, 50, 0},   //
        {-1, -1, 50, 0},  // a failed list marks nothing
    };
    for (auto& r : rows)
        EXPECT_EQ(col_filter_to_mark(r.n, r.limit, r.total), r.marked)
            << r.n << " " << r.limit << " " << r.total;
}

TEST(ColFilter, TheStatusTextNamesTheCountsAndTheLimit) {
    struct {
        int limit, picking;
        const char* text;
    } rows[] = {
        {20, 0, "50 colonies. 30 pass filters (5 manually added). 20 will be reported."},
        {20, 1, "50 colonies. 30 pass filters (5 manually added). 20 will be pickeded."},
        {-1, 0, "50 colonies. 30 pass filters (5 manually added)."},
        {-1, 1, "50 colonies. 30 pass filters (5 manually added)."},
    };
    for (auto& r : rows) {
        char text[128];
        col_filter_status(text, sizeof text, 50, 30, 5, r.limit, r.picking);
        EXPECT_EQ(std::string(text), r.text);
    }
    char small[8];
    col_filter_status(small, sizeof small, 50, 30, 5, 20, 0);
    EXPECT_EQ(std::string(small), "50 colo");
}

// A colony index of 50 colonies built by hand, on a 10 x 5 lattice.
class ColonyIndex : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(spb_bin_create(&bin, 1000, 800), SPB_DONE);
        for (int i = 0; i < 50; i++) {
            SPOT* s = sp_make_spot();
            s->x = 50 + (i % 10) * 90;
            s->y = 60 + (i / 10) * 140;
            s->number = i + 1;
            if (i < 5) s->flags |= FILT_HAND_PICKED | FILT_ADDED; // kept through the set-up
            s->flags2 |= FILT_FILTERED_SAVE;                      // so is this one
            ASSERT_EQ(spb_add_spot(bin, s), SPB_DONE);
            colonies.push_back(s);
        }
    }
    void TearDown() override { spb_bin_destroy(&bin); }

    // sorted: the colonies of the given lattice indexes, in that order.
    std::vector<SPOT*> sorted(const std::vector<int>& which) const {
        std::vector<SPOT*> out;
        for (int i : which)
            out.push_back(colonies[i]);
        return out;
    }
    // check: the colonies of list carry the passing bit, the first
    // reported of them the reported bit and numbers 1, 2, ...; every other
    // colony none of the three marks; the other bits as they were made.
    void check(const std::vector<SPOT*>& list, int reported) const {
        for (int i = 0; i < 50; i++) {
            const SPOT* s = colonies[i];
            int at = -1;
            for (size_t k = 0; k < list.size(); k++)
                if (list[k] == s) at = (int)k;
            SCOPED_TRACE("colony " + std::to_string(i) + " at " + std::to_string(at));
            EXPECT_EQ((s->flags2 & COL_PASSES) != 0, at >= 0);
            EXPECT_EQ((s->flags & COL_REPORTED) != 0, at >= 0 && at < reported);
            EXPECT_EQ(s->colony_number, at >= 0 && at < reported ? at + 1 : 0);
            EXPECT_EQ((s->flags & (FILT_HAND_PICKED | FILT_ADDED)) != 0, i < 5);
            EXPECT_NE(s->flags2 & FILT_FILTERED_SAVE, 0u);
        }
    }

    SPB_BIN* bin = nullptr;
    std::vector<SPOT*> colonies;
};

TEST_F(ColonyIndex, TheFirstColoniesOfTheListAreReportedAndNumbered) {
    // 30 pass, in an order of their own (the report's sort), limit 20
    std::vector<int> which;
    for (int i = 0; i < 30; i++)
        which.push_back((i * 7 + 3) % 50);
    const std::vector<SPOT*> list = sorted(which);
    const int k = col_filter_to_mark(30, 20, 50);
    EXPECT_EQ(col_filter_mark(bin, list.data(), 30, k), 20);
    check(list, 20);

    // the same without the limit: all 30
    EXPECT_EQ(col_filter_mark(bin, list.data(), 30, col_filter_to_mark(30, -1, 50)), 30);
    check(list, 30);
}

TEST_F(ColonyIndex, ASetUpAfterTheFiltersChangedLeavesNoStaleMark) {
    std::vector<int> before, after;
    for (int i = 0; i < 30; i++)
        before.push_back(i);
    for (int i = 25; i < 40; i++) // 25..29 still pass, in a new order
        after.push_back(i < 30 ? 54 - i : i);
    std::vector<SPOT*> list = sorted(before);
    col_filter_mark(bin, list.data(), 30, 20);
    list = sorted(after);
    EXPECT_EQ(col_filter_mark(bin, list.data(), 15, 10), 10);
    check(list, 10);

    // nothing passes any more: no colony keeps a mark
    EXPECT_EQ(col_filter_mark(bin, nullptr, 0, 0), 0);
    check({}, 0);
}

} // namespace
