// fish.cpp - the embryo finder on one plate or well region.
//
// The colony finder has put the region's dark candidates into its bin.
// Embryos are grown one per pass from the darkest available candidate,
// each recorded with the colonies joined to it; then a fixed series of
// screens drops doubtful embryos (two heads of one embryo, neighbours too
// close to pick cleanly, faint or tiny ones, ones over a well's edge) and
// the embryo farthest from every other head is chosen for picking.
//
// The finder's answer lives on the colonies: the head bit, the embryo
// words and outline points of each head, add_del 1 and the filtered-out
// bit on everything dropped (so counts, painters and reports count only
// the embryos kept), and the selection bit on the pick. Tables are sized
// to the region's colonies; at most FISH_MAX_PASSES embryos per region.
//
// Distances are Euclidean, rounded to the nearest pixel.

#include "spots/fish.h"

#include "core/sl_code.h"
#include "spots/fish_screen.h"
#include "spots/fish_shape.h"
#include "spots/sp_filt.h"
#include "spots/tq_win.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<EMBRYO_REC> s_fish; // the embryos of the current region
int s_darkest_dv = 0;           // first head accepted since the program started
SPOT* s_pick = nullptr;
std::vector<int> s_distance;

constexpr uint32_t MARK = FILT_TOO_CLOSE_BIT;
constexpr uint32_t FINDER_BITS = FILT_ADD_DEL | FILT_ANCHOR | FILT_EMBRYO_HEAD | FILT_SPINE_FAILED;

void set_deleted(SPOT* s, bool deleted) {
    s->flags = (s->flags & ~(uint32_t)FILT_ADD_DEL) | (deleted ? FILT_DELETED : 0u);
}
bool is_deleted(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) == FILT_DELETED;
}

// Marking screens clear the mark on every loaded colony first.
void clear_marks() {
    for (SPOT* s : fish_state().loaded)
        s->flags &= ~MARK;
}

// tail_end: the end of s's tail in image coordinates.
void tail_end(const SPOT* s, int* x, int* y) {
    int32_t dx = 0, dy = 0;
    fish_tailend(1, (int)((s->embryo_a >> 16) & 0xFF), &dx, &dy);
    *x = fish_body_x(s) + dx;
    *y = fish_body_y(s) + dy;
}

// number_embryos: the embryos kept, with the colonies joined to them,
// numbered 1, 2, ... in the order they were grown, as colonies are counted
// from 1; the finder's own numbers (record indexes, from 0, with the gaps
// the screens left) are of no use to the user.
void number_embryos() {
    int k = 0;
    for (EMBRYO_REC& e : s_fish) {
        if (!e.pHead || is_deleted(e.pHead)) continue;
        e.pHead->number = ++k;
        for (int j = 0; j < e.iNumJoined; j++)
            e.pJoined[j]->number = k;
    }
}

int screen_embryos() {
    for (EMBRYO_REC& e : s_fish) {
        set_deleted(e.pHead, false);
        e.pHead->flags |= FILT_ANCHOR;
    }
    return (int)s_fish.size();
}

} // namespace

int fish_darkest_dv() {
    return s_darkest_dv;
}
void fish_reset_darkest() {
    s_darkest_dv = 0;
}

int fish_embryo_count() {
    return (int)s_fish.size();
}
const EMBRYO_REC* fish_embryo(int k) {
    return k >= 0 && k < (int)s_fish.size() ? &s_fish[(size_t)k] : nullptr;
}

int fish_is_destwell() {
    return fish_state().well >= 1000;
}

int fish_tailend(int, int index, int32_t* dx, int32_t* dy) {
    const int len = (3 * fish_state().max_len) / 5;
    int32_t c = 0, s = 0;
    mt_cossin(5 * index, &c, &s);
    if (dx) *dx = (int32_t)((double)c / 65536.0 * len);
    if (dy) *dy = (int32_t)((double)s / 65536.0 * len);
    return 1;
}

