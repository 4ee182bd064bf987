// twain_list.cpp - the TWAIN source lists (see twain_list.h). A list is an
// array of name buffers from the memory wrappers; the wrapper's snapshot
// is walked twice, once to count and once to copy, so a source that
// appears between the walks is left for the next list.

#include "acquisition/twain_list.h"

#include "acquisition/tik_kit.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/twain/eztw.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The calibrating scanner's TWAIN source name: nothing gives it one.
const char s_cal_scanner_source[EZTW_NAME_SIZE] = "";

// dev_list: MakeTwainDevList; *none (when given) is set when the sources
// were listed and there are none at all.
char** dev_list(int* count, bool* none) {
    SLOG("MakeTwainDevList", SLOG_ENTRY, "sources");
    int ignored = 0;
    if (!count) count = &ignored;
    *count = 0;
    if (none) *none = false;
    if (!tik_available()) {
        SLOG("MakeTwainDevList", SLOG_EXIT, "TWAIN not available!!");
        return nullptr;
    }
    char name[EZTW_NAME_SIZE];
    int n = 0;
    if (!eztw_get_source_list()) {
        SLOG("MakeTwainDevList", SLOG_EXIT, "no source list");
        return nullptr;
    }
    while (eztw_get_next_source(name))
        n++;
    if (n == 0) {
        if (none) *none = true;
        SLOG("MakeTwainDevList", SLOG_EXIT, "no sources");
        return nullptr;
    }
    auto** list = (char**)kx_alloc_msg((long)(n * sizeof(char*)));
    if (!list) return nullptr;
    for (int i = 0; i < n; i++) {
        list[i] = (char*)kx_alloc_msg(EZTW_NAME_SIZE);
        if (!list[i]) {
            kx_freelist_msg(list, i);
            SLOG("MakeTwainDevList", SLOG_EXIT, "no memory");
            return nullptr;
        }
    }
    int copied = 0;
    if (eztw_get_source_list())
        while (copied < n && eztw_get_next_source(list[copied]))
            copied++;
    if (copied == 0) {
        kx_freelist_msg(list, n);
        SLOG("MakeTwainDevList", SLOG_EXIT, "sources gone");
        return nullptr;
    }
    // names missing on the second walk are not handed out
    for (int i = copied; i < n; i++)
        kx_free(list[i]);
    *count = copied;
    SLOG("MakeTwainDevList", SLOG_EXIT, "%d sources", copied);
    return list;
}

} // namespace

char** MakeTwainDevList(int* count) {
    return dev_list(count, nullptr);
}

void ReleaseTwainDevList(char** list, int count) {
    kx_freelist_msg(list, list ? count : 0);
}

int twain_source_excluded(const char* name, int exclude_cal_scanner, int exclude_own) {
    if (!name) return 1;
    if (exclude_own) {
        std::string lower(name);
        for (char& c : lower)
            c = (char)std::tolower((unsigned char)c);
        if (lower.find("tarvex") != std::string::npos) return 1;
    }
    return exclude_cal_scanner && strcasecmp(name, s_cal_scanner_source) == 0;
}

int ui_twainsel_devices(char*** list, int exclude_cal_scanner, int exclude_own) {
    SLOG("ui_twainsel_devices", SLOG_ENTRY, "exclude calibration %d own %d", exclude_cal_scanner,
         exclude_own);
    *list = nullptr;
    int all = 0;
    char** full = MakeTwainDevList(&all);
    int left = 0;
    for (int i = 0; i < all; i++)
        left += !twain_source_excluded(full[i], exclude_cal_scanner, exclude_own);
    char** out = nullptr;
    if (left > 0) {
        out = (char**)kx_alloc_msg((long)(left * sizeof(char*)));
        for (int i = 0, k = 0; out && i < all; i++) {
            if (twain_source_excluded(full[i], exclude_cal_scanner, exclude_own)) continue;
            out[k] = (char*)kx_alloc_msg(EZTW_NAME_SIZE);
            if (!out[k]) {
                kx_freelist_msg(out, k);
                out = nullptr;
                break;
            }
            std::memcpy(out[k++], full[i], EZTW_NAME_SIZE);
        }
    }
    ReleaseTwainDevList(full, all);
    if (!out) {
        SLOG("ui_twainsel_devices", SLOG_EXIT, "no devices after exclusions");
        return 0;
    }
    *list = out;
    SLOG("ui_twainsel_devices", SLOG_EXIT, "%d", left);
    return left;
}

int twain_source_installed(const char* source) {
    int count = 0;
    bool none = false;
    char** list = dev_list(&count, &none);
    if (!list) return none ? TWAIN_NO_SOURCES : TWAIN_NO_LIST;
    int found = 0;
    for (int i = 0; i < count && !found; i++)
        found = source && std::strcmp(list[i], source) == 0;
    ReleaseTwainDevList(list, count);
    return found;
}
