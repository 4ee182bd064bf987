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
#include <string>
#include <vector>

namespace {

// These tests set up a plan record and the installation globals, then check what the op code makes
// of them: whether a plan can run without a user, and which ops with which arguments are put in
// the list. The results come back through shared globals: S_tesk_ptr and S_filt_ptr select the
// plan and filter set, while S_ops, S_op_args, S_max_op and S_curr_op hold the list. State
// therefore outlives a test, and each group resets what it depends on. In the list tests install
// comes first because it clears the plans and the selection; a plan is then selected, filled in
// and built.
class AutoOps : public ::testing::Test {
  protected:
    void SetUp() override {
        info = zo_get_info_ptr();
        // Clearing the whole record undoes any field an earlier row changed, so a new row needs no
        // cleanup of its own as long as it stays inside this plan.
        std::memset(&info->tesk_plans[3], 0, sizeof(TESK_PLAN));
        // tesk_auto_ops takes only an id and reads the plan through this global, which the last
        // AutoOps test leaves null.
        plan = S_tesk_ptr = &info->tesk_plans[3];
        // a plan that can run alone: opens named images, defines its plates
        // automatically, detects, edits and filters nothing, reports colonies
        plan->How_obtain = 1;
        std::strcpy(plan->root_name, "plate");
        plan->bDefineAuto = 1;
        info->filt_prefs[3].count = 20;
        // A name left by the "-image" row would stand in for a missing root name in later checks.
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
             // An empty root name alone needs a user, as the row before shows; the name in
             // g_cAutoImage is what turns the result to 0.
             p->root_name[0] = 0;
             std::strcpy(g_cAutoImage, "plate07");
         },
         0},
        {"rotate", [](TESK_PLAN* p, ZO_INFO*) { p->Rotate = 1; }, 1},
        {"flip", [](TESK_PLAN* p, ZO_INFO*) { p->Flip = 2; }, 1},
        {"rotate with overwrite",
         [](TESK_PLAN* p, ZO_INFO*) {
             // Rotate alone gives 1. Permission to overwrite the image lifts that need, so the
             // pair gives 0.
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
             // bOverwrite lifts the need that comes from rotating, but How_obtain 0 has already
             // asked for a user, so the result must stay 1.
             p->How_obtain = 0;
             p->bOverwrite = 1;
         },
         1},
    };
    for (auto& r : rows) {
        // gtest runs SetUp once per test, not per row; without this call the changes would pile up
        // and a row would no longer test its rule alone.
        SetUp();
        r.change(plan, info);
        EXPECT_EQ(tesk_auto_ops(13), r.needs_user) << r.what;
    }
}

TEST_F(AutoOps, OnlyTheColonyPlanAndItsFirstImageName) {
    // S_tesk_ptr still names a colony plan that could run alone, so the 1 here comes from the id.
    EXPECT_EQ(tesk_auto_ops(12), 1);
    EXPECT_EQ(tesk_auto_ops(10), 1);
    // Starting at 5 makes the reset visible: the call must go back to image 1 and build "plate" +
    // "01" as the current name.
    plan->iCurrImage = 5;
    EXPECT_EQ(tesk_auto_ops(13), 0);
    EXPECT_EQ(plan->iCurrImage, 1u);
    EXPECT_EQ(plan->bUsingRoot, 1);
    EXPECT_STREQ(plan->curr_name, "plate01");
    // g_cAutoImage is empty too, so there is no name at all; bUsingRoot, set to 1 by the call
    // before, must fall back to 0.
    plan->root_name[0] = 0;
    tesk_auto_ops(13);
    EXPECT_EQ(plan->bUsingRoot, 0);
    // With no plan selected the answer is "needs a user", and the null pointer must not be read.
    S_tesk_ptr = nullptr;
    EXPECT_EQ(tesk_auto_ops(13), 1);
}

