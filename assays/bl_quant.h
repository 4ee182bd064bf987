// bl_quant.h - the volume of every cell of a blot grid: the optical density
// of the cell's pixels above the cell's background, times the area of a
// pixel, in OD x mm^2.
//
// A cell is the quadrilateral of its four corners (bl_get_coords), its
// border lines included, so two neighbouring cells both count the pixels of
// the border they share. Its background is the mean of its border lines
// (each line median-filtered) or, when the grid has a manual background
// rectangle, the mean of that rectangle; strip grids measure only the left
// and right border lines. Only each cell's bounding box is read from the
// native image file, clipped to the image: pixels outside the image are
// outside the cell and border points outside it are not sampled.
#pragma once

#include <cstdint>

struct BLOT_HDR;
struct BLOT_CELL;
struct IMGINTINFO;
struct IMG_INFO;

// BL_PIXELS: the pixels of a rectangle of the image: width x height samples
// of bits (8 or 16, 16-bit samples little-endian), rows packed, whose first
// sample is image pixel (x0, y0).
struct BL_PIXELS {
    const uint8_t* pixels;
    int bits;
    int x0, y0;
    int width, height;
};

// bl_pixel_area: the area of one pixel of img_info in mm^2, (X res x
// 10^X scale) x (Y res x 10^Y scale), by which the volumes are measured;
// 0 without a header (every volume then 0).
double bl_pixel_area(const IMG_INFO* img_info);

// bl_quant_blots: quantifies every cell of the grid (hdr, cells: num_rows x
// num_cols) of the native image at img_path, through lookup (digital value
// to OD) and the pixel size of img_info (null: every volume 0). Each cell
// that is neither CELL_ABSENT nor CELL_MISSING gets its corners stored,
// back_dv and ii. The background is a mean, kept as a real number for the
// volume (ii is the optical density above it) and stored in back_dv
// rounded to the nearest digital value. strip: background from the left
// and right border lines only. 0 on success, also when the first cell
// carries CELL_NO_QUANT (then no cell is touched) or the grid has no
// cells; -1 when the header, the
// cells or the image cannot be had, a cell's box or the manual rectangle
// has no pixel in the image, or a buffer cannot be had (the cells
// quantified before keep their new values).
int bl_quant_blots(const char* img_path, BLOT_HDR* hdr, BLOT_CELL* cells, const IMGINTINFO* lookup,
                   const IMG_INFO* img_info, int strip);

// bl_calc_background: the background of the cell of the four corners
// (upper-left, upper-right, lower-right, lower-left, image pixels) as a
// digital value into *background: the mean of the means of its
// border lines (top, bottom, right, left; strip: right and left) that have
// a sample in box, each line drawn in the coordinates of the cell's
// bounding box; 0 when no line has one. 0, or -1 when a line buffer cannot
// be had.
int bl_calc_background(const BL_PIXELS* box, int ul_x, int ul_y, int ur_x, int ur_y, int lr_x,
                       int lr_y, int ll_x, int ll_y, int strip, double* background);

// bl_line_background: the mean raw value along the line (x1, y1)-(x2, y2),
// in the coordinates of a cell box whose first pixel is image pixel
// (box_x, box_y), over the points that lie in box. Above 9 samples they are
// replaced by their running median of 9 first (the ends filled from the
// nearest filtered value). *mean gets their mean, a real number
// (untouched without samples). Returns the number of samples (0: the line lies outside box),
// or -1 when its buffer cannot be had.
int bl_line_background(const BL_PIXELS* box, int box_x, int box_y, int x1, int y1, int x2, int y2,
                       double* mean);

// bl_line_count: the number of points of the line (x1, y1)-(x2, y2):
// max(|dx|, |dy|) + 1.
int64_t bl_line_count(int x1, int y1, int x2, int y2);

// bl_mask_line: sets to 255 the bytes of mask (stride bytes a row, height
// rows) under the points of the line (x1, y1)-(x2, y2); points outside the
// mask are skipped. The points: a vertical line |dy| + 1 points down from
// the smaller y, a horizontal one |dx| + 1 right from the smaller x, any
// other n + 1 = max(|dx|, |dy|) + 1 points x = min(x1, x2) + i |dx| / n,
// y = k x + b on the line, at column (int)(x + 0.5) and row (int)(y + 0.5).
void bl_mask_line(int stride, int height, int x1, int y1, int x2, int y2, uint8_t* mask);

// bl_mask_fill: fills each row of mask (width x height bytes) from its
// leftmost to its rightmost non-zero byte with 255, so that a convex
// outline drawn with bl_mask_line becomes the whole cell.
void bl_mask_fill(int width, int height, uint8_t* mask);
