// zo_panels.h - the panel framework: how every small tool window of the
// program (add, mark, copy, define, find, edit, lane, standards and help
// panels) is opened, stepped, read and closed. Each panel is a module of
// its own, named like its resource module ("ad_bnd", "fd_ln", ...), that
// keeps one static ZO_PANEL and offers activate, deactivate and, where it
// has them, step, ready and toggle functions built on the operations here.
//
// A panel describes itself once, in a ZO_PANEL_DESC, and writes only its
// own buttons' work; the framework's one window callback does the rest:
//
//     ZO_PANEL s_panel{nullptr, "ad_xyz"};        // window "ad_xyz_win"
//
//     void done(const ZO_PANEL_DESC&) {           // the Done button (150)
//         ... the button's own work ...
//         zo_panel_close(&s_panel);               // then the panel goes
//         tesk_dispatch("XYZ done");              // in a Tesk step
//     }
//     void cancel_task(const ZO_PANEL_DESC&) { ... } // close box, Escape
//
//     const ZO_PANEL_BUTTON kButtons[] = {{1, done}};
//     const ZO_PANEL_CHILD kChildren[] = {{2, PButIgnoreNfy}};
//     const ZO_PANEL_DESC kPanel{.panel = &s_panel, .buttons = kButtons,
//                                .children = kChildren, .close = ZO_CLOSE_SELECTS,
//                                .user_close = cancel_task, .keys = ZO_ESC_ENDS_RUN};
//
//     void zo_xyz_activate(ND_WIDGET parent) {
//         if (!zo_panel_activate(kPanel, parent)) return; // no window: nothing changed
//         ... initialise the children (texts, toggles, the first step) ...
//         zo_set_state(...);                               // where the panel sets one
//     }
//     void zo_xyz_deactivate() { zo_panel_close(&s_panel); }
//
// The contract every panel keeps:
//
// - The ZO_PANEL's window is the only record that the panel is open: null
//   while it is closed. Every operation here tests it first and does
//   nothing (or gives 0) while the panel is closed, so callers may call
//   step, ready, toggle and deactivate at any time. A window that went
//   without a close request (destroyed with its owner) counts as closed,
//   and the record forgets it.
//
// - Every close the program makes (a button, a deactivate,
//   zo_close_all_panels) goes through zo_panel_close, which clears the
//   record first and then destroys the window. The close box and Escape are
//   closes by the user: the close request finds the record still set.
//
// - On the close request (171) the framework, in this order: clears the
//   record; recomputes the band standards (ZO_CLOSE_STANDARDS); runs
//   user_close when the user closed the panel; runs every_close; returns to
//   state 0 (ZO_CLOSE_SELECTS on every close, ZO_USER_CLOSE_SELECTS on a
//   close by the user); after a close by the user repaints the image
//   (repaint, ZO_USER_CLOSE_REDRAWS); lets the window go; runs closed.
//
// - A key (106) goes to the window's default handling first; then keys
//   says what closes the panel (Escape, or any key) and whether the Tesk
//   run ends with it.
//
// - A button of buttons gets its press (150) as press(description); every
//   other message goes to ndtkit_button_default. A press that ends the
//   panel does its work, zo_panel_close, and, in a Tesk step, tesk_dispatch
//   once the window is gone. PButCloseNfy (zo_modal.h) closes a window as
//   the user's close box does.
//
// - Modal panels: zo_panel_modal with a ZO_PANEL_MODAL runs the whole life
//   of the window; its OK and Cancel buttons are PButOkNfy and
//   PButCancelNfy (or a callback that ends the run itself), and Escape ends
//   the run with 0.
//
// - Panels that differ only in names, texts and children are rows of one
//   table: each row's ZO_PANEL_DESC points at the module's own row data
//   (row), which its hooks read back with zo_panel_row.
//
// - Each panel module takes its rank in zo_close_all_panels (zo_mode.cpp)
//   with its deactivate function.
//
// zo_panel_open and zo_panel_user_close are the lower level that the
// description is built on, for a panel that writes its window callback by
// hand; such a callback keeps the same order as above.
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

struct ZO_PANEL_DESC;

// ZO_PANEL_BUTTON: a push button (or toggle) of a panel whose press (150)
// is the panel's own work; every other message gets the default handling.
struct ZO_PANEL_BUTTON {
    int child;                                 // index in the resource window
    void (*press)(const ZO_PANEL_DESC& panel); // on a press
};

// What a close of the panel does besides clearing its record (flags of
// ZO_PANEL_DESC::close).
enum {
    ZO_CLOSE_SELECTS = 1,      // every close returns to state 0 (SELECTING)
    ZO_USER_CLOSE_SELECTS = 2, // a close by the user does; the program's closes leave the
                               // state to the code that closes the panel
    ZO_CLOSE_STANDARDS = 4,    // every close recomputes the band standard values when the
                               // standards changed while the panel was open
    ZO_USER_CLOSE_REDRAWS = 8, // a close by the user paints every overlay again
                               // (zo_redraw_img), after the state
};

