// io_region.cpp - the region blocks (types 13, 34, 40) and the jw region
// block (type 46).
//
// Region block, current layout: REGION_HDR (28 bytes: version, written 0;
// num_regions; res_1 .. res_5), then one record per region. int32 and IEEE
// doubles, little-endian as written (an "MM" file is read swapped); the
// texts and the characteristic records are kept as stored.
//
//   offset     width  field
//     0         22    name
//    22          4    region_type
//    26          4    x_loc
//    30          4    y_loc
//    34          4    width in bits 0-15, height in bits 16-31 (unsigned)
//    38          4    region_number
//    42          4    radius
//    46          4    num_sel_spots
//    50          4    num_spots
//    54          4    min_spot_size
//    58          4    min_spot_inten
//    62          8    area
//    70         21    old_ss_name
//    91          4    f
//    95          4    num_img_chars (n)
//    99        42n    img_chars
//    99 + 42n   48    min_ii, max_ii, min_i, max_i, min_area, max_area
//   147 + 42n   16    next_spot_num, filter_count, filter_exclude, num_inactive
//
// Version 3.2 layout (read, never written): the records alone, without the
// header; offsets 34 and 38 hold width and height as full int32 (no
// region_number); num_sel_spots and f are read but taken as 0. Its first
// word is the start of the first region's name, so a first word other
// than 0 tells the layouts apart; a first region with an empty name is
// told by the records adding up to the block's length without the header.
//
// The number of regions of either layout is the token's record_count.
// Files of older versions may end a region block 24 bytes early; the
// missing bytes read as 0.
//
// jw region block: one record per region, 56 + 8n bytes: three doubles,
// int1, int2, the flag word (bit 0 written as 0), four integers and the
// point count n (0..36), then n points (x, y).

#include "imagefiles/io_region.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "platform/toolkit/ndcore.h"