int fish_initfish(const IMG_INFO* info, IMG_CACHE* cache, int x, int y, int radius, int min_len,
                  int max_len, int background, int well, int too_close) {
    SLOG("fish_initfish", SLOG_ENTRY,
         "region (%d, %d) r %d, lengths %d..%d, background %d, well %d", x, y, radius, min_len,
         max_len, background, well);
    if (!info || !cache || info->bytes != 1) {
        SLOG("fish_initfish", SLOG_EXIT, "no image, or not 1 byte per pixel, 0");
        return 0;
    }
    FISH_STATE& st = fish_state();
    st.info = info;
    st.cache = cache;
    fish_forget_window();
    s_fish.clear();
    st.loaded.clear();
    st.masked.clear();
    s_pick = nullptr;
    st.region_x = x;
    st.region_y = y;
    st.region_radius = radius;
    st.black_dv = background + 100;
    st.white_dv = background + 25;
    st.min_len = min_len;
    // rays of the maximum length must stay inside their buffers and the
    // window, and the body ray needs a last sample
    const int clamped = std::clamp(max_len, (int)FISH_MAX_LEN_MIN, (int)FISH_MAX_LEN_MAX);
    if (clamped != max_len)
        SLOG("fish_initfish", SLOG_WARNING, "maximum length %d taken as %d", max_len, clamped);
    st.max_len = clamped;
    st.well = well;
    st.too_close = too_close;
    if (st.win && st.last_win_size == FISH_WIN_SIZE) {
        SLOG("fish_initfish", SLOG_EXIT, "1");
        return 1;
    }
    st.win = tq_free_window(st.win, info, cache);
    st.win = tq_alloc_window(x, y, FISH_WIN_SIZE);
    if (!st.win) {
        SLOG("fish_initfish", SLOG_EXIT, "tq_alloc_window fail, QT_ALLOCWIN_FAIL, 0");
        return 0;
    }
    st.last_win_size = FISH_WIN_SIZE;
    SLOG("fish_initfish", SLOG_EXIT, "1");
    return 1;
}

int fish_bin2array(SPB_BIN* bin) {
    FISH_STATE& st = fish_state();
    st.original.clear();
    void* cursor = nullptr;
    SPOT* head = nullptr;
    while (spb_next_bin(bin, &head, &cursor) == SPB_DONE)
        for (SPOT* s = head; s; s = s->next) {
            s->flags &= ~FINDER_BITS;
            s->flags2 &= ~(uint32_t)FILT_EMBRYO_PICK;
            st.original.push_back(s);
        }
    st.loaded.reserve(st.original.size());
    st.masked.assign(st.original.size(), 0);
    s_distance.assign(st.original.size(), 0);
    return (int)st.original.size();
}

int fish_loadarray(int anchors) {
    FISH_STATE& st = fish_state();
    st.loaded.clear();
    for (SPOT* s : st.original)
        if (!is_deleted(s) && (anchors == 1 || !(s->flags & FILT_ANCHOR))) st.loaded.push_back(s);
    st.masked.assign(st.loaded.size(), 0);
    return (int)st.loaded.size();
}

SPOT* fish_darkestfish() {
    SPOT* best = nullptr;
    int dv = 0;
    for (SPOT* s : fish_state().loaded)
        if (fish_available(s) && s->sig_dv > dv) {
            dv = s->sig_dv;
            best = s;
        }
    return best;
}

void fish_amalgamate() {
    const int b = (int)s_fish.size();
    SPOT* head = fish_amal(0);
    if (!head) return;
    EMBRYO_REC rec{};
    head->number = b;
    set_deleted(head, false);
    rec.pHead = head;
    for (int k = 1; k < fish_amal_count(); k++) {
        SPOT* s = fish_amal(k);
        set_deleted(s, true);
        s->number = b;
        rec.pJoined[rec.iNumJoined++] = s;
    }
    s_fish.push_back(rec);
    head->flags |= FILT_ANCHOR;
    int fail = 0;
    fish_follow_spine(head, &fail);
    if (fail) head->flags |= FILT_SPINE_FAILED;
    fish_along_spine(head);
}

int fish_destwell_zone(int x, int y, int radius) {
    int n = 0;
    for (SPOT* s : fish_state().original)
        if (fish_dist(s->x, s->y, x, y) >= radius) {
            SLOG("fish_destwell_zone", SLOG_DETAIL4, "(%d, %d) outside ROI", s->x, s->y);
            set_deleted(s, true);
            n++;
        } else if (s->area < 35.0) {
            SLOG("fish_destwell_zone", SLOG_DETAIL4, "(%d, %d) fails Area Screen", s->x, s->y);
            set_deleted(s, true);
            n++;
        }
    return n;
}

int fish_exclusion_zone() {
    const FISH_STATE& st = fish_state();
    const int total = (int)st.original.size();
    if (st.region_radius < FISH_EXCLUSION_MIN_RADIUS) return total;
    int n = 0;
    for (SPOT* s : st.original)
        if (fish_dist(s->x, s->y, st.region_x, st.region_y) >= st.region_radius - st.too_close) {
            set_deleted(s, true);
            n++;
        }
    return total - n;
}

