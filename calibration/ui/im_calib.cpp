// im_calib.cpp - the "im_calib" panel, its mouse handling and the painting
// of its step boxes (see im_calib.h). The region list, the box arithmetic
// and the lookup filling are calibration/im_calib.cpp's; this module asks
// the user, draws, and keeps what the open panel holds: its standard set
// file and a lookup taken from another image, both released with every
// close of the panel.
//
// Drawing while the user works (the rubber box of a drag, the box or the
// row of boxes following the pointer) is done in the inverting colour, so
// that drawing a mark again erases it; the boxes kept are drawn in red by
// zo_calib_annotate, which every overlay painter calls in state 16.
//
// A band's volume is stored when it is quantified, in the lookup of that
// moment, while reports look its intensity up at report time: so when OK
// changes the lookup, every band quantified before is measured again on
// its kept outline, and volume and intensity stay in one scale. A band that
// cannot be measured again (its lane's strip unreadable, its outline no
// longer measurable) is marked failed like any failed quantification, so
// that no volume of the old lookup passes for one of the new, and one
// message says how many.

#include "calibration/ui/im_calib.h"

#include "calibration/ih_luval.h"
#include "calibration/im_calib.h"
#include "calibration/ui/cal_val.h"
#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui/ui_tools.h"
#include "lanes/ln_lane.h"
#include "lanes/ln_util.h"
#include "lanes/sp_make.h"
#include "lanes/ui/zo_band_cmd.h"
#include "lanes/vy_quant.h"
#include "lanes/vy_result.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// The text of zo_msg that says a typed value is not a number (shared with
// the standards prompts).
constexpr int kTextNotNumber = 55;
const char* const kTooSmall = "The defined region is too small";

ZO_PANEL s_panel{nullptr, "im_calib"};

CAL_REGIONS s_regions = [] {
    CAL_REGIONS r{};
    cal_regions_reset(&r);
    return r;
}();

// The open panel's standard set file and the lookup of an existing image.
ND_FILE* s_std_file = nullptr;        // open for reading text lines, or null
char s_std_path[ZO_FILE_SIZE];        // its full path
char s_std_name[ZO_FILE_SIZE];        // its file-name part
IMGINTINFO* s_image_lookup = nullptr; // copied from the chosen image; null: none

IM_CALIB_STRIP_READER s_read_strip = ln_rd_img; // a lane's strip for measuring its bands again

ND_WIDGET child(int index) {
    return s_panel.window ? ndres_child(s_panel.window, index) : nullptr;
}

// ---------------------------------------------------------------------------
// What the panel holds

void close_std_file() {
    ndcore_file_free(s_std_file);
    s_std_file = nullptr;
}

// open_std_file: opens s_std_path for reading lines; 1, or 0 with no file.
int open_std_file() {
    close_std_file();
    io_path_file(s_std_path, s_std_name, sizeof s_std_name);
    ND_FILE* f = FILE_New(s_std_path);
    if (!f || !FILE_TryOpen(f, ND_READ, ND_TEXT)) {
        ndcore_file_free(f);
        SLOG("im_calib", SLOG_WARNING, "standard set <%s> cannot be opened", s_std_path);
        return 0;
    }
    s_std_file = f;
    return 1;
}

void drop_image_lookup() {
    lookup_free(s_image_lookup);
    s_image_lookup = nullptr;
}

// set_std_label: the standard set toggle's label: text 155, with ": " and
// the file's name while one is open.
void set_std_label() {
    std::string label = zo_msg(ZO_MSG_STD_SET);
    if (s_std_file) label += std::string(": ") + s_std_name;
    ndtkit_button_set_text(child(IM_CALIB_STDSET), label.c_str());
}

// std_file_off: no standard set file: the toggle and automatic steps off,
// the latter disabled.
void std_file_off() {
    close_std_file();
    set_std_label();
    ndtkit_toggle_set(child(IM_CALIB_STDSET), 0);
    ndtkit_toggle_set(child(IM_CALIB_AUTO), 0);
    ndvgm_set_sensitive(child(IM_CALIB_AUTO), 0);
}

