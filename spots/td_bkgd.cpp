// td_bkgd.cpp - the cell background table.
//
// One pass over the image, one band of cell rows (an eighth of the image)
// in use in the line cache at a time; each cell takes one histogram of at
// most 8192 counts. The levels are integers in the image's grey-level
// units; every product and sum that a 16-bit image can carry past 2^31 (a
// cell of more than 32768 pixels, the squared deviations) is taken in 64
// bits.

#include "spots/td_bkgd.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <algorithm>
#include <cmath>

namespace {

// Estimates the background of an image on a coarse grid and interpolates it for single spots. Each
// cell's level comes from the histogram of its pixels; when all 64 are known, border levels far
// from the mean are replaced from their neighbours. The finished table belongs to the caller and
// is only read when spots are given their background. No state is kept between calls.
constexpr int N = BKGD_CELLS;
constexpr int MERGE_16 = 8; // 2-byte values share a bin by eights

// cells_of: ceil(size x 0.125), the cells' side along an axis.
int cells_of(int size) {
    // Rounding up lets eight cells cover the axis: 100 pixels give cells of 13, and the last one
    // is cut short. Sizes that are small and no multiple of 8 can leave the last cells empty.
    return (int)std::ceil(size * 0.125);
}

} // namespace

void tdb_free_background(BKGD_TABLE** table) {
    if (!table || !*table) return;
    // The levels are reached through the table, so they must be freed before it.
    kx_free((*table)->values);
    kx_free(*table);
    *table = nullptr;
}

int tdb_get_cell_background(const unsigned char* const* rows, int count, int bytes, int cell,
                            int width) {
    const int bins = bytes == 2 ? 65536 / MERGE_16 : 256;
    const int factor = bytes == 2 ? MERGE_16 : 1;
    // The counts are incremented below without being cleared here, so this depends on kx_alloc_msg
    // returning zeroed memory.
    int32_t* hist = (int32_t*)kx_alloc_msg((long)bins * (long)sizeof(int32_t));
    if (!hist) {
        kx_dbg("tdb_get_cell_background", "histogram");
        return -1;
    }
    const int w = cells_of(width);
    // With width 100 the cells are 13 wide and cell 7 takes columns 91 to 98. A cell starting at
    // or past width - 1 counts no pixels.
    const int x0 = cell * w, x1 = std::min((cell + 1) * w, width - 1);
    long pixels = 0;
    for (int j = 0; rows && j < count; j++) {
        const unsigned char* p = rows[j];
        if (!p || x1 <= x0) continue;
        if (bytes == 2) {
            for (int x = x0; x < x1; x++)
                hist[((int)p[2 * x] | (int)p[2 * x + 1] << 8) / MERGE_16]++;
        } else {
            for (int x = x0; x < x1; x++)
                hist[p[x]]++;
        }
        pixels += x1 - x0;
    }
    // low end: the first bin past a quarter of the bins, or past 5 % of
    // the pixels
    const long five = (long)(0.05 * pixels);
    int low = 0;
    long running = 0;
    for (int i = 0; i < bins; i++) {
        running += hist[i];
        // With 1000 pixels the running count must reach 51. In a 256-bin histogram a non-empty bin
        // from 65 on is taken whatever the count.
        if (hist[i] > 0 && (i > bins / 4 || running > five)) {
            low = i;
            break;
        }
    }
    int high = bins - 1;
    for (int i = bins - 1; i > low; i--)
        if (hist[i] > 0) {
            high = i;
            break;
        }
    // the peak and its plateau in the lowest quarter of the range, the
    // low end's bin at least
    const int end = std::max(low + (int)(0.25 * (high - low)), low + 1);
    long peak = 0;
    int at = 0, plateau = 0, plateau_end = -1;
    for (int i = low; i < end && i < bins; i++) {
        const long c = hist[i];
        // With a peak of 100, a count of 111 starts a new peak, while 90 to 110 directly after the
        // plateau widens it and leaves the peak at 100. A bin outside that range ends the plateau,
        // as plateau_end no longer moves.
        if (c > peak + (long)(peak * 0.1)) {
            peak = c;
            at = i;
            plateau = 0;
            plateau_end = i;
        } else if (peak > 0 && i == plateau_end + 1 && c >= peak - (long)(peak * 0.1)) {
            plateau_end++;
            plateau++;
        }
    }
    kx_free(hist);
    // Half the plateau moves the level to its middle: peak bin 40 with plateau 6 gives 43, or 344
    // for 2-byte pixels. A cell without pixels gives 0.
    return factor * (at + plateau / 2);
}

