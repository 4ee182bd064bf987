// The cut-off a strip is scored with, by kit, from the record's codes.

#include "assays/info/zo_elisa_cutoff.h"
#include "core/info/zo_init.h"

#include <gtest/gtest.h>

TEST(StripScores, CutOffByKit) {
    ZO_INFO info{};
    info.ADcutoff = 20;
    info.MKGcutoff = 4;
    info.IMCcutoff = 0;
    EXPECT_EQ(zo_elisa_cutoff(&info, 3), 100);
    EXPECT_EQ(zo_elisa_cutoff(&info, 2), 120);
    EXPECT_EQ(zo_elisa_cutoff(&info, 0), 200);
    EXPECT_EQ(zo_elisa_cutoff(&info, 1), 200);
    EXPECT_EQ(zo_elisa_cutoff(&info, 7), 200);
    // A damaged record's code counts as 0.
    info.MKGcutoff = 21;
    info.IMCcutoff = -1;
    EXPECT_EQ(zo_elisa_cutoff(&info, 2), 100);
    EXPECT_EQ(zo_elisa_cutoff(&info, 3), 100);
    EXPECT_EQ(zo_elisa_cutoff(nullptr, 2), 100);
}
