// zo_image.cpp - freeing the current image's blocks at an unload.
//
// The record owns the image's intensity lookup, so the unload releases it
// with its arrays rather than leaving it to whoever read it.

#include "mainwin/zo_image.h"

#include "calibration/ih_luval.h"
#include "calibration/std_list.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "core/zo_init.h"
#include "spots/td_img.h"

void zo_misc_destroy(ZO_INFO* info) {
    SLOG("zo_misc_destroy", SLOG_ENTRY, "info %p", (void*)info);
    if (!info) return;
    std_free_list(info->assign_stds);
    info->assign_stds = nullptr;
    lookup_free(info->img_int_info);
    info->img_int_info = nullptr;
    kx_free(info->img_info);
    info->img_info = nullptr;
    kx_free(info->img_comments);
    info->img_comments = nullptr;
    zo_free_background(&info->img_background);
    tdi_destroy(&info->img_cache);
    zo_free_image_record(&info->img_ptr);
    SLOG("zo_misc_destroy", SLOG_EXIT, "done");
}
