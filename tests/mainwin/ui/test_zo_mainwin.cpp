// The main window's callbacks: image coordinates, the routing of presses,
// moves and keys, the buttons' help texts and commands, and the exit query.

#include "mainwin/ui/zo_mainwin.h"

#include "assays/zo_elisadb.h"
#include "core/info/zo_init.h"
#include "core/mh_stat.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One routed event as the hook received it: the handler's name, the point in image pixels, not
// screen pixels, and the shift state.
struct Call {
    std::string name;
    int32_t x, y;
    int shift;
};
// The hook is a plain function without a context argument, so its records go to file-level
// storage. It outlives a test, which is why open_all() empties it.
std::vector<Call> s_calls;
void Route(const char* name, int32_t x, int32_t y, int shift) {
    s_calls.push_back({name, x, y, shift});
}
// Command ids in the order they were sent; tests compare the whole vector, so an extra or a
// missing command fails them too.
std::vector<int> s_cmds;
void Command(ND_WIDGET, int id, int) {
    s_cmds.push_back(id);
}

// Fixture that puts recorders in place of the routing and command hooks. Tests which call open()
// directly instead of open_all() run with no hook set, so their commands take the program's own
// path.
class Callbacks : public MainWindow {
  protected:
    // The window is opened first and the records are emptied afterwards, so a test starts from
    // empty vectors whatever an earlier one left there.
    void open_all() {
        open(SM_ALL);
        s_calls.clear();
        s_cmds.clear();
        zo_main_set_route_hook(Route);
        zo_cmd_set_hook(Command);
    }
    // The hooks come off before the base class tears down, so that events during the teardown no
    // longer land in the recorders.
    void TearDown() override {
        zo_main_set_route_hook(nullptr);
        zo_cmd_set_hook(nullptr);
        MainWindow::TearDown();
    }
    std::string status() {
        char t[128];
        ndtkit_widget_text(zo_get_status_line(), t, sizeof t);
        return t;
    }
    // Gives "" when nothing was routed, which is the value the tables use for "no handler"; one
    // comparison then covers both cases.
    std::string last() { return s_calls.empty() ? "" : s_calls.back().name; }
};

// A negative zoom multiplies the screen coordinate and a positive one divides it; the factor comes
// after that. The row 7, 9 at zoom -3 and factor 1.5 fixes the order: 7 * 3 = 21, times 1.5 is
// 31.5, cut to 31. Applying the factor first would cut 10.5 to 10 and give 30.
TEST(ImagePoint, ZoomAndResolutionFactorEachTruncated) {
    struct {
        int32_t x, y, zoom;
        double f;
        int32_t ix, iy;
    } rows[] = {
        {100, 60, -2, 1.0, 200, 120},
        {100, 60, 3, 1.0, 33, 20},
        {100, 60, 1, 1.0, 100, 60},
        {101, 61, 2, 0.5, 25, 15},
        {7, 9, -3, 1.5, 31, 40},
        {100, 60, 0, 1.0, 100, 60},
        {100, 60, -1, 1.0, 100, 60}, // never stored zooms count as 1
        {39999, 29999, 10, 1.0, 3999, 2999},
        {40000, 5, -10, 1.0, 400000, 50},
    };
    for (auto& r : rows) {
        ND_POINT p = zo_image_point(r.x, r.y, r.zoom, r.f);
        EXPECT_EQ(p.x, r.ix) << r.x << " at zoom " << r.zoom;
        EXPECT_EQ(p.y, r.iy) << r.y << " at zoom " << r.zoom;
    }
}

TEST_F(Callbacks, APressReachesTheHandlerInImagePixels) {
    open_all();
    // Zoom -2 doubles the coordinates, so the press at 100, 60 must arrive as 200, 120.
    load_image(400, 300, -2);
    ND_WIDGET area = zo_get_image_area();
    ndtest_click(area, {100, 60});
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].name, "zo_band_mouseclick");
    EXPECT_EQ(s_calls[0].x, 200);
    EXPECT_EQ(s_calls[0].y, 120);
    ND_POINT tracked;
    // The same image point has to reach two more places: the area's tracked point and the
    // event_point kept in the info structure.
    ndtkit_sarea_tracked(area, &tracked);
    EXPECT_EQ(tracked.x, 200);
    EXPECT_EQ(zo_get_info_ptr()->event_point[1], 120);

    // The zoom is changed behind the window's back, so the next press proves that it is read at
    // the time of the event: 100 / 3 = 33 and 60 / 3 = 20. The records are not emptied in between,
    // hence back().
    zo_get_info_ptr()->img_ptr->zoom = 3;
    ndtest_click(area, {100, 60}, 1, NDMOD_SHIFT);
    EXPECT_EQ(s_calls.back().x, 33);
    EXPECT_EQ(s_calls.back().y, 20);
    EXPECT_EQ(s_calls.back().shift, 1);
}

