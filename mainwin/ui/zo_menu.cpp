// zo_menu.cpp - keeps the main window's menus truthful.
//
// The menu bar comes whole from the resource file. zo_menu_config runs once
// per main window: it removes what the installation does not offer (the
// batch-result items of other modes, and in an ELISA installation without
// the developer switch the Edit and Image entries and the analysis and
// report items the strips never use), attaches an updater to every
// pull-down and submenu, and assigns the shortcuts. Each updater runs just
// before its pull-down opens (message 158) and enables, checks and
// relabels the items from the information record at that moment; a few
// removals wait for the first opening and happen once (done-flags below).
//
// The dispatcher checks every command again (zo_cmd), so a menu that is
// wrong can never run a command in the wrong state; what the menus decide
// is only what the user is offered.
//
// Entries of the menu bar are addressed by their resource position (1 File,
// 2 Edit, 3 Image, 4 Analysis, 5 View, 6 Report, 7 Help, 9 batch results);
// items and submenus by their command ids. Removals go by id, except the
// Report pull-down's leading items, which go by count and stop at its end.

#include "mainwin/ui/zo_menu.h"

#include "acquisition/p11_dev.h"
#include "acquisition/tik_kit.h"
#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "core/ui_lang.h"
#include "core/zo_argv.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_main.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "mainwin/ui/zo_svc.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/info/zo_colony.h"
#include "spots/sp_bin.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

// Menu-bar entries by resource position.
enum {
    MENU_FILE = 1,
    MENU_EDIT = 2,
    MENU_IMAGE = 3,
    MENU_ANALYSIS = 4,
    MENU_VIEW = 5,
    MENU_REPORT = 6,
    MENU_HELP = 7,
    MENU_TESK = 9,
};

// Leading Report items an ELISA installation without the developer switch
// drops: more than the pull-down holds, so it ends empty.
constexpr int REPORT_ITEMS_DROPPED = 10;

// The analysis items an ELISA installation without the developer switch
// drops when the menus are configured: the mode and selection submenus,
// adding, deleting, modifying standards, filtering and normalising.
const std::initializer_list<int> kAnalysisDroppedLean = {131, 132, 136, 137, 138, 1370, 139};
// The analysis items every ELISA installation drops at the first opening:
// lanes and plates, editing filtered objects and the zebrafish submenu.
const std::initializer_list<int> kAnalysisDroppedElisa = {135, 2014, 2170};

using UPDATER = void (*)(ND_MENU menu, ZO_INFO* info);

// Once-per-window state: the done-flags of the removals made at a first
// opening, the cascade labels taken at their pull-down's first opening,
// and the updater of each pull-down handle.
struct MENU_STATE {
    int file_elisa_done;
    int acquire_done;
    int combine_done;
    int analysis_done;
    int objects_done;
    int lanes_done;
    std::vector<std::pair<int, std::string>> labels; // cascade id, label
    std::vector<std::pair<ND_MENU, UPDATER>> updaters;
};

MENU_STATE& state() {
    static MENU_STATE s;
    return s;
}

int image_loaded(const ZO_INFO* info) {
    return info->img_ptr && info->img_ptr->icon;
}

void enable(ND_MENU menu, int id, bool on) {
    ndvgm_menu_enable(menu, id, on ? 1 : 0);
}

void relabel(ND_MENU menu, int id, const char* label) {
    if (ndvgm_menu_goto_id(menu, id)) ndvgm_menu_set_label(menu, label);
}

// Deletes the items of menu with these ids (those it holds).
void delete_ids(ND_MENU menu, std::initializer_list<int> ids) {
    for (int id : ids)
        if (ndvgm_menu_goto_id(menu, id)) ndvgm_menu_delete(menu);
}

// The label of cascade item id: taken the first time, set again later, so
// that what the item shows never changes by enabling it.
void keep_label(ND_MENU menu, int id) {
    if (!ndvgm_menu_goto_id(menu, id)) return;
    for (auto& [kept, label] : state().labels)
        if (kept == id) {
            ndvgm_menu_set_label(menu, label.c_str());
            return;
        }
    char text[256];
    ndvgm_menu_get_label(menu, text, sizeof text);
    state().labels.push_back({id, text});
}

// The label the resource gives item id of menu, taken the first time it is
// asked for (before any relabelling), "" when the menu has no such item.
std::string resource_label(ND_MENU menu, int id) {
    for (const auto& [kept, label] : state().labels)
        if (kept == id) return label;
    if (!ndvgm_menu_goto_id(menu, id)) return "";
    char text[256];
    ndvgm_menu_get_label(menu, text, sizeof text);
    state().labels.push_back({id, text});
    return text;
}

// The submenu carried by item id of menu, or null.
ND_MENU submenu(ND_MENU menu, int id) {
    return menu && ndvgm_menu_goto_id(menu, id) ? ndvgm_menu_submenu(menu) : nullptr;
}

void attach(ND_MENU menu, UPDATER updater, ND_MENU_CALLBACK callback = zo_menu_update_nfy) {
    if (!menu) return;
    ndvgm_menu_set_callback(menu, callback);
    state().updaters.push_back({menu, updater});
}

