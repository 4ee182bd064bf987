// zo_paint_grid.cpp - the overlays of colony mode (plates, colonies,
// zebrafish embryos), of blot mode (the dot-blot grid with its cells,
// labels, standards and normalisation marks, the strip grids of a strip
// run) and the calibration step boxes every mode shows first.
//
// The dispatcher zo_redraw_img calls zo_calib_paint, then after an expose
// the full painter of the mode (zo_colony_annotate, zo_blot_annotate), at
// other times its state painter (zo_colony_paint, zo_blot_paint); the mouse
// handlers call the single-object painters. Every mark goes through the
// drawing primitives in image coordinates, so the overlays lie on the
// image at every zoom and scroll position.
//
// Speed: a full paint draws every colony and every cell, so each painter
// holds the port for its whole work (one drawing bracket, in which the
// primitives' own brackets nest, and a colour or font set-up that changes
// nothing is skipped). The colonies are drawn once per paint, however many
// plates were searched.
//
// The inverting colour (11) draws the rubber bands of the grid being
// defined: a state painter called twice with the same record leaves the
// pixels as they were, which is how the mouse handlers erase them.
//
// GUI thread only.

#include "assays/bl_coord.h"
#include "assays/ui/zo_dasgrid.h"
#include "assays/zo_composite.h"
#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "calibration/ui/im_calib.h"
#include "core/info/zo_init.h"
#include "core/kx_ini.h"
#include "core/kx_ltr.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "display/ih_drw.h"
#include "display/ih_image.h"
#include "display/ui/zo_paint.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"
#include "spots/fish.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Colonies are drawn as circles of their own size (1), as the colony editor
// asks while it runs, or with their usual marks (0, at start).
int s_bColoniesAsCircles = 0;

// ---------------------------------------------------------------------------
// Pen and font

// The label font of every mark of these painters but the calibration
// boxes and the strip grids: helvetica, 24 point, plain.
constexpr int LABEL_SIZE = ANN_24;