void tdb_fix_edge_cell(int32_t* v, const bool* out, int r, int c) {
    const int inner = r == 0 ? 1 : N - 2;
    int64_t sum = 0;
    int n = 0;
    auto add = [&](int rr, int cc, bool use) {
        if (!use) return;
        sum += v[rr * N + cc];
        n++;
    };
    if (c == 0 || c == N - 1) {
        const int oc = c == 0 ? 1 : N - 2;
        add(r, oc, !out[r * N + oc]);
        add(inner, c, !out[inner * N + c]);
        // The diagonal cell is added even if it is an outlier, so n is at least 1 and the division
        // below cannot be by zero.
        add(inner, oc, true);
    } else {
        add(r, c - 1, !out[r * N + c - 1]);
        add(r, c + 1, !out[r * N + c + 1]);
        for (int cc = c - 1; cc <= c + 1; cc++)
            add(inner, cc, true);
    }
    v[r * N + c] = (int32_t)(sum / n);
}

void tdb_fix_side_cell(int32_t* v, const bool* out, int r, int c) {
    const int inner = c == 0 ? 1 : N - 2;
    int64_t sum = 0;
    int n = 0;
    // The flags are not updated after a correction, so a corner that was corrected earlier is
    // still left out here.
    for (int rr : {r - 1, r + 1})
        if (!out[rr * N + c]) {
            sum += v[rr * N + c];
            n++;
        }
    // The inner column is taken without an outlier test. For r = 1 it includes row 0, at the level
    // the edge pass may already have given it.
    for (int rr = r - 1; rr <= r + 1; rr++) {
        sum += v[rr * N + inner];
        n++;
    }
    v[r * N + c] = (int32_t)(sum / n);
}

void tdb_fix_outliers(int32_t* v) {
    if (!v) return;
    int64_t total = 0;
    for (int i = 0; i < N * N; i++)
        total += v[i];
    // The factor is 1/64, the share of each cell in the mean.
    const double m = total * 0.015625;
    int64_t squares = 0;
    for (int i = 0; i < N * N; i++)
        squares += (int64_t)((v[i] - m) * (v[i] - m));
    // Example: 63 levels of 100 and one of 164 give m = 101 and a squares' sum of 4032. Divided by
    // 63 that is 64, so d = 16 and only the 164 lies outside 85 to 117.
    const double d = 2 * std::sqrt((double)(squares / (N * N - 1)));
    bool out[N * N];
    // All flags are set before any level changes, so the corrections do not shift the limits. The
    // strict comparisons leave a flat table, where d is 0, without outliers.
    for (int i = 0; i < N * N; i++)
        out[i] = v[i] < m - d || v[i] > m + d;
    for (int c = 0; c < N; c++)
        for (int r : {0, N - 1})
            if (out[r * N + c]) tdb_fix_edge_cell(v, out, r, c);
    for (int r = 1; r < N - 1; r++)
        for (int c : {0, N - 1})
            if (out[r * N + c]) tdb_fix_side_cell(v, out, r, c);
}

void tdb_slog_background(const BKGD_TABLE* t) {
    if (!slog_wanted() || !t || !t->values) return;
    SLOG("tdb_slog_background", SLOG_DETAIL4, "Background table");
    for (int r = 0; r < N; r++) {
        const int32_t* v = t->values + r * N;
        // The format and arguments are written out for eight columns and must follow any change of
        // BKGD_CELLS.
        SLOG("tdb_slog_background", SLOG_DETAIL4, "%5ld %5ld %5ld %5ld %5ld %5ld %5ld %5ld",
             (long)v[0], (long)v[1], (long)v[2], (long)v[3], (long)v[4], (long)v[5], (long)v[6],
             (long)v[7]);
    }
}