void attach_sub(ND_MENU menu, int id, UPDATER updater) {
    attach(submenu(menu, id), updater);
}

int blot_grid_ready(const ZO_INFO* info) {
    return info->define_grid_done && info->blot_hdr && info->blot_grid;
}

// Any of the blot header's three normalisation references is set.
int blot_norm_set(const ZO_INFO* info) {
    const BLOT_HDR* h = info->blot_hdr;
    return h && (h->sel_norm_idx != -1 || h->norm_row_idx != -1 || h->norm_col_idx != -1);
}

// Some cell of the blot grid was deleted by the user.
int blot_cell_deleted(const ZO_INFO* info) {
    const BLOT_HDR* h = info->blot_hdr;
    if (!h || !info->blot_grid || h->num_rows <= 0 || h->num_cols <= 0) return 0;
    const long n = (long)h->num_rows * h->num_cols;
    for (long i = 0; i < n; i++)
        if (info->blot_grid[i].flags & CELL_DELETED) return 1;
    return 0;
}

// The first selected band of the band list, or null.
const SPOT* selected_band(const ZO_INFO* info) {
    for (const SPOT* b = info->bands ? info->bands->next : nullptr; b; b = b->next)
        if (b->flags2 & SPOT2_SELECTED) return b;
    return nullptr;
}

// The first selected spot of the 2-D spot bins, or null.
const SPOT* selected_spot(const ZO_INFO* info) {
    if (!info->spot_bin) return nullptr;
    void* cursor = nullptr;
    SPOT* chain = nullptr;
    const SPOT* found = nullptr;
    // the walk is finished even after a find, so that its cursor is released
    while (spb_next_bin(info->spot_bin, &chain, &cursor) == 1)
        for (const SPOT* s = chain; s && !found; s = s->next)
            if (s->flags2 & SPOT2_SELECTED) found = s;
    return found;
}

// The analysis mode has results to report.
int mode_has_results(const ZO_INFO* info) {
    switch (info->analysis_mode) {
    case ZO_BANDS:
        return info->find_bands_done != 0;
    case ZO_SPOTS:
        return info->find_spots_done != 0;
    case ZO_COLONIES:
        return colony_regions_find_done(info) > 0;
    case ZO_BLOTS:
        return info->define_grid_done != 0;
    }
    return 0;
}

// The analysis mode's objects are selected.
int mode_has_selection(const ZO_INFO* info) {
    switch (info->analysis_mode) {
    case ZO_BANDS:
        return info->num_sel_bands > 0;
    case ZO_SPOTS:
        return info->num_sel_spots > 0;
    case ZO_COLONIES:
        return num_colonies_selected(info) > 0;
    case ZO_BLOTS:
        return info->num_sel_cells > 0;
    }
    return 0;
}

// A label of four, chosen by the analysis mode (bands, spots, colonies,
// blots).
const char* by_mode(const ZO_INFO* info, const char* bands, const char* spots, const char* colonies,
                    const char* blots) {
    switch (info->analysis_mode) {
    case ZO_SPOTS:
        return spots;
    case ZO_COLONIES:
        return colonies;
    case ZO_BLOTS:
        return blots;
    default:
        return bands;
    }
}

void das_panel_show(bool on) {
    if (!S_daspanel_ptr) return;
    if (on)
        ndvgm_show(S_daspanel_ptr);
    else
        ndvgm_hide(S_daspanel_ptr);
}

// The DAS panel follows a batch-result item of the strip plans; a run that
// goes on keeps it whatever state its steps leave the window in, since its
// buttons are the run's only way on and its only Stop.
void das_panel_follow(bool enabled) {
    if (!enabled && S_tesk_mode != TESK_MODE_NONE) return;
    das_panel_show((g_bElisa || g_bNSF) && enabled);
}

} // namespace

// ---------------------------------------------------------------------------
// Batch results

void zo_menu_teskresult_menu(ND_MENU menu, ZO_INFO* info) {
    const int ok = zo_in_ok_mode();
    const int sm = g_SingleMode;
    const int mode = info->analysis_mode;
    if (sm == SM_COLONY) {
        static const char* const keys[4] = {"F7!", "F8!", "F9!", ""};
        for (int i = 0; i < 4; i++) {
            const TESK_PLAN& plan = info->tesk_plans[i];
            const int id = 10 + i;
            // an item always names its plan: a plan without a menu name
            // keeps the resource's label rather than the key text alone
            const std::string own = resource_label(menu, id);
            if (!plan.bInUse) {
                enable(menu, id, false);
                if (id == 12) das_panel_show(false);
                continue;
            }
            std::string label = own;
            if (plan.stdset_name2[0]) {
                label = plan.stdset_name2;
                if (keys[i][0]) label = label + ' ' + keys[i];
            }
            relabel(menu, id, label.c_str());
            const bool on = ok && zo_tesk_plan_ready(id, info);
            enable(menu, id, on);
            if ((id == 11 || id == 12) && (g_bElisa || g_bNSF) && on) das_panel_show(true);
        }
        // the colony plan is switched on in the options panel, which a new
        // user would not look for
        if (!info->tesk_plans[3].bInUse)
            zo_status_text("The colony plan is not in use: tick \"In use\" in View > "
                           "Options... to run it.");
    } else if (!((g_bElisa && sm == SM_BLOT) || (g_bNSF && sm == SM_2D))) {
        for (int id = 10; id <= 13; id++)
            enable(menu, id, false);
    }
    if (sm == SM_1D || sm == SM_ALL)
        enable(menu, 10, ok && mode == ZO_BANDS && zo_tesk_plan_ready(10, info));
    if (sm == SM_2D || sm == SM_ALL) {
        const bool on = ok && mode == ZO_SPOTS && zo_tesk_plan_ready(11, info);
        enable(menu, 11, on);
        das_panel_follow(on);
    }
    if (sm == SM_BLOT || sm == SM_ALL) {
        const bool on = ok && mode == ZO_BLOTS;
        enable(menu, 12, on);
        das_panel_follow(on);
    }
    if (sm == SM_ALL) enable(menu, 13, ok && mode == ZO_COLONIES && zo_tesk_plan_ready(13, info));
}

