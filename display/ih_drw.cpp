// ih_drw.cpp - the drawing primitives (see ih_drw.h).
//
// Each primitive converts its image coordinates once (the view's origin,
// the zoom and the resolution factor, computed in 64 bits and kept within
// the window coordinates the toolkit draws safely) and draws inside one
// drawing bracket. These run for every overlay mark of every repaint, so
// they allocate nothing in the common case: polygons of up to 64 points
// use a buffer on the stack.
//
// The shared pen is one toolkit fill made on the first colour set-up and
// kept for the run; its bits carry the pen width, so a width change reaches
// every widget that draws with it.
//
// A painter that draws many marks holds the port (ih_draw_hold) for the
// whole painting: one bracket, and the colour and font set-ups remembered,
// so that setting the same pen for every band of a gel costs a comparison.
// What a set-up changes on the port is its colours, its fill (which carries
// the pen width) and its font; a set-up is skipped only when it would leave
// all of these as they are.
//
// A test can install a recorder that sees every call as it was asked for
// (the operation, its image coordinates, the widget's colour code, its
// text); without one, recording costs one test of a pointer per call.
//
// GUI thread only.

#include "display/ih_drw.h"

#include "assays/bl_coord.h"
#include "core/kx_dbg.h"
#include "core/kx_ltr.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_image.h"
#include "lanes/ln_lane.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Window coordinates are kept within +-WIN_LIMIT, so that the difference of
// two of them, and a rectangle's far edge, still fit 32 bits.
constexpr int64_t WIN_LIMIT = 1000000000;

int32_t clamp_win(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, -WIN_LIMIT, WIN_LIMIT);
}

int64_t clamp_double(double v) {
    if (!(v == v)) return 0; // NaN
    return (int64_t)std::clamp(v, -4.0e18, 4.0e18);
}

// Xform: the point transform of one image record on one view.
struct Xform {
    int64_t ox = 0, oy = 0; // window position of content point (0, 0)
    int32_t zoom = 1;       // new_zoom; 0 is taken as 1
    double r = 1.0;         // res_factor; 0 or less is taken as 1

    Xform(ND_WIDGET w, const IH_IMAGE* image) {
        ND_POINT o{0, 0};
        ndtkit_sarea_map_points(w, &o, 1);
        ox = o.x;
        oy = o.y;
        zoom = image->new_zoom == 0 ? 1 : image->new_zoom;
        r = image->res_factor > 0 ? image->res_factor : 1.0;
    }
    // zoomed: trunc(f x v) for a value already divided by r; a reduction
    // divides by |zoom|, which equals the multiplication by 1 / |zoom| and
    // keeps exact quotients exact
    int64_t zoomed(double v) const {
        double z = zoom > 0 ? v * zoom : v / -(double)zoom;
        return clamp_double(std::trunc(z));
    }
    // len: trunc(f x trunc(L / r))
    int64_t len(int64_t L) const { return zoomed(std::trunc((double)L / r)); }
    int32_t x(int64_t v) const { return clamp_win(ox + len(v)); }
    int32_t y(int64_t v) const { return clamp_win(oy + len(v)); }
};

// refused: the common guard; traces why nothing is drawn.
bool refused(const char* fn, ND_WIDGET w, const IH_IMAGE* image) {
    if (w && image) return false;
    SLOG(fn, SLOG_EXIT, "wgt or image NULL");
    return true;
}

bool negative(const char* fn, std::initializer_list<int64_t> values) {
    for (int64_t v : values)
        if (v < 0) {
            SLOG(fn, SLOG_EXIT, "coordinate < 0");
            return true;
        }
    return false;
}

ND_FILL s_pen = nullptr; // the shared pen, kept for the run
int32_t s_pen_code = -1; // its width code; -1 before the first set-up

// The foreground codes last set on a few widgets, for the recorder.
struct FgCode {
    ND_WIDGET w;
    DRAW_COLOR code;
};
FgCode s_fg[8];
int s_fg_next = 0;

DRAW_COLOR fg_code(ND_WIDGET w) {
    for (const FgCode& f : s_fg)
        if (f.w && f.w == w) return f.code;
    return -1;
}

void set_fg_code(ND_WIDGET w, DRAW_COLOR code) {
    for (FgCode& f : s_fg)
        if (f.w == w) {
            f.code = code;
            return;
        }
    s_fg[s_fg_next] = {w, code};
    s_fg_next = (s_fg_next + 1) % 8;
}

