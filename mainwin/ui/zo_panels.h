// zo_panels.h - the panel framework: how every small tool window of the
// program (add, mark, copy, define, find, edit, lane, standards and help
// panels) is opened, stepped, read and closed. Each panel is a module of
// its own, named like its resource module ("ad_bnd", "fd_ln", ...), that
// keeps one static ZO_PANEL and offers activate, deactivate and, where it
// has them, step, ready and toggle functions built on the operations here.
//
// The contract every panel module follows:
//
// - The ZO_PANEL's window is the only record that the panel is open: null
//   while it is closed. Every operation here tests it first and does
//   nothing (or gives 0) while the panel is closed, so callers may call
//   step, ready, toggle and deactivate at any time. A window that went
//   without a close request (destroyed with its owner) counts as closed,
//   and the record forgets it.
//
// - Activate (modeless):
//       if (!zo_panel_open(&s_panel, parent, S_xx_winNfy, kChildren, 95, 50, 0))
//           return;                          // no window: nothing changed
//       ... initialise the children (texts, toggles, the first step) ...
//       zo_set_state(...);                   // where the panel sets one
//   zo_panel_open closes an instance still open, loads module + "_win",
//   attaches the callbacks, makes the parent its owner, stores the window,
//   places and shows it.
//
// - Deactivate: zo_panel_close(&s_panel). Every close the program makes
//   (a button, a deactivate, zo_close_all_panels) clears the record first
//   and then destroys the window, so the window callback can tell it from a
//   close by the user.
//
// - Window callback:
//       int S_xx_winNfy(ND_WIDGET w, int message) {
//           if (message == NDMSG_CLOSE) {
//               if (zo_panel_user_close(&s_panel)) {
//                   ... work only a close by the user needs (cancel) ...
//               }
//               ... work every close needs (zo_set_state(SELECTING)) ...
//               return ndvgm_window_default(w, message); // the window goes
//           }
//           int r = ndvgm_window_default(w, message);
//           if (message == NDMSG_KEY && ndvgm_event_key() == NDKEY_ESCAPE)
//               ndvgm_window_destroy(w);             // brings the close request
//           return r;
//       }
//   The close box and Escape are closes by the user (the record is still
//   set, and zo_panel_user_close gives 1 and clears it); every close by the
//   program gives 0.
//
// - A button that ends the panel (150): its own work, then
//   zo_panel_close(&s_panel) (which clears the record and destroys the
//   window: the close request comes with the record already clear), then,
//   in a Tesk step, tesk_dispatch; every other message goes to
//   ndtkit_button_default. PButCloseNfy (zo_modal.h) closes a window as the
//   user's close box does.
//
// - Modal panels: zo_panel_modal runs the whole life of the window; its OK
//   and Cancel buttons are PButOkNfy and PButCancelNfy (or a callback that
//   ends the run itself), and Escape ends the run with 0.
//
// - Each panel module takes its rank in zo_close_all_panels (zo_mode.cpp)
//   with its deactivate function.
//
// GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <span>

struct ZO_INFO;

// ZO_PANEL: the static record of one panel module.
struct ZO_PANEL {
    ND_WIDGET window;   // the open panel; null while it is closed
    const char* module; // its resource module; the window is module + "_win"
};

// ZO_PANEL_CHILD: a control callback to attach to a child, by its index in
// the resource window (0-based, resource order).
struct ZO_PANEL_CHILD {
    int child;
    ND_CALLBACK callback;
};

// ZO_PANEL_STEP: the step at which a child (an instruction line, a step's
// button) is enabled. A child may have several rows; ZO_STEP_OTHER stands
// for every step that no row of the table names.
struct ZO_PANEL_STEP {
    int child;
    int step;
};
enum { ZO_STEP_OTHER = -1 };

// Where modeless tool panels and modal panels are placed (percent of the
// screen): at the right edge, centred vertically.
enum { ZO_PANEL_X = 95, ZO_PANEL_Y = 50 };