// The state is looked at before the mode: calibration and the grid states take the press whatever
// the mode is, and calibration gets its single click handler even for a double press. Otherwise
// the mode picks the handler. Buttons 2 and 3 get through in the editing states but not in state 0
// or while adding, and button 2 gives a single click even when pressed twice.
TEST_F(Callbacks, PressesRouteByStateModeAndButton) {
    open_all();
    load_image(400, 300, 1);
    ND_WIDGET area = zo_get_image_area();
    ZO_INFO* info = zo_get_info_ptr();
    struct {
        int mode, state, button;
        bool dbl;
        const char* handler; // "" none
    } rows[] = {
        {ZO_BANDS, 0, 1, false, "zo_band_mouseclick"},
        {ZO_BANDS, 0, 1, true, "zo_band_doubleclick"},
        {ZO_SPOTS, 0, 1, false, "zo_spot_mouseclick"},
        {ZO_SPOTS, 0, 1, true, "zo_spot_doubleclick"},
        {ZO_COLONIES, 0, 1, false, "zo_colony_mouseclick"},
        {ZO_COLONIES, 0, 1, true, "zo_colony_doubleclick"},
        {ZO_BLOTS, 0, 1, false, "zo_blot_mouseclick"},
        {ZO_BLOTS, 0, 1, true, "zo_blot_doubleclick"},
        {ZO_BLOTS, CAL, 1, true, "calibrate_mouseclick"},
        {ZO_BANDS, DAS_GRID, 1, false, "dasgrid_mouseclick"},
        {ZO_SPOTS, MKR_GRID, 1, false, "dasgrid_mouseclick"},
        {ZO_BANDS, 0, 2, false, ""},
        {ZO_BANDS, ADDING, 2, false, ""},
        {ZO_BANDS, EDITING, 2, false, "zo_band_mouseclick"},
        {ZO_SPOTS, EDITING_FILTERED, 2, true, "zo_spot_mouseclick"}, // never a double click
        {ZO_COLONIES, EDITING, 3, false, "zo_colony_mouseclick"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + "/" + std::to_string(r.state) + "/" +
                     std::to_string(r.button) + (r.dbl ? " double" : ""));
        // Mode and state are set anew for every row, so the rows do not depend on their order.
        zo_analysis_set(r.mode, nullptr);
        info->zo_state = r.state;
        s_calls.clear();
        ndtest_click(area, {50, 40}, r.button, 0, r.dbl);
        EXPECT_EQ(last(), r.handler);
        for (const Call& c : s_calls)
            EXPECT_NE(c.name.find("doubleclick"), 0u);
    }
    // outside the image nothing is routed; neither without an image
    info->zo_state = 0;
    // The image is 300 pixels high at zoom 1, so y = 400 lies below its lower edge.
    s_calls.clear();
    ndtest_click(area, {50, 400});
    EXPECT_TRUE(s_calls.empty());
}

// Colonies have no move handler of their own, though their presses are routed; in calibration
// their moves go through like those of other modes.
TEST_F(Callbacks, MovesRouteByStateAndMode) {
    open_all();
    load_image(400, 300, 2);
    ND_WIDGET area = zo_get_image_area();
    ZO_INFO* info = zo_get_info_ptr();
    struct {
        int mode, state;
        const char* handler;
    } rows[] = {
        {ZO_BANDS, 0, "zo_band_mousemove"},        {ZO_SPOTS, 4, "zo_spot_mousemove"},
        {ZO_BLOTS, 0, "zo_blot_mousemove"},        {ZO_COLONIES, 0, ""},
        {ZO_COLONIES, CAL, "calibrate_mousemove"}, {ZO_BANDS, MKR_GRID, "dasgrid_mousemove"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.handler);
        zo_analysis_set(r.mode, nullptr);
        info->zo_state = r.state;
        s_calls.clear();
        ndtest_move(area, {31, 21});
        EXPECT_EQ(last(), r.handler);
        // The colony row in state 0 records no call, so there is no point to check. For the
        // others, 31 at zoom 2 is 15.5, cut to 15.
        if (!s_calls.empty()) {
            EXPECT_EQ(s_calls.back().x, 15);
        }
    }
}

