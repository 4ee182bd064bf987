// ih_luval.cpp - the intensity lookup: the record's life, the mapping of
// digital values and the lookup block.
//
// The block (type 2 of ".tvi"), all integers 32-bit and reals IEEE 754
// doubles in the container's byte order (written little-endian):
//
//   offset      width  content
//   0           4      interp_type
//   4           4      dig_val_range
//   8           4      flags: bits 0-2 version, bit 3 bHaveCalib, bit 4 bHaveEqual,
//                      bit 5 bIsNotStouffer, bits 6-31 zero
//   12          4      wedge_length
//   16          4      wedge_material
//   20          4      reserved3
//   24          4      wedge_count n
//   28          8n     wedge_values[0..n-1]
//   28 + 8n     4n     dig_values[0..n-1]
//   28 + 12n    16n    only with bHaveCalib: ori_x, ori_y, ext_x, ext_y of each point
//   then        256    only from version 1 on: calib_image_path (the whole buffer)
//   then        256    only from version 1 on: equal_image_path (the whole buffer)
//
// The token carries version 1 and record_count n. ih_lookup_val runs for
// every quantified pixel sum, so it only walks the table.

#include "calibration/ih_luval.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t FRESH_WEDGE_LENGTH = 105000;
constexpr long long PATHS_SIZE = 2LL * LOOKUP_PATH_SIZE;

uint32_t flags_word(const IMGINTINFO* l) {
    return ((uint32_t)l->version & 0x7u) | ((uint32_t)l->bHaveCalib & 0x1u) << 3 |
           ((uint32_t)l->bHaveEqual & 0x1u) << 4 | ((uint32_t)l->bIsNotStouffer & 0x1u) << 5;
}

int has_boxes(const IMGINTINFO* l) {
    return (l->bHaveCalib & 1) && l->ori_x && l->ori_y && l->ext_x && l->ext_y;
}

// block_size: the bytes a block of n points takes.
long long block_size(long long n, int boxes, int paths) {
    return LOOKUP_HDR_SIZE + 12 * n + (boxes ? 16 * n : 0) + (paths ? PATHS_SIZE : 0);
}

// free_arrays: releases the six arrays and clears their pointers.
void free_arrays(IMGINTINFO* l) {
    void** arrays[] = {(void**)&l->wedge_values, (void**)&l->dig_values, (void**)&l->ori_x,
                       (void**)&l->ori_y,        (void**)&l->ext_x,      (void**)&l->ext_y};
    for (void** a : arrays) {
        kx_free(*a);
        *a = nullptr;
    }
}

// alloc_array: a zero-filled array of n elements of size bytes; a failure
// goes to the null-pointer report under the array's name.
void* alloc_array(long long n, long size, const char* name) {
    void* p = kx_alloc_msg((long)(n > 0 ? n : 1) * size);
    if (!p) kx_dbg("io_rd_img_look", name);
    return p;
}

// read_failed: ends a read that took nothing: frees the lookup and the
// buffer, traces why and returns status.
int read_failed(IMGINTINFO* l, ND_MEMSTREAM* ms, unsigned char* buffer, const char* why,
                int status) {
    lookup_free(l);
    if (ms) ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    SLOG("io_rd_img_look", SLOG_EXIT, "%s, %d", why, status);
    return status;
}

} // namespace

int lookup_init(IMGINTINFO* lookup) {
    SLOG("lookup_init", SLOG_ENTRY, "lookup %p", (void*)lookup);
    if (!lookup) {
        SLOG("lookup_init", SLOG_EXIT, "int_info == NULL, 0");
        return 0;
    }
    lookup->version = 1;
    lookup->bHaveCalib = lookup->bHaveEqual = lookup->bIsNotStouffer = 0;
    lookup->wedge_length = FRESH_WEDGE_LENGTH;
    lookup->wedge_material = 0;
    lookup->reserved3 = 0;
    lookup->equal_image_path[0] = 0;
    lookup->calib_image_path[0] = 0;
    free_arrays(lookup);
    lookup->wedge_count = 2;
    lookup->wedge_values = (double*)kx_alloc_msg(2 * (long)sizeof(double));
    lookup->dig_values = (int32_t*)kx_alloc_msg(2 * (long)sizeof(int32_t));
    if (!lookup->wedge_values || !lookup->dig_values) {
        free_arrays(lookup);
        lookup->wedge_count = 0;
        SLOG("lookup_init", SLOG_EXIT, "cannot alloc the arrays, 0");
        return 0;
    }
    SLOG("lookup_init", SLOG_EXIT, "1");
    return 1;
}

