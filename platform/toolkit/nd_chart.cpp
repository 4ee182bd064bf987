// nd_chart.cpp - the chart control: a table of numbers the program hands
// over, drawn on the chart's port as bars, markers or lines against two
// axes, with a title, a legend, axis titles and a pointer read-out (the
// contract is in ndtkit.h).
//
// The chart keeps a copy of its table: the program's array is read only
// inside ndtkit_chart_set_data and ndtkit_chart_update, so a paint never
// reaches memory the program may have freed since. A paint, the part
// rectangles and the read-out share one computation of the layout (a
// Frame), made from the chart's record and its present size.
//
// The work of a paint is bounded whatever the ranges and steps: the tick
// grid of an axis is thinned to every k-th step (k from the pixels a step
// takes) before any tick is made, so no loop walks a range step by step,
// and the thinned grid keeps at most one tick per 4 pixels. A range that is
// empty, not a number or not finite never reaches a division.
//
// Records are reached through the widget's handle like every control's
// (nd_widget, then the class); the chart's record goes with the widget.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres_file.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

struct NdChart {
    int kind = ND_CHART_BARS;
    int flags = 0;

    // the table: our copy, and the program's array for ndtkit_chart_update
    const void* source = nullptr;
    std::vector<unsigned char> table;
    int type = 0, size = 0, series = 0, points = 0; // type 0: no table

    struct Axis {
        bool set = false;      // a range was given (ndtkit_chart_set_axis)
        ND_CHART_AXIS range{}; // as given
        ND_CHART_AXIS_REC rec{0, -1, 0, 80, 0, {0, 0, 0}};
        std::string title;
    } axis[2];

    std::string title;
    std::map<int, std::string> series_labels; // by series (from 1)
    std::map<int, ND_COLOR> series_colors;    // by series (from 1)
    std::map<int, std::string> tick_labels;   // by point (from 0)

    // the read-out: the one being made (or the last made), and what shows
    ND_CHART_READOUT readout{};
    bool readout_made = false;
    bool readout_shown = false;
    std::string readout_text[2];

    NdChartShown shown; // what the last paint drew
};

