// td_net.cpp - building, searching and freeing the triangle networks of the
// 2-D standards.
//
// The construction is greedy and exact. Every pair of spots is a candidate
// edge; the candidates are taken in order of their key unless they cross an
// edge taken before, which leaves a set of non-crossing edges. Triangles
// are then read off that set: two taken edges from one spot and a third
// edge joining their far ends. A triangle is kept when no other spot lies
// inside it or on its border (so kept triangles never overlap, and each is
// made of the standards nearest the spots it holds) and when none of its
// angles is wider than the limit (so slivers along a row of standards are
// left out).
//
// Spots are compared by position, never by record: two records at one
// centre are one corner. Orientation and side tests use 64-bit integer
// products of the integer centres, exact for centres within +-2^30; only the
// lengths and angles are floating point. Sorts are stable and candidates
// are made in pair order, so one spot array always gives one network.
//
// Cost: count (count - 1) / 2 candidates, each tested against the taken
// edges (at most about 3 count), so time grows as count^3 and the candidate
// list as count^2 records: fine for the tens of standards of a gel, not for
// thousands.

#include "calibration/td_net.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/sp_make.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// same_pos: the two spots have one centre.
bool same_pos(const SPOT* a, const SPOT* b) {
    return a->x == b->x && a->y == b->y;
}

// before: a comes before b by x, then by y.
bool before(const SPOT* a, const SPOT* b) {
    return a->x < b->x || (a->x == b->x && a->y < b->y);
}

// orient: the sign of the cross product (b - a) x (c - a): which side of the
// line a-b the point c lies on, 0 on the line.
int orient(const SPOT* a, const SPOT* b, const SPOT* c) {
    int64_t v = ((int64_t)b->x - a->x) * ((int64_t)c->y - a->y) -
                ((int64_t)b->y - a->y) * ((int64_t)c->x - a->x);
    return (v > 0) - (v < 0);
}

// crosses: the two edges cross: they share no end, each one's ends lie
// strictly on opposite sides of the other's line (an end on the line is no
// crossing), and their bounding boxes are not apart.
bool crosses(const TD_LINE& e, const TD_LINE& f) {
    const SPOT *a1 = e.first, *a2 = e.second, *b1 = f.first, *b2 = f.second;
    if (same_pos(a1, b1) || same_pos(a1, b2) || same_pos(a2, b1) || same_pos(a2, b2)) return false;
    // boxes apart: both x (or both y) of one edge below both of the other's
    auto apart = [](int p1, int p2, int q1, int q2) {
        return std::max(p1, p2) < std::min(q1, q2) || std::max(q1, q2) < std::min(p1, p2);
    };
    if (apart(a1->x, a2->x, b1->x, b2->x) || apart(a1->y, a2->y, b1->y, b2->y)) return false;
    return orient(a1, a2, b1) * orient(a1, a2, b2) < 0 &&
           orient(b1, b2, a1) * orient(b1, b2, a2) < 0;
}

// line_side: the side of (qx, qy) of the line through u and v: for a line
// that is not vertical, with dx = u.x - v.x, dy = u.y - v.y and
// c = v.y dx - dy v.x, the sign of qy dx - (dy qx + c); for a vertical one
// the sign of x - qx. Negative and positive are the two sides, 0 the line.
int line_side(const SPOT* u, const SPOT* v, int64_t qx, int64_t qy) {
    int64_t dx = (int64_t)u->x - v->x;
    int64_t dy = (int64_t)u->y - v->y;
    if (dx == 0) return (v->x > qx) - (v->x < qx);
    int64_t c = (int64_t)v->y * dx - dy * v->x;
    int64_t d = qy * dx - (dy * qx + c);
    return (d > 0) - (d < 0);
}

// inside_or_on: (qx, qy) lies inside the triangle v1 v2 v3 or on its
// border: for each side it lies on the side of the opposite corner, or on
// the side's line (vertical lines included, so the border counts all round).
bool inside_or_on(const SPOT* v1, const SPOT* v2, const SPOT* v3, int64_t qx, int64_t qy) {
    const SPOT* side[3][3] = {{v1, v2, v3}, {v1, v3, v2}, {v2, v3, v1}};
    for (const auto& s : side) {
        int q = line_side(s[0], s[1], qx, qy);
        if (q != 0 && q != line_side(s[0], s[1], s[2]->x, s[2]->y)) return false;
    }
    return true;
}

