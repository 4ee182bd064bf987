// fish_grow.cpp - growing embryos from their heads.
//
// The join list holds the colonies of the embryo being grown, head first.
// A growth step looks only at candidates within reach of some member and
// tests the nearest one for dark contact along the ray between them; one
// found out of contact is masked until the list grows again. The spine is
// followed in short segments, each turning to the darkest half
// cross-section within 60 degrees of the last direction.
//
// A colony's centre is only ever changed through the region's bin
// (fish_move), so that a click, a deletion or a colony added by hand still
// finds it at its new place.

#include "spots/fish_grow.h"

#include "core/sl_code.h"
#include "spots/fish_shape.h"
#include "spots/sp_filt.h"
#include "spots/tq_win.h"

#include <cstring>

namespace {

// Pointers into the region's own colonies, not copies, so a move or flag change made through the
// list shows on the colony itself. Slot 0 must be the head, because fish_amalgamate records that
// entry as the embryo and the rest as joined to it.
SPOT* s_amal[FISH_MAX_JOINED];
int s_num_amal = 0;

bool is_member(const SPOT* s) {
    for (int k = 0; k < s_num_amal; k++)
        if (s_amal[k] == s) return true;
    return false;
}

// The mask runs parallel to st.loaded, index for index, so it only means something until the next
// fish_loadarray.
void clear_mask() {
    FISH_STATE& st = fish_state();
    std::fill(st.masked.begin(), st.masked.end(), 0);
}

// Window coordinates of the latest ray's samples, overwritten by the next ray. Adding the window's
// image centre and subtracting FISH_WIN_HALF gives the image position.
int32_t s_xs[FISH_RAY], s_ys[FISH_RAY];

// ray_from_centre: a ray of count samples (at most FISH_RAY) from the
// loaded window's centre, values into fish_ray_values.
void ray_from_centre(int angle, int count) {
    qt_coordsradxsec(fish_ray_values(), s_xs, s_ys, angle, fish_state().win, FISH_WIN_HALF,
                     FISH_WIN_HALF, count, 0);
}

// ray_between: the ray of max_len samples from a's centre towards b, with
// the window's lines given back; the samples that lie between them
// (min(distance, max_len)) in *count. 0 when the window cannot be loaded.
int ray_between(const SPOT* a, const SPOT* b, int dist, int* count) {
    // The samples outlive fish_release because they sit in the fish_ray_values buffer, not in the
    // window. The ray is always max_len long, so only the first count values lie between the two
    // colonies: with distance 12 and max_len 60, callers may use 12.
    const int max_len = fish_state().max_len;
    const int ok = fish_load_at(a->x, a->y);
    if (ok) ray_from_centre(fish_angle(b, a), max_len);
    fish_release();
    *count = dist < max_len ? dist : max_len;
    return ok;
}

} // namespace

// Deleted colonies and the heads of finished embryos are both out of play, which keeps a later
// embryo from absorbing an earlier one's head.
bool fish_available(const SPOT* s) {
    return (s->flags & FILT_ADD_DEL) != FILT_DELETED && !(s->flags & FILT_ANCHOR);
}

int fish_move(SPOT* s, int x, int y) {
    // st.bin is set only while fish_filter_fish runs; outside it there is no bin to keep in step
    // and the centre is written directly. Callers must check the result, since a refused move
    // leaves the colony where it was.
    SPB_BIN* bin = fish_state().bin;
    if (!bin) {
        s->x = x;
        s->y = y;
        return 1;
    }
    const int r = spb_move_spot(bin, s, x, y);
    if (r != SPB_DONE)
        SLOG("fish_move", SLOG_DETAIL4, "(%d, %d) to (%d, %d) refused (%d), stays", s->x, s->y, x,
             y, r);
    return r == SPB_DONE;
}

void fish_initamal() {
    s_num_amal = 0;
}

int fish_amal_count() {
    return s_num_amal;
}

SPOT* fish_amal(int k) {
    return k >= 0 && k < s_num_amal ? s_amal[k] : nullptr;
}

int fish_addamal(int is_fish, SPOT* spot) {
    // A new member may bring previously masked candidates within reach or offer them another line
    // of contact, so all of them get a fresh test.
    clear_mask();
    if (s_num_amal >= FISH_MAX_JOINED) {
        SLOG("fish_addamal", SLOG_DETAIL4, "big trouble -- too many colonies in fish, FALSE");
        return 0;
    }
    s_amal[s_num_amal++] = spot;
    // A colony that failed the embryo test gets its own centre as its embryo words, replacing
    // whatever an earlier test left there. For x below 65536 the tail direction in bits 16-23 is
    // then 0.
    if (!is_fish) {
        spot->embryo_a = (uint32_t)spot->x;
        spot->embryo_b = (uint32_t)spot->y;
    }
    return 1;
}