// The window is open but load_image() was not called, so even points near the area's corner have
// no image pixel to stand for.
TEST_F(Callbacks, WithoutAnImageNothingIsRouted) {
    open_all();
    ndtest_click(zo_get_image_area(), {10, 10});
    ndtest_move(zo_get_image_area(), {12, 10});
    EXPECT_TRUE(s_calls.empty());
}

// Both delete keys send the same command, and 'q' sends none: six keys, five commands.
TEST_F(Callbacks, KeysSendCommands) {
    open_all();
    load_image(400, 300, 1);
    ND_WIDGET area = zo_get_image_area();
    ndtest_key(area, NDKEY_CHAR, '+');
    ndtest_key(area, NDKEY_CHAR, '-');
    ndtest_key(area, NDKEY_DELETE);
    ndtest_key(area, NDKEY_KP_DELETE);
    ndtest_key(area, NDKEY_INSERT);
    ndtest_key(area, NDKEY_CHAR, 'q');
    EXPECT_EQ(s_cmds, (std::vector<int>{1101, 1102, 137, 137, 136}));
}

TEST_F(Callbacks, ThePointerComingInFollowsTheState) {
    open_all();
    ND_WIDGET area = zo_get_image_area();
    ZO_INFO* info = zo_get_info_ptr();
    info->zo_state = ADDING;
    ndtest_hover(area, 1);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_CROSSHAIR);
    info->zo_state = MOVING_LANES; // a lane drag keeps its pointer
    // The busy pointer is set by hand because it differs from what the other states here give; if
    // entering changed the pointer, the check below would see it.
    ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(ND_CURSOR_BUSY), ND_CURSOR_BUSY);
    ndtest_hover(area, 1);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_BUSY);
    info->zo_state = SELECTING;
    ndtest_hover(area, 1);
    EXPECT_EQ(ndvgm_get_cursor_shape(area), ND_CURSOR_OWN);
}

TEST_F(Callbacks, ButtonsShowTheirHelpAndSendTheirCommands) {
    open_all();
    ND_WIDGET save = child(ZO_MAIN_TOOLBAR, 0);
    ndtest_hover(save, 1);
    EXPECT_EQ(status(), "File : Save");
    ndtest_hover(save, 0);
    EXPECT_EQ(status(), "");

    // The same button changes its text with the mode and the selection: button 13 reads "Add
    // Bands", "Add" or "Add Cells", and nothing at all for blots with selection 3.
    struct {
        int mode, sel, button;
        const char* help;
    } rows[] = {
        {ZO_BANDS, 0, 13, "Analysis : Add Bands"},
        {ZO_BANDS, 1, 14, "Analysis : Delete Standards"},
        {ZO_SPOTS, 2, 13, "Analysis : Add"},
        {ZO_COLONIES, 1, 13, "Analysis : Add"},
        {ZO_COLONIES, 3, 14, "Analysis : Delete Plates"},
        {ZO_BLOTS, 0, 13, "Analysis : Add Cells"},
        {ZO_BLOTS, 3, 13, ""},
        {ZO_BANDS, 0, 8, "Analysis : Copy Bounds..."},
    };
    for (auto& r : rows) {
        zo_analysis_set(r.mode, nullptr);
        zo_get_info_ptr()->selection_mode = r.sel;
        ND_WIDGET b = child(ZO_MAIN_TOOLBAR, r.button);
        ndtest_hover(b, 1);
        EXPECT_EQ(status(), r.help) << r.mode << "/" << r.sel;
        // Leaving clears the status line. Without this the next row would find a text already
        // there, and its own help would not be shown.
        ndtest_hover(b, 0);
    }

    zo_analysis_set(ZO_BLOTS, nullptr);
    ndtest_hover(child(ZO_MAIN_SELECTION, 0), 1);
    EXPECT_EQ(status(), "Analysis : Cells Selection");
    ndtest_hover(child(ZO_MAIN_SELECTION, 0), 0);
    ndtest_hover(child(ZO_MAIN_MODES, 1), 1);
    EXPECT_EQ(status(), "Analysis : 2-D Mode");
    ndtest_hover(child(ZO_MAIN_MODES, 1), 0);

    // busy, or a status text already shown: no help text
    zo_busy();
    ndtest_hover(save, 1);
    EXPECT_EQ(status(), "");
    zo_unbusy();
    // A message of the program's own has priority: pointing at a button must not overwrite it.
    ndtkit_label_set_text(zo_get_status_line(), "Finding bands...");
    ndtest_hover(save, 1);
    EXPECT_EQ(status(), "Finding bands...");

    // a press clears the status line and sends the command
    load_image(40, 30, 1);
    ndtest_press(child(ZO_MAIN_TOOLBAR, 7));
    EXPECT_EQ(status(), "");
    ndtest_press(child(ZO_MAIN_TOOLBAR, 19));
    // Exactly two ids, one for each press: the many hovers before them sent no command.
    EXPECT_EQ(s_cmds, (std::vector<int>{101, 142}));
}

