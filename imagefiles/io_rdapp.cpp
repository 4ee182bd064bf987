// io_rdapp.cpp - the analysis-file reader. The binary part counts as there
// when the file opens and its header reads; the text part when the ".cmt"
// file opens and is not empty. Blocks are read in file order, then the
// text. A binary part whose count is 0 but has bytes after its header is
// refused as damaged even when the text part is there, so that no save
// replaces its blocks unseen.

#include "imagefiles/io_rdapp.h"

#include "core/io_file.h"
#include "core/io_name.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "imagefiles/io_ascii.h"
#include "imagefiles/io_blocks.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <climits>

namespace {

// open_part: the file object of name opened in mode, or null.
ND_FILE* open_part(const std::string& name, int mode) {
    if (name.empty() || !io_file_exists(name.c_str())) return nullptr;
    ND_FILE* file = FILE_New(name.c_str());
    if (file && FILE_TryOpen(file, ND_READ, mode)) return file;
    ndcore_file_free(file);
    return nullptr;
}

} // namespace

int io_read_binary(int swap, analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item) {
    return io_block_read(IO_IN_APP, swap, token, file, item, "io_read_binary");
}

int io_read_app(const char* path, int kind, ANALYSIS_ITEM*** list) {
    SLOG("io_read_app", SLOG_ENTRY, "<%s> kind %d", path ? path : "", kind);
    if (!list) {
        SLOG("io_read_app", SLOG_EXIT, "list == NULL, -1");
        return -1;
    }
    *list = nullptr;
    std::string name = io_container_name(path, io_analysis_ext(kind));
    std::string cmt = io_container_name(path, ".cmt");

    analysis_hdr hdr{};
    int swap = 0;
    ND_FILE* bin = open_part(name, ND_BINARY);
    if (bin && !read_analysis_hdr(bin, &hdr, &swap)) {
        ndcore_file_free(bin);
        bin = nullptr;
    }
    // a count of 0 with bytes after the header is a damaged directory, never
    // "no blocks": refused whatever the text part holds, so that no save
    // replaces the blocks unseen (a count past the file fails below)
    const long long bin_size = bin ? ndcore_file_size(bin) : 0;
    if (bin && hdr.num_analysis == 0 && bin_size > IO_HDR_SIZE) {
        ndcore_file_free(bin);
        io_container_alert(UI_MSG_NO_ANALYSIS, name.c_str());
        SLOG("io_read_app", SLOG_EXIT, "count 0 with %lld bytes, -1", bin_size);
        return -1;
    }
    ND_FILE* text = open_part(cmt, ND_TEXT);
    if (text && ndcore_file_size(text) <= 0) {
        ndcore_file_free(text);
        text = nullptr;
    }
    if (!bin && !text) {
        SLOG("io_read_app", SLOG_EXIT, "no analysis file, -1");
        return -1;
    }

    uint32_t num = bin ? hdr.num_analysis : 0;
    int r = IO_OK;
    ANALYSIS_CONTAINER dir;
    if (num == 0 && !text) {
        ndcore_file_free(bin);
        io_container_alert(UI_MSG_NO_ANALYSIS, name.c_str());
        SLOG("io_read_app", SLOG_EXIT, "nothing in it, -1");
        return -1;
    }
    if (num > INT_MAX - 1)
        r = IO_SHORT_READ;
    else if (num > 0)
        r = io_read_directory(bin, &hdr, swap, num, &dir);
    int blocks = (int)dir.tokens.size();
    int count = blocks + (text ? 1 : 0);
    ANALYSIS_ITEM** items = nullptr;
    if (r == IO_OK) {
        items = io_alloc_item_list(count);
        if (!items) r = IO_NO_MEMORY;
    }
    if (r == IO_OK && blocks > 0) r = io_read_blocks(bin, swap, &dir, io_read_binary, items);
    const std::string* failed = &name;
    if (r == IO_OK && text) {
        failed = &cmt;
        items[blocks] = io_alloc_item();
        if (!items[blocks]) {
            r = IO_NO_MEMORY;
        } else {
            items[blocks]->analysis_type = io_analysis_text_type(kind);
            r = io_read_text(items[blocks], text);
        }
    }
    ndcore_file_free(bin);
    ndcore_file_free(text);
    if (r != IO_OK) {
        io_free_item_list(items, count);
        io_container_alert(UI_MSG_BAD_ANALYSIS, failed->c_str());
        SLOG("io_read_app", SLOG_EXIT, "read failed (%d), -1", r);
        return -1;
    }
    *list = items;
    SLOG("io_read_app", SLOG_EXIT, "%d items", count);
    return count;
}
