// sp_bin.cpp - the spatial spot bins and the region tests.
//
// The bins are a hot path of the finders and editors: a find looks at one
// chain, a nearest search at growing blocks of bins, an area walk at the
// bins covering the area; the bin itself is one fixed allocation whatever
// the number of spots. The area walk gathers its spots into one static
// vector, reused from walk to walk, rather than a node per spot. Each walk
// in progress is named by a token that its cursor carries, so a caller still
// holding the cursor of an abandoned walk is told that it ended instead of
// being given the spots of the walk that replaced it. Sums and products of
// coordinates are taken in 64 bits.

#include "spots/sp_bin.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Area walk: the spots chosen by its first call and the next one to give.
std::vector<SPOT*> s_area;
// Index into s_area of the next spot to give. It means something only while s_area_token is
// non-zero.
size_t s_area_pos = 0;
uintptr_t s_area_token = 0; // the walk in progress, 0 none
// Chain walk: the next chain index.
int s_chain_index = 0;
uintptr_t s_chain_token = 0;
// Both kinds of walk draw their tokens from this one counter, so the cursor of an area walk does
// not match a chain walk in progress, nor the other way round.
uintptr_t s_last_token = 0;

// Skips 0 when the counter wraps: a zero token would turn into a null cursor, which asks for a new
// walk, and 0 also stands for no walk in progress.
uintptr_t new_token() {
    if (++s_last_token == 0) ++s_last_token;
    return s_last_token;
}

// axis_shift: the shift of an axis of d pixels (d >= 1).
int axis_shift(int64_t d) {
    int k = 0; // ceil(log2 d)
    // The 1 is widened to 64 bits so that the shift stays defined for the widest axis, where k
    // reaches 31.
    while (((int64_t)1 << k) < d)
        k++;
    // Both branches keep an axis within SPB_BINS. 512 pixels give k = 9, shift 4 and 512 / 16 = 32
    // bins; 513 give k = 10, shift 5 and (512 >> 5) + 1 = 17 bins; 1024 give 32 again.
    return k <= 9 ? 4 : k - 5;
}

// bin_col / bin_row: the bin of a coordinate, clamped to the image.
inline int bin_col(const SPB_BIN* bin, int64_t x) {
    // The coordinate comes in 64 bits so that a caller can pass a sum such as x + width before it
    // is clamped. After the clamp the result lies in 0..num_bins_x - 1 and can index bins
    // directly.
    if (x < 0) x = 0;
    if (x > bin->max_x) x = bin->max_x;
    return (int)(x >> bin->shift_x);
}
inline int bin_row(const SPB_BIN* bin, int64_t y) {
    if (y < 0) y = 0;
    if (y > bin->max_y) y = bin->max_y;
    return (int)(y >> bin->shift_y);
}

// chain_of: the chain head of the bin of a spot's centre.
inline SPOT** chain_of(SPB_BIN* bin, int x, int y) {
    // The chain follows from the centre alone, so a binned spot whose x or y were changed in place
    // would be looked for in the wrong chain.
    return &bin->bins[bin_col(bin, x)][bin_row(bin, y)];
}

// unlink: removes spot from the chain at *link; 1 when it was there.
int unlink(SPOT** link, SPOT* spot) {
    // link points at the pointer that leads to the current spot, first the chain head and then
    // some spot's next, so removing the first spot needs no case of its own.
    for (; *link; link = &(*link)->next) {
        if (*link != spot) continue;
        *link = spot->next;
        spot->next = nullptr;
        return 1;
    }
    return 0;
}

// end_area_walk: forgets the walk in progress.
void end_area_walk(void** cursor) {
    // With the token at 0 no cursor matches any more. A new walk passes a null cursor here,
    // because its own cursor is set only once the spots are gathered.
    s_area_token = 0;
    s_area_pos = 0;
    s_area.clear();
    // clear keeps the capacity for the next walk; only a list that grew past 65536 entries asks to
    // give its memory back.
    if (s_area.capacity() > 65536) s_area.shrink_to_fit();
    if (cursor) *cursor = nullptr;
}