int fish_double_eyes() {
    clear_marks();
    const std::vector<SPOT*>& l = fish_state().loaded;
    for (SPOT* i : l) {
        if (i->flags & MARK) continue;
        for (SPOT* j : l) {
            if (j == i) continue;
            if (fish_dist(fish_body_x(i), fish_body_y(i), fish_body_x(j), fish_body_y(j)) >= 5)
                continue;
            j->flags |= MARK;
            const int ox = i->x, oy = i->y;
            if (fish_move(i, (i->x + j->x) / 2, (i->y + j->y) / 2))
                for (int k = 0; k < 36; k++)
                    if (i->bnd_x[k] == ox && i->bnd_y[k] == oy) {
                        i->bnd_x[k] = i->x;
                        i->bnd_y[k] = i->y;
                    }
            // the embryo test resets the outline; the traced spine is kept
            int32_t bx[36], by[36];
            std::copy(i->bnd_x, i->bnd_x + 36, bx);
            std::copy(i->bnd_y, i->bnd_y + 36, by);
            fish_isfish(i, nullptr);
            std::copy(bx, bx + 36, i->bnd_x);
            std::copy(by, by + 36, i->bnd_y);
        }
    }
    int n = 0;
    for (SPOT* s : l)
        if (s->flags & MARK) {
            set_deleted(s, true);
            s->flags &= ~FILT_EMBRYO_HEAD;
            for (int k = 0; k < 36; k++)
                s->bnd_x[k] = s->bnd_y[k] = -1;
            n++;
        }
    return n;
}

int fish_tooclose() {
    clear_marks();
    const FISH_STATE& st = fish_state();
    const std::vector<SPOT*>& l = st.loaded;
    const int near = st.too_close;
    for (SPOT* i : l) {
        if (i->flags & MARK) continue;
        for (SPOT* j : l) {
            if (j == i || j->number == i->number) continue;
            int tx = 0, ty = 0;
            tail_end(j, &tx, &ty);
            if (fish_dist(j->x, j->y, i->x, i->y) < near ||
                fish_dist(fish_body_x(j), fish_body_y(j), i->x, i->y) < near) {
                i->flags |= MARK;
                j->flags |= MARK;
            } else if (fish_dist(tx, ty, i->x, i->y) < near) {
                i->flags |= MARK;
            } else {
                for (int k = 0; k < 36; k++)
                    if (j->bnd_x[k] != -1 && j->bnd_y[k] != -1 &&
                        fish_dist(j->bnd_x[k], j->bnd_y[k], i->x, i->y) < near) {
                        i->flags |= MARK;
                        break;
                    }
            }
        }
    }
    int n = 0;
    for (SPOT* s : l)
        if ((s->flags & MARK) || (s->flags & FILT_SPINE_FAILED)) {
            set_deleted(s, true);
            n++;
        }
    return n;
}

int fish_is_faint(const SPOT* s, int darkest) {
    const int white = fish_state().white_dv;
    return s->sig_dv < white + fish_percent(darkest - white, 75);
}

int fish_toofaint(int darkest) {
    int n = 0;
    for (SPOT* s : fish_state().loaded)
        if (fish_is_faint(s, darkest)) {
            set_deleted(s, true);
            n++;
        }
    return n;
}

int fish_toosmall() {
    int n = 0;
    for (SPOT* s : fish_state().loaded) {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        bool any = false;
        for (int k = 0; k < 36; k++) {
            if (s->bnd_x[k] == -1 || s->bnd_y[k] == -1) continue;
            if (!any) {
                x0 = x1 = s->bnd_x[k];
                y0 = y1 = s->bnd_y[k];
                any = true;
            }
            x0 = std::min(x0, s->bnd_x[k]);
            x1 = std::max(x1, s->bnd_x[k]);
            y0 = std::min(y0, s->bnd_y[k]);
            y1 = std::max(y1, s->bnd_y[k]);
        }
        if (!any || (x1 - x0 <= 12 && y1 - y0 <= 12)) {
            set_deleted(s, true);
            n++;
        }
    }
    return n;
}

int fish_overhang() {
    const int well = fish_state().well;
    if (well < 1 || well > 6) return 0;
    int n = 0;
    for (SPOT* s : fish_state().loaded) {
        bool stays = well <= 3 ? s->x >= 260 : s->x <= 785;
        if (well == 1 || well == 4) stays = stays && s->y <= 630;
        if (well == 3 || well == 6) stays = stays && s->y >= 170;
        if (!stays) {
            set_deleted(s, true);
            n++;
        }
    }
    return n;
}

void fish_distance_matrix(int m) {
    const FISH_STATE& st = fish_state();
    s_pick = nullptr;
    if (m == 1) {
        if (st.loaded.size() == 1) s_pick = st.loaded[0];
        return;
    }
    std::vector<SPOT*> heads;
    for (SPOT* s : st.original)
        if (s->flags & FILT_EMBRYO_HEAD) heads.push_back(s);
    // every head is measured against every other, deleted or not, so that
    // a pick is never made beside a neighbour
    s_distance.assign(heads.size(), FISH_NO_NEIGHBOUR);
    for (size_t j = 0; j < heads.size(); j++)
        for (size_t k = 0; k < heads.size(); k++)
            if (k != j)
                s_distance[j] = std::min(
                    s_distance[j], fish_dist(heads[j]->x, heads[j]->y, heads[k]->x, heads[k]->y));
    int best = -1;
    for (size_t j = 0; j < heads.size(); j++)
        if (!is_deleted(heads[j]) && s_distance[j] > best) {
            best = s_distance[j];
            s_pick = heads[j];
        }
}

