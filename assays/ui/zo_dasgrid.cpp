// zo_dasgrid.cpp - the manual strip grid's panel "das_man_win", its mouse
// handlers (states 23 and 24) and its painting. The geometry lives in
// assays/zo_dasgrid.h; this module turns pointer events into its calls
// and shows the result.
//
// The rubber band and the spread boxes are drawn in the inverting colour,
// so a box drawn twice leaves no trace: a move erases the boxes at the old
// spread end before drawing them at the new one.
//
// Done builds the grid only from a complete drawing; with fewer rectangles
// it says so and the panel stays open with the drawing. A Done whose grid
// cannot be built ends as Cancel does, so the run never waits on a closed
// panel. Both resume a paused run before restarting it at the grid step.
// GUI thread only.

#include "assays/ui/zo_dasgrid.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/info/zo_elisa_grid.h"
#include "assays/zo_dasgrid.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_razerir.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui/ui_tools.h"
#include "display/ui/zo_paint.h"
#include "imagefiles/io_head.h"
#include "mainwin/ui/tesk_step.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// children of das_man_win, and of its Mikrogen group (child 3)
enum { kDone = 0, kCancel = 1, kInstructions = 2, kMkgGroup = 3 };
enum { kMkgLabel = 0, kMkgList = 1, kMkgInstruction = 2 };
enum { MSG_OPTION_CHOSEN = 172 };
enum {
    LANG_CANCEL = 1,
    LANG_DONE = 12,
    LANG_TITLE = 25,
    LANG_APD = 26,
    LANG_MKG_CHOOSE = 27,
    LANG_MKG_DRAW = 28,
    LANG_OTHER = 29,
    LANG_NO_RECTS = 35,
};
enum { kLabelGap = 8, kOddLabelGap = 28 };

ZO_PANEL s_panel{nullptr, "das_man"};
char s_cMkgFormat[UI_LANG_TEXT_SIZE]; // the Mikrogen instruction's format
char s_cMkgText[512];                 // formatted with the marker's name

const char* lang(int n, const char* text, char* out) {
    return ui_lang_string(n, text, out, UI_LANG_TEXT_SIZE);
}

ND_WIDGET mkg_child(int index) {
    return s_panel.window ? ndres_child(ndres_child(s_panel.window, kMkgGroup), index) : nullptr;
}

// format_instruction: the Mikrogen drawing instruction with the marker's name.
void format_instruction() {
    char name[64];
    zo_elisa_cell_name(name, sizeof name, zo_dasgrid_state()->s_iMkrBlot, nullptr, 0);
    std::snprintf(s_cMkgText, sizeof s_cMkgText, s_cMkgFormat, name);
    if (ND_WIDGET w = mkg_child(kMkgInstruction)) ndtkit_label_set_text(w, s_cMkgText);
}

const IH_IMAGE* image_of(const ZO_INFO* info) {
    return info ? info->img_ptr : nullptr;
}

// box: the outline of rectangle r.
void box(ND_WIDGET area, const DAS_RECT& r, const IH_IMAGE* img) {
    ih_draw_box(area, r.x, r.y, r.x + r.width, r.y + r.height, img);
}

// spread_boxes: boxes 1 .. n - 1 towards (ex, ey), in the inverting colour.
void spread_boxes(ND_WIDGET area, const ZO_INFO* info, int ex, int ey) {
    const DAS_MANUAL_GRID* g = zo_dasgrid_state();
    const int n = zo_dasgrid_count(nullptr);
    ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    for (int i = 1; i < n; i++) {
        int x, y;
        zo_dasgrid_spread_at(i, n, ex, ey, &x, &y);
        box(area, {x, y, g->rects[0].width, g->rects[0].height}, image_of(info));
    }
}