void lookup_free(IMGINTINFO* lookup) {
    SLOG("lookup_free", SLOG_ENTRY, "lookup %p", (void*)lookup);
    if (!lookup) {
        SLOG("lookup_free", SLOG_EXIT, "int_info == NULL");
        return;
    }
    free_arrays(lookup);
    kx_free(lookup);
    SLOG("lookup_free", SLOG_EXIT, "freed");
}

void slg_lookup(const char* caller, const IMGINTINFO* l) {
    const char* who = caller ? caller : "slg_lookup";
    if (!l) {
        SLOG(who, SLOG_DETAIL4, "lookup NULL");
        return;
    }
    SLOG(who, SLOG_DETAIL4,
         "interp_type %d dig_val_range %d version %d calib %d equal %d not_stouffer %d "
         "wedge_length %d material %d reserved3 %d count %d",
         l->interp_type, l->dig_val_range, l->version, l->bHaveCalib, l->bHaveEqual,
         l->bIsNotStouffer, l->wedge_length, l->wedge_material, l->reserved3, l->wedge_count);
    SLOG(who, SLOG_DETAIL4, "calib <%s> equal <%s>", l->calib_image_path, l->equal_image_path);
    if (!l->wedge_values || !l->dig_values) return;
    for (int i = 0; i < l->wedge_count; i++) {
        if (has_boxes(l))
            SLOG(who, SLOG_DETAIL4, "[%2d] %u = %.4f box %d, %d %dx%d", i,
                 (uint32_t)l->dig_values[i], l->wedge_values[i], l->ori_x[i], l->ori_y[i],
                 l->ext_x[i], l->ext_y[i]);
        else
            SLOG(who, SLOG_DETAIL4, "[%2d] %u = %.4f", i, (uint32_t)l->dig_values[i],
                 l->wedge_values[i]);
    }
}

double ih_lookup_dval(const IMGINTINFO* l, double x) {
    if (!l || l->wedge_count < 2 || !l->wedge_values || !l->dig_values) return x;
    const int n = l->wedge_count;
    const double* v = l->wedge_values;
    const int32_t* d = l->dig_values;
    const bool ascending = v[1] >= v[0];
    const double first = (uint32_t)d[0];
    const double last = (uint32_t)d[n - 1];

    // outside the table: along the line through the origin and the end point
    int end = -1;
    if (ascending ? x <= first : x >= first)
        end = 0;
    else if (ascending ? x >= last : x <= last)
        end = n - 1;
    if (end >= 0) {
        const double de = (uint32_t)d[end];
        return de == 0 ? v[end] : x * v[end] / de;
    }

    int i = 1;
    while (i < n - 1 && (ascending ? (double)(uint32_t)d[i] < x : (double)(uint32_t)d[i] > x))
        i++;
    if ((double)(uint32_t)d[i] == x) return v[i];
    uint32_t da = (uint32_t)d[i - 1], db = (uint32_t)d[i];
    double vl = v[i - 1], vu = v[i];
    uint32_t dl = da, du = db;
    if (da > db) {
        dl = db;
        du = da;
        vl = v[i];
        vu = v[i - 1];
    }
    if (du == dl) return vl; // only a table that breaks its own order gets here
    double t = (x - (double)dl) / ((double)du - (double)dl);
    if (l->interp_type != 0) return vl + t * (vu - vl);
    double tl = std::pow(10.0, -vl), tu = std::pow(10.0, -vu);
    return -std::log10(tl + t * (tu - tl));
}

double ih_lookup_val(const IMGINTINFO* l, uint32_t x) {
    // every 32-bit value is exact as a double, so both give the same values
    return ih_lookup_dval(l, (double)x);
}