// Presses here are followed to the resulting mode and selection. A selection the current mode does
// not offer is refused and leaves the former one standing, as the last press shows: the standards
// chosen before the change to 2-D remain selected.
TEST_F(Callbacks, ModeAndSelectionButtonsSetTheModes) {
    open_all();
    ndtest_press(child(ZO_MAIN_MODES, 2));
    EXPECT_EQ(zo_analysis_mode(), ZO_BLOTS);
    ndtest_press(child(ZO_MAIN_MODES, 3));
    EXPECT_EQ(zo_analysis_mode(), ZO_COLONIES);
    ndtest_press(child(ZO_MAIN_SELECTION, 1)); // colonies outside a colony installation
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_OBJECTS);
    ndtest_press(child(ZO_MAIN_MODES, 0));
    ndtest_press(child(ZO_MAIN_SELECTION, 2));
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_LANES);
    ndtest_press(child(ZO_MAIN_SELECTION, 1));
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_STANDARDS);
    ndtest_press(child(ZO_MAIN_MODES, 1));
    ndtest_press(child(ZO_MAIN_SELECTION, 2)); // no lanes in 2-D
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_STANDARDS);
}

// This installation has its own pair of selection buttons, where the second one selects plates;
// the general selection buttons refuse that for colonies.
TEST_F(Callbacks, TheColonyInstallationSelectsPlates) {
    open(SM_COLONY);
    ndtest_press(child(ZO_MAIN_COLONY_SEL, 1));
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_PLATES);
    ndtest_press(child(ZO_MAIN_COLONY_SEL, 0));
    EXPECT_EQ(zo_selection_mode(), ZO_SEL_OBJECTS);
}

// A zebrafish installation's objects are embryos, its button says so; a
// long text in the status line moves neither the buttons nor the window.
TEST_F(Callbacks, TheSelectionButtonsStayWhereTheyAreAndSayWhatTheySelect) {
    open(SM_COLONY, 0, 0, 1);
    char t[64] = "";
    ndtkit_widget_text(child(ZO_MAIN_COLONY_SEL, 0), t, sizeof t);
    EXPECT_STREQ(t, "Embryos");
    // Pending layout work is carried out before measuring, here and again after the message;
    // otherwise the positions compared could be out of date.
    ndvgm_flush();
    ND_RECT before{}, window_before{}, after{}, window_after{};
    ndvgm_window_get_geometry(child(ZO_MAIN_COLONY_SEL), &before);
    ndvgm_window_get_geometry(win, &window_before);
    // 400 characters, meant to be far wider than the line, so a layout that grew with its text
    // would show in the position or the width.
    mh_status_message(zo_get_status_line(), 1, "%s", std::string(400, 'x').c_str());
    ndvgm_flush();
    ndvgm_window_get_geometry(child(ZO_MAIN_COLONY_SEL), &after);
    ndvgm_window_get_geometry(win, &window_after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(window_after.w, window_before.w);
}

// Menu ids arrive unchanged at the same hook that receives the commands of keys and buttons.
TEST_F(Callbacks, MenuCommandsReachTheDispatcher) {
    open_all();
    ndtest_menu(win, 1001);
    ndtest_menu(win, 162);
    EXPECT_EQ(s_cmds, (std::vector<int>{1001, 162}));
}

class ExitQuery : public Callbacks {
  protected:
    // Leaves a loaded image marked as edited, whose path lies in a folder that does not exist, so
    // an attempt to save it fails. The name is set as well because the failure message quotes it.
    void changed_image() {
        open_all();
        load_image(40, 30, 1);
        ZO_INFO* info = zo_get_info_ptr();
        std::strcpy(info->img_path, "/nonexistent/folder/gel.tvx");
        std::strcpy(info->img_name, "gel.tvx");
        info->img_edited = 1;
    }
};

TEST_F(ExitQuery, WithoutAChangeNothingIsAsked) {
    open_all();
    EXPECT_EQ(ndtest_exit_query(), 1); // installed when the window was created
    load_image(40, 30, 1);
    // A loaded image alone is no reason to ask; it must also have been edited.
    EXPECT_EQ(zo_exit_hook(), 1);
    EXPECT_TRUE(ndtest_alerts().empty());
}

TEST_F(ExitQuery, CancelRefusesAndNoOrSuppressedAllow) {
    changed_image();
    // Answers are queued before the call that raises the alert. Here 3 is Cancel, the only one of
    // the three answers that makes the hook return 0.
    ndtest_answer_alert(3);
    EXPECT_EQ(zo_exit_hook(), 0);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].text, zo_msg(158));
    ndtest_answer_alert(4); // what a suppressed alert answers
    EXPECT_EQ(zo_exit_hook(), 1);
    ndtest_answer_alert(1);
    EXPECT_EQ(zo_exit_hook(), 1);
    // Three queries, three alerts: a save attempt would have added its failure reports to the
    // count.
    EXPECT_EQ(ndtest_alerts().size(), 3u); // No saves nothing (no save failed)
    EXPECT_EQ(zo_get_info_ptr()->img_ptr->icon, nullptr); // and the image is unloaded
}

