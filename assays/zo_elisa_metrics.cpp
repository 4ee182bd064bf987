// zo_elisa_metrics.cpp - strip scores (see zo_elisa_metrics.h).
//
// The strip report scores a strip once its cells are quantified; the
// scores travel to the host as a patient's results, so every division is
// guarded and every score limited before it becomes an integer. Rounding
// is the strip analysis' "+ 0.5, truncated", done in doubles so that a
// damaged volume cannot overflow an int.

#include "assays/zo_elisa_metrics.h"

#include "assays/bl_coord.h"
#include "core/sl_code.h"

#include <cmath>

namespace {

constexpr double NEG_FLOOR = 0.001; // a negative control at or below scores cells on their own ii

bool scored(const BLOT_CELL& c) {
    return (c.flags & (CELL_ABSENT | CELL_MISSING)) == 0;
}

// round_half: + 0.5, truncated toward zero.
double round_half(double v) {
    return std::trunc(v + 0.5);
}

// to_score: a score value rounded and limited to 0..16000 (NaN gives 0).
int to_score(double v) {
    const double r = round_half(v);
    if (!(r > 0.0)) return 0;
    return r >= ELISA_SCORE_MAX ? ELISA_SCORE_MAX : (int)r;
}

void set_score(BLOT_CELL& c, int score) {
    const uint32_t code = score > 0 ? ELISA_RESULT_POS : ELISA_RESULT_NEG;
    c.flags = (c.flags & ~(CELL_RESULT | CELL_SCORE)) | (code << CELL_RESULT_SHIFT) |
              (((uint32_t)score << CELL_SCORE_SHIFT) & CELL_SCORE);
}

// Mikrogen and IMMCO: area-normalised volumes against cut-off x negative.
void score_by_area(double cutoff, int neg, int cols, BLOT_CELL* cells) {
    SLOG("zo_elisa_metrics", SLOG_DETAIL1, "normalizing II...");
    const int64_t area_neg = zo_blot_cell_area(&cells[neg]);
    if (area_neg <= 0)
        SLOG("zo_elisa_metrics", SLOG_WARNING, "negative cell %d has no area, II not normalised",
             neg);
    for (int i = 0; i < cols; i++) {
        BLOT_CELL& c = cells[i];
        const int64_t area = zo_blot_cell_area(&c);
        if (!scored(c) || area_neg <= 0 || area <= 0) continue;
        const double was = c.ii;
        c.ii = (double)area_neg / (double)area * c.ii;
        SLOG("zo_elisa_metrics", SLOG_DETAIL4, "[%2d] %4lld, II was %7.2f, now %7.2f", i,
             (long long)area, was, c.ii);
    }
    const double ii_neg = cells[neg].ii;
    for (int j = 0; j < cols; j++) {
        BLOT_CELL& c = cells[j];
        if (!scored(c)) continue;
        double r = 0.0;
        if (j != neg && !(ii_neg > c.ii)) r = ii_neg > NEG_FLOOR ? c.ii / (cutoff * ii_neg) : c.ii;
        set_score(c, to_score(r * 100.0));
    }
}

// AlphaDia and others: linear between the negative and the positive (cell 0).
void score_between_controls(int neg, int cols, BLOT_CELL* cells) {
    const double pos_ii = round_half(cells[0].ii);
    const double neg_ii = round_half(cells[neg].ii);
    const double diff = pos_ii - neg_ii;
    SLOG("zo_elisa_metrics", SLOG_DETAIL1, "iPosII %.0f, iNegII %.0f, iDiffII %.0f", pos_ii, neg_ii,
         diff);
    for (int i = 0; i < cols; i++) {
        BLOT_CELL& c = cells[i];
        if (!scored(c)) continue;
        const double ii = round_half(c.ii);
        int score = 0;
        if (diff > 0.0 && i != neg && ii > neg_ii) score = to_score((ii - neg_ii) / diff * 100.0);
        SLOG("zo_elisa_metrics", SLOG_DETAIL4, "[%2d] %4.0f %4.0f = %3d", i, ii, neg_ii, score);
        set_score(c, score);
    }
}

} // namespace

int64_t zo_blot_cell_area(const BLOT_CELL* cell) {
    if (!cell) return 0;
    const int64_t h = (int64_t)cell->lleft_y - cell->uleft_y + 1;
    const int64_t w = (int64_t)cell->uright_x - cell->uleft_x + 1;
    return h > 0 && w > 0 ? h * w : 0;
}

int zo_elisa_metrics(int rack, int cutoff_pct, BLOT_HDR* hdr, BLOT_CELL* cells) {
    if (!hdr || !cells) {
        SLOG("zo_elisa_metrics", SLOG_ERROR, "BIG TROUBLE: pHdr or pBlot NULL, FALSE");
        return 0;
    }
    const bool by_area = rack == 2 || rack == 3; // Mikrogen, IMMCO
    const int cols = hdr->num_cols;
    int neg = hdr->sel_norm_idx;
    if (neg == -1) neg = by_area ? 2 : cols - 1;
    if (neg < 0 || neg >= cols) {
        SLOG("zo_elisa_metrics", SLOG_ERROR,
             "BIG TROUBLE: iNegBlot out-of-bounds, FALSE (%d of %d)", neg, cols);
        return 0;
    }
    if (by_area) {
        if (cutoff_pct <= 0) {
            SLOG("zo_elisa_metrics", SLOG_ERROR, "BIG TROUBLE: cut-off %d%%, FALSE", cutoff_pct);
            return 0;
        }
        score_by_area(cutoff_pct / 100.0, neg, cols, cells);
    } else {
        score_between_controls(neg, cols, cells);
    }
    SLOG("zo_elisa_metrics", SLOG_DETAIL1, "OK, TRUE");
    return 1;
}
