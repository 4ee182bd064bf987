// nd_draw.cpp - colours, fills, fonts and drawing ports, with the two
// drawable widget classes (the plain canvas and the scrolled image area).
//
// A port draws into its widget's backing image (32-bit RGB), which the
// widget shows when Qt paints it. The program repaints the backing when the
// toolkit asks (109; for a scrolled area then 175 with the drawing-phase
// word at 1): after a resize, a scroll or a repaint request. Marks in the
// inverting colour are drawn with an exclusive-or raster operation and
// without antialiasing, so drawing one twice restores every pixel.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

// ---------------------------------------------------------------------------
// Colours

QColor nd_qcolor(ND_COLOR c) {
    // The two marker values hold no red, green or blue parts, so they come back as black. Callers
    // that must treat them differently test for them first, as pen() and nd_update_port do.
    if (c == ND_COLOR_NONE || c == ND_COLOR_XOR) return QColor(0, 0, 0);
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

ND_COLOR ndvgm_color_rgb(int r, int g, int b) {
    // Each part is limited before the shift, since an oversized one would spill into its
    // neighbour. For (300, -5, 16) the parts become 255, 0 and 16, which gives 0xFF0010.
    auto clamp = [](int v) { return (ND_COLOR)(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}
ND_COLOR ndvgm_color_red() {
    return 0xFF0000;
}
ND_COLOR ndvgm_color_yellow() {
    return 0xFFFF00;
}
ND_COLOR ndvgm_color_cyan() {
    return 0x00FFFF;
}
ND_COLOR ndvgm_color_blue() {
    return 0x0000FF;
}
ND_COLOR ndvgm_color_violet() {
    return 0xEE82EE;
}
ND_COLOR ndvgm_color_green() {
    return 0x00FF00;
}
ND_COLOR ndvgm_color_grey() {
    return 0x808080;
}
ND_COLOR ndvgm_color_light_grey() {
    return 0xC0C0C0;
}
ND_COLOR ndvgm_color_white() {
    return 0xFFFFFF;
}
ND_COLOR ndvgm_color_black() {
    return 0x000000;
}
ND_COLOR ndvgm_color_none() {
    return ND_COLOR_NONE;
}
ND_COLOR ndvgm_color_xor() {
    return ND_COLOR_XOR;
}

ND_COLOR ndvgm_color_by_index(int index) {
    // White and black each appear twice, at 1 and 2 and at 0 and 3, so a colour does not lead back
    // to one index. Index 5 gives red; -1 or 12 lies outside the list and gives black.
    static const ND_COLOR list[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x808080, 0xFF0000,
                                    0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xEE82EE, 0xC0C0C0};
    return index >= 0 && index < (int)(sizeof list / sizeof list[0]) ? list[index] : 0x000000;
}

// ---------------------------------------------------------------------------
// Fills and line styles

// The fill table. The two shared fills are added once and never freed.
static NdHandleTable<NdFill, ND_FILL>& fills() {
    // The table is allocated on first use and never destroyed, so a handle can still be looked up
    // while static objects are torn down at exit.
    static auto* table = new NdHandleTable<NdFill, ND_FILL>;
    return *table;
}

static NdFill* new_fill() {
    auto* f = new NdFill;
    f->self = fills().add(f);
    return f;
}

NdFill* nd_fill(ND_FILL h) {
    return fills().find(h);
}

// One fill is shared by all callers whatever they ask for, so a change made through its handle
// shows wherever that handle is used.
ND_FILL ndvgm_fill_solid(int which) {
    (void)which;
    static NdFill* solid = new_fill();
    return solid->self;
}

ND_FILL ndvgm_fill_default() {
    static NdFill* dflt = new_fill();
    return dflt->self;
}

// Each call adds a new fill that belongs to the caller, who gives it back with ndvgm_fill_free.
ND_FILL ndvgm_fill_pattern() {
    return new_fill()->self;
}
void ndvgm_fill_free(ND_FILL fill) {
    // The shared fills are held in function statics that are set only once; deleting one would
    // leave its static pointing at freed memory for the rest of the run.
    if (fill == ndvgm_fill_solid(0) || fill == ndvgm_fill_default()) return;
    delete fills().remove(fill);
}

void ndvgm_pattern_set_style(ND_FILL fill, int style) {
    if (NdFill* f = nd_fill(fill)) f->style = style;
}
void ndvgm_pattern_set_kind(ND_FILL fill, int kind) {
    if (NdFill* f = nd_fill(fill)) f->kind = kind;
}
void ndvgm_pattern_set_colors(ND_FILL fill, ND_COLOR fg, ND_COLOR bg) {
    if (NdFill* f = nd_fill(fill)) {
        f->fg = fg;
        f->bg = bg;
    }
}
// The width given here is also the outline width of a port that uses the fill (see
// ndvgm_port_pen_width), so both sizes are kept at 1 or more.
void ndvgm_pattern_set_bits(ND_FILL fill, int w, int h) {
    if (NdFill* f = nd_fill(fill)) {
        f->bits_w = w < 1 ? 1 : w;
        f->bits_h = h < 1 ? 1 : h;
    }
}
int ndvgm_pattern_get_style(ND_FILL fill) {
    NdFill* f = nd_fill(fill);
    return f ? f->style : 0;
}
int ndvgm_pattern_get_kind(ND_FILL fill) {
    NdFill* f = nd_fill(fill);
    return f ? f->kind : 0;
}
// Either output may be null. An unknown handle reads as black on white, so the caller's variables
// are set in every case.
void ndvgm_pattern_get_colors(ND_FILL fill, ND_COLOR* fg, ND_COLOR* bg) {
    NdFill* f = nd_fill(fill);
    if (fg) *fg = f ? f->fg : 0x000000;
    if (bg) *bg = f ? f->bg : 0xFFFFFF;
}
void ndvgm_pattern_get_bits(ND_FILL fill, int* w, int* h) {
    NdFill* f = nd_fill(fill);
    if (w) *w = f ? f->bits_w : 1;
    if (h) *h = f ? f->bits_h : 1;
}
int ndvgm_line_solid() {
    return ND_LINE_SOLID;
}
int ndvgm_line_dashed(int style) {
    // Solid and dotted pass through; any other number becomes dashed, so the result is one of the
    // three styles that pen() tells apart.
    return style == ND_LINE_SOLID || style == ND_LINE_DOTTED ? style : ND_LINE_DASHED;
}

// ---------------------------------------------------------------------------
// Fonts

// The font table: the default font (kept for the run), the resource file's
// fonts (freed when the resources are reopened) and the controls' own
// fonts (freed with their controls).
static NdHandleTable<NdFont, ND_FONT>& fonts() {
    static auto* table = new NdHandleTable<NdFont, ND_FONT>;
    return *table;
}

NdFont* nd_font_new() {
    auto* f = new NdFont;
    f->self = fonts().add(f);
    return f;
}

void nd_font_free(NdFont* font) {
    if (!font) return;
    // The handle leaves the table before the record is deleted, so no later lookup can reach freed
    // memory. Ports that still hold the handle then draw in the default font through
    // nd_font_or_default.
    fonts().remove(font->self);
    delete font;
}

NdFont* nd_font(ND_FONT h) {
    return fonts().find(h);
}

static NdFont* default_font() {
    // Built by the first caller and kept in a static, so the handle from ndvgm_font_default stays
    // the same for the whole run.
    static NdFont* f = [] {
        NdFont* d = nd_font_new();
        d->font = QFont(QStringLiteral("DejaVu Sans"), 10);
        return d;
    }();
    return f;
}

NdFont* nd_font_or_default(ND_FONT h) {
    NdFont* f = nd_font(h);
    return f ? f : default_font();
}

ND_FONT ndvgm_font_default() {
    return default_font()->self;
}

void ndvgm_font_metrics(ND_FONT font, int16_t out[ND_FONT_METRICS]) {
    QFontMetrics m(nd_font_or_default(font)->font);
    out[0] = (int16_t)m.ascent();
    out[1] = (int16_t)m.descent();
    out[2] = (int16_t)m.leading();
    out[3] = (int16_t)m.height();
    out[4] = (int16_t)m.maxWidth();
    out[5] = (int16_t)m.averageCharWidth();
    out[6] = (int16_t)m.horizontalAdvance(QLatin1Char('M'));
    out[7] = 0;
}

void ndvgm_font_set_name(ND_FONT font, const char* face) {
    // This uses the plain lookup, not nd_font_or_default: with the fallback, an unknown handle
    // would rename the default font for everyone.
    NdFont* f = nd_font(font);
    if (f && face) f->font.setFamily(QString::fromUtf8(face));
}

void ndvgm_font_char_size(ND_FONT font, int* width, int* height) {
    QFontMetrics m(nd_font_or_default(font)->font);
    if (width) *width = m.averageCharWidth();
    if (height) *height = m.height();
}

void ndvgm_font_char_size(ND_FONT font, uint32_t ch, int* upper, int* lower, int* advance) {
    QFontMetrics m(nd_font_or_default(font)->font);
    // Values past the last Unicode code point, 0x10FFFF, cannot be turned into a string and are
    // measured as a question mark.
    char32_t c = ch <= 0x10FFFF ? (char32_t)ch : U'?';
    QString s = QString::fromUcs4(&c, 1);
    // the ink of the character around the baseline; a blank has none
    QRect ink = m.tightBoundingRect(s);
    // The baseline is at y = 0 and rows above it are negative. Ink from row -7 to row 1 gives
    // upper 7 and lower 2. Ink that stays above the baseline, such as a hyphen's, gives lower 0
    // because of the limit at zero.
    if (upper) *upper = ink.isEmpty() ? 0 : std::max(0, -ink.top());
    if (lower) *lower = ink.isEmpty() ? 0 : std::max(0, ink.bottom() + 1);
    if (advance) *advance = m.horizontalAdvance(s);
}

// ---------------------------------------------------------------------------
// Drawable widgets

namespace {

// The Qt side of a drawable widget keeps its record's handle: Qt may still
// paint or resize it after the record is gone.
class NdCanvas : public QWidget {
  public:
    NdCanvas(ND_WIDGET w, QWidget* parent) : QWidget(parent), nd(w) {
        // Qt need not erase the widget before a paint, because the backing image is as large as
        // the widget and covers every pixel. Erasing first would only add flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    ND_WIDGET nd;

  protected:
    void paintEvent(QPaintEvent*) override { nd_paint_port(nd, this); }
    void resizeEvent(QResizeEvent*) override {
        if (NdWidget* w = nd_widget(nd)) {
            // The mark is set before the message goes out, so a handler that calls
            // ndvgm_scroll_sync gets its repaint at once. The record is not touched after the
            // delivery, which may destroy it.
            w->needs_paint = true;
            nd_deliver(nd, NDMSG_RESIZED);
        }
    }
};

// A scrolled area draws on its viewport, a child widget of the scroll area, so the paint
// attributes and the mouse tracking are set there and not on the area itself.
class NdSarea : public QAbstractScrollArea {
  public:
    NdSarea(ND_WIDGET w, QWidget* parent) : QAbstractScrollArea(parent), nd(w) {
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        horizontalScrollBar()->setSingleStep(16);
        verticalScrollBar()->setSingleStep(16);
        // a view may skip its painting while a thumb is dragged: once the
        // thumb is let go the view is painted again
        for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
            QObject::connect(bar, &QScrollBar::sliderReleased, this, [this] { nd_invalidate(nd); });
    }
    ND_WIDGET nd;

    // the scroll bars' ranges follow the extent and the visible size
    void update_bars() {
        NdWidget* w = nd_widget(nd);
        if (!w) return;
        // Copied out of the record, which may be gone after the first range change. With x = 0, w
        // = 1000 and a view 300 wide the bar runs from 0 to 700; an extent smaller than the view
        // gives an empty range, and nothing scrolls.
        ND_RECT e = w->extent;
        QSize v = viewport()->size();
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* s = verticalScrollBar();
        h->setPageStep(std::max(1, v.width()));
        s->setPageStep(std::max(1, v.height()));
        // a range change may scroll, and the scroll's callback may destroy the area
        h->setRange(e.x, std::max(e.x, e.x + e.w - v.width()));
        s->setRange(e.y, std::max(e.y, e.y + e.h - v.height()));
    }

  protected:
    void paintEvent(QPaintEvent*) override { nd_paint_port(nd, viewport()); }
    void scrollContentsBy(int, int) override {
        if (!nd_widget(nd)) return;
        // No pixels are shifted: the whole view is marked stale and drawn again at the new
        // position. Marking comes before the message so that a handler can force the paint with
        // ndvgm_scroll_sync.
        nd_invalidate(nd);
        nd_deliver(nd, NDMSG_SAREA_SCROLLED);
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        if (!nd_widget(nd)) return;
        update_bars();
        // Looked up again because update_bars can scroll, and the program's answer to that scroll
        // may have destroyed the widget.
        NdWidget* w = nd_widget(nd);
        if (!w) return;
        w->needs_paint = true;
        nd_deliver(nd, NDMSG_RESIZED);
    }
};

} // namespace

QWidget* nd_make_canvas(NdWidget* w, QWidget* parent) {
    return new NdCanvas(w->self, parent);
}

QWidget* nd_make_sarea(NdWidget* w, QWidget* parent) {
    auto* s = new NdSarea(w->self, parent);
    nd_attach(s->viewport(), w);
    return s;
}

void nd_sarea_update_bars(NdWidget* w) {
    if (!w || w->dead) return;
    // The cast yields null for a widget of another class or one whose Qt side is gone, and the
    // call then does nothing.
    if (auto* s = dynamic_cast<NdSarea*>(w->qw.data())) s->update_bars();
}

// Gives the Qt widget that a port's picture is shown on. Null means that the record is missing,
// dead or not drawable, and callers such as ndvgm_draw_begin use it as that test.
QWidget* nd_port_widget(NdWidget* w) {
    if (!w || w->dead || !w->qw) return nullptr;
    if (w->cls == ND_CLASS_SAREA)
        return static_cast<QAbstractScrollArea*>(w->qw.data())->viewport();
    if (w->cls == ND_CLASS_CANVAS || w->cls == ND_CLASS_CHART) return w->qw;
    return nullptr;
}

QImage& nd_port_image(NdWidget* w) {
    // a print's picture has the document's size, not the port widget's
    if (w->print_pass) return w->backing;
    QWidget* q = nd_port_widget(w);
    QSize size = q ? q->size() : QSize(1, 1);
    // An image with no width or height is a null image, which a painter cannot open, so the
    // backing is at least 1 x 1 even for a collapsed widget.
    if (size.width() < 1) size.setWidth(1);
    if (size.height() < 1) size.setHeight(1);
    if (w->backing.size() != size) {
        QImage old = w->backing;
        w->backing = QImage(size, QImage::Format_RGB32);
        w->backing.fill(Qt::white);
        // A new backing starts out white with the old picture lost, so the program must be asked
        // to draw it again.
        w->needs_paint = true;
    }
    return w->backing;
}

void nd_invalidate(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w) return;
    w->needs_paint = true;
    // Only schedules a paint event. Several calls before Qt gets to it lead to one repaint;
    // ndvgm_scroll_sync is the way to paint without waiting.
    if (QWidget* q = nd_port_widget(w)) q->update();
}

void ndvgm_scroll_sync(ND_WIDGET view) {
    NdWidget* w = nd_widget(view);
    if (!w || !w->needs_paint) return;
    if (QWidget* q = nd_port_widget(w)) q->repaint();
}

void nd_update_port(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || !w->needs_paint) return;
    QImage& img = nd_port_image(w);
    // Cleared after nd_port_image, which may set it for a new size, and before the program draws,
    // so that an nd_invalidate made during the drawing is kept for the next paint.
    w->needs_paint = false;
    w->texts_drawn.clear();
    img.fill(w->bg == ND_COLOR_NONE || w->bg == ND_COLOR_XOR ? QColor(Qt::white)
                                                             : nd_qcolor(w->bg));
    nd_deliver(h, NDMSG_PAINT);
    // Each delivery may destroy the widget, so the record is looked up again after each one. The
    // phase is 1 only while the second message is handled.
    if (w->cls == ND_CLASS_SAREA && (w = nd_widget(h))) {
        w->phase = 1;
        nd_deliver(h, NDMSG_SAREA_PAINTED);
        if ((w = nd_widget(h))) w->phase = 0;
    }
}

void nd_paint_port(ND_WIDGET h, QWidget* on) {
    NdWidget* w = nd_widget(h);
    // the backing holds a print's picture until the print is over
    if (!w || w->print_pass) return;
    nd_update_port(h);
    // the callbacks may have destroyed the widget
    if (!(w = nd_widget(h))) return;
    QPainter p(on);
    // Only the backing is copied here. When needs_paint is clear, as after a window is uncovered,
    // the picture is shown again without calling the program.
    p.drawImage(0, 0, w->backing);
}

// ---------------------------------------------------------------------------
// Ports

int ndvgm_draw_begin(ND_WIDGET handle, const ND_RECT* clip) {
    NdWidget* port = nd_widget(handle);
    if (port && port->painter_borrowed) {
        // an owner-drawn item: Qt's item painter is open for the whole delivery
        port->draw_depth++;
    } else if (!nd_port_widget(port)) {
        return 0;
    } else if (port->draw_depth++ == 0) {
        QImage& img = nd_port_image(port);
        port->painter = new QPainter(&img);
        port->painter->setRenderHint(QPainter::Antialiasing, false);
        port->painter->setRenderHint(QPainter::TextAntialiasing, false);
        if (port->print_pass && port->print_scale != 1.0)
            port->painter->scale(port->print_scale, port->print_scale);
    }
    // The clip is not stacked. An inner begin replaces the outer one's clip, or switches clipping
    // off when given none, and the matching end does not bring the old clip back.
    if (clip)
        port->painter->setClipRect(QRect(clip->x, clip->y, clip->w, clip->h));
    else
        port->painter->setClipping(false);
    return 1;
}

void ndvgm_draw_end(ND_WIDGET handle) {
    NdWidget* port = nd_widget(handle);
    if (!port || port->draw_depth <= 0) return;
    // Only the outermost end closes the painter. The update that follows copies the finished
    // backing to the screen; it does not set needs_paint, so drawing outside a repaint does not
    // cause the program to be asked for another.
    if (--port->draw_depth == 0 && !port->painter_borrowed) {
        delete port->painter;
        port->painter = nullptr;
        if (QWidget* q = nd_port_widget(port)) q->update();
    }
}

void ndvgm_port_set_colors(ND_WIDGET handle, ND_COLOR fg, ND_COLOR bg) {
    NdWidget* port = nd_widget(handle);
    if (!port) return;
    // Only stored: pen() reads the port afresh for each figure, so colours, fill and line style
    // may be changed at any time, inside or outside a bracket. The background also fills the
    // backing at the next repaint.
    port->fg = fg;
    port->bg = bg;
}

void ndvgm_port_get_colors(ND_WIDGET handle, ND_COLOR* fg, ND_COLOR* bg) {
    NdWidget* port = nd_widget(handle);
    if (fg) *fg = port ? port->fg : 0;
    if (bg) *bg = port ? port->bg : ND_COLOR_NONE;
}

void ndvgm_port_set_fill(ND_WIDGET handle, ND_FILL fill) {
    if (NdWidget* port = nd_widget(handle)) port->fill = fill;
}
void ndvgm_port_set_line_style(ND_WIDGET handle, int style) {
    if (NdWidget* port = nd_widget(handle)) port->line_style = style;
}
void ndvgm_port_set_font(ND_WIDGET handle, ND_FONT font) {
    if (NdWidget* port = nd_widget(handle)) port->font = font;
}
ND_FONT ndvgm_port_font(ND_WIDGET handle) {
    NdWidget* port = nd_widget(handle);
    // Gives the font that text will really be drawn in, so an unset or freed font, or a missing
    // port, yields the default font's handle.
    return (port ? nd_font_or_default(port->font) : default_font())->self;
}
int ndvgm_port_pen_width(ND_WIDGET handle) {
    NdWidget* port = nd_widget(handle);
    NdFill* fill = port ? nd_fill(port->fill) : nullptr;
    return fill ? fill->bits_w : 1;
}

// pen: sets the painter up for an outline in the port's foreground; the
// port, or null when there is nothing to draw (no bracket open, or the
// foreground is no colour).
static NdWidget* pen(ND_WIDGET handle) {
    NdWidget* port = nd_widget(handle);
    if (!port || !port->painter || port->fg == ND_COLOR_NONE) return nullptr;
    QPainter* p = port->painter;
    bool x = port->fg == ND_COLOR_XOR;
    p->setCompositionMode(x ? QPainter::RasterOp_SourceXorDestination
                            : QPainter::CompositionMode_SourceOver);
    // White has all colour bits set, so the exclusive-or inverts each pixel: 0xC0C0C0 becomes
    // 0x3F3F3F, and a second pass brings 0xC0C0C0 back.
    QPen pn(x ? QColor(Qt::white) : nd_qcolor(port->fg));
    int width = ndvgm_port_pen_width(handle);
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale. A wider pen grows with the
    // painter's scale during a print.
    pn.setWidth(width > 1 ? width : 0);
    pn.setStyle(port->line_style == ND_LINE_DASHED   ? Qt::DashLine
                : port->line_style == ND_LINE_DOTTED ? Qt::DotLine
                                                     : Qt::SolidLine);
    pn.setCapStyle(Qt::SquareCap);
    pn.setJoinStyle(Qt::MiterJoin);
    p->setPen(pn);
    p->setBrush(Qt::NoBrush);
    return port;
}

void ndvgm_draw_line(ND_WIDGET handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (NdWidget* port = pen(handle)) port->painter->drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void ndvgm_draw_rect(ND_WIDGET handle, const ND_RECT* r) {
    NdWidget* port = r ? pen(handle) : nullptr;
    if (!port) return;
    // a w x h outline covers w x h pixels, as the system's boxes expect
    port->painter->drawRect(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)));
}

void ndvgm_fill_rect(ND_WIDGET handle, const ND_RECT* r) {
    NdWidget* port = r ? pen(handle) : nullptr;
    if (!port) return;
    // pen() is called for its checks and its composition mode, which fillRect obeys; the colour is
    // passed here. No pen takes part, so the rectangle keeps its full w x h, without the 1 that
    // the outlines take off.
    QColor c = port->fg == ND_COLOR_XOR ? QColor(Qt::white) : nd_qcolor(port->fg);
    port->painter->fillRect(QRect(r->x, r->y, r->w, r->h), c);
}

void ndvgm_draw_oval(ND_WIDGET handle, const ND_RECT* r) {
    NdWidget* port = r ? pen(handle) : nullptr;
    if (!port) return;
    port->painter->drawEllipse(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)));
}