namespace {

constexpr long long CHARS_AT = 95;     // num_img_chars within a region record
constexpr long long JW_REC_SIZE = 56;  // jw record without its points
constexpr long long JW_COUNT_AT = 52;  // its point count
constexpr long long JW_POINT_SIZE = 8; //

// The region block being read: one at a time.
struct OpenBlock {
    unsigned char* data = nullptr;
    ND_MEMSTREAM* ms = nullptr;
    long long length = 0;
};
OpenBlock s_block;

void release_block() {
    if (s_block.ms) ndcore_memstream_close(s_block.ms);
    kx_huge_free_msg(s_block.data);
    s_block = OpenBlock{};
}

// walk: io_chars_records_fit for region records.
int walk(ND_MEMSTREAM* ms, long long start, long long count, long long* end) {
    return io_chars_records_fit(ms, {IO_REGION_REC_SIZE, CHARS_AT}, start, count, end);
}

// get_region_hdr / put_region_hdr: the 28-byte header of the current
// layout, word by word in its order.
void get_region_hdr(ND_MEMSTREAM* ms, REGION_HDR* h) {
    h->version = ndcore_ms_get_i32(ms);
    h->num_regions = ndcore_ms_get_i32(ms);
    h->res_1 = ndcore_ms_get_i32(ms);
    h->res_2 = ndcore_ms_get_i32(ms);
    h->res_3 = ndcore_ms_get_i32(ms);
    h->res_4 = ndcore_ms_get_i32(ms);
    h->res_5 = ndcore_ms_get_i32(ms);
}

void put_region_hdr(ND_MEMSTREAM* ms, const REGION_HDR* h) {
    ndcore_ms_put_i32(ms, h->version);
    ndcore_ms_put_i32(ms, h->num_regions);
    ndcore_ms_put_i32(ms, h->res_1);
    ndcore_ms_put_i32(ms, h->res_2);
    ndcore_ms_put_i32(ms, h->res_3);
    ndcore_ms_put_i32(ms, h->res_4);
    ndcore_ms_put_i32(ms, h->res_5);
}

// get_region: one record of either layout into r (made by sp_make_region).
// 0 when its characteristics cannot be allocated.
int get_region(ND_MEMSTREAM* ms, int old, SPOT_REGION* r) {
    ndcore_ms_get_text(ms, r->name, sizeof r->name, sizeof r->name);
    r->region_type = ndcore_ms_get_i32(ms);
    r->x_loc = ndcore_ms_get_i32(ms);
    r->y_loc = ndcore_ms_get_i32(ms);
    if (old) {
        r->width = ndcore_ms_get_i32(ms);
        r->height = ndcore_ms_get_i32(ms);
    } else {
        uint32_t width_height = ndcore_ms_get_u32(ms);
        r->width = (int32_t)(width_height & 0xFFFF);
        r->height = (int32_t)(width_height >> 16);
        r->region_number = ndcore_ms_get_i32(ms);
    }
    r->radius = ndcore_ms_get_i32(ms);
    r->num_sel_spots = ndcore_ms_get_i32(ms);
    r->num_spots = ndcore_ms_get_i32(ms);
    r->min_spot_size = ndcore_ms_get_i32(ms);
    r->min_spot_inten = ndcore_ms_get_i32(ms);
    r->area = ndcore_ms_get_f64(ms);
    ndcore_ms_get_text(ms, r->old_ss_name, sizeof r->old_ss_name, sizeof r->old_ss_name);
    r->f = ndcore_ms_get_u32(ms);
    r->num_img_chars = ndcore_ms_get_i32(ms);
    int ok = 1;
    r->img_chars = io_get_sp_chars(ms, r->num_img_chars, &ok);
    double* limits[6] = {&r->min_ii, &r->max_ii, &r->min_i, &r->max_i, &r->min_area, &r->max_area};
    for (double* d : limits)
        *d = ndcore_ms_get_f64(ms);
    r->next_spot_num = ndcore_ms_get_i32(ms);
    r->filter_count = ndcore_ms_get_i32(ms);
    r->filter_exclude = ndcore_ms_get_i32(ms);
    r->num_inactive = ndcore_ms_get_i32(ms);
    if (old) {
        r->num_sel_spots = 0;
        r->f = 0;
    }
    return ok;
}

void put_region(ND_MEMSTREAM* ms, const SPOT_REGION* r) {
    ndcore_ms_put_text(ms, r->name, sizeof r->name);
    ndcore_ms_put_i32(ms, r->region_type);
    ndcore_ms_put_i32(ms, r->x_loc);
    ndcore_ms_put_i32(ms, r->y_loc);
    ndcore_ms_put_u32(ms, ((uint32_t)r->width & 0xFFFF) | ((uint32_t)r->height & 0xFFFF) << 16);
    ndcore_ms_put_i32(ms, r->region_number);
    ndcore_ms_put_i32(ms, r->radius);
    ndcore_ms_put_i32(ms, r->num_sel_spots);
    ndcore_ms_put_i32(ms, r->num_spots);
    ndcore_ms_put_i32(ms, r->min_spot_size);
    ndcore_ms_put_i32(ms, r->min_spot_inten);
    ndcore_ms_put_f64(ms, r->area);
    ndcore_ms_put_text(ms, r->old_ss_name, sizeof r->old_ss_name);
    ndcore_ms_put_u32(ms, r->f);
    int n = io_count_sp_chars(r->num_img_chars, r->img_chars);
    ndcore_ms_put_i32(ms, n);
    for (int i = 0; i < n; i++)
        io_put_sp_char(ms, &r->img_chars[i]);
    const double limits[6] = {r->min_ii, r->max_ii, r->min_i, r->max_i, r->min_area, r->max_area};
    for (double d : limits)
        ndcore_ms_put_f64(ms, d);
    ndcore_ms_put_i32(ms, r->next_spot_num);
    ndcore_ms_put_i32(ms, r->filter_count);
    ndcore_ms_put_i32(ms, r->filter_exclude);
    ndcore_ms_put_i32(ms, r->num_inactive);
}

void free_regions(SPOT_REGION* head) {
    while (head) {
        SPOT_REGION* next = head->next;
        kx_free(head->img_chars);
        kx_free(head);
        head = next;
    }
}

// read_regions: the open block's regions in the layout of old, from the
// cursor, into the item. Releases the module's block.
int read_regions(const char* who, ANALYSIS_ITEM* item, analysis_token* token, int old) {
    ND_MEMSTREAM* ms = s_block.ms;
    long long start = old ? 0 : IO_REGION_HDR_SIZE;
    long long count = token ? token->record_count : 0;
    int r = IO_OK;
    REGION_HDR* hdr = nullptr;
    SPOT_REGION* head = nullptr;
    if (!item || !token) {
        r = IO_MISSING;
    } else if (!ms || s_block.length < start || !walk(ms, start, count, nullptr)) {
        SLOG(who, SLOG_DETAIL4, "%lld regions do not fit the block of %lld bytes", count,
             s_block.length);
        r = IO_SHORT_READ;
    } else if (!(hdr = (REGION_HDR*)kx_alloc_msg(sizeof(REGION_HDR)))) {
        SLOG(who, SLOG_DETAIL4, "can't alloc Hdr %d", (int)sizeof(REGION_HDR));
        r = IO_NO_MEMORY;
    } else if (!(head = sp_make_region())) {
        SLOG(who, SLOG_DETAIL4, "can't make start of list");
        r = IO_NO_MEMORY;
    }
    if (r == IO_OK) {
        if (old) {
            hdr->num_regions = (int32_t)count;
        } else {
            ndcore_memstream_seek(ms, 0);
            get_region_hdr(ms, hdr);
        }
        head->next = nullptr;
        SPOT_REGION* last = head;
        for (long long i = 0; i < count && r == IO_OK; i++) {
            SPOT_REGION* region = sp_make_region();
            if (!region) {
                SLOG(who, SLOG_DETAIL4, "can't make region [%2lld]", i);
                r = IO_NO_MEMORY;
                break;
            }
            region->next = nullptr;
            last->next = region;
            last = region;
            if (!get_region(ms, old, region)) {
                SLOG(who, SLOG_DETAIL4, "can't alloc %d img chars", region->num_img_chars);
                r = IO_NO_MEMORY;
            }
        }
    }
    release_block();
    if (r != IO_OK) {
        free_regions(head);
        kx_free(hdr);
        SLOG(who, SLOG_EXIT, "%d", r);
        return r;
    }
    item->analysis_hdr_ptr = hdr;
    item->analysis_ptr = head;
    SLOG(who, SLOG_EXIT, "%lld regions, 0", count);
    return IO_OK;
}

void free_jw(JW_REGION* head) {
    while (head) {
        JW_REGION* next = head->next;
        kx_free(head);
        head = next;
    }
}

} // namespace

