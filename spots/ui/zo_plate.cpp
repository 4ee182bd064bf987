// zo_plate.cpp - the plate commands of colony mode that are built: the nine
// destination wells of a zebrafish plate made plates.

#include "spots/ui/zo_plate.h"

#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_image.h"
#include "spots/fish.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/td_img.h"

#include <cstdio>

namespace {

constexpr int WELLS = 9;
constexpr int WELL_RADIUS = 55;  // pixels
constexpr int FIRST_WELL = 1001; // the name of well 0

} // namespace

int zo_fish_destination_wells(ZO_INFO* info) {
    SLOG("zo_fish_destination_wells", SLOG_ENTRY, "info %p", (void*)info);
    if (!info || !zo_image_cache(info)) {
        SLOG("zo_fish_destination_wells", SLOG_EXIT, "tdi_init fails (%d), FALSE", TDI_READ_FAILED);
        return 0;
    }
    int32_t x[WELLS] = {}, y[WELLS] = {}, decision[WELLS] = {};
    if (!fish_destination_wells(info->img_info, info->img_cache, x, y, decision)) {
        SLOG("zo_fish_destination_wells", SLOG_EXIT, "no wells, FALSE");
        return 0;
    }
    // each well goes in front, so the list starts with the last well
    for (int i = 0; i < WELLS; i++) {
        SPOT_REGION* well = zo_colony_add_region(info);
        if (!well) {
            SLOG("zo_fish_destination_wells", SLOG_EXIT, "well %d not made, FALSE", i);
            return 0;
        }
        well->x_loc = x[i];
        well->y_loc = y[i];
        well->radius = WELL_RADIUS;
        well->region_number = i + 1;
        well->f = (well->f & ~COL_PLATE_SELECTED) | ((uint32_t)decision[i] & COL_PLATE_SELECTED);
        std::snprintf(well->name, sizeof well->name, "%d", FIRST_WELL + i);
    }
    info->img_edited = 1;
    zo_inval_img("zo_fish_destination_wells");
    SLOG("zo_fish_destination_wells", SLOG_EXIT, "TRUE");
    return 1;
}
