// zo_elisa_cand.cpp - the candidate dots of a strip image: the table, the
// measures of each candidate and their statuses.
//
// The table is fixed (200 pointers into the image's spot bin) and sorted
// once, with a strict order and a stable sort, so that candidates at one
// position keep the bin's chain order; merging moves pointers only.
// Rounding is "+ 0.5, truncated" wherever a value is rounded here, and
// distances are mt_distance's rounded ones.

#include "assays/zo_elisa_cand.h"

#include "assays/das_dot.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"
#include "spots/sp_bin.h"
#include "spots/td_img.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns the spots of an image's bin into a sorted candidate table and gives each one a status that
// says whether it is a usable dot. Filling the table comes first, then preparation, which resets
// statuses, completes the two side bound points and stores the mean radius. Testing relies on
// those results: it skips candidates whose bounds failed, measures the rest by roundness or
// rectangle shape depending on the rack, and derives the common dot size. Merging and the shape
// tests rewrite the spots in place, so later steps see the altered outlines. Marking what lies
// left of the reference needs the positive control or spacer to be known already.
constexpr int UNSET = -1;
// Stands in for a variance that could not be computed; being far above RECT_VARIANCE, it makes
// such a candidate fail the rectangle test.
constexpr double NO_VARIANCE = 99999.0;
constexpr int ROUND_POINTS = 20;
constexpr int MIN_POINTS_APD = 30;
constexpr int MIN_POINTS_OTHER = 25;
constexpr double RECT_VARIANCE = 8.0;
constexpr int RECT_DARK = 100;

bool set(const SPOT* s, int k) {
    return s->bnd_x[k] != UNSET && s->bnd_y[k] != UNSET;
}

// These two statuses come from the preparation step; the tests leave such candidates alone because
// their outlines are too incomplete to measure.
bool bounds_failed(const SPOT* s) {
    const int st = elisa_status(s);
    return st == ELISA_FEW_BOUNDS || st == ELISA_NO_BOUND_0_17;
}

// merge_mean: the rounded mean of two coordinates where both are set.
void merge_mean(int32_t* a, int32_t b) {
    // When either value is unset, the first is kept as it is, so the -1 marker is never averaged
    // into a coordinate.
    if (*a != UNSET && b != UNSET) *a = elisa_round((*a + b) / 2.0);
}

} // namespace

bool zo_elisa_candidate_before(const SPOT* a, const SPOT* b) {
    return a->x < b->x || (a->x == b->x && a->y < b->y);
}

int zo_elisa_fill_table(SPB_BIN* bin) {
    SLOG("zo_elisa_fill_table", SLOG_ENTRY, "bin %p", (void*)bin);
    zo_elisa_reset_candidates();
    std::vector<SPOT*> all;
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next)
            all.push_back(s);
    // Sorting must come before the cut to 200, otherwise the candidates dropped would be the last
    // in the bin's order and not the rightmost.
    std::stable_sort(all.begin(), all.end(), zo_elisa_candidate_before);
    if (all.size() > ELISA_MAX_SPOTS) {
        SLOG("zo_elisa_fill_table", SLOG_WARNING, "BIG TROUBLE: %zu spots, the %d leftmost kept",
             all.size(), (int)ELISA_MAX_SPOTS);
        all.resize(ELISA_MAX_SPOTS);
    }
    std::copy(all.begin(), all.end(), s_pElisaSpots);
    s_iNumElisaSpots = (int)all.size();
    SLOG("zo_elisa_fill_table", SLOG_EXIT, "%d spots in original array", s_iNumElisaSpots);
    return s_iNumElisaSpots;
}

