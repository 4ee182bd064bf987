// zo_blot.h - the blot grid of the information record as a whole.
#pragma once

struct ZO_INFO;
struct BLOT_HDR;
struct BLOT_CELL;
struct STDLIST;

// zo_blot_destroy: frees the cells of the grid, the blot standards holder
// with the list in its slot and the grid-point block, setting each field
// to null; the grid header stays. Null accepted.
void zo_blot_destroy(ZO_INFO* info);

// zo_blot_create_grid: makes the cells of the grid from the header's rows,
// columns and corners (bElisa: a strip row) and quantifies them. Unset
// corners are filled from their neighbours, a grid narrower or lower than
// 4 pixels is widened by 4, a lower-left corner on the image's last rows
// is pulled up to row h - 2; the normalisation references and the
// composite flag are cleared and the blot standards list replaced by an
// empty one (its holder made anew when there is none). Every cell starts
// empty, CELL_STRIPE on odd indexes, CELL_NO_QUANT on all with the
// record's no-quantification option; with bElisa the current layout's
// strip algorithm goes into the record. The status line says zo_msg 58
// while the cells are quantified and 59 after; when the cells cannot be
// made or quantified an alert says zo_msg 61 (a failed quantification
// keeps the cells). The image is marked changed; the caller repaints.
// reason names the caller in the trace.
void zo_blot_create_grid(ZO_INFO* info, int bElisa, const char* reason);
// zo_blot_reinit: empties the grid of the image: no grid defined, nothing
// selected, no clicked corner and no dragged background rectangle, no
// cells, the header's rows, columns, manual background, normalisation and
// its three references reset and its first flag cleared, and a fresh
// standards holder with no list. The grid-point block is made when
// missing; a block that cannot be allocated is traced and stays null.
void zo_blot_reinit(ZO_INFO* info);
// zo_blot_grid_reset: restarts the three-click definition: a zeroed header
// made when there is none, no manual background rectangle, the first grid
// point next (num_grid_points 1), the three points (their block made when
// missing), the rubber-band anchor and the dragged background rectangle
// -1. update_panel says that the caller shows the grid panel's first
// instruction (zo_fd_grid_step(0)): the panels are the window layer's, so
// it is only traced here.
void zo_blot_grid_reset(ZO_INFO* info, int update_panel);
// zo_blot_std_cells_unmark: clears CELL_STANDARD of the cell under each
// selected marker of list (a grid of header's rows x columns cells); a
// marker outside every cell changes nothing.
void zo_blot_std_cells_unmark(BLOT_HDR* header, BLOT_CELL* cells, STDLIST* list);
// zo_blot_rescale: the volumes of the record's blot or strip grid follow
// a pixel whose area (bl_pixel_area, mm^2) went from old_area to new_area,
// to what a new quantification of the same cells at the new size gives:
// every cell's volume (ii) but those of absent and missing cells, which
// no quantification measures, the header's normalising volume (norm_ii;
// its 0.0 and -1.0 of no normalisation stay), the volume each blot
// standard keeps (its marker's y; in the blot mode also those still
// being assigned), and then, when the grid has standards, every cell's
// concentration from them (std_blot_conc_calc). Backgrounds, names,
// flags, corners, the strip scores and the normalisation references stay
// as they are. Nothing changes without a grid, or when old_area is 0 or
// either area is not finite: volumes measured under a pixel of no size
// keep no size to follow (traced). The caller marks the record changed.
void zo_blot_rescale(ZO_INFO* info, double old_area, double new_area);
// zo_blot_slog: writes the grid to the trace log (level 4): its size, then
// row by row each cell up to the row's first absent cell, with its volume,
// score, background and name ("MISSING" for a missing cell); reason names
// the caller. "BIG TROUBLE" when the header or the cells are missing.
void zo_blot_slog(const char* reason, const ZO_INFO* info);
