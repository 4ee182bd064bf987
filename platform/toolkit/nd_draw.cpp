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
    if (c == ND_COLOR_NONE || c == ND_COLOR_XOR) return QColor(0, 0, 0);
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

ND_COLOR ndvgm_color_rgb(int r, int g, int b) {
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
    static const ND_COLOR list[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x808080, 0xFF0000,
                                    0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xEE82EE, 0xC0C0C0};
    return index >= 0 && index < (int)(sizeof list / sizeof list[0]) ? list[index] : 0x000000;
}

// ---------------------------------------------------------------------------
// Fills and line styles

ND_FILL ndvgm_fill_solid(int which) {
    (void)which;
    static NdFill solid;
    return &solid;
}

ND_FILL ndvgm_fill_default() {
    static NdFill dflt;
    return &dflt;
}

ND_FILL ndvgm_fill_pattern() {
    return new NdFill;
}
void ndvgm_fill_free(ND_FILL fill) {
    if (fill != ndvgm_fill_solid(0) && fill != ndvgm_fill_default()) delete fill;
}

void ndvgm_pattern_set_style(ND_FILL f, int style) {
    if (f) f->style = style;
}
void ndvgm_pattern_set_kind(ND_FILL f, int kind) {
    if (f) f->kind = kind;
}
void ndvgm_pattern_set_colors(ND_FILL f, ND_COLOR fg, ND_COLOR bg) {
    if (f) {
        f->fg = fg;
        f->bg = bg;
    }
}
void ndvgm_pattern_set_bits(ND_FILL f, int w, int h) {
    if (f) {
        f->bits_w = w < 1 ? 1 : w;
        f->bits_h = h < 1 ? 1 : h;
    }
}
int ndvgm_pattern_get_style(ND_FILL f) {
    return f ? f->style : 0;
}
int ndvgm_pattern_get_kind(ND_FILL f) {
    return f ? f->kind : 0;
}
void ndvgm_pattern_get_colors(ND_FILL f, ND_COLOR* fg, ND_COLOR* bg) {
    if (fg) *fg = f ? f->fg : 0x000000;
    if (bg) *bg = f ? f->bg : 0xFFFFFF;
}
void ndvgm_pattern_get_bits(ND_FILL f, int* w, int* h) {
    if (w) *w = f ? f->bits_w : 1;
    if (h) *h = f ? f->bits_h : 1;
}
int ndvgm_line_solid() {
    return ND_LINE_SOLID;
}
int ndvgm_line_dashed() {
    return ND_LINE_DASHED;
}

// ---------------------------------------------------------------------------
// Fonts

ND_FONT ndvgm_font_default() {
    static NdFont* f = nullptr;
    if (!f) {
        f = new NdFont;
        f->font = QFont(QStringLiteral("DejaVu Sans"), 10);
    }
    return f;
}

void ndvgm_font_metrics(ND_FONT font, int16_t out[ND_FONT_METRICS]) {
    QFontMetrics m((font ? font : ndvgm_font_default())->font);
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
    if (font && face) font->font.setFamily(QString::fromUtf8(face));
}

void ndvgm_font_char_size(ND_FONT font, int* width, int* height) {
    QFontMetrics m((font ? font : ndvgm_font_default())->font);
    if (width) *width = m.averageCharWidth();
    if (height) *height = m.height();
}

void ndvgm_font_char_size(ND_FONT font, uint32_t ch, int* upper, int* lower, int* advance) {
    QFontMetrics m((font ? font : ndvgm_font_default())->font);
    char32_t c = ch <= 0x10FFFF ? (char32_t)ch : U'?';
    QString s = QString::fromUcs4(&c, 1);
    // the ink of the character around the baseline; a blank has none
    QRect ink = m.tightBoundingRect(s);
    if (upper) *upper = ink.isEmpty() ? 0 : std::max(0, -ink.top());
    if (lower) *lower = ink.isEmpty() ? 0 : std::max(0, ink.bottom() + 1);
    if (advance) *advance = m.horizontalAdvance(s);
}

// ---------------------------------------------------------------------------
// Drawable widgets

namespace {

class NdCanvas : public QWidget {
  public:
    NdCanvas(NdWidget* w, QWidget* parent) : QWidget(parent), nd(w) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    NdWidget* nd;