// ---------------------------------------------------------------------------
// File

void zo_menu_file_menu(ND_MENU menu, ZO_INFO* info) {
    const int ok = zo_in_ok_mode();
    const int ready = ok && image_loaded(info);
    enable(menu, 101, ok);
    keep_label(menu, 102);
    enable(menu, 102, ok);
    enable(menu, 103, ready);
    const int changed = info->img_edited || (info->img_ptr && info->img_ptr->cm_changed);
    enable(menu, 104, ready && changed);
    enable(menu, 105, ready);
    keep_label(menu, 106);
    enable(menu, 106, ok);
    // decided on every opening: a first opening while a panel is up must
    // not leave Page Setup off for the rest of the run
    enable(menu, 115, ok);
    const int printable = !g_bElisa || (info->blot_hdr && (info->blot_hdr->f & BLOT_COMPOSITE));
    enable(menu, 107, ready && printable);
    if (g_bElisa) {
        if (!state().file_elisa_done) {
            delete_ids(menu, {119, 120, 108});
            state().file_elisa_done = 1;
        }
    } else {
        enable(menu, 119, ready);
        // only an entry the installation wrote names the printer kind
        int is_int = 0, value = 0;
        char printer[KX_INI_TEXT_SIZE] = "";
        const int written = kx_get_inientry(INI_PHOTOPRINTER, &is_int, &value, printer) == 1;
        const char* label = !written                        ? nullptr
                            : !strcasecmp(printer, "sheet") ? "Print P&hoto"
                            : !strcasecmp(printer, "roll")  ? "Print &Video"
                                                            : nullptr;
        if (label) {
            relabel(menu, 120, label);
            ndvgm_menu_set_visible(menu, 120, 1);
            enable(menu, 120, ready);
        } else {
            ndvgm_menu_set_visible(menu, 120, 0);
        }
        enable(menu, 108, ready);
    }
    enable(menu, 109, ready);
    relabel(menu, 110, "E&xit");
    enable(menu, 110, true);
}

void zo_menu_file_import_menu(ND_MENU menu, ZO_INFO*) {
    const int ok = zo_in_ok_mode();
    for (int id : {1001, 1003, 1004})
        enable(menu, id, ok);
}

void zo_menu_file_acquire_menu(ND_MENU menu, ZO_INFO*) {
    if (!state().acquire_done) {
        // the scanner and camera items name the configured device, or go
        static const struct {
            int id, kind;
            const char* format;
        } kDevices[] = {{1013, P11_SCANNER, "%s Scanner..."}, {1014, P11_CAMERA, "%s Camera..."}};
        for (const auto& d : kDevices) {
            if (!ndvgm_menu_goto_id(menu, d.id)) continue;
            if (p11DevInfoGetCount(d.kind) == 0) {
                ndvgm_menu_delete(menu);
                continue;
            }
            char name[KX_INI_TEXT_SIZE] = "", label[KX_INI_TEXT_SIZE + 16];
            p11DevInfoGetShortName(d.kind, name, sizeof name);
            std::snprintf(label, sizeof label, d.format, name);
            ndvgm_menu_set_label(menu, label);
        }
        state().acquire_done = 1;
    }
    enable(menu, 1011, true);
    enable(menu, 1012, tik_source_selected() != 0);
}

// ---------------------------------------------------------------------------
// Edit