int io_open_spot_region(ND_FILE* file, long long length, int swap) {
    SLOG("io_open_spot_region", SLOG_ENTRY, "length %lld swap %d", length, swap);
    release_block();
    if (length < 0 || length > 0xFFFFFFFFLL) {
        SLOG("io_open_spot_region", SLOG_EXIT, "bad length, %d", (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    analysis_token t{};
    t.analysis_length = (uint32_t)length;
    int r = io_read_block(file, &t, 1, &s_block.data);
    if (r != IO_OK) {
        SLOG("io_open_spot_region", SLOG_EXIT, "can't read hdr %lld, %d", length, r);
        return r;
    }
    s_block.length = length;
    if (s_block.data) {
        s_block.ms = ndcore_memstream_open(s_block.data, length, io_ms_order(swap));
        if (!s_block.ms) {
            release_block();
            SLOG("io_open_spot_region", SLOG_EXIT, "can't alloc sReadHeap %lld, %d", length,
                 (int)IO_NO_MEMORY);
            return IO_NO_MEMORY;
        }
    }
    SLOG("io_open_spot_region", SLOG_EXIT, "0");
    return IO_OK;
}

int io_is_old_spot_region(int two_d) {
    ND_MEMSTREAM* ms = s_block.ms;
    if (!ms) return 0;
    ndcore_memstream_seek(ms, 0);
    int32_t first = ndcore_ms_get_i32(ms);
    ndcore_memstream_seek(ms, 0);
    int old = first != 0;
    if (!old) {
        // a first region with an empty name: only the headerless walk fits
        long long end = 0;
        bool current = s_block.length >= IO_REGION_HDR_SIZE &&
                       walk(ms, IO_REGION_HDR_SIZE, -1, &end) && end == s_block.length;
        old = !current && walk(ms, 0, -1, &end) && end == s_block.length;
    }
    SLOG("io_is_old_spot_region", SLOG_DETAIL4, "2-D %d, first word %d, %s", two_d, first,
         old ? "version 3.2" : "current");
    return old;
}

int io_rd_spot_region(ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_rd_spot_region", SLOG_ENTRY, "count %u", token ? token->record_count : 0);
    return read_regions("io_rd_spot_region", item, token, 0);
}

int io_rd_old_spot_region(ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_rd_old_spot_region", SLOG_ENTRY, "count %u", token ? token->record_count : 0);
    return read_regions("io_rd_old_spot_region", item, token, 1);
}

int io_rd_spot_region_block(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    if (!file || !item || !token) return IO_MISSING;
    if (token->analysis_length == 0) {
        SLOG("io_rd_spot_region_block", SLOG_DETAIL4, "empty block, no regions");
        return IO_OK;
    }
    int r = io_open_spot_region(file, token->analysis_length, swap);
    if (r != IO_OK) return r;
    if (io_is_old_spot_region(token->analysis_type == AT_SPOT_REGION))
        return io_rd_old_spot_region(item, token);
    return io_rd_spot_region(item, token);
}

int io_wr_spot_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_spot_region", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_spot_region", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    const SPOT_REGION* head = (const SPOT_REGION*)item->analysis_ptr;
    int32_t count = 0;
    for (const SPOT_REGION* r = head ? head->next : nullptr; r; r = r->next)
        count++;
    REGION_HDR hdr{};
    if (item->analysis_hdr_ptr) {
        REGION_HDR* own = (REGION_HDR*)item->analysis_hdr_ptr;
        own->version = 0;
        hdr = *own;
    }
    if (hdr.num_regions != count)
        SLOG("io_wr_spot_region", SLOG_DETAIL4, "header says %d regions, the list holds %d",
             hdr.num_regions, count);
    hdr.num_regions = count;
    token->version = 0;
    token->record_count = (uint32_t)count;

    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        kx_dbg("io_wr_spot_region", "heap_spot_region");
        return IO_NO_MEMORY;
    }
    put_region_hdr(ms, &hdr);
    for (const SPOT_REGION* r = head ? head->next : nullptr; r; r = r->next)
        put_region(ms, r);
    int r = io_write_memstream(file, ms);
    SLOG("io_wr_spot_region", SLOG_EXIT, "%d regions, %lld bytes, %d", count,
         ndcore_memstream_size(ms), r);
    ndcore_memstream_close(ms);
    return r;
}

void io_free_spot_regions(ANALYSIS_ITEM* item) {
    free_regions((SPOT_REGION*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
}

int io_rd_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_region", SLOG_ENTRY, "length %u count %u swap %d",
         token ? token->analysis_length : 0, token ? token->record_count : 0, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_region", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 1, swap, &in);
    if (r != IO_OK || !in.ms || token->record_count == 0) {
        SLOG("io_rd_region", SLOG_EXIT, "%s, %d", r ? "not read" : "no regions", r);
        return r;
    }
    // every record must lie whole in the block, with at most 36 points
    long long at = 0;
    for (uint32_t i = 0; i < token->record_count; i++) {
        int32_t n = -1;
        if (in.length - at >= JW_REC_SIZE) {
            ndcore_memstream_seek(in.ms, at + JW_COUNT_AT);
            n = ndcore_ms_get_i32(in.ms);
        }
        if (n < 0 || n > JW_MAX_POINTS || in.length - at - JW_REC_SIZE < JW_POINT_SIZE * n) {
            SLOG("io_rd_region", SLOG_EXIT, "region %u: %d points do not fit, %d", i, n,
                 (int)IO_SHORT_READ);
            return IO_SHORT_READ;
        }
        at += JW_REC_SIZE + JW_POINT_SIZE * n;
    }
    ndcore_memstream_seek(in.ms, 0);
    JW_REGION* head = (JW_REGION*)kx_alloc_msg(sizeof(JW_REGION));
    JW_REGION* last = head;
    for (uint32_t i = 0; last && i < token->record_count; i++) {
        JW_REGION* g = (JW_REGION*)kx_alloc_msg(sizeof(JW_REGION));
        last->next = g;
        last = g;
        if (!g) break;
        for (double& d : g->reals)
            d = ndcore_ms_get_f64(in.ms);
        g->int1 = ndcore_ms_get_i32(in.ms);
        g->int2 = ndcore_ms_get_i32(in.ms);
        g->flags = ndcore_ms_get_u32(in.ms);
        for (int32_t& v : g->ints)
            v = ndcore_ms_get_i32(in.ms);
        g->num_points = ndcore_ms_get_i32(in.ms);
        for (int k = 0; k < g->num_points; k++) {
            g->jw_points[k].x = ndcore_ms_get_i32(in.ms);
            g->jw_points[k].y = ndcore_ms_get_i32(in.ms);
        }
    }
    if (!last) {
        free_jw(head);
        SLOG("io_rd_region", SLOG_EXIT, "no memory, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    item->analysis_ptr = head;
    SLOG("io_rd_region", SLOG_EXIT, "%u regions, 0", token->record_count);
    return IO_OK;
}

int io_wr_region(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_region", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_region", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    token->version = 0;
    token->record_count = 0;
    const JW_REGION* head = (const JW_REGION*)item->analysis_ptr;
    if (!head) {
        SLOG("io_wr_region", SLOG_EXIT, "no list, nothing written, 0");
        return IO_OK;
    }
    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        kx_dbg("io_wr_region", "heap_region");
        return IO_NO_MEMORY;
    }
    uint32_t count = 0;
    for (const JW_REGION* g = head->next; g; g = g->next, count++) {
        for (double d : g->reals)
            ndcore_ms_put_f64(ms, d);
        ndcore_ms_put_i32(ms, g->int1);
        ndcore_ms_put_i32(ms, g->int2);
        ndcore_ms_put_u32(ms, g->flags & ~1u);
        for (int32_t v : g->ints)
            ndcore_ms_put_i32(ms, v);
        int n = g->num_points < 0               ? 0
                : g->num_points > JW_MAX_POINTS ? JW_MAX_POINTS
                                                : g->num_points;
        ndcore_ms_put_i32(ms, n);
        for (int k = 0; k < n; k++) {
            ndcore_ms_put_i32(ms, g->jw_points[k].x);
            ndcore_ms_put_i32(ms, g->jw_points[k].y);
        }
    }
    token->record_count = count;
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_region", SLOG_EXIT, "%u regions, %d", count, r);
    return r;
}

void io_free_jw_regions(ANALYSIS_ITEM* item) {
    free_jw((JW_REGION*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
}
