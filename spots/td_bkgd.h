// td_bkgd.h - the cell background table of an image: the image cut into
// 8 x 8 cells, each with a background level, from which every 2-D spot and
// colony takes its background by bilinear interpolation. The information
// record keeps the image's table (`img_background`); the analysis file
// stores it as the background block.
#pragma once

#include <cstdint>

constexpr int BKGD_CELLS = 8; // cells along each axis

// BKGD_TABLE: the table of one image.
struct BKGD_TABLE {
    int32_t rows_per_cell; // ceil(image height x 0.125)
    int32_t cols_per_cell; // ceil(image width x 0.125)
    int32_t* values;       // owned block of 64 levels, row-major: values[r * 8 + c],
                           // r top to bottom, c left to right; grey-level units
};

// The analysis file's blocks name the same record by the information
// record's field (cell_height = rows_per_cell, cell_width = cols_per_cell,
// bg = values).
using IMG_BACKGROUND = BKGD_TABLE;

struct IMG_INFO;
struct IMG_CACHE;
struct SPB_BIN;
struct SPOT;

// Results of tdb_make_background.
enum : int {
    TDB_OK = 1,
    TDB_NOT_MADE = 2, // no memory, an image size of 0 or less, or a row that cannot be read
    TDB_NO_TABLE = 3, // tdb_spot_background: the table is missing or unusable
};

// tdb_make_background: the table of the image of info read through cache,
// in *out: rows_per_cell = ceil(height x 0.125), cols_per_cell =
// ceil(width x 0.125); band by band of cell rows (rows r x rows_per_cell
// on, those in the image), the eight levels of the band
// (tdb_get_cell_background), the band's rows given back; then the border
// outliers corrected (tdb_fix_outliers), the table traced before and after
// (tdb_slog_background). TDB_OK; TDB_NOT_MADE with *out null when memory
// runs out, the size is 0 or less or a row cannot be read. Free the table
// with tdb_free_background.
int tdb_make_background(BKGD_TABLE** out, const IMG_INFO* info, IMG_CACHE* cache);

// tdb_free_background: frees the table and its levels and sets *table to
// null (the information record's zo_free_background does the same).
void tdb_free_background(BKGD_TABLE** table);

// tdb_get_cell_background: the level of cell column cell of a band of
// rows (count row pointers, each at column 0 of an image row of width
// pixels of bytes bytes): the cell's columns c x cols_per_cell up to
// min((c + 1) x cols_per_cell, width - 1), excluded (the last column is in
// no cell). From the histogram of the cell (256 bins, or for 2-byte pixels
// 8192 bins of 8 values): the low end, the first non-empty bin above a
// quarter of the bins or where the running count exceeds 5 % of the
// pixels (0 when none); the high end, the highest non-empty bin above it
// (the last bin when none); the peak over the bins from the low end up to
// low + (int)(0.25 (high - low)), at least the low end's bin: a bin more
// than 10 % above the peak count so far becomes the peak, a bin just after
// the peak's plateau within 10 % of it widens the plateau. The level is
// the merge factor x (peak bin + plateau length div 2). -1 when the
// histogram cannot be had (kx_dbg names "histogram").
int tdb_get_cell_background(const unsigned char* const* rows, int count, int bytes, int cell,
                            int width);

// tdb_fix_outliers: the border correction of the 64 levels: with the mean
// m and d = 2 sqrt(the squared deviations' sum div 63) (in 64 bits), every
// level outside m +- d is an outlier; the outliers of rows 0 and 7
// (tdb_fix_edge_cell, column by column, row 0 before row 7) and then of
// columns 0 and 7 in rows 1..6 (tdb_fix_side_cell, row by row, column 0
// first) take the integer mean of their neighbours (see those), each new
// level used by the later ones. Interior outliers stay.
void tdb_fix_outliers(int32_t* values);

// tdb_fix_edge_cell: cell (r, c) of row 0 or 7 takes the mean of its left
// and right neighbours in its row that are no outliers and the three cells
// next to it in the row towards the middle (r + 1 or r - 1, columns c - 1
// .. c + 1 inside the table; for a corner, its one row and column
// neighbours when no outliers and the diagonal cell always).
void tdb_fix_edge_cell(int32_t* values, const bool* outlier, int r, int c);

// tdb_fix_side_cell: cell (r, c) of column 0 or 7, r = 1..6, takes the mean
// of the cells above and below in its column that are no outliers and of
// the three cells of the column towards the middle, rows r - 1 .. r + 1.
void tdb_fix_side_cell(int32_t* values, const bool* outlier, int r, int c);

// tdb_slog_background: traces "Background table" and eight lines of eight
// levels ("%5ld"); only while tracing is on.
void tdb_slog_background(const BKGD_TABLE* table);

// tdb_spot_background: the background of spot by bilinear interpolation
// between the centres of the four cells around its centre (W =
// cols_per_cell, H = rows_per_cell; x and y at least W div 2 and H div 2;
// beyond the last cell centres the last cells), rounded, in 64 bits; also
// stored in its back_dv. TDB_NO_TABLE, the spot unchanged, for a missing
// table or spot or cells of size 0 or less.
int tdb_spot_background(const BKGD_TABLE* table, SPOT* spot);

// tdb_bin_background: tdb_spot_background for every spot of bin (chain
// walk); nothing for a missing table or bin.
void tdb_bin_background(const BKGD_TABLE* table, SPB_BIN* bin);