void zo_menu_edit_menu(ND_MENU menu, ZO_INFO* info) {
    const int ok = zo_in_ok_mode();
    const int sel = info->selection_mode;
    int any = 0, selected = 0;
    switch (info->analysis_mode) {
    case ZO_BANDS:
        any = info->find_bands_done;
        selected = sel == ZO_SEL_OBJECTS     ? info->num_sel_bands
                   : sel == ZO_SEL_STANDARDS ? info->num_sel_band_stds
                   : sel == ZO_SEL_LANES     ? info->num_sel_lanes
                                             : 0;
        break;
    case ZO_SPOTS:
        any = info->find_spots_done;
        selected = sel == ZO_SEL_OBJECTS     ? info->num_sel_spots
                   : sel == ZO_SEL_STANDARDS ? info->num_sel_spot_stds
                                             : 0;
        break;
    case ZO_BLOTS:
        any = info->define_grid_done;
        selected = sel == ZO_SEL_OBJECTS     ? info->num_sel_cells
                   : sel == ZO_SEL_STANDARDS ? info->num_sel_blot_stds
                                             : 0;
        break;
    case ZO_COLONIES:
        any = sel == ZO_SEL_OBJECTS  ? colony_regions_find_done(info) > 0
              : sel == ZO_SEL_PLATES ? info->num_colony_regions > 0
                                     : 0;
        selected = sel == ZO_SEL_OBJECTS  ? num_colonies_selected(info)
                   : sel == ZO_SEL_PLATES ? info->num_sel_regions
                                          : 0;
        break;
    }
    enable(menu, 112, ok && any);
    enable(menu, 113, ok && selected > 0);
    enable(menu, 114, ok);
}

// ---------------------------------------------------------------------------
// Image

void zo_menu_image_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    keep_label(menu, 121);
    keep_label(menu, 122);
    keep_label(menu, 1128);
    for (int id : {121, 122, 123, 124, 125, 126, 1128, 127, 1127, 140, 129, 130})
        enable(menu, id, ready);
    enable(menu, 128, true);
}

void zo_menu_rotate_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    enable(menu, 1031, ready);
    enable(menu, 1032, ready);
}

void zo_menu_flip_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    enable(menu, 1041, ready);
    enable(menu, 1042, ready);
}

void zo_menu_combine_pixels_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    if (!state().combine_done) {
        // only the averages are offered: the two items after them go
        if (ndvgm_menu_goto_id(menu, 1130))
            for (int i = 0; i < 2 && ndvgm_menu_next(menu); i++)
                ndvgm_menu_delete(menu);
        state().combine_done = 1;
    }
    enable(menu, 1129, ready);
    enable(menu, 1130, ready);
}

// ---------------------------------------------------------------------------
// Analysis

// Labels and enabling of Add (136) and Delete (137) by analysis and
// selection mode; a null label leaves the item's label as it is.
static void add_delete_items(ND_MENU menu, ZO_INFO* info, int ready) {
    const int sel = info->selection_mode;
    const char *add = nullptr, *del = nullptr;
    bool add_on = false, del_on = false;
    switch (info->analysis_mode) {
    case ZO_BANDS:
        if (sel == ZO_SEL_OBJECTS) {
            add = "&Add Bands...", del = "&Delete Bands";
            add_on = info->find_bands_done, del_on = info->num_sel_bands > 0;
        } else if (sel == ZO_SEL_STANDARDS) {
            add = "&Add Standards...", del = "&Delete Standards";
            add_on = info->find_bands_done;
            del_on = info->num_sel_band_stds > 0 || info->num_sel_band_lines > 0;
        } else if (sel == ZO_SEL_LANES) {
            add = "&Add", del = "&Delete Lanes";
            del_on = info->num_sel_lanes > 0;
        }
        break;
    case ZO_SPOTS:
        if (sel == ZO_SEL_OBJECTS) {
            add = "&Add Spots...", del = "&Delete Spots";
            add_on = info->find_spots_done, del_on = info->num_sel_spots > 0;
        } else if (sel == ZO_SEL_STANDARDS) {
            add = "&Add Standards...", del = "&Delete Standards";
            add_on = info->find_spots_done, del_on = info->num_sel_spot_stds > 0;
        } else if (sel == ZO_SEL_LANES) {
            add = "&Add", del = "&Delete Lanes";
            add_on = info->find_spots_done;
        }
        break;
    case ZO_BLOTS:
        if (sel == ZO_SEL_OBJECTS) {
            add = "&Add Cells...", del = "&Delete Cells";
            add_on = blot_grid_ready(info) && blot_cell_deleted(info);
            del_on = info->num_sel_cells > 0;
        } else if (sel == ZO_SEL_STANDARDS) {
            add = "&Add Standards...", del = "&Delete Standards";
            add_on = blot_grid_ready(info), del_on = info->num_sel_blot_stds > 0;
        } else if (sel == ZO_SEL_LANES) {
            add = "&Add", del = "&Delete Lanes";
            add_on = blot_grid_ready(info);
        }
        break;
    case ZO_COLONIES: {
        const bool plates = colony_regions_selected(info) > 0;
        if (sel == ZO_SEL_OBJECTS) {
            add = g_bZebra ? "&Add Embryos..." : "&Add Colonies...";
            del = g_bZebra ? "&Delete Embryos" : "&Delete Colonies";
            add_on = plates, del_on = num_colonies_selected(info) > 0;
        } else if (sel == ZO_SEL_STANDARDS) {
            add = "&Add Standards", del = "&Delete Standards";
            add_on = plates;
        } else if (sel == ZO_SEL_LANES) {
            add = "&Add";
            add_on = plates;
        } else if (sel == ZO_SEL_PLATES) {
            add = "&Add Plates...", del = "&Delete Plates";
            add_on = plates, del_on = plates;
        }
        break;
    }
    }
    if (add) relabel(menu, 136, add);
    if (del) relabel(menu, 137, del);
    enable(menu, 136, ready && add_on);
    enable(menu, 137, ready && del_on);
}