// The held port and what its set-ups left on it (-2: not known).
struct Held {
    ND_WIDGET w = nullptr;
    int depth = 0;
    DRAW_COLOR fg = -2, bg = -2;
    bool pen_fill = false; // the port's fill is the shared pen
    int32_t font[3] = {-2, -2, -2};
};
Held s_held;

bool held(ND_WIDGET w) {
    return w && s_held.depth > 0 && s_held.w == w;
}

IH_DRAW_RECORDER s_recorder = nullptr;
void* s_recorder_context = nullptr;
int32_t s_depth = 0; // primitives under way

// Inside: marks the calls a primitive makes as its own (recorded deeper).
struct Inside {
    Inside() { ++s_depth; }
    ~Inside() { --s_depth; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};

// record: hands one call to the recorder, when there is one.
void record(IH_DRAW_OP op, ND_WIDGET w, std::initializer_list<int32_t> v,
            const char* text = nullptr, const ND_POINT* points = nullptr, const void* rec = nullptr,
            const void* cells = nullptr, double value = 0.0) {
    if (!s_recorder) return;
    IH_DRAW_CALL c{};
    c.op = op;
    c.widget = w;
    c.depth = s_depth;
    c.color = fg_code(w);
    for (int32_t x : v)
        if (c.nv < (int32_t)(sizeof c.v / sizeof c.v[0])) c.v[c.nv++] = x;
    c.value = value;
    c.text = text;
    c.points = points;
    c.record = rec;
    c.cells = cells;
    s_recorder(&c, s_recorder_context);
}

// ih_copy_gc: style, kind, colours and bits of one fill into another.
void ih_copy_gc(ND_FILL to, ND_FILL from) {
    ndvgm_pattern_set_style(to, ndvgm_pattern_get_style(from));
    ndvgm_pattern_set_kind(to, ndvgm_pattern_get_kind(from));
    ND_COLOR fg, bg;
    ndvgm_pattern_get_colors(from, &fg, &bg);
    ndvgm_pattern_set_colors(to, fg, bg);
    int bw, bh;
    ndvgm_pattern_get_bits(from, &bw, &bh);
    ndvgm_pattern_set_bits(to, bw, bh);
}

// Bracket: one drawing bracket around a figure of many primitives, so that
// their own brackets nest in it instead of opening the port each time.
struct Bracket {
    ND_WIDGET w;
    int open;
    explicit Bracket(ND_WIDGET widget) : w(widget), open(ndvgm_draw_begin(widget, nullptr)) {}
    ~Bracket() {
        if (open) ndvgm_draw_end(w);
    }
    Bracket(const Bracket&) = delete;
    Bracket& operator=(const Bracket&) = delete;
};

// line: one line in window coordinates inside its own bracket.
void line(ND_WIDGET w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_line(w, x1, y1, x2, y2);
    ndvgm_draw_end(w);
}

// centred_rect: the window rectangle of size wd x ht (image lengths)
// centred on the image point.
ND_RECT centred_rect(const Xform& t, int32_t cx, int32_t cy, int32_t wd, int32_t ht) {
    int32_t W = clamp_win(t.len(wd)), H = clamp_win(t.len(ht));
    int32_t X = t.x(cx), Y = t.y(cy);
    return {X - W / 2, Y - H / 2, W, H};
}

} // namespace

ND_COLOR ih_draw_color(DRAW_COLOR code) {
    switch (code) {
    case DRAW_RED:
        return ndvgm_color_red();
    case DRAW_YELLOW:
        return ndvgm_color_yellow();
    case DRAW_CYAN:
        return ndvgm_color_cyan();
    case DRAW_BLUE:
        return ndvgm_color_blue();
    case DRAW_VIOLET:
        return ndvgm_color_violet();
    case DRAW_GREEN:
        return ndvgm_color_green();
    case DRAW_GREY:
        return ndvgm_color_grey();
    case DRAW_LIGHT_GREY:
        return ndvgm_color_light_grey();
    case DRAW_WHITE:
        return ndvgm_color_white();
    case DRAW_BLACK:
        return ndvgm_color_black();
    case DRAW_NONE:
        return ndvgm_color_none();
    case DRAW_XOR:
        return ndvgm_color_xor();
    default:
        return ND_COLOR_NONE;
    }
}