TEST_F(ExitQuery, AFailedSaveRefusesTheEndAndKeepsTheChange) {
    changed_image();
    ndtest_answer_alert(2); // Yes, save; the save cannot write into a missing folder
    ndtest_answer_alert(1); // the store's reports: the analysis file, then the ".tvi",
    ndtest_answer_alert(1); // each the container's alert and the save's own
    ndtest_answer_alert(1);
    ndtest_answer_alert(1);
    ndtest_answer_alert(1); // ours: the program stays
    EXPECT_EQ(zo_exit_hook(), 0);
    // The edited mark survives the failed save, so the next attempt to leave will ask again.
    EXPECT_EQ(zo_get_info_ptr()->img_edited, 1);
    ASSERT_FALSE(ndtest_alerts().empty());
    const std::string& said = ndtest_alerts().back().text;
    // Finding the text at position 0 makes this a test of the beginning only; the rest of the
    // message is left open.
    EXPECT_EQ(said.rfind("\"gel.tvx\" could not be saved", 0), 0u) << said;
}

TEST_F(Callbacks, ADeviceConfigurationErrorIsReportedOnce) {
    // Set before the window opens, since the report is made during the opening. The flag is back
    // at 0 afterwards, which keeps the message from coming twice.
    s_bDevIniConfigError = 1;
    ndtest_answer_alert(1);
    open(SM_ALL);
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    EXPECT_EQ(ndtest_alerts()[0].kind, 1);
    EXPECT_EQ(ndtest_alerts()[0].text,
              "Device Configuration Error. The scanner cannot autocalibrate.");
    EXPECT_EQ(s_bDevIniConfigError, 0);
}

// Aliases added this session live only in the tables until the close
// writes them back; a database that cannot be written is said before the
// window goes, and its file is left as it was.
TEST_F(Callbacks, AliasesThatCannotBeKeptAreSaidBeforeTheWindowCloses) {
    open(SM_BLOT, 1);
    // the database's name is taken by a folder: nothing can be renamed onto it
    const std::string db = install->file("taken.bdb");
    // The subfolder makes the folder non-empty, so it cannot be replaced by a file, and it serves
    // below as the sign that nothing was touched.
    std::filesystem::create_directories(db + "/x");
    zo_ElisaDB_init(db.c_str());
    // Marks the tables as changed without adding an alias, which is enough to make the close try
    // to write.
    zo_ElisaDB_set_changed(1);
    ndtest_answer_alert(1);
    ndtest_menu(win, ZO_CMD_EXIT);
    // Unlike a failed image save, this failure does not hold the program back: the alert is shown
    // and the window still closes.
    EXPECT_FALSE(ndvgm_window_is_alive(win));
    ASSERT_EQ(ndtest_alerts().size(), 1u);
    const std::string& said = ndtest_alerts()[0].text;
    EXPECT_EQ(said.rfind(db + ":\n", 0), 0u) << said;
    EXPECT_NE(said.find("aliases added since the program started are lost"), std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::is_directory(db + "/x"));
    // The database tables are global, so they are reset here to keep the changed mark and the path
    // out of later tests.
    zo_ElisaDB_reset();
}

TEST_F(Callbacks, ExitClosesTheMainWindow) {
    // Opened without the recording hook, so that the exit command is really carried out; with no
    // image loaded there is no question to answer.
    open(SM_ALL);
    ndtest_menu(win, ZO_CMD_EXIT);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
}

} // namespace