void zo_menu_analysis_menu(ND_MENU menu, ZO_INFO* info) {
    const int ok = zo_in_ok_mode();
    const int ready = ok && image_loaded(info);
    const int mode = info->analysis_mode, sel = info->selection_mode;
    if (!state().analysis_done) {
        // a colony installation has one mode: no mode submenu
        if (g_SingleMode == SM_COLONY)
            delete_ids(menu, {131});
        else if (g_bElisa)
            delete_ids(menu, kAnalysisDroppedElisa);
        state().analysis_done = 1;
    }
    if (!g_bElisa) {
        if (g_SingleMode != SM_COLONY) enable(menu, 131, ok);
        enable(menu, 132, ok);
    }
    relabel(menu, 133,
            by_mode(info, "De&fine Lanes...", "De&fine Spot Region...",
                    g_bZebra ? "De&fine Embryo Plates..." : "De&fine Colony Plates...",
                    "De&fine Blot Grid..."));
    enable(menu, 133, ready);
    relabel(menu, 134,
            by_mode(info, "&Bands", "&Spots", g_bZebra ? "Embryos" : "&Colonies",
                    g_bElisa ? "&Blots" : "&Cells"));
    enable(menu, 134, ready);
    enable(menu, 2180, g_bElisa != 0);
    if (g_bElisa) return;

    if (g_SingleMode == SM_COLONY && ndvgm_menu_goto_id(menu, 135) &&
        state().labels.end() == std::find_if(state().labels.begin(), state().labels.end(),
                                             [](const auto& l) { return l.first == 135; }))
        ndvgm_menu_set_label(menu, "Plates");
    keep_label(menu, 135);
    enable(menu, 135,
           ready && ((mode == ZO_BANDS && sel == ZO_SEL_LANES) ||
                     (mode == ZO_COLONIES && sel == ZO_SEL_PLATES)));
    enable(menu, 2170, ready && g_bZebra);
    add_delete_items(menu, info, ready);

    bool filter_on = false;
    switch (mode) {
    case ZO_BANDS:
        filter_on = info->num_sel_bands > 0;
        break;
    case ZO_SPOTS:
        filter_on = info->spot_region_hdr && info->spot_region_hdr->num_spots > 0;
        break;
    case ZO_COLONIES: {
        const SPOT_REGION* first = zo_colony_region(info);
        filter_on = first && first->num_spots > 0;
        break;
    }
    case ZO_BLOTS:
        filter_on = info->num_sel_cells > 0;
        break;
    }
    relabel(menu, 1370,
            by_mode(info, "&Filter Bands...", "&Filter Spots...",
                    g_bZebra ? "&Filter Embryos..." : "&Filter Colonies...", "&Filter Cells..."));
    enable(menu, 1370, ready && filter_on);
    enable(menu, 138,
           ready && mode == ZO_BANDS && sel == ZO_SEL_STANDARDS && info->num_sel_band_lines == 1);
    keep_label(menu, 139);
    const bool blots_norm = mode == ZO_BLOTS && sel == ZO_SEL_OBJECTS && info->define_grid_done &&
                            (info->num_sel_cells == 1 || blot_norm_set(info));
    // the bands' normalisation needs a band to normalise to or one to undo,
    // as its items do
    const bool bands_norm = mode == ZO_BANDS && sel == ZO_SEL_OBJECTS && info->band_hdr &&
                            (info->num_sel_bands == 1 || info->band_hdr->norm_band_ii > 1e-05);
    enable(menu, 139, ready && (blots_norm || bands_norm));
    // editing the filtered objects needs objects found, as the command does
    enable(menu, 2014, ready && mode_has_results(info));
}

void zo_menu_analysis_mode_menu(ND_MENU menu, ZO_INFO*) {
    const int ok = zo_in_ok_mode();
    const int sm = g_SingleMode;
    static const struct {
        int id, single_mode;
    } kModes[] = {{1051, SM_1D}, {1052, SM_2D}, {1053, SM_BLOT}, {1054, SM_COLONY}};
    for (const auto& m : kModes)
        if (sm == m.single_mode || sm == SM_ALL) enable(menu, m.id, ok);
}

void zo_menu_selection_menu(ND_MENU menu, ZO_INFO* info) {
    const int ok = zo_in_ok_mode();
    relabel(menu, 1061,
            by_mode(info, "&Bands", "&Spots", g_bZebra ? "&Embryos" : "&Colonies", "&Cells"));
    enable(menu, 1061, ok);
    if (g_SingleMode == SM_COLONY) {
        relabel(menu, 1062, "Plates");
        enable(menu, 1062, ok);
    } else {
        relabel(menu, 1062, "Standards");
        enable(menu, 1062, ok && info->analysis_mode != ZO_COLONIES);
    }
    enable(menu, 1063, ok && info->analysis_mode == ZO_BANDS);
}

