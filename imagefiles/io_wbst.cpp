// io_wbst.cpp - the image state of program kind 407 (type 49), version 3.
//
// Written little-endian; an "MM" file is read with every number (32 and 16
// bits, reals) byte-reversed. Texts and the four raw records are copied as
// they are, all their bytes, in both directions. n is the number of lane
// names.
//
//      0  9 x int          words 1-9
//     36  2 x 16-bit       two short words
//     40  13 x int         words 10-22
//     92  3 x char[256]    strings 1-3
//    860  19 x int         words 23-41
//    936  3 x char[20]     short names 1-3
//    996  char[256]        string 4
//   1252  3 x int          words 42-44
//   1264  4 x 1432 bytes   four raw records
//   6992  8 x char[20]     short names 4-11
//   7152  int              n
//   7156  n x char[20]     lane names
//   7156 + 20n  int, 4 x real, char[256], 3 x int    group 1
//   7460 + 20n  7 x char[256], int                   group 2
//   9256 + 20n  int                                  group 3
//   9260 + 20n  char[256], int                       group 4
//   9520 + 20n  4 x char[256]                        group 5
//  10544 + 20n  int, char[256]                       group 6
//  10804 + 20n  3 x int                              group 7
//  10816 + 20n  char[256]                            group 8
//  11072 + 20n  char[256]                            group 9
//  11328 + 20n  end
//
// Everything through group 1 is required. Files of the other program may
// end the block after any group: a group is read when the block goes on
// where it starts, and must then be whole.

#include "imagefiles/io_wbst.h"

#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>

namespace {

constexpr long FIXED = 7156;         // bytes before the lane names
constexpr long GROUP1 = 304;         // bytes of group 1
constexpr long TAIL = 11328 - FIXED; // bytes of groups 1 to 9
constexpr int WB_VERSION = 3;

// Bytes of groups 2 to 9, in order.
constexpr long GROUP_SIZE[8] = {7 * 256 + 4, 4, 256 + 4, 4 * 256, 4 + 256, 12, 256, 256};

struct Put {
    ND_MEMSTREAM* ms;
    void i32(int32_t& v) { ndcore_ms_put_i32(ms, v); }
    void i16(int16_t& v) { ndcore_ms_put_i16(ms, v); }
    void f64(double& v) { ndcore_ms_put_f64(ms, v); }
    void raw(void* p, long n) { ndcore_ms_put_bytes(ms, p, n); }
    void text(char* t, long n) { ndcore_ms_put_bytes(ms, t, n); }
};
struct Get {
    ND_MEMSTREAM* ms;
    void i32(int32_t& v) { v = ndcore_ms_get_i32(ms); }
    void i16(int16_t& v) { v = ndcore_ms_get_i16(ms); }
    void f64(double& v) { v = ndcore_ms_get_f64(ms); }
    void raw(void* p, long n) { ndcore_ms_get_bytes(ms, p, n); }
    // all n bytes, and the terminator in the spare byte
    void text(char* t, long n) {
        ndcore_ms_get_bytes(ms, t, n);
        t[n] = 0;
    }
};

template <class S> void ints(S& s, int32_t* v, int n) {
    for (int i = 0; i < n; i++)
        s.i32(v[i]);
}

// fixed_part: offsets 0 to 7151.
template <class S> void fixed_part(S& s, WB_IMG_STATE* st) {
    ints(s, st->words_a, 9);
    s.i16(st->shorts[0]);
    s.i16(st->shorts[1]);
    ints(s, st->words_b, 13);
    for (char* t : st->strings_a)
        s.text(t, WB_TEXT);
    ints(s, st->words_c, 19);
    for (char* t : st->names_a)
        s.text(t, WB_NAME);
    s.text(st->string_d, WB_TEXT);
    ints(s, st->words_d, 3);
    for (unsigned char* r : st->records)
        s.raw(r, WB_RECORD);
    for (char* t : st->names_b)
        s.text(t, WB_NAME);
}

template <class S> void group1(S& s, WB_IMG_STATE* st) {
    s.i32(st->g1_word);
    for (double& r : st->g1_reals)
        s.f64(r);
    s.text(st->g1_text, WB_TEXT);
    ints(s, st->g1_words, 3);
}

// group: group g (2..9).
template <class S> void group(S& s, WB_IMG_STATE* st, int g) {
    switch (g) {
    case 2:
        for (char* t : st->g2_texts)
            s.text(t, WB_TEXT);
        s.i32(st->g2_word);
        break;
    case 3:
        s.i32(st->g3_word);
        break;
    case 4:
        s.text(st->g4_text, WB_TEXT);
        s.i32(st->g4_word);
        break;
    case 5:
        for (char* t : st->g5_texts)
            s.text(t, WB_TEXT);
        break;
    case 6:
        s.i32(st->g6_word);
        s.text(st->g6_text, WB_TEXT);
        break;
    case 7:
        ints(s, st->g7_words, 3);
        break;
    case 8:
        s.text(st->g8_text, WB_TEXT);
        break;
    default:
        s.text(st->g9_text, WB_TEXT);
        break;
    }
}

void free_names(WB_IMG_STATE* st) {
    if (st->lane_names)
        for (int32_t i = 0; i < st->num_lane_names; i++)
            kx_free(st->lane_names[i]);
    kx_free(st->lane_names);
    st->lane_names = nullptr;
}

int32_t lane_count(const WB_IMG_STATE* st) {
    int32_t n = st->num_lane_names;
    return n < 0 || n > WB_LANE_NAMES_MAX ? 0 : n;
}

} // namespace

