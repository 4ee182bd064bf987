// zo_mainwin.cpp - the main window and its callbacks.
//
// The window is built once from the resource file; which children it shows
// depends on the installation (all modes, one mode, colony, ELISA, NSF).
// Its callbacks turn toolkit messages into commands for the dispatcher,
// into mode and selection changes, and into mouse events in image
// coordinates for the calibration, manual-grid, tool and per-mode handlers.
// Closing it writes the preferences, offers to save the image and unloads
// it; the exit query asks the same before the application ends otherwise.
//
// Image coordinates: a content point (x, y) of the image area at zoom z
// (z >= 1 enlarges, -n shows 1/n) and resolution factor f gives
// x' = trunc(x / z) or x * -z, then x'' = trunc(x' * f); the same for y.
// Content coordinates are 32-bit, so zoomed images far beyond 32,767
// pixels map correctly. GUI thread only.

#include "mainwin/ui/zo_mainwin.h"

#include "acquisition/tik_kit.h"
#include "acquisition/ui/ui_acquire.h"
#include "assays/ui/zo_blot_mouse.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/ui/zo_daspanel.h"
#include "assays/zo_elisadb.h"
#include "calibration/ui/im_calib.h"
#include "core/info/zo_init.h"
#include "core/info/zo_prefs.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_argv.h"
#include "core/zo_logo.h"
#include "core/zo_msg.h"
#include "core/zo_panel.h"
#include "display/ih_dpy.h"
#include "display/ui/ui_illed.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_dib.h"
#include "imagefiles/info/zo_store.h"
#include "lanes/ui/zo_band_mouse.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/ui/zo_colony_mouse.h"
#include "spots/ui/zo_spot_mouse.h"

#include <climits>
#include <cstdio>

ND_WIDGET S_daspanel_ptr = nullptr;
int32_t s_bRepaintAll = 0;
int32_t s_bZoomAnchor = 0;
ND_POINT s_ptZoomAnchor = {0, 0};