// image_lookup_off: no lookup of an existing image: the toggle off, the
// children it disabled enabled again (automatic steps only with a file).
void image_lookup_off() {
    drop_image_lookup();
    ndtkit_toggle_set(child(IM_CALIB_IMAGE), 0);
    ndvgm_set_sensitive(child(IM_CALIB_INTERP), 1);
    ndvgm_set_sensitive(child(IM_CALIB_STDSET), 1);
    ndvgm_set_sensitive(child(IM_CALIB_AUTO), ndtkit_toggle_get(child(IM_CALIB_STDSET)) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Volumes in the new lookup

// same_mapping: the two lookups give every digital value the same value: a
// lookup of fewer than 2 points (or none) gives each its own value, the
// others by their type and points.
bool same_mapping(const IMGINTINFO* a, const IMGINTINFO* b) {
    const bool a_plain = !a || a->wedge_count < 2, b_plain = !b || b->wedge_count < 2;
    if (a_plain || b_plain) return a_plain == b_plain;
    if ((a->interp_type == 0) != (b->interp_type == 0) || a->wedge_count != b->wedge_count)
        return false;
    for (int i = 0; i < a->wedge_count; i++)
        if (a->wedge_values[i] != b->wedge_values[i] || a->dig_values[i] != b->dig_values[i])
            return false;
    return true;
}

// quantified_before: the band was measured (bounds found or marked) and its
// last measurement did not fail; only such a band has an outline to keep.
int quantified_before(SPOT* band) {
    const uint32_t state = band->flags & SPOT_STATE_MASK;
    if (state & SPOT_QT_FAILED) return 0;
    return state == SPOT_STATE_FOUND || state == SPOT_STATE_MARKED;
}

// requantify_bands: every band quantified before is measured again on its
// kept outline (find 0) in the image's present lookup, lane by lane from one
// strip of the image, each band once (in the first lane holding it): its
// outline, area and state stay, its volume follows the lookup. A band that
// cannot be measured again is marked failed, as any quantification does;
// so is every band of a lane whose strip cannot be read (qt_status
// QT_WINDOW_NOT_LOADED: its pixels could not be had). The failures are
// counted in *failed for the caller's one message.
void requantify_bands(ZO_INFO* info, ZO_BAND_FAILED* failed) {
    if (!info->bands || !info->lanes) return;
    SLOG("im_calib", SLOG_ENTRY, "bands measured again in the new lookup");
    mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(ZO_MSG_QUANTIFYING));
    std::set<const SPOT*> done;
    int measured = 0;
    for (LANE* lane = info->lanes->next_lane; lane; lane = lane->next_lane) {
        SPOT** in_lane = nullptr;
        const int n = ln_fdinlane(info->bands, &in_lane, lane, nullptr, quantified_before);
        LN_STRIP strip{};
        const bool have_strip =
            n > 0 && s_read_strip(lane, &strip, info->img_info, info->img_path, -1) == 0;
        if (n > 0 && !have_strip)
            SLOG("im_calib", SLOG_WARNING, "lane <%s>: no strip, %d bands failed", lane->lane_name,
                 n);
        for (int i = 0; i < n; i++) {
            SPOT* band = in_lane[i];
            if (!done.insert(band).second) continue;
            if (!have_strip) {
                zo_band_not_read(band, failed);
                continue;
            }
            // the kept outline is the one measured: the result's bound
            // points are the band's own, nothing to copy back
            if (vy_doquant(band, lane, &strip, info->img_int_info, 0) == 1)
                measured++;
            else
                zo_band_count_failed(band, failed);
            vy_free_result(&band->result);
        }
        ln_free_strip(&strip);
        kx_free(in_lane);
    }
    // standards of concentration follow the volumes
    info->recalc_stds = 1;
    mh_status_clear(zo_get_status_line(), 1);
    SLOG("im_calib", SLOG_EXIT, "%d measured again, %d failed", measured, failed->count);
}

// ---------------------------------------------------------------------------
// The panel's callbacks

int S_im_calib_winNfy(ND_WIDGET w, int message) {
    if (message == NDMSG_CLOSE) {
        if (zo_panel_user_close(&s_panel)) im_calibrate_cancel();
        // what the panel holds goes with it, however it closes
        close_std_file();
        drop_image_lookup();
        return ndvgm_window_default(w, message);
    }
    int r = ndvgm_window_default(w, message);
    if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE) ndvgm_window_destroy(w);
    return r;
}

