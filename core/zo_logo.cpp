// zo_logo.cpp - the splash window. GUI thread only; it holds the thread for
// the two seconds it is shown.

#include "core/zo_logo.h"

#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int SPLASH_MS = 2000;

int logo_nfy(ND_WIDGET window, int message) {
    return ndvgm_window_default(window, message);
}

bool is_number(const std::string& s) {
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); i++)
        if (!std::isdigit((unsigned char)s[i])) return false;
    return true;
}

// Splash: the face and the size of the entry. The last one or two parts
// that are numbers are the width and height; the parts before them, joined
// by one blank, the face (faces such as "DejaVu Sans" hold a blank).
struct Splash {
    std::string face;
    int width = 0, height = 0; // 0: not given
};

Splash parse_splash(const char* text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text;; p++) {
        if (!*p || *p == ',' || std::isspace((unsigned char)*p)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (!*p) break;
        } else {
            part += *p;
        }
    }
    size_t numbers = 0;
    while (numbers < 2 && numbers < parts.size() - (parts.empty() ? 0 : 1) &&
           is_number(parts[parts.size() - 1 - numbers]))
        numbers++;
    Splash s;
    size_t face_parts = parts.size() - numbers;
    for (size_t i = 0; i < face_parts; i++)
        s.face += (i ? " " : "") + parts[i];
    // the sizes are 16-bit values
    if (numbers >= 1) s.width = (int16_t)ndcore_str_to_int(parts[face_parts].c_str());
    if (numbers == 2) s.height = (int16_t)ndcore_str_to_int(parts[face_parts + 1].c_str());
    return s;
}

} // namespace

void zo_logo_show() {
    SLOG("zo_logo_show", SLOG_ENTRY, "start");
    ND_WIDGET window = ndvgm_load_window("zo_logo", "zo_logo_win");
    if (!window) {
        SLOG("zo_logo_show", SLOG_EXIT, "no splash window");
        return;
    }
    ndres_set_callback(window, logo_nfy);
    WIN_Init(window);
    ND_WIDGET label = ndres_child(window, 0);
    ND_FONT font = ndtkit_label_get_font(label);

    int is_int = 0, value = 0;
    char title[KX_INI_TEXT_SIZE], app_title[KX_INI_TEXT_SIZE], text[KX_INI_TEXT_SIZE];
    kx_get_inientry(INI_TITLE, &is_int, &value, title);
    if (kx_get_inientry(INI_APPTITLE, &is_int, &value, app_title) == 1)
        ndcore_strlcpy(title, app_title, sizeof title);
    ndvgm_window_set_title(window, title);

    kx_get_inientry(INI_SPLASH, &is_int, &value, text);
    Splash splash = parse_splash(text);
    if (splash.face.empty()) {
        ndvgm_window_destroy(window);
        SLOG("zo_logo_show", SLOG_EXIT, "no splash");
        return;
    }
    ndvgm_font_set_name(font, splash.face.c_str());
    ndtkit_label_set_font(label, font);

    // what the entry leaves out keeps the resource's size
    ND_RECT own{};
    ndvgm_window_get_geometry(window, &own);
    ND_POINT size{splash.width > 0 ? splash.width : own.w,
                  splash.height > 0 ? splash.height : own.h};
    ND_RECT screen{};
    ndvgm_screen_rect(&screen);
    ND_POINT pos{screen.x + (screen.w - size.x) / 2, screen.y + (screen.h - size.y) / 2};
    ndvgm_window_set_geometry(window, &pos, &size);
    SLOG("zo_logo_show", SLOG_DETAIL4, "<%s> at %d,%d size %dx%d", splash.face.c_str(), (int)pos.x,
         (int)pos.y, (int)size.x, (int)size.y);
    ndvgm_window_show(window);
    ndvgm_flush();
    ndvgm_sleep(SPLASH_MS);
    ndvgm_window_destroy(window);
    SLOG("zo_logo_show", SLOG_EXIT, "shown");
}