void ih_ann_color_config(ND_WIDGET w, DRAW_COLOR fg, DRAW_COLOR bg, int32_t width,
                         int32_t line_style) {
    SLOG("ih_ann_color_config", SLOG_ENTRY, "wgt %p fg %d bg %d width %d style %d", (void*)w, fg,
         bg, width, line_style);
    if (!w) {
        SLOG("ih_ann_color_config", SLOG_EXIT, "wgt NULL, no draw");
        return;
    }
    const bool fg_code_ok = fg >= DRAW_RED && fg <= DRAW_XOR;
    const bool bg_code_ok = bg >= DRAW_RED && bg <= DRAW_XOR;
    const bool width_ok = width >= PEN_1 && width <= PEN_7;
    if (held(w)) {
        // while the port is held, a set-up that changes nothing is skipped
        DRAW_COLOR f = fg_code_ok ? fg : s_held.fg, b = bg_code_ok ? bg : s_held.bg;
        if (f != -2 && b != -2 && f == s_held.fg && b == s_held.bg && s_held.pen_fill &&
            (!width_ok || width == s_pen_code)) {
            SLOG("ih_ann_color_config", SLOG_EXIT, "unchanged");
            return;
        }
        s_held.fg = f;
        s_held.bg = b;
        s_held.pen_fill = true;
    }
    if (fg_code_ok) set_fg_code(w, fg);
    record(IH_OP_COLOR, w, {fg, bg, width, line_style});
    if (!s_pen) {
        s_pen = ndvgm_fill_pattern();
        ih_copy_gc(s_pen, ndvgm_fill_solid(0));
        ndvgm_pattern_set_bits(s_pen, 1, 1);
        s_pen_code = PEN_1;
    }
    ND_COLOR cur_fg, cur_bg;
    ndvgm_port_get_colors(w, &cur_fg, &cur_bg);
    ND_COLOR f = fg >= DRAW_RED && fg <= DRAW_XOR ? ih_draw_color(fg) : cur_fg;
    ND_COLOR b = bg >= DRAW_RED && bg <= DRAW_XOR ? ih_draw_color(bg) : cur_bg;
    ndvgm_port_set_colors(w, f, b);
    if (width_ok) {
        ndvgm_pattern_set_bits(s_pen, 2 * width + 1, 2 * width + 1);
        s_pen_code = width;
    }
    ndvgm_port_set_fill(w, s_pen);
    ndvgm_port_set_line_style(w, ndvgm_line_solid());
    SLOG("ih_ann_color_config", SLOG_EXIT, "fg %06x bg %06x", f, b);
}

ND_FONT ih_get_font(int32_t name, int32_t size, int32_t style) {
    static const char* const names[] = {"cour", "helv", "times"};
    static const char* const sizes[] = {"12", "24", "36", "48"};
    static const char* const styles[] = {"", "_bold", "_ital"};
    if (name < 0 || name > 2 || size < 0 || size > 3 || style < 0 || style > 2) {
        SLOG("ih_get_font", SLOG_DETAIL4, "no font for %d %d %d", name, size, style);
        return nullptr;
    }
    char font[40];
    std::snprintf(font, sizeof font, "ui_font_%s_%s%s", names[name], sizes[size], styles[style]);
    return ndres_font("ui_font", font);
}

void ih_ann_text_config(ND_WIDGET w, int32_t name, int32_t size, int32_t style) {
    SLOG("ih_ann_text_config", SLOG_ENTRY, "wgt %p font %d %d %d", (void*)w, name, size, style);
    if (!w) {
        SLOG("ih_ann_text_config", SLOG_EXIT, "wgt NULL, no draw");
        return;
    }
    if (held(w)) {
        // the same font again is skipped, unless the default fill it sets
        // would draw thinner lines than the pen in use
        bool same = s_held.font[0] == name && s_held.font[1] == size && s_held.font[2] == style;
        if (same && (!s_held.pen_fill || s_pen_code == PEN_1)) {
            SLOG("ih_ann_text_config", SLOG_EXIT, "unchanged");
            return;
        }
        s_held.font[0] = name;
        s_held.font[1] = size;
        s_held.font[2] = style;
        s_held.pen_fill = false;
    }
    record(IH_OP_FONT, w, {name, size, style});
    ndvgm_port_set_fill(w, ndvgm_fill_default());
    ndvgm_port_set_line_style(w, ndvgm_line_solid());
    ndvgm_port_set_font(w, ih_get_font(name, size, style));
}