void zo_menu_analysis_obj_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    const int mode = info->analysis_mode, sel = info->selection_mode;
    if (g_SingleMode == SM_COLONY && !state().objects_done) {
        // colonies are neither quantified nor marked: the five items after
        // Name go
        if (ndvgm_menu_goto_id(menu, 1072))
            for (int i = 0; i < 5 && ndvgm_menu_next(menu); i++)
                ndvgm_menu_delete(menu);
        state().objects_done = 1;
    }
    const int bands = mode == ZO_BANDS, spots = mode == ZO_SPOTS;
    const int colonies = mode == ZO_COLONIES, blots = mode == ZO_BLOTS;
    const int nsb = info->num_sel_bands, nss = info->num_sel_spots;
    enable(menu, 1071,
           ready && ((bands && sel == ZO_SEL_LANES && info->find_bands_done &&
                      info->num_sel_lanes > 0) ||
                     (spots && info->spot_region_done) ||
                     (colonies && sel == ZO_SEL_PLATES && info->num_sel_regions > 0)));
    enable(menu, 14,
           ready && sel == ZO_SEL_OBJECTS &&
               ((bands && info->find_bands_done) || (spots && info->spot_region_done) ||
                (colonies && info->num_colony_regions > 0) || (blots && blot_grid_ready(info))));
    enable(menu, 1072,
           ready && ((bands && nsb == 1) || (spots && nss == 1) ||
                     (colonies && num_colonies_selected(info) == 1) ||
                     (blots && info->num_sel_cells == 1)));
    if (g_SingleMode == SM_COLONY) return;
    keep_label(menu, 1077);
    enable(menu, 1077, ready && blots && blot_grid_ready(info));
    enable(menu, 1073,
           ready && ((bands && ((sel == ZO_SEL_OBJECTS && nsb > 0) ||
                                (sel == ZO_SEL_LANES && info->num_sel_lanes > 0))) ||
                     (spots && nss > 0)));
    const bool one = (bands && nsb == 1) || (spots && nss == 1);
    enable(menu, 1074, ready && one);
    enable(menu, 1075, ready && one);
    const SPOT* obj = !one ? nullptr : bands ? selected_band(info) : selected_spot(info);
    enable(menu, 1076, ready && obj && obj->ii > 0);
}

void zo_menu_lanes_plates_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    const int mode = info->analysis_mode, sel = info->selection_mode;
    const bool lanes = mode == ZO_BANDS && sel == ZO_SEL_LANES;
    const bool plates = mode == ZO_COLONIES && sel == ZO_SEL_PLATES;
    const bool one_lane = lanes && info->find_bands_done && info->num_sel_lanes == 1;
    if (mode == ZO_COLONIES) {
        relabel(menu, 1081, "Save Layout...");
        relabel(menu, 1082, "Name Plate...");
        enable(menu, 1081, ready && plates && info->num_colony_regions > 0);
        enable(menu, 1082, ready && plates && info->num_sel_regions == 1);
    } else {
        relabel(menu, 1081, "Background...");
        relabel(menu, 1082, "Boundaries...");
        enable(menu, 1081, ready && one_lane);
        enable(menu, 1082, ready && one_lane);
    }
    if (g_SingleMode == SM_COLONY) {
        // plates have no densitometry: the item after Name Plate goes
        if (!state().lanes_done && ndvgm_menu_goto_id(menu, 1082) && ndvgm_menu_next(menu))
            ndvgm_menu_delete(menu);
        state().lanes_done = 1;
        return;
    }
    enable(menu, 1083, ready && one_lane);
}

void zo_menu_normalise_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    const int mode = info->analysis_mode;
    const bool one_cell = mode == ZO_BLOTS && info->num_sel_cells == 1;
    const bool one_band = mode == ZO_BANDS && info->num_sel_bands == 1;
    if (one_cell)
        relabel(menu, 1091, "To Selected Cell");
    else if (one_band)
        relabel(menu, 1091, "To Selected Band");
    enable(menu, 1091, ready && (one_cell || one_band));
    enable(menu, 1092, ready && one_cell);
    enable(menu, 1093, ready && one_cell);
    const bool cleared =
        (mode == ZO_BLOTS && blot_norm_set(info)) ||
        (mode == ZO_BANDS && info->band_hdr && info->band_hdr->norm_band_ii > 1e-05);
    enable(menu, 1094, ready && cleared);
}

// ---------------------------------------------------------------------------
// View

void zo_menu_view_menu(ND_MENU menu, ZO_INFO* info) {
    const int loaded = image_loaded(info);
    const int ready = zo_in_ok_mode() && loaded;
    enable(menu, 141, ready);
    enable(menu, 163, ready);
    ndvgm_menu_set_check(menu, 142, info->annot_off == 0);
    enable(menu, 142, ready);
    enable(menu, 143, loaded);
}

void zo_menu_zoom_menu(ND_MENU menu, ZO_INFO* info) {
    const int loaded = image_loaded(info);
    const int zoom = loaded ? info->img_ptr->zoom : 0;
    enable(menu, 1101, loaded && zoom < 10);
    enable(menu, 1102, loaded && zoom > -10);
    enable(menu, 1103, loaded);
    enable(menu, 1104, loaded);
}