int tdb_make_background(BKGD_TABLE** out, const IMG_INFO* info, IMG_CACHE* cache) {
    SLOG("tdb_make_background", SLOG_ENTRY, "info %p, cache %p", (const void*)info, (void*)cache);
    if (out) *out = nullptr;
    if (!out || !info || !cache || info->width < 1 || info->height < 1) {
        SLOG("tdb_make_background", SLOG_EXIT, "no image, %d", TDB_NOT_MADE);
        return TDB_NOT_MADE;
    }
    BKGD_TABLE* t = (BKGD_TABLE*)kx_alloc_msg((long)sizeof(BKGD_TABLE));
    if (t) t->values = (int32_t*)kx_alloc_msg(N * N * (long)sizeof(int32_t));
    const int rows_per_cell = cells_of(info->height);
    const unsigned char** band =
        (const unsigned char**)kx_alloc_msg((long)rows_per_cell * (long)sizeof(char*));
    if (!t || !t->values || !band) {
        tdb_free_background(&t);
        kx_free(band);
        SLOG("tdb_make_background", SLOG_EXIT, "no memory, %d", TDB_NOT_MADE);
        return TDB_NOT_MADE;
    }
    t->rows_per_cell = rows_per_cell;
    t->cols_per_cell = cells_of(info->width);
    const int bytes = info->bytes == 2 ? 2 : 1;
    bool ok = true;
    for (int r = 0; r < N && ok; r++) {
        const int first = r * rows_per_cell;
        int count = 0;
        // A height of 100 gives bands of 13 rows, the last holding only rows 91 to 99. A band
        // wholly below the image has count 0 and its levels become 0.
        for (int j = 0; j < rows_per_cell && first + j < info->height; j++) {
            band[j] = tdi_get_line(cache, first + j, 0);
            if (!band[j]) {
                ok = false;
                break;
            }
            // Only rows actually obtained are counted, so the release loop gives back exactly
            // those, also after a failed read.
            count++;
        }
        for (int c = 0; c < N && ok; c++) {
            const int level = tdb_get_cell_background(band, count, bytes, c, info->width);
            if (level < 0) ok = false;
            // A level of -1 may be stored here, but ok is then false and the whole table is freed
            // below.
            t->values[r * N + c] = level;
        }
        for (int j = 0; j < count; j++)
            tdi_release_line(cache, first + j);
    }
    kx_free(band);
    if (!ok) {
        tdb_free_background(&t);
        SLOG("tdb_make_background", SLOG_EXIT, "a row or a histogram failed, %d", TDB_NOT_MADE);
        return TDB_NOT_MADE;
    }
    tdb_slog_background(t);
    tdb_fix_outliers(t->values);
    tdb_slog_background(t);
    *out = t;
    SLOG("tdb_make_background", SLOG_EXIT, "cells of %d x %d, %d", t->rows_per_cell,
         t->cols_per_cell, TDB_OK);
    return TDB_OK;
}

int tdb_spot_background(const BKGD_TABLE* t, SPOT* spot) {
    if (!t || !t->values || !spot || t->cols_per_cell < 1 || t->rows_per_cell < 1)
        return TDB_NO_TABLE;
    const int64_t W = t->cols_per_cell, H = t->rows_per_cell;
    // Raising x and y to the first cell centre keeps the offsets from going negative; spots nearer
    // the border take the level at that centre.
    const int64_t x = std::max<int64_t>(spot->x, W / 2), y = std::max<int64_t>(spot->y, H / 2);
    int64_t c = (x - W / 2) / W, r = (y - H / 2) / H;
    // fx and fy are the distances past the upper left cell centre. With W = 100 and x = 175, c is
    // 1 and fx is 25, a quarter of the way from centre 150 to centre 250.
    int64_t fx = x - c * W - W / 2, fy = y - r * H - H / 2;
    // Past the last centre there is no right neighbour, so the last pair is used with full weight
    // on its right cell.
    if (c > N - 2) {
        c = N - 2;
        fx = W;
    }
    if (r > N - 2) {
        r = N - 2;
        fy = H;
    }
    const int32_t* v = t->values;
    const int64_t tl = v[r * N + c], tr = v[r * N + c + 1];
    const int64_t bl = v[(r + 1) * N + c], br = v[(r + 1) * N + c + 1];
    const int64_t top = (W - fx) * tl + fx * tr, bottom = (W - fx) * bl + fx * br;
    // The weights add up to W * H, and half of that is added to round to nearest. Left levels of
    // 100 and right levels of 200 with fx = 25 and W = 100 give 125.
    const int64_t level = (top * (H - fy) + bottom * fy + (W * H) / 2) / (W * H);
    spot->back_dv = (int32_t)level;
    return (int)level;
}

void tdb_bin_background(const BKGD_TABLE* table, SPB_BIN* bin) {
    if (!table || !bin) return;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    // Only back_dv of each spot is written, so the chain's links stay intact during the walk.
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            tdb_spot_background(table, s);
}