// zo_panel_open: opens the panel of panel->module: loads window
// module + "_win"; closes an instance still open (zo_panel_close) unless
// keep_old is 1; attaches window_callback to the window and each table
// entry's callback to its child; makes parent the owner (none when null)
// with automatic disposal; creates the window (WIN_Init); stores it in
// panel->window; places it at (x_percent, y_percent) (zo_panel_place, not
// centred) and shows it. Returns 1. The caller then initialises the
// children and sets the interaction state where the panel does so.
// With keep_old the earlier instance stays open but is the panel's no
// longer: its close request only closes it (no callback of the module sees
// it), so it can neither clear the record nor change the state.
// When the window cannot be loaded (a damaged resource file) the trace and
// an error alert say so and the result is 0: the record, an instance still
// open and the interaction state are untouched.
int zo_panel_open(ZO_PANEL* panel, ND_WIDGET parent, ND_CALLBACK window_callback,
                  std::span<const ZO_PANEL_CHILD> children, int x_percent, int y_percent,
                  int keep_old);

// zo_panel_close: when the panel is open, clears panel->window and then
// destroys the window (its callback gets the close request with the record
// clear). Nothing when it is closed. Every deactivate function is this.
void zo_panel_close(ZO_PANEL* panel);

// zo_panel_user_close: for the window callback on the close request (171):
// 1 when the record is still set, that is when the user closes the panel
// (close box, Escape), clearing it; 0 when the program closes it.
int zo_panel_user_close(ZO_PANEL* panel);

// zo_panel_step: enables exactly the children of the table whose rows name
// step (or ZO_STEP_OTHER when no row names it) and disables the table's
// other children. Nothing when the panel is closed.
void zo_panel_step(ZO_PANEL* panel, int step, std::span<const ZO_PANEL_STEP> table);

// zo_panel_ready: when the panel is open, enables (flag non-zero) or
// disables its accept button, child, and enters state 15 (REGION_DEFINED).
// Nothing when it is closed.
void zo_panel_ready(ZO_PANEL* panel, int child, int flag);

// zo_panel_toggle: 1 when the toggle child of the open panel is on; 0 when
// it is off or the panel is closed.
int zo_panel_toggle(ZO_PANEL* panel, int child);

// zo_panel_standards_changed: for the window callbacks of the panels during
// which standards may change (add and edit panels), on every close: when
// the standards changed (info->recalc_stds), gives every band its standard
// value again, once, and clears the flag.
void zo_panel_standards_changed(ZO_INFO* info);

// zo_panel_modal: runs a modal panel of module: loads module + "_win";
// window callback ModalWinNfy; attaches the table's callbacks; owner parent
// (none when null) with automatic disposal; WIN_Init; initialise(window);
// places it at (ZO_PANEL_X, ZO_PANEL_Y); runs it modally; on result 1
// read(window); destroys the window. Returns 1 when the run ended with 1
// (OK), 0 otherwise (Cancel, Escape, the window destroyed during the run).
// initialise and read may be null. A window that cannot be loaded is
// reported as zo_panel_open does and gives 0 without calling either.
int zo_panel_modal(ND_WIDGET parent, const char* module, std::span<const ZO_PANEL_CHILD> children,
                   void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window));
// zo_panel_modal_at: zo_panel_modal with the window placed at
// (x_percent, y_percent) instead.
int zo_panel_modal_at(ND_WIDGET parent, const char* module,
                      std::span<const ZO_PANEL_CHILD> children,
                      void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window),
                      int x_percent, int y_percent);
// zo_panel_modal_window: zo_panel_modal_at with the window name given
// (null: module + "_win"), for a module that holds several windows.
int zo_panel_modal_window(ND_WIDGET parent, const char* module, const char* name,
                          std::span<const ZO_PANEL_CHILD> children,
                          void (*initialise)(ND_WIDGET window), void (*read)(ND_WIDGET window),
                          int x_percent, int y_percent);
