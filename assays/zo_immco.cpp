// zo_immco.cpp - IMMCO spacer strip arithmetic (see zo_immco.h). Columns
// are fixed arrays of IMMCO_COLUMN values; every search is bounded by
// them, so a strip taller than the arrays is cut to them, and one shorter
// reads 255 (an edge) right after its last line.

#include "assays/zo_immco.h"

#include "core/sl_code.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <utility>

namespace {

constexpr int PAD = 25; // white rows above the strip
constexpr int MIN_HEIGHT = 10;
constexpr int WIDEN = 4;
// Stands in for the mean when the window around the middle lies wholly past the column array.
// Height 216 gives a window of 81 to 135, beyond index 79, and so a level of 78.
constexpr int EMPTY_MEAN = 60;
constexpr int MIN_LEVEL = 50;
constexpr int MAX_SPACER = 2 * IMMCO_MIN_SPACER;    // a wider run ends the scan
constexpr int NARROW_SPACER = IMMCO_MIN_SPACER - 5; // enough for the last spacer
constexpr int LEVEL_STEP = 5;
constexpr int LAP = 8; // columns either side of a section's peak Laplacian
// Has to be at least LAP, or the left neighbour v[i - LAP] would fall before the section's first
// column.
constexpr int LAP_FIRST = 10;
constexpr int HALF_BOX = 10;                 // half width of a dot's box
// Both boxes of a pair are 20 columns wide, like a single dot's box of twice HALF_BOX; their
// centres lie 28 columns right of the left edge and 22 left of the right edge.
constexpr int PAIR_NEAR = 18, PAIR_FAR = 38; // first of a pair: columns right of the section's left
constexpr int PAIR2_NEAR = 12, PAIR2_FAR = 32; // second: columns left of its right
constexpr int BOX_INSET = 2;

// The entries add up to 21; BLOTS_OTHER differs in sections 3 and 4 alone and adds up to 25.
const int32_t BLOTS_21[IMMCO_SECTIONS] = {2, 1, 1, 0, 0, 2, 2, 2, 2, 1, 2, 2, 2, 2};
const int32_t BLOTS_OTHER[IMMCO_SECTIONS] = {2, 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2};

// level: the comparison level of a column around line index m +- h.
int level(const int32_t* v, int m, int h) {
    long sum = 0;
    int n = 0;
    for (int k = std::max(m - h, 0); k <= std::min(m + h, IMMCO_COLUMN - 1); k++, n++)
        sum += v[k];
    const int mean = n > 0 ? (int)std::floor((double)sum / n + 0.5) : EMPTY_MEAN;
    return std::max(MIN_LEVEL, (int)(mean * 1.3 + 0.5));
}

bool edge(int32_t value, int lvl) {
    // The fixed limit matters on bright columns: a mean of 160 gives level 208, yet a value of 205
    // still counts as an edge.
    return value > lvl || value >= IMMCO_EDGE_LEVEL;
}

// column_edges: a column's top (found index + 1) and bottom index.
void column_edges(const int32_t* v, int m, int lvl, int height, int* top, int* bottom) {
    *top = 2;
    // Searches from the middle outwards, so the edge nearest the middle wins. The top is the line
    // after the edge value, while the bottom below is the index of the edge value itself.
    for (int n = std::min(m, IMMCO_COLUMN - 1); n >= 0; n--)
        if (edge(v[n], lvl)) {
            *top = n + 1;
            break;
        }
    *bottom = height + PAD - 2;
    for (int n = std::max(m, 0); n <= std::min(height + PAD - 1, IMMCO_COLUMN - 1); n++)
        if (edge(v[n], lvl)) {
            *bottom = n;
            break;
        }
    // Needed when the middle value is itself an edge: with m = 30 the searches give top 31 and
    // bottom 30, which are exchanged to 30 and 31.
    if (*bottom < *top) std::swap(*top, *bottom);
}

} // namespace

int zo_immco_blots(int wells, int section) {
    if (section < 0 || section >= IMMCO_SECTIONS) return 0;
    return wells == 21 ? BLOTS_21[section] : BLOTS_OTHER[section];
}

