// The main window's small services: names, report classes, comments, the
// DAS panel's buttons and the About window.

#include "mainwin/ui/zo_svc.h"

#include "core/info/zo_init.h"
#include "mainwin/ui/tesk_ops.h"

#include <gtest/gtest.h>

TEST(Services, ShortNamesAndReportClasses) {
    char out[32];
    // The name is put together from the prefix, "ZO", an optional "34" and the suffix; the fourth
    // argument switches the number on. The third call uses both ends, "./" and "_User_Guide.chm".
    EXPECT_STREQ(tvx_app_shortname("", out, sizeof out, 1, ""), "ZO34");
    EXPECT_STREQ(tvx_app_shortname("", out, sizeof out, 0, ""), "ZO");
    EXPECT_STREQ(tvx_app_shortname("./", out, sizeof out, 0, "_User_Guide.chm"),
                 "./ZO_User_Guide.chm");
    EXPECT_STREQ(tvx_app_2letter(out, sizeof out, 0), "zo");
    EXPECT_STREQ(tvx_app_2letter(out, sizeof out, 1), "ZO");

    // Each id here is either a text or an export format, not both, and the table formats are among
    // the export ones. Selected-only cuts across them: 1114 is text, 1115 a table.
    struct {
        int id, text, exp, table, selected;
    } rows[] = {{150, 0, 1, 0, 1},  {151, 0, 1, 0, 0},  {1111, 1, 0, 0, 0},
                {1112, 0, 1, 1, 0}, {1114, 1, 0, 0, 1}, {1115, 0, 1, 1, 1}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(ReportIsTextFormat(r.id), r.text);
        EXPECT_EQ(ReportIsExportFormat(r.id), r.exp);
        EXPECT_EQ(ReportIsTableFormat(r.id), r.table);
        EXPECT_EQ(ReportIsSelectedOnly(r.id), r.selected);
    }
}

#include "assays/info/zo_dasreport.h"
#include "assays/ui/zo_daspanel.h"
#include "core/zo_argv.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <string>

TEST(Services, CommentsAreCopiedAndMarkTheImageOnlyWhenEdited) {
    ZO_INFO* info = zo_get_info_ptr();
    info->img_edited = 0;
    char text[] = "stained 2 h";
    zo_set_comments(text, 0);
    // Changing the caller's buffer after the call shows that the stored comment does not follow
    // it.
    text[0] = 'S';
    EXPECT_STREQ(zo_get_comments(), "stained 2 h");
    EXPECT_EQ(info->img_edited, 0);
    zo_set_comments("second", 1);
    EXPECT_STREQ(zo_get_comments(), "second");
    EXPECT_EQ(info->img_edited, 1);
    // Null removes the comment, and the getter then returns null, not an empty string.
    zo_set_comments(nullptr, 0);
    EXPECT_EQ(zo_get_comments(), nullptr);
}

TEST(Services, BatchKindsAndModes) {
    ZO_INFO* info = zo_get_info_ptr();
    // Colonies count by mode alone, Blots only with g_bElisa, Spots only with g_bNSF. The flag of
    // the other mode does not help (Spots with elisa set gives 0), and Bands stay 0 with both set.
    struct {
        int mode, elisa, nsf, in_run;
    } rows[] = {{ZO_COLONIES, 0, 0, 1}, {ZO_BLOTS, 1, 0, 1}, {ZO_BLOTS, 0, 0, 0},
                {ZO_SPOTS, 0, 1, 1},    {ZO_SPOTS, 1, 0, 0}, {ZO_BANDS, 1, 1, 0}};
    for (auto& r : rows) {
        info->analysis_mode = r.mode;
        g_bElisa = r.elisa;
        g_bNSF = r.nsf;
        S_tesk_mode = TESK_MODE_NONE;
        EXPECT_EQ(InTeskBlotColonyNSF(info), 0); // never outside a run
        S_tesk_mode = TESK_MODE_BLOT;
        EXPECT_EQ(InTeskBlotColonyNSF(info), r.in_run) << r.mode << r.elisa << r.nsf;
    }
    S_tesk_mode = TESK_MODE_NONE;
    g_bElisa = g_bNSF = 0;
    const int kinds[] = {TESK_MODE_1D, TESK_MODE_2D, TESK_MODE_COLONY, TESK_MODE_BLOT};
    for (int m = 0; m < 4; m++)
        EXPECT_EQ(tesk_mode_for_analysis(m), kinds[m]);
    // A number outside the four modes comes back unchanged.
    EXPECT_EQ(tesk_mode_for_analysis(9), 9);
}