namespace {

// ---------------------------------------------------------------------------
// Limits and looks

constexpr int kPad = 6;           // pixels around the chart's contents
constexpr int kTick = 4;          // length of a major tick mark
constexpr int kMinorTick = 2;     // length of a minor tick mark
constexpr int kMinTickGap = 4;    // major ticks closer than this are thinned
constexpr int kMinMinorGap = 3;   // minor ticks closer than this are not drawn
constexpr int kLegendBox = 10;    // the colour square of a legend entry
constexpr int kLegendRows = 3;    // entries that need more rows are left out
constexpr double kMaxCoord = 1e6; // pixel coordinates are kept within +-this
constexpr int kMaxDecimals = 6;

const ND_COLOR kSeriesColors[] = {0x000000, 0xFF0000, 0x0000FF, 0x00A000,
                                  0xEE82EE, 0x00FFFF, 0x808080};
const QColor kFrameColor(0xC0, 0xC0, 0xC0);

int value_size(int type) {
    switch (type) {
    case ND_CHART_U8:
    case ND_CHART_U8_B:
        return 1;
    case ND_CHART_U16:
    case ND_CHART_U16_B:
        return 2;
    case ND_CHART_S32:
    case ND_CHART_S32_B:
        return 4;
    case ND_CHART_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// value: value number i of the chart's table (row by row), as a double.
double value(const NdChart& c, size_t i) {
    const unsigned char* p = c.table.data() + i * (size_t)c.size;
    switch (c.size) {
    case 1:
        return *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 4: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    }
}

// at: the value of series s (from 1) at point i.
double at(const NdChart& c, int i, int s) {
    return value(c, (size_t)i * (size_t)c.series + (size_t)(s - 1));
}

ND_COLOR series_color(const NdChart& c, int s) {
    auto it = c.series_colors.find(s);
    if (it != c.series_colors.end()) return it->second;
    return kSeriesColors[(s - 1) % (int)(sizeof kSeriesColors / sizeof kSeriesColors[0])];
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t from = 0;
    while (true) {
        size_t nl = text.find('\n', from);
        lines.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return lines;
}

QString qs(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

// ---------------------------------------------------------------------------
// Axes

struct Tick {
    double value;
    int pixel = 0;
    std::string label; // "" when left unlabelled
    double q = 0;      // the tick's number on its thinned grid
};

// AxisFrame: one axis as drawn.
struct AxisFrame {
    double min = 0, max = 1;
    bool log = false;
    double origin = 0, major = 0, minor = 0; // steps of a linear axis; 0: none
    int decimals = 0;
    std::vector<Tick> ticks; // major ticks, thinned, with their labels
    std::vector<double> minors;
};

bool finite(double v) {
    return std::isfinite(v);
}

// nice_step: a round step (1, 2 or 5 times a power of ten) at least span /
// divisions; 0 when there is none to find.
double nice_step(double span, int divisions) {
    double raw = span / divisions;
    if (!finite(raw) || raw <= 0) return 0;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    if (!finite(mag) || mag <= 0) return 0;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw * (1 - 1e-9)) return m * mag;
    return 10 * mag;
}

int divisions_of(const ND_CHART_AXIS_REC& rec) {
    return rec.divisions >= 1 && rec.divisions <= 50 ? rec.divisions : 5;
}

// decimals_for: the decimals a step's multiples need (at most
// kMaxDecimals); a range's hundredth stands in for a missing step.
int decimals_for(double step, double span) {
    double s = step > 0 && finite(step) ? step : span / 100;
    if (!(s > 0) || !finite(s)) return 0;
    for (int d = 0; d < kMaxDecimals; d++) {
        double scaled = s * std::pow(10.0, d);
        if (scaled >= 1 && std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) return d;
    }
    return kMaxDecimals;
}

std::string format_value(double v, int decimals, bool log) {
    char buf[64];
    if (!finite(v))
        std::snprintf(buf, sizeof buf, "%g", v);
    else if (log || std::fabs(v) >= 1e9)
        std::snprintf(buf, sizeof buf, "%g", v);
    else if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals))
        std::snprintf(buf, sizeof buf, "%.*f", decimals, 0.0); // never "-0"
    else
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// coord: where a value lies along the axis (its logarithm on a logarithmic
// axis; values at or below 0 there lie at the minimum).
double coord(const AxisFrame& a, double v) {
    if (!a.log) return v;
    return v > 0 ? std::log10(v) : std::log10(a.min);
}

// fraction: how far v lies from the axis minimum (0) to its maximum (1).
double fraction(const AxisFrame& a, double v) {
    double lo = coord(a, a.min), hi = coord(a, a.max);
    return (coord(a, v) - lo) / (hi - lo);
}

// from_fraction: the value at fraction t of the axis.
double from_fraction(const AxisFrame& a, double t) {
    double lo = coord(a, a.min), hi = coord(a, a.max);
    double c = lo + t * (hi - lo);
    return a.log ? std::pow(10.0, c) : c;
}

int clamp_coord(double p) {
    if (!finite(p)) return p > 0 ? (int)kMaxCoord : -(int)kMaxCoord;
    return (int)std::floor(std::clamp(p, -kMaxCoord, kMaxCoord) + 0.5);
}

// grid: the values origin + j x step within min..max for the j that are
// multiples of k (k >= 1), each with j / k. Empty when the grid cannot be
// computed in doubles; at most max_count + 1 values however it is given.
struct GridPoint {
    double value, q; // q = j / k, an integer-valued double
};
std::vector<GridPoint> grid(double min, double max, double origin, double step, double k,
                            size_t max_count) {
    std::vector<GridPoint> out;
    if (!(step > 0) || !finite(step) || !finite(origin) || !(k >= 1) || !finite(k)) return out;
    double lo = std::ceil((min - origin) / step - 1e-9);
    double hi = std::floor((max - origin) / step + 1e-9);
    if (!finite(lo) || !finite(hi) || hi < lo) return out;
    double q = std::ceil(lo / k), q_end = std::floor(hi / k);
    for (size_t n = 0; q <= q_end && n <= max_count; n++, q += 1) {
        double v = origin + q * k * step;
        if (finite(v)) out.push_back({v, q});
        if (q + 1 == q) break; // q beyond the doubles' integers: no next grid point
    }
    return out;
}

// thin_factor: the k that puts grid steps of `step` at least gap pixels
// apart on an axis of len pixels over span; 0 when none can (the axis gets
// no ticks of that grid).
double thin_factor(double step, double span, int len, int gap) {
    if (len < 2 || !(span > 0) || !finite(span)) return 0;
    double px = step / span * (len - 1);
    if (!(px > 0) || !finite(px)) return 0;
    double k = std::max(1.0, std::ceil(gap / px));
    return finite(k) ? k : 0;
}

// ---------------------------------------------------------------------------
// The frame: everything a paint draws, and where

struct LegendEntry {
    int series;
    QRect box, text;
    std::string label;
};

struct Frame {
    int p0 = 0, p1 = 0;   // the points shown, p0 <= i < p1
    int first_series = 1; // the first series drawn
    double slot = 1;      // a bar's slot, in x units
    bool ticks = false;   // ticks are drawn (2 points or more)
    AxisFrame x, y;
    QRect all, title, legend, plot, xband, yband;
    std::vector<std::string> title_lines, xtitle_lines, ytitle_lines;
    std::vector<LegendEntry> entries;
    bool has_plot = false;
    int line_h = 0;
};

double x_of(const NdChart& c, int i) {
    return (c.flags & ND_CHART_X_SERIES) ? at(c, i, 1) : (double)i;
}

// data_ranges: the x and y ranges of what is drawn; false where an axis
// has no finite value.
void data_ranges(const NdChart& c, const Frame& f, double* xlo, double* xhi, bool* xfound,
                 double* ylo, double* yhi, bool* yfound) {
    const bool log = (c.flags & ND_CHART_LOG_Y) != 0;
    *xfound = *yfound = false;
    auto take = [](double v, double* lo, double* hi, bool* found) {
        if (!finite(v)) return;
        if (!*found) {
            *lo = *hi = v;
            *found = true;
        } else {
            *lo = std::min(*lo, v);
            *hi = std::max(*hi, v);
        }
    };
    for (int i = f.p0; i < f.p1; i++) {
        take(x_of(c, i), xlo, xhi, xfound);
        double cum = 0;
        if (c.kind == ND_CHART_BARS && !log) take(0, ylo, yhi, yfound);
        for (int s = f.first_series; s <= c.series; s++) {
            if (series_color(c, s) == ND_COLOR_NONE) continue;
            double v = at(c, i, s);
            if (c.kind == ND_CHART_BARS) {
                if (!finite(v)) continue;
                cum += v;
                v = cum;
            }
            if (log && !(v > 0)) continue;
            take(v, ylo, yhi, yfound);
        }
    }
}

// resolve_linear: the range and steps of a linear axis.
void resolve_linear(const NdChart::Axis& a, AxisFrame* out, bool found, double lo, double hi,
                    bool round_out) {
    const ND_CHART_AXIS& r = a.range;
    if (a.set && finite(r.min) && finite(r.max) && r.min < r.max && finite(r.max - r.min)) {
        out->min = r.min;
        out->max = r.max;
        out->origin = r.origin;
        out->major = r.major;
        out->minor = r.minor;
        return;
    }
    if (!found) {
        lo = 0;
        hi = 1;
    } else if (!(lo < hi)) {
        // a single value: half a unit each side, or enough to be a range
        // where half a unit is lost in the value's precision
        double d = std::max(0.5, std::fabs(lo) * 1e-9);
        lo -= d;
        hi += d;
        if (!(lo < hi) || !finite(lo) || !finite(hi)) {
            lo = 0;
            hi = 1;
        }
    }
    double step = nice_step(hi - lo, divisions_of(a.rec));
    if (round_out && step > 0) {
        double l = std::floor(lo / step) * step, h = std::ceil(hi / step) * step;
        if (finite(l) && finite(h) && l < h) {
            lo = l;
            hi = h;
        }
    }
    out->min = lo;
    out->max = hi;
    out->origin = 0;
    out->major = step;
    out->minor = 0;
}

// resolve_log: the range of a logarithmic axis, out to whole decades when
// it follows the data.
void resolve_log(const NdChart::Axis& a, AxisFrame* out, bool found, double lo, double hi) {
    const ND_CHART_AXIS& r = a.range;
    out->log = true;
    if (a.set && finite(r.min) && finite(r.max) && r.min > 0 && r.min < r.max) {
        out->min = r.min;
        out->max = r.max;
        return;
    }
    double dl = found ? std::floor(std::log10(lo)) : 0, dh = found ? std::ceil(std::log10(hi)) : 1;
    if (!(dl < dh)) dh = dl + 1;
    out->min = std::pow(10.0, dl);
    out->max = std::pow(10.0, dh);
    if (!(out->min > 0) || !finite(out->max)) {
        out->min = 1;
        out->max = 10;
    }
}

// stepped_ticks: the thinned major ticks and the minor ticks of a linear
// axis of len pixels, labels left to label_ticks.
void stepped_ticks(AxisFrame* a, int len) {
    double span = a->max - a->min;
    double k = thin_factor(a->major, span, len, kMinTickGap);
    if (k > 0) {
        for (const GridPoint& g : grid(a->min, a->max, a->origin, a->major, k, (size_t)len))
            a->ticks.push_back({g.value, 0, "", g.q});
    }
    if (thin_factor(a->minor, span, len, kMinMinorGap) == 1) {
        for (const GridPoint& g : grid(a->min, a->max, a->origin, a->minor, 1, (size_t)len)) {
            // a minor tick where the major grid has one is left to it
            double r = (g.value - a->origin) / a->major;
            bool on_major = a->major > 0 && finite(r) && std::fabs(r - std::round(r)) < 1e-9;
            if (!on_major) a->minors.push_back(g.value);
        }
    }
}

// log_ticks: powers of ten (thinned to every k-th decade) and the minor
// ticks between them where they are far enough apart.
void log_ticks(AxisFrame* a, int len) {
    double lo = std::log10(a->min), hi = std::log10(a->max);
    double k = thin_factor(1, hi - lo, len, kMinTickGap);
    if (k <= 0) return;
    for (const GridPoint& g : grid(lo, hi, 0, 1, k, (size_t)len))
        a->ticks.push_back({std::pow(10.0, g.value), 0, "", g.q});
    if (k == 1 && thin_factor(std::log10(10.0 / 9.0), hi - lo, len, kMinMinorGap) == 1) {
        for (double e = std::floor(lo); e <= std::ceil(hi) && a->minors.size() < (size_t)len;
             e += 1)
            for (int m = 2; m <= 9; m++) {
                double v = m * std::pow(10.0, e);
                if (v >= a->min && v <= a->max) a->minors.push_back(v);
            }
    }
}

// label_ticks: the ticks whose grid number is a multiple of m labelled
// (so labels stay on the same ticks when the range moves), m the smallest
// that keeps labels `gap` pixels apart, their size measured by extent (the
// width of a label on the x axis, a line's height on the y axis); the
// ticks carry their pixels already. At least one tick is labelled.
void label_ticks(AxisFrame* a, const std::function<int(const std::string&)>& extent, int gap) {
    if (a->ticks.empty()) return;
    std::vector<std::string> labels;
    int widest = 0;
    for (const Tick& t : a->ticks) {
        labels.push_back(format_value(t.value, a->decimals, a->log));
        widest = std::max(widest, extent(labels.back()));
    }
    double m = 1;
    if (a->ticks.size() > 1) {
        int step_px = std::abs(a->ticks[1].pixel - a->ticks[0].pixel);
        m = step_px > 0 ? std::max(1, (widest + gap + step_px - 1) / step_px) : 1e300;
    }
    bool any = false;
    for (size_t i = 0; i < a->ticks.size(); i++)
        if (std::fmod(a->ticks[i].q, m) == 0) {
            a->ticks[i].label = labels[i];
            any = true;
        }
    if (!any) a->ticks[0].label = labels[0];
}

int px_x(const Frame& f, double v) {
    return clamp_coord(f.plot.x() + fraction(f.x, v) * (f.plot.width() - 1));
}
int px_y(const Frame& f, double v) {
    return clamp_coord(f.plot.y() + f.plot.height() - 1 - fraction(f.y, v) * (f.plot.height() - 1));
}

QFont chart_font() {
    return nd_font_or_default(nullptr)->font;
}

// make_frame: the layout of chart c at size (w, h).
Frame make_frame(const NdChart& c, int w, int h) {
    Frame f;
    QFontMetrics fm(chart_font());
    f.line_h = fm.height();
    const int lh = f.line_h;
    f.all = QRect(0, 0, std::max(0, w), std::max(0, h));

    // the points and series drawn
    const ND_CHART_AXIS_REC& xr = c.axis[0].rec;
    if (c.type) {
        f.p0 = std::clamp((int)xr.first, 0, c.points);
        f.p1 = xr.count > 0 ? std::min(c.points, f.p0 + xr.count) : c.points;
    }
    f.first_series = (c.flags & ND_CHART_X_SERIES) ? 2 : 1;
    f.ticks = f.p1 - f.p0 >= 2;

    double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    bool xfound = false, yfound = false;
    if (c.type) data_ranges(c, f, &xlo, &xhi, &xfound, &ylo, &yhi, &yfound);
    if ((c.flags & ND_CHART_X_SERIES) && xfound && f.p1 - f.p0 >= 2 && xhi > xlo)
        f.slot = (xhi - xlo) / (f.p1 - f.p0 - 1);
    if (c.kind == ND_CHART_BARS && xfound) {
        xlo -= f.slot / 2;
        xhi += f.slot / 2;
    }
    resolve_linear(c.axis[0], &f.x, xfound, xlo, xhi, false);
    if (c.flags & ND_CHART_LOG_Y)
        resolve_log(c.axis[1], &f.y, yfound, ylo, yhi);
    else
        resolve_linear(c.axis[1], &f.y, yfound, ylo, yhi, true);
    for (int a = 0; a < 2; a++) {
        AxisFrame& ax = a ? f.y : f.x;
        int d = c.axis[a].rec.decimals;
        ax.decimals = d >= 0 && d <= kMaxDecimals ? d : decimals_for(ax.major, ax.max - ax.min);
    }

    // top: title and legend
    f.title_lines = split_lines(c.title);
    int top = kPad;
    if (!f.title_lines.empty()) {
        f.title = QRect(kPad, top, std::max(0, w - 2 * kPad), lh * (int)f.title_lines.size());
        top += f.title.height() + kPad / 2;
    }
    {
        int x = kPad, row = 0, right = w - kPad;
        for (int s = f.first_series; s <= c.series && c.type; s++) {
            auto it = c.series_labels.find(s);
            if (it == c.series_labels.end() || it->second.empty() ||
                series_color(c, s) == ND_COLOR_NONE)
                continue;
            int tw = fm.horizontalAdvance(qs(it->second));
            int ew = kLegendBox + 4 + tw;
            if (x > kPad && x + ew > right) {
                row++;
                x = kPad;
            }
            if (row >= kLegendRows) break;
            int y = top + row * lh;
            f.entries.push_back({s, QRect(x, y + (lh - kLegendBox) / 2, kLegendBox, kLegendBox),
                                 QRect(x + kLegendBox + 4, y, tw, lh), it->second});
            x += ew + 12;
        }
        if (!f.entries.empty()) {
            int rows = row + (row < kLegendRows ? 1 : 0);
            f.legend = QRect(kPad, top, std::max(0, w - 2 * kPad), rows * lh);
            top += f.legend.height() + kPad / 2;
        }
    }

    // bottom: x labels and title; then the plot's height and the y ticks
    f.xtitle_lines = split_lines(c.axis[0].title);
    f.ytitle_lines = split_lines(c.axis[1].title);
    int bottom = 1 + kTick + 2 + lh + (int)f.xtitle_lines.size() * lh + kPad;
    int plot_h = h - top - bottom;
    if (plot_h >= 2 && f.ticks) {
        if (f.y.log)
            log_ticks(&f.y, plot_h);
        else
            stepped_ticks(&f.y, plot_h);
    }
    int ylabel_w = 0;
    for (const Tick& t : f.y.ticks)
        ylabel_w = std::max(ylabel_w,
                            fm.horizontalAdvance(qs(format_value(t.value, f.y.decimals, f.y.log))));
    int ytitle_w = 0;
    for (const std::string& l : f.ytitle_lines)
        ytitle_w = std::max(ytitle_w, fm.horizontalAdvance(qs(l)));
    int left = kPad + (ytitle_w ? ytitle_w + kPad : 0) + ylabel_w + 2 + kTick + 1;
    int edge_label = std::max(fm.horizontalAdvance(qs(format_value(f.x.min, f.x.decimals, false))),
                              fm.horizontalAdvance(qs(format_value(f.x.max, f.x.decimals, false))));
    int right = kPad + (f.ticks ? edge_label / 2 : 0) + 1;
    int plot_w = w - left - right;
    if (plot_w < 2 || plot_h < 2) {
        f.y.ticks.clear();
        f.y.minors.clear();
        return f;
    }
    f.has_plot = true;
    f.plot = QRect(left, top, plot_w, plot_h);
    f.yband = QRect(kPad, top, left - kPad, plot_h);
    f.xband = QRect(left, top + plot_h, plot_w, std::max(0, h - kPad - (top + plot_h)));

    // x ticks: the labelled points', or the stepped ones
    if (f.ticks) {
        if (!c.tick_labels.empty()) {
            int last_right = INT_MIN / 2;
            for (const auto& [point, label] : c.tick_labels) {
                if (point < f.p0 || point >= f.p1) continue;
                double v = x_of(c, point);
                if (!finite(v) || v < f.x.min || v > f.x.max) continue;
                Tick t{v, px_x(f, v), "", 0};
                int tw = fm.horizontalAdvance(qs(label));
                // a label that would overlap the one before is left out
                if (t.pixel - tw / 2 > last_right + 4) {
                    t.label = label;
                    last_right = t.pixel - tw / 2 + tw;
                }
                f.x.ticks.push_back(t);
            }
        } else {
            stepped_ticks(&f.x, plot_w);
            for (Tick& t : f.x.ticks)
                t.pixel = px_x(f, t.value);
            label_ticks(
                &f.x, [&](const std::string& s) { return fm.horizontalAdvance(qs(s)); }, 8);
        }
    }
    for (Tick& t : f.y.ticks)
        t.pixel = px_y(f, t.value);
    label_ticks(
        &f.y, [&](const std::string&) { return lh; }, 2);
    return f;
}

Frame frame_of(NdWidget* w) {
    QWidget* q = nd_port_widget(w);
    return make_frame(*w->chart, q ? q->width() : 0, q ? q->height() : 0);
}

// ---------------------------------------------------------------------------
// Painting

QColor qcolor(ND_COLOR c) {
    return nd_qcolor(c);
}

void draw_text_line(QPainter& p, const QRect& r, int align, const std::string& text,
                    NdChartShown* shown) {
    p.drawText(r, align | Qt::TextDontClip, qs(text));
    shown->texts.push_back(text);
}

// LineRun: the pixels of a stretch of a line, at most four a column: where
// the line enters a column, the column's highest and lowest points and
// where it leaves. That draws the same pixels as every point would (the
// points between lie on the column's vertical stretch) at a cost that
// follows the plot's width, however many points the stretch has.
struct LineRun {
    QPolygon line;
    long points = 0; // the points added
    bool open = false;
    int col = 0, first = 0, low = 0, high = 0, last = 0;
    long in_col = 0;

    void add(QPoint pt) {
        points++;
        if (open && pt.x() == col) {
            low = std::min(low, pt.y());
            high = std::max(high, pt.y());
            last = pt.y();
            in_col++;
            return;
        }
        close();
        open = true;
        col = pt.x();
        first = low = high = last = pt.y();
        in_col = 1;
    }
    void close() {
        if (!open) return;
        push(first);
        if (in_col > 1) {
            push(low);
            push(high);
            push(last);
        }
        open = false;
    }
    void push(int y) {
        QPoint q(col, y);
        if (line.isEmpty() || line.last() != q) line.append(q);
    }
};

void draw_series(QPainter& p, const NdChart& c, const Frame& f, int s, NdChartShown* shown) {
    ND_COLOR color = series_color(c, s);
    if (color == ND_COLOR_NONE) return;
    shown->series_drawn++;
    QColor qc = qcolor(color);
    QPen pen(qc);
    pen.setWidth(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (c.kind == ND_CHART_LINES) {
        LineRun run;
        auto flush = [&]() {
            run.close();
            if (run.points == 1) {
                p.fillRect(QRect(run.line[0].x() - 1, run.line[0].y() - 1, 3, 3), qc);
            } else if (run.points > 1) {
                // the line's rasterization may leave a vertex's own pixel
                // out: each point is set on its pixel as well
                p.drawPolyline(run.line);
                p.drawPoints(run.line);
            }
            run = LineRun();
        };
        for (int i = f.p0; i < f.p1; i++) {
            double x = x_of(c, i), v = at(c, i, s);
            if (!finite(x) || !finite(v)) {
                flush();
                continue;
            }
            run.add(QPoint(px_x(f, x), px_y(f, v)));
        }
        flush();
    } else if (c.kind == ND_CHART_MARKERS) {
        for (int i = f.p0; i < f.p1; i++) {
            double x = x_of(c, i), v = at(c, i, s);
            if (!finite(x) || !finite(v)) continue;
            p.fillRect(QRect(px_x(f, x) - 2, px_y(f, v) - 2, 5, 5), qc);
        }
    }
}

// draw_bars: every point's bars, the series stacked in order.
void draw_bars(QPainter& p, const NdChart& c, const Frame& f, NdChartShown* shown) {
    int percent = c.axis[0].rec.width >= 1 && c.axis[0].rec.width <= 100 ? c.axis[0].rec.width : 80;
    double slot_px = f.slot / (f.x.max - f.x.min) * (f.plot.width() - 1);
    int bw = finite(slot_px) ? std::max(1, clamp_coord(slot_px * percent / 100.0)) : 1;
    for (int s = f.first_series; s <= c.series; s++)
        if (series_color(c, s) != ND_COLOR_NONE) shown->series_drawn++;
    for (int i = f.p0; i < f.p1; i++) {
        double x = x_of(c, i);
        if (!finite(x)) continue;
        int left = px_x(f, x) - bw / 2;
        double cum = 0; // on a logarithmic axis 0 lies on its bottom edge
        for (int s = f.first_series; s <= c.series; s++) {
            double v = at(c, i, s);
            if (!finite(v)) continue;
            double from = cum;
            cum += v;
            ND_COLOR color = series_color(c, s);
            if (color == ND_COLOR_NONE) continue;
            int y0 = px_y(f, from), y1 = px_y(f, cum);
            if (y0 == y1) continue;
            p.fillRect(
                QRect(QPoint(left, std::min(y0, y1)), QPoint(left + bw - 1, std::max(y0, y1))),
                qcolor(color));
        }
    }
}

void paint(NdWidget* w, QPainter& p) {
    NdChart& c = *w->chart;
    Frame f = frame_of(w);
    NdChartShown shown;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(chart_font());
    const QColor ink(Qt::black);
    const int lh = f.line_h;

    if (f.has_plot) {
        shown.plot = {f.plot.x(), f.plot.y(), f.plot.width(), f.plot.height()};
        shown.x_min = f.x.min;
        shown.x_max = f.x.max;
        shown.y_min = f.y.min;
        shown.y_max = f.y.max;
        shown.log_y = f.y.log;
        // the data, clipped to the plot
        if (c.type) {
            p.setClipRect(f.plot);
            if (c.kind == ND_CHART_BARS)
                draw_bars(p, c, f, &shown);
            else
                for (int s = f.first_series; s <= c.series; s++)
                    draw_series(p, c, f, s, &shown);
            p.setClipping(false);
        }
        // the frame around the plot, the axes on its left and bottom
        const int x0 = f.plot.left() - 1, x1 = f.plot.right() + 1;
        const int y0 = f.plot.top() - 1, y1 = f.plot.bottom() + 1;
        p.setPen(kFrameColor);
        p.drawLine(x0, y0, x1, y0);
        p.drawLine(x1, y0, x1, y1);
        p.setPen(ink);
        p.drawLine(x0, y0, x0, y1);
        p.drawLine(x0, y1, x1, y1);
        // ticks and their labels
        for (const Tick& t : f.x.ticks) {
            p.drawLine(t.pixel, y1, t.pixel, y1 + kTick);
            if (!t.label.empty()) {
                QRect r(t.pixel - 200, y1 + kTick + 2, 400, lh);
                p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, qs(t.label));
            }
            shown.x_ticks.push_back({t.value, t.pixel, t.label});
        }
        for (double v : f.x.minors) {
            int x = px_x(f, v);
            p.drawLine(x, y1, x, y1 + kMinorTick);
        }
        for (const Tick& t : f.y.ticks) {
            p.drawLine(x0 - kTick, t.pixel, x0, t.pixel);
            if (!t.label.empty()) {
                QRect r(x0 - kTick - 2 - 400, t.pixel - lh / 2, 400, lh);
                p.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, qs(t.label));
            }
            shown.y_ticks.push_back({t.value, t.pixel, t.label});
        }
        for (double v : f.y.minors) {
            int y = px_y(f, v);
            p.drawLine(x0 - kMinorTick, y, x0, y);
        }
        shown.x_minor = (int)f.x.minors.size();
        shown.y_minor = (int)f.y.minors.size();
    }

    // the texts, in the order the test driver reports them
    for (size_t i = 0; i < f.title_lines.size(); i++)
        draw_text_line(p, QRect(f.title.x(), f.title.y() + (int)i * lh, f.title.width(), lh),
                       Qt::AlignHCenter | Qt::AlignTop, f.title_lines[i], &shown);
    if (f.has_plot) {
        int y = f.plot.bottom() + 2 + kTick + 2 + lh;
        for (const std::string& l : f.xtitle_lines) {
            draw_text_line(p, QRect(f.plot.x(), y, f.plot.width(), lh),
                           Qt::AlignHCenter | Qt::AlignTop, l, &shown);
            y += lh;
        }
        int block = lh * (int)f.ytitle_lines.size();
        y = f.plot.y() + (f.plot.height() - block) / 2;
        int tw = 0;
        for (const std::string& l : f.ytitle_lines)
            tw = std::max(tw, QFontMetrics(chart_font()).horizontalAdvance(qs(l)));
        for (const std::string& l : f.ytitle_lines) {
            draw_text_line(p, QRect(kPad, y, tw, lh), Qt::AlignHCenter | Qt::AlignTop, l, &shown);
            y += lh;
        }
    }
    for (const LegendEntry& e : f.entries) {
        p.fillRect(e.box, qcolor(series_color(c, e.series)));
        p.setPen(ink);
        draw_text_line(p, e.text, Qt::AlignLeft | Qt::AlignVCenter, e.label, &shown);
    }
    // the read-out, at the plot's top right
    if (f.has_plot && c.readout_shown) {
        std::string text;
        for (const std::string& t : c.readout_text)
            if (!t.empty()) text += (text.empty() ? "" : "   ") + t;
        if (!text.empty()) {
            QFontMetrics fm(chart_font());
            int tw = fm.horizontalAdvance(qs(text));
            QRect r(f.plot.right() - tw - 4, f.plot.top() + 1, tw + 4, lh);
            p.fillRect(r, Qt::white);
            p.setPen(ink);
            p.drawText(r, Qt::AlignCenter | Qt::TextDontClip, qs(text));
            for (const std::string& t : c.readout_text)
                if (!t.empty()) shown.texts.push_back(t);
        }
    }
    p.restore();
    c.shown = std::move(shown);
}

// ---------------------------------------------------------------------------
// The read-out

void readout_clear(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || !w->chart || !w->chart->readout_shown) return;
    w->chart->readout_shown = false;
    nd_invalidate(h);
}

void readout_move(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || !w->chart || !(w->chart->flags & ND_CHART_READOUT_ON)) return;
    Frame f = frame_of(w);
    ND_POINT pos = nd_current_event().pos;
    if (!f.has_plot || !f.plot.contains(pos.x, pos.y)) {
        readout_clear(h);
        return;
    }
    double values[2] = {
        from_fraction(f.x, (double)(pos.x - f.plot.x()) / (f.plot.width() - 1)),
        from_fraction(f.y, (double)(f.plot.bottom() - pos.y) / (f.plot.height() - 1))};
    std::string texts[2];
    for (int axis = 0; axis < 2; axis++) {
        // each delivery may destroy the chart
        if (!(w = nd_widget(h))) return;
        w->chart->readout = ND_CHART_READOUT{axis, values[axis], {0}};
        w->chart->readout_made = true;
        nd_deliver(h, NDMSG_CHART_READOUT);
        if (!(w = nd_widget(h))) return;
        texts[axis] = w->chart->readout.text;
    }
    w->chart->readout_text[0] = texts[0];
    w->chart->readout_text[1] = texts[1];
    w->chart->readout_shown = true;
    nd_invalidate(h);
}

} // namespace