void ndvgm_draw_arc(ND_WIDGET handle, const ND_RECT* r, double a1, double a2) {
    NdWidget* port = r ? pen(handle) : nullptr;
    if (!port) return;
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, and takes a
    // span in place of an end angle. From 90 to 180 degrees gives start 1440 and span 1440; a2
    // below a1 runs clockwise.
    int start = (int)std::lround(a1 * 16), span = (int)std::lround((a2 - a1) * 16);
    port->painter->drawArc(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)), start,
                           span);
}

void ndvgm_draw_polygon(ND_WIDGET handle, int count, const ND_POINT* points, int mode) {
    NdWidget* port = count >= 1 && points ? pen(handle) : nullptr;
    if (!port) return;
    QPolygon poly(count);
    for (int i = 0; i < count; i++)
        poly.setPoint(i, points[i].x, points[i].y);
    QPainter* p = port->painter;
    // Exactly 4 is an open line through the points. It must be tested first, because 4 also
    // matches the mask 6 below and would be filled.
    if (mode == 4) {
        p->drawPolyline(poly);
        return;
    }
    // Modes 2, 3, 5, 6 and 7 fill when there is a background. Without one they fall through to the
    // closed outline, as mode 1 does; mode 0 stays open.
    if ((mode == 5 || (mode & 6)) && port->bg != ND_COLOR_NONE) {
        // the inside takes the background colour, the outline the foreground
        if (port->bg == ND_COLOR_XOR) {
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->setBrush(QColor(Qt::white));
        } else {
            p->setBrush(nd_qcolor(port->bg));
        }
        p->setPen(Qt::NoPen);
        p->drawPolygon(poly);
        p->setBrush(Qt::NoBrush);
        // Called again to restore the foreground pen and composition mode that the fill replaced,
        // so that the outline goes over the filled inside.
        pen(handle);
        p->drawPolygon(poly);
    } else if (mode & 7) {
        p->drawPolygon(poly);
    } else {
        p->drawPolyline(poly);
    }
}