// gather: appends the accepted spots of the bins bx0..bx1 x by0..by1 that
// inside accepts, bin column outer, bin row inner, chain order.
template <class Inside>
void gather(SPB_BIN* bin, int bx0, int bx1, int by0, int by1, SP_FILTER filter, Inside inside) {
    // The bounds are inclusive. The caller's filter runs only on spots that passed the inside
    // test, and push_back may throw, which spb_next_in_area catches.
    for (int i = bx0; i <= bx1; i++)
        for (int j = by0; j <= by1; j++)
            for (SPOT* s = bin->bins[i][j]; s; s = s->next)
                if (inside(s) && (!filter || filter(s))) s_area.push_back(s);
}

// round_half_up: floor(v + 0.5) as a 64-bit integer, clamped far from
// overflow.
int64_t round_half_up(double v) {
    v = std::floor(v + 0.5);
    // Clamped before the cast, since converting a double outside the 64-bit range is undefined.
    // The limit of 4e18 also leaves room to add a coordinate to the result.
    if (v > 4e18) return (int64_t)4e18;
    if (v < -4e18) return (int64_t)-4e18;
    return (int64_t)v;
}

} // namespace

int spb_bin_create(SPB_BIN** bin, int width, int height) {
    SLOG("spb_bin_create", SLOG_ENTRY, "%d x %d", width, height);
    if (!bin) {
        SLOG("spb_bin_create", SLOG_EXIT, "BIG TROUBLE: NULL out pointer, 5");
        return SPB_NO_MEMORY;
    }
    *bin = (SPB_BIN*)kx_alloc_msg((long)sizeof(SPB_BIN));
    if (!*bin) {
        SLOG("spb_bin_create", SLOG_EXIT, "can't alloc SPB_BIN, 5");
        return SPB_NO_MEMORY;
    }
    if (width < 1 || height < 1)
        SLOG("spb_bin_create", SLOG_WARNING, "image %d x %d taken as at least 1 x 1", width,
             height);
    // Only the geometry is filled in below; the chain heads are not set here, so the empty chains
    // depend on kx_alloc_msg handing out zeroed memory.
    SPB_BIN* b = *bin;
    // A width of 1300 gives max_x 1299, shift 6 (k = 11) and (1299 >> 6) + 1 = 21 columns. A width
    // of 0 gives max_x 0, shift 4 and one column.
    b->max_x = std::max(width, 1) - 1;
    b->max_y = std::max(height, 1) - 1;
    b->shift_x = axis_shift((int64_t)b->max_x + 1);
    b->shift_y = axis_shift((int64_t)b->max_y + 1);
    b->num_bins_x = (b->max_x >> b->shift_x) + 1;
    b->num_bins_y = (b->max_y >> b->shift_y) + 1;
    SLOG("spb_bin_create", SLOG_EXIT, "shifts %d, %d, bins %d x %d, 1", b->shift_x, b->shift_y,
         b->num_bins_x, b->num_bins_y);
    return SPB_DONE;
}

int spb_bin_destroy(SPB_BIN** bin) {
    SLOG("spb_bin_destroy", SLOG_ENTRY, "%p", bin ? (void*)*bin : nullptr);
    if (!bin || !*bin) {
        SLOG("spb_bin_destroy", SLOG_EXIT, "no bin, 1");
        return SPB_DONE;
    }
    // Goes over all 32 x 32 heads, not just the bins in use. The spots go with their chains, so
    // pointers to them kept elsewhere are dead afterwards.
    for (auto& column : (*bin)->bins)
        for (SPOT*& chain : column) {
            sp_free_list(chain);
            chain = nullptr;
        }
    kx_free(*bin);
    *bin = nullptr;
    SLOG("spb_bin_destroy", SLOG_EXIT, "1");
    return SPB_DONE;
}