int S_PBut2Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    SLOG("im_calib", SLOG_DETAIL4, "Cancel");
    ND_WIDGET w = s_panel.window;
    s_panel.window = nullptr;
    im_calibrate_cancel();
    close_std_file();
    drop_image_lookup();
    if (w) ndvgm_window_destroy(w);
    return 0;
}

int S_PBut3Nfy(ND_WIDGET button, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(button, message);
    ZO_INFO* info = zo_get_info_ptr();
    ZO_BAND_FAILED failed; // the bands that could not be measured in the new lookup
    if (s_image_lookup) {
        SLOG("im_calib", SLOG_DETAIL4, "OK: the lookup of another image");
        zo_busy();
        const bool changed = !same_mapping(info->img_int_info, s_image_lookup);
        lookup_free(info->img_int_info);
        info->img_int_info = s_image_lookup;
        s_image_lookup = nullptr;
        info->img_edited = 1;
        if (changed) requantify_bands(info, &failed);
        zo_unbusy();
    } else {
        int interp = ndtkit_option_get_index(child(IM_CALIB_INTERP)) == 1 ? 1 : 0;
        SLOG("im_calib", SLOG_DETAIL4, "OK: %d regions, interpolation %d", s_regions.count, interp);
        zo_busy();
        mh_status_message(zo_get_status_line(), 1, "%s", zo_msg(ZO_MSG_CALIBRATING));
        // what the lookup gave before, to see whether the calibration
        // changed it (a refused one leaves it as it was); without the
        // memory for a copy the bands are measured again all the same
        IMGINTINFO* before = cal_copy_lookup(info->img_int_info);
        const bool had = info->img_int_info != nullptr;
        im_calibrate_apply(interp);
        mh_status_clear(zo_get_status_line(), 1);
        if ((had && !before) || !same_mapping(before, info->img_int_info))
            requantify_bands(info, &failed);
        lookup_free(before);
        zo_unbusy();
        info->interp_mode = interp;
        ndcore_strlcpy(info->std_file_cal, s_std_file ? s_std_path : "", sizeof info->std_file_cal);
    }
    ND_WIDGET w = s_panel.window;
    s_panel.window = nullptr;
    im_calibrate_cancel();
    close_std_file();
    if (w) ndvgm_window_destroy(w);
    zo_band_failed_alert(&failed);
    return 0;
}

// The standard set toggle: on asks for a file and opens it; off closes it.
int S_PBut5Nfy(ND_WIDGET toggle, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(toggle, message);
    if (!ndtkit_toggle_get(toggle)) {
        std_file_off();
        return 0;
    }
    char path[ZO_FILE_SIZE];
    if (!io_win32_singlefile(path, sizeof path, "Select a Standard Set...", nullptr, nullptr,
                             "Standard Set Files (*.std)", ".std", 1, 1)) {
        std_file_off();
        return 0;
    }
    ndcore_strlcpy(s_std_path, path, sizeof s_std_path);
    if (!open_std_file()) {
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_STD_SET_UNREADABLE), s_std_name);
        std_file_off();
        return 0;
    }
    set_std_label();
    ndvgm_set_sensitive(child(IM_CALIB_AUTO), 1);
    return 0;
}