void ndvgm_draw_text(ND_WIDGET handle, const ND_RECT* r, int flags, const char* text) {
    NdWidget* port = r && text ? pen(handle) : nullptr;
    if (!port) return;
    QPainter* p = port->painter;
    p->setFont(nd_font_or_default(port->font)->font);
    // Bit 4 wins over bit 2, and with neither the text starts at the left. Flags 68 (64 + 4)
    // centre it both ways.
    int align = (flags & 4) ? Qt::AlignHCenter : (flags & 2) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & 64) ? Qt::AlignVCenter : Qt::AlignTop;
    // QRectF, so that an empty rectangle aligns the text on its point
    p->drawText(QRectF(r->x, r->y, r->w, r->h), align | Qt::TextDontClip, QString::fromUtf8(text));
    // Kept only for the test driver. nd_update_port empties the list before each repaint, so it
    // describes the current picture and does not grow from one repaint to the next.
    if (ndtest_enabled()) port->texts_drawn.push_back({text, r->x, r->y, flags});
}

int ndvgm_canvas_default(ND_WIDGET canvas, int message) {
    nd_mark_passed(canvas, message);
    return 0;
}

void ndvgm_text_extent(ND_WIDGET handle, const ND_RECT* box, int flags, const char* text,
                       ND_RECT* out) {
    if (!out) return;
    *out = ND_RECT{box ? box->x : 0, box ? box->y : 0, 0, 0};
    if (!box || !text) return;
    NdWidget* port = nd_widget(handle);
    // Works without an open bracket, because the measure comes from the font alone; a missing port
    // is measured in the default font.
    QFontMetrics m(nd_font_or_default(port ? port->font : nullptr)->font);
    // the alignment ndvgm_draw_text gives the same flags
    int align = (flags & 4) ? Qt::AlignHCenter : (flags & 2) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & 64) ? Qt::AlignVCenter : Qt::AlignTop;
    QRect r = m.boundingRect(QRect(box->x, box->y, box->w, box->h), align | Qt::TextDontClip,
                             QString::fromUtf8(text));
    *out = ND_RECT{r.x(), r.y(), r.width(), r.height()};
}

