// The colony and spot options panels through the test driver: the fields
// that correct themselves, the choices that show, hide, enable and disable
// others, a set switch then Cancel, a fill-then-read round trip of every
// set, an empty limit stored as unset, the NSF spot panel and the seven
// colour menus.

#include "spots/ui/vw_col.h"
#include "spots/ui/vw_plan.h"
#include "spots/ui/vw_spt.h"

#include "acquisition/twain_list.h"
#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/ui/ui_color.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Positions of the panel's direct children, passed to ndres_child and ndtest_press_child; the
// display part has no name here and is reached as child 0. Deeper controls are addressed by plain
// numbers in the tests, so a control inserted into either panel shifts the paths that follow it.
enum { BATCH = 1, FILTER = 2, OK = 3, CANCEL = 4, SET = 5, NAME = 6 };

// The buffer starts empty, so a read that puts nothing into it gives an empty string.
std::string text_of(ND_WIDGET w) {
    char t[300] = "";
    ndtkit_text_get(w, t, sizeof t);
    return t;
}

// Walks down one child index per step: {FILTER, 2, 3} is child 3 of child 2 of the filter part. An
// empty path gives w itself.
ND_WIDGET at(ND_WIDGET w, std::initializer_list<int> path) {
    for (int i : path)
        w = ndres_child(w, i);
    return w;
}

// typed: text typed into a field and validated with Enter.
void typed(ND_WIDGET field, const char* text) {
    ndtest_type(field, text);
    // Enter sets off the field's correction. AnEmptyOrUnreadableLimitIsUnset calls ndtest_type
    // alone instead, and so leaves the reading to OK.
    ndtest_key(field, NDKEY_ENTER);
}

// A plan and filter set with every field inside its range, distinct per
// slot so that a set written into the wrong slot shows.
void in_range(TESK_PLAN* p, FILT_PREFS* f, int slot) {
    *p = TESK_PLAN{};
    // SetSwitchStoresAtOnceCancelKeepsTheDisplay tells by this name which set is on display: slot
    // 3 reads "plan 3".
    std::snprintf(p->stdset_name2, sizeof p->stdset_name2, "plan %d", slot);
    p->bInUse = 1;
    p->iNumImages = 10 + slot;
    std::snprintf(p->root_name, sizeof p->root_name, "root%d", slot);
    p->ucDelay = 3;
    p->How_obtain = 5;
    p->color_choice = 2;
    p->Combine = 1;
    p->Rotate = 2;
    p->Flip = 1;
    p->Comments = 2;
    p->Invert = 1;
    p->ucDataSave = 2;
    p->bDefineAuto = 1;
    p->iDefineSize = 85;
    p->bSizeInMM = 1;
    p->bUseOffset = 1;
    p->Detect = 1;
    // Gives 5 to 8 for slots 0 to 3, inside the 3 to 16 that FieldsCorrectThemselves shows the
    // width field to hold. A value outside would be corrected by the panel and break the round
    // trip.
    p->filter_width = 5 + slot;
    p->min_width = 30;
    p->size = 12;
    p->intens = 40;
    p->Gridded = 1;
    p->EditObjs = 1;
    p->Filter = 1;
    p->bEditFiltered = 1;
    p->Report_type = 3;
    p->bOverwrite = 1;
    p->MarkPicked = 1;
    p->bExitWhenDone = 1;
    p->tesk_switch_d = 1;
    p->report_switch = slot % 2;
    *f = FILT_PREFS{};
    f->bInitialized = 1;
    f->variable = slot;
    f->bAscending = slot % 2;
    f->bUseCount = 1;
    f->count = 20 + slot;
    f->bUseTooClose = 1;
    f->bTooCloseMM = 1;
    f->too_close = 7;
    // In use, minimum and maximum. The values need at most three decimals, so text such as "
    // 1.500" carries them without loss.
    f->measure[0] = {1, 1.5, 200.25};
    // A row not in use still has a minimum to keep, and -1 is a limit that is unset, which the
    // panel shows as an empty field.
    f->measure[1] = {0, 0.125, -1};
    f->measure[2] = {1, -1, 3.75};
}