  protected:
    void paintEvent(QPaintEvent*) override { nd_paint_port(nd, this); }
    void resizeEvent(QResizeEvent*) override {
        if (nd_live(nd)) {
            nd->needs_paint = true;
            nd_deliver(nd, NDMSG_RESIZED);
        }
    }
};

class NdSarea : public QAbstractScrollArea {
  public:
    NdSarea(NdWidget* w, QWidget* parent) : QAbstractScrollArea(parent), nd(w) {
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
    NdWidget* nd;

    // the scroll bars' ranges follow the extent and the visible size
    void update_bars() {
        QSize v = viewport()->size();
        QScrollBar* h = horizontalScrollBar();
        QScrollBar* s = verticalScrollBar();
        h->setPageStep(std::max(1, v.width()));
        s->setPageStep(std::max(1, v.height()));
        h->setRange(nd->extent.x, std::max(nd->extent.x, nd->extent.x + nd->extent.w - v.width()));
        s->setRange(nd->extent.y, std::max(nd->extent.y, nd->extent.y + nd->extent.h - v.height()));
    }

  protected:
    void paintEvent(QPaintEvent*) override { nd_paint_port(nd, viewport()); }
    void scrollContentsBy(int, int) override {
        if (!nd_live(nd)) return;
        nd_invalidate(nd);
        nd_deliver(nd, NDMSG_SAREA_SCROLLED);
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        if (!nd_live(nd)) return;
        update_bars();
        nd->needs_paint = true;
        nd_deliver(nd, NDMSG_RESIZED);
    }
};

} // namespace

QWidget* nd_make_canvas(NdWidget* w, QWidget* parent) {
    return new NdCanvas(w, parent);
}

QWidget* nd_make_sarea(NdWidget* w, QWidget* parent) {
    auto* s = new NdSarea(w, parent);
    nd_attach(s->viewport(), w);
    return s;
}

void nd_sarea_update_bars(NdWidget* w) {
    if (!nd_live(w)) return;
    if (auto* s = dynamic_cast<NdSarea*>(w->qw.data())) s->update_bars();
}

QWidget* nd_port_widget(NdWidget* w) {
    if (!nd_live(w) || !w->qw) return nullptr;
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
    if (size.width() < 1) size.setWidth(1);
    if (size.height() < 1) size.setHeight(1);
    if (w->backing.size() != size) {
        QImage old = w->backing;
        w->backing = QImage(size, QImage::Format_RGB32);
        w->backing.fill(Qt::white);
        w->needs_paint = true;
    }
    return w->backing;
}

void nd_invalidate(NdWidget* w) {
    if (!nd_live(w)) return;
    w->needs_paint = true;
    if (QWidget* q = nd_port_widget(w)) q->update();
}

void ndvgm_scroll_sync(ND_WIDGET view) {
    if (!nd_live(view) || !view->needs_paint) return;
    if (QWidget* q = nd_port_widget(view)) q->repaint();
}

void nd_update_port(NdWidget* w) {
    if (!nd_live(w) || !w->needs_paint) return;
    QImage& img = nd_port_image(w);
    w->needs_paint = false;
    img.fill(w->bg == ND_COLOR_NONE || w->bg == ND_COLOR_XOR ? QColor(Qt::white)
                                                             : nd_qcolor(w->bg));
    nd_deliver(w, NDMSG_PAINT);
    if (w->cls == ND_CLASS_SAREA && nd_live(w)) {
        w->phase = 1;
        nd_deliver(w, NDMSG_SAREA_PAINTED);
        w->phase = 0;
    }
}

void nd_paint_port(NdWidget* w, QWidget* on) {
    // the backing holds a print's picture until the print is over
    if (!nd_live(w) || w->print_pass) return;
    nd_update_port(w);
    if (!nd_live(w)) return;
    QPainter p(on);
    p.drawImage(0, 0, w->backing);
}

// ---------------------------------------------------------------------------
// Ports

int ndvgm_draw_begin(ND_WIDGET port, const ND_RECT* clip) {
    if (nd_live(port) && port->painter_borrowed) {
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
    if (clip)
        port->painter->setClipRect(QRect(clip->x, clip->y, clip->w, clip->h));
    else
        port->painter->setClipping(false);
    return 1;
}

void ndvgm_draw_end(ND_WIDGET port) {
    if (!nd_live(port) || port->draw_depth <= 0) return;
    if (--port->draw_depth == 0 && !port->painter_borrowed) {
        delete port->painter;
        port->painter = nullptr;
        if (QWidget* q = nd_port_widget(port)) q->update();
    }
}

void ndvgm_port_set_colors(ND_WIDGET port, ND_COLOR fg, ND_COLOR bg) {
    if (!nd_live(port)) return;
    port->fg = fg;
    port->bg = bg;
}

void ndvgm_port_get_colors(ND_WIDGET port, ND_COLOR* fg, ND_COLOR* bg) {
    if (fg) *fg = nd_live(port) ? port->fg : 0;
    if (bg) *bg = nd_live(port) ? port->bg : ND_COLOR_NONE;
}

void ndvgm_port_set_fill(ND_WIDGET port, ND_FILL fill) {
    if (nd_live(port)) port->fill = fill;
}
void ndvgm_port_set_line_style(ND_WIDGET port, int style) {
    if (nd_live(port)) port->line_style = style;
}
void ndvgm_port_set_font(ND_WIDGET port, ND_FONT font) {
    if (nd_live(port)) port->font = font;
}
ND_FONT ndvgm_port_font(ND_WIDGET port) {
    return nd_live(port) && port->font ? port->font : ndvgm_font_default();
}
int ndvgm_port_pen_width(ND_WIDGET port) {
    return nd_live(port) && port->fill ? port->fill->bits_w : 1;
}

// pen: sets the painter up for an outline in the port's foreground; false
// when the foreground is no colour (nothing to draw).
static bool pen(NdWidget* port) {
    if (!nd_live(port) || !port->painter || port->fg == ND_COLOR_NONE) return false;
    QPainter* p = port->painter;
    bool x = port->fg == ND_COLOR_XOR;
    p->setCompositionMode(x ? QPainter::RasterOp_SourceXorDestination
                            : QPainter::CompositionMode_SourceOver);
    QPen pn(x ? QColor(Qt::white) : nd_qcolor(port->fg));
    int width = ndvgm_port_pen_width(port);
    pn.setWidth(width > 1 ? width : 0);
    pn.setStyle(port->line_style == ND_LINE_DASHED ? Qt::DashLine : Qt::SolidLine);
    pn.setCapStyle(Qt::SquareCap);
    pn.setJoinStyle(Qt::MiterJoin);
    p->setPen(pn);
    p->setBrush(Qt::NoBrush);
    return true;
}

void ndvgm_draw_line(ND_WIDGET port, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!pen(port)) return;
    port->painter->drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void ndvgm_draw_rect(ND_WIDGET port, const ND_RECT* r) {
    if (!r || !pen(port)) return;
    // a w x h outline covers w x h pixels, as the system's boxes expect
    port->painter->drawRect(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)));
}

