// zo_elisa_immco.cpp - the IMMCO steps on the strip image (see
// zo_elisa_immco.h). The horizontal profile shares the Mikrogen dark
// profile's array and its 2500 columns; a wider strip is profiled over
// its first 2500. The spacers are spots of the image's bin (which owns
// them); the spacer table and the 14 section records are module state of
// the strip being analysed, valid until the next init.

#include "assays/info/zo_elisa_immco.h"

#include "assays/bl_coord.h"
#include "assays/info/zo_blot.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "assays/zo_immco.h"
#include "assays/zo_mikrogen.h"
#include "assays/zo_razerir.h"
#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Slots run left to right across the strip: slot 14 is the right edge spacer, and the scanned ones
// fill from slot 13 downwards. A strip with too few spacers therefore leaves its empty slots at
// the low end. The pointers are borrowed from the spot bin and must not be freed here.
SPOT* s_pSpacers[IMMCO_SPACERS];
int s_iNumSpacers = 0;
// Records are filled without gaps from index 0; s_iNumSections tells how many belong to the strip.
IMMCO_SECTION s_sSections[IMMCO_SECTIONS];
int s_iNumSections = 0;

constexpr int PAD = 25;         // white rows above the strip
constexpr int SLICE_STEP = 5;   // lines above and below the middle line
constexpr int COLUMN_INSET = 7; // a section's columns lie this far inside it
constexpr int SPACER_BACK = 20;
constexpr int SPACER_SIG = 230;
constexpr int RIGHT_INSET = 3;   // an edge this near the image's is moved in
constexpr int PIXEL_BACKOFF = 4; //
constexpr int NORM_INDEX = 2;

// Halves go towards plus infinity, also below zero: 2.5 gives 3 and -2.5 gives -2, where a plain
// cast would cut both to 2 and -2.
int round_half_up(double t) {
    return (int)std::floor(t + 0.5);
}

// The buffer is sized to the full image width before the read, so callers can index it by image
// column. A result of 0 means the line could not be read.
int read_line(ZO_INFO* info, int line, std::vector<int32_t>& values) {
    values.assign((size_t)info->img_info->width, 0);
    return tdi_das_horizontal(info->img_info, info->img_cache, line, 0, 0, values.data());
}

bool has_image(const ZO_INFO* info) {
    return info && info->img_info && info->img_cache && info->img_info->width > 0;
}

// The scale is a power of ten: resolution 100 with scale -3 gives 0.1.
double pixel_mm(int32_t resolution, int32_t scale) {
    return resolution * std::pow(10.0, scale);
}

// Top and bottom start two lines inside the image, left and right at -1 for "not set", and the
// column buffers at 255, the value used for places with no data.
void reset_sections(int height) {
    for (IMMCO_SECTION& s : s_sSections) {
        s = IMMCO_SECTION{};
        s.left = s.right = -1;
        s.top = 2;
        s.bottom = height - 2;
        std::fill(s.lcol, s.lcol + IMMCO_COLUMN, 255);
        std::fill(s.rcol, s.rcol + IMMCO_COLUMN, 255);
    }
    s_iNumSections = 0;
}

// add_spacer: a spacer spot of columns left..right entered at index;
// false when the bin refuses it.
bool add_spacer(ZO_INFO* info, int index, int left, int right, int top, int bottom) {
    // The spot belongs to this function until the bin accepts it; if the bin refuses, it is freed
    // here and no count or slot changes. The index is not checked, so callers must keep it within
    // 0..14.
    SPOT* s = sp_make_spot();
    if (!s) return false;
    IMMCOSpacerSetup(s, info, left, right, top, bottom);
    SPOT_REGION* region = info->spot_region_hdr;
    if (region) s->number = region->next_spot_num++;
    if (spb_add_spot(info->spot_bin, s) != SPB_DONE) {
        sp_free_spot(s);
        return false;
    }
    if (region) region->num_spots++;
    s_iNumElisaSpots++;
    s_iNumSpacers++;
    s_pSpacers[index] = s;
    return true;
}

