// bl_quant.cpp - blot cell quantification (see bl_quant.h).
//
// Per cell: its corners, its bounding box, a byte mask of the box with the
// four edges drawn and each row filled between its leftmost and rightmost
// edge pixels (exact for the convex quadrilaterals of a grid, however it is
// rotated or sheared), the box's pixels (clipped to the image), the
// background, and one sum over the mask. The mask and the pixels are made
// per cell and freed at once.
//
// Where the time goes: one lookup through the intensity table per pixel of
// the cell's box; the mask costs a byte write and a test per pixel, the
// border lines a few hundred samples per cell. The native image file is
// opened and read once per call, as the band of rows all the cells cover
// (up to 64 MiB; a larger band is read cell by cell): reading it per cell
// cost an open, a header check and whole file rows for every cell, several
// times the rest of a strip's quantification.
//
// Sums of raw values and of ODs are 64-bit and double: a manual rectangle
// of 300 x 300 16-bit pixels already overflows a 32-bit sum.

#include "assays/bl_quant.h"

#include "assays/bl_coord.h"
#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "core/mt_median.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndtypes.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A cell box wider or higher than this cannot belong to any image (a side
// is at most 32,767 pixels): the grid is damaged, and its cell is refused
// before a mask is made for it.
constexpr int64_t MAX_BOX_SIDE = 2 * 32767;

// MEDIAN_WINDOW: the running median of a border line, samples.
constexpr long MEDIAN_WINDOW = 9;

// line_points: calls f(column, row) for every point of the line, in the
// order and with the rounding bl_mask_line states.
template <class F> void line_points(int x1, int y1, int x2, int y2, F&& f) {
    const int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    if (dx == 0) {
        const int64_t y0 = std::min(y1, y2);
        for (int64_t i = 0; i <= std::abs(dy); i++)
            f((int64_t)x1, y0 + i);
        return;
    }
    if (dy == 0) {
        const int64_t x0 = std::min(x1, x2);
        for (int64_t i = 0; i <= std::abs(dx); i++)
            f(x0 + i, (int64_t)y1);
        return;
    }
    const double k = (double)dy / (double)dx;
    const double b = (double)y1 - k * (double)x1;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    const double s = (double)std::abs(dx) / (double)n;
    const double xm = (double)std::min(x1, x2);
    for (int64_t i = 0; i <= n; i++) {
        const double x = xm + (double)i * s;
        const double y = k * x + b;
        f((int64_t)(x + 0.5), (int64_t)(y + 0.5));
    }
}

// sample: the raw value of image pixel (x, y) of px; the caller has
// checked that it lies in px.
inline uint32_t sample(const BL_PIXELS* px, int64_t x, int64_t y) {
    const int64_t at = (y - px->y0) * px->width + (x - px->x0);
    if (px->bits == 8) return px->pixels[at];
    const uint8_t* p = px->pixels + 2 * at;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}

inline bool inside(const BL_PIXELS* px, int64_t x, int64_t y) {
    return x >= px->x0 && y >= px->y0 && x < (int64_t)px->x0 + px->width &&
           y < (int64_t)px->y0 + px->height;
}

// PIXELS: a rectangle of the native image file, read into a toolkit image.
struct PIXELS {
    ND_IMAGE image = nullptr;
    BL_PIXELS px{};
    ~PIXELS() {
        if (image) {
            ndvgm_image_free_pixels(image);
            ndvgm_object_free(image);
        }
    }
};

// read_rect: reads image rectangle x0..x1, y0..y1 (inclusive, inside the
// image) of path into out. false when it cannot be read.
bool read_rect(const char* path, int bits, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               PIXELS* out) {
    const ND_RECT rect{(int32_t)x0, (int32_t)y0, (int32_t)(x1 - x0 + 1), (int32_t)(y1 - y0 + 1)};
    out->image = io_create_image(IO_SIZE{rect.w, rect.h}, bits);
    if (!out->image || !io_read_tvximage(path, out->image, &rect, 1.0)) return false;
    out->px = {
        (const uint8_t*)ndvgm_image_pixels(out->image), bits, rect.x, rect.y, rect.w, rect.h};
    return out->px.pixels != nullptr;
}