// ---------------------------------------------------------------------------
// The record

NdChart* nd_chart_new(const NdResNode& node) {
    auto* c = new NdChart;
    c->title = node.attr("title");
    c->axis[0].title = node.attr("xtitle");
    c->axis[1].title = node.attr("ytitle");
    int kind = node.attr_int("kind", ND_CHART_BARS);
    if (kind == ND_CHART_BARS || kind == ND_CHART_MARKERS || kind == ND_CHART_LINES) c->kind = kind;
    c->flags = node.attr_int("flags", 0);
    return c;
}

void nd_chart_free(NdChart* chart) {
    delete chart;
}

bool nd_chart_shown(NdWidget* w, NdChartShown* out) {
    if (!w || !w->chart || !out) return false;
    *out = w->chart->shown;
    return true;
}

// chart_of: the live chart record behind h, or null.
static NdChart* chart_of(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    return w && w->cls == ND_CLASS_CHART ? w->chart : nullptr;
}

static long copy_text(const std::string& text, char* out, long size) {
    if (out && size > 0) ndcore_strlcpy(out, text.c_str(), (size_t)size);
    return (long)text.size();
}

// ---------------------------------------------------------------------------
// Operations

int ndtkit_chart_default(ND_WIDGET h, int message) {
    nd_mark_passed(h, message);
    NdWidget* w = nd_widget(h);
    if (!w || !w->chart) return 0;
    switch (message) {
    case NDMSG_PAINT:
        if (w->painter) {
            // the program has a drawing bracket open on the port: draw with it
            paint(w, *w->painter);
        } else if (nd_port_widget(w)) {
            QPainter p(&nd_port_image(w));
            paint(w, p);
        }
        break;
    case NDMSG_ENTER:
        ndvgm_reset_cursor(h);
        break;
    case NDMSG_MOVE:
        readout_move(h);
        break;
    case NDMSG_LEAVE:
        readout_clear(h);
        break;
    case NDMSG_CHART_READOUT: {
        NdChart& c = *w->chart;
        Frame f = frame_of(w);
        const AxisFrame& a = c.readout.axis ? f.y : f.x;
        std::string t = format_value(c.readout.value, a.decimals, false);
        ndcore_strlcpy(c.readout.text, t.c_str(), sizeof c.readout.text);
        break;
    }
    default:
        break;
    }
    return 0;
}

