// acq_fields.cpp - the acquisition dialogs' shared control helpers (see
// acq_fields.h).

#include "acquisition/ui/acq_fields.h"

#include "acquisition/twain_list.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"

#include <cstring>
#include <vector>

// Control contents become values a dialog can act on: text is fetched whole, trimmed, then
// classified, while a source lookup becomes either 1 or an alert and 0. Nothing is remembered
// between calls.
const char* const kAcqInvalidName = "INVALID CHARACTER IN NAME !!";

// Null counts as empty text, and inner blanks stay: " a b" followed by a tab has first 1 and last
// 3, giving "a b".
std::string acq_trimmed(const char* text) {
    std::string t = text ? text : "";
    const size_t first = t.find_first_not_of(" \t");
    // Blank text must leave here, since substr throws when its start is npos.
    if (first == std::string::npos) return "";
    const size_t last = t.find_last_not_of(" \t");
    return t.substr(first, last - first + 1);
}

// Judges the trimmed text, so a caller must trim again before building a path from it.
int acq_name_kind(const char* text) {
    const std::string name = acq_trimmed(text);
    if (name.empty()) return ACQ_NAME_EMPTY;
    return name.find_first_of("#,./:?\\~@") == std::string::npos ? ACQ_NAME_OK : ACQ_NAME_INVALID;
}

int acq_radio_get(ND_WIDGET group, int count) {
    for (int k = 0; k < count; k++)
        if (ndtkit_toggle_get(ndres_child(group, k))) return k;
    return -1;
}

void acq_radio_set(ND_WIDGET group, int index) {
    ndtkit_toggle_set(ndres_child(group, index), 1);
}

std::string acq_field_text(ND_WIDGET field) {
    char small[256];
    const long n = ndtkit_text_get(field, small, sizeof small);
    // n is taken as the full length without the final 0: 255 characters fit in small, 256 need a
    // second read into 257 bytes.
    if (n < (long)sizeof small) return small;
    std::vector<char> big((size_t)n + 1);
    ndtkit_text_get(field, big.data(), (long)big.size());
    return big.data();
}

int acq_source_ready(const char* device, const char* short_name, const char* data_source,
                     const char* caller) {
    const int installed = twain_source_installed(data_source);
    // TWAIN_NO_SOURCES is -2, so it must be tested before the general negative check, which would
    // otherwise report a listing failure.
    if (installed == TWAIN_NO_SOURCES) {
        // the scanner library works and sees nothing: nothing is attached
        mh_alert(MH_ALERT_ERROR,
                 "No %s is installed: SANE finds no device at all.\nConnect %s, switch it on and "
                 "try again.",
                 device, short_name);
        SLOG(caller, SLOG_EXIT, "no source at all, 0");
        return 0;
    }
    if (installed < 0) {
        mh_alert(MH_ALERT_ERROR, "Failed to get TWAIN DS list");
        SLOG(caller, SLOG_EXIT, "no source list, 0");
        return 0;
    }
    if (!installed) {
        mh_alert(MH_ALERT_ERROR, "%s is not installed", short_name);
        SLOG(caller, SLOG_EXIT, "<%s> not installed, 0", data_source);
        return 0;
    }
    return 1;
}
