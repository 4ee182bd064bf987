// std_spt.cpp - the 2-D spot standards assignment panel, window
// "std_spt_win" of module "std_spt" (see std_spt.h).
//
// Children by index: 0, 1 and 2 the instruction lines (2 set here, with or
// without Skip); 3 and 4 two option menus whose entries are kept from one
// opening to the next; 5 OK; 6 Cancel; 7 the standard set toggle; 8 Skip.
//
// The 2-D mouse handler collects the standards in the record's two working
// lists; the 2-D standards module merges them (OK) or drops them (Cancel,
// Skip). Every way the panel ends closes the standard set file; the
// buttons store its path for the next opening first, and only then hand on
// to the Tesk engine, whose next step may open this panel again. A close
// by the user (close box, Escape) keeps the standards assigned and ends a
// Tesk run that opened the panel. What the assignment panels share is
// std_asgn's.

#include "calibration/ui/std_spt.h"

#include "calibration/std_set.h"
#include "calibration/ui/std_asgn.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "mainwin/ui/zo_modal.h"
#include "mainwin/ui/zo_panels.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "spots/ui/zo_spot_std.h"

namespace {

enum {
    SPT_LAST_LINE = 2,
    SPT_OPTION_A = 3,
    SPT_OPTION_B = 4,
    SPT_OK = 5,
    SPT_CANCEL = 6,
    SPT_SET = 7,
    SPT_SKIP = 8,
};

STD_ASGN_PANEL s_live{{nullptr, "std_spt"}, 0, {}};
int s_options[2] = {-1, -1};     // the entries of children 3 and 4; -1 none yet
constexpr long SPOT_LINE = 1024; // room for one line of the file

// OK: the 2-D standards merge the assignment.
void ok(const ZO_PANEL_DESC& panel) {
    zo_spot_std_done(zo_get_info_ptr());
    std_asgn_finish(panel, "Spots Assign stds");
}

void drop(ZO_INFO* info) {
    zo_spot_std_cancel(info);
}

// the two option entries as the panel last closed
void restore(ND_WIDGET window) {
    if (s_options[0] != -1)
        ndtkit_option_set_index(ndres_child(window, SPT_OPTION_A), s_options[0]);
    if (s_options[1] != -1)
        ndtkit_option_set_index(ndres_child(window, SPT_OPTION_B), s_options[1]);
}

// the two option entries, kept at every close
void keep(ND_WIDGET window) {
    s_options[0] = ndtkit_option_get_index(ndres_child(window, SPT_OPTION_A));
    s_options[1] = ndtkit_option_get_index(ndres_child(window, SPT_OPTION_B));
}

// a close by the user keeps the standards assigned for the next opening
constexpr STD_ASGN_ROW kRow{.live = &s_live,
                            .path = &ZO_INFO::std_file_spots,
                            .last_line = SPT_LAST_LINE,
                            .skip = SPT_SKIP,
                            .set = SPT_SET,
                            .skip_op = "Spots Skip Assign stds",
                            .drop = drop,
                            .user_drops = false,
                            .restore = restore,
                            .keep = keep};
constexpr ZO_PANEL_BUTTON kButtons[] = {{SPT_OK, ok},
                                        {SPT_CANCEL, std_asgn_cancel_press},
                                        {SPT_SET, std_asgn_set_press},
                                        {SPT_SKIP, std_asgn_skip_press}};
constexpr ZO_PANEL_CHILD kChildren[] = {{SPT_OPTION_A, CBoxPassNfy}, {SPT_OPTION_B, CBoxPassNfy}};
constexpr ZO_PANEL_DESC kPanel = std_asgn_panel(kRow, kButtons, kChildren);

} // namespace

void zo_std_spot_asgn_activate(ND_WIDGET parent, int in_tesk) {
    std_asgn_activate(kPanel, parent, in_tesk, "zo_std_spot_asgn_activate");
}

void zo_std_spot_asgn_deactivate() {
    zo_panel_close(&s_live.panel);
}

ND_WIDGET zo_std_spot_asgn_window() {
    return std_asgn_window(&s_live);
}

void zo_std_spot_next_values(char* first, size_t first_size, char* second, size_t second_size) {
    char line[SPOT_LINE];
    if (!std_asgn_next_line(&s_live.file, line, sizeof line)) return;
    std_set_spot_values(line, first, first_size, second, second_size);
}
