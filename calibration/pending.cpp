// pending.cpp - stand-ins for functions whose modules are not built yet,
// with the least behaviour that keeps their callers sound. Each is deleted
// when its module arrives; what remains here is the list of what is left.

#include "calibration/std_find.h"
#include "calibration/std_list.h"
#include "calibration/std_sort.h"
#include "calibration/td_net.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Stands in for the triangle networks: nothing builds one yet, but one
// that exists is still released whole, so the unload never leaks it.
void td_net_free(TD_TRIANGLE*** network) {
    SLOG("td_net_free", SLOG_WARNING, "not built yet, network %p",
         network ? (void*)*network : nullptr);
    if (!network || !*network) return;
    for (TD_TRIANGLE** t = *network; *t; t++)
        kx_free(*t);
    kx_free(*network);
    *network = nullptr;
}

// Stands in for the full dump of a standards list: one trace line.
void std_slgstd(const STDLIST* list) {
    SLOG("std_slgstd", SLOG_DETAIL4, "list %p: %d points, clean %d", (const void*)list,
         list ? list->num_points : 0, list ? list->clean : 0);
}

// Stands in for the clean step: numbers the rows (the distinct values in
// increasing order) and clears the links, without sorting or filling, so
// that the row queries and the curves see every row of the list.
int std_clean(STDLIST* list) {
    if (!list || !list->markers) return 0;
    if (list->clean) return 1;
    std::vector<double> rows;
    for (int i = 0; i < list->num_points; i++)
        if (!std::isnan(list->markers[i].value)) rows.push_back(list->markers[i].value);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int i = 0; i < list->num_points; i++) {
        MARKER& m = list->markers[i];
        m.row_num = (int)(std::lower_bound(rows.begin(), rows.end(), m.value) - rows.begin());
        m.next_val = m.next_y = m.prev_val = m.prev_y = nullptr;
    }
    list->num_rows = (int)rows.size();
    list->clean = 1;
    return 1;
}

// Stands in for the nearest-marker query: the first marker of smallest
// distance, without cleaning.
int std_nearest_marker(STDLIST* list, double x, double y) {
    if (!list || !list->markers) return -1;
    int best = -1;
    double best_d = 999999999.99;
    for (int i = 0; i < list->num_points; i++) {
        double d = std::hypot(list->markers[i].x - x, list->markers[i].y - y);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Stands in for the location of a value: the y of the first marker of the
// given lane carrying v (within 0.0001), else of the first marker of any
// lane carrying it; exact for lists of one lane and for blot lists,
// -STD_BIG_FLOAT when no marker carries v.
double std_rect_find_loc(STDLIST* list, double x, double v, int lane) {
    SLOG("std_rect_find_loc", SLOG_DETAIL4, "stand-in, x %g, v %g, lane %d", x, v, lane);
    if (!list || !list->markers) return -STD_BIG_FLOAT;
    if (!list->clean) std_clean(list);
    int any = -1;
    for (int i = 0; i < list->num_points; i++) {
        const MARKER& m = list->markers[i];
        if (!(std::fabs(m.value - v) < 0.0001)) continue;
        if (lane > 0 && m.lane_num == lane) return m.y;
        if (any < 0) any = i;
    }
    return any >= 0 ? list->markers[any].y : -STD_BIG_FLOAT;
}