int ih_draw_hold(ND_WIDGET w) {
    record(IH_OP_HOLD, w, {});
    if (!w || !ndvgm_draw_begin(w, nullptr)) {
        SLOG("ih_draw_hold", SLOG_EXIT, "wgt %p cannot be drawn on", (void*)w);
        return 0;
    }
    if (s_held.depth == 0) {
        s_held = Held{};
        s_held.w = w;
    }
    if (s_held.w == w) s_held.depth++;
    return 1;
}

void ih_draw_release(ND_WIDGET w) {
    record(IH_OP_RELEASE, w, {});
    if (!w) return;
    if (held(w) && --s_held.depth == 0) s_held = Held{};
    ndvgm_draw_end(w);
}

IH_DRAW_RECORDER ih_draw_set_recorder(IH_DRAW_RECORDER recorder, void* context) {
    IH_DRAW_RECORDER old = s_recorder;
    s_recorder = recorder;
    s_recorder_context = context;
    return old;
}

void ih_draw_line(ND_WIDGET w, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  const IH_IMAGE* image) {
    SLOG("ih_draw_line", SLOG_ENTRY, "(%d, %d) (%d, %d)", x1, y1, x2, y2);
    record(IH_OP_LINE, w, {x1, y1, x2, y2});
    if (refused("ih_draw_line", w, image) || negative("ih_draw_line", {x1, y1, x2, y2})) return;
    Xform t(w, image);
    line(w, t.x(x1), t.y(y1), t.x(x2), t.y(y2));
}

void ih_draw_box(ND_WIDGET w, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 const IH_IMAGE* image) {
    SLOG("ih_draw_box", SLOG_ENTRY, "(%d, %d) (%d, %d)", x1, y1, x2, y2);
    record(IH_OP_BOX, w, {x1, y1, x2, y2});
    if (refused("ih_draw_box", w, image) || negative("ih_draw_box", {x1, y1, x2, y2})) return;
    Xform t(w, image);
    int32_t X1 = t.x(x1), X2 = t.x(x2), Y1 = t.y(y1), Y2 = t.y(y2);
    ND_RECT r{std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1)};
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_rect(w, &r);
    ndvgm_draw_end(w);
}

void ih_draw_centred_box(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht,
                         const IH_IMAGE* image) {
    SLOG("ih_draw_centred_box", SLOG_ENTRY, "(%d, %d) %d x %d", cx, cy, wd, ht);
    record(IH_OP_CENTRED_BOX, w, {cx, cy, wd, ht});
    if (refused("ih_draw_centred_box", w, image) ||
        negative("ih_draw_centred_box", {cx, cy, wd, ht}))
        return;
    ND_RECT r = centred_rect(Xform(w, image), cx, cy, wd, ht);
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_rect(w, &r);
    ndvgm_draw_end(w);
}

void ih_draw_ellipse(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht,
                     const IH_IMAGE* image) {
    SLOG("ih_draw_ellipse", SLOG_ENTRY, "(%d, %d) %d x %d", cx, cy, wd, ht);
    record(IH_OP_ELLIPSE, w, {cx, cy, wd, ht});
    if (refused("ih_draw_ellipse", w, image) || negative("ih_draw_ellipse", {cx, cy, wd, ht}))
        return;
    ND_RECT r = centred_rect(Xform(w, image), cx, cy, wd, ht);
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_oval(w, &r);
    ndvgm_draw_end(w);
}

void ih_draw_arc(ND_WIDGET w, int32_t cx, int32_t cy, int32_t wd, int32_t ht, int32_t a1,
                 int32_t a2, const IH_IMAGE* image) {
    SLOG("ih_draw_arc", SLOG_ENTRY, "(%d, %d) %d x %d from %d to %d", cx, cy, wd, ht, a1, a2);
    record(IH_OP_ARC, w, {cx, cy, wd, ht, a1, a2});
    if (refused("ih_draw_arc", w, image) || negative("ih_draw_arc", {cx, cy, wd, ht, a1, a2}))
        return;
    ND_RECT r = centred_rect(Xform(w, image), cx, cy, wd, ht);
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_arc(w, &r, (double)a1, (double)a2);
    ndvgm_draw_end(w);
}