int spb_add_spot(SPB_BIN* bin, SPOT* spot) {
    if (!bin || !spot) {
        SLOG("spb_add_spot", SLOG_EXIT, "BIG TROUBLE: NULL bin %p or spot %p, 2", (void*)bin,
             (void*)spot);
        return SPB_NOT_FOUND;
    }
    SLOG("spb_add_spot", SLOG_ENTRY, "(%d, %d)", spot->x, spot->y);
    SPOT** link = chain_of(bin, spot->x, spot->y);
    // One pass does two jobs: it looks for a spot with the same centre and leaves link at the
    // tail. Equal centres fall in the same bin, so this chain is enough to rule out a duplicate in
    // the whole index. The raw coordinates are compared, so (-5, 0) and (-3, 0) share a bin but
    // are not duplicates.
    for (; *link; link = &(*link)->next) {
        if ((*link)->x == spot->x && (*link)->y == spot->y) {
            SLOG("spb_add_spot", SLOG_EXIT, "(%d, %d) taken, 4", spot->x, spot->y);
            return SPB_TAKEN;
        }
    }
    // A link left over from another list would splice that list into this chain.
    spot->next = nullptr;
    *link = spot;
    SLOG("spb_add_spot", SLOG_EXIT, "1");
    return SPB_DONE;
}

int spb_remove_spot(SPB_BIN* bin, SPOT* spot) {
    if (!bin || !spot) {
        SLOG("spb_remove_spot", SLOG_EXIT, "BIG TROUBLE: NULL bin or spot, 2");
        return SPB_NOT_FOUND;
    }
    SLOG("spb_remove_spot", SLOG_ENTRY, "(%d, %d)", spot->x, spot->y);
    // Matches the record itself, not its centre: another SPOT with the same coordinates gives 2
    // and leaves the chain alone.
    int r = unlink(chain_of(bin, spot->x, spot->y), spot) ? SPB_DONE : SPB_NOT_FOUND;
    SLOG("spb_remove_spot", SLOG_EXIT, "%d", r);
    return r;
}

int spb_move_spot(SPB_BIN* bin, SPOT* spot, int x, int y) {
    if (!bin || !spot) {
        SLOG("spb_move_spot", SLOG_EXIT, "BIG TROUBLE: NULL bin or spot, 2");
        return SPB_NOT_FOUND;
    }
    SLOG("spb_move_spot", SLOG_ENTRY, "(%d, %d) to (%d, %d)", spot->x, spot->y, x, y);
    // The removal must come before the new centre is stored, since it finds the chain from the old
    // one. It also lets a move to the spot's own centre succeed, because the spot no longer
    // collides with itself.
    if (spb_remove_spot(bin, spot) != SPB_DONE) {
        SLOG("spb_move_spot", SLOG_EXIT, "not in its chain, 2");
        return SPB_NOT_FOUND;
    }
    int old_x = spot->x, old_y = spot->y;
    spot->x = x;
    spot->y = y;
    if (spb_add_spot(bin, spot) == SPB_DONE) {
        SLOG("spb_move_spot", SLOG_EXIT, "1");
        return SPB_DONE;
    }
    // the new centre is taken: back where it was
    spot->x = old_x;
    spot->y = old_y;
    // The removal above left the old centre free and a chain holds no two equal centres, so this
    // add fails only if that rule was already broken.
    if (spb_add_spot(bin, spot) != SPB_DONE) {
        SLOG("spb_move_spot", SLOG_EXIT, "BIG TROUBLE: (%d, %d) lost its place, 2", old_x, old_y);
        return SPB_NOT_FOUND;
    }
    SLOG("spb_move_spot", SLOG_EXIT, "(%d, %d) taken, 4", x, y);
    return SPB_TAKEN;
}

