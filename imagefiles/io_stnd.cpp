// io_stnd.cpp - the standards block (types 20, 22, 33, 38, 45, 53).
//
// Block = STD_LIST_SET (24 bytes: version, written 5; the number of lists;
// four reserved words) + one list record per list. int32 and IEEE doubles,
// little-endian as written (an "MM" file is read swapped); texts as stored.
//
//   list record                      marker (40 bytes)
//    0   4  int_method                 0  8  x
//    4   4  extrap_method              8  8  y
//    8   4  precision                 16  8  value
//   12  65  name                      24  4  lane_num
//   77  10  name2                     28  4  flags; bit 1 (selected) written 0
//   87   4  num_points                32  8  ix, iy
//   91  40n the markers in list order
//
// What a list does not store (clean flag, capacity, rows, the method used,
// the repeat settings; a marker's row and links) is rebuilt by the
// standards code: a list read back is dirty.
//
// Each empty list costs a full marker array, so a reader makes no more
// lists than the block stores or its type needs, whatever count the set
// names.

#include "imagefiles/io_stnd.h"

#include "calibration/std_list.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_field.h"
#include "platform/toolkit/ndcore.h"

#include <vector>

namespace {

void put_list(ND_MEMSTREAM* ms, const STDLIST* list) {
    STDLIST empty{};
    if (!list) list = &empty;
    ndcore_ms_put_i32(ms, list->int_method);
    ndcore_ms_put_i32(ms, list->extrap_method);
    ndcore_ms_put_i32(ms, list->precision);
    ndcore_ms_put_text(ms, list->name, sizeof list->name);
    ndcore_ms_put_text(ms, list->name2, sizeof list->name2);
    int n = list->markers && list->num_points > 0 ? list->num_points : 0;
    ndcore_ms_put_i32(ms, n);
    for (int i = 0; i < n; i++) {
        const MARKER& m = list->markers[i];
        ndcore_ms_put_f64(ms, m.x);
        ndcore_ms_put_f64(ms, m.y);
        ndcore_ms_put_f64(ms, m.value);
        ndcore_ms_put_i32(ms, m.lane_num);
        ndcore_ms_put_u32(ms, m.flags & ~(uint32_t)MARKER_SELECTED);
        ndcore_ms_put_i32(ms, m.ix);
        ndcore_ms_put_i32(ms, m.iy);
    }
}

// get_list: the list record at the cursor into list (made by std_new_list).
int get_list(ND_MEMSTREAM* ms, STDLIST* list) {
    if (!io_fits(ms, 1, IO_STD_LIST_SIZE)) return IO_SHORT_READ;
    list->int_method = ndcore_ms_get_i32(ms);
    list->extrap_method = ndcore_ms_get_i32(ms);
    list->precision = ndcore_ms_get_i32(ms);
    ndcore_ms_get_text(ms, list->name, sizeof list->name, sizeof list->name);
    ndcore_ms_get_text(ms, list->name2, sizeof list->name2, sizeof list->name2);
    int32_t n = ndcore_ms_get_i32(ms);
    if (!io_fits(ms, n, IO_STD_MARKER_SIZE)) return IO_SHORT_READ;
    for (int32_t i = 0; i < n; i++) {
        MARKER m{};
        m.x = ndcore_ms_get_f64(ms);
        m.y = ndcore_ms_get_f64(ms);
        m.value = ndcore_ms_get_f64(ms);
        m.lane_num = ndcore_ms_get_i32(ms);
        m.flags = ndcore_ms_get_u32(ms);
        m.ix = ndcore_ms_get_i32(ms);
        m.iy = ndcore_ms_get_i32(ms);
        if (!std_add_marker(list, &m)) return IO_NO_MEMORY;
    }
    std_purge_inactive(list);
    list->clean = 0;
    std_slgstd(list);
    return IO_OK;
}

void free_lists(std::vector<STDLIST*>& lists) {
    for (STDLIST* l : lists)
        std_free_list(l);
    lists.clear();
}

} // namespace

int io_std_lists_needed(int type) {
    return type == AT_SPOT_STANDARDS ? 2 : 1;
}