// Fixture for both panels: a main window in colony mode whose four plan and filter sets hold known
// values before each test.
class OptionsPanels : public MainWindow {
  protected:
    // The sets are filled after open, so whatever it left in these slots is replaced.
    void SetUp() override {
        open(SM_COLONY);
        info = zo_get_info_ptr();
        for (int s = 0; s < 4; s++)
            in_range(&info->tesk_plans[s], &info->filt_prefs[s], s);
    }
    // run: the panel with steps done inside its modal run.
    void run(bool spot, std::function<void(ND_WIDGET)> steps, int nsf = 0) {
        // The steps are queued first because the activate call below returns only when the panel's
        // modal run is over. They must therefore end by pressing OK or Cancel.
        ndtest_answer_modal(std::move(steps));
        if (spot)
            zo_view_spot_activate(win, info, nsf);
        else
            zo_view_col_activate(win, info, nsf);
        // Checks that the steps really closed the panel, so that none is left over for the next
        // run.
        EXPECT_EQ(
            ndtest_count_windows(spot ? "vw_spt" : "vw_col", spot ? "vw_spt_win" : "vw_col_win"),
            0);
    }
    // The application's own record, fetched in SetUp and not freed by the fixture. The panels
    // write to it directly, so tests compare against copies or known numbers.
    ZO_INFO* info = nullptr;
};

TEST_F(OptionsPanels, FieldsCorrectThemselves) {
    run(false, [](ND_WIDGET w) {
        ND_WIDGET b = ndres_child(w, BATCH);
        // Each row is a field, the text typed and the text shown after Enter. The image count is
        // held to 1 to 99 and the width to 3 to 16; an unreadable "12x" leaves its field empty.
        // Rows run in order on the same panel, so the last row for a field is what it keeps: "120"
        // must follow "12x" for the check of iDefineSize after OK.
        const struct {
            ND_WIDGET field;
            const char *typed, *shown;
        } cases[] = {
            {ndres_child(b, 0), "0", "1"},    {ndres_child(b, 0), "250", "99"},
            {at(b, {13, 1}), "20", "16"},     {at(b, {13, 1}), "1", "3"},
            {at(b, {13, 3}), "abc", "30"},    {at(w, {FILTER, 6, 1}), "0", "1"},
            {at(w, {FILTER, 5, 1}), "", "1"}, {at(w, {FILTER, 2, 2}), "-3", "0.0"},
            {at(b, {11, 0}), "12x", ""},      {at(b, {11, 0}), "120", "120"},
        };
        for (const auto& c : cases) {
            typed(c.field, c.typed);
            EXPECT_EQ(text_of(c.field), c.shown) << c.typed;
        }
        // one image: no pause to choose
        typed(ndres_child(b, 0), "1");
        EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(b, 3)));
        // Slider and field show the same count, so moving one must rewrite the other, and more
        // than one image brings the pause back.
        ndtest_slide(ndres_child(b, 1), 12);
        EXPECT_EQ(text_of(ndres_child(b, 0)), "12");
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(b, 3)));
        ndtest_slide(at(b, {13, 0}), 7);
        EXPECT_EQ(text_of(at(b, {13, 1})), "7");
        ndtest_press_child(w, OK);
    });
    // The colony panel opens on slot 3, its first entry.
    const TESK_PLAN& p = info->tesk_plans[3];
    // The count and the width come from the last slider moves, 12 and 7, and not from the texts
    // typed earlier.
    EXPECT_EQ(p.iNumImages, 12u);
    EXPECT_EQ(p.filter_width, 7);
    EXPECT_EQ(p.iDefineSize, 120u);
    EXPECT_EQ(info->filt_prefs[3].count, 1);
    EXPECT_EQ(info->filt_prefs[3].too_close, 1);
    // A typed "-3" is stored as 0 and not as -1, which would mean no limit.
    EXPECT_EQ(info->filt_prefs[3].measure[0].min, 0.0);
}

