// zo_elisa_cell.h - the cells of a strip grid: one row of boxes, one per
// layout dot, each around an expected or found dot centre. A box is drawn
// around a centre; the cells are laid out from an anchor dot at the
// layout's spacing and between two anchors by interpolation; the cells
// still without a dot are placed at the end. The cells are those the
// Das-to-Spot table (zo_elisa.h) points to; their centres are kept there.
#pragma once

struct BLOT_CELL;

// zo_elisa_cell_corners: the box of cell around (x, y), the centre first
// kept inside columns 2 .. s_iImgWid - 2 and rows 2 .. 25 + s_iImgHgt - 2
// (so that a box is never inverted): half width c and half height d are
// 0.6 dot sizes (+ 0.5 truncated); on Mikrogen strips c is 0.75 of the
// widest dark band of the left half (found on the first call for the
// strip, then kept in the dot size) and the box spans the strip's rows.
// Left at least 2, right at most s_iImgWid - 2, top at least 2 (Mikrogen:
// 25 + 2), bottom at most 25 + s_iImgHgt - 2. Nothing for a null cell.
void zo_elisa_cell_corners(BLOT_CELL* cell, int x, int y);
// zo_elisa_cell_adjust: anchors cell end on its dot: the cells strictly
// between the previous anchor and it are placed by interpolation between
// the two dots, each on a free dot within the positive's width of its
// expected centre when there is one; every cell right of end is placed at
// the layout's spacing from end's dot. end becomes the previous anchor.
// An end other than 0 with end or the previous anchor outside 0..29 does
// nothing.
void zo_elisa_cell_adjust(int end);
// zo_elisa_cell_final: the cells still without a dot: interpolated between
// the dotted cells (first between dots at least a quarter as dark as the
// positive, then between any usable dots), the cells after the last one
// carried at its height.
void zo_elisa_cell_final();
// zo_elisa_anchor_alphadia: an AlphaDia grid's cells placed from the
// positive control (Das-to-Spot entry 0) at the layout's spacing, then
// anchored one after the other on up to 50 of the darkest free dots, each
// given to the free cell within 50 pixels of it (the loop ends at the
// first dot without one), and the cells still without a dot placed last
// (zo_elisa_cell_final).
void zo_elisa_anchor_alphadia();
