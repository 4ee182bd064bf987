// zo_menu.h - the menu bar's configuration for the installation and the
// updaters that keep its items truthful when a pull-down opens.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// zo_menu_config: removes what the installation does not offer, attaches
// the updaters and assigns the shortcuts, once after the main window is
// built (after zo_analysis_set). Returns 0.
int zo_menu_config(ND_WIDGET main_window, ZO_INFO* info);

// zo_menu_accels: the shortcuts: F7 to F10 on the batch-result items of
// the installation's modes, Ctrl letters on the common commands (Ctrl-Q
// not in a colony installation, Ctrl-Z not when report_removed says the
// Report items were dropped). analysis_removed is not used. F1 is given by
// the Help updater.
void zo_menu_accels(ND_WIDGET main_window, int analysis_removed, int report_removed);

// zo_menu_update_nfy: the callback of every pull-down and submenu: the
// message goes to ndvgm_menu_default first, and on 158 the pull-down's
// updater runs with the information record. zo_menu_report_nfy: the same
// for the Report pull-down. Both return the default handler's result.
int zo_menu_update_nfy(ND_MENU menu, int message);
int zo_menu_report_nfy(ND_MENU menu, int message);

// The updaters: each enables, checks and relabels the items of its
// pull-down from the modes, the interaction state and the information
// record at the moment it opens.
void zo_menu_teskresult_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_file_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_file_import_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_file_acquire_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_edit_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_image_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_rotate_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_flip_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_combine_pixels_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_analysis_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_analysis_mode_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_selection_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_analysis_obj_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_lanes_plates_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_normalise_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_view_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_zoom_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_zoom_to_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_report_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_report_all_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_report_selected_menu(ND_MENU menu, ZO_INFO* info);
void zo_menu_help_menu(ND_MENU menu, ZO_INFO* info);