// The existing-image toggle: on takes over the lookup of a chosen image.
int S_PBut7Nfy(ND_WIDGET toggle, int message) {
    if (message != NDMSG_ACTIVATE) return ndtkit_button_default(toggle, message);
    if (ndtkit_toggle_get(toggle)) {
        ZO_INFO* info = zo_get_info_ptr();
        char path[ZO_PATH_SIZE];
        if (io_win32_singletvx(path, sizeof path, "Select an existing image...", info->loc_images,
                               sizeof info->loc_images, nullptr, 1)) {
            IMGINTINFO* lookup = cal_image_lookup(path);
            if (lookup) {
                drop_image_lookup();
                s_image_lookup = lookup;
                ndvgm_set_sensitive(child(IM_CALIB_INTERP), 0);
                ndvgm_set_sensitive(child(IM_CALIB_STDSET), 0);
                ndvgm_set_sensitive(child(IM_CALIB_AUTO), 0);
                SLOG("im_calib", SLOG_DETAIL4, "the lookup of <%s>", path);
                return 0;
            }
            SLOG("im_calib", SLOG_DETAIL4, "<%s> has no lookup", path);
        }
    }
    // switched off, cancelled, or an image without a lookup
    image_lookup_off();
    return 0;
}

// ---------------------------------------------------------------------------
// Mouse handling

IH_IMAGE* image_of(ZO_INFO* info) {
    return info ? info->img_ptr : nullptr;
}

// image_size: the image's size in the pixels the handlers see.
void image_size(const IH_IMAGE* img, int32_t* w, int32_t* h) {
    *w = img->file_width > 0 ? img->file_width : img->width;
    *h = img->file_height > 0 ? img->file_height : img->height;
}

void draw_box(ND_WIDGET area, const CAL_REGION_BOX& b, const IH_IMAGE* img) {
    ih_draw_box(area, b.x, b.y, b.x + b.w, b.y + b.h, img);
}

// draw_row: boxes 1 .. n-1 of the automatic row towards to, in the colour
// set up.
void draw_row(ND_WIDGET area, int n, ND_POINT to, const IH_IMAGE* img) {
    CAL_REGION_BOX row[CAL_MAX_REGIONS];
    if (!cal_layout_steps(&s_regions.boxes[0], to, n, row)) return;
    for (int i = 1; i < n; i++)
        draw_box(area, row[i], img);
}

// auto_steps: the line count of an automatic row the file allows; 0 when
// the file's count lies outside 2 .. 50.
int auto_steps() {
    int n = im_calibrate_line_count();
    return n >= CAL_MIN_STEPS && n <= CAL_MAX_REGIONS ? n : 0;
}

// pointer_point: the pointer's image point during a drag.
ND_POINT pointer_point(ND_WIDGET area, const IH_IMAGE* img) {
    ND_POINT p;
    ndvgm_pointer_pos(area, &p);
    SAREA_SCROLL rec;
    ndtkit_sarea_get_scroll(area, &rec);
    return zo_image_point(p.x + rec.view.x, p.y + rec.view.y, img->zoom, img->res_factor);
}

// ask_value: the value of a new box from the prompt (pre-filled from the
// open standard set file); 1 with *value, 0 when the box is dropped (text
// 55 first when the text was not a number).
int ask_value(ND_WIDGET area, double* value) {
    double v = CAL_VAL_CANCELLED;
    cal_val_prompt(ndvgm_window_of(area), &v);
    if (v == CAL_VAL_NOT_NUMBER) {
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(kTextNotNumber));
        return 0;
    }
    if (v == CAL_VAL_CANCELLED) return 0;
    *value = v;
    return 1;
}

// line_value: the value of the next line of the standard set file.
double line_value() {
    char line[CAL_LINE_SIZE] = "";
    im_calibrate_next_line(line, sizeof line);
    return cal_std_value(line);
}

// keep: region count - 1 is kept: painted, and the drag points reset.
void kept(ND_WIDGET area, ZO_INFO* info) {
    zo_calib_annotate(area, info);
    cal_regions_clear_points(&s_regions);
}