// Masks what is out of reach, picks one candidate and tests its contact. FISH_NO_CANDIDATE ends
// the caller's growth loop, while FISH_NO_CONTACT lets the next call try the next best. The colony
// is only handed back in *next; the caller must add it with fish_addamal.
int fish_nextamal(SPOT** next) {
    if (next) *next = nullptr;
    FISH_STATE& st = fish_state();
    const int n = (int)st.loaded.size();
    // candidates beyond reach of every member are masked first, so that a
    // candidate near a later member is not lost to an earlier one
    for (int k = 0; k < n; k++) {
        SPOT* c = st.loaded[k];
        if (st.masked[k] || !fish_available(c) || is_member(c)) continue;
        bool near = false;
        for (int m = 0; m < s_num_amal && !near; m++) {
            const SPOT* a = s_amal[m];
            near = fish_dist(a->x, a->y, c->x, c->y) <= FISH_JOIN_REACH ||
                   fish_dist(fish_body_x(a), fish_body_y(a), c->x, c->y) <= FISH_JOIN_REACH;
        }
        if (!near) st.masked[k] = 1;
    }
    int best = -1, best_k = -1;
    SPOT* member = nullptr;
    for (int m = 0; m < s_num_amal; m++) {
        const SPOT* a = s_amal[m];
        for (int k = 0; k < n; k++) {
            SPOT* c = st.loaded[k];
            if (st.masked[k] || !fish_available(c) || is_member(c)) continue;
            const int d_o = fish_dist(a->x, a->y, c->x, c->y);
            const int d_b = fish_dist(fish_body_x(a), fish_body_y(a), c->x, c->y);
            if (d_o > FISH_JOIN_REACH && d_b > FISH_JOIN_REACH) continue;
            // The larger of the two distances counts, so a colony close to both centre and body
            // wins: distances 10 and 30 score 30 and lose to 20 and 22, which score 22. On a tie
            // the earlier member, then the earlier candidate, stays.
            const int score = d_o > d_b ? d_o : d_b;
            if (best < 0 || score < best) {
                best = score;
                best_k = k;
                member = s_amal[m];
            }
        }
    }
    if (best_k < 0) {
        SLOG("fish_nextamal", SLOG_DETAIL4, "nothing close enough, DONE");
        return FISH_NO_CANDIDATE;
    }
    SPOT* cand = st.loaded[best_k];
    const int dist = fish_dist(member->x, member->y, cand->x, cand->y);
    bool contact = true;
    // a candidate on the member's own centre touches it; its ray has no samples
    if (dist > 0) {
        int count = 0;
        if (!ray_between(member, cand, dist, &count)) return FISH_NO_CANDIDATE;
        const int32_t* v = fish_ray_values();
        // Higher values are darker. With a background of 50, black_dv is 150 and the limit 120, so
        // a single sample of 120 or less breaks contact.
        const int dark = fish_percent(st.black_dv, 80);
        int lightest = v[0];
        for (int i = 0; i < count && contact; i++) {
            if (v[i] <= dark) contact = false;
            if (v[i] < lightest) lightest = v[i];
        }
        if (contact) {
            // Guards against a pale dip between two dark ends: ends of 200 and 180 average 190, so
            // the lightest sample must be at least 171.
            const int avg_end = (int)((v[0] + v[count - 1]) * 0.5 + 0.5);
            contact = lightest >= fish_percent(avg_end, 90);
        }
    }
    if (!contact) {
        st.masked[best_k] = 1;
        SLOG("fish_nextamal", SLOG_DETAIL4, "(%d, %d) NOCONTACT", cand->x, cand->y);
        return FISH_NO_CONTACT;
    }
    SLOG("fish_nextamal", SLOG_DETAIL4, "(%d, %d) ADD", cand->x, cand->y);
    if (next) *next = cand;
    return FISH_CONTACT;
}

