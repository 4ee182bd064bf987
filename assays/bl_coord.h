// bl_coord.h - the blot grid records and the geometry of its cells.
//
// A dot-blot image is analysed as a grid of rows x columns of cells laid
// over the image, placed by three corner points; a strip image is one row
// of cells, a composite of strips one row per strip. BLOT_HDR describes the
// grid, BLOT_CELL each cell, in row-major order (cell index = row x
// num_cols + column). Both belong to the information record (`blot_hdr`,
// `blot_grid`); the analysis file stores them as the blot grid block.
#pragma once

#include <cstddef>
#include <cstdint>

struct STDLIST;

// BLOT_HDR: the grid, one per image. A corner or rectangle value of -1
// means not set; at most one of the three normalisation references is set.
struct BLOT_HDR {
    double norm_ii;       // volume the blots are normalised to; 0.0 cleared, -1.0 reset
    int32_t sel_norm_idx; // index of the normalisation cell, -1 none
    int32_t norm_row_idx; // a cell of the normalisation row, -1 none
    int32_t norm_col_idx; // a cell of the normalisation column, -1 none
    int32_t num_rows;
    int32_t num_cols;
    int32_t version; // the blot block writes 1
    char name[21];   // the grid's name, NUL-terminated
    int32_t shape;   // kept and stored with the grid
    int32_t type;    // kept and stored with the grid
    uint32_t f;      // BLOT_COMPOSITE, BLOT_MANUAL_STRIP
    int32_t res2;    // reserved, stored with the grid
    int32_t res3;
    int32_t res4;
    int32_t uleft_x; // the grid's corners, image pixels
    int32_t uleft_y;
    int32_t uright_x;
    int32_t uright_y;
    int32_t lright_x;
    int32_t lright_y;
    int32_t lleft_x;
    int32_t lleft_y;
    int32_t bg_x1; // manual background rectangle, two opposite corners;
    int32_t bg_y1; // bg_x1 -1: no manual background
    int32_t bg_x2;
    int32_t bg_y2;
};

// Bits of BLOT_HDR `f`.
enum : uint32_t {
    BLOT_COMPOSITE = 0x1,    // a composite of several strip images
    BLOT_MANUAL_STRIP = 0x2, // drawn by hand as a manual strip grid
};

// BLOT_CELL: one cell, 80 bytes.
struct BLOT_CELL {
    double ii;       // volume: background-corrected integrated OD x pixel area, OD x mm^2
    double conc;     // concentration from the blot standards curve
    uint32_t flags;  // BLOT_CELL_FLAGS
    int32_t back_dv; // background, digital value
    int32_t uleft_x; // the cell's own corners; all four x at 0 or below:
    int32_t uleft_y; // none stored, the grid gives them
    int32_t uright_x;
    int32_t uright_y;
    int32_t lright_x;
    int32_t lright_y;
    int32_t lleft_x;
    int32_t lleft_y;
    char name[21]; // NUL-terminated, up to 20 characters
    char spare[3]; // stored with the cell
};

// BLOT_CELL_FLAGS: bits of BLOT_CELL `flags`.
enum : uint32_t {
    CELL_SELECTED = 0x1,
    CELL_DELETED = 0x2,       // deleted by the user: not reported, not painted as a cell
    CELL_STANDARD = 0x4,      // a standard of the blot standards list
    CELL_NO_QUANT = 0x20,     // quantification off (only the first cell's bit counts)
    CELL_ABSENT = 0x40,       // padding cell of a strip row
    CELL_STRIPE = 0x80,       // every second cell: the painters alternate the label
    CELL_RESULT = 0x300,      // two-bit strip result code
    CELL_MISSING = 0x400,     // strip cell outside the image
    CELL_SCORE = 0x3FFF0000u, // 14-bit strip score, bits 16-29
};
constexpr int CELL_RESULT_SHIFT = 8;
constexpr int CELL_SCORE_SHIFT = 16;

// bl_get_coords: the four corners of cell index (upper-left, upper-right,
// lower-right, lower-left, x then y). 1 with the cell's stored corners when
// any of its four x values is above 0. Otherwise 0 with corners computed
// from the grid as a parallelogram of the header's upper-left, upper-right
// and lower-left corners: the grid position (u, v) is at
// x = uleft_x + R((uright_x - uleft_x) u / num_cols) + R((lleft_x - uleft_x) v / num_rows)
// and y likewise, R(t) = floor(t + 0.5), and the cell of column a, row d
// has the corners (a, d), (a + 1, d), (a + 1, d + 1), (a, d + 1), so that
// neighbouring cells share corners exactly. 0 with the outputs untouched
// when the header or the cells are missing or index is not a cell of the
// grid.
int bl_get_coords(const BLOT_HDR* hdr, const BLOT_CELL* cells, int index, int* ul_x, int* ul_y,
                  int* ur_x, int* ur_y, int* lr_x, int* lr_y, int* ll_x, int* ll_y);
// zo_blot_cell_corners: the cell's own stored corners, as they are, into
// the eight outputs (upper-left, upper-right, lower-right, lower-left, x
// then y); with shift set every y is moved down by the white rows above
// each strip of a strip composite (25), where the strip's own grid lands
// in the composite. Nothing for a null cell or output.
void zo_blot_cell_corners(const BLOT_CELL* cell, int shift, int* ul_x, int* ul_y, int* ur_x,
                          int* ur_y, int* lr_x, int* lr_y, int* ll_x, int* ll_y);
// zo_blot_cell_at: the cell of the grid that holds image point (x, y): the
// first cell, in row-major order, with uleft_x <= x < uright_x and
// uleft_y <= y < lleft_y by its corners (bl_get_coords). Its index, with
// its row and column in *row and *col; -1, with all three outputs -1, when
// no cell holds the point or the grid is missing.
int zo_blot_cell_at(int x, int y, const BLOT_HDR* hdr, const BLOT_CELL* cells, int* index, int* row,
                    int* col);

// zo_blot_point_is_standard: 1 when a marker of first or of second (either
// may be null) stands exactly at image point (x, y) by its integer
// position (ix, iy), else 0.
int zo_blot_point_is_standard(int x, int y, const STDLIST* first, const STDLIST* second);

// bl_read_cell_names: names the cells of the grid, in row-major order, from
// the lines of text (size bytes, as read from a cell-name file): each line
// without its line end ("\n" or "\r\n") and its leading control bytes
// (below the blank, as unsigned bytes), cut to 19 bytes on a UTF-8
// character boundary, is the cell's name whole (commas are not
// separators). With blank set a name equal to the name read before it
// becomes empty. The cells past the last line keep their names. Returns
// the number of cells named; 0 when the grid is missing.
int bl_read_cell_names(const char* text, size_t size, const BLOT_HDR* hdr, BLOT_CELL* cells,
                       int blank);

// bl_hdr_reset: empties the grid header: no rows or columns, no manual
// background rectangle, no normalisation or normalisation reference, not a
// composite. The corners, name and stored words stay.
void bl_hdr_reset(BLOT_HDR* hdr);