void zo_menu_zoom_to_menu(ND_MENU menu, ZO_INFO* info) {
    const int loaded = image_loaded(info);
    for (int id = 10001; id <= 10018; id++)
        enable(menu, id, loaded);
}

// ---------------------------------------------------------------------------
// Report

void zo_menu_report_menu(ND_MENU menu, ZO_INFO* info) {
    const int ready = zo_in_ok_mode() && image_loaded(info);
    relabel(menu, 152,
            by_mode(info, "&All Bands", "&All Spots", g_bZebra ? "&All Embryos" : "&All Colonies",
                    "&All Cells"));
    relabel(menu, 1113,
            by_mode(info, "&Selected Bands", "&Selected Spots",
                    g_bZebra ? "&Selected Embryos" : "&Selected Colonies", "&Selected Cells"));
    enable(menu, 152, ready);
    enable(menu, 1113, ready);
    if (g_bElisa) return;
    enable(menu, 153, ready && info->analysis_mode == ZO_BANDS && info->num_sel_lanes > 0);
    enable(menu, 1530, ready);
    enable(menu, 1120, true);
    for (int id : {154, 155, 156, 157})
        enable(menu, id, ready);
}

void zo_menu_report_all_menu(ND_MENU menu, ZO_INFO* info) {
    const int on = zo_in_ok_mode() && image_loaded(info) && mode_has_results(info);
    for (int id : {151, 1111, 1112})
        enable(menu, id, on);
}

void zo_menu_report_selected_menu(ND_MENU menu, ZO_INFO* info) {
    const int on =
        zo_in_ok_mode() && image_loaded(info) && mode_has_results(info) && mode_has_selection(info);
    for (int id : {150, 1114, 1115})
        enable(menu, id, on);
}

// ---------------------------------------------------------------------------
// Help

void zo_menu_help_menu(ND_MENU menu, ZO_INFO*) {
    enable(menu, 161, true);
    if (ndvgm_menu_goto_id(menu, 161)) {
        ndvgm_menu_set_accel(menu, ND_ACCEL_F1, 0, 0);
        ndvgm_menu_set_accel_text(menu, "F1");
    }
    for (int id : {7161, 7162, 7163, 162})
        enable(menu, id, true);
}

// ---------------------------------------------------------------------------
// Callbacks, configuration and shortcuts

int zo_menu_update_nfy(ND_MENU menu, int message) {
    int result = ndvgm_menu_default(menu, message);
    if (message != NDMSG_MENU_OPEN) return result;
    for (auto& [m, updater] : state().updaters)
        if (m == menu) {
            updater(menu, zo_get_info_ptr());
            break;
        }
    return result;
}

int zo_menu_report_nfy(ND_MENU menu, int message) {
    int result = ndvgm_menu_default(menu, message);
    if (message == NDMSG_MENU_OPEN) zo_menu_report_menu(menu, zo_get_info_ptr());
    return result;
}

// The pull-down of menu-bar entry pos, or null when the bar has none.
static ND_MENU pulldown(ND_MENU bar, int pos) {
    return ndvgm_menubar_goto(bar, pos) ? ndvgm_menubar_pulldown(bar) : nullptr;
}

void zo_menu_accels(ND_WIDGET main_window, int analysis_removed, int report_removed) {
    (void)analysis_removed;
    SLOG("zo_menu_accels", SLOG_ENTRY, "report items removed %d", report_removed);
    ND_MENU bar = ndvgm_window_menubar(main_window);
    if (!bar) return;
    const int sm = g_SingleMode;
    auto accel = [](ND_MENU menu, int id, int key, int mods, int ch, const char* text) {
        if (!menu || !ndvgm_menu_goto_id(menu, id)) return;
        ndvgm_menu_set_accel(menu, key, mods, ch);
        ndvgm_menu_set_accel_text(menu, text);
    };
    auto ctrl = [&](ND_MENU menu, int id, char ch) {
        char text[8];
        std::snprintf(text, sizeof text, "Ctrl-%c", ch);
        accel(menu, id, ND_ACCEL_CHAR, NDMOD_CTRL, ch, text);
    };

    // the batch-result items of the modes the installation runs
    ND_MENU tesk = pulldown(bar, MENU_TESK);
    static const struct {
        int id, fkey, modes[3];
    } kTesk[] = {{10, 7, {SM_1D, SM_COLONY, SM_ALL}},
                 {11, 8, {SM_2D, SM_COLONY, SM_ALL}},
                 {12, 9, {SM_COLONY, SM_BLOT, SM_ALL}},
                 {13, 10, {SM_COLONY, SM_ALL, SM_ALL}}};
    for (const auto& t : kTesk)
        if (sm == t.modes[0] || sm == t.modes[1] || sm == t.modes[2]) {
            char text[8];
            std::snprintf(text, sizeof text, "F%d", t.fkey);
            accel(tesk, t.id, ND_ACCEL_F1 + t.fkey - 1, 0, 0, text);
        }

    ND_MENU file = pulldown(bar, MENU_FILE);
    ctrl(file, 101, 'O');
    ctrl(file, 104, 'S');
    ctrl(file, 107, 'P');
    ND_MENU import = submenu(file, 102);
    ctrl(import, 1001, 'T');
    ctrl(import, 1003, 'J');
    ctrl(submenu(file, 106), 1012, 'W');

    ND_MENU analysis = pulldown(bar, MENU_ANALYSIS);
    ctrl(analysis, 136, 'A');
    ctrl(analysis, 137, 'D');
    ND_MENU objects = submenu(analysis, 134);
    ctrl(objects, 1071, 'F');
    if (sm != SM_COLONY) ctrl(objects, 1073, 'Q');
    ctrl(submenu(analysis, 135), 1083, 'Y');

    ND_MENU view = pulldown(bar, MENU_VIEW);
    ctrl(view, 163, 'E');
    ctrl(view, 142, 'V');
    if (!report_removed) ctrl(pulldown(bar, MENU_REPORT), 153, 'Z');
    SLOG("zo_menu_accels", SLOG_EXIT, "done");
}