// first_box: step 1 of a calibration: the first box dragged from anchor.
void first_box(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT anchor,
               ZO_INFO* info) {
    IH_IMAGE* img = image_of(info);
    int32_t W, H;
    image_size(img, &W, &H);
    s_regions.anchor = anchor;
    s_regions.last = anchor;
    // the rubber box follows the pointer until the button goes up
    ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    bool drawn = false;
    ndvgm_set_event_filter(zo_drag_filter);
    ndvgm_drag_begin(area);
    while (ndvgm_drag_continue(area)) {
        ND_POINT p = pointer_point(area, img);
        ui_tools_pixel_readout(displayed, img, readout, &p);
        ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        if (drawn) ih_draw_box(area, anchor.x, anchor.y, s_regions.last.x, s_regions.last.y, img);
        ih_draw_box(area, anchor.x, anchor.y, p.x, p.y, img);
        drawn = true;
        s_regions.last = p;
    }
    ndvgm_drag_end(area);
    const ND_POINT end = s_regions.last;
    s_regions.end = end;
    if (drawn) {
        ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
        ih_draw_box(area, anchor.x, anchor.y, end.x, end.y, img);
    }
    ih_ann_color_config(area, DRAW_RED, DRAW_NONE, PEN_1, 0);
    ih_draw_box(area, anchor.x, anchor.y, end.x, end.y, img);
    CAL_REGION_BOX box;
    if (!cal_box_from_drag(anchor, end, W, H, &box)) {
        SLOG("calibrate_mouseclick", SLOG_DETAIL4, "(%d,%d)-(%d,%d) too small", anchor.x, anchor.y,
             end.x, end.y);
        mh_alert(MH_ALERT_ERROR, "%s", kTooSmall);
        cal_regions_clear_points(&s_regions);
        zo_inval_img("calibrate_mouseclick");
        return;
    }
    double value = 0.0;
    if (im_calibrate_auto()) {
        im_calibrate_line_count(); // rewinds the file
        value = line_value();
    } else if (!ask_value(area, &value)) {
        cal_regions_clear_points(&s_regions);
        zo_inval_img("calibrate_mouseclick");
        return;
    }
    s_regions.boxes[0] = box;
    s_regions.values[0] = value;
    s_regions.count = 1;
    SLOG("calibrate_mouseclick", SLOG_DETAIL4, "box 0 at (%d,%d) %dx%d, value %g", box.x, box.y,
         box.w, box.h, value);
    kept(area, info);
}

// auto_row: the automatic row of boxes from box 0 towards the last pointer
// point (or the click, fitted like a move, when the pointer has not moved).
void auto_row(ND_WIDGET area, ND_POINT click, ZO_INFO* info) {
    IH_IMAGE* img = image_of(info);
    int32_t W, H;
    image_size(img, &W, &H);
    const int lines = im_calibrate_line_count();
    if (lines < CAL_MIN_STEPS || lines > CAL_MAX_REGIONS) {
        SLOG("calibrate_mouseclick", SLOG_DETAIL4, "automatic steps from %d lines refused", lines);
        mh_alert(MH_ALERT_ERROR,
                 "Automatic steps need a standard set file of %d to %d lines; \"%s\" has %d.\n"
                 "The boxes stay as they are.",
                 CAL_MIN_STEPS, CAL_MAX_REGIONS, s_std_name, lines);
        return;
    }
    const CAL_REGION_BOX& first = s_regions.boxes[0];
    ND_POINT to = s_regions.last.x == -1 ? click : s_regions.last;
    to = cal_box_fit(to, first.w, first.h, W, H);
    CAL_REGION_BOX row[CAL_MAX_REGIONS];
    cal_layout_steps(&first, to, lines, row);
    for (int i = 0; i < lines; i++) {
        // every box of the row lies between two that fit, but is made sure of
        ND_POINT c = cal_box_fit(ND_POINT{row[i].x, row[i].y}, first.w, first.h, W, H);
        s_regions.boxes[i] = CAL_REGION_BOX{c.x, c.y, first.w, first.h};
        s_regions.values[i] = line_value();
    }
    s_regions.count = (int16_t)lines;
    SLOG("calibrate_mouseclick", SLOG_DETAIL4, "%d boxes towards (%d,%d)", lines, to.x, to.y);
    kept(area, info);
}