// Finds the nearest available colony within 10 pixels that passes the embryo test itself, has at
// least 20 shorts and is joined to the head by unbroken dark. The caller then moves the head
// midway between the two and deletes the other.
SPOT* fish_other_eye(SPOT* head) {
    if (!head) return nullptr;
    FISH_STATE& st = fish_state();
    SPOT* choice = nullptr;
    int best = 1000000;
    for (size_t k = 0; k < st.loaded.size(); k++) {
        SPOT* c = st.loaded[k];
        if (c == head || !fish_available(c)) continue;
        const int dist = fish_dist(head->x, head->y, c->x, c->y);
        if (dist > 10) continue;
        int shorts = 0;
        if (!fish_isfish(c, &shorts) || shorts < 20) continue;
        int count = 0;
        if (!ray_between(head, c, dist, &count)) return nullptr;
        const int32_t* v = fish_ray_values();
        const int dark = fish_percent(st.black_dv, 80);
        bool gap = false;
        // The running minimum starts at sample 1, so the head's centre sample is only held to the
        // darkness limit. A later rise above 110% of the minimum means the ray left one dark spot
        // and entered another: after a low of 150, a sample of 166 is a gap.
        int run_min = 0;
        for (int i = 0; i < count && !gap; i++) {
            if (v[i] <= dark) gap = true;
            if (i == 1) run_min = v[1];
            if (i > 1) {
                if (v[i] < run_min) run_min = v[i];
                if (v[i] > fish_percent(run_min, 110)) gap = true;
            }
        }
        if (!gap && dist < best) {
            best = dist;
            choice = c;
        }
    }
    return choice;
}

// Searches st.original rather than st.loaded, so deleted colonies and finished heads also count as
// occupying the place.
SPOT* fish_nearby(int x, int y, const SPOT* except) {
    for (SPOT* s : fish_state().original)
        if (s != except && fish_dist(x, y, s->x, s->y) < 4) return s;
    return nullptr;
}

// Retries a failed candidate from the edge of its dark area, on the side opposite its darkest
// direction. The colony is changed only after the new place has passed the test, is free, and the
// move has been accepted.
int fish_second_chance(SPOT* spot) {
    if (!spot) return 0;
    FISH_STATE& st = fish_state();
    FishExam exam(spot, spot->x, spot->y);
    if (!exam.ok()) return 0;
    int max_idx = 0;
    fish_max_black(st.win, &max_idx, nullptr);
    // Directions are 36 steps of 10 degrees, so 18 steps turn half a circle: index 5 becomes 23,
    // and 20 wraps to 2.
    const int o = max_idx + 18 > 35 ? max_idx - 18 : max_idx + 18;
    ray_from_centre(10 * o, 25);
    fish_set_break_level(st.white_dv);
    int at = -1;
    for (int i = 1; i < 25 && at < 0; i++)
        if (fish_xsec_break(i)) at = i;
    if (at < 0) return 0;
    // Position and grey value are taken from the ray buffers now, before the embryo test below can
    // reuse them.
    const int qx = spot->x + s_xs[at] - FISH_WIN_HALF, qy = spot->y + s_ys[at] - FISH_WIN_HALF;
    const int qv = fish_ray_values()[at];
    exam.end();
    // The test runs on a throwaway colony so that a failure leaves the real one's embryo words
    // untouched.
    SPOT scratch;
    std::memset(&scratch, 0, sizeof scratch);
    scratch.x = qx;
    scratch.y = qy;
    scratch.sig_dv = qv;
    int shorts = 0;
    if (!fish_isfish(&scratch, &shorts) || shorts < 20) return 0;
    if (fish_nearby(qx, qy, spot)) {
        SLOG("fish_second_chance", SLOG_DETAIL4,
             "(%d, %d) want to move, but something already there, FALSE", qx, qy);
        return 0;
    }
    if (!fish_move(spot, qx, qy)) return 0;
    spot->embryo_a = scratch.embryo_a;
    spot->embryo_b = scratch.embryo_b;
    return 1;
}

int fish_finetune(int direction, const QT_WINDOW* window, int x, int y, int* bx, int* by) {
    return fish_body_search(direction, window, x, y, bx, by, nullptr);
}

