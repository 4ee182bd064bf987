// kx_chart.cpp - the export of a chart's table as a CSV file: one line per
// point, the values of its series separated by ",", in the chart's own
// value type (integers as integers, doubles with six decimals and a point
// whatever the locale). The file is written beside the chosen name and
// renamed over it, so an existing file stays as it was until the new one is
// complete, and stays untouched when the user keeps it.

#include "reports/ui/kx_chart.h"

#include "core/io_pick.h"
#include "core/io_temp.h"
#include "core/io_file.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/ui_msg.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtkit.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// value_text: value n of the chart's table as text; false for a value
// type that has no text.
bool value_text(const void* values, int kind, long n, std::string* out) {
    char buf[64];
    std::to_chars_result r{};
    switch (kind) {
    case 1:
    case 4: {
        uint8_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(values) + n, sizeof v);
        r = std::to_chars(buf, buf + sizeof buf, (long)v);
        break;
    }
    case 2:
    case 5: {
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(values) + n * sizeof v, sizeof v);
        r = std::to_chars(buf, buf + sizeof buf, (long)v);
        break;
    }
    case 3:
    case 6: {
        int32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(values) + n * sizeof v, sizeof v);
        r = std::to_chars(buf, buf + sizeof buf, (long)v);
        break;
    }
    case 7: {
        double v;
        std::memcpy(&v, static_cast<const uint8_t*>(values) + n * sizeof v, sizeof v);
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        break;
    }
    default:
        return false;
    }
    out->append(buf, r.ptr);
    return true;
}

} // namespace

void kx_ch_as(ND_WIDGET chart, const char* folder, int mode) {
    SLOG("kx_ch_as", SLOG_ENTRY, "mode %d", mode);
    char path[1024];
    if (!io_win32_singlefile(path, sizeof path, "File...", folder, "chart.csv", "CSV Files (*.csv)",
                             ".csv", 1, 0)) {
        SLOG("kx_ch_as", SLOG_EXIT, "cancelled");
        return;
    }
    // an existing file is kept unless the user says it may go
    if (io_file_exists(path) &&
        mh_alert(MH_ALERT_YES_NO, ui_msg(UI_MSG_REPLACE_FILE), path) != MH_YES) {
        SLOG("kx_ch_as", SLOG_EXIT, "user keeps <%s>", path);
        return;
    }
    const long series = ndtkit_chart_get_series_count(chart);
    const long points = ndtkit_chart_get_point_count(chart);
    const void* values = ndtkit_chart_get_values(chart);
    const int kind = ndtkit_chart_get_label(chart);
    if (series <= 0 || points <= 0 || !values || kind == 0) {
        SLOG("kx_ch_as", SLOG_EXIT, "no values");
        return;
    }

    // the whole text first, then one write
    std::string text;
    for (long line = 0; line < points; line++) {
        for (long s = 0; s < series; s++) {
            if (!value_text(values, kind, line * series + s, &text)) break;
            if (s == 0 && mode == 1) {
                // the line's relative position in the lane
                char pos[32];
                auto r = std::to_chars(pos, pos + sizeof pos, (double)line / (double)points,
                                       std::chars_format::fixed, 3);
                text += ',';
                text.append(pos, r.ptr);
            }
            text += s + 1 < series ? ',' : '\n';
        }
    }

    char temp[1024];
    ND_FILE* f = io_temp_name_beside(temp, sizeof temp, path) ? FILE_New(temp) : nullptr;
    if (!f) {
        if (temp[0]) ndcore_file_delete(temp);
        io_temp_let_go(temp);
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_NO_MEMORY));
        SLOG("kx_ch_as", SLOG_EXIT, "no file object");
        return;
    }
    bool ok = FILE_TryOpen(f, ND_WRITE, ND_BINARY) &&
              ndcore_file_write(f, text.data(), (long)text.size()) == (long)text.size();
    ok = ndcore_file_close(f) == 0 && ok;
    ndcore_file_free(f);
    const bool moved = ok && ndcore_file_move(temp, path) == 0;
    if (!moved) ndcore_file_delete(temp);
    io_temp_let_go(temp);
    if (!moved) {
        mh_alert(MH_ALERT_ERROR, "%s", ui_msg(UI_MSG_IMAGE_WRITE_FAILED));
        SLOG("kx_ch_as", SLOG_EXIT, "<%s> not written", path);
        return;
    }
    SLOG("kx_ch_as", SLOG_EXIT, "<%s> written", path);
}