// drag_first: the rubber band of the first rectangle from the press point
// until the button is released; the release point.
ND_POINT drag_first(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ZO_INFO* info,
                    ND_POINT anchor) {
    IH_IMAGE* img = info->img_ptr;
    ND_POINT last = anchor;
    bool drawn = false;
    // pointer: the pointer's image point
    auto pointer = [&] {
        ND_POINT p;
        ndvgm_pointer_pos(area, &p);
        SAREA_SCROLL scroll{};
        ndtkit_sarea_get_scroll(area, &scroll);
        return zo_image_point(p.x + scroll.view.x, p.y + scroll.view.y, img ? img->zoom : 1,
                              img ? img->res_factor : 1.0);
    };
    ndvgm_drag_begin(area);
    ndvgm_set_event_filter(zo_drag_filter);
    while (ndvgm_drag_continue(area)) {
        const ND_POINT q = pointer();
        ND_POINT shown = q;
        if (img) ui_tools_pixel_readout(displayed, img, readout, &shown);
        ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        if (drawn) ih_draw_box(area, anchor.x, anchor.y, last.x, last.y, img);
        ih_draw_box(area, anchor.x, anchor.y, q.x, q.y, img);
        last = q;
        drawn = true;
    }
    ndvgm_drag_end(area);
    if (drawn)
        ih_draw_box(area, anchor.x, anchor.y, last.x, last.y, img); // the band goes
    else
        last = pointer(); // a release faster than the loop ends where the pointer is
    if (last.x != anchor.x || last.y != anchor.y) {
        ih_ann_color_config(area, DRAW_RED, DRAW_NONE, PEN_1, 0);
        ih_draw_box(area, anchor.x, anchor.y, last.x, last.y, img);
    }
    return last;
}

// restart: the drawing is over: state 0 and the run goes on at its grid
// step, resumed first when the workflow paused it for the drawing.
void restart(const char* outcome) {
    zo_set_state(SELECTING);
    // painted at once in the selecting state, before the run goes on: its
    // report step pictures the strip, which must show the grid as built,
    // not the boxes and labels of the drawing still on the screen
    zo_inval_img("restart");
    tesk_control(0);
    tesk_dasgrid_restart();
    tesk_dispatch(outcome);
}

void DG_PBut1(const ZO_PANEL_DESC&) {
    ZO_INFO* info = zo_get_info_ptr();
    if (!zo_dasgrid_complete()) {
        // fewer rectangles than cells: the panel stays open with the drawing
        char text[UI_LANG_TEXT_SIZE];
        mh_alert(MH_ALERT_ERROR, "%s",
                 lang(LANG_NO_RECTS, "You did not draw any rectangles.\nPlease try again.", text));
        return;
    }
    zo_busy();
    zo_status_text("Draw DAS Grid");
    zo_unbusy();
    const int built = zo_dasgrid_ok(info);
    zo_inval_img("below dasgrid_ok");
    zo_status_clear();
    zo_panel_close(&s_panel);
    if (!built) zo_dasgrid_cancel("DG_PBut1", 0);
}

void DG_PBut2(const ZO_PANEL_DESC&) {
    zo_panel_close(&s_panel);
    zo_dasgrid_cancel("DG_PBut2", 0);
}

void dasgrid_winNfy(const ZO_PANEL_DESC&) {
    zo_dasgrid_cancel("dasgrid_winNfy", 1);
}

int S_DG_MkgCboxNfy(ND_WIDGET w, int message) {
    const int rc = ndtkit_option_default(w, message);
    if (message == MSG_OPTION_CHOSEN) {
        zo_dasgrid_select_marker(ndtkit_option_get_index(w) + 1);
        format_instruction();
    }
    return rc;
}

const ZO_PANEL_BUTTON kButtons[] = {{kDone, DG_PBut1}, {kCancel, DG_PBut2}};
const ZO_PANEL_DESC kPanel{.panel = &s_panel,
                           .buttons = kButtons,
                           .user_close = dasgrid_winNfy,
                           .keys = ZO_ESC_CLOSES,
                           .x_percent = 40,
                           .y_percent = 50};

} // namespace