// Traces the spine into the head's outline: point 0 is the head centre, point 1 the body point,
// then one point per segment. Returns the length traced beyond the body point. A failure only sets
// *fail_modes and does not stop the trace; fish_amalgamate turns it into FILT_SPINE_FAILED, on
// which fish_tooclose drops the embryo.
int fish_follow_spine(SPOT* head, int* fail_modes) {
    if (fail_modes) *fail_modes = 0;
    if (!head) return 0;
    FISH_STATE& st = fish_state();
    // -1 marks an unused outline point, and the screens skip such points.
    for (int k = 0; k < 36; k++)
        head->bnd_x[k] = head->bnd_y[k] = -1;
    head->bnd_x[0] = head->x;
    head->bnd_y[0] = head->y;
    int n = 1, spine_idx = 0;
    {
        FishExam exam(head, head->x, head->y);
        if (!exam.ok()) return 0;
        fish_max_black(st.win, &spine_idx, nullptr);
        int bx = 0, by = 0;
        fish_finetune(10 * spine_idx, st.win, head->x, head->y, &bx, &by);
        head->bnd_x[1] = bx;
        head->bnd_y[1] = by;
        n = 2;
    }
    int prev_dv = head->sig_dv, tail = 0, three_modes = 0;
    int wx = head->bnd_x[1], wy = head->bnd_y[1], dir = 10 * spine_idx;
    bool failed = false;
    // A full segment reads the sample at index 5, so the ray needs at least 6 samples.
    const int ray = st.max_len > 6 ? st.max_len : 6;
    while (true) {
        FishExam exam(head, wx, wy);
        if (!exam.ok()) return 0;
        int angles[19];
        // The double modulo keeps angles in 0..359 when the sum is negative: -40 becomes 320.
        for (int k = 0; k < 19; k++)
            angles[k] = ((dir - 60 + 10 * k) % 360 + 360) % 360;
        int num_long = 0;
        if (fish_modes_loaded(&num_long) >= 3) three_modes++;
        if (num_long >= 12) failed = true;
        int ss_idx = -1;
        fish_get_halfxsec(st.win, angles, nullptr, &ss_idx);
        if (ss_idx < 0) break;
        dir = angles[ss_idx];
        ray_from_centre(dir, ray);
        const int32_t* v = fish_ray_values();
        int length = 5, last_dv = prev_dv;
        bool stop = false;
        for (int i = 0; i < 5; i++) {
            last_dv = v[i];
            // The segment ends early on a sample paler than white_dv, or more than 15% darker than
            // the sample before it or the last value of the previous segment, as when the ray runs
            // into another dark body. After 100, a value of 115 passes and 116 stops. The stopping
            // sample still becomes the final spine point.
            if (v[i] < st.white_dv || (i > 0 && v[i] > (int)(v[i - 1] * 1.15 + 0.5)) ||
                v[i] > (int)(prev_dv * 1.15 + 0.5)) {
                length = i;
                stop = true;
                break;
            }
        }
        if (three_modes >= 2) failed = true;
        const int nx = wx + s_xs[length] - FISH_WIN_HALF, ny = wy + s_ys[length] - FISH_WIN_HALF;
        head->bnd_x[n] = nx;
        head->bnd_y[n] = ny;
        n++;
        prev_dv = last_dv;
        tail += length;
        // The mirrored copy below fills 2n of the 36 outline entries, so FISH_MAX_SPINE must not
        // exceed 18.
        if (stop || tail >= 2 * st.max_len || n >= FISH_MAX_SPINE) break;
        wx = nx;
        wy = ny;
    }
    // the outline runs down the spine and back
    for (int k = 0; k < n; k++) {
        // Three points A B C become A B C C B A; fish_along_spine relies on this when it walks
        // only the first half.
        head->bnd_x[n + k] = head->bnd_x[n - 1 - k];
        head->bnd_y[n + k] = head->bnd_y[n - 1 - k];
    }
    if (fail_modes) *fail_modes = failed ? 1 : 0;
    return tail;
}

// Deletes available colonies within min_len of the traced spine, so that later passes do not grow
// another embryo from the same body. Returns how many were deleted. Needs the outline left by
// fish_follow_spine.
int fish_along_spine(SPOT* head) {
    if (!head) return 0;
    FISH_STATE& st = fish_state();
    int px[36], py[36], n = 0;
    for (int k = 0; k < 36; k++)
        if (head->bnd_x[k] != -1 && head->bnd_y[k] != -1) {
            px[n] = head->bnd_x[k];
            py[n] = head->bnd_y[k];
            n++;
        }
    if (n <= 1) return 0;
    std::vector<int> dx{px[0]}, dy{py[0]};
    for (int j = 1; j < n / 2; j++)
        for (int k = 0; k < 10; k++) {
            // Each segment is cut into tenths, starting at its first point: from 100 to 110 gives
            // 100, 101 up to 109. The next segment supplies its end point.
            dx.push_back(px[j - 1] + (px[j] - px[j - 1]) * k / 10);
            dy.push_back(py[j - 1] + (py[j] - py[j - 1]) * k / 10);
        }
    int deleted = 0;
    for (SPOT* c : st.loaded) {
        if (c == head || !fish_available(c)) continue;
        for (size_t i = 0; i < dx.size(); i++)
            if (fish_dist(dx[i], dy[i], c->x, c->y) <= st.min_len) {
                c->flags = (c->flags & ~(uint32_t)FILT_ADD_DEL) | FILT_DELETED;
                deleted++;
                break;
            }
    }
    return deleted;
}