void zo_elisa_prepare_candidates() {
    const int least = elisa_is_apd(s_iRackType) ? MIN_POINTS_APD : MIN_POINTS_OTHER;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        elisa_set_status(s, ELISA_DOT);
        s->flags &= ~ELISA_SPACER;
        // Bound points 0 and 17 are the right and left edges that the width and variance rest on,
        // so missing ones are rebuilt from the centre and width. With x 100 and width 21, point 0
        // gets x 111 and point 17 gets x 89, both at the centre's y.
        if (s->bnd_x[0] == UNSET || s->bnd_y[0] == UNSET) {
            s->bnd_x[0] = elisa_round(s->x + s->width / 2.0);
            s->bnd_y[0] = s->y;
        }
        if (s->bnd_y[17] == UNSET) {
            s->bnd_x[17] = (int)(s->x - s->width / 2.0 - 0.5);
            s->bnd_y[17] = s->y;
        }
        int valid = 0;
        double sum = 0.0;
        for (int k = 0; k < 36; k++)
            if (set(s, k)) {
                valid++;
                sum += mt_distance(s->x, s->y, s->bnd_x[k], s->bnd_y[k]);
            }
        s->norm_od = valid ? sum / valid : 0.0;
        // The points rebuilt above count as valid here. An AlphaDia candidate needs 30 of the 36,
        // other racks 25.
        if (valid < least) {
            elisa_set_status(s, ELISA_FEW_BOUNDS);
            SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) Too few bounds (%d)", s->x, s->y,
                 valid);
        } else if (!set(s, 0) || !set(s, 17)) {
            elisa_set_status(s, ELISA_NO_BOUND_0_17);
            SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) Bound 0 or 17 missing (%d, %d)", s->x,
                 s->y, s->bnd_x[0], s->bnd_x[17]);
        }
    }
}

// Tells which way round the outline is numbered: one set point among 4 to 8 with a greater y than
// point 0 is enough. It compares against point 0's y, which preparation has filled in.
int zo_elisa_clockwise(const SPOT* s) {
    for (int k = 4; k <= 8; k++)
        if (s->bnd_y[k] != UNSET && s->bnd_y[k] > s->bnd_y[0]) return 1;
    return 0;
}

// Folds next into cur, leaving cur as the joined spot. If the two outlines run in opposite
// directions, next's is reversed in place, point k moving to 35 - k, so that equal indices can be
// combined. The mean radius and variance are not updated here.
void zo_elisa_merge(SPOT* cur, SPOT* next) {
    if (zo_elisa_clockwise(cur) != zo_elisa_clockwise(next)) {
        std::reverse(next->bnd_x, next->bnd_x + 36);
        std::reverse(next->bnd_y, next->bnd_y + 36);
    }
    cur->ii += next->ii;
    // Must run before cur->y is averaged below, since it needs the original distance between the
    // centres. Heights 10 and 12 at y 20 and 31 give 6 + 5 + 11 = 22.
    cur->height =
        elisa_round(next->height / 2.0) + elisa_round(cur->height / 2.0) + next->y - cur->y;
    cur->width = elisa_round((cur->width + next->width) / 2.0);
    cur->back_dv = elisa_round((cur->back_dv + next->back_dv) / 2.0);
    cur->x = elisa_round((cur->x + next->x) / 2.0);
    cur->y = elisa_round((cur->y + next->y) / 2.0);
    for (int k : {0, 17}) {
        merge_mean(&cur->bnd_x[k], next->bnd_x[k]);
        merge_mean(&cur->bnd_y[k], next->bnd_y[k]);
    }
    // Points 18 to 35 are taken from next where both spots have them, while 1 to 16 stay cur's, so
    // the joined outline takes one side from each spot.
    for (int k = 18; k < 36; k++) {
        if (cur->bnd_x[k] != UNSET && next->bnd_x[k] != UNSET) cur->bnd_x[k] = next->bnd_x[k];
        if (cur->bnd_y[k] != UNSET && next->bnd_y[k] != UNSET) cur->bnd_y[k] = next->bnd_y[k];
    }
}