int io_wr_stnd(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token) {
    SLOG("io_wr_stnd", SLOG_ENTRY, "item %p", (void*)item);
    if (!item || !token) {
        SLOG("io_wr_stnd", SLOG_EXIT, "missing argument, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    token->version = 5;
    STD_LIST_SET* set = (STD_LIST_SET*)item->analysis_hdr_ptr;
    STDLIST* const* lists = (STDLIST* const*)item->analysis_ptr;
    if (!set && !lists) {
        SLOG("io_wr_stnd", SLOG_EXIT, "no lists, nothing written, 0");
        return IO_OK;
    }
    STD_LIST_SET own{};
    own.num_lists = io_std_lists_needed(item->analysis_type);
    if (!set) set = &own;
    set->first = 5;
    int n = set->num_lists > 0 ? set->num_lists : 0;
    token->record_count = (uint32_t)n;

    ND_MEMSTREAM* ms = ndcore_memstream_new(ND_ORDER_LITTLE);
    if (!ms) {
        kx_dbg("io_wr_stnd", "heap");
        return IO_NO_MEMORY;
    }
    ndcore_ms_put_i32(ms, set->first);
    ndcore_ms_put_i32(ms, n);
    for (int32_t v : set->spare)
        ndcore_ms_put_i32(ms, v);
    for (int i = 0; lists && i < n; i++)
        put_list(ms, lists[i]);
    int r = io_write_memstream(file, ms);
    ndcore_memstream_close(ms);
    SLOG("io_wr_stnd", SLOG_EXIT, "%d lists%s, %d", n, lists ? "" : " (header only)", r);
    return r;
}

int io_rd_stnd(ND_FILE* file, ANALYSIS_ITEM* item, analysis_token* token, int swap) {
    SLOG("io_rd_stnd", SLOG_ENTRY, "type %d length %u swap %d", token ? token->analysis_type : 0,
         token ? token->analysis_length : 0, swap);
    if (!file || !item || !token) {
        SLOG("io_rd_stnd", SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_IN in;
    int r = io_block_in(file, token, 0, swap, &in);
    if (r != IO_OK || !in.ms) {
        SLOG("io_rd_stnd", SLOG_EXIT, "%s, %d", r ? "not read" : "empty block, no lists", r);
        return r;
    }
    if (in.length < IO_STD_SET_SIZE) {
        SLOG("io_rd_stnd", SLOG_EXIT, "block of %lld bytes, %d", in.length, (int)IO_SHORT_READ);
        return IO_SHORT_READ;
    }
    STD_LIST_SET* set = (STD_LIST_SET*)kx_alloc_msg(sizeof(STD_LIST_SET));
    if (!set) {
        SLOG("io_rd_stnd", SLOG_EXIT, "no header, %d", (int)IO_NO_MEMORY);
        return IO_NO_MEMORY;
    }
    set->first = ndcore_ms_get_i32(in.ms);
    set->num_lists = ndcore_ms_get_i32(in.ms);
    for (int32_t& v : set->spare)
        v = ndcore_ms_get_i32(in.ms);
    long long claimed = set->num_lists > 0 ? set->num_lists : 1;

    // the lists stored, then empty ones up to what the type needs
    std::vector<STDLIST*> lists;
    long long need = io_std_lists_needed(token->analysis_type);
    while (r == IO_OK) {
        long long have = (long long)lists.size();
        bool stored = have < claimed && ndcore_memstream_left(in.ms) > 0;
        if (!stored && have >= need) break;
        STDLIST* list = std_new_list();
        if (!list) {
            r = IO_MISSING;
            break;
        }
        lists.push_back(list);
        if (stored) r = get_list(in.ms, list);
    }
    STDLIST** array = nullptr;
    if (r == IO_OK) {
        array = (STDLIST**)kx_alloc_msg((long)(lists.size() * sizeof(STDLIST*)));
        if (!array) {
            kx_dbg("io_rd_stnd", "*list");
            r = IO_NO_MEMORY;
        }
    }
    if (r != IO_OK) {
        free_lists(lists);
        kx_free(set);
        SLOG("io_rd_stnd", SLOG_EXIT, "%d", r);
        return r;
    }
    for (size_t i = 0; i < lists.size(); i++)
        array[i] = lists[i];
    set->num_lists = (int32_t)lists.size();
    item->analysis_hdr_ptr = set;
    item->analysis_ptr = array;
    SLOG("io_rd_stnd", SLOG_EXIT, "%d lists, 0", set->num_lists);
    return IO_OK;
}

void io_free_stnd(ANALYSIS_ITEM* item) {
    STD_LIST_SET* set = (STD_LIST_SET*)item->analysis_hdr_ptr;
    STDLIST** lists = (STDLIST**)item->analysis_ptr;
    for (int i = 0; set && lists && i < set->num_lists; i++)
        if (lists[i]) std_free_list(lists[i]);
    kx_free(lists);
    kx_free(set);
}
