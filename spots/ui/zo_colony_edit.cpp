// zo_colony_edit.cpp - colony mode under the mouse and its object
// commands: selecting plates or colonies, adding and deleting colonies by
// hand, deleting plates, and naming plates and colonies.
//
// A click acts on one plate at a time in objects selection: the nearest
// plate holding the point (or, for selecting and deleting, the nearest
// plate when none holds it). Over overlapping plates every plate holding
// the point is the same colony index, so acting once per plate would toggle,
// add or delete twice. A deleted colony lowers the count of the plate its
// centre lies in, whichever plate the command started from. GUI thread only.

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "display/ih_drw.h"
#include "display/ui/zo_paint.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/name.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_colony_find.h"
#include "spots/plate_grid.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/ui/zo_col_define.h"
#include "spots/ui/zo_colony_cmd.h"
#include "spots/ui/zo_colony_mouse.h"
#include "spots/ui/zo_plate.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The farthest a second-button click may lie from a colony it deletes.
constexpr int DELETE_REACH = 2;

// PlatesAt: the plates of a click, nearest centre first (sp_xyinregions);
// inside: how many hold the point.
struct PlatesAt {
    SPOT_REGION** list = nullptr;
    int inside = 0, total = 0;
    PlatesAt(ZO_INFO* info, int x, int y) {
        if (!info->regions || info->num_colony_regions <= 0) return;
        inside = sp_xyinregions(x, y, info->regions, &list);
        if (inside < 0 || !list) {
            inside = 0;
            list = nullptr;
            return;
        }
        total = info->num_colony_regions;
    }
    ~PlatesAt() { kx_free(list); }
    PlatesAt(const PlatesAt&) = delete;
    PlatesAt& operator=(const PlatesAt&) = delete;
    // first: the nearest plate holding the point; with nearest_else the
    // nearest plate when none holds it; else null
    SPOT_REGION* first(bool nearest_else) const {
        if (!list) return nullptr;
        if (inside > 0) return list[0];
        return nearest_else && total > 0 ? list[0] : nullptr;
    }
};

bool plates_mode(const ZO_INFO* info) {
    return info->selection_mode == ZO_SEL_PLATES;
}

SPOT* nearest_colony(ZO_INFO* info, int x, int y) {
    SPOT* s = nullptr;
    if (!info->colonies || spb_nearest_spot(info->colonies, &s, x, y, nullptr) != SPB_DONE)
        return nullptr;
    return s;
}

void draw_plate(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* r) {
    zo_draw_single_region(area, info, r,
                          (r->f & COL_PLATE_SELECTED) ? info->color_curr : info->color_region);
}

// select_plates: state 0, plates selection.
void select_plates(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    PlatesAt at(info, x, y);
    if (at.inside <= 0) return;
    if (!shift) {
        for (SPOT_REGION* r = info->regions->next; r; r = r->next) {
            r->f &= ~COL_PLATE_SELECTED;
            draw_plate(area, info, r);
        }
        info->num_sel_regions = 0;
    }
    for (int i = 0; i < at.inside; i++) {
        SPOT_REGION* r = at.list[i];
        if (shift && (r->f & COL_PLATE_SELECTED)) {
            r->f &= ~COL_PLATE_SELECTED;
            info->num_sel_regions = std::max(info->num_sel_regions - 1, 0);
        } else if (!(r->f & COL_PLATE_SELECTED)) {
            r->f |= COL_PLATE_SELECTED;
            info->num_sel_regions = std::min(info->num_sel_regions + 1, info->num_colony_regions);
        }
        draw_plate(area, info, r);
    }
}

// select_colony: state 0, objects selection.
void select_colony(ND_WIDGET area, ZO_INFO* info, int x, int y, int shift) {
    if (colony_regions_find_done(info) < 1) return;
    PlatesAt at(info, x, y);
    SPOT_REGION* plate = at.first(true);
    SPOT* s = plate ? nearest_colony(info, x, y) : nullptr;
    if (!s) return;
    if (!shift) {
        zo_colony_clear_region(area, info, plate);
        s->flags2 |= FILT_SELECTED;
        plate->num_sel_spots = 1;
    } else if (s->flags2 & FILT_SELECTED) {
        s->flags2 &= ~FILT_SELECTED;
        plate->num_sel_spots = std::max(plate->num_sel_spots - 1, 0);
    } else {
        s->flags2 |= FILT_SELECTED;
        plate->num_sel_spots++;
    }
    zo_colony_draw(area, info, s, 0, "zo_colony_mouseclick select");
}

