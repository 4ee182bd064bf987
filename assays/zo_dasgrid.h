// zo_dasgrid.h - the geometry of a strip grid drawn by hand: the first
// rectangle dragged over the first blot, the others spread evenly towards
// the pointer and fixed with a click; on Mikrogen strips the reaction blot
// and one marker blot, the other cells placed by the layout's locations.
// The rectangles become the stored corners of a one-row grid.
//
// One drawing at a time (module state, GUI thread only): the panel and
// mouse handlers of the window layer (assays/ui/zo_dasgrid.h) feed it the
// pointer in image pixels and paint what it holds.
#pragma once

#include <cstdint>

struct BLOT_CELL;

enum {
    DAS_MAX_RECTS = 50, // rectangles a drawing holds
    DAS_MKR_FIRST = 2,  // the Mikrogen marker cell when the panel opens
};

// DAS_RECT: a rectangle in image pixels, top-left corner and size.
struct DAS_RECT {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// DAS_MANUAL_GRID: the drawing.
struct DAS_MANUAL_GRID {
    int32_t s_iRackType;           // ELISA_ALGOR of the layout when the panel opened
    int32_t s_iNumWells;           // rectangles expected on other than Mikrogen layouts
    int32_t s_iMkrBlot;            // Mikrogen marker cell, 1 .. blots - 1
    int16_t S_curr_blot;           // rectangles placed, 0 .. 50
    DAS_RECT rects[DAS_MAX_RECTS]; // survive a reset: only the count is cleared
    int32_t anchor_x, anchor_y;    // press point of the drag, -1 none
    int32_t release_x, release_y;  // its release point, -1 none
    int32_t end_x, end_y;          // last spread position, -1 none
};

// zo_dasgrid_state: the one drawing.
DAS_MANUAL_GRID* zo_dasgrid_state();

// zo_dasgrid_begin: a new drawing for a layout of algorithm rack with
// wells blots: marker cell 2, nothing placed.
void zo_dasgrid_begin(int rack, int wells);
// zo_dasgrid_reset: nothing placed, the six anchor values -1; the
// rectangles' positions stay.
void zo_dasgrid_reset();
// zo_dasgrid_count: the rectangles expected: 2 on Mikrogen layouts with the
// marker cell in *marker, else the layout's blots with -1 in *marker;
// never above 50 nor below 0. marker may be null.
int zo_dasgrid_count(int* marker);
// zo_dasgrid_complete: 1 when every expected rectangle is placed.
int zo_dasgrid_complete();

// zo_dasgrid_first: the first rectangle from the drag of (ax, ay) to
// (rx, ry): 1 stored (one rectangle placed, anchors -1); 0 and nothing
// stored when the two points lie 3 pixels apart or less.
int zo_dasgrid_first(int ax, int ay, int rx, int ry);
// zo_dasgrid_spread_at: the top-left corner of rectangle i of n spread
// from rectangle 0 to the corner (ex, ey): rect0 + floor(i (e - rect0) /
// (n - 1) + 0.5); rectangle 0 itself for n 1.
void zo_dasgrid_spread_at(int i, int n, int ex, int ey, int* x, int* y);
// zo_dasgrid_move: the pointer moved to (*x, *y) in an image of width x
// height pixels: 1 when the drawing follows it, the point then held so
// that the last rectangle stays inside the image (and written back) and
// kept as the spread end; 0 (nothing changed) while nothing or everything
// is placed.
int zo_dasgrid_move(int width, int height, int* x, int* y);
// zo_dasgrid_fix: a plain click with a rectangle placed: every expected
// rectangle spread towards the last moved position. 1 when spread; 0 when
// the pointer has not moved since the first rectangle (nothing to spread
// to) or nothing is placed.
int zo_dasgrid_fix();
// zo_dasgrid_undo: Shift-click: a complete drawing keeps its first
// rectangle only, any other loses all; double (a Shift double click)
// always starts over. Anchors -1.
void zo_dasgrid_undo(int double_click);
// zo_dasgrid_select_marker: the Mikrogen marker becomes cell index.
void zo_dasgrid_select_marker(int index);

// zo_dasgrid_getcell: the stored corners of cell from rectangle index
// (0 .. 49); algorithm is kept for the caller's trace. Nothing for a null
// cell or an index outside the table.
void zo_dasgrid_getcell(BLOT_CELL* cell, int algorithm, int index);

// DASGRID_BUILD: why the cells could not be made from the drawing.
enum DASGRID_BUILD {
    DASGRID_BUILT = 1,
    DASGRID_TOO_FEW = 0,     // fewer rectangles than expected
    DASGRID_BAD_MARKER = -1, // Mikrogen: marker location not positive
    DASGRID_BAD_COUNT = -2,  // dots outside 1 .. 50
};
// zo_dasgrid_fill: the corners and names of the dots cells of a one-row
// grid from the drawing: on Mikrogen layouts rectangles 1 .. dots - 1
// first placed from the reaction and marker rectangles by the current
// layout's locations, and each cell boxed around its rectangle's middle
// over the strip's full height (zo_elisa_cell_corners); names from the
// current layout's blots (20 characters). DASGRID_BUILT, or why not (the
// cells then untouched).
int zo_dasgrid_fill(BLOT_CELL* cells, int dots);
