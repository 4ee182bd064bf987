// kx_mem.cpp - the memory wrappers and the out-of-memory report.
//
// Each allocation installs kx_alloc_err as the toolkit's out-of-memory
// handler for the one call and puts the previous handler back, so a failure
// inside the toolkit's own allocations is not reported as ours. The
// toolkit's blocks are zero-filled already.

#include "core/kx_mem.h"

#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

void* kx_alloc_msg(long size) {
    ND_ALLOC_HANDLER old = ndcore_get_alloc_handler();
    ndcore_set_alloc_handler(kx_alloc_err);
    void* p = ndcore_alloc(size);
    ndcore_set_alloc_handler(old);
    if (!p) SLOG("kx_alloc_msg", SLOG_ERROR, "can't alloc %ld bytes, NULL", size);
    return p;
}

void kx_free(void* block) {
    if (block) ndcore_free(block);
}

void* kx_huge_alloc_msg(long long size) {
    ND_ALLOC_HANDLER old = ndcore_get_alloc_handler();
    ndcore_set_alloc_handler(kx_alloc_err);
    void* p = ndcore_huge_alloc(size);
    ndcore_set_alloc_handler(old);
    if (!p) SLOG("kx_huge_alloc_msg", SLOG_ERROR, "can't alloc %lld bytes, NULL", size);
    return p;
}

void kx_huge_free_msg(void* block) {
    if (block) ndcore_huge_free(block);
}

void kx_freelist_msg(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; i++)
        kx_free(list[i]);
    kx_free(list);
}

int kx_alloc_err(int failCode) {
    SLOG("kx_alloc_err", SLOG_ENTRY, "failCode %d", failCode);
    char text[80];
    switch (failCode) {
    case 0:
        ndcore_strlcpy(text, "Insufficient memory.", sizeof text);
        break;
    case 1:
        ndcore_strlcpy(text,
                       "kx_alloc_err(): Program requested invalid size for memory allocation.",
                       sizeof text);
        break;
    case 2:
        ndcore_strlcpy(
            text, "kx_alloc_err(): Program passed NULL value to PTR_Dispose() or PTR_SetSize().",
            sizeof text);
        break;
    case 3:
    case 4:
        ndcore_strlcpy(text, "kx_alloc_err(): Memory may have been overwritten.", sizeof text);
        break;
    case 5:
        ndcore_strlcpy(text,
                       "kx_alloc_err(): Program attempted to free same block of memory twice.",
                       sizeof text);
        break;
    default:
        ndcore_sprintf(text, sizeof text, "kx_alloc_err(): failCode = %d.", failCode);
        break;
    }
    mh_info_box(text);
    SLOG("kx_alloc_err", SLOG_EXIT, "<%s>, 0", text);
    return 0;
}