// A band of whole image rows larger than this is not read at once; its
// cells read their own boxes instead.
constexpr int64_t MAX_BAND_BYTES = 64LL << 20;

// BAND: the image rows every cell of one quantification lies in, read from
// the file once at the first cell that needs pixels, so that a grid of n
// cells opens and reads the file once rather than n times.
struct BAND {
    const char* path = nullptr;
    int bits = 0;
    IO_SIZE size{};
    int64_t first = 0, last = -1; // rows the cells need, both included
    bool tried = false;
    PIXELS rows; // the rows, full width, once read
};

// cell_pixels: image rectangle x0..x1, y0..y1 (inclusive, inside the image)
// into out, copied from the band when it holds the rows, else read from
// the file. false when it cannot be had.
bool cell_pixels(BAND* band, int64_t x0, int64_t y0, int64_t x1, int64_t y1, PIXELS* out) {
    if (!band->tried) {
        band->tried = true;
        const int64_t bytes = (band->last - band->first + 1) * band->size.width * (band->bits / 8);
        if (band->first <= band->last && bytes <= MAX_BAND_BYTES &&
            !read_rect(band->path, band->bits, 0, band->first, band->size.width - 1, band->last,
                       &band->rows))
            band->rows.px.pixels = nullptr;
    }
    const BL_PIXELS& b = band->rows.px;
    if (!b.pixels || y0 < b.y0 || y1 >= (int64_t)b.y0 + b.height)
        return read_rect(band->path, band->bits, x0, y0, x1, y1, out);
    const IO_SIZE size{(int32_t)(x1 - x0 + 1), (int32_t)(y1 - y0 + 1)};
    out->image = io_create_image(size, band->bits);
    uint8_t* to = out->image ? (uint8_t*)ndvgm_image_pixels(out->image) : nullptr;
    if (!to) return false;
    const size_t pixel = (size_t)band->bits / 8, row = (size_t)size.width * pixel;
    for (int64_t y = y0; y <= y1; y++)
        std::memcpy(to + (size_t)(y - y0) * row,
                    b.pixels + ((size_t)(y - b.y0) * (size_t)b.width + (size_t)x0) * pixel, row);
    out->px = {to, band->bits, (int)x0, (int)y0, size.width, size.height};
    return true;
}

// manual_background: the mean of the manual rectangle (normalised in the
// header first), clipped to the image of size; -1 when it has no pixel in
// the image or cannot be read.
int manual_background(const char* path, int bits, IO_SIZE size, BLOT_HDR* hdr, double* background) {
    if (hdr->bg_x2 < hdr->bg_x1) {
        SLOG("bl_quant_blots", SLOG_DETAIL4, "swapping bg x, ul %d, lr %d", hdr->bg_x1, hdr->bg_x2);
        std::swap(hdr->bg_x1, hdr->bg_x2);
    }
    if (hdr->bg_y2 < hdr->bg_y1) {
        SLOG("bl_quant_blots", SLOG_DETAIL4, "swapping bg y, ul %d, lr %d", hdr->bg_y1, hdr->bg_y2);
        std::swap(hdr->bg_y1, hdr->bg_y2);
    }
    const int64_t x0 = std::max<int64_t>(hdr->bg_x1, 0), y0 = std::max<int64_t>(hdr->bg_y1, 0);
    const int64_t x1 = std::min<int64_t>(hdr->bg_x2, size.width - 1);
    const int64_t y1 = std::min<int64_t>(hdr->bg_y2, size.height - 1);
    PIXELS r;
    if (x0 > x1 || y0 > y1 || !read_rect(path, bits, x0, y0, x1, y1, &r)) return -1;
    int64_t sum = 0;
    for (int64_t y = y0; y <= y1; y++)
        for (int64_t x = x0; x <= x1; x++)
            sum += sample(&r.px, x, y);
    *background = (double)sum / (double)((x1 - x0 + 1) * (y1 - y0 + 1));
    return 0;
}

