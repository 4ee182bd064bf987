// Whether the colony plan of an unattended run can go without a user, rule
// by rule, and the first op of each way of obtaining images.

#include "mainwin/ui/tesk_ops.h"

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

class AutoOps : public ::testing::Test {
  protected:
    void SetUp() override {
        info = zo_get_info_ptr();
        std::memset(&info->tesk_plans[3], 0, sizeof(TESK_PLAN));
        plan = S_tesk_ptr = &info->tesk_plans[3];
        // a plan that can run alone: opens named images, defines its plates
        // automatically, detects, edits and filters nothing, reports colonies
        plan->How_obtain = 1;
        std::strcpy(plan->root_name, "plate");
        plan->bDefineAuto = 1;
        info->filt_prefs[3].count = 20;
        g_cAutoImage[0] = 0;
    }
    ZO_INFO* info = nullptr;
    TESK_PLAN* plan = nullptr;
};

TEST_F(AutoOps, EachRuleAlone) {
    struct {
        const char* what;
        std::function<void(TESK_PLAN*, ZO_INFO*)> change;
        int needs_user;
    } rows[] = {
        {"as set up", [](TESK_PLAN*, ZO_INFO*) {}, 0},
        {"camera", [](TESK_PLAN* p, ZO_INFO*) { p->How_obtain = 2; }, 0},
        {"already open", [](TESK_PLAN* p, ZO_INFO*) { p->How_obtain = 0; }, 1},
        {"twain", [](TESK_PLAN* p, ZO_INFO*) { p->How_obtain = 3; }, 1},
        {"jpeg", [](TESK_PLAN* p, ZO_INFO*) { p->How_obtain = 6; }, 1},
        {"no name", [](TESK_PLAN* p, ZO_INFO*) { p->root_name[0] = 0; }, 1},
        {"-image instead of a name",
         [](TESK_PLAN* p, ZO_INFO*) {
             p->root_name[0] = 0;
             std::strcpy(g_cAutoImage, "plate07");
         },
         0},
        {"rotate", [](TESK_PLAN* p, ZO_INFO*) { p->Rotate = 1; }, 1},
        {"flip", [](TESK_PLAN* p, ZO_INFO*) { p->Flip = 2; }, 1},
        {"rotate with overwrite",
         [](TESK_PLAN* p, ZO_INFO*) {
             p->Rotate = 1;
             p->bOverwrite = 1;
         },
         0},
        {"comments", [](TESK_PLAN* p, ZO_INFO*) { p->Comments = 1; }, 1},
        {"manual define", [](TESK_PLAN* p, ZO_INFO*) { p->bDefineAuto = 0; }, 1},
        {"detect", [](TESK_PLAN* p, ZO_INFO*) { p->Detect = 1; }, 1},
        {"edit", [](TESK_PLAN* p, ZO_INFO*) { p->EditObjs = 1; }, 1},
        {"filter", [](TESK_PLAN* p, ZO_INFO*) { p->Filter = 1; }, 1},
        {"edit filtered", [](TESK_PLAN* p, ZO_INFO*) { p->bEditFiltered = 1; }, 1},
        {"no colonies to report", [](TESK_PLAN*, ZO_INFO* i) { i->filt_prefs[3].count = 0; }, 1},
        {"a later rule cannot clear an earlier one",
         [](TESK_PLAN* p, ZO_INFO*) {
             p->How_obtain = 0;
             p->bOverwrite = 1;
         },
         1},
    };
    for (auto& r : rows) {
        SetUp();
        r.change(plan, info);
        EXPECT_EQ(tesk_auto_ops(13), r.needs_user) << r.what;
    }
}

TEST_F(AutoOps, OnlyTheColonyPlanAndItsFirstImageName) {
    EXPECT_EQ(tesk_auto_ops(12), 1);
    EXPECT_EQ(tesk_auto_ops(10), 1);
    plan->iCurrImage = 5;
    EXPECT_EQ(tesk_auto_ops(13), 0);
    EXPECT_EQ(plan->iCurrImage, 1u);
    EXPECT_EQ(plan->bUsingRoot, 1);
    EXPECT_STREQ(plan->curr_name, "plate01");
    plan->root_name[0] = 0;
    tesk_auto_ops(13);
    EXPECT_EQ(plan->bUsingRoot, 0);
    S_tesk_ptr = nullptr;
    EXPECT_EQ(tesk_auto_ops(13), 1);
}

TEST(FirstOp, ByHowImagesAreObtained) {
    const int want[] = {0, 1, 2, 3, 4, 5, 6, 22, 23, 24};
    for (int h = 0; h < 10; h++)
        EXPECT_EQ(tesk_obtain_op(h), want[h]) << h;
    EXPECT_EQ(tesk_obtain_op(10), -1);
}

} // namespace