// read_columns: a section's two columns over the strip's lines, 255 past
// those read.
void read_columns(ZO_INFO* info, IMMCO_SECTION& s) {
    // Both buffers are filled again before each read, because the image may have fewer than
    // IMMCO_COLUMN lines and the rest must not keep values of an earlier strip.
    std::fill(s.lcol, s.lcol + IMMCO_COLUMN, 255);
    std::fill(s.rcol, s.rcol + IMMCO_COLUMN, 255);
    const int last = info->img_info->width - 1;
    // The columns are taken 7 inside the section, away from the spacers: a section of 40..60 is
    // read at 47 and 53. The clamp keeps a narrow or outlying section within the image.
    const int lx = std::clamp(s.left + COLUMN_INSET, 0, std::max(last, 0));
    const int rx = std::clamp(s.right - COLUMN_INSET, 0, std::max(last, 0));
    tdi_das_slices(info->img_info, info->img_cache, lx, s.lcol, rx, s.rcol, IMMCO_COLUMN);
}

} // namespace

SPOT* zo_elisa_immco_spacer(int i) {
    return i >= 0 && i < IMMCO_SPACERS ? s_pSpacers[i] : nullptr;
}
int zo_elisa_immco_num_spacers() {
    return s_iNumSpacers;
}
// The index is checked against the table size, not the number found, so a record past
// zo_elisa_immco_num_sections() is returned too.
const IMMCO_SECTION* zo_elisa_immco_section(int i) {
    return i >= 0 && i < IMMCO_SECTIONS ? &s_sSections[i] : nullptr;
}
int zo_elisa_immco_num_sections() {
    return s_iNumSections;
}

int zo_elisa_HorizontalSlice(ZO_INFO* info, int left_x, int right_x, int middle_y, int is_immco,
                             int* darkest90) {
    // The shared profile is cleared before anything can fail, so a failed call leaves zeros and
    // not the profile of the previous strip.
    int32_t* p = zo_mkg_dark_profile();
    std::fill(p, p + MKG_PROFILE, 0);
    if (darkest90) *darkest90 = 0;
    if (!has_image(info)) {
        SLOG("zo_elisa_HorizontalSlice", SLOG_EXIT, "no image, TRUE");
        return 1;
    }
    const char* names[3] = {"top", "mid", "bottom"};
    std::vector<int32_t> lines[3];
    for (int i = 0; i < 3; i++)
        if (!read_line(info, middle_y + (i - 1) * SLICE_STEP, lines[i])) {
            SLOG("zo_elisa_HorizontalSlice", SLOG_EXIT, "%s slice failed, TRUE", names[i]);
            return 1;
        }
    const int width = info->img_info->width;
    const int right = std::min({right_x, width, (int)MKG_PROFILE});
    for (int x = std::max(left_x, 0); x < right; x++)
        p[x] = (lines[0][(size_t)x] + lines[1][(size_t)x] + lines[2][(size_t)x]) / 3;
    // Columns 0 and 1 take the value of column 2, so the smoothing below starts from a level edge.
    p[0] = p[1] = p[2];
    // the columns just right of the strip take its last value, inside the
    // profile only
    if (right_x >= 0 && right_x < MKG_PROFILE)
        for (int x = right_x + 1; x <= right_x + 2 && x < MKG_PROFILE; x++)
            p[x] = p[right_x];
    // The three-point mean reads from a copy; working in place would feed already smoothed left
    // neighbours into the next column. Dividing by 3.0 keeps the fraction for rounding: 10, 10, 12
    // gives 10.67, stored as 11.
    std::vector<int32_t> before(p, p + MKG_PROFILE);
    for (int i = 1; i <= std::min(width - 2, MKG_PROFILE - 2); i++)
        p[i] = round_half_up((before[(size_t)i - 1] + before[(size_t)i] + before[(size_t)i + 1]) /
                             3.0);
    std::vector<int32_t> sorted(p, p + MKG_PROFILE);
    std::sort(sorted.begin(), sorted.end());
    const size_t at = std::min((size_t)(0.9 * width), sorted.size() - 1);
    if (darkest90) *darkest90 = sorted[at];
    SLOG("zo_elisa_HorizontalSlice", SLOG_EXIT, "immco %d, *iDarkest90 %d", is_immco, sorted[at]);
    return 0;
}