void ndvgm_fill_rect(ND_WIDGET port, const ND_RECT* r) {
    if (!r || !pen(port)) return;
    QColor c = port->fg == ND_COLOR_XOR ? QColor(Qt::white) : nd_qcolor(port->fg);
    port->painter->fillRect(QRect(r->x, r->y, r->w, r->h), c);
}

void ndvgm_draw_oval(ND_WIDGET port, const ND_RECT* r) {
    if (!r || !pen(port)) return;
    port->painter->drawEllipse(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)));
}

void ndvgm_draw_arc(ND_WIDGET port, const ND_RECT* r, double a1, double a2) {
    if (!r || !pen(port)) return;
    int start = (int)std::lround(a1 * 16), span = (int)std::lround((a2 - a1) * 16);
    port->painter->drawArc(QRect(r->x, r->y, std::max(0, r->w - 1), std::max(0, r->h - 1)), start,
                           span);
}

void ndvgm_draw_polygon(ND_WIDGET port, int count, const ND_POINT* points, int mode) {
    if (count < 1 || !points || !pen(port)) return;
    QPolygon poly(count);
    for (int i = 0; i < count; i++)
        poly.setPoint(i, points[i].x, points[i].y);
    QPainter* p = port->painter;
    if ((mode & 6) && port->bg != ND_COLOR_NONE) {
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
        pen(port);
        p->drawPolygon(poly);
    } else if (mode & 7) {
        p->drawPolygon(poly);
    } else {
        p->drawPolyline(poly);
    }
}

void ndvgm_draw_text(ND_WIDGET port, const ND_RECT* r, int flags, const char* text) {
    if (!r || !text || !pen(port)) return;
    QPainter* p = port->painter;
    p->setFont(ndvgm_port_font(port)->font);
    int align = (flags & 4) ? Qt::AlignHCenter : (flags & 2) ? Qt::AlignRight : Qt::AlignLeft;
    align |= (flags & 64) ? Qt::AlignVCenter : Qt::AlignTop;
    p->drawText(QRect(r->x, r->y, r->w, r->h), align | Qt::TextDontClip, QString::fromUtf8(text));
}

void ndvgm_port_clear(ND_WIDGET port) {
    if (!nd_live(port) || !port->painter) return;
    QColor c = port->bg == ND_COLOR_NONE || port->bg == ND_COLOR_XOR ? QColor(Qt::white)
                                                                     : nd_qcolor(port->bg);
    port->painter->setCompositionMode(QPainter::CompositionMode_Source);
    // the whole backing, whatever scale a print draws at
    port->painter->save();
    port->painter->resetTransform();
    port->painter->fillRect(QRect(QPoint(0, 0), port->backing.size()), c);
    port->painter->restore();
}

ND_COLOR ndvgm_port_pixel(ND_WIDGET port, int32_t x, int32_t y) {
    if (!nd_port_widget(port)) return ND_COLOR_NONE;
    QImage& img = nd_port_image(port);
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return ND_COLOR_NONE;
    return (ND_COLOR)(img.pixel(x, y) & 0xFFFFFF);
}
