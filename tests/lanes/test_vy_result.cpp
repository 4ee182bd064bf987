// Band results: allocation, attaching to a band and the release rules of
// the status word.

#include "core/kx_mem.h"
#include "lanes/vy_result.h"

#include <gtest/gtest.h>

TEST(BandResult, AllocAndAttach) {
    VY_RESULT* r = vy_alloc_result();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status, 0);
    EXPECT_EQ(r->own_win, nullptr);
    EXPECT_EQ(r->shared_win, nullptr);
    kx_free(r);

    SPOT* band = sp_make_spot();
    EXPECT_EQ(vy_attach_result(band, nullptr), nullptr);
    EXPECT_EQ(band->result, nullptr);
    // a band whose own window cannot be made gets no result
    QT_WINDOW shared{};
    shared.size = 75;
    EXPECT_EQ(vy_attach_result(band, &shared), nullptr);
    EXPECT_EQ(band->result, nullptr);
    EXPECT_EQ(vy_attach_result(nullptr, &shared), nullptr);
    sp_free_spot(band);
}

TEST(BandResult, Release) {
    EXPECT_EQ(vy_free_result(nullptr), 0);
    void* none = nullptr;
    EXPECT_EQ(vy_free_result(&none), 0);

    struct Case {
        int32_t status;
        int result;
        bool freed;
    } cases[] = {
        {VY_BORROWED, (int)0x80000001u, true},
        {0, (int)0x80000000u, true},
        {-5, -5, false}, // a negative status keeps the result
    };
    for (const Case& c : cases) {
        SPOT* band = sp_make_spot();
        band->result = vy_alloc_result();
        VY_RESULT* r = (VY_RESULT*)band->result;
        r->status = c.status;
        EXPECT_EQ(vy_free_result(&band->result), c.result) << c.status;
        EXPECT_EQ(band->result == nullptr, c.freed) << c.status;
        if (!c.freed) {
            kx_free(r);
            band->result = nullptr;
        }
        sp_free_spot(band);
    }
}
