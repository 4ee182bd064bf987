// fish_dw.cpp - the destination wells.
//
// Pixels are read a whole line at a time through the image line cache; the
// lines stay in use until the end of the registration and are all given
// back before fish_destination_wells returns, so a refused or finished call
// leaves nothing of the image held.

#include "spots/fish_dw.h"

#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "lanes/sp_make.h"
#include "spots/fish.h"
#include "spots/td_img.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kNominalX[3] = {340, 512, 686};
constexpr int kNominalY[3] = {212, 384, 556};
constexpr int kMiddleX = 512, kMiddleY = 384;
constexpr int kSearch = 42; // registration search half range
constexpr int kReach = 55;  // symmetry arm and ring box half size
// The search range and the rings read columns up to 783 and rows up to 653.
constexpr int kMinWidth = 784, kMinHeight = 654;
constexpr int kBins = 26;

DEST_WELL_REC s_wells[MAX_DESTWELLS];
int32_t s_h20[kBins], s_h40[kBins], s_h50[kBins], s_h53[kBins];
int32_t s_n20, s_n40, s_n50, s_n53;

const IMG_INFO* s_info = nullptr;
IMG_CACHE* s_cache = nullptr;
std::vector<const unsigned char*> s_rows; // lines in use, loaded on demand

// row: line r of the current image, or null when it cannot be read.
const unsigned char* row(int r) {
    if (r < 0 || r >= (int)s_rows.size()) return nullptr;
    if (!s_rows[r]) s_rows[r] = tdi_get_line(s_cache, r, 0);
    return s_rows[r];
}

// px: the pixel at (r, c); 0 where the line cannot be read (only a failing
// cache gets there: the size check keeps every read inside the image).
int px(int r, int c) {
    const unsigned char* p = row(r);
    return p ? p[c] : 0;
}

// median_bin: the first bin at which the running sum passes half the count.
// A bin is tested as soon as its own pixels are in, bin 0 included, so a
// histogram with most of its pixels in bin 0 has median 0.
int median_bin(const int32_t* h, int32_t n) {
    int32_t sum = 0;
    for (int i = 0; i < kBins; i++) {
        sum += h[i];
        if (sum > n / 2) return i;
    }
    return 0;
}

int32_t bins_sum(const int32_t* h, int from) {
    int32_t s = 0;
    for (int k = from < 0 ? 0 : from; k < kBins; k++)
        s += h[k];
    return s;
}

} // namespace

void fish_zero_DWhist() {
    for (int k = 0; k < kBins; k++)
        s_h20[k] = s_h40[k] = s_h50[k] = s_h53[k] = 0;
    s_n20 = s_n40 = s_n50 = s_n53 = 0;
}

void fish_fill_DWhist(int well) {
    fish_zero_DWhist();
    if (well < 0 || well >= MAX_DESTWELLS) return;
    const int cx = s_wells[well].x, cy = s_wells[well].y;
    for (int r = cy - kReach; r <= cy + kReach; r++)
        for (int c = cx - kReach; c <= cx + kReach; c++) {
            const int d = (int)std::lround(std::hypot((double)(c - cx), (double)(r - cy)));
            if (d >= kReach) continue;
            int bin = px(r, c) / 10;
            if (bin > 25) bin = 25;
            if (d <= 20) {
                s_h20[bin]++;
                s_n20++;
            } else if (d <= 40) {
                s_h40[bin]++;
                s_n40++;
            } else if (d <= 50) {
                s_h50[bin]++;
                s_n50++;
            } else if (d <= 53) {
                s_h53[bin]++;
                s_n53++;
            }
        }
}

int fish_decide_DWhist(int well) {
    const int m20 = median_bin(s_h20, s_n20);
    int decision = 0;
    if (bins_sum(s_h20, m20 + 3) > 0) {
        decision = 1;
    } else {
        const int m40 = median_bin(s_h40, s_n40);
        const int from = m40 + 3 > 16 ? m40 + 3 : 16;
        if (bins_sum(s_h40, from) > 8 || s_h40[25] > 0 || s_h50[25] > 1 || s_h53[24] > 0 ||
            s_h53[25] > 1)
            decision = 1;
    }
    SLOG("fish_decide_DWhist", SLOG_DETAIL4, "well %d: median %d, decision %d", well, m20,
         decision);
    return decision;
}

int fish_milky_dw() {
    if (!s_info || !s_cache) return 0;
    if (s_info->bytes != 1) {
        SLOG("fish_milky_dw", SLOG_WARNING, "trouble: not a 1-byte image!!, FALSE");
        return 0;
    }
    if (s_info->width < kMinWidth || s_info->height < kMinHeight) {
        SLOG("fish_milky_dw", SLOG_WARNING, "image %d x %d smaller than %d x %d, FALSE",
             (int)s_info->width, (int)s_info->height, kMinWidth, kMinHeight);
        return 0;
    }
    s_rows.assign((size_t)s_info->height, nullptr);
    long best = -1;
    int best_r = kMiddleY, best_c = kMiddleX;
    for (int r = kMiddleY - kSearch; r <= kMiddleY + kSearch; r++)
        for (int c = kMiddleX - kSearch; c <= kMiddleX + kSearch; c++) {
            const long sum = std::abs(px(r, c - 55) - px(r, c + 55)) +
                             std::abs(px(r - 55, c) - px(r + 55, c)) +
                             std::abs(px(r + 27, c - 47) - px(r - 27, c + 47)) +
                             std::abs(px(r - 47, c + 22) - px(r + 47, c - 22));
            if (best < 0 || sum < best) {
                best = sum;
                best_r = r;
                best_c = c;
            }
        }
    const int sx = best_c - kMiddleX, sy = best_r - kMiddleY;
    SLOG("fish_milky_dw", SLOG_DETAIL4, "shift %d %d (sum %ld)", sx, sy, best);
    for (int k = 0; k < MAX_DESTWELLS; k++) {
        s_wells[k].x = kNominalX[k % 3] + sx;
        s_wells[k].y = kNominalY[k / 3] + sy;
        s_wells[k].decision = 0;
    }
    for (int k = 0; k < MAX_DESTWELLS; k++) {
        fish_fill_DWhist(k);
        s_wells[k].decision = fish_decide_DWhist(k);
    }
    return 1;
}

int fish_destination_wells(const IMG_INFO* info, IMG_CACHE* cache, int32_t* x, int32_t* y,
                           int32_t* decision) {
    if (!info || !cache) return 0;
    s_info = info;
    s_cache = cache;
    const int ok = fish_milky_dw();
    // Every line the registration and the rings read is given back here.
    tdi_release_all(cache);
    s_rows.clear();
    if (!ok) return 0;
    for (int k = 0; k < MAX_DESTWELLS; k++) {
        if (x) x[k] = s_wells[k].x;
        if (y) y[k] = s_wells[k].y;
        if (decision) decision[k] = s_wells[k].decision;
    }
    return 1;
}

int fish_filter_dw(const char* name, int n, SPB_BIN*, SPOT_REGION* plate) {
    char* end = nullptr;
    const long number = name ? std::strtol(name, &end, 10) : 0;
    if (!name || end == name || number < 1001 || number > 1000 + MAX_DESTWELLS) {
        SLOG("fish_filter_dw", SLOG_WARNING, "%s (%d colonies) is no destination well: 0",
             name ? name : "", n);
        return 0;
    }
    const int decision = s_wells[number - 1001].decision;
    if (plate) plate->num_spots = decision;
    return decision;
}

const DEST_WELL_REC* fish_dw_well(int k) {
    return k >= 0 && k < MAX_DESTWELLS ? &s_wells[k] : nullptr;
}