// Measures the spread around the width between points 0 and 17, not around the mean of the
// samples. For width 20 and samples 20, 22 and 17 the result is (0 + 4 + 9) / 2 = 6.5. The value
// is stored in ii2 as well as returned.
double zo_elisa_variance(SPOT* s, int rack) {
    const int width = s->bnd_x[0] - s->bnd_x[17] + 1;
    double sum = 0.0;
    int n = 0;
    auto add = [&](double d) {
        sum += (d - width) * (d - width);
        n++;
    };
    // AlphaDia dots are measured across, from point k to k + 17. The other racks compare
    // horizontal widths between mirrored points, such as 1 with 16 and 35 with 18, and stay near
    // the sides: five pairs above and five below for IMMCO, six and six otherwise.
    if (elisa_is_apd(rack)) {
        for (int k = 0; k <= 16; k++)
            if (set(s, k) && set(s, k + 17))
                add(mt_distance(s->bnd_x[k], s->bnd_y[k], s->bnd_x[k + 17], s->bnd_y[k + 17]));
    } else {
        const int top = rack == ELISA_IMC ? 4 : 5, bottom = rack == ELISA_IMC ? 31 : 30;
        for (int k = 0; k <= top; k++)
            if (set(s, k) && set(s, 17 - k)) add(s->bnd_x[k] - s->bnd_x[17 - k] + 1);
        for (int k = 35; k >= bottom; k--)
            if (set(s, k) && set(s, 53 - k)) add(s->bnd_x[k] - s->bnd_x[53 - k] + 1);
    }
    s->ii2 = n < 2 ? NO_VARIANCE : sum / (n - 1);
    SLOG("zo_elisa_variance", SLOG_DETAIL5, "var %7.3f", s->ii2);
    return s->ii2;
}

// Keeps the points whose distance lies within 20 percent of the mean, so a mean of 10 keeps 8 to
// 12, and calls the spot round when at least 20 remain. The mean stored in norm_od is the one
// before outliers are dropped.
int zo_elisa_round(SPOT* s) {
    int dist[36];
    int valid = 0;
    double total = 0.0;
    for (int k = 0; k < 36; k++) {
        dist[k] = set(s, k) ? mt_distance(s->x, s->y, s->bnd_x[k], s->bnd_y[k]) : UNSET;
        if (dist[k] != UNSET) {
            valid++;
            total += dist[k];
        }
    }
    if (!valid) {
        SLOG("zo_elisa_round", SLOG_EXIT, "BIG Trouble: bounds 0, FALSE");
        return 0;
    }
    const double mean = total / valid;
    s->norm_od = mean;
    bool kept[36];
    int n = 0;
    double fill = 0.0;
    for (int k = 0; k < 36; k++) {
        kept[k] = dist[k] != UNSET && dist[k] >= 0.8 * mean && dist[k] <= 1.2 * mean;
        if (kept[k]) {
            n++;
            fill += dist[k];
        }
    }
    const int round = n >= ROUND_POINTS;
    // For a round spot, rejected and missing points are moved onto a circle with the kept points'
    // mean radius, point k at 10 * k degrees. Since n is at least 20 here, the division is
    // defined.
    if (round) {
        const int radius = elisa_round(fill / n);
        for (int k = 0; k < 36; k++) {
            if (kept[k]) continue;
            int dx, dy;
            das_fixradii(10 * k, radius, &dx, &dy);
            s->bnd_x[k] = s->x + dx;
            s->bnd_y[k] = s->y + dy;
        }
        SLOG("zo_elisa_round", SLOG_DETAIL4, "n20 %d, avg_fill %7.2f, radii %d", n, fill / n,
             radius);
    }
    // Runs after the repair, so a round spot's variance describes the completed outline and not
    // the raw one.
    zo_elisa_variance(s, s_iRackType);
    return round;
}

// Returns whether the area between the side bounds is dark enough; the shape verdict goes
// separately through is_rectangle. Without an image or cache the darkness counts as 0, but the
// variance is still computed and stored.
int zo_elisa_rectangle(int rack, SPOT* s, int* is_rectangle) {
    const IMG_INFO* image = das_image();
    IMG_CACHE* cache = das_cache();
    int first = 2, last = s_iImgHgt;
    // Mikrogen bands are read over their own height around the centre; other racks use the rows
    // from 2 to the strip's height.
    if (rack == ELISA_MKG) {
        const int h = elisa_round(s->height / 2.0);
        first = s->y - h;
        last = s->y + h;
    }
    int flag = 0;
    const int black = cache && image
                          ? tdi_das_rectangle(cache, image->bytes, s->bnd_x[17], s->bnd_x[0], first,
                                              last, s->back_dv, &flag)
                          : 0;
    const double var = zo_elisa_variance(s, rack);
    const int rect = var < RECT_VARIANCE;
    if (is_rectangle) *is_rectangle = rect;
    const int dark = black > RECT_DARK;
    SLOG("zo_elisa_rectangle", SLOG_EXIT, "iAvgBlack %d, var %7.3f, *pbRectangle %d, bRet %d",
         black, var, rect, dark);
    return dark;
}