void zo_dasgrid_activate(ND_WIDGET parent, int blots) {
    const int rack = zo_elisa_racktype();
    SLOG("zo_dasgrid_activate", SLOG_ENTRY, "rack %d, %d blots", rack, blots);
    if (!zo_panel_activate(kPanel, parent)) return;
    ND_WIDGET win = s_panel.window;
    ND_WIDGET group = ndres_child(win, kMkgGroup);
    ndres_set_callback(ndres_child(group, kMkgList), S_DG_MkgCboxNfy);
    char text[UI_LANG_TEXT_SIZE];
    ndvgm_window_set_title(win, lang(LANG_TITLE, "Assign Grid Manually", text));
    ndtkit_button_set_text(ndres_child(win, kDone), lang(LANG_DONE, "Done", text));
    ndtkit_button_set_text(ndres_child(win, kCancel), lang(LANG_CANCEL, "Cancel", text));
    ND_WIDGET instructions = ndres_child(win, kInstructions);
    ndvgm_hide(instructions);
    ndvgm_hide(group);
    zo_dasgrid_begin(rack, blots);
    if (rack == ELISA_MKG) {
        ndvgm_show(group);
        ndtkit_label_set_text(
            ndres_child(group, kMkgLabel),
            lang(LANG_MKG_CHOOSE,
                 "1. Select a blot from the list below that is visible on the strip.", text));
        ND_WIDGET list = ndres_child(group, kMkgList);
        ndtkit_option_clear(list);
        for (int i = 1; i < blots; i++) {
            char name[64];
            ndtkit_option_append(list, zo_elisa_cell_name(name, sizeof name, i, nullptr, 0));
        }
        if (blots > DAS_MKR_FIRST) ndtkit_option_set_index(list, DAS_MKR_FIRST - 1);
        lang(LANG_MKG_DRAW,
             "2. Draw a rectangle over the Reaktions blot\n\n\n3. Draw a rectangle over the %s "
             "blot.",
             s_cMkgFormat);
        format_instruction();
    } else {
        ndvgm_show(instructions);
        ndtkit_label_set_text(
            instructions,
            elisa_is_apd(rack)
                ? lang(LANG_APD,
                       "1. Draw a rectangle over the Positive blot\n\n\n2. Drag the right-most "
                       "rectangle over the Control Blot.",
                       text)
                : lang(LANG_OTHER,
                       "1. Draw a rectangle over the first blot\n\n2. Drag the rectangles to the "
                       "correct locations.",
                       text));
    }
    zo_set_state(rack == ELISA_MKG ? MKR_GRID : DAS_GRID);
    // the strip's grid and its labels give way to the drawing
    zo_inval_img("zo_dasgrid_activate");
}

void zo_dasgrid_deactivate() {
    zo_panel_close(&s_panel);
}

ND_WIDGET zo_dasgrid_window() {
    return s_panel.window;
}

const char* zo_dasgrid_instruction() {
    return s_cMkgText;
}

void zo_dasgrid_setstatus(int status) {
    SLOG("zo_dasgrid_setstatus", SLOG_DETAIL4, "bNewStatus %d", status);
}

void zo_dasgrid_cancel(const char* reason, int completion) {
    SLOG("zo_dasgrid_cancel", SLOG_ENTRY, "%s, %d", reason ? reason : "", completion);
    zo_set_state(SELECTING);
    zo_inval_img("zo_dasgrid_cancel");
    zo_dasgrid_reset();
    restart("DAS Cancel Manual Grid");
}

