// zo_mikrogen.cpp - the Mikrogen cells fitted to the strip's edges (see
// zo_mikrogen.h): the columns just outside each cell are read over the
// strip's lines and the edge finder of the IMMCO strips gives the strip's
// top and bottom there.

#include "assays/info/zo_mikrogen.h"

#include "assays/bl_coord.h"
#include "assays/zo_immco.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "spots/td_img.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int PAD = 25;    // white rows above the strip
constexpr int BESIDE = 10; // columns outside the cell read
constexpr int APART = 3;

// read_column: the values of column x over the strip into v, 255 past
// those read (the strip's edge).
void read_column(ZO_INFO* info, int x, int32_t* v) {
    std::fill(v, v + IMMCO_COLUMN, 255);
    int32_t other[IMMCO_COLUMN];
    tdi_das_slices(info->img_info, info->img_cache, x, v, x, other, IMMCO_COLUMN);
}

} // namespace

void zo_elisa_MKGedges(ZO_INFO* info) {
    if (!info || !info->img_info || !info->img_cache || !info->blot_hdr || !info->blot_grid) {
        SLOG("zo_elisa_MKGedges", SLOG_EXIT, "no image or grid");
        return;
    }
    const int height = info->img_info->original_height;
    const int width = info->img_info->width;
    const int cells = info->blot_hdr->num_rows * info->blot_hdr->num_cols;
    for (int i = 0; i < cells; i++) {
        BLOT_CELL& c = info->blot_grid[i];
        const int lx = std::clamp(c.uleft_x - BESIDE, 0, std::max(width - 1, 0));
        const int rx = std::clamp(c.uright_x + BESIDE, 0, std::max(width - 1, 0));
        int32_t left[IMMCO_COLUMN], right[IMMCO_COLUMN];
        read_column(info, lx, left);
        read_column(info, rx, right);
        int top = 0, bottom = 0;
        zo_elisa_immco_slices(height, lx, left, rx, right, &top, &bottom);
        if (bottom < top) {
            SLOG("zo_elisa_MKGedges", SLOG_DETAIL4, "swapping top ad bottom...");
            std::swap(top, bottom);
        } else if (bottom == top) {
            SLOG("zo_elisa_MKGedges", SLOG_DETAIL4, "moving them apart...");
            bottom += APART;
        }
        c.uleft_y = c.uright_y = top + PAD;
        c.lleft_y = c.lright_y = bottom + PAD;
    }
}