// add_colony: states 10 and 17: a colony added in the nearest plate
// holding the point.
void add_colony(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    PlatesAt at(info, x, y);
    SPOT_REGION* plate = at.first(false);
    if (!plate) return;
    SPOT* s = zo_colony_add_at(info, x, y, plate);
    if (!s) return;
    s->flags2 |= FILT_SELECTED;
    zo_colony_draw(area, info, s, 0, "zo_colony_mouseclick add");
    s->flags2 &= ~FILT_SELECTED;
    // the plate's count went up: the total shown goes with it
    zo_colony_count_text();
}

// delete_colony: state 17, a button other than the first: the colony
// within reach of the point goes.
void delete_colony(ND_WIDGET area, ZO_INFO* info, int x, int y) {
    PlatesAt at(info, x, y);
    SPOT_REGION* plate = at.first(true);
    SPOT* s = plate ? nearest_colony(info, x, y) : nullptr;
    if (!s || mt_distance(x, y, s->x, s->y) > DELETE_REACH) return;
    zo_colony_clear_region(area, info, plate);
    s->flags2 |= FILT_SELECTED;
    zo_colony_delete(info, plate, "zo_colony_mouseclick delete");
}

} // namespace

void zo_colony_mouseclick(ND_WIDGET area, ND_WIDGET readout, ND_POINT* point, ZO_INFO* info,
                          int shift) {
    const int state = zo_get_state();
    SLOG("zo_colony_mouseclick", SLOG_ENTRY, "state %d at (%d, %d) shift %d", state,
         point ? point->x : -1, point ? point->y : -1, shift);
    if (!info || !point) return;
    const int x = point->x, y = point->y;
    switch (state) {
    case SELECTING:
        if (plates_mode(info))
            select_plates(area, info, x, y, shift);
        else if (info->selection_mode == ZO_SEL_OBJECTS)
            select_colony(area, info, x, y, shift);
        break;
    case ADDING:
        add_colony(area, info, x, y);
        break;
    case EDITING:
        if (ndvgm_event_button() <= 1)
            add_colony(area, info, x, y);
        else
            delete_colony(area, info, x, y);
        break;
    case DEFINING_REGION:
    case ADDING_PLATES:
    case DEFINING_PLATE_BLOCK:
        zo_col_define_click(area, readout, point, info, shift);
        break;
    default:
        break;
    }
}

void zo_colony_doubleclick(ZO_INFO* info, int shift) {
    const int state = zo_get_state();
    SLOG("zo_colony_doubleclick", SLOG_ENTRY, "state %d shift %d", state, shift);
    if (!info || !shift) return;
    if (state == REGION_DEFINED) {
        for (int32_t& p : info->drag_points)
            p = -1;
        zo_set_state(DEFINING_REGION);
    } else if (state == DEFINING_PLATE_BLOCK || state == ADDING_PLATES) {
        zo_inval_img("zo_colony_doubleclick");
    }
}

void zo_colony_clear_region(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* plate) {
    if (!info) return;
    if (plates_mode(info)) {
        if (!plate) return;
        plate->f &= ~COL_PLATE_SELECTED;
        draw_plate(area, info, plate);
        info->num_sel_regions = std::max(info->num_sel_regions - 1, 0);
        return;
    }
    zo_colony_clear_all(area, info);
    if (plate) plate->num_sel_spots = 0;
}

void zo_colony_select_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_colony_select_all", SLOG_ENTRY, "selection %d", info ? info->selection_mode : -1);
    if (!info) return;
    if (plates_mode(info)) {
        int n = 0;
        if (info->regions)
            for (SPOT_REGION* r = info->regions->next; r; r = r->next, n++)
                r->f |= COL_PLATE_SELECTED;
        info->num_sel_regions = n;
    } else if (info->colonies) {
        void* cursor = nullptr;
        SPOT* head = nullptr;
        while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
            for (SPOT* s = head; s; s = s->next) {
                if (s->flags2 & FILT_SELECTED) continue;
                s->flags2 |= FILT_SELECTED;
                zo_colony_draw(area, info, s, 0, "zo_colony_select_all");
            }
        // each plate counts the colonies it holds as selected
        if (info->regions)
            for (SPOT_REGION* r = info->regions->next; r; r = r->next)
                r->num_sel_spots = r->num_spots;
    }
    zo_inval_img("zo_colony_select_all");
}