void ih_draw_cross(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image,
                   int upright) {
    SLOG("ih_draw_cross", SLOG_ENTRY, "(%d, %d) size %d upright %d", x, y, size, upright);
    record(IH_OP_CROSS, w, {x, y, size, upright});
    if (refused("ih_draw_cross", w, image) || negative("ih_draw_cross", {x, y, size})) return;
    Xform t(w, image);
    int64_t X = t.x(x), Y = t.y(y);
    int64_t A = upright ? t.len(size) : t.zoomed(std::trunc((double)size / t.r) * 0.7);
    if (!ndvgm_draw_begin(w, nullptr)) return;
    if (upright) {
        ndvgm_draw_line(w, clamp_win(X - A), clamp_win(Y), clamp_win(X + A), clamp_win(Y));
        ndvgm_draw_line(w, clamp_win(X), clamp_win(Y - A), clamp_win(X), clamp_win(Y + A));
    } else {
        ndvgm_draw_line(w, clamp_win(X - A), clamp_win(Y - A), clamp_win(X + A), clamp_win(Y + A));
        ndvgm_draw_line(w, clamp_win(X - A), clamp_win(Y + A), clamp_win(X + A), clamp_win(Y - A));
    }
    ndvgm_draw_end(w);
}

void ih_draw_tick(ND_WIDGET w, int32_t x, int32_t y, int32_t width, const IH_IMAGE* image,
                  int stem) {
    SLOG("ih_draw_tick", SLOG_ENTRY, "(%d, %d) width %d stem %d", x, y, width, stem);
    record(IH_OP_TICK, w, {x, y, width, stem});
    if (refused("ih_draw_tick", w, image) || negative("ih_draw_tick", {x, y, width})) return;
    Xform t(w, image);
    int64_t X = t.x(x), Y = t.y(y), h = t.len(width) / 2;
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_line(w, clamp_win(X - h), clamp_win(Y), clamp_win(X + h), clamp_win(Y));
    if (stem) ndvgm_draw_line(w, clamp_win(X), clamp_win(Y - h), clamp_win(X), clamp_win(Y + h));
    ndvgm_draw_end(w);
}

void ih_draw_xmark(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image) {
    SLOG("ih_draw_xmark", SLOG_ENTRY, "(%d, %d) size %d", x, y, size);
    record(IH_OP_XMARK, w, {x, y, size});
    if (refused("ih_draw_xmark", w, image) || negative("ih_draw_xmark", {x, y, size})) return;
    Xform t(w, image);
    int64_t X = t.x(x), Y = t.y(y), s = t.len(size / 2);
    line(w, clamp_win(X - s), clamp_win(Y - s), clamp_win(X + s), clamp_win(Y + s));
    line(w, clamp_win(X + s), clamp_win(Y - s), clamp_win(X - s), clamp_win(Y + s));
}

void ih_draw_poly(ND_WIDGET w, ND_POINT* points, int count, int closed, int filled,
                  const IH_IMAGE* image) {
    SLOG("ih_draw_poly", SLOG_ENTRY, "%d points closed %d filled %d", count, closed, filled);
    record(IH_OP_POLY, w, {count, closed, filled}, nullptr, count > 0 ? points : nullptr);
    if (refused("ih_draw_poly", w, image)) return;
    if (!points || count < 1) {
        SLOG("ih_draw_poly", SLOG_EXIT, "NULL input ptr");
        return;
    }
    Xform t(w, image);
    ND_POINT local[64];
    ND_POINT* q = local;
    if (count > 64) {
        q = (ND_POINT*)kx_alloc_msg((long)count * (long)sizeof(ND_POINT));
        if (!q) {
            kx_dbg("ih_draw_poly", "loc_points");
            return;
        }
    }
    for (int i = 0; i < count; i++) {
        // the caller's scratch copy becomes zoomed lengths, the list window points
        points[i].x = clamp_win(t.len(points[i].x));
        points[i].y = clamp_win(t.len(points[i].y));
        q[i] = {clamp_win(t.ox + points[i].x), clamp_win(t.oy + points[i].y)};
    }
    if (ndvgm_draw_begin(w, nullptr)) {
        ndvgm_draw_polygon(w, count, q, (closed ? 1 : 0) + (filled ? 6 : 0));
        ndvgm_draw_end(w);
    }
    if (q != local) kx_free(q);
}

