// zo_spot_cmd.cpp - the 2-D object commands: spots made and added by hand,
// deleted, selected and deselected, named; and the annotation check of the
// strip analysis (see zo_spot_cmd.h).
//
// Counts: the record's num_spots is the number given to the last spot (a
// find sets it to the spots found, each spot added by hand takes the next
// one), so it stays above the spots left after deletions; the region's
// num_spots counts the spots in the bin; the header counts the spots added
// (nrec) and deleted (ndels) by hand. A spot the bin refuses gives its
// number back.
//
// A command that walks the bin and then repaints, asks or deletes first
// takes the spots it needs out of the walk: painters walk the bin too, and
// two walks of one kind cannot nest. GUI thread only.

#include "spots/ui/zo_spot_cmd.h"

#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ih_image.h"
#include "display/ui/zo_paint.h"
#include "display/ui_illus.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/name.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "spots/info/zo_spot.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"
#include "spots/tq_quant.h"
#include "spots/tq_result.h"
#include "spots/ui/zo_spot_std.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int CHECKED_POSITIONS = 200; // annotation positions remembered as reported

// The quantification state of a spot added and quantified by hand: bit 1
// set, bits 0, 2 and 3 clear.
constexpr uint32_t SPOT_STATE_ADDED_QUANT = 0x2;

bool selected(const SPOT* s) {
    return (s->flags2 & SPOT2_SELECTED) != 0;
}

// spots_of: the spots of the bin in walk order (every one, or the selected
// ones).
std::vector<SPOT*> spots_of(SPB_BIN* bin, bool selected_only) {
    std::vector<SPOT*> v;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (!selected_only || selected(s)) v.push_back(s);
    return v;
}

// draw_as: the spot drawn once as selected (or not), its selection kept.
void draw_as(ND_WIDGET area, ZO_INFO* info, SPOT* s, bool as_selected) {
    const uint32_t flags2 = s->flags2;
    s->flags2 = as_selected ? flags2 | SPOT2_SELECTED : flags2 & ~SPOT2_SELECTED;
    zo_spot_draw(area, info, s, 0);
    s->flags2 = flags2;
}

STDLIST* std_list(ZO_INFO* info, int which) {
    return which == 0 ? info->mw : info->pi;
}

// The standard bit of each list's spots: molecular weight, isoelectric
// point.
constexpr uint32_t kStandardBit[2] = {SPOT_KEEP_VALUE, SPOT_KEEP_VALUE2};

// forget_spot: the record's pointers at a spot about to be freed cleared.
void forget_spot(ZO_INFO* info, const SPOT* s) {
    SPOT** pointers[] = {&info->curr_spot, &info->mark_spot, &info->axes_spot, &info->copy_band};
    for (SPOT** p : pointers)
        if (*p == s) *p = nullptr;
}

// delete_selected_spots: the selected spots taken out of the bin and
// freed; the region's count drops and the header's ndels grows for each.
// When a standard spot went the networks are built again from the spots
// left. Returns the number deleted.
int delete_selected_spots(ZO_INFO* info) {
    int deleted = 0;
    bool standard = false;
    for (SPOT* s : spots_of(info->spot_bin, true)) {
        if (spb_remove_spot(info->spot_bin, s) != SPB_DONE) {
            SLOG("zo_spot_delete", SLOG_WARNING, "BIG TROUBLE: spot %d at (%d, %d) not in its bin",
                 s->number, s->x, s->y);
            continue;
        }
        standard |= (s->flags & (SPOT_KEEP_VALUE | SPOT_KEEP_VALUE2)) != 0;
        forget_spot(info, s);
        if (s->result) tq_free_result(&s->result, info->img_info, info->img_cache);
        sp_free_spot(s);
        deleted++;
        if (SPOT_REGION* r = info->spot_region_hdr; r && r->num_spots > 0) r->num_spots--;
        if (info->spot_hdr) info->spot_hdr->ndels++;
    }
    info->curr_spot = nullptr;
    info->num_sel_spots = 0;
    // a network keeps pointers at its standard spots
    if (standard) zo_spot_std_networks(info);
    return deleted;
}