void zo_colony_clear_all(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_colony_clear_all", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->colonies) return;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            if (!(s->flags2 & FILT_SELECTED)) continue;
            s->flags2 &= ~FILT_SELECTED;
            zo_colony_draw(area, info, s, 0, "zo_colony_clear_all");
        }
    if (info->regions)
        for (SPOT_REGION* r = info->regions->next; r; r = r->next)
            r->num_sel_spots = 0;
}

void zo_colony_delete(ZO_INFO* info, SPOT_REGION* plate, const char* reason) {
    SLOG("zo_colony_delete", SLOG_ENTRY, "<%s>", reason ? reason : "");
    if (!info) return;
    zo_busy();
    zo_colony_remove_selected(info);
    if (plate) plate->num_sel_spots = 0;
    info->img_edited = 1;
    zo_unbusy();
    zo_inval_img("zo_colony_delete");
}

void zo_colony_do_delete(ZO_INFO* info) {
    SLOG("zo_colony_do_delete", SLOG_ENTRY, "selection %d", info ? info->selection_mode : -1);
    if (!info) return;
    zo_busy();
    if (plates_mode(info)) {
        zo_colony_remove_selected_plates(info);
    } else {
        zo_colony_remove_selected(info);
        if (info->regions)
            for (SPOT_REGION* r = info->regions->next; r; r = r->next)
                r->num_sel_spots = 0;
        info->img_edited = 1;
    }
    zo_unbusy();
    zo_inval_img("zo_colony_do_delete");
}

void zo_name_plate(ND_WIDGET window, ND_WIDGET area, ZO_INFO* info, int bDestinationWell) {
    SLOG("zo_name_plate", SLOG_ENTRY, "well %d", bDestinationWell);
    if (!info || !info->regions || info->num_colony_regions <= 0) return;
    SPOT_REGION* plate = info->regions->next;
    while (plate && !(plate->f & COL_PLATE_SELECTED))
        plate = plate->next;
    if (!plate) return;
    char name[ZO_NAME_SIZE] = "";
    ndcore_strlcpy(name, plate->name, sizeof name);
    const bool had_name = plate->name[0] != 0;
    if (!zo_name_activate(window, zo_msg(ZO_MSG_PLATE_NAME), name)) return;
    if (had_name) zo_draw_single_region(area, info, plate, DRAW_XOR); // the old name off
    ndcore_strlcpy(plate->name, name, sizeof plate->name);
    const int preset = pg_preset_index(name);
    if (preset >= 0) {
        int k = 0;
        for (SPOT_REGION* r = info->regions->next; r; r = r->next, k++)
            std::snprintf(r->name, sizeof r->name, "%" PRId64, pg_preset_number(preset, k));
    }
    draw_plate(area, info, plate);
    info->img_edited = 1;
    zo_inval_img("zo_name_plate");
    SLOG("zo_name_plate", SLOG_EXIT, "<%s>, preset %d", name, preset);
}

void zo_name_colony(ND_WIDGET main_window, ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_name_colony", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !info->colonies) return;
    // collected first: the name panel runs its own event loop, and the
    // image may be repainted while it is open
    std::vector<SPOT*> chosen;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (s->flags2 & FILT_SELECTED) chosen.push_back(s);
    for (SPOT* s : chosen) {
        s->flags2 &= ~FILT_SELECTED;
        zo_colony_draw(area, info, s, 0, "zo_name_colony");
        s->flags2 |= FILT_SELECTED;
        char name[ZO_NAME_SIZE] = "";
        ndcore_strlcpy(name, s->name, std::min(sizeof name, sizeof s->name));
        const bool had_name = s->name[0] != 0;
        if (zo_name_activate(main_window, zo_msg(ZO_MSG_COLONY_NAME), name)) {
            ndcore_strlcpy(s->name, name, sizeof s->name);
            info->img_edited = 1;
            info->show_colony_names = 1;
            if (had_name) zo_inval_img("zo_name_colony");
        }
        zo_colony_draw(area, info, s, 0, "zo_name_colony");
    }
    SLOG("zo_name_colony", SLOG_EXIT, "%zu colonies", chosen.size());
}