int zo_elisa_IMMCOinit(ZO_INFO* info) {
    if (!info || !info->img_info) {
        SLOG("zo_elisa_IMMCOinit", SLOG_EXIT, "no image, TRUE");
        return 1;
    }
    reset_sections(info->img_info->original_height);
    // the candidates point into the bin about to go
    for (SPOT*& s : s_pElisaSpots)
        s = nullptr;
    s_iNumElisaSpots = 0;
    if (info->spot_bin && spb_bin_destroy(&info->spot_bin) != SPB_DONE) {
        SLOG("zo_elisa_IMMCOinit", SLOG_EXIT, "cannot destroy existing bin, TRUE");
        return 1;
    }
    info->spot_bin = nullptr;
    if (spb_bin_create(&info->spot_bin, info->img_info->width, info->img_info->height) !=
        SPB_DONE) {
        SLOG("zo_elisa_IMMCOinit", SLOG_EXIT, "cannot create new bin, TRUE");
        return 1;
    }
    // The new bin is empty, so the region's count returns to 0 and spot numbering starts again at
    // 1.
    if (info->spot_region_hdr) {
        info->spot_region_hdr->num_spots = 0;
        info->spot_region_hdr->next_spot_num = 1;
    }
    // IMMCOspacers adds to this count and decides by it whether the set is complete, so init has
    // to run before each strip's spacers are entered.
    s_iNumSpacers = 0;
    std::fill(s_pSpacers, s_pSpacers + IMMCO_SPACERS, nullptr);
    return 0;
}

void IMMCOSpacerSetup(SPOT* spacer, ZO_INFO* info, int left_x, int right_x, int top_y,
                      int bottom_y) {
    if (!spacer) return;
    const int a = left_x, b = right_x, c = top_y, d = bottom_y;
    const int e = round_half_up((c + d) / 2.0);
    spacer->x = round_half_up((a + b) / 2.0);
    spacer->y = e;
    spacer->left_x = a;
    spacer->right_x = b;
    // Both ends are included: columns 10..39 are 30 wide.
    spacer->width = b - a + 1;
    spacer->height = d - c + 1;
    spacer->back_dv = SPACER_BACK;
    spacer->sig_dv = SPACER_SIG;
    spacer->flags = ELISA_SPACER; // status 0
    const IMG_INFO* h = info ? info->img_info : nullptr;
    // Area is the pixel count times the size of one pixel; without an image it is 0, which makes
    // ii and ii2 0 as well.
    spacer->area = h ? spacer->height * spacer->width * pixel_mm(h->x_resolution, h->x_scale) *
                           pixel_mm(h->y_resolution, h->y_scale)
                     : 0.0;
    spacer->ii = spacer->ii2 =
        spacer->area * ih_lookup_val(info ? info->img_int_info : nullptr, SPACER_SIG);
    // The outline has 36 points, numbered from the middle of the right side (0) up, along the top
    // to the left side (18 is its middle), then down and back along the bottom.
    auto ray = [&](int k, int x, int y) {
        spacer->bnd_x[k] = x;
        spacer->bnd_y[k] = y;
    };
    ray(0, b, e);
    ray(18, a, e);
    const double step = (e - c - 3) / 7.0;
    for (int k = 1; k <= 7; k++) {
        const int up = e - (int)(k * step - 0.5), down = e + (int)(k * step + 0.5);
        ray(k, b, up);
        ray(36 - k, b, down);
        ray(18 - k, a, up);
        ray(18 + k, a, down);
    }
    for (int k = 1; k <= 3; k++) {
        // Three points divide the width, the last on the left column: for columns 10..39 they are
        // 30, 20 and 10.
        const int x = b - (int)(k * spacer->width / 3.0 - 0.5);
        ray(7 + k, x, c + 2);
        ray(29 - k, x, d - 2);
    }
}