// angles_ok: the triangle with sides a, b, c has no zero side and no angle
// above limit (radians); each angle by the law of cosines, clamped.
bool angles_ok(double a, double b, double c, double limit) {
    if (a == 0 || b == 0 || c == 0) return false;
    auto angle = [](double opposite, double s1, double s2) {
        double cosine = (s1 * s1 + s2 * s2 - opposite * opposite) / (2 * s1 * s2);
        return std::acos(std::clamp(cosine, -1.0, 1.0));
    };
    double widest = std::max({angle(a, b, c), angle(b, a, c), angle(c, a, b)});
    return widest <= limit;
}

// Network: the triangle array under construction; grows by TD_NET_STEP
// and always ends with a null entry.
struct Network {
    TD_TRIANGLE** entries = nullptr;
    int count = 0;
    int capacity = 0;

    // append: adds a triangle of the three corners; false when memory runs out.
    bool append(SPOT* v1, SPOT* v2, SPOT* v3) {
        if (count + 1 >= capacity) {
            int grown = capacity + TD_NET_STEP;
            auto** moved = (TD_TRIANGLE**)kx_alloc_msg((long)grown * (long)sizeof(TD_TRIANGLE*));
            if (!moved) {
                kx_dbg("td_net_calc_network", "network");
                return false;
            }
            if (entries) std::memcpy(moved, entries, (size_t)count * sizeof(TD_TRIANGLE*));
            kx_free(entries);
            entries = moved;
            capacity = grown;
        }
        auto* t = (TD_TRIANGLE*)kx_alloc_msg((long)sizeof(TD_TRIANGLE));
        if (!t) {
            kx_dbg("td_net_calc_network", "network[idx]");
            return false;
        }
        SPOT* v[3] = {v1, v2, v3};
        for (int i = 0; i < 3; i++) {
            t->vertex[i] = v[i];
            t->vnum[i] =
                (v[i]->flags & TD_VERTEX_NEGATE) ? -v[i]->colony_number : v[i]->colony_number;
        }
        entries[count++] = t;
        return true;
    }
};

} // namespace