// CELL_BOX: a cell's corners (ul, ur, lr, ll as x, y pairs), their
// bounding box and the part of it inside the image.
struct CELL_BOX {
    int c[8];
    int64_t minx, miny, maxx, maxy, w, h;
    int64_t cx0, cy0, cx1, cy1;
};

// cell_box: the box of cell index in an image of size; false when it is
// one no cell may have (outside the image, or larger than any image).
bool cell_box(const BLOT_HDR* hdr, const BLOT_CELL* cells, int index, IO_SIZE size, CELL_BOX* b) {
    int* c = b->c;
    bl_get_coords(hdr, cells, index, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    // the bounding box of all four corners (for a grid's cells: upper-left
    // and lower-left give its left, upper-left and upper-right its top)
    b->minx = std::min({c[0], c[2], c[4], c[6]});
    b->miny = std::min({c[1], c[3], c[5], c[7]});
    b->maxx = std::max({c[0], c[2], c[4], c[6]});
    b->maxy = std::max({c[1], c[3], c[5], c[7]});
    b->w = b->maxx - b->minx + 1;
    b->h = b->maxy - b->miny + 1;
    // the part of the box inside the image
    b->cx0 = std::max<int64_t>(b->minx, 0);
    b->cy0 = std::max<int64_t>(b->miny, 0);
    b->cx1 = std::min<int64_t>(b->maxx, size.width - 1);
    b->cy1 = std::min<int64_t>(b->maxy, size.height - 1);
    return b->w >= 1 && b->h >= 1 && b->w <= MAX_BOX_SIDE && b->h <= MAX_BOX_SIDE &&
           b->cx0 <= b->cx1 && b->cy0 <= b->cy1;
}

// quant_cell: one cell; 0, or -1 with the reason traced.
int quant_cell(int index, BAND* band, const BLOT_HDR* hdr, BLOT_CELL* cells,
               const IMGINTINFO* lookup, double scale, int strip, const double* manual_bg) {
    BLOT_CELL* cell = &cells[index];
    CELL_BOX box;
    const bool fits = cell_box(hdr, cells, index, band->size, &box);
    const int* c = box.c;
    cell->uleft_x = c[0];
    cell->uleft_y = c[1];
    cell->uright_x = c[2];
    cell->uright_y = c[3];
    cell->lright_x = c[4];
    cell->lright_y = c[5];
    cell->lleft_x = c[6];
    cell->lleft_y = c[7];
    const int64_t minx = box.minx, miny = box.miny, w = box.w, h = box.h;
    const int64_t cx0 = box.cx0, cy0 = box.cy0, cx1 = box.cx1, cy1 = box.cy1;
    if (!fits) {
        SLOG("bl_quant_blots", SLOG_ERROR, "[%2d] box %lldx%lld at (%lld, %lld) outside the image",
             index, (long long)w, (long long)h, (long long)minx, (long long)miny);
        SLOG("bl_quant_blots", SLOG_EXIT, "can't read image, -1");
        return -1;
    }
    auto* mask = (uint8_t*)kx_huge_alloc_msg(w * h);
    if (!mask) {
        SLOG("bl_quant_blots", SLOG_EXIT, "[%2d[ can't alloc image, -1", index);
        return -1;
    }
    // the edges in box coordinates, then the rows between them
    const int bw = (int)w, bh = (int)h;
    const int bx[4] = {(int)(c[0] - minx), (int)(c[2] - minx), (int)(c[4] - minx),
                       (int)(c[6] - minx)};
    const int by[4] = {(int)(c[1] - miny), (int)(c[3] - miny), (int)(c[5] - miny),
                       (int)(c[7] - miny)};
    for (int e = 0; e < 4; e++)
        bl_mask_line(bw, bh, bx[e], by[e], bx[(e + 1) % 4], by[(e + 1) % 4], mask);
    bl_mask_fill(bw, bh, mask);
    PIXELS r;
    if (!cell_pixels(band, cx0, cy0, cx1, cy1, &r)) {
        kx_huge_free_msg(mask);
        SLOG("bl_quant_blots", SLOG_EXIT, "can't read image, -1");
        return -1;
    }
    // the background stays a real number for the volume: truncated to a
    // whole digital value it would add up to a grey level on every pixel
    double bg = 0;
    if (manual_bg) {
        bg = *manual_bg;
    } else if (bl_calc_background(&r.px, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], strip,
                                  &bg) < 0) {
        kx_huge_free_msg(mask);
        SLOG("bl_quant_blots", SLOG_EXIT, "[%2d] no line buffer, -1", index);
        return -1;
    }
    cell->back_dv = (int32_t)std::floor(bg + 0.5);
    const double bg_od = ih_lookup_dval(lookup, bg);
    double sum = 0.0;
    for (int64_t y = cy0; y <= cy1; y++) {
        const uint8_t* m = mask + (y - miny) * w + (cx0 - minx);
        for (int64_t x = cx0; x <= cx1; x++, m++)
            if (*m) sum += ih_lookup_val(lookup, sample(&r.px, x, y)) - bg_od;
    }
    kx_huge_free_msg(mask);
    cell->ii = std::max(sum, 0.0) * scale;
    SLOG("bl_quant_blots", SLOG_DETAIL4, "[%2d] background %.3f, ii %f", index, bg, cell->ii);
    return 0;
}

} // namespace