int zo_elisa_IMMCOspacers(ZO_INFO* info, int left_end, int right_edge, int top, int bottom,
                          int value) {
    if (!has_image(info) || !info->spot_bin) {
        SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "no image or bin, TRUE");
        return 1;
    }
    const int width = info->img_info->width;
    int b = std::min(right_edge, width);
    // This leaves the edge spacer some columns of its own: in an image 1000 wide, an edge at 1000
    // moves to 997 and the spacer covers 997..999, while an edge at 996 stays.
    if (b > width - PIXEL_BACKOFF) b -= RIGHT_INSET;
    // The edge spacer goes in before the scan, which is given the count so far and the edge as its
    // right limit.
    if (!add_spacer(info, IMMCO_SPACERS - 1, b, width - 1, top, bottom)) {
        SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "cannot spb_add_spot Right Edge spacer (%d) TRUE",
             b);
        return 1;
    }
    IMMCO_SPAN spans[IMMCO_SPACERS];
    const int n = zo_immco_scan(zo_mkg_dark_profile(), std::min(width, (int)MKG_PROFILE), left_end,
                                b, value, s_iNumSpacers, spans);
    for (int i = 0; i < n; i++) {
        // Spans are stored from the right: the first goes to slot 13, the next to slot 12, and so
        // on.
        const int index = IMMCO_SPACERS - 2 - i;
        if (!add_spacer(info, index, spans[i].left, spans[i].right, top, bottom)) {
            SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "cannot spb_add_spot spacer %d, TRUE", index);
            return 1;
        }
    }
    if (s_iNumSpacers == IMMCO_SPACERS) {
        SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "OK (FALSE), s_iNumSpacers %d", s_iNumSpacers);
        return 0;
    }
    // One missing spacer can be made up for below; with 13 or fewer the strip is given up.
    if (s_iNumSpacers < IMMCO_SPACERS - 1) {
        SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT,
             "BIG TROUBLE: missing at least 2 spacers (%d), TRUE", s_iNumSpacers);
        return 1;
    }
    // Since slots fill downwards from 14, the one gap has to be slot 0, the only spacer that is
    // worked out from the others.
    for (int k = 1; k < IMMCO_SPACERS; k++)
        if (!s_pSpacers[k]) {
            SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "BIG TROUBLE: missing spacer is %d, TRUE", k);
            return 1;
        }
    IMMCO_SPAN known[IMMCO_SPACERS]{};
    for (int k = 1; k < IMMCO_SPACERS; k++)
        known[k] = IMMCO_SPAN{s_pSpacers[k]->left_x, s_pSpacers[k]->right_x};
    IMMCO_SPAN first{};
    // Spacer 0 is placed from the known spans and the strip's left end, and is entered only when
    // that gives a position.
    if (!zo_immco_spacer0(known, left_end, &first) ||
        !add_spacer(info, 0, first.left, first.right, top, bottom)) {
        SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "BIG TROUBLE: bad position for Spacer 0 (%d, %d)",
             first.left, first.right);
        return 1;
    }
    SLOG("zo_elisa_IMMCOspacers", SLOG_EXIT, "OK (FALSE), s_iNumSpacers %d", s_iNumSpacers);
    return 0;
}