int spb_find_spot(SPB_BIN* bin, SPOT** spot, int x, int y, SP_FILTER filter) {
    SLOG("spb_find_spot", SLOG_ENTRY, "(%d, %d)", x, y);
    SPOT* found = nullptr;
    if (bin) {
        // The clamp is the same as when adding, so a spot centred outside the image is found under
        // its true coordinates in an edge bin.
        for (SPOT* s = *chain_of(bin, x, y); s; s = s->next) {
            if (s->x == x && s->y == y && (!filter || filter(s))) {
                found = s;
                break;
            }
        }
    }
    if (spot) *spot = found;
    SLOG("spb_find_spot", SLOG_EXIT, "%p", (void*)found);
    return found ? SPB_DONE : SPB_NOT_FOUND;
}

int spb_nearest_spot(SPB_BIN* bin, SPOT** spot, int x, int y, SP_FILTER filter) {
    SLOG("spb_nearest_spot", SLOG_ENTRY, "(%d, %d)", x, y);
    SPOT* best = nullptr;
    int best_d = 0;
    if (bin) {
        int bx = bin_col(bin, x), by = bin_row(bin, y);
        unsigned char visited[SPB_BINS][SPB_BINS] = {};
        // Starts with a 3 x 3 block, so that a spot just across a bin border competes with those
        // in the bin of (x, y) itself. Each block contains the one before, and visited keeps the
        // inner bins from being measured again.
        for (int r = 1;; r++) {
            int x0 = std::max(0, bx - r), x1 = std::min(bin->num_bins_x - 1, bx + r);
            int y0 = std::max(0, by - r), y1 = std::min(bin->num_bins_y - 1, by + r);
            for (int i = x0; i <= x1; i++) {
                for (int j = y0; j <= y1; j++) {
                    if (visited[i][j]) continue;
                    visited[i][j] = 1;
                    for (SPOT* s = bin->bins[i][j]; s; s = s->next) {
                        if (filter && !filter(s)) continue;
                        int d = mt_distance(x, y, s->x, s->y);
                        if (!best || d < best_d) {
                            best = s;
                            best_d = d;
                        }
                    }
                }
            }
            // Tested only after the whole block. With 16-pixel bins and (16, 16) asked for, the
            // first block covers pixels 0..47: a spot at (47, 47), distance 44, wins over one at
            // (48, 16), distance 32, which is not looked at.
            if (best) break;
            // The block now covers the whole grid; without this test a search with no accepted
            // spot would not end.
            if (x0 == 0 && y0 == 0 && x1 == bin->num_bins_x - 1 && y1 == bin->num_bins_y - 1) break;
        }
    }
    if (spot) *spot = best;
    SLOG("spb_nearest_spot", SLOG_EXIT, "%p, distance %d", (void*)best, best_d);
    return best ? SPB_DONE : SPB_NOT_FOUND;
}