// Scope: one painter's hold on its widget: a single drawing bracket for all
// its marks, inside which a colour or font set-up that would change nothing
// costs a comparison (holds nest).
class Scope {
  public:
    explicit Scope(ND_WIDGET w) : w_(w), held_(ih_draw_hold(w)) {}
    ~Scope() {
        if (held_) ih_draw_release(w_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    ND_WIDGET w_;
    int held_;
};

// color: the pen colour c, background None, 1-pixel pen.
void color(ND_WIDGET w, DRAW_COLOR c) {
    ih_ann_color_config(w, c, DRAW_NONE, PEN_1, 0);
}

// font: helvetica of the size and style codes.
void font(ND_WIDGET w, int size, int style) {
    ih_ann_text_config(w, ANN_HELVETICA, size, style);
}

void label_font(ND_WIDGET w) {
    font(w, LABEL_SIZE, ANN_PLAIN);
}

int32_t at(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// text_of: a fixed text field as a terminated text, whether or not the
// record terminated it.
template <size_t N> void text_of(const char (&field)[N], char* out, size_t size) {
    std::snprintf(out, size, "%.*s", (int)N, field);
}

// ---------------------------------------------------------------------------
// Colonies and embryos

// Bits of a colony's or embryo's SPOT.
constexpr uint32_t EMBRYO_HEAD = 0x20000;         // first word: the head of an embryo
constexpr uint32_t DRAWN_AS_CIRCLE = 0x80000000u; // first word: placed by hand, drawn round

bool deleted(const SPOT* s) {
    return ((s->flags & FILT_ADD_DEL) >> 6) == 1;
}
bool selected(const SPOT* s) {
    return (s->flags2 & FILT_SELECTED) != 0;
}

// colony_color: the colour of a colony or embryo.
DRAW_COLOR colony_color(const ZO_INFO* info, const SPOT* s) {
    if (g_bZebra) {
        if (deleted(s))
            return (s->flags & EMBRYO_HEAD) ? info->color_manual_picked : info->color_picked;
        return selected(s) ? info->color_curr : info->color_colonies;
    }
    if (s->flags & FILT_HAND_PICKED) return info->color_manual_picked;
    if (s->flags & FILT_PICKED) return info->color_picked;
    return selected(s) ? info->color_curr : info->color_colonies;
}

// shown_number: the number a colony shows: its number after renumbering,
// or its own when it was not renumbered.
long shown_number(const SPOT* s) {
    return s->colony_number != 0 ? s->colony_number : s->number;
}

// The ZebraAnnotation choice: which deleted embryos are still drawn.
enum ZebraOption { ZEBRA_FULL = 0, ZEBRA_ALLHEADS = 1, ZEBRA_HEADS = 2 };
int s_zebra_option = -1; // -1: not read yet

int zebra_option() {
    if (s_zebra_option >= 0) return s_zebra_option;
    int is_int = 0, value = 0;
    char text[KX_INI_TEXT_SIZE] = "";
    kx_get_inientry(INI_ZEBRAANNOTATION, &is_int, &value, text);
    if (ndcore_str_cmp_nocase(text, "full") == 0)
        s_zebra_option = ZEBRA_FULL;
    else if (ndcore_str_cmp_nocase(text, "heads") == 0)
        s_zebra_option = ZEBRA_HEADS;
    else
        s_zebra_option = ZEBRA_ALLHEADS; // "allheads", the default "nondeleted", anything else
    SLOG("draw_zebra", SLOG_DETAIL4, "ZebraAnnotation <%s>: %d", text, s_zebra_option);
    return s_zebra_option;
}

// draw_colonies: every colony of the bins, the deleted ones only in
// zebrafish mode (where they are embryos that the option may still show).
void draw_colonies(ND_WIDGET w, ZO_INFO* info) {
    SPOT* head = nullptr;
    void* cursor = nullptr;
    while (spb_next_bin(info->colonies, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            if (g_bZebra || !deleted(s)) zo_colony_draw(w, info, s, 1, "zo_colony_annotate");
}

// ---------------------------------------------------------------------------
// Blot cells

bool strip_mode() {
    return g_bElisa != 0;
}

bool composite(const ZO_INFO* info) {
    return info->img_info && (info->img_info->flags & IMG_COMPOSITE);
}

int cell_count(const BLOT_HDR* h) {
    if (h->num_rows < 1 || h->num_cols < 1 || (int64_t)h->num_rows * h->num_cols > INT32_MAX)
        return 0;
    return h->num_rows * h->num_cols;
}

struct Corners {
    int ul_x, ul_y, ur_x, ur_y, lr_x, lr_y, ll_x, ll_y;
};

// has_corners: the cell keeps corners of its own (a strip cell placed on
// its dot); the cells of a grid made over the image keep 0 and take their
// corners from the grid.
bool has_corners(const BLOT_CELL& c) {
    return c.uleft_x > 0 || c.uright_x > 0 || c.lright_x > 0 || c.lleft_x > 0;
}

// corners_of: cell index's corners, its own or the grid's.
Corners corners_of(const BLOT_HDR* hdr, const BLOT_CELL* cells, int index) {
    Corners k{};
    if (has_corners(cells[index]))
        zo_blot_cell_corners(&cells[index], 0, &k.ul_x, &k.ul_y, &k.ur_x, &k.ur_y, &k.lr_x, &k.lr_y,
                             &k.ll_x, &k.ll_y);
    else
        bl_get_coords(hdr, cells, index, &k.ul_x, &k.ul_y, &k.ur_x, &k.ur_y, &k.lr_x, &k.lr_y,
                      &k.ll_x, &k.ll_y);
    return k;
}

void outline(ND_WIDGET w, const Corners& k, const IH_IMAGE* image) {
    ih_draw_line(w, k.ul_x, k.ul_y, k.ur_x, k.ur_y, image);
    ih_draw_line(w, k.ur_x, k.ur_y, k.lr_x, k.lr_y, image);
    ih_draw_line(w, k.lr_x, k.lr_y, k.ll_x, k.ll_y, image);
    ih_draw_line(w, k.ul_x, k.ul_y, k.ll_x, k.ll_y, image);
}

// skipped: cells that are never outlined: padding and cells beyond the
// right edge of a strip, and in strip mode deleted cells.
bool skipped(const BLOT_CELL& c) {
    if (c.flags & (CELL_ABSENT | CELL_MISSING)) return true;
    return strip_mode() && (c.flags & CELL_DELETED);
}

// info_cell: the info cell of the row of a composite strip grid, or null.
const BLOT_CELL* info_cell(const char* reason, ZO_INFO* info, int row) {
    if (!composite(info)) return nullptr;
    return zo_elisa_infoblot(reason, info->blot_grid, row, info->blot_hdr->num_cols);
}

// plain_colour: the colour of an unselected cell of the grid: the
// normalisation colour for the reference (on a composite, the column its
// row's info cell ic names), else the grid colour.
DRAW_COLOR plain_colour(const ZO_INFO* info, int index, const BLOT_CELL* ic) {
    const BLOT_HDR* hdr = info->blot_hdr;
    const int cols = hdr->num_cols, row = index / cols, col = index % cols;
    if (composite(info) && ic) return col == ic->uleft_x ? info->color_norm : info->color_grid;
    if (index == hdr->sel_norm_idx || (hdr->norm_col_idx >= 0 && col == hdr->norm_col_idx % cols) ||
        (hdr->norm_row_idx >= 0 && row == hdr->norm_row_idx / cols))
        return info->color_norm;
    return info->color_grid;
}

// name_y: the row of a cell's name. Below the cell by default; on a
// composite, where the row's info cell says; in strip mode under the strip
// image, in the white rows the composite keeps there, the labels of every
// other cell lowered so that neighbours do not overlap.
int32_t name_y(ZO_INFO* info, const BLOT_CELL& cell, const Corners& k, const BLOT_CELL* info_c,
               bool strip) {
    const int64_t start = (int64_t)std::min(k.lr_y, k.ll_y) - 16;
    const int32_t lowered = (cell.flags & CELL_STRIPE) ? 20 : 2;
    if (composite(info)) return at(info_c ? (int64_t)info_c->lleft_x + lowered : start);
    if (!strip || !info->img_info) return at(start);
    const int64_t H = info->img_info->height, h = info->img_info->original_height;
    if (h + 30 < H) return at(h + 25 + lowered);
    if (h + 20 < H) return at(start + 20);
    return at(start);
}

// markers_in_use: the markers in use of a list (none for a null list).
int markers_in_use(const STDLIST* list) {
    if (!list || !list->markers) return 0;
    return std::clamp(list->num_points, 0, list->capacity);
}

void value_markers(ND_WIDGET w, ZO_INFO* info, const STDLIST* list, bool by_selection) {
    const int n = markers_in_use(list);
    for (int i = 0; i < n; i++) {
        const MARKER& m = list->markers[i];
        color(w, by_selection && (m.flags & MARKER_SELECTED) ? info->color_curr : info->color_stds);
        ih_draw_value_marker(w, m.ix, m.iy, 10, info->img_ptr, m.value, 3, 0);
    }
}

// ---------------------------------------------------------------------------
// The grid being defined

// corner_mark: the mark of a clicked grid corner, 50 down and 50 right.
void corner_mark(ND_WIDGET w, int32_t x, int32_t y, const IH_IMAGE* image) {
    ih_draw_line(w, x, y, x, at((int64_t)y + 50), image);
    ih_draw_line(w, x, y, at((int64_t)x + 50), y, image);
}

// preview_grid: the grid of rows x cols through upper-left a, upper-right
// b and lower-right c (the lower-left completing the parallelogram), every
// row and column line, without labels or normalisation. cells is a
// zero-filled array of rows x cols, so that every cell takes its corners
// from the grid.
void preview_grid(ND_WIDGET w, ZO_INFO* info, const BLOT_CELL* cells, int32_t ax, int32_t ay,
                  int32_t bx, int32_t by, int32_t cx, int32_t cy) {
    BLOT_HDR h{};
    h.sel_norm_idx = h.norm_row_idx = h.norm_col_idx = -1;
    h.num_rows = info->grid_rows;
    h.num_cols = info->grid_cols;
    h.uleft_x = ax;
    h.uleft_y = ay;
    h.uright_x = bx;
    h.uright_y = by;
    h.lright_x = cx;
    h.lright_y = cy;
    h.lleft_x = at((int64_t)cx + ax - bx);
    h.lleft_y = at((int64_t)cy + ay - by);
    h.bg_x1 = h.bg_y1 = h.bg_x2 = h.bg_y2 = -1;
    ih_draw_grid("zo_blot_paint", w, &h, cells, -1, info->img_ptr, 0, 0, 0);
}

// grid_rubber_band: the feedback of state 8 for the corners clicked so far
// and the pointer. The point being placed is drawn only once it has a
// position: right after a click it is still (-1, -1), and a line to there
// would stay on the image when the next move no longer erases it.
void grid_rubber_band(ND_WIDGET w, ZO_INFO* info) {
    const int n = info->num_grid_points;
    const int32_t* g = info->grid_points;
    if (!g || n < 1 || n > 3) {
        SLOG("zo_blot_paint", SLOG_EXIT, "grid points %d of %p, no draw", n, (const void*)g);
        return;
    }
    const IH_IMAGE* image = info->img_ptr;
    const bool pointer = info->rubber_x != -1;
    const int32_t px = info->rubber_x, py = info->rubber_y;
    const bool placed = g[2 * n - 2] != -1 || g[2 * n - 1] != -1;
    if (n == 1) {
        color(w, DRAW_XOR);
        if (pointer) corner_mark(w, px, py, image);
        if (placed) corner_mark(w, g[0], g[1], image);
        return;
    }
    if (n == 2) {
        color(w, DRAW_RED);
        corner_mark(w, g[0], g[1], image);
        color(w, DRAW_XOR);
        if (pointer) {
            ih_draw_line(w, g[0], g[1], px, py, image);
            ih_draw_line(w, px, py, px, at((int64_t)py + 50), image);
        }
        if (placed) {
            ih_draw_line(w, g[0], g[1], g[2], g[3], image);
            ih_draw_line(w, g[2], g[3], g[2], at((int64_t)g[3] + 50), image);
        }
        return;
    }
    color(w, DRAW_RED);
    corner_mark(w, g[0], g[1], image);
    ih_draw_line(w, g[0], g[1], g[2], g[3], image);
    ih_draw_line(w, g[2], g[3], g[2], at((int64_t)g[3] + 50), image);
    // the previews need every cell to draw every line: a zero-filled array
    // makes each cell take its corners from the header
    const int rows = info->grid_rows, cols = info->grid_cols;
    if (rows < 1 || cols < 1 || (int64_t)rows * cols > INT32_MAX / (int64_t)sizeof(BLOT_CELL)) {
        SLOG("zo_blot_paint", SLOG_EXIT, "grid of %d x %d, no preview", rows, cols);
        return;
    }
    auto* cells = (BLOT_CELL*)kx_alloc_msg((long)rows * cols * (long)sizeof(BLOT_CELL));
    if (!cells) {
        SLOG("zo_blot_paint", SLOG_EXIT, "no memory for %d x %d cells, no preview", rows, cols);
        return;
    }
    color(w, DRAW_XOR);
    if (pointer) preview_grid(w, info, cells, g[0], g[1], g[2], g[3], px, py);
    if (placed) preview_grid(w, info, cells, g[0], g[1], g[2], g[3], g[4], g[5]);
    kx_free(cells);
}

// grid_background: the feedback of state 9: the grid, and the background
// box being drawn.
void grid_background(ND_WIDGET w, ZO_INFO* info) {
    const IH_IMAGE* image = info->img_ptr;
    color(w, info->color_grid);
    ih_draw_grid("zo_blot_paint", w, info->blot_hdr, info->blot_grid, -1, image, 0, 0,
                 strip_mode());
    color(w, DRAW_XOR);
    const int32_t* b = info->grid_bg_box;
    if (info->rubber_x != -1) ih_draw_box(w, b[0], b[1], info->rubber_x, info->rubber_y, image);
    ih_draw_box(w, b[0], b[1], b[2], b[3], image);
}

} // namespace

// ---------------------------------------------------------------------------
// Calibration steps

void zo_calib_paint(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_calib_paint", SLOG_ENTRY, "area %p", (void*)area);
    if (!area || !info || !info->img_ptr) return;
    const IMGINTINFO* lu = info->img_int_info;
    if (!lu || lu->version == 0 || !lu->ori_x || !lu->ori_y || !lu->ext_x || !lu->ext_y ||
        !lu->wedge_values || lu->wedge_count <= 0) {
        SLOG("zo_calib_paint", SLOG_EXIT, "no step boxes");
        return;
    }
    const IH_IMAGE* image = info->img_ptr;
    Scope scope(area);
    color(area, DRAW_RED);
    font(area, ANN_12, image->new_zoom > 1 ? ANN_BOLD : ANN_PLAIN);
    // tall boxes get their values written downwards, one character a line
    const int32_t W0 = lu->ext_x[0], H0 = lu->ext_y[0];
    const bool vertical = W0 < H0;
    for (int i = 0; i < lu->wedge_count; i++) {
        const int64_t x = lu->ori_x[i], y = lu->ori_y[i];
        ih_draw_box(area, at(x), at(y), at(x + lu->ext_x[i]), at(y + lu->ext_y[i]), image);
        char od[64];
        std::snprintf(od, sizeof od, "%.3f", lu->wedge_values[i]);
        char text[2 * sizeof od];
        if (vertical) {
            size_t k = 0;
            for (const char* c = od; *c; c++) {
                text[k++] = *c;
                text[k++] = '\n';
            }
            text[k] = 0;
        } else {
            std::snprintf(text, sizeof text, "%s", od);
        }
        ih_draw_text(area, at(x + W0 / 2 - 2), at(y + H0), text, image, 0);
    }
    SLOG("zo_calib_paint", SLOG_EXIT, "%d boxes%s", lu->wedge_count, vertical ? ", vertical" : "");
}

// ---------------------------------------------------------------------------
// Colony regions, colonies and embryos

void zo_colony_set_circles(int flag) {
    s_bColoniesAsCircles = flag;
}

void zo_zebra_option_forget() {
    s_zebra_option = -1;
}

void zo_draw_single_region(ND_WIDGET area, ZO_INFO* info, SPOT_REGION* region, DRAW_COLOR c) {
    if (!area || !info || !region) return;
    if (region->x_loc < 0 || region->y_loc < 0 || region->radius <= 0) {
        SLOG("zo_draw_single_region", SLOG_DETAIL4, "region at (%d, %d) radius %d, no draw",
             region->x_loc, region->y_loc, region->radius);
        return;
    }
    const IH_IMAGE* image = info->img_ptr;
    Scope scope(area);
    const int64_t x = region->x_loc, y = region->y_loc, r = region->radius;
    color(area, c);
    ih_draw_ellipse(area, region->x_loc, region->y_loc, at(2 * r), at(2 * r), image);
    char name[sizeof region->name + 1];
    text_of(region->name, name, sizeof name);
    if (name[0]) {
        label_font(area);
        const int64_t len = (int64_t)std::strlen(name);
        // under the circle; where that leaves the image (a plate as large as
        // the image, or a view reduced so far that the text outgrows it),
        // just inside the circle's bottom and the image's right side instead
        int64_t left = x - len * 3 / 4, top = y + r + 2;
        int32_t tw = 0, th = 0;
        ih_text_size(area, name, image, &tw, &th);
        if (image && image->file_height > 0 &&
            top + th > (int64_t)(image->file_height * image->res_factor))
            top = std::max<int64_t>(y + r - 2 - th, 0);
        if (image && image->file_width > 0 &&
            left + tw > (int64_t)(image->file_width * image->res_factor))
            left = std::max<int64_t>((int64_t)(image->file_width * image->res_factor) - tw, 0);
        ih_draw_text(area, at(left), at(top), name, image, 0);
    }
}

void zo_draw_all_regions(ND_WIDGET area, ZO_INFO* info, DRAW_COLOR c) {
    if (!area || !info || !info->regions || info->num_colony_regions <= 0) return;
    Scope scope(area);
    for (SPOT_REGION* r = info->regions->next; r; r = r->next)
        zo_draw_single_region(area, info, r, c);
}

void zo_colony_annotate(ND_WIDGET area, ZO_INFO* info) {
    SLOG("zo_colony_annotate", SLOG_ENTRY, "area %p", (void*)area);
    if (!area || !info || !info->regions) {
        SLOG("zo_colony_annotate", SLOG_EXIT, "no regions");
        return;
    }
    Scope scope(area);
    // The colonies are drawn over the plates searched so far: once, after
    // the last plate whose find is done. Drawing them after each such plate
    // would only cover the same marks again.
    SPOT_REGION* last_found = nullptr;
    if (info->colonies)
        for (SPOT_REGION* r = info->regions->next; r; r = r->next)
            if (r->f & 0x2) last_found = r;
    const int32_t too_close = info->filt_prefs[3].too_close;
    for (SPOT_REGION* r = info->regions->next; r; r = r->next) {
        const DRAW_COLOR c = (r->f & 0x1) ? info->color_curr : info->color_region;
        zo_draw_single_region(area, info, r, c);
        if (g_bZebra && r->radius > 150) {
            // the exclusion ring: embryos closer to the rim are not kept
            SPOT_REGION ring = *r;
            std::snprintf(ring.name, sizeof ring.name, "Excl-ROI");
            ring.radius = at((int64_t)r->radius - too_close);
            zo_draw_single_region(area, info, &ring, c);
        }
        if (r == last_found) draw_colonies(area, info);
    }
    if (info->zo_state == CAL) zo_calib_annotate(area, info);
    SLOG("zo_colony_annotate", SLOG_EXIT, "done");
}

void zo_colony_paint(ND_WIDGET area) {
    ZO_INFO* info = zo_get_info_ptr();
    switch (info->zo_state) {
    case SELECTING:
    case REGION_DEFINED:
    case CAL:
        zo_colony_annotate(area, info);
        break;
    default: // the plate rubber bands are drawn by the mouse handlers
        break;
    }
}

void zo_colony_draw(ND_WIDGET area, ZO_INFO* info, SPOT* colony, int full, const char* reason) {
    SLOG(reason ? reason : "zo_colony_draw", SLOG_DETAIL4, "colony %p full %d", (void*)colony,
         full);
    if (!area || !info || !colony) return;
    const IH_IMAGE* image = info->img_ptr;
    Scope scope(area);
    color(area, colony_color(info, colony));
    const int32_t x = colony->x, y = colony->y;
    const bool sel = selected(colony);
    char text[32];
    if (s_bColoniesAsCircles) {
        const int32_t D = at((int64_t)colony->height + colony->width);
        if (sel || (colony->flags & (FILT_PICKED | FILT_HAND_PICKED))) {
            // a gap at the bottom tells the picked ones apart
            ih_draw_arc(area, x, y, D, D, 0, 180, image);
            ih_draw_arc(area, x, y, D, D, 180, 240, image);
            ih_draw_arc(area, x, y, D, D, 300, 360, image);
        } else {
            ih_draw_ellipse(area, x, y, D, D, image);
        }
        if (info->show_colony_numbers && (sel || (colony->flags & FILT_PICKED))) {
            const long number = shown_number(colony);
            std::snprintf(text, sizeof text, "%ld", number);
            label_font(area);
            ih_draw_text(area, at((int64_t)x - (number < 10 ? 1 : 3)), at((int64_t)y + 4), text,
                         image, 0);
        }
        return;
    }
    if (g_bZebra) {
        draw_zebra(colony, area, info);
        return;
    }
    if (info->colony_circles && (colony->flags & DRAWN_AS_CIRCLE))
        ih_draw_ellipse(area, x, y, 6, 6, image);
    else if (!(colony->flags2 & FILT_FILTERED))
        ih_draw_cross(area, x, y, 6, image, 1);
    const bool labelled = sel || full == 0;
    if (info->show_colony_numbers && labelled) {
        std::snprintf(text, sizeof text, "%ld", shown_number(colony));
        label_font(area);
        ih_draw_text(area, at((int64_t)x - 12), y, text, image, 0);
    }
    char name[sizeof colony->name + 1];
    text_of(colony->name, name, sizeof name);
    if (info->show_colony_names && labelled && name[0]) {
        label_font(area);
        ih_draw_text(area, at((int64_t)x + 6), y, name, image, 0);
    }
}

void draw_zebra(SPOT* embryo, ND_WIDGET area, ZO_INFO* info) {
    if (!embryo || !area || !info) return;
    const bool head = (embryo->flags & EMBRYO_HEAD) != 0;
    if (deleted(embryo)) {
        const int option = zebra_option();
        if ((head && option == ZEBRA_HEADS) || (!head && option != ZEBRA_FULL)) return;
    }
    const IH_IMAGE* image = info->img_ptr;
    Scope scope(area);
    const int32_t hx = (int32_t)(embryo->embryo_a & 0xFFFF),
                  hy = (int32_t)(embryo->embryo_b & 0xFFFF);
    ih_draw_ellipse(area, embryo->x, embryo->y, 15, 15, image);
    ih_draw_ellipse(area, hx, hy, 15, 15, image);
    int32_t dx = 0, dy = 0;
    if (fish_tailend(1, (int)((embryo->embryo_a >> 16) & 0xFF), &dx, &dy))
        ih_draw_line(area, hx, hy, at((int64_t)hx + dx), at((int64_t)hy + dy), image);
    draw_band_bounds(area, info, embryo->bnd_x, embryo->bnd_y);
}

// ---------------------------------------------------------------------------
// Blot and strip grids

void zo_dasgrid_labelsize(ND_WIDGET area, int zoom) {
    font(area, zoom >= 3 ? ANN_48 : zoom == 2 ? ANN_36 : zoom == 1 ? ANN_24 : ANN_12, ANN_PLAIN);
}

void zo_blot_paint_select(const char* reason, ND_WIDGET area, ZO_INFO* info, int index,
                          int is_selected) {
    const char* fn = reason ? reason : "zo_blot_paint_select";
    if (!area || !info || !info->blot_hdr || !info->blot_grid) {
        SLOG(fn, SLOG_EXIT, "no grid, no draw");
        return;
    }
    const BLOT_HDR* hdr = info->blot_hdr;
    const int n = cell_count(hdr);
    if (index < 0 || index >= n) {
        SLOG(fn, SLOG_EXIT, "cell %d outside the %d cells, no draw", index, n);
        return;
    }
    const BLOT_CELL& cell = info->blot_grid[index];
    if (skipped(cell)) return;
    const IH_IMAGE* image = info->img_ptr;
    const bool strip = strip_mode();
    const int cols = hdr->num_cols, row = index / cols, col = index % cols;
    Scope scope(area);
    // 2., 3. the colour: the normalisation reference stands out
    const BLOT_CELL* ic = info_cell(fn, info, row);
    color(area, is_selected ? info->color_curr : plain_colour(info, index, ic));
    // 4. the font
    if (strip)
        zo_dasgrid_labelsize(area, image ? image->zoom : 1);
    else
        label_font(area);
    // 5. the outline
    const Corners k = corners_of(hdr, info->blot_grid, index);
    outline(area, k, image);
    const int32_t lx = at((int64_t)std::max(k.ul_x, k.ll_x) + 1);
    // 6. row letter and column number
    if (!strip && info->show_blot_cell_labels) {
        char letter[4], label[32];
        kx_ltr(row, letter);
        std::snprintf(label, sizeof label, "%s %ld", letter, (long)col + 1);
        ih_draw_text(area, lx, std::max(k.ul_y, k.ur_y), label, image, 0);
    }
    // 7. the cell's name
    char name[sizeof cell.name + 1];
    text_of(cell.name, name, sizeof name);
    if ((strip || info->show_blot_cell_names) && name[0])
        ih_draw_text(area, lx, name_y(info, cell, k, ic, strip), name, image, 0);
}

void zo_elisa_paint_undraw(ND_WIDGET area, ZO_INFO* info, BLOT_CELL* cell) {
    if (!area || !info || !cell) return;
    if (cell->flags & (CELL_DELETED | CELL_ABSENT | CELL_MISSING)) return;
    const IH_IMAGE* image = info->img_ptr;
    // the cell's place in the grid, when it is a cell of the grid
    int index = -1;
    const BLOT_HDR* hdr = info->blot_hdr;
    if (hdr && info->blot_grid && cell >= info->blot_grid &&
        cell < info->blot_grid + cell_count(hdr))
        index = (int)(cell - info->blot_grid);
    Corners k{};
    if (index >= 0)
        k = corners_of(hdr, info->blot_grid, index);
    else
        zo_blot_cell_corners(cell, 0, &k.ul_x, &k.ul_y, &k.ur_x, &k.ur_y, &k.lr_x, &k.lr_y, &k.ll_x,
                             &k.ll_y);
    Scope scope(area);
    color(area, DRAW_XOR);
    zo_dasgrid_labelsize(area, image ? image->zoom : 1);
    outline(area, k, image);
    char name[sizeof cell->name + 1];
    text_of(cell->name, name, sizeof name);
    if (!name[0]) return;
    const BLOT_CELL* ic =
        index >= 0 ? info_cell("zo_elisa_paint_undraw", info, index / hdr->num_cols) : nullptr;
    color(area, DRAW_WHITE);
    ih_draw_text(area, at((int64_t)std::max(k.ul_x, k.ll_x) + 1), name_y(info, *cell, k, ic, true),
                 name, image, 0);
}

void zo_blot_paint_stds(ND_WIDGET area, ZO_INFO* info) {
    if (!area || !info || !info->define_grid_done || !info->blot_grid) return;
    Scope scope(area);
    label_font(area);
    value_markers(area, info, info->blot_cstdp ? *info->blot_cstdp : nullptr, true);
    value_markers(area, info, info->assign_stds, false);
}

void zo_blot_annotate(const char* reason, ND_WIDGET area, ZO_INFO* info) {
    const char* fn = reason ? reason : "zo_blot_annotate";
    SLOG(fn, SLOG_ENTRY, "area %p", (void*)area);
    if (!area || !info) return;
    Scope scope(area);
    const IH_IMAGE* image = info->img_ptr;
    const BLOT_HDR* hdr = info->blot_hdr;
    // a strip grid being drawn by hand replaces the grid and its labels on
    // the screen until it is done (or cancelled, which shows them again)
    const bool drawing = info->zo_state == DAS_GRID || info->zo_state == MKR_GRID;
    if (info->define_grid_done && hdr && info->blot_grid && !drawing) {
        const bool strip = strip_mode();
        // 1. the background box and the grid with its labels
        color(area, info->color_grid);
        label_font(area);
        if (hdr->bg_x1 != -1)
            ih_draw_box(area, hdr->bg_x1, hdr->bg_y1, hdr->bg_x2, hdr->bg_y2, image);
        const int axes = info->show_blot_axis_labels != 0;
        ih_draw_grid(fn, area, hdr, info->blot_grid, info->color_norm, image, axes ? 2 : 0,
                     axes ? 1 : 0, strip);
        // 2. every cell, the deleted ones crossed out. Neighbours share
        // their sides, and the cell drawn last colours a shared side: the
        // cells in the grid colour go first, then the normalisation
        // reference, then the selected cells, so that each of these shows
        // its whole outline as it does when it is drawn alone.
        color(area, info->color_curr);
        const int n = cell_count(hdr);
        auto rank = [&](int i) {
            if (info->blot_grid[i].flags & CELL_SELECTED) return 2;
            const BLOT_CELL* ic = info_cell(fn, info, i / hdr->num_cols);
            return plain_colour(info, i, ic) == info->color_grid ? 0 : 1;
        };
        std::vector<int> ranks(n);
        for (int i = 0; i < n; i++)
            ranks[i] = rank(i);
        for (int pass = 0; pass < 3; pass++)
            for (int i = 0; i < n; i++) {
                if (ranks[i] != pass) continue;
                const BLOT_CELL& cell = info->blot_grid[i];
                zo_blot_paint_select(fn, area, info, i, (cell.flags & CELL_SELECTED) != 0);
                if (!strip && (cell.flags & CELL_DELETED)) {
                    Corners k{};
                    bl_get_coords(hdr, info->blot_grid, i, &k.ul_x, &k.ul_y, &k.ur_x, &k.ur_y,
                                  &k.lr_x, &k.lr_y, &k.ll_x, &k.ll_y);
                    color(area, info->color_grid);
                    ih_draw_line(area, k.ul_x, k.ul_y, k.lr_x, k.lr_y, image);
                    ih_draw_line(area, k.ur_x, k.ur_y, k.ll_x, k.ll_y, image);
                }
            }
        // 3. the standards
        zo_blot_paint_stds(area, info);
    }
    // 4. a grid being clicked or its background being dragged: the image
    // under it was painted afresh, so nothing of its rubber band is left to
    // erase; it is drawn where the points are and the anchor cleared, so
    // that the next move erases just that (else it would draw the band it
    // thinks it erases, and leave it)
    if (info->zo_state == DEFINING_GRID || info->zo_state == DEFINING_GRID_BG) {
        info->rubber_x = info->rubber_y = -1;
        if (info->zo_state == DEFINING_GRID)
            grid_rubber_band(area, info);
        else
            grid_background(area, info);
    }
    if (info->zo_state == CAL) zo_calib_annotate(area, info);
    if (info->zo_state == DAS_GRID || info->zo_state == MKR_GRID)
        zo_dasgrid_annotate(fn, area, info);
    SLOG(fn, SLOG_EXIT, "done");
}

void zo_blot_paint(ND_WIDGET area) {
    ZO_INFO* info = zo_get_info_ptr();
    SLOG("zo_blot_paint", SLOG_ENTRY, "state %d", info->zo_state);
    if (!area) return;
    Scope scope(area);
    switch (info->zo_state) {
    case SELECTING:
        if (info->selection_mode == ZO_SEL_STANDARDS)
            zo_blot_paint_stds(area, info);
        else
            zo_blot_annotate("zo_blot_paint", area, info);
        break;
    case DEFINING_GRID:
        grid_rubber_band(area, info);
        break;
    case DEFINING_GRID_BG:
        grid_background(area, info);
        break;
    case ADDING:
    case CAL:
    case DAS_GRID:
    case MKR_GRID:
        zo_blot_annotate("zo_blot_paint", area, info);
        break;
    case ASSIGN_STDS:
        zo_blot_annotate("zo_blot_paint", area, info);
        label_font(area);
        value_markers(area, info, info->assign_stds, false);
        break;
    default:
        break;
    }
}
