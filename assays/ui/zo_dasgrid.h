// zo_dasgrid.h - the manual grid of strip (DAS) and marker strips: the
// mouse handling while it is placed by hand, and its painting.
#pragma once

#include "platform/toolkit/ndtypes.h"

struct ZO_INFO;

// dasgrid_mousemove / dasgrid_mouseclick: the pointer moved to, or a button
// was pressed at, point (image pixels) while the manual grid is placed.
void dasgrid_mousemove(ND_WIDGET area, ND_POINT* point, ZO_INFO* info);
void dasgrid_mouseclick(ND_PIXMAP displayed, ND_WIDGET area, ND_WIDGET readout, ND_POINT* point,
                        ZO_INFO* info, int double_click, int shift);
// zo_dasgrid_setstatus: tells the manual grid that its state ended (1).
void zo_dasgrid_setstatus(int status);
// zo_dasgrid_annotate: paints the manual grid (states 23 and 24).
void zo_dasgrid_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info);

// zo_dasgrid_activate: opens the panel "das_man_win" (modeless, owned by
// parent) for the current layout's algorithm and blots, a new drawing, and
// state 24 on Mikrogen layouts else 23. Nothing when the window cannot be
// loaded.
void zo_dasgrid_activate(ND_WIDGET parent, int blots);
// zo_dasgrid_deactivate: closes the panel when open (no outcome is sent).
void zo_dasgrid_deactivate();
// zo_dasgrid_ok: the one-row grid of s_iElisaDots cells from the drawing
// (made with zo_elisa_create_manual when the record has none), marked
// manual; then state 0 and the run resumed at its grid step with "DAS
// Manual Grid". 1 built; 0 without a record, without rectangles (alert),
// when the grid cannot be made or a Mikrogen marker has no positive
// location (nothing sent to the run: the caller cancels).
int zo_dasgrid_ok(ZO_INFO* info);
// zo_dasgrid_cancel: abandons the drawing: state 0, repaint, the run
// resumed at its grid step with "DAS Cancel Manual Grid". reason and
// completion are traced.
void zo_dasgrid_cancel(const char* reason, int completion);
// zo_dasgrid_window / zo_dasgrid_instruction: the open panel (null when
// closed) and the Mikrogen drawing instruction last formatted.
ND_WIDGET zo_dasgrid_window();
const char* zo_dasgrid_instruction();