int spb_next_in_area(SPB_BIN* bin, SPOT** spot, void** cursor, int x, int y, int r_or_w, int height,
                     SP_FILTER filter) {
    SLOG("spb_next_in_area", SLOG_ENTRY, "(%d, %d), %d, %d, cursor %p", x, y, r_or_w, height,
         cursor ? *cursor : nullptr);
    if (spot) *spot = nullptr;
    if (!cursor) {
        SLOG("spb_next_in_area", SLOG_EXIT, "BIG TROUBLE: NULL cursor, 6");
        return END_OF_LIST;
    }
    if (!*cursor) {
        // Drops any walk still in progress, whose cursor will then fail the token test below.
        end_area_walk(nullptr);
        if (bin) {
            try {
                if (height != 0) {
                    int64_t x2 = (int64_t)x + r_or_w, y2 = (int64_t)y + height;
                    // The bins are clamped but the test uses true coordinates: a rectangle from x
                    // = -10 with width 20 still finds a spot at x = -5, which sits in column 0.
                    gather(bin, bin_col(bin, x), bin_col(bin, x2), bin_row(bin, y),
                           bin_row(bin, y2), filter, [&](const SPOT* s) {
                               return s->x >= x && s->x <= x2 && s->y >= y && s->y <= y2;
                           });
                } else {
                    // Half the side of the square of bins to search, wider than the radius: radius
                    // 10 gives floor(14.14 + 0.5) = 14. The distance test then decides spot by
                    // spot.
                    int64_t rr = round_half_up(r_or_w * std::sqrt(2.0));
                    int64_t lo_x = std::max<int64_t>(0, (int64_t)x - rr);
                    int64_t lo_y = std::max<int64_t>(0, (int64_t)y - rr);
                    int64_t hi_x = std::min<int64_t>(bin->max_x, (int64_t)x + rr);
                    int64_t hi_y = std::min<int64_t>(bin->max_y, (int64_t)y + rr);
                    gather(bin, bin_col(bin, lo_x), bin_col(bin, hi_x), bin_row(bin, lo_y),
                           bin_row(bin, hi_y), filter,
                           [&](const SPOT* s) { return mt_distance(x, y, s->x, s->y) <= r_or_w; });
                }
            } catch (const std::bad_alloc&) {
                // Spots gathered before the failure stay in s_area, but no cursor can reach them,
                // and the next walk clears them first.
                s_area_token = 0;
                *cursor = nullptr;
                SLOG("spb_next_in_area", SLOG_EXIT, "no memory after %zu spots, 5", s_area.size());
                return SPB_NO_MEMORY;
            }
        }
        // A null bin gets here too, with an empty list, and ends at once through the normal end
        // below.
        s_area_token = new_token();
        *cursor = (void*)s_area_token;
    } else if ((uintptr_t)*cursor != s_area_token) {
        *cursor = nullptr;
        // The walk in progress is left untouched. The cursor is null now, so a further call with
        // it would start a new walk: callers must stop at 6.
        SLOG("spb_next_in_area", SLOG_EXIT, "cursor of an abandoned walk, 6");
        return END_OF_LIST;
    }
    if (s_area_pos >= s_area.size()) {
        end_area_walk(cursor);
        SLOG("spb_next_in_area", SLOG_EXIT, "6");
        return END_OF_LIST;
    }
    // Later calls use only the cursor; area and filter counted on the first. A spot moved in the
    // meantime is still given, as the list was fixed then.
    SPOT* next = s_area[s_area_pos++];
    if (spot) *spot = next;
    SLOG("spb_next_in_area", SLOG_EXIT, "(%d, %d), 1", next->x, next->y);
    return SPB_DONE;
}

int spb_next_bin(SPB_BIN* bin, SPOT** head, void** cursor) {
    SLOG("spb_next_bin", SLOG_ENTRY, "cursor %p", cursor ? *cursor : nullptr);
    if (head) *head = nullptr;
    if (!cursor || !bin) {
        if (cursor) *cursor = nullptr;
        SLOG("spb_next_bin", SLOG_EXIT, "NULL bin or cursor, 6");
        return END_OF_LIST;
    }
    if (!*cursor) {
        // Unlike the area walk nothing is gathered: each call reads its chain head from the bin as
        // it stands at that moment.
        s_chain_token = new_token();
        s_chain_index = 0;
        *cursor = (void*)s_chain_token;
    } else if ((uintptr_t)*cursor != s_chain_token) {
        *cursor = nullptr;
        SLOG("spb_next_bin", SLOG_EXIT, "cursor of an abandoned walk, 6");
        return END_OF_LIST;
    }
    if (s_chain_index >= SPB_BINS * SPB_BINS) {
        s_chain_token = 0;
        *cursor = nullptr;
        SLOG("spb_next_bin", SLOG_EXIT, "6");
        return END_OF_LIST;
    }
    int n = s_chain_index++;
    // For n = 33 this is column 1, row 1. Bins not in use are given as well, with a null head, so
    // a caller must test the result and not the head to see the end.
    if (head) *head = bin->bins[n % SPB_BINS][n / SPB_BINS];
    SLOG("spb_next_bin", SLOG_EXIT, "chain %d, 1", n);
    return SPB_DONE;
}