int ndtkit_chart_set_data(ND_WIDGET h, const void* values, int type, int size, int series,
                          int points) {
    NdChart* c = chart_of(h);
    if (!c) return 0;
    c->table.clear();
    c->table.shrink_to_fit();
    c->source = nullptr;
    c->type = c->size = c->series = c->points = 0;
    nd_invalidate(h);
    if (!values && points == 0) return 1;
    if (!value_size(type) || size != value_size(type) || series < 1 || points < 0 || !values ||
        (long long)series * points > ND_CHART_MAX_VALUES)
        return 0;
    size_t bytes = (size_t)series * (size_t)points * (size_t)size;
    try {
        c->table.resize(bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (bytes) std::memcpy(c->table.data(), values, bytes);
    c->source = values;
    c->type = type;
    c->size = size;
    c->series = series;
    c->points = points;
    return 1;
}

int ndtkit_chart_update(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    if (!c) return 0;
    if (c->source && !c->table.empty()) std::memcpy(c->table.data(), c->source, c->table.size());
    nd_invalidate(h);
    return 1;
}

const void* ndtkit_chart_get_values(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c && c->type && !c->table.empty() ? c->table.data() : nullptr;
}

int ndtkit_chart_get_series_count(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c ? c->series : 0;
}

int ndtkit_chart_get_point_count(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c ? c->points : 0;
}

int ndtkit_chart_get_label(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c ? c->type : 0;
}

int ndtkit_chart_set_kind(ND_WIDGET h, int kind) {
    NdChart* c = chart_of(h);
    if (!c || (kind != ND_CHART_BARS && kind != ND_CHART_MARKERS && kind != ND_CHART_LINES))
        return 0;
    c->kind = kind;
    nd_invalidate(h);
    return 1;
}

int ndtkit_chart_get_kind(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c ? c->kind : 0;
}

int ndtkit_chart_set_flags(ND_WIDGET h, int on, int off) {
    NdChart* c = chart_of(h);
    if (!c) return 0;
    c->flags = (c->flags | on) & ~off;
    if (!(c->flags & ND_CHART_READOUT_ON)) c->readout_shown = false;
    nd_invalidate(h);
    return c->flags;
}

int ndtkit_chart_get_flags(ND_WIDGET h) {
    NdChart* c = chart_of(h);
    return c ? c->flags : 0;
}

void ndtkit_chart_set_axis(ND_WIDGET h, int axis, const ND_CHART_AXIS* range) {
    NdChart* c = chart_of(h);
    if (!c || axis < 0 || axis > 1) return;
    c->axis[axis].set = range != nullptr;
    c->axis[axis].range = range ? *range : ND_CHART_AXIS{};
    nd_invalidate(h);
}

void ndtkit_chart_set_axis_scale(ND_WIDGET h, int axis, double min, double max, double major,
                                 double minor) {
    NdChart* c = chart_of(h);
    if (!c || axis < 0 || axis > 1) return;
    ND_CHART_AXIS r{min, max, c->axis[axis].range.origin, major, minor};
    ndtkit_chart_set_axis(h, axis, &r);
}

int ndtkit_chart_get_axis(ND_WIDGET h, int axis, ND_CHART_AXIS* out) {
    if (out) *out = ND_CHART_AXIS{};
    NdChart* c = chart_of(h);
    if (!c || axis < 0 || axis > 1 || !c->axis[axis].set) return 0;
    if (out) *out = c->axis[axis].range;
    return 1;
}

static void get_rec(ND_WIDGET h, int axis, ND_CHART_AXIS_REC* out) {
    if (!out) return;
    NdChart* c = chart_of(h);
    *out = c ? c->axis[axis].rec : ND_CHART_AXIS_REC{};
}

static void set_rec(ND_WIDGET h, int axis, int fields, const ND_CHART_AXIS_REC* rec) {
    NdChart* c = chart_of(h);
    if (!c || !rec) return;
    ND_CHART_AXIS_REC& r = c->axis[axis].rec;
    if (fields & ND_CHART_REC_DIVISIONS) r.divisions = rec->divisions;
    if (fields & ND_CHART_REC_DECIMALS) r.decimals = rec->decimals;
    if (fields & ND_CHART_REC_FIRST) r.first = rec->first;
    if (fields & ND_CHART_REC_WIDTH) r.width = rec->width;
    if (fields & ND_CHART_REC_COUNT) r.count = rec->count;
    nd_invalidate(h);
}

void ndtkit_chart_get_x_axis(ND_WIDGET h, ND_CHART_AXIS_REC* out) {
    get_rec(h, 0, out);
}
void ndtkit_chart_get_y_axis(ND_WIDGET h, ND_CHART_AXIS_REC* out) {
    get_rec(h, 1, out);
}
void ndtkit_chart_set_x_axis(ND_WIDGET h, int fields, const ND_CHART_AXIS_REC* rec) {
    set_rec(h, 0, fields, rec);
}
void ndtkit_chart_set_y_axis(ND_WIDGET h, int fields, const ND_CHART_AXIS_REC* rec) {
    set_rec(h, 1, fields, rec);
}

void ndtkit_chart_set_title(ND_WIDGET h, const char* title) {
    NdChart* c = chart_of(h);
    if (!c) return;
    c->title = title ? title : "";
    nd_invalidate(h);
}

long ndtkit_chart_get_title(ND_WIDGET h, char* out, long size) {
    NdChart* c = chart_of(h);
    return copy_text(c ? c->title : std::string(), out, size);
}

void ndtkit_chart_set_axis_title(ND_WIDGET h, int axis, const char* title) {
    NdChart* c = chart_of(h);
    if (!c || axis < 0 || axis > 1) return;
    c->axis[axis].title = title ? title : "";
    nd_invalidate(h);
}

long ndtkit_chart_get_axis_title(ND_WIDGET h, int axis, char* out, long size) {
    NdChart* c = chart_of(h);
    bool ok = c && axis >= 0 && axis <= 1;
    return copy_text(ok ? c->axis[axis].title : std::string(), out, size);
}

void ndtkit_chart_set_series_label(ND_WIDGET h, int series, const char* label) {
    NdChart* c = chart_of(h);
    if (!c || series < 1) return;
    if (label && *label)
        c->series_labels[series] = label;
    else
        c->series_labels.erase(series);
    nd_invalidate(h);
}

long ndtkit_chart_get_series_label(ND_WIDGET h, int series, char* out, long size) {
    NdChart* c = chart_of(h);
    auto it = c ? c->series_labels.find(series) : decltype(c->series_labels.end()){};
    return copy_text(c && it != c->series_labels.end() ? it->second : std::string(), out, size);
}

void ndtkit_chart_set_series_color(ND_WIDGET h, int series, ND_COLOR color) {
    NdChart* c = chart_of(h);
    if (!c || series < 1) return;
    c->series_colors[series] = color;
    nd_invalidate(h);
}

ND_COLOR ndtkit_chart_get_series_color(ND_WIDGET h, int series) {
    NdChart* c = chart_of(h);
    return c && series >= 1 ? series_color(*c, series) : 0x000000;
}

void ndtkit_chart_set_tick_label(ND_WIDGET h, int tick, const char* label) {
    NdChart* c = chart_of(h);
    if (!c) return;
    if (tick == 0 && !label)
        c->tick_labels.clear();
    else if (tick >= 1 && label && *label)
        c->tick_labels[tick - 1] = label;
    else if (tick >= 1)
        c->tick_labels.erase(tick - 1);
    nd_invalidate(h);
}

long ndtkit_chart_get_tick_label(ND_WIDGET h, int tick, char* out, long size) {
    NdChart* c = chart_of(h);
    auto it = c ? c->tick_labels.find(tick - 1) : decltype(c->tick_labels.end()){};
    return copy_text(c && it != c->tick_labels.end() ? it->second : std::string(), out, size);
}

int ndtkit_chart_get_part(ND_WIDGET h, int part, ND_RECT* out) {
    if (out) *out = ND_RECT{0, 0, 0, 0};
    NdChart* c = chart_of(h);
    if (!c) return 0;
    Frame f = frame_of(nd_widget(h));
    QRect r;
    switch (part) {
    case ND_CHART_PART_ALL:
        r = f.all;
        break;
    case ND_CHART_PART_TITLE:
        r = f.title;
        break;
    case ND_CHART_PART_Y_AXIS:
        r = f.yband;
        break;
    case ND_CHART_PART_X_AXIS:
        r = f.xband;
        break;
    case ND_CHART_PART_LEGEND:
        r = f.legend;
        break;
    case ND_CHART_PART_PLOT:
        r = f.has_plot ? f.plot : QRect();
        break;
    default:
        break;
    }
    if (r.width() <= 0 || r.height() <= 0) return 0;
    if (out) *out = ND_RECT{r.x(), r.y(), r.width(), r.height()};
    return 1;
}

int ndtkit_chart_get_readout(ND_WIDGET h, ND_CHART_READOUT* out) {
    if (out) *out = ND_CHART_READOUT{};
    NdChart* c = chart_of(h);
    if (!c || !c->readout_made) return 0;
    if (out) *out = c->readout;
    return 1;
}

void ndtkit_chart_set_readout(ND_WIDGET h, const char* text) {
    NdChart* c = chart_of(h);
    if (c) ndcore_strlcpy(c->readout.text, text ? text : "", sizeof c->readout.text);
}