// delete_selected_markers: the selected markers of both standards lists
// deleted, each one's spot no longer a standard of that list; then the
// spots' values from what is left.
void delete_selected_markers(ZO_INFO* info) {
    for (int which = 0; which < 2; which++) {
        STDLIST* list = std_list(info, which);
        if (!list) continue;
        for (int i = 0; i < list->num_points; i++) {
            const MARKER& m = list->markers[i];
            SPOT* s = nullptr;
            if ((m.flags & MARKER_SELECTED) &&
                spb_find_spot(info->spot_bin, &s, (int)m.x, (int)m.y, nullptr) == SPB_DONE && s)
                s->flags &= ~kStandardBit[which];
        }
        std_del_selected(list);
    }
    info->num_sel_spot_stds = 0;
    if ((info->mw && info->mw->num_points > 2) || (info->pi && info->pi->num_points > 2)) {
        zo_spot_std_done(info);
        return;
    }
    zo_spot_std_networks(info);
    for (SPOT* s : spots_of(info->spot_bin, false))
        s->value = s->value2 = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Making and adding spots

int zo_spot_pixel(ZO_INFO* info, int line, SPOT* spot, int column) {
    if (!spot) return 0;
    spot->sig_dv = 0;
    if (!info || !info->img_info || !zo_image_cache(info)) return 0;
    const IMG_INFO* ii = info->img_info;
    if (ii->width < 1 || ii->height < 1) return 0;
    line = std::clamp(line, 0, ii->height - 1);
    column = std::clamp(column, 0, ii->width - 1);
    const unsigned char* p = tdi_get_line(info->img_cache, line, column);
    if (!p) return 0;
    if (ii->bytes == 2) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        spot->sig_dv = v;
    } else {
        spot->sig_dv = *p;
    }
    tdi_release_line(info->img_cache, line);
    return 1;
}

int zo_spot_make(int y, ZO_INFO* info, SPOT** spot, int x) {
    SLOG("zo_spot_make", SLOG_ENTRY, "(%d, %d)", x, y);
    if (spot) *spot = nullptr;
    if (!info || !spot) return -1;
    if (!zo_image_cache(info)) {
        SLOG("zo_spot_make", SLOG_EXIT, "no image cache, -1");
        return -1;
    }
    SPOT* s = sp_make_spot();
    if (!s) return -1;
    s->x = x;
    s->y = y;
    s->number = ++info->num_spots;
    s->flags = SPOT_ADDED;
    zo_spot_pixel(info, y, s, x);
    zo_colony_cell_background(info, s);
    tq_estimate_size(s, info->img_info, info->img_cache, info->img_int_info);
    if ((info->mw && info->mw->num_points >= 3) || (info->pi && info->pi->num_points >= 3))
        zo_spot_std_values(s, info);
    *spot = s;
    SLOG("zo_spot_make", SLOG_EXIT, "spot %d, sig %d, back %d, %d x %d", s->number, s->sig_dv,
         s->back_dv, s->width, s->height);
    return 0;
}

void zo_spot_give_back(ZO_INFO* info, SPOT* spot) {
    if (!spot) return;
    if (info && spot->number == info->num_spots && info->num_spots > 0) info->num_spots--;
    if (spot->result)
        tq_free_result(&spot->result, info ? info->img_info : nullptr,
                       info ? info->img_cache : nullptr);
    sp_free_spot(spot);
}

SPOT* zo_spot_add(ZO_INFO* info, int x, int y) {
    SLOG("zo_spot_add", SLOG_ENTRY, "(%d, %d)", x, y);
    if (!info) return nullptr;
    zo_busy();
    SPOT* s = nullptr;
    if (zo_spot_make(y, info, &s, x) < 0) {
        zo_unbusy();
        SLOG("zo_spot_add", SLOG_EXIT, "not made, null");
        return nullptr;
    }
    const int r = spb_add_spot(info->spot_bin, s);
    if (r != SPB_DONE) {
        zo_spot_give_back(info, s);
        zo_unbusy();
        if (r == SPB_TAKEN) mh_alert(MH_ALERT_INFO, "%s", zo_msg(ZO_MSG_SPOT_THERE));
        SLOG("zo_spot_add", SLOG_EXIT, "refused by the bin (%d), null", r);
        return nullptr;
    }
    info->img_edited = 1;
    if (info->spot_region_hdr) info->spot_region_hdr->num_spots++;
    if (info->spot_hdr) info->spot_hdr->nrec++;
    zo_unbusy();
    SLOG("zo_spot_add", SLOG_EXIT, "spot %d", s->number);
    return s;
}

SPOT* zo_spot_add_quant(ZO_INFO* info, int x, int y) {
    SPOT* s = zo_spot_add(info, x, y);
    if (!s) return nullptr;
    zo_status_text("%s", zo_msg(ZO_MSG_QUANTIFYING_SPOT));
    s->flags = (s->flags & ~(uint32_t)SPOT_STATE_MASK) | SPOT_STATE_ADDED_QUANT;
    if (tq_quantify_spot(s, info->img_info, info->img_cache, info->img_int_info, 0)) {
        const TQ_RESULT* r = (const TQ_RESULT*)s->result;
        std::memcpy(s->bnd_x, r->img_bnd_x, sizeof s->bnd_x);
        std::memcpy(s->bnd_y, r->img_bnd_y, sizeof s->bnd_y);
    }
    tq_free_result(&s->result, info->img_info, info->img_cache);
    zo_status_clear();
    SLOG("zo_spot_add_quant", SLOG_EXIT, "spot %d, flags 0x%x", s->number, s->flags);
    return s;
}