int spb_get_stats(const SPB_BIN* bin, int* count, int* max_x, int* max_y, int* shift_x,
                  int* shift_y, int* num_bins_x, int* num_bins_y) {
    SLOG("spb_get_stats", SLOG_ENTRY, "%p", (const void*)bin);
    int n = 0;
    if (bin) {
        // The bins in use are enough, because the clamp in bin_col and bin_row puts no spot beyond
        // them.
        for (int i = 0; i < bin->num_bins_x; i++)
            for (int j = 0; j < bin->num_bins_y; j++)
                for (const SPOT* s = bin->bins[i][j]; s; s = s->next)
                    n++;
    }
    if (count) *count = n;
    if (max_x) *max_x = bin ? bin->max_x : 0;
    if (max_y) *max_y = bin ? bin->max_y : 0;
    if (shift_x) *shift_x = bin ? bin->shift_x : 0;
    if (shift_y) *shift_y = bin ? bin->shift_y : 0;
    if (num_bins_x) *num_bins_x = bin ? bin->num_bins_x : 0;
    if (num_bins_y) *num_bins_y = bin ? bin->num_bins_y : 0;
    SLOG("spb_get_stats", SLOG_EXIT, "%d spots, %d", n, bin ? SPB_DONE : SPB_NOT_FOUND);
    return bin ? SPB_DONE : SPB_NOT_FOUND;
}

int sp_xyinregion(int x, int y, const SPOT_REGION* region, int* distance) {
    if (distance) *distance = -1;
    if (!region) return -1;
    int d = mt_distance(region->x_loc, region->y_loc, x, y);
    if (d > region->radius) return 0;
    if (distance) *distance = d;
    return 1;
}

int sp_xyinregions(int x, int y, SPOT_REGION* head, SPOT_REGION*** regions) {
    SLOG("sp_xyinregions", SLOG_ENTRY, "(%d, %d), head %p", x, y, (void*)head);
    if (regions) *regions = nullptr;
    if (!head || !regions) {
        SLOG("sp_xyinregions", SLOG_EXIT, "regions NULL, -1");
        return -1;
    }
    int total = 0;
    // Counting starts after head, which is only an anchor: its own circle is not tested.
    for (SPOT_REGION* r = head->next; r; r = r->next)
        total++;
    SPOT_REGION** out = (SPOT_REGION**)kx_alloc_msg((long)total * (long)sizeof(SPOT_REGION*));
    if (!out) {
        SLOG("sp_xyinregions", SLOG_EXIT, "can't alloc %d SPOT_REGION_PTRs", total);
        return -1;
    }
    NEAREST_REGION* near =
        (NEAREST_REGION*)kx_alloc_msg((long)total * (long)sizeof(NEAREST_REGION));
    if (!near) {
        kx_free(out);
        SLOG("sp_xyinregions", SLOG_EXIT, "can't alloc %d NEAREST_REGIONs", total);
        return -1;
    }
    // the holders by distance first, then the others in list order
    int n = 0, rest = total;
    for (SPOT_REGION* r = head->next; r; r = r->next) {
        int d;
        if (sp_xyinregion(x, y, r, &d) == 1)
            near[n++] = {d, r};
        else
            out[--rest] = r;
    }
    // The non-holders were filled in from the back, so they stand reversed. With A holding the
    // point and B and C not, out[2] = B and out[1] = C; the reversal gives B, C behind the slot
    // for A. rest has come down to n by now, so no slot is left over.
    std::reverse(out + n, out + total);
    // std::sort is not stable: regions at equal distance may come out in either order.
    std::sort(near, near + n, [](const NEAREST_REGION& a, const NEAREST_REGION& b) {
        return a.distance < b.distance;
    });
    for (int i = 0; i < n; i++)
        out[i] = near[i].region;
    kx_free(near);
    *regions = out;
    SLOG("sp_xyinregions", SLOG_EXIT, "%d of %d", n, total);
    return n;
}