int64_t bl_line_count(int x1, int y1, int x2, int y2) {
    return std::max(std::abs((int64_t)x2 - x1), std::abs((int64_t)y2 - y1)) + 1;
}

void bl_mask_line(int stride, int height, int x1, int y1, int x2, int y2, uint8_t* mask) {
    if (!mask || stride < 1 || height < 1) return;
    line_points(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < stride && y < height) mask[y * stride + x] = 255;
    });
}

void bl_mask_fill(int width, int height, uint8_t* mask) {
    if (!mask || width < 1 || height < 1) return;
    for (int64_t y = 0; y < height; y++) {
        uint8_t* row = mask + y * width;
        const uint8_t* first = std::find_if(row, row + width, [](uint8_t v) { return v != 0; });
        if (first == row + width) continue;
        int64_t last = width - 1;
        while (!row[last])
            last--;
        std::memset(row + (first - row), 255, (size_t)(last - (first - row) + 1));
    }
}

int bl_line_background(const BL_PIXELS* box, int box_x, int box_y, int x1, int y1, int x2, int y2,
                       double* mean) {
    const int64_t n = bl_line_count(x1, y1, x2, y2);
    if (!box || !box->pixels || n > MAX_BOX_SIDE) return 0;
    int* values = (int*)kx_alloc_msg((long)(n * (int64_t)sizeof(int)));
    if (!values) {
        SLOG("bl_line_background", SLOG_ERROR, "BIG TROUBLE: line alloc failed, -1");
        return -1;
    }
    long count = 0;
    line_points(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
        const int64_t ix = x + box_x, iy = y + box_y;
        if (inside(box, ix, iy)) values[count++] = (int)sample(box, ix, iy);
    });
    if (count > MEDIAN_WINDOW && !mt_med_filter_ints(MEDIAN_WINDOW, count, values, 1)) {
        kx_free(values);
        SLOG("bl_line_background", SLOG_ERROR, "BIG TROUBLE: median buffer failed, -1");
        return -1;
    }
    int64_t sum = 0;
    for (long i = 0; i < count; i++)
        sum += values[i];
    kx_free(values);
    if (count > 0 && mean) *mean = (double)sum / (double)count;
    return (int)count;
}

