// zo_plate.cpp - the plate commands of colony mode: the plate layout file
// saved and put on an image, the layout panel's file toggle, and the nine
// destination wells of a zebrafish plate made plates.

#include "spots/ui/zo_plate.h"

#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/mh_alert.h"
#include "core/mh_stat.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "core/zo_msg.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/fish.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/plate_layout.h"
#include "spots/td_img.h"
#include "spots/ui/zo_col_define.h"
#include "spots/ui/zo_colony_cmd.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The layout file chosen with the layout panel's toggle: its path and its
// file-name part; empty when none is chosen.
char s_layout_path[ZO_FILE_SIZE];
char s_layout_name[ZO_FILE_SIZE];

constexpr int WELLS = 9;
constexpr int WELL_RADIUS = 55;  // pixels
constexpr int FIRST_WELL = 1001; // the name of well 0

} // namespace

int zo_fish_destination_wells(ZO_INFO* info) {
    SLOG("zo_fish_destination_wells", SLOG_ENTRY, "info %p", (void*)info);
    const bool cache = info && zo_image_cache(info);
    // the reading is over either way: its message would otherwise stay on
    // as if the command were still at work
    mh_status_clear(zo_get_status_line(), 1);
    if (!cache) {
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

// ---------------------------------------------------------------------------
// Plate layout files

int zo_plate_save_layout(ZO_INFO* info) {
    SLOG("zo_plate_save_layout", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return 0;
    // proposed beside the image, named after it
    char folder[ZO_PATH_SIZE] = "", root[ZO_PATH_SIZE] = "", file[ZO_PATH_SIZE] = "";
    if (info->img_path[0]) {
        io_path_dir(info->img_path, folder, sizeof folder);
        io_pathname_root(root, sizeof root, info->img_path);
        io_path_file(root, file, sizeof file);
    }
    const std::string proposed = file[0] ? std::string(file) + "_layout" : std::string();
    zo_busy();
    char path[ZO_PATH_SIZE];
    if (!io_win32_singlefile(path, sizeof path, "Save Plate Layout as CSV...",
                             folder[0] ? folder : nullptr,
                             proposed.empty() ? nullptr : proposed.c_str(),
                             "CSV Files (*.csv);;All Files (*.*)", ".csv", 1, 0)) {
        mh_status_clear(zo_get_status_line(), 1);
        zo_unbusy();
        SLOG("zo_plate_save_layout", SLOG_EXIT, "cancelled, 0");
        return 0;
    }
    // No keeps the file there as it is, as the replace question means
    // everywhere else
    if (ndcore_path_exists(path) &&
        mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), path) != MH_YES) {
        zo_unbusy();
        SLOG("zo_plate_save_layout", SLOG_EXIT, "<%s> kept, 0", path);
        return 0;
    }
    std::vector<PL_PLATE> plates;
    if (info->num_colony_regions > 0 && info->regions) {
        for (const SPOT_REGION* r = info->regions->next; r; r = r->next) {
            PL_PLATE p{};
            p.x = r->x_loc;
            p.y = r->y_loc;
            p.radius = r->radius;
            ndcore_strlcpy(p.name, r->name, sizeof p.name);
            plates.push_back(p);
        }
    }
    // the old layout is replaced only by a whole new one
    const int written = pl_layout_write(path, plates.data(), (int)plates.size());
    mh_status_clear(zo_get_status_line(), 1);
    zo_unbusy();
    if (!written) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        SLOG("zo_plate_save_layout", SLOG_EXIT, "<%s> not written, 0", path);
        return 0;
    }
    SLOG("zo_plate_save_layout", SLOG_EXIT, "%zu plates to <%s>, 1", plates.size(), path);
    return 1;
}

void zo_plate_load_layout(ZO_INFO* info) {
    SLOG("zo_plate_load_layout", SLOG_ENTRY, "<%s>", s_layout_path);
    if (!info) return;
    std::vector<PL_PLATE> plates;
    PL_READ read{};
    // a file that gives no plate, or fewer than it holds, is said: the
    // plates that could be read are put, never more nor silently fewer
    if (!pl_layout_read(s_layout_path, &plates, &read) || plates.empty()) {
        mh_alert(MH_ALERT_ERROR, "The plate layout file \"%s\" cannot be used: it holds no plate.",
                 s_layout_path);
        SLOG("zo_plate_load_layout", SLOG_EXIT, "no plate read, FALSE");
        return;
    }
    const int held = std::max(read.stated, (int)plates.size() + read.bad);
    if ((int)plates.size() < held)
        mh_alert(MH_ALERT_ERROR,
                 "Only %d of the %d plates of the plate layout file \"%s\" could be read; "
                 "those are put on the image.",
                 (int)plates.size(), held, s_layout_path);
    for (const PL_PLATE& p : plates) {
        SPOT_REGION* plate = zo_colony_add_region(info);
        if (!plate) {
            SLOG("zo_plate_load_layout", SLOG_EXIT, "plate not made, FALSE");
            return;
        }
        plate->x_loc = p.x;
        plate->y_loc = p.y;
        plate->radius = p.radius;
        ndcore_strlcpy(plate->name, p.name, sizeof plate->name);
    }
    zo_colony_sort_regions(info);
    info->img_edited = 1;
    zo_redraw_img();
    zo_inval_img("zo_plate_load_layout");
    zo_col_define_hint(info);
    SLOG("zo_plate_load_layout", SLOG_EXIT, "%zu plates, TRUE", plates.size());
}

void zo_plate_layout_filename(char* buffer, size_t size) {
    if (buffer && size > 0) ndcore_strlcpy(buffer, s_layout_path, size);
}

int S_col_info_FileNfy(ND_WIDGET toggle, int message) {
    const int r = ndtkit_button_default(toggle, message);
    if (message != NDMSG_ACTIVATE) return r;
    if (ndtkit_toggle_get(toggle)) {
        char path[ZO_FILE_SIZE];
        if (io_win32_singlefile(path, sizeof path, "Select a Plate Layout...", nullptr, nullptr,
                                "Plate Layouts (*.csv);;All Files (*.*)", ".csv", 1, 1)) {
            ndcore_strlcpy(s_layout_path, path, sizeof s_layout_path);
            io_path_file(path, s_layout_name, sizeof s_layout_name);
            // a check only: the file is read again when the plates are made
            ND_FILE* f = FILE_New(path);
            const bool readable = f && FILE_TryOpen(f, ND_READ, ND_LINES);
            ndcore_file_free(f);
            if (readable) {
                const std::string label =
                    std::string(zo_msg(ZO_MSG_LAYOUT_FILE)) + ": " + s_layout_name;
                ndtkit_button_set_text(toggle, label.c_str());
                SLOG("S_col_info_FileNfy", SLOG_DETAIL4, "<%s>", s_layout_path);
                return r;
            }
            mh_alert(MH_ALERT_ERROR, zo_msg(ZO_MSG_LAYOUT_UNREADABLE), s_layout_name);
        }
    }
    // switched off, cancelled or unreadable: no file
    s_layout_path[0] = 0;
    s_layout_name[0] = 0;
    ndtkit_toggle_set(toggle, 0);
    ndtkit_button_set_text(toggle, zo_msg(ZO_MSG_STD_SET));
    return r;
}