long io_wbst_size(int32_t n) {
    return FIXED + 20L * n + TAIL;
}

void io_release_wb_img_state(ANALYSIS_ITEM* item) {
    if (!item) return;
    WB_IMG_STATE* st = (WB_IMG_STATE*)item->analysis_ptr;
    if (st) free_names(st);
    kx_free(st);
    kx_free(item->analysis_hdr_ptr);
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
}

int io_wr_wb_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_wb_img_state", SLOG_ENTRY, "item %p token %p", (void*)item, (void*)token);
    if (!item || !token) {
        SLOG("io_wr_wb_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    token->version = WB_VERSION;
    token->record_count = 0;
    WB_IMG_STATE* st = (WB_IMG_STATE*)item->analysis_ptr;
    if (!st) {
        SLOG("io_wr_wb_img_state", SLOG_EXIT, "no record, nothing written, 0");
        return IO_OK;
    }
    int32_t n = st->lane_names ? lane_count(st) : 0;
    long size = io_wbst_size(n);
    unsigned char* buffer = (unsigned char*)kx_huge_alloc_msg(size);
    ND_MEMSTREAM* ms = buffer ? ndcore_memstream_open(buffer, size, ND_ORDER_LITTLE) : nullptr;
    if (!ms) {
        kx_huge_free_msg(buffer);
        kx_dbg("io_wr_wb_img_state", "heap");
        SLOG("io_wr_wb_img_state", SLOG_EXIT, "no buffer, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    Put s{ms};
    fixed_part(s, st);
    SLOG("io_wr_wb_img_state", SLOG_DETAIL4, "num_lane_chars %d", n);
    s.i32(n);
    for (int32_t i = 0; i < n; i++) {
        const char* name = st->lane_names[i];
        char field[WB_NAME + 1] = {};
        if (name) std::memcpy(field, name, strnlen(name, WB_NAME));
        s.text(field, WB_NAME);
        SLOG("io_wr_wb_img_state", SLOG_DETAIL4, "[%2d] <%s>", (int)i, name ? name : "");
    }
    group1(s, st);
    for (int g = 2; g <= 9; g++)
        group(s, st, g);
    long long before = ndcore_file_tell(file);
    int r = ndcore_memstream_tell(ms) == size ? io_write_memstream(file, ms) : IO_WRITE_FAILED;
    ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    if (r != IO_OK)
        SLOG("io_wr_wb_img_state", SLOG_EXIT, "write error (%lld, should be %ld, %d",
             ndcore_file_tell(file) - before, size, r);
    else
        SLOG("io_wr_wb_img_state", SLOG_EXIT, "%ld bytes, 0", size);
    return r;
}

int io_rd_wb_img_state(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_wb_img_state", SLOG_ENTRY, "item %p token %p swap %d", (void*)item, (void*)token,
         swap);
    if (!file || !item || !token) {
        SLOG("io_rd_wb_img_state", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    long length = (long)token->analysis_length;
    if (length < FIXED + GROUP1) {
        SLOG("io_rd_wb_img_state", SLOG_EXIT, "read size wrong %ld should be %ld, %d", length,
             FIXED + GROUP1, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    unsigned char* buffer = nullptr;
    int r = io_read_block(file, token, 0, &buffer);
    if (r != IO_OK) {
        SLOG("io_rd_wb_img_state", SLOG_EXIT, "block not read, %d", r);
        return r;
    }
    WB_IMG_STATE* st = (WB_IMG_STATE*)kx_alloc_msg(sizeof(WB_IMG_STATE));
    ND_MEMSTREAM* ms = st ? ndcore_memstream_open(buffer, length, io_ms_order(swap)) : nullptr;
    if (!ms) {
        kx_free(st);
        kx_huge_free_msg(buffer);
        SLOG("io_rd_wb_img_state", SLOG_EXIT, "alloc heap failed, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    Get s{ms};
    fixed_part(s, st);
    int32_t n = ndcore_ms_get_i32(ms);
    SLOG("io_rd_wb_img_state", SLOG_DETAIL4, "num_lane_chars %d", n);
    // the count must leave room for the names and group 1
    r = IO_OK;
    if (n < 0 || n > WB_LANE_NAMES_MAX || FIXED + 20L * n + GROUP1 > length) {
        SLOG("io_rd_wb_img_state", SLOG_ERROR, "%d lane names do not fit %ld bytes", n, length);
        r = IO_SHORT_READ;
    } else if (n > 0) {
        st->lane_names = (char**)kx_alloc_msg((long)n * (long)sizeof(char*));
        st->num_lane_names = st->lane_names ? n : 0;
        for (int32_t i = 0; st->lane_names && i < n; i++) {
            st->lane_names[i] = (char*)kx_alloc_msg(WB_NAME + 1);
            if (!st->lane_names[i]) break;
            s.text(st->lane_names[i], WB_NAME);
            SLOG("io_rd_wb_img_state", SLOG_DETAIL4, "[%2d] <%s>", (int)i, st->lane_names[i]);
        }
        if (!st->lane_names || !st->lane_names[n - 1]) r = IO_NO_MEMORY;
    }
    if (r == IO_OK) {
        group1(s, st);
        for (int g = 2; g <= 9 && r == IO_OK; g++) {
            long at = (long)ndcore_memstream_tell(ms);
            if (at >= length) break; // the block ends before this group: it is absent
            if (at + GROUP_SIZE[g - 2] > length) {
                SLOG("io_rd_wb_img_state", SLOG_ERROR, "group %d cut at %ld bytes", g, length);
                r = IO_SHORT_READ;
            } else {
                group(s, st, g);
            }
        }
    }
    ndcore_memstream_close(ms);
    kx_huge_free_msg(buffer);
    if (r != IO_OK) {
        free_names(st);
        kx_free(st);
        SLOG("io_rd_wb_img_state", SLOG_EXIT, "%d", r);
        return r;
    }
    item->analysis_ptr = st;
    SLOG("io_rd_wb_img_state", SLOG_EXIT, "%d lane names, 0", st->num_lane_names);
    return IO_OK;
}
