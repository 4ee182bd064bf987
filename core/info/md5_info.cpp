// md5_info.cpp - the information-record watch (see md5_info.h).
//
// The watch only reads the record. Each block is digested from what the
// record holds at the time: a block whose pointer is null, a region list
// shorter than its count, or a grid that is not there yet are digested for
// what there is, so the watch itself never reads through a null pointer or
// past a list.

#include "core/info/md5_info.h"

#include "core/info/zo_init.h"
#include "core/kx_md5.h"
#include "core/sl_code.h"

#include <cstdint>

namespace {

MD5_CTX s_base[MD5_INFO_BLOCKS]; // references
MD5_CTX s_work[MD5_INFO_BLOCKS]; // digests of the latest check
int md5_info_ready = 0;

const char* const NAMES[MD5_INFO_BLOCKS] = {
    "Img Int Info", "Img Info",   "Image",     "Spot Reg", "Spot Hdr",  "Col Hdr",   "Reg Hdr",
    "Col Regs",     "Blot Hdr",   "Blot Grid", "Lane Hdr", "Lanes",     "1D Filter", "2D Filter",
    "Blot Filter",  "Col Filter", "1D Tesk",   "2D Tesk",  "Blot Tesk", "Col Tesk",
};

// whole: a record digested whole, or as the empty message when absent.
template <class T> void whole(const T* record, MD5_CTX* ctx) {
    md5_buffer(record, record ? sizeof(T) : 0, 0, ctx);
}

// regions: the colony regions hanging from the head, as many as the count
// says and the list holds.
void regions(const ZO_INFO* info, MD5_CTX* ctx) {
    md5_init(ctx, 0);
    const SPOT_REGION* r = info->regions ? info->regions->next : nullptr;
    for (int32_t i = 0; i < info->num_colony_regions && r; i++, r = r->next)
        md5_update(ctx, r, sizeof *r);
    md5_final(ctx);
}

// grid: the grid's rows x columns cells; none while there is no grid.
void grid(const ZO_INFO* info, MD5_CTX* ctx) {
    size_t cells = 0;
    if (info->blot_grid && info->blot_hdr && info->blot_hdr->num_rows > 0 &&
        info->blot_hdr->num_cols > 0)
        cells = (size_t)info->blot_hdr->num_rows * (size_t)info->blot_hdr->num_cols;
    md5_buffer(info->blot_grid, cells * sizeof(BLOT_CELL), 0, ctx);
}

// digest: block n of info into ctx.
void digest(int n, const ZO_INFO* info, MD5_CTX* ctx) {
    switch (n) {
    case 0:
        whole(info->img_int_info, ctx);
        break;
    case 1:
        whole(info->img_info, ctx);
        break;
    case 2:
        whole(info->img_ptr, ctx);
        break;
    case 3:
        whole(info->spot_region_hdr, ctx);
        break;
    case 4:
        whole(info->spot_hdr, ctx);
        break;
    case 5:
        whole(info->colony_hdr, ctx);
        break;
    case 6:
        whole(info->region_hdr, ctx);
        break;
    case 7:
        regions(info, ctx);
        break;
    case 8:
        whole(info->blot_hdr, ctx);
        break;
    case 9:
        grid(info, ctx);
        break;
    case 10:
        whole(info->band_hdr, ctx);
        break;
    case 11:
        whole(info->lane_hdr, ctx);
        break;
    default:
        if (n >= 12 && n < 16)
            whole(&info->filt_prefs[n - 12], ctx);
        else
            whole(&info->tesk_plans[n - 16], ctx);
        break;
    }
}

} // namespace

const char* md5_info_block_name(int n) {
    return n >= 0 && n < MD5_INFO_BLOCKS ? NAMES[n] : "";
}

void md5_update_base(int n, ZO_INFO* info) {
    SLOG("md5_update_base", SLOG_ENTRY, "iWhich %d", n);
    if (info && n >= 0 && n < MD5_INFO_BLOCKS) digest(n, info, &s_base[n]);
    SLOG("md5_update_base", SLOG_EXIT, "done");
}

void md5_info_init(ZO_INFO* info) {
    SLOG("md5_info_init", SLOG_ENTRY, "pInfo 0p%p", (void*)info);
    if (md5_info_ready) {
        SLOG("md5_info_init", SLOG_EXIT, "already initialized");
        return;
    }
    if (!info) {
        SLOG("md5_info_init", SLOG_EXIT, "BIG TROUBLE: pInfo NULL");
        return;
    }
    for (int n = 0; n < MD5_INFO_BLOCKS; n++)
        md5_update_base(n, info);
    md5_info_ready = 1;
    SLOG("md5_info_init", SLOG_EXIT, "done");
}

int md5_info_check(const char* text, ZO_INFO* info) {
    SLOG("md5_info_check", SLOG_ENTRY, "<%s>", text ? text : "");
    if (!info) {
        SLOG("md5_info_check", SLOG_EXIT, "BIG TROUBLE: pInfo NULL, 0");
        return 0;
    }
    if (!md5_info_ready) {
        SLOG("md5_info_check", SLOG_DETAIL4, "initializing...");
        md5_info_init(info);
    }
    int bad[MD5_INFO_BLOCKS] = {};
    int any = 0;
    for (int n = 0; n < MD5_INFO_BLOCKS; n++) {
        digest(n, info, &s_work[n]);
        bad[n] = !md5_same(&s_work[n], &s_base[n]);
        any = any || bad[n];
    }
    if (any) {
        SLOG("md5_info_check", SLOG_WARNING, "INFO TROUBLE: <%s>", text ? text : "");
        for (int n = 0; n < MD5_INFO_BLOCKS; n++)
            if (bad[n]) SLOG("md5_info_check", SLOG_WARNING, "  [%2d} <%s>", n, NAMES[n]);
    }
    SLOG("md5_info_check", SLOG_EXIT, "bAnyBad %d", any);
    return any;
}