void ih_text_size(ND_WIDGET w, const char* text, const IH_IMAGE* image, int32_t* width,
                  int32_t* height) {
    int32_t wd = 0, ht = 0;
    if (w && image && text) {
        ND_RECT box{0, 0, 0, 0}, out{0, 0, 0, 0};
        ndvgm_text_extent(w, &box, 1, text, &out);
        // window pixels back to image pixels: the zoom and the resolution
        // factor undone (the inverse of Xform)
        const int32_t zoom = image->new_zoom == 0 ? 1 : image->new_zoom;
        const double r = image->res_factor > 0 ? image->res_factor : 1.0;
        auto back = [&](int32_t v) {
            const double d = zoom > 0 ? (double)v / zoom : (double)v * -(double)zoom;
            return (int32_t)std::min<double>(std::ceil(d * r), INT32_MAX);
        };
        wd = back(std::max(out.w, 0));
        ht = back(std::max(out.h, 0));
    }
    if (width) *width = wd;
    if (height) *height = ht;
}

void ih_draw_text(ND_WIDGET w, int32_t x, int32_t y, const char* text, const IH_IMAGE* image,
                  int centred) {
    SLOG("ih_draw_text", SLOG_ENTRY, "(%d, %d) centred %d \"%s\"", x, y, centred,
         text ? text : "(null)");
    record(IH_OP_TEXT, w, {x, y, centred}, text);
    if (refused("ih_draw_text", w, image)) return;
    if (!text) {
        SLOG("ih_draw_text", SLOG_EXIT, "NULL input ptr");
        return;
    }
    if (negative("ih_draw_text", {x, y})) return;
    Xform t(w, image);
    int16_t m[ND_FONT_METRICS];
    ndvgm_font_metrics(ndvgm_port_font(w), m);
    int32_t a = m[0], d = m[1], c = m[6];
    int32_t X = t.x(x), Y = t.y(y);
    ND_RECT r = centred ? ND_RECT{X - c / 2, Y + (a + d) / 2, c, a + d} : ND_RECT{X, Y, c, a + d};
    if (!ndvgm_draw_begin(w, nullptr)) return;
    ndvgm_draw_text(w, &r, 1, text);
    ndvgm_draw_end(w);
}

void ih_draw_value_marker(ND_WIDGET w, int32_t x, int32_t y, int32_t size, const IH_IMAGE* image,
                          double value, int32_t decimals, int circle) {
    SLOG("ih_draw_value_marker", SLOG_ENTRY, "(%d, %d) size %d value %g decimals %d", x, y, size,
         value, decimals);
    record(IH_OP_VALUE_MARKER, w, {x, y, size, decimals, circle}, nullptr, nullptr, nullptr,
           nullptr, value);
    Inside inside;
    if (circle)
        ih_draw_ellipse(w, x, y, size, size, image);
    else
        ih_draw_xmark(w, x, y, size, image);
    // a precision read from a record is kept to what a label can show
    char label[64];
    std::snprintf(label, sizeof label, "%.*f", std::clamp<int32_t>(decimals, 0, 10), value);
    int64_t lx = (int64_t)x + size / 2 + 2;
    ih_draw_text(w, (int32_t)std::clamp<int64_t>(lx, INT32_MIN, INT32_MAX), y, label, image, 0);
}

// ---------------------------------------------------------------------------
// Grids

namespace {

struct Corners {
    int ul_x, ul_y, ur_x, ur_y, lr_x, lr_y, ll_x, ll_y;
};

Corners cell_corners(const BLOT_HDR* hdr, const BLOT_CELL* cells, int index) {
    Corners c{};
    bl_get_coords(hdr, cells, index, &c.ul_x, &c.ul_y, &c.ur_x, &c.ur_y, &c.lr_x, &c.lr_y, &c.ll_x,
                  &c.ll_y);
    return c;
}

void outline_cell(ND_WIDGET w, const Corners& c, const IH_IMAGE* image) {
    ih_draw_line(w, c.ul_x, c.ul_y, c.ur_x, c.ur_y, image);
    ih_draw_line(w, c.ur_x, c.ur_y, c.lr_x, c.lr_y, image);
    ih_draw_line(w, c.lr_x, c.lr_y, c.ll_x, c.ll_y, image);
    ih_draw_line(w, c.ll_x, c.ll_y, c.ul_x, c.ul_y, image);
}

// grid_label: the label of row or column index in mode (1 numbers, else
// letters).
void grid_label(int index, int mode, char out[16]) {
    if (mode == 1)
        std::snprintf(out, 16, "%ld", (long)index + 1);
    else
        kx_ltr(index, out);
}

constexpr uint32_t SKIP_CELL = CELL_ABSENT | CELL_MISSING;

int32_t to32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

} // namespace