void zo_elisa_immco_slices(int height, int left_x, const int32_t* left_values, int right_x,
                           const int32_t* right_values, int* top, int* bottom) {
    const int m = (int)std::floor(height / 2.0 + 0.5);
    const int h = height / 8;
    // A missing column keeps these outermost defaults, so the max and min below let the other
    // column decide.
    int tl = 2, bl = height + PAD - 2, tr = 2, br = height + PAD - 2;
    if (left_values) column_edges(left_values, m, level(left_values, m, h), height, &tl, &bl);
    if (right_values) column_edges(right_values, m, level(right_values, m, h), height, &tr, &br);
    // Takes the narrower range of the two columns. Tops 5 and 7 with bottoms 40 and 38 give 8 to
    // 38.
    int t = std::max(tl, tr) + 1;
    int b = std::min(bl, br);
    if (b - t < MIN_HEIGHT) {
        t -= WIDEN;
        b += WIDEN;
        SLOG("zo_elisa_immco_slices", SLOG_DETAIL4, "minimum hgt check, now %d to %d", t, b);
    }
    SLOG("zo_elisa_immco_slices", SLOG_DETAIL4, "columns %d, %d: T %d B %d", left_x, right_x, t, b);
    if (top) *top = t;
    if (bottom) *bottom = b;
}

namespace {

int round_half_up(double t) {
    // floor rather than a plain cast, which would cut towards zero: -2.7 becomes -3, not -2.
    return (int)std::floor(t + 0.5);
}

} // namespace

int zo_immco_scan(const int32_t* profile, int count, int a, int b, int value, int found,
                  IMMCO_SPAN* spans) {
    // The cap applies before the steps are taken off. With value 250 and found 1 the scan starts
    // at 240, and after the first new spacer it goes on at 240 - 5 * 2 = 230.
    const int base = std::min(value, (int)IMMCO_MAX_LEVEL);
    int threshold = base;
    int n = 0;
    a = std::max(a, 0);
    int x = std::min(b, count - 1);
    while (x >= a && found + n < IMMCO_SPACERS) {
        if (profile[x] < threshold) {
            x--;
            continue;
        }
        // k stops on the first column below the threshold, or at a - 1 when the run reaches the
        // limit. With x = 120 and k = 95 the run has 25 columns and the span is 95 to 121.
        int k = x;
        while (k >= a && profile[k] >= threshold)
            k--;
        const int w = x - k;
        const int total = found + n;
        // The spacers made so far are kept and counted; the caller sees the early end by the
        // smaller number returned.
        if (w > MAX_SPACER) {
            SLOG("zo_elisa_IMMCOspacers", SLOG_DETAIL4, "TROUBLE: spacer %d too wide, breaking",
                 IMMCO_SPACERS - 1 - total);
            break;
        }
        const bool narrow_last = total == IMMCO_SPACERS - 1 && w >= NARROW_SPACER;
        if (w >= IMMCO_MIN_SPACER || narrow_last) {
            if (w < IMMCO_MIN_SPACER)
                SLOG("zo_elisa_IMMCOspacers", SLOG_DETAIL4, "Spacer 0 is narrow, but OK");
            spans[n++] = IMMCO_SPAN{k, x + 1};
            if (total == IMMCO_SPACERS - 1) break; // spacer 0 made
            threshold = base - LEVEL_STEP * (found + n);
        }
        // Goes on left of the run. A run too short for a spacer is passed over without lowering
        // the threshold.
        x = k;
    }
    return n;
}

// Reads entries 1 to 10, so these must be filled in; entry 0 is not read.
int zo_immco_spacer0(const IMMCO_SPAN* spacers, int a, IMMCO_SPAN* span) {
    double width = 0.0, gap = 0.0;
    for (int k = 2; k <= 10; k++) {
        width += spacers[k].right - spacers[k].left + 1;
        gap += spacers[k].left - spacers[k - 1].right;
    }
    // For example, mean width 24, mean gap 50 and spacer 1 starting at 100 put spacer 0 at 26 to
    // 50. On failure the caller's span is left unchanged.
    const int w = round_half_up(width / 9.0);
    const int g = round_half_up(gap / 9.0);
    const int right = spacers[1].left - g;
    const int left = right - w;
    SLOG("zo_elisa_IMMCOspacers", SLOG_DETAIL4, "Spacer 1 molarity %d, Spacer 0 spans %d - %d",
         spacers[1].left, left, right);
    if (left < a || right < a) return 0;
    if (span) *span = IMMCO_SPAN{left, right};
    return 1;
}

void zo_immco_section_profile(const int32_t* profile, int count, IMMCO_SECTION* section) {
    const int left = std::max(section->left, 0);
    const int n = std::min({section->right - left + 1, (int)IMMCO_SECTION_MAX, count - left});
    // Clears all peaks first, because the loop below skips both ends of the section and whatever
    // lies past a short one.
    std::fill(section->peaks, section->peaks + IMMCO_PEAKS, 0);
    if (n <= 0) {
        section->back = 0;
        return;
    }
    const int32_t* v = profile + left;
    // Keeps i - LAP and i + LAP inside the n columns. A value of 100 with neighbours 60 and 70
    // gives 200 - 130 = 70; flat or hollow places give 0.
    for (int i = LAP_FIRST; i <= n - 11 && i < IMMCO_PEAKS; i++)
        section->peaks[i] = std::max(0, 2 * v[i] - v[i - LAP] - v[i + LAP]);
    // Sorts a copy, so the profile keeps its order. With 80 columns back is the value at sorted
    // index 20, which dark dots hardly move while they cover less than three quarters of the
    // section.
    std::vector<int32_t> sorted(v, v + n);
    std::sort(sorted.begin(), sorted.end());
    section->back = sorted[(size_t)n / 4];
}

