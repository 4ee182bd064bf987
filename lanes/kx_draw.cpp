// kx_draw.cpp - widget-pixel lines and texts, and saving a text widget.
//
// A saved text is written whole to a temporary file in the destination's
// folder and renamed over the destination, so the old file stays until the
// new one is complete and stays untouched when anything fails.

#include "lanes/kx_draw.h"

#include "core/io_file.h"
#include "core/io_pick.h"
#include "core/io_temp.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstring>

namespace {

// MEASURE_BOX: the box texts are measured in.
constexpr int32_t MEASURE_BOX = 1000;
// Used for measuring only: kx_draw_text sizes its rectangle with this code even when it draws with
// another.
constexpr int MEASURE_CODE = 17;

// Saturates instead of wrapping, so an extent of 40000 becomes 32767 and not a negative size.
int16_t to_i16(int32_t v) {
    return (int16_t)std::clamp(v, (int32_t)INT16_MIN, (int32_t)INT16_MAX);
}

} // namespace

void kx_draw_line(ND_WIDGET w, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    ndvgm_draw_line(w, x1, y1, x2, y2);
}

void kx_draw_text_size(ND_WIDGET w, const char* text, int16_t* width, int16_t* height) {
    ND_RECT box{0, 0, MEASURE_BOX, MEASURE_BOX}, r{};
    ndvgm_text_extent(w, &box, MEASURE_CODE, text ? text : "", &r);
    if (width) *width = to_i16(r.w);
    if (height) *height = to_i16(r.h);
}

// Null draws nothing here, whereas kx_draw_text_size measures it as an empty string.
void kx_draw_text(ND_WIDGET w, int16_t x, int16_t y, int code, const char* text) {
    if (!text) return;
    int16_t tw = 0, th = 0;
    kx_draw_text_size(w, text, &tw, &th);
    ND_RECT r{x, y, tw, th};
    ndvgm_draw_text(w, &r, code, text);
}

int kx_save_text(ND_WIDGET widget, const char* folder) {
    SLOG("kx_save_text", SLOG_ENTRY, "folder <%s>", folder ? folder : "(null)");
    // The copy is taken before the picker opens and is owned here: each path after the null check
    // must reach the ndcore_free at the end.
    char* text = ndtkit_text_copy_out(widget);
    if (!text) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_NO_MEMORY));
        SLOG("kx_save_text", SLOG_EXIT, "no copy of the text, 0");
        return 0;
    }
    int written = 0;
    // temp starts empty so that the failure branch can tell whether there is a temporary file name
    // to delete.
    char path[1024], temp[1024] = "";
    if (!io_win32_singlefile(path, sizeof path, "File...", folder, KX_SAVE_TEXT_DEFAULT,
                             "TXT Files (*.txt)", ".txt", 1, 0)) {
        SLOG("kx_save_text", SLOG_EXIT, "cancelled");
    } else if (io_file_exists(path) &&
               mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), path) != MH_YES) {
        SLOG("kx_save_text", SLOG_EXIT, "user keeps <%s>", path);
    } else {
        ND_FILE* f = io_temp_name_beside(temp, sizeof temp, path) ? FILE_New(temp) : nullptr;
        long n = (long)std::strlen(text);
        // A short write counts as a failure, since all n bytes must be accepted before the old
        // file may be replaced.
        bool ok = f && FILE_TryOpen(f, ND_WRITE, ND_TEXT) && ndcore_file_write(f, text, n) == n;
        // The close stands before ok in the condition so that it also runs after a failed write.
        // Its own failure clears ok, because buffered text may be lost only at this point. It must
        // precede the move.
        ok = f && ndcore_file_close(f) == 0 && ok;
        ndcore_file_free(f);
        if (ok && ndcore_file_move(temp, path) == 0) {
            written = 1;
            SLOG("kx_save_text", SLOG_EXIT, "<%s> written", path);
        } else {
            if (*temp) ndcore_file_delete(temp);
            mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
            SLOG("kx_save_text", SLOG_EXIT, "<%s> not written", path);
        }
        // Reached on success and failure alike, once the move or the deletion has been tried.
        io_temp_let_go(temp);
    }
    ndcore_free(text);
    return written;
}