namespace {

ND_WIDGET s_main = nullptr;
ND_WIDGET s_area = nullptr;
ND_WIDGET s_status = nullptr;
ND_WIDGET s_text = nullptr;
ND_WIDGET s_readout = nullptr;

// The event point in image pixels; the information record's event_point
// points at s_event_xy while a handler runs.
ND_POINT s_event_pt = {0, 0};
int32_t s_event_xy[2] = {0, 0};

ZO_ROUTE_HOOK s_route_hook = nullptr;

// The toolbar: each button's command and its status-line help text (the
// Add and Delete texts follow the modes).
struct TOOL {
    int id;
    const char* help;
};
const TOOL kToolbar[ZO_TOOLBAR_BUTTONS] = {
    {104, "File : Save"},
    {107, "File : Print Image..."},
    {154, "Report : Slice..."},
    {155, "Report : Surface Plot..."},
    {156, "Report : Histogram..."},
    {1102, "View : Zoom Out"},
    {1101, "View : Zoom In"},
    {101, "File : Open..."},
    {1076, "Analysis : Copy Bounds..."},
    {151, "Report : Export..."},
    {1111, "Report : Text"},
    {1112, "Report : Table"},
    {153, "Report : Lane Profile"},
    {136, nullptr},
    {137, nullptr},
    {1073, "Analysis : Quantify"},
    {1075, "Analysis : Mark Bounds..."},
    {1074, "Analysis : Mark Axes..."},
    {141, "View : Options..."},
    {142, "View : Annotation"},
    {130, "Image : Illustrator..."},
};
enum { TOOL_ADD = 13, TOOL_DELETE = 14 };

// The toolbar buttons hidden in an ELISA installation (without the
// developer switch): all but Zoom Out, Zoom In and Annotation.
const int kElisaHidden[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
// ... and in a colony installation.
const int kColonyHidden[] = {15, 16, 17, 8};

// The mode buttons set analysis modes 0, 1, 3, 2.
const int kModeOfButton[4] = {ZO_BANDS, ZO_SPOTS, ZO_BLOTS, ZO_COLONIES};
const char* const kModeHelp[4] = {"Analysis : 1-D Mode", "Analysis : 2-D Mode",
                                  "Analysis : Blot Mode", "Analysis : Colony Mode"};

int child_index(ND_WIDGET parent, ND_WIDGET w) {
    int n = ndres_child_count(parent);
    for (int i = 0; i < n; i++)
        if (ndres_child(parent, i) == w) return i;
    return -1;
}

int image_loaded(const ZO_INFO* info) {
    return info && info->img_ptr && info->img_ptr->icon;
}

// The Add (or Delete) help text by analysis and selection mode; null when
// the combination has none.
const char* add_delete_help(int analysis, int selection, bool del, char* out, size_t size) {
    static const char* const kObjects[4] = {"Bands", "Spots", "Colonies", "Cells"};
    const char* what = nullptr;
    if (analysis < 0 || analysis > 3) return nullptr;
    switch (selection) {
    case ZO_SEL_OBJECTS:
        what = kObjects[analysis];
        break;
    case ZO_SEL_STANDARDS:
        what = analysis == ZO_COLONIES ? "" : "Standards";
        break;
    case ZO_SEL_LANES:
        what = "";
        break;
    case ZO_SEL_PLATES:
        if (analysis != ZO_COLONIES) return nullptr;
        what = "Plates";
        break;
    default:
        return nullptr;
    }
    std::snprintf(out, size, "Analysis : %s%s%s", del ? "Delete" : "Add", *what ? " " : "", what);
    return out;
}

// The button help protocol shared by the mode, selection and tool buttons:
// 102 shows the help text (unless busy or the status line is in use), 103
// clears it. Returns 1 when the message was one of the two.
bool help_protocol(ND_WIDGET button, int message, const char* help, int* result) {
    ZO_INFO* info = zo_get_info_ptr();
    if (message == NDMSG_MOVE) {
        ndvgm_set_focus(button);
        *result = ndtkit_tool_default(button, message);
        if (!info->busy && !zo_status_in_use() && help) mh_status_message(s_status, 0, "%s", help);
        return true;
    }
    if (message == NDMSG_LEAVE) {
        *result = ndtkit_tool_default(button, message);
        if (!info->busy) mh_status_clear(s_status, 0);
        return true;
    }
    return false;
}

// map_point: the tracked content point of the image area in image pixels,
// written back into the tracked position and into the event point, then
// clamped by the readout.
void map_point(ZO_INFO* info) {
    IH_IMAGE* img = info->img_ptr;
    ND_POINT p;
    ndtkit_sarea_tracked(s_area, &p);
    s_event_pt = zo_image_point(p.x, p.y, img->zoom, img->res_factor);
    ndtkit_sarea_set_tracked(s_area, &s_event_pt);
    s_event_xy[0] = s_event_pt.x;
    s_event_xy[1] = s_event_pt.y;
    info->event_point = s_event_xy;
    ui_tools_pixel_readout(img->icon, img, s_readout, &s_event_pt);
    ndtkit_sarea_set_tracked(s_area, &s_event_pt);
    s_event_xy[0] = s_event_pt.x;
    s_event_xy[1] = s_event_pt.y;
}

// route: reports the call to the test seam, or makes it.
template <typename F> void route(const char* name, int shift, F call) {
    if (s_route_hook)
        s_route_hook(name, s_event_pt.x, s_event_pt.y, shift);
    else
        call();
}

void move_handler(ZO_INFO* info) {
    int state = info->zo_state;
    IH_IMAGE* img = info->img_ptr;
    (void)img;
    if (state == CAL) {
        route("calibrate_mousemove", 0, [&] { calibrate_mousemove(s_area, &s_event_pt, info); });
    } else if (state == DAS_GRID || state == MKR_GRID) {
        route("dasgrid_mousemove", 0, [&] { dasgrid_mousemove(s_area, &s_event_pt, info); });
    } else {
        switch (info->analysis_mode) {
        case ZO_BANDS:
            route("zo_band_mousemove", 0, [&] { zo_band_mousemove(s_area, info); });
            break;
        case ZO_SPOTS:
            route("zo_spot_mousemove", 0, [&] { zo_spot_mousemove(s_area, info); });
            break;
        case ZO_BLOTS:
            route("zo_blot_mousemove", 0, [&] { zo_blot_mousemove(s_area, info); });
            break;
        default: // colonies need no move handling
            break;
        }
    }
}

// click_handler: the analysis mode's click (or double-click) handler; 0
// when the mode has none.
int click_handler(ZO_INFO* info, bool dbl, int shift) {
    switch (info->analysis_mode) {
    case ZO_BANDS:
        if (dbl)
            route("zo_band_doubleclick", shift, [&] { zo_band_doubleclick(s_area, info, shift); });
        else
            route("zo_band_mouseclick", shift,
                  [&] { zo_band_mouseclick(s_area, s_readout, info, shift); });
        return 1;
    case ZO_SPOTS:
        if (dbl)
            route("zo_spot_doubleclick", shift, [&] { zo_spot_doubleclick(info, shift); });
        else
            route("zo_spot_mouseclick", shift,
                  [&] { zo_spot_mouseclick(s_area, s_readout, info, shift); });
        return 1;
    case ZO_COLONIES:
        if (dbl)
            route("zo_colony_doubleclick", shift, [&] { zo_colony_doubleclick(info, shift); });
        else
            route("zo_colony_mouseclick", shift,
                  [&] { zo_colony_mouseclick(s_area, s_readout, &s_event_pt, info, shift); });
        return 1;
    case ZO_BLOTS:
        if (dbl)
            route("zo_blot_doubleclick", shift, [&] { zo_blot_doubleclick(s_area, info, shift); });
        else
            route("zo_blot_mouseclick", shift,
                  [&] { zo_blot_mouseclick(s_area, s_readout, info, shift); });
        return 1;
    default:
        return 0;
    }
}

void track_tools(ZO_INFO* info, int shift) {
    route("ui_tools_track_mouse", shift, [&] {
        ui_tools_track_mouse(info->img_ptr, info, s_area, s_readout, shift, &s_event_pt);
    });
}

// press: the press of a mouse button in the image area; 1 when a handler
// took it.
int press(ZO_INFO* info) {
    // read before anything else: a handler may run its own event loop
    bool dbl = ndvgm_event_is_double_click() != 0;
    int button = ndvgm_event_button();
    int shift = (ndvgm_event_modifiers() & NDMOD_SHIFT) ? 1 : 0;
    int on_doc = ndtkit_sarea_track(s_area);
    if (!on_doc || !image_loaded(info)) return 0;
    int state = info->zo_state;
    if (button == 1) {
        map_point(info);
        if (ui_tools_active()) {
            track_tools(info, shift);
            return 1;
        }
        if (state == CAL) {
            route("calibrate_mouseclick", shift, [&] {
                calibrate_mouseclick(info->img_ptr->icon, s_area, s_readout, &s_event_pt, info, dbl,
                                     shift);
            });
            return 1;
        }
        if (state == DAS_GRID || state == MKR_GRID) {
            route("dasgrid_mouseclick", shift, [&] {
                dasgrid_mouseclick(info->img_ptr->icon, s_area, s_readout, &s_event_pt, info, dbl,
                                   shift);
            });
            return 1;
        }
        return click_handler(info, dbl, shift);
    }
    // other buttons act only while editing, and never as a double click
    if (state != EDITING && state != EDITING_FILTERED) return 0;
    map_point(info);
    if (ui_tools_active()) track_tools(info, shift);
    return click_handler(info, false, shift);
}

void key(ZO_INFO* info) {
    (void)info;
    int k = ndvgm_event_key();
    int id = 0;
    if (k == NDKEY_CHAR) {
        int ch = ndvgm_event_char();
        if (ch == '+') id = ZO_CMD_ZOOM_IN;
        if (ch == '-') id = ZO_CMD_ZOOM_OUT;
    } else if (k == NDKEY_DELETE || k == NDKEY_BACKSPACE || k == NDKEY_KP_DELETE) {
        if (ui_tools_annotating())
            route("ui_illus_delete_current", 0, [] { ui_illus_delete_current(); });
        else
            id = ZO_CMD_DELETE;
    } else if (k == NDKEY_INSERT || k == NDKEY_KP_INSERT) {
        id = ZO_CMD_ADD;
    }
    if (id) mainNfySelMenuBar(s_main, id);
}

// repaint_all: the image at the zoom anchor (when one is pending) and
// every overlay of the mode.
void repaint_all(ZO_INFO* info, bool anchor) {
    if (anchor && s_bZoomAnchor) {
        ih_dpy_paint(s_area, info->img_ptr, s_ptZoomAnchor.x, s_ptZoomAnchor.y);
        s_bZoomAnchor = 0;
    } else {
        ih_dpy_paint(s_area, info->img_ptr, -1, -1);
    }
    s_bRepaintAll = 1;
    zo_redraw_img();
    s_bRepaintAll = 0;
}

} // namespace

ND_POINT zo_image_point(int32_t x, int32_t y, int32_t zoom, double res_factor) {
    // 0 and -1 are never stored zooms; taken as 1 rather than dividing by zero
    if (zoom == 0 || zoom == -1) zoom = 1;
    long long px, py;
    if (zoom >= 1) {
        px = x / zoom;
        py = y / zoom;
    } else {
        px = (long long)x * -zoom;
        py = (long long)y * -zoom;
    }
    auto scale = [res_factor](long long v) {
        double d = (double)v * res_factor;
        if (d > INT32_MAX) return (int32_t)INT32_MAX;
        if (d < INT32_MIN) return (int32_t)INT32_MIN;
        return (int32_t)d; // truncated toward zero
    };
    return ND_POINT{scale(px), scale(py)};
}

ND_WIDGET zo_main_activate(int single_mode) {
    SLOG("zo_main_activate", SLOG_ENTRY, "single mode %d, elisa %d, nsf %d, developer %d",
         single_mode, g_bElisa, g_bNSF, g_bDeveloper);
    ND_WIDGET win = ndvgm_load_window("zo_main", "zo_main_win");
    if (!win) {
        SLOG("zo_main_activate", SLOG_ERROR, "no zo_main_win in the resource file");
        return nullptr;
    }
    ndres_set_callback(win, mainNfyWindow);
    zo_dib_attach(win, ZO_MAIN_IMAGE_AREA, mainNfyImageArea);

    ND_WIDGET modes = ndres_child(win, ZO_MAIN_MODES);
    for (int i = 0; i < 4; i++)
        ndres_set_callback(ndres_child(modes, i), mainNfyModeButton);

    if (single_mode != SM_ALL) {
        ndvgm_hide(modes);
        ndvgm_hide(ndres_child(win, ZO_MAIN_MODE_LABEL));
    }
    ND_WIDGET sel = ndres_child(win, ZO_MAIN_SELECTION);
    ND_WIDGET colony_sel = ndres_child(win, ZO_MAIN_COLONY_SEL);
    ndvgm_hide(sel);
    ndvgm_hide(colony_sel);
    if (single_mode == SM_COLONY) {
        ndvgm_show(colony_sel);
        for (int i = 0; i < 2; i++)
            ndres_set_callback(ndres_child(colony_sel, i), mainNfySelButton);
        // the objects of a zebrafish installation are embryos
        if (g_bZebra) ndtkit_button_set_text(ndres_child(colony_sel, 0), "Embryos");
    } else {
        ndvgm_show(sel);
        for (int i = 0; i < 3; i++)
            ndres_set_callback(ndres_child(sel, i), mainNfySelButton);
    }

    ND_WIDGET das = ndres_child(win, ZO_MAIN_DAS_PANEL);
    ndvgm_hide(das);
    S_daspanel_ptr = nullptr;
    if (g_bElisa || g_bNSF) {
        static const ND_CALLBACK kDas[6] = {DasPanelPrevious, DasPanelNextNfy, DasPanelStopNfy,
                                            DasPanelManual,   DasPanelReport,  DasPanelReportBoth};
        for (int i = 0; i < 6; i++)
            ndres_set_callback(ndres_child(das, i), kDas[i]);
        S_daspanel_ptr = das;
        zo_DasPanelVisible("main start", 1, 1, 1, 0);
    }

    ndvgm_hide(ndres_child(win, ZO_MAIN_UNUSED));
    ND_WIDGET toolbar = ndres_child(win, ZO_MAIN_TOOLBAR);
    for (int i = 0; i < ZO_TOOLBAR_BUTTONS; i++)
        ndres_set_callback(ndres_child(toolbar, i), mainNfyToolButton);
    if (single_mode == SM_COLONY)
        for (int i : kColonyHidden)
            ndvgm_hide(ndres_child(toolbar, i));
    if (g_bElisa && !g_bDeveloper) {
        ndvgm_hide(sel);
        ndvgm_hide(ndres_child(win, ZO_MAIN_SEL_LABEL));
        for (int i : kElisaHidden)
            ndvgm_hide(ndres_child(toolbar, i));
    }

    WIN_Init(win);
    s_main = win;
    acquire_set_parent_window(win);
    s_area = ndres_child(win, ZO_MAIN_IMAGE_AREA);
    s_status = ndres_child(win, ZO_MAIN_STATUS);
    s_text = ndres_child(win, ZO_MAIN_TEXT_AREA);
    s_readout = ndres_child(win, ZO_MAIN_READOUT);
    zo_install_record_hooks();

    zo_logo_show();
    zo_panel_place_size(win, 5, 5, 0, g_bElisa ? 90 : 70, 80);
    tik_set_parent_window(win, "Densoria 3.4");
    ndvgm_window_show(win);
    if (s_bDevIniConfigError) {
        mh_alert(MH_ALERT_ERROR, "%s",
                 "Device Configuration Error. The scanner cannot autocalibrate.");
        s_bDevIniConfigError = 0;
    }
    SLOG("zo_main_activate", SLOG_EXIT, "window %p", (void*)win);
    return win;
}

int mainNfyWindow(ND_WIDGET window, int message) {
    switch (message) {
    case NDMSG_CREATE: {
        int r = ndvgm_window_default(window, message);
        ndvgm_set_exit_query(zo_exit_hook);
        ndvgm_window_default(window, message);
        return r;
    }
    case NDMSG_CLOSE: {
        SLOG("mainNfyWindow", SLOG_ENTRY, "close request");
        ZO_INFO* info = zo_get_info_ptr();
        // the preferences are written whatever the answer to the save question
        char path[ZO_PATH_SIZE];
        zo_prefs_path(path, sizeof path);
        zo_prep_prefs_and_write(path, info);
        // aliases added in this session that cannot be kept are said before
        // the window goes (the database file stays as it was)
        if (g_bElisa && zo_ElisaDB_fini() != 0)
            mh_alert(MH_ALERT_ERROR, "%s:\n%s\n%s", zo_ElisaDB_path(),
                     ui_msg(UI_MSG_IMAGE_WRITE_FAILED),
                     "The aliases added since the program started are lost; the layout database "
                     "is as it was.");
        if (image_loaded(info)) {
            if (!zo_save_ok_to_continue("Exit")) {
                SLOG("mainNfyWindow", SLOG_EXIT, "the window stays open");
                return 0;
            }
            zo_unload_image();
        }
        zo_release_left_locks();
        SLOG("mainNfyWindow", SLOG_EXIT, "closing");
        return ndvgm_window_default(window, message);
    }
    case NDMSG_MENUBAR:
        mainNfySelMenuBar(window, 0);
        return 0;
    default:
        return ndvgm_window_default(window, message);
    }
}

int zo_exit_hook() {
    SLOG("zo_exit_hook", SLOG_ENTRY, "start");
    ZO_INFO* info = zo_get_info_ptr();
    if (!image_loaded(info)) {
        zo_release_left_locks();
        SLOG("zo_exit_hook", SLOG_EXIT, "no image, 1");
        return 1;
    }
    if (info->img_edited || info->img_ptr->cm_changed) {
        int answer = mh_alert(MH_ALERT_YES_NO_CANCEL, "%s", zo_msg(ZO_MSG_SAVE_BEFORE_EXIT));
        if (answer == MH_YES) {
            mh_status_message(s_status, 1, ui_msg(UI_MSG_SAVING), info->img_name);
            int r = zo_prepare_and_write("Exit ZO", info->img_path, info->img_ptr, info, nullptr);
            mh_status_clear(s_status, 1);
            if (r != 0) {
                // the work would be lost: the application stays, the image marked changed
                mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_NOT_SAVED_STAYS), info->img_name);
                SLOG("zo_exit_hook", SLOG_EXIT, "save failed (%d), 0", r);
                return 0;
            }
            info->img_edited = 0;
            info->img_ptr->cm_changed = 0;
        } else if (answer == MH_CANCEL) {
            SLOG("zo_exit_hook", SLOG_EXIT, "cancelled, 0");
            return 0;
        } else if (answer != MH_NO) {
            // alerts suppressed: the application ends as it stands
            SLOG("zo_exit_hook", SLOG_EXIT, "answer %d, 1", answer);
            return 1;
        }
    }
    zo_unload_image();
    zo_close_all_panels();
    zo_release_left_locks();
    SLOG("zo_exit_hook", SLOG_EXIT, "1");
    return 1;
}