// The "Images from" entries are How_obtain 0 to 9 by their index: each is
// named for the first step a run takes with it, in both panels.
TEST_F(OptionsPanels, ImagesFromNamesWhatEachEntryDoes) {
    // Row i is compared with entry i of the menu and with tesk_obtain_op(i), so the rows must stay
    // in menu order.
    const struct {
        int op;
        const char* label;
    } entries[] = {
        {TESK_OP_ALREADY, "Image already open"},
        {TESK_OP_OPEN, "Open an image"},
        {TESK_OP_CAMERA, "Camera"},
        {TESK_OP_TWAIN, "TWAIN source"},
        {TESK_OP_CALSCAN, "Calibrating scanner"},
        {TESK_OP_TIFF, "TIFF file"},
        {TESK_OP_JPEG, "JPEG file"},
        {TESK_OP_BITMAP, "Bitmap file"},
        {TESK_OP_RAZERIR, "RazeRir job (strips)"},
        {TESK_OP_NSF_FOLDER, "NSF folder (2-D)"},
    };
    for (bool spot : {false, true}) {
        SCOPED_TRACE(spot);
        run(spot, [&](ND_WIDGET w) {
            ND_WIDGET how = ndres_child(ndres_child(w, BATCH), 4);
            ASSERT_EQ(ndtkit_option_count(how), 10);
            for (int i = 0; i < 10; i++) {
                EXPECT_EQ(tesk_obtain_op(i), entries[i].op) << i;
                // Choosing an entry puts its label on the menu itself, where it is read back.
                ndtest_choose(how, i);
                char text[64] = "";
                ndtkit_widget_text(how, text, sizeof text);
                EXPECT_STREQ(text, entries[i].label) << i;
            }
            ndtest_press_child(w, CANCEL);
        });
    }
}

TEST_F(OptionsPanels, ChoicesShowAndEnableOthers) {
    for (bool spot : {false, true}) {
        SCOPED_TRACE(spot);
        run(spot, [spot](ND_WIDGET w) {
            ND_WIDGET b = ndres_child(w, BATCH);
            ND_WIDGET how = ndres_child(b, 4), root = ndres_child(b, 2);
            // Entry 2 takes a new image and needs a root name; entry 0 uses the image already open
            // and hides it.
            ndtest_choose(how, 2);
            EXPECT_TRUE(ndvgm_is_visible(ndres_child(b, 21)));
            EXPECT_TRUE(ndvgm_is_visible(root));
            ndtest_choose(how, 0);
            EXPECT_FALSE(ndvgm_is_visible(ndres_child(b, 21)));
            EXPECT_FALSE(ndvgm_is_visible(root));
            // the source list: enabled for entry 3 only when there are
            // sources (the test scanner library's), listing them
            char** names = nullptr;
            // Only the count is kept. The list of names is handed back at once with the same
            // count, and the expectations below follow from the number found, so the test holds
            // with or without sources.
            const int sources = ui_twainsel_devices(&names, 0, 1);
            ReleaseTwainDevList(names, sources);
            ndtest_choose(how, 3);
            EXPECT_EQ(ndvgm_is_sensitive(ndres_child(b, 5)) != 0, sources > 0);
            EXPECT_EQ(ndtkit_option_count(ndres_child(b, 5)), sources > 0 ? sources : 0);
            ndtest_choose(how, 4);
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(b, 5)));
            ndtest_choose(how, 8);
            // For the strips job the root name stays in the colony panel and is hidden in the spot
            // panel.
            EXPECT_EQ(ndvgm_is_visible(root) != 0, !spot);
            ndtest_choose(how, 5);
            EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(b, 6)));

            ndtest_choose(ndres_child(b, 15), 0);
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(b, 20)));
            // The same choice enables child 20 for colonies but leaves it disabled for spots.
            ndtest_choose(ndres_child(b, 15), 2);
            EXPECT_EQ(ndvgm_is_sensitive(ndres_child(b, 20)) != 0, !spot);
            ndtest_choose(ndres_child(b, 12), 2);
            for (int i = 0; i < 9; i++)
                EXPECT_FALSE(ndvgm_is_sensitive(at(b, {13, i}))) << i;
            ndtest_choose(ndres_child(b, 12), 0);
            EXPECT_TRUE(ndvgm_is_sensitive(at(b, {13, 4})));
            // A press flips the toggle, so this turns it off only because in_range sets
            // bDefineAuto to 1. The area row below relies on measure[0] being in use in the same
            // way.
            ndtest_press(ndres_child(b, 10)); // define off
            EXPECT_FALSE(ndvgm_is_sensitive(at(b, {11, 0})));
            ndtest_press(at(w, {FILTER, 2, 0})); // the area row off
            EXPECT_FALSE(ndvgm_is_sensitive(at(w, {FILTER, 2, 2})));
            ndtest_press_child(w, CANCEL);
        });
    }
}