// What a key in the panel does after the window's default handling of it
// (ZO_PANEL_DESC::keys, ZO_PANEL_MODAL::keys).
enum {
    ZO_ESC_CLOSES = 0,     // Escape closes the panel, as the close box does
    ZO_ESC_ENDS_RUN,       // the same, then the Tesk run ends (tesk_cancel)
    ZO_ESC_ENDS_RUN_FIRST, // the Tesk run ends, then Escape closes the panel
    ZO_ANY_KEY_CLOSES,     // every key closes the panel (its Enter may have already)
};

// ZO_PANEL_DESC: all that the framework needs to know of a modeless panel,
// written once per panel (or per row of a table of panels) as a constant:
// the open window keeps a pointer to it, so it must outlive the window.
// Every field but panel may be left out.
struct ZO_PANEL_DESC {
    ZO_PANEL* panel = nullptr;                  // the module's record, with its module
    std::span<const ZO_PANEL_BUTTON> buttons{}; // buttons whose press is the panel's work
    std::span<const ZO_PANEL_CHILD> children{}; // other children's callbacks (toggles,
                                                // option menus, fields)
    int close = 0;                              // ZO_CLOSE_* flags
    // the work only a close by the user needs (cancel a marking, drop what
    // was made); runs before the state is set
    void (*user_close)(const ZO_PANEL_DESC& panel) = nullptr;
    // the work every close needs besides the state (close a file, keep a
    // setting of the window); runs after user_close, while window lives
    void (*every_close)(const ZO_PANEL_DESC& panel, ND_WIDGET window) = nullptr;
    // runs once the window is gone; by_user: the user closed it
    void (*closed)(const ZO_PANEL_DESC& panel, int by_user) = nullptr;
    const char* repaint = nullptr; // after a close by the user, the image is repainted
                                   // (zo_inval_img) with this reason; null: not
    int keys = ZO_ESC_CLOSES;      // ZO_ESC_* / ZO_ANY_KEY_CLOSES
    int x_percent = ZO_PANEL_X;    // placement, percent of the screen
    int y_percent = ZO_PANEL_Y;
    int keep_old = 0;          // an instance still open stays (zo_panel_open)
    const void* row = nullptr; // the module's own data of this panel
};

// zo_panel_row: the module's row data of a panel described by a table row.
template <class ROW> const ROW& zo_panel_row(const ZO_PANEL_DESC& panel) {
    return *static_cast<const ROW*>(panel.row);
}

// ZO_PANEL_MODAL: all that the framework needs to know of a modal panel.
struct ZO_PANEL_MODAL {
    const char* module = nullptr;                   // the module of the window
    const char* window = nullptr;                   // its name; null: module + "_win"
    std::span<const ZO_PANEL_CHILD> children{};     // callbacks by child (OK, Cancel, fields)
    void (*initialise)(ND_WIDGET window) = nullptr; // before the run; null: nothing
    void (*read)(ND_WIDGET window) = nullptr;       // after a run that ended with 1
    int keys = ZO_ESC_CLOSES;   // ZO_ESC_ENDS_RUN: Escape also ends the Tesk run
    int x_percent = ZO_PANEL_X; // placement, percent of the screen
    int y_percent = ZO_PANEL_Y;
};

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

// zo_panel_activate: opens the described panel as zo_panel_open does
// (keep_old, placement and children from the description), with the
// framework's window callback and its callback on every button of
// buttons. 1 when open; 0 (and nothing changed) when the window cannot be
// loaded. The caller then initialises the children and sets the state
// where the panel does so.
int zo_panel_activate(const ZO_PANEL_DESC& panel, ND_WIDGET parent);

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

// zo_panel_modal (described): runs the modal panel: loads module + "_win";
// the framework's modal window callback (ModalWinNfy, and with
// ZO_ESC_ENDS_RUN Escape also ends the Tesk run); attaches the children's
// callbacks; owner parent (none when null) with automatic disposal;
// WIN_Init; initialise(window); places it; runs it modally; on result 1
// read(window); destroys the window. Returns 1 when the run ended with 1
// (OK), 0 otherwise (Cancel, Escape, the window destroyed during the run).
// A window that cannot be loaded is reported as zo_panel_open does and
// gives 0 without calling initialise or read.
int zo_panel_modal(ND_WIDGET parent, const ZO_PANEL_MODAL& panel);
// zo_panel_modal (by its parts): the same with ModalWinNfy, placed at
// (ZO_PANEL_X, ZO_PANEL_Y).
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