int mainNfyModeButton(ND_WIDGET button, int message) {
    int i = child_index(ndres_child(s_main, ZO_MAIN_MODES), button);
    int r = 0;
    if (help_protocol(button, message, i >= 0 ? kModeHelp[i] : nullptr, &r)) return r;
    if (message == NDMSG_ACTIVATE) {
        if (i >= 0) zo_analysis_set(kModeOfButton[i], button);
        return 0;
    }
    return ndtkit_tool_default(button, message);
}

int mainNfySelButton(ND_WIDGET button, int message) {
    ZO_INFO* info = zo_get_info_ptr();
    bool colony = g_SingleMode == SM_COLONY;
    ND_WIDGET group = ndres_child(s_main, colony ? ZO_MAIN_COLONY_SEL : ZO_MAIN_SELECTION);
    int i = child_index(group, button);
    int mode = info->analysis_mode;
    const char* help = nullptr;
    if (i == 0) {
        static const char* const kHelp[4] = {
            "Analysis : Bands Selection", "Analysis : Spots Selection",
            "Analysis : Colonies Selection", "Analysis : Cells Selection"};
        if (mode >= 0 && mode <= 3) help = kHelp[mode];
        if (mode == ZO_COLONIES && g_bZebra) help = "Analysis : Embryos Selection";
    } else if (i == 1) {
        help = colony ? "Analysis : Plates Selection" : "Analysis : Standards Selection";
    } else if (i == 2) {
        help = "Analysis : Lanes Selection";
    }
    int r = 0;
    if (help_protocol(button, message, help, &r)) return r;
    if (message != NDMSG_ACTIVATE) return ndtkit_tool_default(button, message);

    int sel = info->selection_mode;
    if (i == 0) {
        sel = ZO_SEL_OBJECTS;
    } else if (i == 1) {
        if (mode == ZO_COLONIES)
            sel = colony ? ZO_SEL_PLATES : sel;
        else
            sel = ZO_SEL_STANDARDS;
    } else if (i == 2) {
        if (mode == ZO_BANDS) sel = ZO_SEL_LANES;
    } else {
        return 0;
    }
    zo_selection_set(sel, button);
    return 0;
}