void ndvgm_port_clear(ND_WIDGET handle) {
    NdWidget* port = nd_widget(handle);
    if (!port || !port->painter) return;
    QColor c = port->bg == ND_COLOR_NONE || port->bg == ND_COLOR_XOR ? QColor(Qt::white)
                                                                     : nd_qcolor(port->bg);
    // Source mode overwrites the pixels, where an inverting mode left by an earlier mark would mix
    // with them. It is set before save(), so it outlasts restore(); the next pen() call chooses
    // its own mode.
    port->painter->setCompositionMode(QPainter::CompositionMode_Source);
    // the whole backing, whatever scale a print draws at
    port->painter->save();
    // The backing's size is in pixels, so the print scale is taken off first; at scale 2 the
    // rectangle would otherwise be twice too large. The scale is back for later drawing after
    // restore().
    port->painter->resetTransform();
    port->painter->fillRect(QRect(QPoint(0, 0), port->backing.size()), c);
    port->painter->restore();
}

ND_COLOR ndvgm_port_pixel(ND_WIDGET handle, int32_t x, int32_t y) {
    NdWidget* port = nd_widget(handle);
    if (!nd_port_widget(port)) return ND_COLOR_NONE;
    QImage& img = nd_port_image(port);
    // A point outside the image gives ND_COLOR_NONE, not black, so the caller can tell it from a
    // drawn pixel. Inside, the mask drops the top byte, which is always 0xFF in this image format.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return ND_COLOR_NONE;
    return (ND_COLOR)(img.pixel(x, y) & 0xFFFFFF);
}