TEST_F(OptionsPanels, SetSwitchStoresAtOnceCancelKeepsTheDisplay) {
    // Copied before the run, since the panel is about to load this slot and could write to it.
    const TESK_PLAN spot_plan = info->tesk_plans[1];
    info->show_colony_numbers = 0;
    info->color_colonies = 5;
    run(false, [](ND_WIDGET w) {
        EXPECT_EQ(text_of(ndres_child(w, NAME)), "plan 3"); // the colony set
        ndtest_type(ndres_child(w, NAME), "edited colony plan");
        // Flips a display toggle. Unlike the set's name, this change has to be dropped by Cancel.
        ndtest_press(at(w, {0, 0, 0}));
        ndtest_choose(ndres_child(w, SET), 2); // 2-D: slot 1
        EXPECT_EQ(text_of(ndres_child(w, NAME)), "plan 1");
        ndtest_press_child(w, CANCEL);
    });
    // The switch wrote the edited name to slot 3 before it loaded slot 1, and Cancel does not take
    // that back.
    EXPECT_STREQ(info->tesk_plans[3].stdset_name2, "edited colony plan");
    // Comparing the whole structure catches a write to any field, such as the colony set landing
    // in the spot slot.
    EXPECT_EQ(std::memcmp(&info->tesk_plans[1], &spot_plan, sizeof spot_plan), 0);
    EXPECT_EQ(info->show_colony_numbers, 0);
    EXPECT_EQ(info->color_colonies, 5);
}

// same_plan: the fields the panels edit.
void expect_same(const TESK_PLAN& a, const TESK_PLAN& b, bool spot) {
    EXPECT_STREQ(a.stdset_name2, b.stdset_name2);
    EXPECT_STREQ(a.root_name, b.root_name);
    EXPECT_EQ(a.iNumImages, b.iNumImages);
    // The delay is compared for colonies only: the spot panel need not keep it, and
    // SpotPanelNsfAndItsColours finds it 0 after OK.
    if (!spot) {
        EXPECT_EQ(a.ucDelay, b.ucDelay);
    }
    EXPECT_EQ(a.How_obtain, b.How_obtain);
    EXPECT_EQ(a.color_choice, b.color_choice);
    EXPECT_EQ(a.Combine, b.Combine);
    EXPECT_EQ(a.Rotate, b.Rotate);
    EXPECT_EQ(a.Flip, b.Flip);
    EXPECT_EQ(a.Comments, b.Comments);
    EXPECT_EQ(a.Invert, b.Invert);
    EXPECT_EQ(a.ucDataSave, b.ucDataSave);
    EXPECT_EQ(a.bDefineAuto, b.bDefineAuto);
    // These three are likewise checked for the colony panel only.
    if (!spot) {
        EXPECT_EQ(a.iDefineSize, b.iDefineSize);
        EXPECT_EQ(a.bSizeInMM, b.bSizeInMM);
        EXPECT_EQ(a.bUseOffset, b.bUseOffset);
    }
    EXPECT_EQ(a.Detect, b.Detect);
    EXPECT_EQ(a.filter_width, b.filter_width);
    EXPECT_EQ(a.min_width, b.min_width);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.intens, b.intens);
    EXPECT_EQ(a.Gridded, b.Gridded);
    EXPECT_EQ(a.EditObjs, b.EditObjs);
    EXPECT_EQ(a.Filter, b.Filter);
    EXPECT_EQ(a.bEditFiltered, b.bEditFiltered);
    EXPECT_EQ(a.Report_type, b.Report_type);
    EXPECT_EQ(a.bOverwrite, b.bOverwrite);
    EXPECT_EQ(a.MarkPicked, b.MarkPicked);
    EXPECT_EQ(a.bExitWhenDone, b.bExitWhenDone);
    EXPECT_EQ(a.tesk_switch_d, b.tesk_switch_d);
    EXPECT_EQ(a.report_switch, b.report_switch);
}

