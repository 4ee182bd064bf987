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
