// io_blocks.cpp - the block table (see io_blocks.h).
//
// One row per type that any kind of container file knows. The rows whose
// functions are null are types the files may hold but whose block module
// is not built yet; the dispatchers treat them as unknown until the module
// fills its row in. Types 1..57 without a row (3..12, 14, 15, 18, 19, 27,
// 29, 37, 42, 43, 57) are binary by number but have no block anywhere.

#include "imagefiles/io_blocks.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "calibration/ih_luval.h"
#include "imagefiles/io_blot.h"
#include "imagefiles/io_cmmnt.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_lane.h"
#include "imagefiles/io_region.h"
#include "imagefiles/io_spot.h"
#include "imagefiles/io_stnd.h"
#include "imagefiles/io_vy.h"
#include "imagefiles/io_wbmrk.h"
#include "imagefiles/io_wbst.h"
#include "imagefiles/io_zost.h"

namespace {

constexpr int INF = IO_IN_INF;
constexpr int APP = IO_IN_APP;
constexpr int MISC = IO_IN_MISC;

// clang-format off
const IO_BLOCK_KIND s_blocks[] = {
    // type  read in     write in    reader          writer          release
    {1,      INF,        INF,        io_rd_img_head, io_wr_img_head, nullptr}, // image header
    {2,      INF,        INF,        io_rd_img_look, io_wr_img_look, io_release_img_look}, // intensity lookup
    {13,     0,          APP,        nullptr,        io_wr_spot_region, io_free_spot_regions}, // 2-D region layout
    {16,     APP,        APP,        io_rd_wb_band,  io_wr_wb_band,  io_free_spot_list}, // bands
    {17,     APP,        APP,        io_rd_wb_lane,  io_wr_wb_lane,  io_free_lane_item}, // lanes
    {20,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // standards
    {21,     APP,        APP,        io_rd_wb_marker, io_wr_wb_marker, nullptr}, // marker
    {22,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // standards
    {23,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {24,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {25,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {26,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {28,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {30,     APP | MISC, APP | MISC, io_rd_zo_img_state, io_wr_zo_img_state, nullptr}, // image state
    {31,     APP,        APP,        io_rd_wb_band,  io_wr_wb_band,  io_free_spot_list}, // bands
    {32,     APP,        APP,        io_rd_wb_lane,  io_wr_wb_lane,  io_free_lane_item}, // lanes
    {33,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // band standards
    {34,     APP,        APP,        io_rd_spot_region_block, io_wr_spot_region, io_free_spot_regions}, // spot-finding region
    {35,     APP,        APP,        io_rd_td_spot_block, io_wr_td_spot,  io_free_spot_list}, // 2-D spots
    {36,     APP,        APP,        io_rd_back,     io_wr_back,     io_free_back}, // background
    {38,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // MW and pI standards
    {39,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {40,     APP,        APP,        io_rd_spot_region_block, io_wr_spot_region, io_free_spot_regions}, // colony regions
    {41,     APP,        APP,        io_rd_td_spot_block, io_wr_td_spot,  io_free_spot_list}, // colonies
    {44,     APP,        APP,        io_rd_blot,     io_wr_blot,     nullptr}, // blot grid
    {45,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // blot standards
    {46,     APP,        APP,        io_rd_region,   io_wr_region,   io_free_jw_regions}, // regions of kind 410
    {47,     APP,        APP,        io_rd_back,     io_wr_back,     io_free_back}, // background of 410
    {48,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {49,     APP | MISC, APP | MISC, io_rd_wb_img_state, io_wr_wb_img_state, io_release_wb_img_state}, // image state of 407
    {50,     APP | MISC, APP | MISC, io_rd_vy_img_state, io_wr_vy_img_state, nullptr}, // 1-D image state
    {51,     APP,        APP,        io_rd_wb_band,  io_wr_wb_band,  io_free_spot_list}, // bands
    {52,     APP,        APP,        io_rd_wb_lane,  io_wr_wb_lane,  io_free_lane_item}, // lanes
    {53,     APP,        APP,        io_rd_stnd,     io_wr_stnd,     io_free_stnd}, // standards
    {54,     APP,        APP,        io_rd_commentary, io_wr_commentary, io_free_commentary}, // commentary
    {55,     MISC,       MISC,       io_rd_zo_prf_state, io_wr_zo_prf_state, nullptr}, // preferences state: the preferences file only
    {56,     MISC,       MISC,       io_rd_vy_img_state, io_wr_vy_img_state, nullptr}, // 1-D image state
};
// clang-format on

const IO_BLOCK_KIND* find(int type) {
    for (const IO_BLOCK_KIND& k : s_blocks)
        if (k.type == type) return &k;
    return nullptr;
}

void release_plain(ANALYSIS_ITEM* item) {
    kx_free(item->analysis_ptr);
    kx_free(item->analysis_hdr_ptr);
}

} // namespace

IO_BLOCK_READER io_block_reader(int type, int in) {
    const IO_BLOCK_KIND* k = find(type);
    return k && (k->read_in & in) ? k->read : nullptr;
}

IO_BLOCK_WRITER io_block_writer(int type, int in) {
    const IO_BLOCK_KIND* k = find(type);
    return k && (k->write_in & in) ? k->write : nullptr;
}

IO_BLOCK_RELEASE io_block_release(int type) {
    const IO_BLOCK_KIND* k = find(type);
    return k && k->release ? k->release : release_plain;
}

int io_block_write(int in, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item,
                   const char* who) {
    SLOG(who, SLOG_ENTRY, "type %d", item ? item->analysis_type : 0);
    if (!token || !file || !item) {
        SLOG(who, SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    IO_BLOCK_WRITER write = io_block_writer(item->analysis_type, in);
    if (!write) {
        SLOG(who, SLOG_EXIT, "bad type %d, %d", item->analysis_type, (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    int r = write(file, item, token);
    SLOG(who, SLOG_EXIT, "version %u count %u, %d", token->version, token->record_count, r);
    return r;
}

int io_block_read(int in, int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item,
                  const char* who) {
    SLOG(who, SLOG_ENTRY, "type %d length %u swap %d", token ? token->analysis_type : 0,
         token ? token->analysis_length : 0, swap);
    if (!token || !file || !item) {
        SLOG(who, SLOG_EXIT, "missing argument, %d", (int)IO_MISSING);
        return IO_MISSING;
    }
    item->analysis_ptr = nullptr;
    item->analysis_hdr_ptr = nullptr;
    IO_BLOCK_READER read = io_block_reader(token->analysis_type, in);
    if (!read) {
        SLOG(who, SLOG_EXIT, "unknown type %d, %d", token->analysis_type, (int)IO_UNKNOWN_TYPE);
        return IO_UNKNOWN_TYPE;
    }
    int r = read(file, item, token, swap);
    SLOG(who, SLOG_EXIT, "%d", r);
    return r;
}