void ih_draw_grid(const char* trace, ND_WIDGET w, const BLOT_HDR* hdr, const BLOT_CELL* cells,
                  DRAW_COLOR norm_color, const IH_IMAGE* image, int row_labels, int col_labels,
                  int strip) {
    const char* fn = trace ? trace : "ih_draw_grid";
    SLOG(fn, SLOG_ENTRY, "wgt %p hdr %p cells %p norm %d modes %d %d strip %d", (void*)w,
         (const void*)hdr, (const void*)cells, norm_color, row_labels, col_labels, strip);
    record(IH_OP_GRID, w, {norm_color, row_labels, col_labels, strip}, trace, nullptr, hdr, cells);
    Inside inside;
    if (!w || !hdr || !image) {
        SLOG(fn, SLOG_EXIT, "NULL input ptr");
        return;
    }
    if (hdr->uleft_x < 0 || hdr->uleft_y < 0 || hdr->uright_x < 0 || hdr->uright_y < 0 ||
        hdr->lright_x < 0 || hdr->lright_y < 0 || hdr->lleft_x < 0 || hdr->lleft_y < 0) {
        SLOG(fn, SLOG_EXIT, "neg coord");
        return;
    }
    const int rows = hdr->num_rows, cols = hdr->num_cols;
    // a header from a damaged file must neither divide by zero nor run off
    if (rows < 1 || cols < 1 || (int64_t)rows * cols > INT32_MAX) {
        SLOG(fn, SLOG_EXIT, "grid of %d x %d, no draw", rows, cols);
        return;
    }
    const int n = rows * cols;
    Bracket bracket(w);
    if (strip) {
        if (cells) {
            for (int i = 0; i < n; i++) {
                const BLOT_CELL& c = cells[i];
                if (c.flags & (CELL_DELETED | CELL_ABSENT | CELL_MISSING)) continue;
                Corners k{c.uleft_x,  c.uleft_y,  c.uright_x, c.uright_y,
                          c.lright_x, c.lright_y, c.lleft_x,  c.lleft_y};
                outline_cell(w, k, image);
            }
        }
        SLOG(fn, SLOG_EXIT, "strip of %d cells", n);
        return;
    }
    char label[16];
    if (cells) {
        for (int row = 0; row < rows; row++) {
            int first = row * cols, last = first + cols - 1;
            if (cells[first].flags & SKIP_CELL) continue;
            Corners a = cell_corners(hdr, cells, first), b = cell_corners(hdr, cells, last);
            if (row_labels) {
                // left of the grid, its right end 3 pixels off the grid's
                // side and its middle on the row's: clear of the column
                // labels above and of the row's cells, at every zoom
                grid_label(row, row_labels, label);
                int32_t tw = 0, th = 0;
                ih_text_size(w, label, image, &tw, &th);
                int32_t x = to32(std::max<int64_t>(0, (int64_t)std::min(a.ll_x, a.ul_x) - 3 - tw));
                int32_t y = to32(std::max<int64_t>(0, (int64_t)a.ul_y +
                                                          ((int64_t)a.ll_y - a.ul_y) / 2 - th / 2));
                ih_draw_text(w, x, y, label, image, 0);
            }
            ih_draw_line(w, a.ll_x, a.ll_y, b.lr_x, b.lr_y, image);
        }
        for (int col = 0; col < cols; col++) {
            int top = col, bottom = (rows - 1) * cols + col;
            if (cells[top].flags & SKIP_CELL) continue;
            Corners a = cell_corners(hdr, cells, top), b = cell_corners(hdr, cells, bottom);
            if (col_labels) {
                // above the grid, its bottom 3 pixels off the grid's top and
                // its middle on the column's
                grid_label(col, col_labels, label);
                int32_t tw = 0, th = 0;
                ih_text_size(w, label, image, &tw, &th);
                int32_t x = to32(std::max<int64_t>(0, (int64_t)a.ul_x +
                                                          ((int64_t)a.ur_x - a.ul_x) / 2 - tw / 2));
                int32_t y = to32(std::max<int64_t>(0, (int64_t)std::min(a.ur_y, a.ul_y) - 3 - th));
                ih_draw_text(w, x, y, label, image, 0);
            }
            ih_draw_line(w, a.ur_x, a.ur_y, b.lr_x, b.lr_y, image);
        }
    }
    ih_draw_line(w, hdr->uleft_x, hdr->uleft_y, hdr->uright_x, hdr->uright_y, image);
    ih_draw_line(w, hdr->uleft_x, hdr->uleft_y, hdr->lleft_x, hdr->lleft_y, image);

    if (norm_color != -1) {
        ih_ann_color_config(w, norm_color, -1, PEN_KEEP, 0);
        // an index outside the grid (a damaged file) outlines nothing
        auto inside = [n](int32_t i) { return i >= 0 && i < n; };
        if (hdr->sel_norm_idx != -1) {
            if (inside(hdr->sel_norm_idx))
                outline_cell(w, cell_corners(hdr, cells, hdr->sel_norm_idx), image);
        } else if (hdr->norm_row_idx != -1) {
            if (inside(hdr->norm_row_idx)) {
                int row = hdr->norm_row_idx / cols;
                for (int col = 0; col < cols; col++)
                    outline_cell(w, cell_corners(hdr, cells, row * cols + col), image);
            }
        } else if (hdr->norm_col_idx != -1) {
            if (inside(hdr->norm_col_idx)) {
                int col = hdr->norm_col_idx % cols;
                for (int row = 0; row < rows; row++)
                    outline_cell(w, cell_corners(hdr, cells, row * cols + col), image);
            }
        }
    }
    SLOG(fn, SLOG_EXIT, "grid of %d x %d", rows, cols);
}