int td_net_calc_network(SPOT* const* spots, int count, double angle, int type,
                        TD_TRIANGLE*** network) {
    SLOG("td_net_calc_network", SLOG_ENTRY, "%d spots, angle %g, type %d", count, angle, type);
    if (!spots || !network || count < 3) {
        SLOG("td_net_calc_network", SLOG_EXIT, "fewer than 3 spots, 0");
        return 0;
    }
    const double limit = (180 - angle) * 0.017453292519943295;

    // every pair i < j, i outer, with its ends ordered and its key
    long num_lines = (long)count * (count - 1) / 2;
    auto* lines = (TD_LINE*)kx_alloc_msg(num_lines * (long)sizeof(TD_LINE));
    if (!lines) {
        kx_dbg("td_net_calc_network", "lines");
        SLOG("td_net_calc_network", SLOG_EXIT, "no memory for %ld lines, 0", num_lines);
        return 0;
    }
    long n = 0;
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++) {
            SPOT *a = spots[i], *b = spots[j];
            TD_LINE& l = lines[n++];
            l.first = before(b, a) ? b : a;
            l.second = l.first == a ? b : a;
            double dx = std::fabs((double)a->x - b->x), dy = std::fabs((double)a->y - b->y);
            l.length = std::sqrt(dx * dx + dy * dy);
            l.key = type == 1 ? dx : type == 2 ? dy : l.length;
        }
    std::stable_sort(lines, lines + n,
                     [](const TD_LINE& p, const TD_LINE& q) { return p.key < q.key; });

    // greedy: an edge is taken unless it crosses one taken before it
    auto* tri_lines = (TD_LINE*)kx_alloc_msg(num_lines * (long)sizeof(TD_LINE));
    if (!tri_lines) {
        kx_dbg("td_net_calc_network", "tri_lines");
        kx_free(lines);
        SLOG("td_net_calc_network", SLOG_EXIT, "no memory for the taken lines, 0");
        return 0;
    }
    long taken = 0;
    for (long c = 0; c < n; c++) {
        bool free_of_crossings = true;
        for (long t = 0; t < taken && free_of_crossings; t++)
            free_of_crossings = !crosses(lines[c], tri_lines[t]);
        if (free_of_crossings) tri_lines[taken++] = lines[c];
    }
    kx_free(lines);
    std::stable_sort(tri_lines, tri_lines + taken,
                     [](const TD_LINE& p, const TD_LINE& q) { return before(p.first, q.first); });

    // triangles: two taken edges from V1 and the taken edge joining their far ends
    Network net;
    bool failed = false;
    for (long i = 0; i < taken && !failed; i++)
        for (long j = i + 1; j < taken && !failed; j++) {
            if (!same_pos(tri_lines[i].first, tri_lines[j].first)) continue;
            SPOT* v1 = tri_lines[i].first;
            const TD_LINE *to2 = &tri_lines[i], *to3 = &tri_lines[j];
            if (before(to3->second, to2->second)) std::swap(to2, to3);
            SPOT *v2 = to2->second, *v3 = to3->second;
            for (long k = j + 1; k < taken; k++) {
                const TD_LINE& l = tri_lines[k];
                if (!same_pos(l.first, v2) || !same_pos(l.second, v3)) continue;
                bool ok = angles_ok(to2->length, to3->length, l.length, limit);
                for (int s = 0; s < count && ok; s++) {
                    const SPOT* p = spots[s];
                    if (same_pos(p, v1) || same_pos(p, v2) || same_pos(p, v3)) continue;
                    ok = !inside_or_on(v1, v2, v3, p->x, p->y);
                }
                if (!ok) break; // a rejected candidate ends the search for this pair
                if (!net.append(v1, v2, v3)) {
                    failed = true;
                    break;
                }
            }
        }
    kx_free(tri_lines);

    if (failed || net.count == 0) {
        td_net_free(&net.entries);
        SLOG("td_net_calc_network", SLOG_EXIT, "%s, 0", failed ? "no memory" : "no triangle");
        return 0;
    }
    for (int t = 0; t < net.count; t++) {
        TD_TRIANGLE* tri = net.entries[t];
        int64_t sx = 0, sy = 0;
        for (const SPOT* v : tri->vertex) {
            sx += v->x;
            sy += v->y;
        }
        tri->ref_x = (int32_t)(sx / 3);
        tri->ref_y = (int32_t)(sy / 3);
    }
    *network = net.entries;
    SLOG("td_net_calc_network", SLOG_EXIT, "%d triangles of %ld taken lines", net.count, taken);
    return net.count;
}

int td_net_inside(const TD_TRIANGLE* triangle, int x, int y) {
    if (!triangle) return 0;
    return inside_or_on(triangle->vertex[0], triangle->vertex[1], triangle->vertex[2], x, y) ? 1
                                                                                             : 0;
}

void td_net_find_triangle(const SPOT* spot, TD_TRIANGLE* const* network, int count,
                          TD_TRIANGLE** out) {
    if (!out) return;
    *out = nullptr;
    if (!spot || !network) return;
    int n = 0;
    while (n < count && network[n])
        n++;
    for (int i = 0; i < n; i++)
        if (td_net_inside(network[i], spot->x, spot->y)) {
            *out = network[i];
            return;
        }
    // outside every triangle: the nearest reference point, the earlier on ties
    int best = -1;
    for (int i = 0; i < n; i++) {
        int d = mt_distance(spot->x, spot->y, network[i]->ref_x, network[i]->ref_y);
        if (!*out || d < best) {
            *out = network[i];
            best = d;
        }
    }
}

void td_net_free(TD_TRIANGLE*** network) {
    if (!network || !*network) return;
    for (TD_TRIANGLE** t = *network; *t; t++)
        kx_free(*t);
    kx_free(*network);
    *network = nullptr;
}
