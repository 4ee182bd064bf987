// ln_bandset.cpp - the headless pieces of the band commands (see
// ln_bandset.h).

#include "lanes/ln_bandset.h"

#include <cmath>
#include <cstdlib>
#include <string>

int ln_dark_factor(int min_value, int max_value) {
    // Widened before subtracting, as the span of two ints can overflow an int. The largest,
    // 4294967295, gives 42949672 after the division, which fits the int returned.
    const long long range = std::llabs((long long)max_value - (long long)min_value);
    const long long r = range / 100;
    return r < 1 ? 1 : (int)r;
}

double ln_pixel_area(const IMG_INFO* info) {
    if (!info) return 0.0;
    // The scales are powers of ten: resolution 100 with scale -3 on both axes gives 0.1 x 0.1 =
    // 0.01.
    return info->x_resolution * std::pow(10.0, info->x_scale) * info->y_resolution *
           std::pow(10.0, info->y_scale);
}

void ln_set_areas(SPOT* head, double pixel_area) {
    // head is only the list's anchor, and bands start at head->next. Areas are computed afresh
    // from width and height, so repeated calls do not compound the factor.
    for (SPOT* b = head ? head->next : nullptr; b; b = b->next)
        b->area = (double)b->width * (double)b->height * pixel_area;
}

// Only the bits in the list change; a selection count kept elsewhere must be refreshed by the
// caller.
int ln_select_bands(SPOT* head, int on) {
    int n = 0;
    for (SPOT* b = head ? head->next : nullptr; b; b = b->next, n++)
        b->flags2 = on ? (b->flags2 | SPOT2_SELECTED) : (b->flags2 & ~(uint32_t)SPOT2_SELECTED);
    return n;
}

int ln_count_selected(const SPOT* head) {
    int n = 0;
    for (const SPOT* b = head ? head->next : nullptr; b; b = b->next)
        if (b->flags2 & SPOT2_SELECTED) n++;
    return n;
}

// Compares addresses and never reads band itself, only the list's members.
int ln_band_in_list(const SPOT* head, const SPOT* band) {
    if (!band) return 0;
    for (const SPOT* b = head ? head->next : nullptr; b; b = b->next)
        if (b == band) return 1;
    return 0;
}

int ln_select_markers(STDLIST* list, int on) {
    if (!list || !list->markers) return 0;
    int n = 0;
    for (int i = 0; i < list->num_points; i++) {
        MARKER& m = list->markers[i];
        // Inactive markers keep their selected bit, whichever way the others are set.
        if (!(m.flags & MARKER_ACTIVE)) continue;
        m.flags = on ? (m.flags | MARKER_SELECTED) : (m.flags & ~(uint32_t)MARKER_SELECTED);
        n++;
    }
    return n;
}

int ln_value_lines(const STDLIST* list) {
    if (!list || !list->markers || list->num_points < 1) return 0;
    int n = 1;
    // Only neighbours are compared, so 10, 20, 10 counts as three lines; inactive markers take
    // part too.
    for (int i = 1; i < list->num_points; i++)
        if (list->markers[i].value != list->markers[i - 1].value) n++;
    return n;
}

double ln_norm_reference(const char* name, double ii) {
    if (!name) return ii;
    std::string lead;
    bool digit = false;
    // A sign, space or comma ends the number: "-5" gives ii, and "2,5" gives 2.
    for (const char* p = name; *p && ((*p >= '0' && *p <= '9') || *p == '.'); p++) {
        lead += *p;
        digit = digit || (*p >= '0' && *p <= '9');
    }
    if (!digit) return ii;
    // read by hand, so the number does not depend on the locale's decimal
    // point; a second point ends it ("1.5.2" gives 1.5)
    double value = 0, scale = 0;
    // scale stays 0 until the point, which sets it to 1; each later digit divides it by ten first.
    // For "25.5" value goes 2, 25, then 25 + 5 x 0.1 = 25.5.
    for (char c : lead) {
        if (c == '.') {
            if (scale > 0) break;
            scale = 1;
        } else if (scale > 0) {
            scale /= 10;
            value += (c - '0') * scale;
        } else {
            value = value * 10 + (c - '0');
        }
    }
    return value;
}

int ln_norm_typed(const SPOT_HDR* hdr, const SPOT* head) {
    // Written as a negated test so that a NaN reference is turned away as well.
    if (!hdr || !(hdr->norm_band_ii > 0)) return 0;
    if (hdr->hdr_bits & SPOT_HDR_NORM_TYPED) return 1;
    for (const SPOT* b = head ? head->next : nullptr; b; b = b->next)
        if (ln_norm_reference(b->name, -1.0) == hdr->norm_band_ii) return 1;
    return 0;
}