int ih_get_ODcompatability() {
    return 0;
}

int io_rd_img_look(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_img_look", SLOG_ENTRY, "item %p token %p swap %d", (void*)item, (void*)token, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_img_look", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    const long long length = token->analysis_length;
    if (length < LOOKUP_HDR_SIZE) {
        SLOG("io_rd_img_look", SLOG_EXIT, "block of %lld bytes, %d", length, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    // the whole block, a missing tail of 24 bytes reading as zeros
    unsigned char* buffer = nullptr;
    int r = io_read_block(file, token, 1, &buffer);
    if (r != IO_OK) {
        SLOG("io_rd_img_look", SLOG_EXIT, "block not read, %d", r);
        return r;
    }
    ND_MEMSTREAM* ms = ndcore_memstream_open(buffer, length, io_ms_order(swap));
    if (!ms) return read_failed(nullptr, nullptr, buffer, "no stream", IO_NO_MEMORY);

    IMGINTINFO head{};
    head.interp_type = ndcore_ms_get_i32(ms);
    head.dig_val_range = ndcore_ms_get_i32(ms);
    uint32_t flags = ndcore_ms_get_u32(ms);
    head.version = (int32_t)(flags & 0x7u);
    head.bHaveCalib = (int32_t)(flags >> 3 & 0x1u);
    head.bHaveEqual = (int32_t)(flags >> 4 & 0x1u);
    head.bIsNotStouffer = (int32_t)(flags >> 5 & 0x1u);
    head.wedge_length = ndcore_ms_get_i32(ms);
    head.wedge_material = ndcore_ms_get_i32(ms);
    head.reserved3 = ndcore_ms_get_i32(ms);
    head.wedge_count = ndcore_ms_get_i32(ms);

    // the counts must fit the block before anything is allocated
    const long long n = head.wedge_count;
    if (n < 0 || block_size(n, head.bHaveCalib, head.version >= 1) > length) {
        SLOG("io_rd_img_look", SLOG_WARNING, "count %lld calib %d version %d in %lld bytes", n,
             head.bHaveCalib, head.version, length);
        return read_failed(nullptr, ms, buffer, "counts do not fit the block", IO_SHORT_READ);
    }

    IMGINTINFO* l = (IMGINTINFO*)kx_alloc_msg(sizeof(IMGINTINFO));
    if (!l) return read_failed(nullptr, ms, buffer, "cannot alloc int_info", IO_NO_MEMORY);
    *l = head;
    l->wedge_count = 0; // counts only once its arrays exist
    l->wedge_values = (double*)alloc_array(n, sizeof(double), "int_info->wedge_values");
    l->dig_values = (int32_t*)alloc_array(n, sizeof(int32_t), "int_info->dig_values");
    if (!l->wedge_values || !l->dig_values)
        return read_failed(l, ms, buffer, "no memory for the table", IO_NO_MEMORY);
    for (long long i = 0; i < n; i++)
        l->wedge_values[i] = ndcore_ms_get_f64(ms);
    for (long long i = 0; i < n; i++)
        l->dig_values[i] = ndcore_ms_get_i32(ms);
    l->wedge_count = (int32_t)n;

    if (n == 0) {
        l->wedge_length = 0;
        l->wedge_material = 0;
        l->bHaveCalib = 0;
    }
    if (l->bHaveCalib) {
        l->ori_x = (int32_t*)alloc_array(n, sizeof(int32_t), "int_info->ori_x");
        l->ori_y = (int32_t*)alloc_array(n, sizeof(int32_t), "int_info->ori_y");
        l->ext_x = (int32_t*)alloc_array(n, sizeof(int32_t), "int_info->ext_x");
        l->ext_y = (int32_t*)alloc_array(n, sizeof(int32_t), "int_info->ext_y");
        if (!l->ori_x || !l->ori_y || !l->ext_x || !l->ext_y)
            return read_failed(l, ms, buffer, "no memory for the boxes", IO_NO_MEMORY);
        for (long long i = 0; i < n; i++) {
            l->ori_x[i] = ndcore_ms_get_i32(ms);
            l->ori_y[i] = ndcore_ms_get_i32(ms);
            l->ext_x[i] = ndcore_ms_get_i32(ms);
            l->ext_y[i] = ndcore_ms_get_i32(ms);
        }
    } else if (head.bHaveCalib) {
        // a table of no points: the boxes it claimed are skipped
        ndcore_memstream_skip(ms, 16 * n);
    }
    if (l->version >= 1) {
        ndcore_ms_get_bytes(ms, l->calib_image_path, LOOKUP_PATH_SIZE);
        ndcore_ms_get_bytes(ms, l->equal_image_path, LOOKUP_PATH_SIZE);
        l->calib_image_path[LOOKUP_PATH_SIZE - 1] = 0;
        l->equal_image_path[LOOKUP_PATH_SIZE - 1] = 0;
    }
    if (n == 0 || l->version < 1) {
        l->calib_image_path[0] = 0;
        l->equal_image_path[0] = 0;
    }
    // tables written before the token carried a version were linear
    if (n == 2 && token->version == 0) l->interp_type = 1;

    ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    item->analysis_ptr = l;
    SLOG("io_rd_img_look", SLOG_EXIT, "count %d version %d calib %d interp %d, 0", l->wedge_count,
         l->version, l->bHaveCalib, l->interp_type);
    return IO_OK;
}

int io_wr_img_look(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_img_look", SLOG_ENTRY, "item %p token %p", (void*)item, (void*)token);
    if (!item) {
        SLOG("io_wr_img_look", SLOG_EXIT, "item == NULL, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    const IMGINTINFO* l = (const IMGINTINFO*)item->analysis_ptr;
    if (!l) {
        SLOG("io_wr_img_look", SLOG_EXIT, "no lookup, nothing written, 0");
        return IO_OK;
    }
    const int32_t n = l->wedge_count > 0 ? l->wedge_count : 0;
    if (n > 0 && (!l->wedge_values || !l->dig_values)) {
        SLOG("io_wr_img_look", SLOG_EXIT, "%d points without arrays, %d", n, (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    if (token) {
        token->version = 1;
        token->record_count = (uint32_t)n;
    }
    const int boxes = has_boxes(l);
    const int paths = (l->version & 0x7) >= 1;
    uint32_t flags = flags_word(l);
    if (!boxes) flags &= ~(1u << 3);

    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        SLOG("io_wr_img_look", SLOG_EXIT, "no stream, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    ndcore_ms_put_i32(ms, l->interp_type);
    ndcore_ms_put_i32(ms, l->dig_val_range);
    ndcore_ms_put_u32(ms, flags);
    ndcore_ms_put_i32(ms, l->wedge_length);
    ndcore_ms_put_i32(ms, l->wedge_material);
    ndcore_ms_put_i32(ms, l->reserved3);
    ndcore_ms_put_i32(ms, n);
    for (int i = 0; i < n; i++)
        ndcore_ms_put_f64(ms, l->wedge_values[i]);
    for (int i = 0; i < n; i++)
        ndcore_ms_put_i32(ms, l->dig_values[i]);
    for (int i = 0; boxes && i < n; i++) {
        ndcore_ms_put_i32(ms, l->ori_x[i]);
        ndcore_ms_put_i32(ms, l->ori_y[i]);
        ndcore_ms_put_i32(ms, l->ext_x[i]);
        ndcore_ms_put_i32(ms, l->ext_y[i]);
    }
    if (paths) {
        ndcore_ms_put_bytes(ms, l->calib_image_path, LOOKUP_PATH_SIZE);
        ndcore_ms_put_bytes(ms, l->equal_image_path, LOOKUP_PATH_SIZE);
    }
    int r = ndcore_memstream_size(ms) == block_size(n, boxes, paths) ? io_write_memstream(file, ms)
                                                                     : (int)IO_NO_MEMORY;
    ndcore_memstream_close(ms);
    SLOG("io_wr_img_look", SLOG_EXIT, "count %d boxes %d paths %d, %d", n, boxes, paths, r);
    return r;
}

void io_release_img_look(ANALYSIS_ITEM* item) {
    if (!item) return;
    lookup_free((IMGINTINFO*)item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
}