int zo_dasgrid_ok(ZO_INFO* info) {
    if (!info) return 0;
    DAS_MANUAL_GRID* g = zo_dasgrid_state();
    if (g->S_curr_blot < 1) {
        char text[UI_LANG_TEXT_SIZE];
        mh_alert(MH_ALERT_ERROR, "%s",
                 lang(LANG_NO_RECTS, "You did not draw any rectangles.\nPlease try again.", text));
        return 0;
    }
    const int dots = s_iElisaDots;
    // the Manual button opens the panel on a strip without a grid
    if (!info->blot_hdr) zo_blot_grid_reset(info, 0);
    if (!info->blot_grid || !info->blot_hdr || info->blot_hdr->num_cols != dots ||
        info->blot_hdr->num_rows != 1) {
        if (!zo_elisa_create_manual(info)) return 0;
    }
    BLOT_HDR* h = info->blot_hdr;
    BLOT_CELL* cells = info->blot_grid;
    if (!h || !cells) return 0;
    // the old cells are not on the screen while the grid is drawn (the
    // drawing replaced them), so there is nothing of them to erase here:
    // erasing by XOR would paint them again
    // the Mikrogen boxes span the strip: its size from this image
    s_iRackType = g->s_iRackType;
    if (info->img_info) {
        s_iImgWid = info->img_info->width;
        s_iImgHgt = info->img_info->original_height;
    }
    const int rc = zo_dasgrid_fill(cells, dots);
    if (rc != DASGRID_BUILT) {
        SLOG("zo_dasgrid_ok", SLOG_EXIT, "no grid (%d), FALSE", rc);
        return 0;
    }
    h->num_cols = dots;
    h->num_rows = 1;
    h->f |= BLOT_MANUAL_STRIP;
    info->define_grid_done = 1;
    info->img_edited = 1;
    restart("DAS Manual Grid");
    return 1;
}

void zo_dasgrid_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info) {
    const DAS_MANUAL_GRID* g = zo_dasgrid_state();
    const int placed = g->S_curr_blot;
    if (placed < 1 || !info) return;
    const IH_IMAGE* img = image_of(info);
    SLOG("zo_dasgrid_annotate", SLOG_DETAIL0, "%s, %d placed", reason ? reason : "", placed);
    ih_ann_color_config(area, DRAW_BLUE, DRAW_NONE, PEN_1, 0);
    zo_dasgrid_labelsize(area, img ? img->zoom : 1);
    char name[64];
    if (g->s_iRackType == ELISA_MKG) {
        const int i = std::max(0, placed - 1);
        const DAS_RECT& r = g->rects[i];
        box(area, r, img);
        zo_elisa_cell_name(name, sizeof name, placed == 1 ? 0 : g->s_iMkrBlot, nullptr, 0);
        ih_draw_text(area, r.x, r.y + r.height + kLabelGap, name, img, 0);
        return;
    }
    for (int i = 0; i < placed && i < DAS_MAX_RECTS; i++) {
        const DAS_RECT& r = g->rects[i];
        box(area, r, img);
        zo_elisa_cell_name(name, sizeof name, i, nullptr, 0);
        ih_draw_text(area, r.x, r.y + r.height + (i % 2 ? kOddLabelGap : kLabelGap), name, img, 0);
    }
}

void dasgrid_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info) {
    if (!point || !info || !info->img_info) return;
    DAS_MANUAL_GRID* g = zo_dasgrid_state();
    const int n = zo_dasgrid_count(nullptr);
    if (g->S_curr_blot < 1 || g->S_curr_blot >= n) return;
    if (g->end_x != -1) spread_boxes(area, info, g->end_x, g->end_y); // erase the old ones
    int x = point->x, y = point->y;
    zo_dasgrid_move(info->img_info->width, info->img_info->height, &x, &y);
    point->x = x;
    point->y = y;
    spread_boxes(area, info, x, y);
}

void dasgrid_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                        ZO_INFO* info, int double_click, int shift) {
    if (ndvgm_event_is_secondary() || !point || !info) return;
    ndvgm_set_focus(area);
    DAS_MANUAL_GRID* g = zo_dasgrid_state();
    if (shift) {
        zo_dasgrid_undo(double_click);
        zo_inval_img("dasgrid_mouseclick, undo");
        return;
    }
    if (g->S_curr_blot >= 1) {
        if (zo_dasgrid_fix()) {
            zo_inval_img("mouseclick, done");
            zo_dasgrid_annotate("mouseclick, done", area, info);
        }
        return;
    }
    const ND_POINT anchor = *point;
    const ND_POINT release = drag_first(displayed, area, readout, info, anchor);
    if (!zo_dasgrid_first(anchor.x, anchor.y, release.x, release.y)) {
        mh_alert(MH_ALERT_ERROR, "The defined region is too small");
        zo_inval_img("dasgrid_mouseclick, too small");
        return;
    }
    zo_dasgrid_annotate("mouseclick, first", area, info);
}