void zo_elisa_test_candidates() {
    const bool apd = elisa_is_apd(s_iRackType);
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (elisa_status(s) == ELISA_DOT && s->ii < 1.0) {
            elisa_set_status(s, ELISA_MIN_II);
            SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) MinII (%7.2f)", s->x, s->y, s->ii);
        }
    }
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (bounds_failed(s)) continue;
        // Here a candidate already marked ELISA_MIN_II is still measured, and a failed shape or
        // darkness test replaces that status; if it passes both, ELISA_MIN_II stays. On AlphaDia
        // racks such candidates skip the tests.
        if (!apd) {
            int rect = 0;
            const int dark = zo_elisa_rectangle(s_iRackType, s, &rect);
            if (!rect) {
                elisa_set_status(s, ELISA_NOT_RECT);
                SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) not rectangle", s->x, s->y);
            } else if (!dark) {
                elisa_set_status(s, ELISA_FAINT_RECT);
                SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) faint rectangle", s->x, s->y);
            }
            SLOG("zo_elisa_filter", SLOG_DETAIL4, "Rect (%4d %4d) %7.3f %d %d", s->x, s->y, s->ii2,
                 rect, dark);
        } else if (elisa_status(s) != ELISA_MIN_II) {
            if (!zo_elisa_round(s)) {
                elisa_set_status(s, ELISA_NOT_ROUND);
                SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) Not round", s->x, s->y);
            } else if (!das_isdot(s)) {
                elisa_set_status(s, ELISA_FAIL_ISDOT);
                SLOG("zo_elisa_filter", SLOG_DETAIL4, "(%4d %4d) Fail isdot", s->x, s->y);
            }
        }
    }
    // Candidates that failed a shape test still count towards the dot size. A largest mean radius
    // of 7.6 rounds to 8 and gives a size of 16. The same pass clears old assigned marks.
    int largest = 0;
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (bounds_failed(s) || (apd && elisa_status(s) == ELISA_MIN_II)) continue;
        largest = std::max(largest, elisa_round(s->norm_od));
        elisa_set_assigned(s, 0);
    }
    s_iSpotWid = s_iSpotHgt = 2 * largest;
    SLOG("zo_elisa_filter", SLOG_DETAIL4, "spot size %d", s_iSpotWid);
}

// Walks from the left and stops at the first spacer on IMMCO strips, or at the positive control's
// index on others. If that stop is not in the table, every candidate gets the status, so the
// reference must be found first.
void zo_elisa_delete_left() {
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        SPOT* s = s_pElisaSpots[i];
        if (s_iRackType == ELISA_IMC ? elisa_spacer(s) : i == s_iIdxPositive) break;
        elisa_set_status(s, ELISA_NOT_RECT);
    }
    SLOG("zo_elisa_delete_left", SLOG_EXIT, "left of %d", s_iIdxPositive);
}

// Candidates that failed the bounds checks never had a variance computed by the tests, so their
// variance and ratio columns show whatever ii2 held before.
void slog_elisa_spots(const char* title) {
    if (!slog_wanted()) return;
    const char* fn = "slog_elisa_spots";
    SLOG(fn, SLOG_DETAIL4, "%s", title ? title : "");
    SLOG(fn, SLOG_DETAIL4, "    Stat Spa   X    Int  Bck    II     Area   Variance   Ratio");
    for (int i = 0; i < s_iNumElisaSpots; i++) {
        const SPOT* s = s_pElisaSpots[i];
        SLOG(fn, SLOG_DETAIL4, "[%2d] %2d   %d  (%4d) %3d %3d %7.2f %7.2f   %7.2f  %7.2f", i,
             elisa_status(s), elisa_spacer(s), s->x, s->sig_dv, s->back_dv, s->ii, s->area, s->ii2,
             elisa_ratio(s));
    }
}