int zo_menu_config(ND_WIDGET main_window, ZO_INFO* info) {
    (void)info;
    SLOG("zo_menu_config", SLOG_ENTRY, "single mode %d, elisa %d, developer %d", g_SingleMode,
         g_bElisa, g_bDeveloper);
    // a new window has its whole menu bar again
    state() = MENU_STATE{};
    ND_MENU bar = ndvgm_window_menubar(main_window);
    if (!bar) {
        SLOG("zo_menu_config", SLOG_EXIT, "no menu bar, 0");
        return 0;
    }
    const int sm = g_SingleMode;
    const bool lean = g_bElisa && !g_bDeveloper;

    // batch results: one item of the installation's own mode
    if (ndvgm_menubar_goto(bar, MENU_TESK)) {
        char title[UI_LANG_TEXT_SIZE];
        ndvgm_menubar_set_label(bar,
                                ui_lang_string(UI_LANG_TESK, "TeskResult", title, sizeof title));
        if (sm == SM_NONE) {
            ndvgm_menubar_remove(bar);
        } else {
            ND_MENU tesk = ndvgm_menubar_pulldown(bar);
            static const struct {
                int single_mode, id;
                const char* label;
            } kOwn[] = {{SM_1D, 10, "1-D!"}, {SM_2D, 11, "2-D!"}, {SM_BLOT, 12, "Blot!"}};
            for (const auto& own : kOwn) {
                if (sm != own.single_mode) continue;
                while (ndvgm_menu_next(tesk))
                    ndvgm_menu_delete(tesk);
                ndvgm_menu_append(tesk, own.label, own.id);
            }
            attach(tesk, zo_menu_teskresult_menu);
        }
    }

    ND_MENU file = pulldown(bar, MENU_FILE);
    attach(file, zo_menu_file_menu);
    attach_sub(file, 102, zo_menu_file_import_menu);
    attach_sub(file, 106, zo_menu_file_acquire_menu);

    if (ndvgm_menubar_goto(bar, MENU_EDIT)) {
        if (lean)
            ndvgm_menubar_remove(bar);
        else
            attach(ndvgm_menubar_pulldown(bar), zo_menu_edit_menu);
    }

    if (ndvgm_menubar_goto(bar, MENU_IMAGE)) {
        if (lean) {
            ndvgm_menubar_remove(bar);
        } else {
            ND_MENU image = ndvgm_menubar_pulldown(bar);
            attach(image, zo_menu_image_menu);
            attach_sub(image, 121, zo_menu_rotate_menu);
            attach_sub(image, 122, zo_menu_flip_menu);
            attach_sub(image, 1128, zo_menu_combine_pixels_menu);
        }
    }

    ND_MENU analysis = pulldown(bar, MENU_ANALYSIS);
    attach(analysis, zo_menu_analysis_menu);
    if (lean) {
        delete_ids(analysis, kAnalysisDroppedLean);
    } else {
        attach_sub(analysis, 131, zo_menu_analysis_mode_menu);
        attach_sub(analysis, 132, zo_menu_selection_menu);
        attach_sub(analysis, 139, zo_menu_normalise_menu);
    }
    attach_sub(analysis, 134, zo_menu_analysis_obj_menu);
    attach_sub(analysis, 135, zo_menu_lanes_plates_menu);

    ND_MENU view = pulldown(bar, MENU_VIEW);
    attach(view, zo_menu_view_menu);
    ND_MENU zoom = submenu(view, 143);
    attach(zoom, zo_menu_zoom_menu);
    attach_sub(zoom, 1104, zo_menu_zoom_to_menu);

    ND_MENU report = pulldown(bar, MENU_REPORT);
    if (report) {
        ndvgm_menu_set_callback(report, zo_menu_report_nfy);
        if (lean)
            for (int i = 0; i < REPORT_ITEMS_DROPPED && ndvgm_menu_next(report); i++)
                ndvgm_menu_delete(report);
        attach_sub(report, 152, zo_menu_report_all_menu);
        attach_sub(report, 1113, zo_menu_report_selected_menu);
    }

    attach(pulldown(bar, MENU_HELP), zo_menu_help_menu);

    zo_menu_accels(main_window, lean, lean);
    SLOG("zo_menu_config", SLOG_EXIT, "0");
    return 0;
}