namespace {

struct BOXES {
    IMMCO_BOX* out;
    int max, n;
    void add(int x0, int x1, int y0, int y1, int section) {
        if (n >= max) {
            SLOG("zo_elisa_IMMCOgrid", SLOG_WARNING, "section %d: no column %d in the grid",
                 section, n);
            // n goes on counting past max so that the trace names the right column; the final min
            // brings the result back to the boxes really stored.
            n++;
            return;
        }
        out[n++] = IMMCO_BOX{x0, x1, y0, y1, section};
    }
};

} // namespace

int zo_immco_boxes(const IMMCO_SECTION* sections, int num_sections, const int32_t* spacer_right,
                   int num_spacers, int wells, IMMCO_BOX* boxes, int max_boxes) {
    BOXES b{boxes, std::max(max_boxes, 0), 0};
    long single = 0, first = 0, second = 0;
    int singles = 0, pairs = 0;
    // Besides adding the boxes, this sums the distance of their centres from the left spacer,
    // which section 13 needs later. A section without dots adds nothing.
    auto place = [&](const IMMCO_SECTION& s, int i, int sr, int y0, int y1) {
        const int blots = zo_immco_blots(wells, i);
        if (blots == 1) {
            const int mid = round_half_up((s.left + s.right) / 2.0);
            b.add(mid - HALF_BOX, mid + HALF_BOX, y0, y1, i);
            single += mid - sr;
            singles++;
        } else if (blots == 2) {
            // With sr 98, left 100 and right 190 the boxes span 118 to 138 and 158 to 178, and the
            // offsets added are 30 and 70.
            b.add(s.left + PAIR_NEAR, s.left + PAIR_FAR, y0, y1, i);
            b.add(s.right - PAIR2_FAR, s.right - PAIR2_NEAR, y0, y1, i);
            first += s.left - sr + (PAIR_NEAR + PAIR_FAR) / 2;
            second += s.right - sr - (PAIR2_FAR + PAIR2_NEAR) / 2;
            pairs++;
        }
    };
    const int last = IMMCO_SECTIONS - 1;
    for (int i = 0; i < std::min(num_sections, last); i++) {
        const IMMCO_SECTION& s = sections[i];
        place(s, i, spacer_right[i], PAD + s.top + BOX_INSET, PAD + s.bottom - BOX_INSET);
    }
    // The earlier sections' boxes are already written at this point, so on -1 the contents of
    // boxes are partly filled.
    if (num_sections < IMMCO_SECTIONS || num_spacers <= last) {
        SLOG("zo_elisa_IMMCOgrid", SLOG_EXIT,
             "BIG TROUBLE: last section %d, or Left Spacer %d NULL, TRUE", num_sections,
             num_spacers);
        return -1;
    }
    const IMMCO_SECTION& s = sections[last];
    const int sr = spacer_right[last];
    const int y0 = PAD + s.top + BOX_INSET, y1 = PAD + s.bottom - BOX_INSET;
    const int blots = zo_immco_blots(wells, last);
    if (blots == 0) {
        SLOG("zo_elisa_IMMCOgrid", SLOG_DETAIL4, "Last section has 0 blots, I guess this is OK");
    } else if ((blots == 1 && singles == 0) || (blots == 2 && pairs == 0)) {
        place(s, last, sr, y0, y1); // no earlier section to take the offsets from
    } else if (blots == 1) {
        const int x = sr + round_half_up((double)single / singles);
        b.add(x - HALF_BOX, x + HALF_BOX, y0, y1, last);
    } else {
        // The section's own left and right are not used here, just its left spacer. Mean offsets
        // 30 and 70 from a spacer at 900 give centres 930 and 970.
        const int x1 = sr + round_half_up((double)first / pairs);
        const int x2 = sr + round_half_up((double)second / pairs);
        b.add(x1 - HALF_BOX, x1 + HALF_BOX, y0, y1, last);
        b.add(x2 - HALF_BOX, x2 + HALF_BOX, y0, y1, last);
    }
    return std::min(b.n, b.max);
}