SPOT* fish_pickthis(int* head_x, int* head_y, int* body_x, int* body_y, int* tail_x, int* tail_y) {
    int v[6] = {-1, -1, -1, -1, -1, -1};
    if (s_pick) {
        v[0] = s_pick->x;
        v[1] = s_pick->y;
        v[2] = fish_body_x(s_pick);
        v[3] = fish_body_y(s_pick);
        tail_end(s_pick, &v[4], &v[5]);
    }
    int* out[6] = {head_x, head_y, body_x, body_y, tail_x, tail_y};
    for (int k = 0; k < 6; k++)
        if (out[k]) *out[k] = v[k];
    return s_pick;
}

int fish_filter_fish(int n, SPB_BIN* bin, SPOT_REGION* region) {
    SLOG("fish_filter_fish", SLOG_ENTRY, "%d candidates", n);
    FISH_STATE& st = fish_state();
    s_pick = nullptr;
    if (!bin || !region || !st.win || !st.info) {
        SLOG("fish_filter_fish", SLOG_EXIT, "no bin, region or started finder, 0");
        return 0;
    }
    st.bin = bin;
    fish_forget_window();
    fish_bin2array(bin);
    if (fish_is_destwell()) fish_destwell_zone(st.region_x, st.region_y, st.region_radius);
    for (int pass = 0; pass < FISH_MAX_PASSES; pass++) {
        fish_initamal();
        fish_loadarray(0);
        SPOT* darkest = fish_darkestfish();
        if (!darkest) break;
        int ok = fish_isfish(darkest, nullptr);
        if (!ok) ok = fish_second_chance(darkest);
        if (!ok) {
            set_deleted(darkest, true);
            continue;
        }
        if (s_darkest_dv == 0) s_darkest_dv = darkest->sig_dv;
        darkest->flags |= FILT_EMBRYO_HEAD;
        fish_addamal(1, darkest);
        if (SPOT* other = fish_other_eye(darkest)) {
            fish_move(darkest, (darkest->x + other->x) / 2, (darkest->y + other->y) / 2);
            fish_isfish(darkest, nullptr);
            set_deleted(other, true);
        }
        for (int step = 0; step < FISH_GROWTH_STEPS; step++) {
            SPOT* next = nullptr;
            const int r = fish_nextamal(&next);
            if (r == FISH_NO_CANDIDATE) break;
            if (r == FISH_CONTACT) fish_addamal(fish_isfish(next, nullptr), next);
        }
        fish_amalgamate();
    }
    if (st.well >= 1 && st.well <= 999) fish_exclusion_zone();
    int m = screen_embryos();
    if (m > 0) {
        if (!fish_is_destwell()) {
            fish_loadarray(1);
            fish_double_eyes();
            fish_loadarray(1);
            fish_tooclose();
            fish_loadarray(1);
            fish_toofaint(s_darkest_dv);
            fish_loadarray(1);
            fish_toosmall();
            fish_loadarray(1);
            fish_exclusion_zone();
        }
        fish_loadarray(1);
        if (!fish_is_destwell()) fish_overhang();
        m = fish_loadarray(1);
        if (m > 0) {
            fish_distance_matrix(m);
            if (s_pick) {
                // selected to show it, marked to keep it with the analysis
                s_pick->flags2 |= FILT_SELECTED | FILT_EMBRYO_PICK;
                if (fish_is_destwell()) m = 1;
            }
        }
    }
    // dropped candidates count as filtered out everywhere counts are made
    for (SPOT* s : st.original) {
        if (is_deleted(s))
            s->flags2 |= FILT_FILTERED;
        else
            s->flags2 &= ~(uint32_t)FILT_FILTERED;
    }
    number_embryos();
    region->num_spots = m;
    region->next_spot_num = m + 1;
    st.bin = nullptr;
    fish_release();
    SLOG("fish_filter_fish", SLOG_EXIT, "%d embryos of %d recorded, %d", m, (int)s_fish.size(), m);
    return m;
}

void fish_clean_destwells() {
    // no step of the finder adds to the destination-well list; it stays empty
    SLOG("fish_clean_destwells", SLOG_DETAIL4, "emptied");
}

int fish_fish_destwells(int32_t*, int32_t*) {
    SLOG("fish_fish_destwells", SLOG_DETAIL4, "0 embryos");
    return 0;
}