class DasPanel : public MainWindow {
  protected:
    // which of the six buttons are shown
    std::string shown() {
        std::string s;
        for (int i = 0; i < 6; i++)
            s += ndvgm_is_visible(child(ZO_MAIN_DAS_PANEL, i)) ? '1' : '0';
        return s;
    }
};

TEST_F(DasPanel, ButtonsFollowTheImageOfTheRun) {
    open(SM_BLOT, 1); // ELISA
    ASSERT_EQ(S_daspanel_ptr, child(ZO_MAIN_DAS_PANEL));
    EXPECT_FALSE(ndvgm_is_visible(S_daspanel_ptr)); // hidden until a run shows it
    // iCurrImage counts from 0, so with three images 0 is the first and 2 the last.
    S_tesk_ptr->iNumImages = 3;
    S_tesk_ptr->iCurrImage = 0;
    g_bMustSaveCompositeReport = 0;
    zo_DasPanelVisible("test", 1, 1, 1, 1);
    EXPECT_EQ(shown(), "011111"); // no Previous on the first image
    EXPECT_EQ(g_bMustSaveCompositeReport, 1);
    char label[32];
    ndtkit_widget_text(child(ZO_MAIN_DAS_PANEL, 5), label, sizeof label);
    EXPECT_STREQ(label, "Report with Image");

    S_tesk_ptr->iCurrImage = 2;
    zo_DasPanelVisible("test", 1, 0, 1, 0);
    EXPECT_EQ(shown(), "100100"); // last image, no stop, no report

    // Without a current plan the arguments no longer matter: they ask for everything, but all six
    // buttons are hidden and the save flag ends at 0.
    S_tesk_ptr = nullptr;
    zo_DasPanelVisible("test", 1, 1, 1, 1);
    EXPECT_EQ(shown(), "000000");
    EXPECT_EQ(g_bMustSaveCompositeReport, 0);
}

TEST_F(DasPanel, NsfHasNoManualAndOtherModesNoPanel) {
    open(SM_2D, 0, 1); // NSF
    S_tesk_ptr->iNumImages = 5;
    // Image 1 of 0 to 4 is neither first nor last, and the arguments ask for everything, so the
    // zeros in "011000" come from the NSF mode and not from the position.
    S_tesk_ptr->iCurrImage = 1;
    zo_DasPanelVisible("test", 1, 1, 1, 1);
    EXPECT_EQ(shown(), "011000");
    TearDown();
    open(SM_ALL);
    EXPECT_EQ(S_daspanel_ptr, nullptr);
    // Set to 1 beforehand to show that the call, though it finds no panel and returns 0, still
    // clears the flag.
    g_bMustSaveCompositeReport = 1;
    EXPECT_EQ(zo_DasPanelVisible("test", 1, 1, 1, 1), 0);
    EXPECT_EQ(g_bMustSaveCompositeReport, 0);
}

class About : public MainWindow {};

TEST_F(About, ShowsTitleAndVersionAndEndsWithOkOrEscape) {
    open(SM_ALL);
    std::string title, version;
    // The answer is registered before zo_info_activate, whose modal run calls it with the window;
    // title and version are captured by reference and checked after the run.
    ndtest_answer_modal([&](ND_WIDGET w) {
        char t[128];
        ndtkit_widget_text(ndres_child(w, 5), t, sizeof t);
        title = t;
        ndtkit_widget_text(ndres_child(w, 1), t, sizeof t);
        version = t;
        // shown once, never hidden and shown again to be made modal
        int hides = -1;
        EXPECT_EQ(ndtest_window_shows(w, &hides), 1);
        EXPECT_EQ(hides, 0);
        ndtest_press_child(w, 0);
    });
    EXPECT_EQ(zo_info_activate(), 1);
    EXPECT_EQ(title, "Tarvex Test");
    EXPECT_EQ(version, "Version 3.4.1");

    // an AppTitle of the installation replaces Title
    write_file(install->file("writeable/tarvexw.ini"), "[ZO34]\nAppTitle=Gel Station\n");
    // The ini file was written with the main window already open, so the title has to be looked up
    // at activation. Ending with Escape gives 0 where OK gave 1.
    ndtest_answer_modal([&](ND_WIDGET w) {
        char t[128];
        ndtkit_widget_text(ndres_child(w, 5), t, sizeof t);
        title = t;
        ndtest_key(w, NDKEY_ESCAPE);
    });
    EXPECT_EQ(zo_info_activate(), 0);
    EXPECT_EQ(title, "Gel Station");
    EXPECT_EQ(ndtest_pending(), 0);
}
