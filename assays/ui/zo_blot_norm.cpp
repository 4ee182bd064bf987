// zo_blot_norm.cpp - the blot grid's normalisation references and its cell
// names read from a file (see zo_blot_norm.h).
//
// A reference is a cell index into the grid; at most one of the three is
// in force (setting one clears the other two). How a reference turns into
// normalised volumes is the blot report's. The cell-name file is read whole
// and handed to the headless reader bl_read_cell_names. GUI thread only.

#include "assays/ui/zo_blot_norm.h"

#include "assays/bl_coord.h"
#include "core/info/zo_init.h"
#include "core/io_name.h"
#include "core/io_pick.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "mainwin/ui/zo_image.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <cstring>

namespace {

enum { UI_MSG_NAMES_UNREADABLE = 57 }; // the cell-name file cannot be opened; %s its path

// The longest cell-name file read: 52 x 52 lines of names are a few tens of
// kilobytes; anything far larger is not a cell-name file.
constexpr long long MAX_NAMES_FILE = 16LL << 20;

// grid_cell: the header when index is a cell of the record's grid.
BLOT_HDR* grid_cell(ZO_INFO* info, int index, const char* fn) {
    BLOT_HDR* h = info ? info->blot_hdr : nullptr;
    if (!h || !info->blot_grid || h->num_rows < 1 || h->num_cols < 1 || index < 0 ||
        (int64_t)index >= (int64_t)h->num_rows * h->num_cols) {
        SLOG(fn, SLOG_EXIT, "no grid or no cell %d", index);
        return nullptr;
    }
    return h;
}

// read_whole: the bytes of the file at path into a new block (*size
// bytes); null when it cannot be opened or read.
char* read_whole(const char* path, long* size) {
    ND_FILE* f = FILE_New(path);
    if (!f || !FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        ndcore_file_free(f);
        return nullptr;
    }
    const long long n = ndcore_file_size(f);
    char* text = nullptr;
    if (n >= 0 && n <= MAX_NAMES_FILE) text = (char*)kx_alloc_msg((long)n + 1);
    if (text && ndcore_file_read(f, text, (long)n) != (long)n) {
        kx_free(text);
        text = nullptr;
    }
    ndcore_file_free(f);
    *size = text ? (long)n : 0;
    return text;
}

} // namespace

void zo_blot_norm_cell(ZO_INFO* info, int cell) {
    SLOG("zo_blot_norm_cell", SLOG_ENTRY, "cell %d", cell);
    BLOT_HDR* h = grid_cell(info, cell, "zo_blot_norm_cell");
    if (!h) return;
    h->norm_ii = info->blot_grid[cell].ii;
    h->sel_norm_idx = cell;
    h->norm_row_idx = h->norm_col_idx = -1;
    info->img_edited = 1;
}

void zo_blot_norm_row(ZO_INFO* info, int cell) {
    SLOG("zo_blot_norm_row", SLOG_ENTRY, "cell %d", cell);
    BLOT_HDR* h = grid_cell(info, cell, "zo_blot_norm_row");
    if (!h) return;
    h->norm_row_idx = cell;
    h->sel_norm_idx = h->norm_col_idx = -1;
    info->img_edited = 1;
}

void zo_blot_norm_col(ZO_INFO* info, int cell) {
    SLOG("zo_blot_norm_col", SLOG_ENTRY, "cell %d", cell);
    BLOT_HDR* h = grid_cell(info, cell, "zo_blot_norm_col");
    if (!h) return;
    h->norm_col_idx = cell;
    h->sel_norm_idx = h->norm_row_idx = -1;
    info->img_edited = 1;
}

void zo_blot_norm_clear(ZO_INFO* info) {
    SLOG("zo_blot_norm_clear", SLOG_ENTRY, "info %p", (void*)info);
    BLOT_HDR* h = grid_cell(info, 0, "zo_blot_norm_clear");
    if (!h) return;
    h->norm_ii = 0.0;
    h->sel_norm_idx = h->norm_row_idx = h->norm_col_idx = -1;
    info->img_edited = 1;
}

void zo_load_cell_names(ZO_INFO* info) {
    SLOG("zo_load_cell_names", SLOG_ENTRY, "info %p", (void*)info);
    if (!grid_cell(info, 0, "zo_load_cell_names")) return;
    // Shift held as the command starts: repeated names are blanked
    const int blank = (ndvgm_event_modifiers() & NDMOD_SHIFT) ? 1 : 0;
    char folder[ZO_PATH_SIZE] = "", file[ZO_PATH_SIZE] = "", root[ZO_PATH_SIZE] = "";
    io_path_dir(info->img_path, folder, sizeof folder);
    io_path_file(info->img_path, file, sizeof file);
    char* dot = std::strrchr(file, '.');
    if (dot) *dot = 0;
    std::strncat(root, file, sizeof root - 5);
    std::strcat(root, ".csv");
    char path[ZO_PATH_SIZE] = "";
    if (io_win32_singlefile(path, sizeof path, "Select a Cell Names file...",
                            folder[0] ? folder : ".", root, "CSV Files (*.csv)", ".csv", 0, 1)) {
        long size = 0;
        char* text = read_whole(path, &size);
        if (!text) {
            mh_alert(MH_ALERT_ERROR, ui_msg(UI_MSG_NAMES_UNREADABLE), path);
            SLOG("zo_load_cell_names", SLOG_EXIT, "<%s> cannot be read", path);
            return;
        }
        const int named =
            bl_read_cell_names(text, (size_t)size, info->blot_hdr, info->blot_grid, blank);
        kx_free(text);
        SLOG("zo_load_cell_names", SLOG_DETAIL4, "<%s>: %d names, blank %d", path, named, blank);
    }
    info->img_edited = 1;
    zo_inval_img("zo_load_cell_names");
}