TEST(FirstOp, ByHowImagesAreObtained) {
    // Indexed by How_obtain: 0 to 6 are their own op codes, while 7, 8 and 9 jump to 22, 23 and
    // 24. The loop below must cover exactly these ten entries.
    const int want[] = {0, 1, 2, 3, 4, 5, 6, 22, 23, 24};
    for (int h = 0; h < 10; h++)
        EXPECT_EQ(tesk_obtain_op(h), want[h]) << h;
    EXPECT_EQ(tesk_obtain_op(10), -1);
}

} // namespace

namespace {

// An op of the list: code and argument.
struct Op {
    // An op without an argument carries -1, the same value that fills both arrays in unused slots.
    int op, arg;
    bool operator==(const Op&) const = default;
};

// Copies only the first S_max_op slots; leftovers behind them don't show here and need a check of
// their own.
std::vector<Op> op_list() {
    std::vector<Op> ops;
    for (int i = 0; i < S_max_op; i++)
        ops.push_back({S_ops[i], S_op_args[i]});
    return ops;
}

// Comparing text instead of ops makes a failure print readable names and arguments. Codes without
// a name all read "Unknown", so two such codes with equal arguments would look the same.
std::string show(const std::vector<Op>& ops) {
    std::string s;
    for (const Op& o : ops)
        s += std::string(tesk_op_name(o.op)) + "(" + std::to_string(o.arg) + ") ";
    return s;
}

// Installs: the mode globals of an installation, every plan and filter set
// empty, no plan selected.
void install(int single_mode, int elisa = 0, int nsf = 0) {
    g_SingleMode = single_mode;
    g_bElisa = elisa;
    g_bNSF = nsf;
    g_cAutoImage[0] = 0;
    ZO_INFO* info = zo_get_info_ptr();
    // The size is that of the whole array, so every plan is zeroed. The entries of filt_prefs keep
    // their values; just the pointer to the selected one is dropped below.
    std::memset(info->tesk_plans, 0, sizeof info->tesk_plans);
    S_tesk_ptr = nullptr;
    S_filt_ptr = nullptr;
}

TEST(OpList, BuildersByInstallationAndPlan) {
    enum { A = TESK_OP_ALREADY, DEF = TESK_OP_DEFINE, DET = TESK_OP_DETECT, ED = TESK_OP_EDIT };
    enum { STD = TESK_OP_STANDARDS, FLT = TESK_OP_FILTER, REP = TESK_OP_REPORT };
    // Turns on every optional step. Builders with a fixed list are given it as well, to prove that
    // they ignore these fields: the 1-D row still expects its six ops, with no combine or rotate.
    auto all_on = [](TESK_PLAN* p) {
        p->How_obtain = 6; // JPEG: the colour channel is its argument
        p->color_choice = 2;
        p->Combine = 3;
        p->Rotate = 1;
        p->Flip = 2;
        p->Invert = 1;
        p->Comments = 2;
        // In the colony list the argument of the define op is the reverse of this flag: 1 here
        // gives {DEF, 0}, and the "all off" row gives {DEF, 1}. The NSF list has 1 either way.
        p->bDefineAuto = 1;
        p->Detect = 2;
        p->EditObjs = 1;
        p->Filter = 2;
        p->bEditFiltered = 1;
        p->Report_type = 3;
    };
    struct {
        const char* what;
        int single_mode, elisa, nsf, uiWhich;
        std::function<void(TESK_PLAN*)> plan;
        std::vector<Op> want;
    } rows[] = {
        {"colony, all off",
         SM_COLONY,
         0,
         0,
         13,
         [](TESK_PLAN* p) { p->How_obtain = 1; },
         {{TESK_OP_OPEN, -1}, {DEF, 1}, {DET, 0}}},
        {"colony, all on",
         SM_COLONY,
         0,
         0,
         13,
         all_on,
         {{TESK_OP_JPEG, 2},
          {TESK_OP_COMBINE, 3},
          {TESK_OP_ROTATE, 1},
          {TESK_OP_FLIP, 2},
          {TESK_OP_INVERT, -1},
          {TESK_OP_COMMENTS, 2},
          {DEF, 0},
          {DET, 2},
          {ED, -1},
          {FLT, 2},
          {TESK_OP_EDIT_FILT, -1},
          {REP, 3}}},
        {"colony, bitmap, edit filtered without a filter",
         SM_COLONY,
         0,
         0,
         13,
         [](TESK_PLAN* p) {
             p->How_obtain = 7;
             p->color_choice = 3;
             // Filter stays 0, so this flag must add no op: the edit of filtered objects depends
             // on the filter step.
             p->bEditFiltered = 1;
             p->Report_type = 1;
         },
         {{TESK_OP_BITMAP, 3}, {DEF, 1}, {DET, 0}, {REP, 1}}},
        {"colony installation, the 1-D id takes the 1-D plan",
         SM_COLONY,
         0,
         0,
         10,
         [](TESK_PLAN* p) { p->How_obtain = 5; },
         {{TESK_OP_TIFF, -1}, {DEF, 1}, {DET, 0}}},
        {"1-D",
         SM_1D,
         0,
         0,
         10,
         all_on,
         {{A, -1}, {DEF, -1}, {DET, -1}, {ED, -1}, {STD, -1}, {REP, 1}}},
        {"2-D",
         SM_2D,
         0,
         0,
         11,
         {},
         {{A, -1}, {DEF, -1}, {DET, -1}, {ED, -1}, {STD, -1}, {REP, 1}}},
        {"blot", SM_BLOT, 0, 0, 12, {}, {{A, -1}, {DEF, -1}, {ED, -1}, {STD, -1}, {REP, 1}}},
        {"colony plan, all modes",
         SM_ALL,
         0,
         0,
         13,
         all_on,
         {{A, -1}, {DEF, -1}, {DET, -1}, {ED, -1}, {FLT, 2}, {REP, 1}}},
        {"strips", SM_BLOT, 1, 0, 12, all_on, {{TESK_OP_RAZERIR, -1}, {DEF, -1}, {REP, 1}}},
        {"strips need a blot installation",
         SM_ALL,
         1,
         0,
         12,
         {},
         {{A, -1}, {DEF, -1}, {ED, -1}, {STD, -1}, {REP, 1}}},
        {"NSF, nothing optional",
         SM_2D,
         0,
         1,
         11,
         [](TESK_PLAN* p) { p->bEditFiltered = 1; },
         {{TESK_OP_NSF_FOLDER, -1}, {TESK_OP_COMBINE, 1}, {DEF, 1}, {DET, 0}}},
        {"NSF, all on",
         SM_2D,
         0,
         1,
         11,
         all_on,
         {{TESK_OP_NSF_FOLDER, -1},
          {TESK_OP_COMBINE, 1},
          {DEF, 1},
          {DET, 2},
          {ED, -1},
          {FLT, 2},
          {TESK_OP_EDIT_FILT, -1},
          {REP, 3}}},
    };
    for (auto& r : rows) {
        install(r.single_mode, r.elisa, r.nsf);
        // Must stand between install, which nulls S_tesk_ptr, and the row's change, which writes
        // through it.
        LoadTeskStructs(r.uiWhich);
        TESK_PLAN* p = S_tesk_ptr;
        // Rows with {} hold an empty std::function, and calling one throws.
        if (r.plan) r.plan(p);
        // A stale position, to show that building a list also rewinds it to 0.
        S_curr_op = 7;
        int n = tesk_load_ops(r.uiWhich);
        EXPECT_EQ(n, (int)r.want.size()) << r.what;
        EXPECT_EQ(show(op_list()), show(r.want)) << r.what;
        EXPECT_LE(n, 12) << r.what;
        EXPECT_EQ(S_max_op, n) << r.what;
        EXPECT_EQ(S_curr_op, 0) << r.what;
        // A shorter list must not keep the tail of a longer one: the 12 ops of "colony, all on"
        // are followed by a row with 4, so slots 4 to 11 have to be emptied.
        for (int i = n; i < TESK_MAX_OPS; i++) {
            EXPECT_EQ(S_ops[i], -1) << r.what << " slot " << i;
            EXPECT_EQ(S_op_args[i], -1) << r.what << " slot " << i;
        }
        EXPECT_EQ(S_tesk_ptr, p) << r.what << ": the plan stays the one of the id";
    }
}

TEST(OpList, WhatTheBuildersStoreInThePlan) {
    ZO_INFO* info = zo_get_info_ptr();
    // any other installation: Detect 2 is kept with every plan but the blot plan
    for (int id : {10, 12, 13}) {
        // Detect is zero after this, so the 2 expected below is written by tesk_load_ops itself.
        install(SM_ALL);
        LoadTeskStructs(id);
        S_tesk_ptr->iCurrImage = 4;
        S_tesk_ptr->iNumImages = 9;
        tesk_load_ops(id);
        EXPECT_EQ(S_tesk_ptr->Detect, id == 12 ? 0 : 2) << id;
        EXPECT_EQ(S_tesk_ptr->iCurrImage, 4u) << id;
        EXPECT_EQ(S_tesk_ptr->iNumImages, 9u) << id;
    }

    install(SM_COLONY);
    TESK_PLAN* colony = &info->tesk_plans[3];
    std::strcpy(colony->root_name, "plate");
    colony->iCurrImage = 6;
    // No LoadTeskStructs call comes before this: in a colony installation the builder selects plan
    // and filter set itself, then restarts the image count, here from 6 to 1.
    tesk_load_ops(13);
    EXPECT_EQ(S_tesk_ptr, colony);
    EXPECT_EQ(S_filt_ptr, &info->filt_prefs[3]);
    EXPECT_EQ(colony->iCurrImage, 1u);
    EXPECT_EQ(colony->bUsingRoot, 1);
    EXPECT_STREQ(colony->curr_name, "plate01");

    install(SM_BLOT, 1);
    LoadTeskStructs(12);
    TESK_PLAN* blot = S_tesk_ptr;
    // The strip builder must overwrite these nonzero leftovers; on a zeroed plan the checks for 0
    // would prove nothing.
    blot->iCurrImage = blot->iNumImages = 5;
    blot->How_obtain = blot->color_choice = 1;
    blot->ucDataSave = 2;
    blot->bExitWhenDone = 1;
    tesk_load_ops(12);
    EXPECT_EQ(blot->iCurrImage, 0u);
    EXPECT_EQ(blot->iNumImages, 0u); // the strip job's count (none yet)
    EXPECT_EQ(blot->How_obtain, 8);
    EXPECT_EQ(blot->color_choice, 0);
    EXPECT_EQ(blot->ucDataSave, 0);
    EXPECT_EQ(blot->bExitWhenDone, 0);

    install(SM_2D, 0, 1);
    LoadTeskStructs(11);
    TESK_PLAN* nsf = S_tesk_ptr;
    nsf->bUsingRoot = nsf->bExitWhenDone = 1;
    nsf->iCurrImage = 3;
    tesk_load_ops(11);
    EXPECT_EQ(nsf->iCurrImage, 0u);
    EXPECT_EQ(nsf->How_obtain, 9);
    EXPECT_EQ(nsf->color_choice, 2);
    EXPECT_EQ(nsf->bDefineAuto, 1);
    EXPECT_EQ(nsf->bUsingRoot, 0);
    EXPECT_EQ(nsf->bExitWhenDone, 0);

    // without a plan there is nothing to build
    install(SM_1D);
    // install left S_tesk_ptr null and, unlike the colony case above, this builder does not select
    // a plan, so the list stays empty.
    EXPECT_EQ(tesk_load_ops(10), 0);
    EXPECT_EQ(S_max_op, 0);
}

TEST(OpList, PlansAndFilterSetsById) {
    ZO_INFO* info = zo_get_info_ptr();
    // Ids 10 to 13 map to index id - 10; others, such as 0 and 99, fall back to the colony entry
    // 3.
    const struct { int id, index; } rows[] = {{10, 0}, {11, 1}, {12, 2}, {13, 3}, {0, 3}, {99, 3}};
    for (auto r : rows) {
        LoadTeskStructs(r.id);
        EXPECT_EQ(S_tesk_ptr, &info->tesk_plans[r.index]) << r.id;
        EXPECT_EQ(S_filt_ptr, &info->filt_prefs[r.index]) << r.id;
    }
}

TEST(OpList, ClearEmptiesEverySlot) {
    install(SM_1D);
    LoadTeskStructs(10);
    tesk_load_ops(10);
    S_curr_op = 3;
    tesk_clear_ops();
    EXPECT_EQ(S_max_op, 0);
    EXPECT_EQ(S_curr_op, 0);
    for (int i = 0; i < TESK_MAX_OPS; i++)
        EXPECT_TRUE(S_ops[i] == -1 && S_op_args[i] == -1) << i;
    EXPECT_STREQ(tesk_op_name(TESK_OP_CAMERA), "Tvx CCD");
    EXPECT_STREQ(tesk_op_name(TESK_OP_NSF_FOLDER), "NSF Folder");
    // One past 24, the highest code in the table of the FirstOp test.
    EXPECT_STREQ(tesk_op_name(25), "Unknown");
    EXPECT_STREQ(tesk_op_name(-1), "Unknown");
}

TEST(OpList, ImageNamesFromTheRoot) {
    // The number is padded to at least two digits and not cut when longer: 9 gives "09", 123 stays
    // "123".
    const struct {
        unsigned n;
        const char* want;
    } rows[] = {{1, "plate01"}, {9, "plate09"}, {10, "plate10"}, {123, "plate123"}};
    char name[259];
    for (auto r : rows)
        EXPECT_STREQ(tesk_image_name("plate", r.n, name, sizeof name), r.want) << r.n;
    // Room for five characters and the terminator, so "plate12" is cut to "plate" and still ends
    // properly.
    char small[6];
    EXPECT_STREQ(tesk_image_name("plate", 12, small, sizeof small), "plate");
}

TEST(OpList, DasReportRunAndRestart) {
    install(SM_BLOT, 1);
    LoadTeskStructs(12);
    TESK_PLAN* p = S_tesk_ptr;
    // Leftovers of an earlier run, which loading a single report must replace: image 4 of 7
    // becomes 0 of 1.
    p->iCurrImage = 4;
    p->iNumImages = 7;
    p->ucDataSave = 2;
    p->bExitWhenDone = 1;
    p->color_choice = 3;
    const char* path = "/data/strips/composite.tvx";
    EXPECT_EQ(tesk_load_dasreport(path), 2);
    EXPECT_EQ(show(op_list()), show({{TESK_OP_OPEN, -1}, {TESK_OP_REPORT, 1}}));
    EXPECT_EQ(S_curr_op, 0);
    EXPECT_STREQ(g_cAutoImage, path);
    EXPECT_STREQ(p->curr_name, path);
    EXPECT_EQ(p->iCurrImage, 0u);
    EXPECT_EQ(p->iNumImages, 1u);
    EXPECT_EQ(p->ucDataSave, 0);
    EXPECT_EQ(p->How_obtain, 8);
    EXPECT_EQ(p->color_choice, 0);
    EXPECT_EQ(p->bExitWhenDone, 0);

    // a path the plan cannot hold whole opens nothing
    std::string long_path(300, 'x');
    // The refusal empties the op list but leaves curr_name with the path accepted before.
    EXPECT_EQ(tesk_load_dasreport(long_path.c_str()), 0);
    EXPECT_EQ(S_max_op, 0);
    EXPECT_STREQ(p->curr_name, path);

    S_tesk_mode = TESK_MODE_NONE;
    // The list is empty at this point, so the three strip ops expected below show that a restart
    // rebuilds it; its second argument becomes the current image.
    EXPECT_EQ(tesk_restart("DasPanelPrevious", 3), 1);
    EXPECT_EQ(S_tesk_mode, TESK_MODE_1D);
    EXPECT_EQ(p->iCurrImage, 3u);
    EXPECT_EQ(show(op_list()),
              show({{TESK_OP_RAZERIR, -1}, {TESK_OP_DEFINE, -1}, {TESK_OP_REPORT, 1}}));
}

} // namespace
