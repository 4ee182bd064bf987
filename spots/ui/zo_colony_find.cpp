// zo_colony_find.cpp - finding the colonies (or embryos) of the plates of a
// colony image again, from the Find panel with its settings or from a
// Tesk run with the preference settings, and repainting the image.
//
// A zebrafish image whose first plate is a destination well ("1001" ..
// "1009") takes the destination-well road: every selected well is found
// with the ini's well settings at unit scale, its decision taken, and the
// embryos of the list transferred into the colony index. Otherwise each
// selected plate is found in list order; the index then holds the last
// plate's colonies. The first find that fails ends the refind with its
// code, the plates found before it keeping their results.

#include "spots/ui/zo_colony_find.h"

#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_image.h"
#include "spots/fish.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_colony_find.h"

namespace {

constexpr int FIRST_WELL = 1001; // the names of the nine destination wells
constexpr int WELLS = 9;

int ini_value(int code) {
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE];
    kx_get_inientry(code, &is_int, &value, text);
    return value;
}

// stop: the end of a refind whose find failed.
int stop(int code) {
    zo_unbusy();
    zo_status_clear();
    SLOG("zo_colony_refind", SLOG_EXIT, "a find failed, %d", code);
    return code;
}

// done: the end of a refind that ran: the image changed and repainted.
int done(ZO_INFO* info, int total) {
    zo_unbusy();
    info->img_edited = 1;
    zo_inval_img("zo_colony_refind");
    zo_redraw_img();
    SLOG("zo_colony_refind", SLOG_EXIT, "%d", total);
    return total;
}

// destination_wells: the refind of the nine wells.
int destination_wells(ZO_INFO* info) {
    const int size = ini_value(INI_ZEBRADWMINIMUMSIZE);
    const int intensity = ini_value(INI_ZEBRADWMINIMUMVALUE);
    const int filter_width = ini_value(INI_ZEBRADWFILTERWIDTH);
    const int min_width = ini_value(INI_ZEBRADWMINIMUMWIDTH);
    SPOT_REGION* slot[WELLS] = {};
    for (SPOT_REGION* r = info->regions->next; r; r = r->next) {
        const int k = zo_colony_name_number(r->name) - FIRST_WELL;
        if ((r->f & COL_PLATE_SELECTED) && k >= 0 && k < WELLS) slot[k] = r;
    }
    int total = 0;
    for (SPOT_REGION* well : slot) {
        if (!well) continue;
        const int r = zo_colony_find(info, well, size, intensity, filter_width, min_width, 0, 1);
        if (r != 0) return stop(r);
        total += well->num_spots;
        fish_filter_dw(well->name, well->num_spots, info->colonies, well);
    }
    const int moved = zo_destwell_fini(info);
    if (moved < 0) {
        SLOG("zo_colony_refind", SLOG_WARNING, "trouble transferring dest well fish, %d", moved);
        return stop(moved);
    }
    return done(info, total);
}

} // namespace

int zo_colony_refind(ZO_INFO* info, int min_size, int min_intensity, int filter_width,
                     int min_width, int bZebra, int gridded) {
    SLOG("zo_colony_refind", SLOG_ENTRY, "%d %d %d %d, zebra %d, gridded %d", min_size,
         min_intensity, filter_width, min_width, bZebra, gridded);
    if (!info) return COL_FIND_FAILED;
    zo_status_text("%s", zo_msg(bZebra ? ZO_MSG_FINDING_EMBRYOS : ZO_MSG_FINDING_COLONIES));
    zo_busy();
    const SPOT_REGION* first = zo_colony_region(info);
    if (bZebra && first && zo_destwell_init(first->name) == 1) return destination_wells(info);
    int total = 0;
    for (SPOT_REGION* r = first ? info->regions->next : nullptr; r; r = r->next) {
        if (!(r->f & COL_PLATE_SELECTED)) continue;
        const int code =
            bZebra ? zo_fish_find(info, min_size, min_intensity, filter_width, min_width, r)
                   : zo_colony_find(info, r, min_size, min_intensity, filter_width, min_width,
                                    gridded, 0);
        if (code != 0) return stop(code);
        total += r->num_spots;
    }
    return done(info, total);
}