TEST_F(OptionsPanels, FillThenReadIsTheIdentityForEverySet) {
    for (bool spot : {false, true})
        for (int entry = 0; entry < 4; entry++) {
            SCOPED_TRACE(testing::Message() << "spot " << spot << " entry " << entry);
            // The menu lists the sets backwards: entry 0 is slot 3 and entry 3 is slot 0.
            const int slot = 3 - entry;
            // Filled again on each pass, because OK in an earlier pass has already written to the
            // sets.
            in_range(&info->tesk_plans[slot], &info->filt_prefs[slot], slot);
            const TESK_PLAN plan = info->tesk_plans[slot];
            const FILT_PREFS prefs = info->filt_prefs[slot];
            run(spot, [entry](ND_WIDGET w) {
                // Choosing an entry loads that set into the fields, and OK then reads the fields
                // back into the same slot. A value that changes on the way differs from the copies
                // taken above.
                ndtest_choose(ndres_child(w, SET), entry);
                ndtest_press_child(w, OK);
            });
            expect_same(info->tesk_plans[slot], plan, spot);
            const FILT_PREFS& f = info->filt_prefs[slot];
            EXPECT_EQ(f.variable, prefs.variable);
            EXPECT_EQ(f.bAscending, prefs.bAscending);
            EXPECT_EQ(f.bUseCount, prefs.bUseCount);
            EXPECT_EQ(f.count, prefs.count);
            EXPECT_EQ(f.bUseTooClose, prefs.bUseTooClose);
            EXPECT_EQ(f.bTooCloseMM, prefs.bTooCloseMM);
            EXPECT_EQ(f.too_close, prefs.too_close);
            // The limits pass through text, -1 by way of an empty field, and must come back as the
            // same numbers.
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(f.measure[k].bInUse, prefs.measure[k].bInUse) << k;
                EXPECT_DOUBLE_EQ(f.measure[k].min, prefs.measure[k].min) << k;
                EXPECT_DOUBLE_EQ(f.measure[k].max, prefs.measure[k].max) << k;
            }
        }
}

TEST_F(OptionsPanels, AnEmptyOrUnreadableLimitIsUnset) {
    run(false, [](ND_WIDGET w) {
        EXPECT_EQ(text_of(at(w, {FILTER, 3, 3})), ""); // -1 shows empty
        EXPECT_EQ(text_of(at(w, {FILTER, 2, 2})), "  1.500");
        // Neither text is validated with Enter, so OK meets them as typed; the empty one and the
        // unreadable one both become -1.
        ndtest_type(at(w, {FILTER, 2, 2}), "");
        ndtest_type(at(w, {FILTER, 2, 3}), "lots");
        ndtest_press_child(w, OK);
    });
    EXPECT_EQ(info->filt_prefs[3].measure[0].min, -1.0);
    EXPECT_EQ(info->filt_prefs[3].measure[0].max, -1.0);
    EXPECT_EQ(info->filt_prefs[3].bInitialized, 1);
}

TEST_F(OptionsPanels, SpotPanelNsfAndItsColours) {
    // In the order of the panel's colour menus: menu i under {0, 1} must show the colour of member
    // i.
    int32_t ZO_INFO::*const colours[] = {&ZO_INFO::color_spots,   &ZO_INFO::color_stds,
                                         &ZO_INFO::color_unquant, &ZO_INFO::color_manquant,
                                         &ZO_INFO::color_region,  &ZO_INFO::color_curr,
                                         &ZO_INFO::color_filtered};
    for (int i = 0; i < 7; i++)
        info->*colours[i] = i + 2; // seven different colours
    // Both start at 0, so the 1s found after OK were put there by the panel in its NSF form.
    info->tesk_plans[1].Combine = 0;
    info->tesk_plans[1].Invert = 0;
    run(
        true,
        [](ND_WIDGET w) {
            char title[64] = "";
            ndvgm_window_get_title(w, title, sizeof title);
            EXPECT_STREQ(title, "NSF Options");
            for (int i = 0; i < 7; i++)
                EXPECT_EQ(ui_color_get(at(w, {0, 1, i})), i + 2) << i;
            ND_WIDGET b = ndres_child(w, BATCH);
            EXPECT_FALSE(ndvgm_is_visible(ndres_child(b, 0)));
            EXPECT_FALSE(ndvgm_is_visible(at(w, {FILTER, 5})));
            // The image source is fixed in the NSF form: the menu cannot be used.
            EXPECT_FALSE(ndvgm_is_sensitive(ndres_child(b, 4)));
            EXPECT_FALSE(ndvgm_is_visible(ndres_child(b, 18)));
            EXPECT_EQ(text_of(at(b, {11, 2})), "-2");
            ndtest_press_child(w, OK);
        },
        1);
    EXPECT_EQ(info->tesk_plans[1].Combine, 1);
    EXPECT_EQ(info->tesk_plans[1].Invert, 1);
    // in_range had set the delay to 3, so the 0 also comes from the panel.
    EXPECT_EQ(info->tesk_plans[1].ucDelay, 0);
}

} // namespace