int zo_elisa_IMMCOsections(ZO_INFO* info) {
    s_iNumSections = 0;
    if (!has_image(info)) return 0;
    const int width = info->img_info->width;
    const int height = info->img_info->original_height;
    char layout[64], patient[64];
    const int wells = zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient);
    SLOG("zo_elisa_IMMCOsections", SLOG_DETAIL4, "now try Lap 8...");
    // Each section lies between two neighbouring spacers, so 15 spacers give 14 sections. A pair
    // with an empty slot is skipped without using up a record, so the record index can differ from
    // k - 1.
    for (int k = 1; k < IMMCO_SPACERS && s_iNumSections < IMMCO_SECTIONS; k++) {
        const SPOT* l = s_pSpacers[k - 1];
        const SPOT* r = s_pSpacers[k];
        if (!l || !r) continue;
        IMMCO_SECTION& s = s_sSections[s_iNumSections];
        s.centre_y = round_half_up((l->y + r->y) / 2.0);
        s.left = l->right_x;
        s.right = std::min(r->left_x, width - 2);
        s.blots = zo_immco_blots(wells, s_iNumSections);
        // This reads the shared dark profile, so zo_elisa_HorizontalSlice must have run for this
        // strip, with no Mikrogen step overwriting it since.
        zo_immco_section_profile(zo_mkg_dark_profile(), std::min(width, (int)MKG_PROFILE), &s);
        SLOG("zo_elisa_IMMCOsections", SLOG_DETAIL4, "[%2d] [%4d - %4d] (%3d) back %d",
             s_iNumSections, s.left, s.right, s.blots, s.back);
        s_iNumSections++;
    }
    // The strip's top and bottom are found per section, in a second pass once the left and right
    // ends are known.
    for (int i = 0; i < s_iNumSections; i++) {
        IMMCO_SECTION& s = s_sSections[i];
        read_columns(info, s);
        zo_elisa_immco_slices(height, s.left + COLUMN_INSET, s.lcol, s.right - COLUMN_INSET, s.rcol,
                              &s.top, &s.bottom);
        SLOG("zo_elisa_IMMCOsections", SLOG_DETAIL4, "[%2d] T %2d B %2d", i, s.top, s.bottom);
    }
    return s_iNumSections;
}

int zo_elisa_IMMCOgrid(ZO_INFO* info) {
    if (!info || !info->blot_hdr) {
        SLOG("zo_elisa_IMMCOgrid", SLOG_EXIT, "Big Trouble: blot_grid is NULL, TRUE");
        return 1;
    }
    const int columns = s_iElisaDots;
    // The grid's shape is handed over through the header, so both counts must be set before
    // zo_blot_create_grid.
    info->blot_hdr->num_cols = columns;
    info->blot_hdr->num_rows = 1;
    zo_blot_create_grid(info, 1, "IMMCO create");
    if (!info->blot_grid || columns <= 0) {
        SLOG("zo_elisa_IMMCOgrid", SLOG_EXIT, "Big Trouble: blot_grid is NULL, TRUE");
        return 1;
    }
    info->blot_hdr->f &= ~(uint32_t)BLOT_MANUAL_STRIP;
    info->blot_hdr->sel_norm_idx = NORM_INDEX;
    info->img_edited = 1;
    char layout[64], patient[64];
    const int wells = zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient);
    // An empty slot is passed on as right end 0.
    int32_t rights[IMMCO_SPACERS];
    for (int i = 0; i < IMMCO_SPACERS; i++)
        rights[i] = s_pSpacers[i] ? s_pSpacers[i]->right_x : 0;
    const int spacers = s_pSpacers[IMMCO_SECTIONS - 1] ? IMMCO_SPACERS : IMMCO_SECTIONS - 1;
    IMMCO_BOX boxes[32];
    // The box count is capped by both the 32 boxes here and the cells of the grid, so the loop
    // below cannot run past either.
    const int n = zo_immco_boxes(s_sSections, s_iNumSections, rights, spacers, wells, boxes,
                                 std::min(columns, 32));
    if (n < 0) return 1;
    int previous = -1;
    for (int i = 0; i < n; i++) {
        BLOT_CELL& c = info->blot_grid[i];
        const IMMCO_BOX& box = boxes[i];
        c.uleft_x = c.lleft_x = box.x0;
        c.uright_x = c.lright_x = box.x1;
        c.uleft_y = c.uright_y = box.y0;
        c.lleft_y = c.lright_y = box.y1;
        zo_elisa_blot_name(i, c.name, sizeof c.name);
        // The first cell of each section loses CELL_STRIPE: boxes of sections 0, 0, 1 clear it in
        // cells 0 and 2. Cells beyond the boxes returned stay as the grid creation left them.
        if (box.section != previous) c.flags &= ~(uint32_t)CELL_STRIPE;
        previous = box.section;
    }
    SLOG("zo_elisa_IMMCOgrid", SLOG_EXIT, "OK, FALSE");
    return 0;
}