// manual_box: a box of the first box's size at the click.
void manual_box(ND_WIDGET area, ND_POINT click, ZO_INFO* info) {
    if (s_regions.count >= CAL_MAX_REGIONS) {
        SLOG("calibrate_mouseclick", SLOG_DETAIL4, "%d regions: no more", s_regions.count);
        return;
    }
    IH_IMAGE* img = image_of(info);
    int32_t W, H;
    image_size(img, &W, &H);
    const CAL_REGION_BOX& first = s_regions.boxes[0];
    ND_POINT c = cal_box_fit(click, first.w, first.h, W, H);
    double value = 0.0;
    if (!ask_value(area, &value)) {
        cal_regions_clear_points(&s_regions);
        return;
    }
    const int i = s_regions.count;
    s_regions.boxes[i] = CAL_REGION_BOX{c.x, c.y, first.w, first.h};
    s_regions.values[i] = value;
    s_regions.count++;
    SLOG("calibrate_mouseclick", SLOG_DETAIL4, "box %d at (%d,%d), value %g", i, c.x, c.y, value);
    kept(area, info);
}

} // namespace

// ---------------------------------------------------------------------------
// The panel

void im_calibrate_activate(ND_WIDGET parent) {
    static const ZO_PANEL_CHILD kChildren[] = {
        {IM_CALIB_CANCEL, S_PBut2Nfy},  {IM_CALIB_OK, S_PBut3Nfy},
        {IM_CALIB_INTERP, CBoxPassNfy}, {IM_CALIB_STDSET, S_PBut5Nfy},
        {IM_CALIB_AUTO, PButIgnoreNfy}, {IM_CALIB_IMAGE, S_PBut7Nfy},
    };
    SLOG("im_calibrate_activate", SLOG_ENTRY, "parent %p", (void*)parent);
    if (!zo_panel_open(&s_panel, parent, S_im_calib_winNfy, kChildren, ZO_PANEL_X, ZO_PANEL_Y, 0)) {
        SLOG("im_calibrate_activate", SLOG_EXIT, "no panel");
        return;
    }
    ZO_INFO* info = zo_get_info_ptr();
    drop_image_lookup();
    // the interpolation of the current lookup, where it is one the menu has
    const IMGINTINFO* lookup = info->img_int_info;
    if (lookup && (lookup->interp_type == 0 || lookup->interp_type == 1))
        ndtkit_option_set_index(child(IM_CALIB_INTERP), lookup->interp_type);
    // the standard set used last
    close_std_file();
    ndcore_strlcpy(s_std_path, info->std_file_cal, sizeof s_std_path);
    s_std_name[0] = 0;
    if (s_std_path[0] && !open_std_file())
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_STD_SET_UNREADABLE), s_std_name);
    set_std_label();
    ndtkit_toggle_set(child(IM_CALIB_AUTO), 0);
    ndvgm_set_sensitive(child(IM_CALIB_AUTO), s_std_file ? 1 : 0);
    ndtkit_toggle_set(child(IM_CALIB_STDSET), s_std_file ? 1 : 0);
    ndtkit_toggle_set(child(IM_CALIB_IMAGE), 0);
    zo_set_state(CAL);
    im_calibrate_reset();
    SLOG("im_calibrate_activate", SLOG_EXIT, "open, standard set <%s>", s_std_path);
}

void im_calibrate_deactivate() {
    zo_panel_close(&s_panel);
}

void im_calibrate_cancel() {
    zo_set_state(SELECTING);
    zo_inval_img("im_calibrate_cancel");
    im_calibrate_reset();
}

void im_calibrate_reset() {
    cal_regions_reset(&s_regions);
}

int im_calibrate_auto() {
    return s_std_file && zo_panel_toggle(&s_panel, IM_CALIB_AUTO) ? 1 : 0;
}

int im_calibrate_line_count() {
    return im_calibrate_auto() ? cal_std_line_count(s_std_file) : 0;
}

void im_calibrate_next_line(char* buffer, long size) {
    if (s_std_file) cal_std_next_line(s_std_file, buffer, size);
}

const CAL_REGIONS* im_calibrate_regions() {
    return &s_regions;
}

ND_WIDGET im_calibrate_window() {
    return s_panel.window && ndvgm_window_is_alive(s_panel.window) ? s_panel.window : nullptr;
}