int bl_calc_background(const BL_PIXELS* box, int ul_x, int ul_y, int ur_x, int ur_y, int lr_x,
                       int lr_y, int ll_x, int ll_y, int strip, double* background) {
    const int minx = std::min({ul_x, ur_x, lr_x, ll_x}), miny = std::min({ul_y, ur_y, lr_y, ll_y});
    // box coordinates of the corners
    const int ax = ul_x - minx, ay = ul_y - miny, bx = ur_x - minx, by = ur_y - miny;
    const int cx = lr_x - minx, cy = lr_y - miny, dx = ll_x - minx, dy = ll_y - miny;
    struct LINE {
        int x1, y1, x2, y2;
    };
    const LINE all[4] = {{ax, ay, bx, by}, {cx, cy, dx, dy}, {bx, by, cx, cy}, {dx, dy, ax, ay}};
    double sum = 0;
    int lines = 0;
    for (int i = strip ? 2 : 0; i < 4; i++) {
        double mean = 0;
        const int n =
            bl_line_background(box, minx, miny, all[i].x1, all[i].y1, all[i].x2, all[i].y2, &mean);
        if (n < 0) return -1;
        if (n == 0) continue; // outside the image: left out of the mean
        sum += mean;
        lines++;
    }
    if (background) *background = lines ? sum / lines : 0;
    return 0;
}

double bl_pixel_area(const IMG_INFO* img_info) {
    if (!img_info) return 0.0;
    return img_info->x_resolution * std::pow(10.0, img_info->x_scale) *
           (img_info->y_resolution * std::pow(10.0, img_info->y_scale));
}

int bl_quant_blots(const char* img_path, BLOT_HDR* hdr, BLOT_CELL* cells, const IMGINTINFO* lookup,
                   const IMG_INFO* img_info, int strip) {
    SLOG("bl_quant_blots", SLOG_ENTRY, "<%s>, hdr %p, cells %p, strip %d", img_path ? img_path : "",
         (void*)hdr, (void*)cells, strip);
    if (!hdr || !cells || !img_path) {
        SLOG("bl_quant_blots", SLOG_EXIT, "BIG TROUBLE: hdr %p, cells %p, -1", (void*)hdr,
             (void*)cells);
        return -1;
    }
    if (hdr->num_rows < 1 || hdr->num_cols < 1) {
        SLOG("bl_quant_blots", SLOG_EXIT, "no cells, 0");
        return 0;
    }
    if (cells[0].flags & CELL_NO_QUANT) {
        SLOG("bl_quant_blots", SLOG_EXIT, "don't quant cells, 0");
        return 0;
    }
    const double scale = bl_pixel_area(img_info);
    int bits = 0;
    IO_SIZE size{};
    if (!io_query_image(img_path, &bits, &size)) {
        SLOG("bl_quant_blots", SLOG_EXIT, "can't read image, -1");
        return -1;
    }
    double manual = 0;
    const bool have_manual = hdr->bg_x1 != -1;
    if (have_manual && manual_background(img_path, bits, size, hdr, &manual) < 0) {
        SLOG("bl_quant_blots", SLOG_EXIT, "can't read image, -1");
        return -1;
    }
    const int64_t n = (int64_t)hdr->num_rows * hdr->num_cols;
    // the rows the cells to quantify cover, read once
    BAND band;
    band.path = img_path;
    band.bits = bits;
    band.size = size;
    band.first = size.height;
    for (int64_t i = 0; i < n; i++) {
        CELL_BOX box;
        if (cells[i].flags & (CELL_ABSENT | CELL_MISSING) ||
            !cell_box(hdr, cells, (int)i, size, &box))
            continue;
        band.first = std::min(band.first, box.cy0);
        band.last = std::max(band.last, box.cy1);
    }
    for (int64_t i = 0; i < n; i++) {
        if (cells[i].flags & (CELL_ABSENT | CELL_MISSING)) continue;
        if (quant_cell((int)i, &band, hdr, cells, lookup, scale, strip,
                       have_manual ? &manual : nullptr) < 0)
            return -1;
    }
    SLOG("bl_quant_blots", SLOG_EXIT, "%lld cells, scale %g, 0", (long long)n, scale);
    return 0;
}