int mainNfyToolButton(ND_WIDGET button, int message) {
    int i = child_index(ndres_child(s_main, ZO_MAIN_TOOLBAR), button);
    if (i < 0) return ndtkit_tool_default(button, message);
    const char* help = kToolbar[i].help;
    char text[64];
    if (i == TOOL_ADD || i == TOOL_DELETE) {
        ZO_INFO* info = zo_get_info_ptr();
        help = add_delete_help(info->analysis_mode, info->selection_mode, i == TOOL_DELETE, text,
                               sizeof text);
    }
    int r = 0;
    if (help_protocol(button, message, help, &r)) return r;
    if (message == NDMSG_ACTIVATE) {
        mh_status_clear(s_status, 1);
        mainNfySelMenuBar(ndvgm_window_of(button), kToolbar[i].id);
        return 0;
    }
    return ndtkit_tool_default(button, message);
}

int mainNfyImageArea(ND_WIDGET area, int message) {
    ZO_INFO* info = zo_get_info_ptr();
    switch (message) {
    case NDMSG_ENTER:
        if (ui_tools_active()) {
            ndvgm_reset_cursor(area);
            return 0;
        }
        // a drag of lanes, or long work, keeps its pointer
        if (info->zo_state == MOVING_LANES || info->zo_state == MODIFYING_LANES || info->busy)
            return 0;
        if (zo_in_ok_mode()) return ndtkit_sarea_default(area, message);
        ndvgm_set_cursor_shape(area, ndvgm_cursor_by_index(ND_CURSOR_CROSSHAIR),
                               ND_CURSOR_CROSSHAIR);
        return 0;
    case NDMSG_MOVE:
        if (ndtkit_sarea_track(area) && image_loaded(info)) {
            map_point(info);
            if (!ui_tools_active()) move_handler(info);
        }
        return ndtkit_sarea_default(area, message);
    case NDMSG_PRESS:
        if (press(info)) return 0;
        return ndtkit_sarea_default(area, message);
    case NDMSG_KEY:
        key(info);
        return ndtkit_sarea_default(area, message);
    case NDMSG_PAINT: {
        int r = ndtkit_sarea_default(area, message);
        // while a scroll bar's thumb is dragged the toolkit's painting is enough
        if (ndtkit_scrollbar_dragging(area, 0) || ndtkit_scrollbar_dragging(area, 1)) return r;
        if (image_loaded(info)) repaint_all(info, true);
        return r;
    }
    case NDMSG_RESIZED: {
        int r = ndtkit_sarea_default(area, message);
        ndvgm_flush();
        ndvgm_redraw(area, 1);
        ndvgm_flush();
        return r;
    }
    case NDMSG_SAREA_PAINTED: {
        int r = ndtkit_sarea_default(area, message);
        if (ndtkit_sarea_phase(area) == 1 && ui_tools_printing() && image_loaded(info))
            repaint_all(info, false);
        return r;
    }
    default:
        return ndtkit_sarea_default(area, message);
    }
}

ND_WIDGET zo_get_main_window() {
    return s_main;
}
ND_WIDGET zo_get_image_area() {
    return s_area;
}
ND_WIDGET zo_get_status_line() {
    return s_status;
}
ND_WIDGET zo_get_readout() {
    return s_readout;
}
ND_WIDGET zo_get_text_area() {
    return s_text;
}

ZO_ROUTE_HOOK zo_main_set_route_hook(ZO_ROUTE_HOOK hook) {
    ZO_ROUTE_HOOK old = s_route_hook;
    s_route_hook = hook;
    return old;
}