// ---------------------------------------------------------------------------
// Lanes

void ih_draw_lane(ND_WIDGET w, const LANE* lane, const IH_IMAGE* image, int outline, int label,
                  int handles) {
    SLOG("ih_draw_lane", SLOG_ENTRY, "lane %p outline %d label %d handles %d", (const void*)lane,
         outline, label, handles);
    record(IH_OP_LANE, w, {outline, label, handles}, nullptr, nullptr, lane);
    Inside inside;
    if (!w || !lane || !image) {
        SLOG("ih_draw_lane", SLOG_EXIT, "NULL input ptr");
        return;
    }
    const int n = lane->num_center_points;
    const LN_POINT* P = lane->center_coords;
    if (n < 1 || !P) {
        SLOG("ih_draw_lane", SLOG_EXIT, "no centre points, no draw");
        return;
    }
    const int32_t L = lane->left_width, R = lane->right_width;
    auto at = to32;
    Bracket bracket(w);

    if (label) {
        char text[32];
        if (lane->lane_name[0])
            std::snprintf(text, sizeof text, "%.*s", (int)sizeof lane->lane_name, lane->lane_name);
        else
            std::snprintf(text, sizeof text, "%ld", (long)lane->lane_number);
        int32_t k = std::clamp<int64_t>(15 - 2 * (int64_t)image->new_zoom, 2, 30);
        ih_draw_text(w, at((int64_t)P[0].x - 3), at((int64_t)P[0].y - k), text, image, 0);
        ih_draw_text(w, at((int64_t)P[n - 1].x - 3), P[n - 1].y, text, image, 0);
    }
    int32_t s = handles ? std::clamp<int64_t>(6 - (int64_t)image->new_zoom, 2, 10) : 6;

    if (outline) {
        ND_POINT local[64];
        ND_POINT* q = local;
        if (2 * (int64_t)n > 64) {
            q = (ND_POINT*)kx_alloc_msg(2L * n * (long)sizeof(ND_POINT));
            if (!q) {
                kx_dbg("ih_draw_lane", "points");
                return;
            }
        }
        for (int i = 0; i < n; i++) {
            q[i] = {at((int64_t)P[i].x - L), P[i].y};
            q[2 * n - 1 - i] = {at((int64_t)P[i].x + R), P[i].y};
        }
        ih_draw_poly(w, q, 2 * n, 1, 1, image);
        if (q != local) kx_free(q);
        if (handles) {
            for (int i = 0; i + 1 < n; i++)
                ih_draw_line(w, P[i].x, P[i].y, P[i + 1].x, P[i + 1].y, image);
            for (int i = 0; i < n; i++) {
                ih_draw_centred_box(w, at((int64_t)P[i].x - L), P[i].y, s, s, image);
                ih_draw_centred_box(w, at((int64_t)P[i].x + R), P[i].y, s, s, image);
                ih_draw_centred_box(w, P[i].x, P[i].y, s, s, image);
            }
        }
    } else {
        for (int i = 0; i + 1 < n; i++)
            ih_draw_line(w, P[i].x, P[i].y, P[i + 1].x, P[i + 1].y, image);
        if (handles)
            for (int i = 0; i < n; i++)
                ih_draw_centred_box(w, P[i].x, P[i].y, s, s, image);
    }
    SLOG("ih_draw_lane", SLOG_EXIT, "%d points", n);
}