IM_CALIB_STRIP_READER im_calibrate_set_strip_reader(IM_CALIB_STRIP_READER reader) {
    IM_CALIB_STRIP_READER old = s_read_strip;
    s_read_strip = reader ? reader : ln_rd_img;
    return old;
}

void im_calibrate_apply(int interp) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("im_calibrate_apply", SLOG_ENTRY, "interp %d, %d regions", interp, s_regions.count);
    int unreadable = -1;
    int r = cal_regions_apply(&s_regions, info->img_path, interp, info->img_int_info, &unreadable);
    switch (r) {
    case CAL_APPLIED:
    case CAL_TYPE_ONLY:
        info->img_edited = 1;
        break;
    case CAL_WRONG_DIRECTION:
        mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_CAL_DIRECTION));
        break;
    case CAL_UNREADABLE:
        mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_CANNOT_READ), info->img_path);
        break;
    default: // no memory, or no lookup: nothing changes
        break;
    }
    SLOG("im_calibrate_apply", SLOG_EXIT, "%d (region %d unreadable)", r, unreadable);
}

// ---------------------------------------------------------------------------
// Mouse handling

void calibrate_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                          ZO_INFO* info, int double_click, int shift) {
    if (!area || !point || !image_of(info) || ndvgm_event_is_secondary()) return;
    SLOG("calibrate_mouseclick", SLOG_ENTRY, "(%d,%d) double %d shift %d, %d regions", point->x,
         point->y, double_click, shift, s_regions.count);
    ndvgm_set_focus(area);
    const int automatic = im_calibrate_auto();
    if (shift && double_click) {
        im_calibrate_reset();
        zo_inval_img("calibrate_mouseclick");
    } else if (shift) {
        if (automatic)
            s_regions.count =
                s_regions.count > 0 && s_regions.count == im_calibrate_line_count() ? 1 : 0;
        else if (s_regions.count > 0)
            s_regions.count--;
        cal_regions_clear_points(&s_regions);
        zo_inval_img("calibrate_mouseclick");
    } else if (s_regions.count == 0) {
        first_box(displayed, area, readout, *point, info);
    } else if (automatic) {
        auto_row(area, *point, info);
    } else {
        manual_box(area, *point, info);
    }
    SLOG("calibrate_mouseclick", SLOG_EXIT, "%d regions", s_regions.count);
}

void calibrate_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info) {
    IH_IMAGE* img = image_of(info);
    if (!area || !point || !img || s_regions.count == 0) return;
    int32_t W, H;
    image_size(img, &W, &H);
    const CAL_REGION_BOX& first = s_regions.boxes[0];
    *point = cal_box_fit(*point, first.w, first.h, W, H);
    const ND_POINT prev = s_regions.last;
    ih_ann_color_config(area, DRAW_XOR, DRAW_NONE, PEN_1, 0);
    if (im_calibrate_auto()) {
        const int n = auto_steps();
        if (n && s_regions.count < n) {
            if (prev.x != -1) draw_row(area, n, prev, img);
            draw_row(area, n, *point, img);
        }
    } else {
        if (prev.x != -1) draw_box(area, CAL_REGION_BOX{prev.x, prev.y, first.w, first.h}, img);
        draw_box(area, CAL_REGION_BOX{point->x, point->y, first.w, first.h}, img);
    }
    s_regions.last = *point;
}

void zo_calib_annotate(ND_WIDGET area, ZO_INFO* info) {
    IH_IMAGE* img = image_of(info);
    if (!area || !img || s_regions.count <= 0) return;
    const int held = ih_draw_hold(area);
    for (int i = 0; i < s_regions.count && i < CAL_MAX_REGIONS; i++) {
        const CAL_REGION_BOX& b = s_regions.boxes[i];
        ih_ann_color_config(area, DRAW_RED, DRAW_NONE, PEN_1, 0);
        draw_box(area, b, img);
        char text[64];
        std::snprintf(text, sizeof text, "%.3lf", s_regions.values[i]);
        ih_ann_text_config(area, ANN_HELVETICA, ANN_12, ANN_PLAIN);
        ih_draw_text(area, b.x + 2, b.y, text, img, 0);
    }
    if (held) ih_draw_release(area);
}