// ---------------------------------------------------------------------------
// Selecting, deleting, naming

void zo_spot_clear_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_spot_clear_all", SLOG_ENTRY, "selection mode %d", info ? info->selection_mode : -1);
    if (!info) return;
    if (info->selection_mode == ZO_SEL_STANDARDS) {
        for (int which = 0; which < 2; which++)
            if (STDLIST* list = std_list(info, which))
                for (int i = 0; i < list->num_points; i++)
                    list->markers[i].flags &= ~MARKER_SELECTED;
        info->num_sel_spot_stds = 0;
        zo_spot_paint_stds(area, info);
    } else {
        for (SPOT* s : spots_of(info->spot_bin, true)) {
            s->flags2 &= ~SPOT2_SELECTED;
            zo_spot_draw(area, info, s, 0);
        }
        info->num_sel_spots = 0;
    }
    info->curr_spot = nullptr;
}

void zo_spot_select_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_spot_select_all", SLOG_ENTRY, "selection mode %d", info ? info->selection_mode : -1);
    if (!info) return;
    if (info->selection_mode == ZO_SEL_STANDARDS) {
        int n = 0;
        for (int which = 0; which < 2; which++)
            if (STDLIST* list = std_list(info, which))
                for (int i = 0; i < list->num_points; i++, n++)
                    list->markers[i].flags |= MARKER_SELECTED;
        info->num_sel_spot_stds = n;
        zo_spot_paint_stds(area, info);
        SLOG("zo_spot_select_all", SLOG_EXIT, "%d markers", n);
        return;
    }
    int n = 0;
    for (SPOT* s : spots_of(info->spot_bin, false)) {
        n++;
        if (selected(s)) continue;
        s->flags2 |= SPOT2_SELECTED;
        zo_spot_draw(area, info, s, 0);
    }
    info->num_sel_spots = n;
    SLOG("zo_spot_select_all", SLOG_EXIT, "%d spots", n);
}

void zo_spot_delete(ZO_INFO* info) {
    SLOG("zo_spot_delete", SLOG_ENTRY, "selection mode %d", info ? info->selection_mode : -1);
    if (!info) return;
    zo_busy();
    if (info->selection_mode == ZO_SEL_STANDARDS) {
        delete_selected_markers(info);
    } else {
        const int n = delete_selected_spots(info);
        SLOG("zo_spot_delete", SLOG_DETAIL1, "%d spots deleted", n);
    }
    info->img_edited = 1;
    zo_unbusy();
    zo_inval_img("zo_spot_delete");
}

void zo_spot_name(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_spot_name", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    // the name panel runs its own loop, in which the image may be painted
    for (SPOT* s : spots_of(info->spot_bin, true)) {
        info->curr_spot = s;
        draw_as(area, info, s, false);
        char name[ZO_NAME_SIZE];
        static_assert(sizeof name == sizeof s->name);
        std::memcpy(name, s->name, sizeof name);
        name[sizeof name - 1] = 0;
        const bool had_name = name[0] != 0;
        if (zo_name_activate(main_window, zo_msg(ZO_MSG_SPOT_NAME), name)) {
            std::memcpy(s->name, name, sizeof s->name);
            info->img_edited = 1;
            info->show_spot_names = 1;
            if (had_name) zo_inval_img("zo_spot_name, old name exists");
        }
        draw_as(area, info, s, true);
    }
}

// ---------------------------------------------------------------------------
// The annotation check of the strip analysis

void check_cm_objects(const char* caller, const char* what, IH_IMAGE* image) {
    static int s_reported[CHECKED_POSITIONS];
    static int s_count = 0;
    SLOG("check_cm_objects", SLOG_ENTRY, "%s, %s", caller ? caller : "", what ? what : "");
    if (!image) {
        mh_alert(MH_ALERT_INFO, "Ptr NULL during label check");
        return;
    }
    int position = 0;
    for (const CM_OBJ* o = image->cm_obj_list_head; o; o = o->next, position++) {
        if (o->type == 0) continue;
        const bool known =
            std::find(s_reported, s_reported + s_count, position) != s_reported + s_count;
        if (known) continue;
        // the object stays as it is: its shape record is not a text's
        mh_alert(MH_ALERT_INFO, "%2d type is %d", position, o->type);
        if (s_count < CHECKED_POSITIONS)
            s_reported[s_count++] = position;
        else
            SLOG("check_cm_objects", SLOG_WARNING, "position %d not remembered: %d are", position,
                 CHECKED_POSITIONS);
    }
}
