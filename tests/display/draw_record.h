// draw_record.h - records what the drawing primitives are asked to draw,
// as owned copies, and writes each call as one short line, so that a test
// compares the marks of a painter with a table of expected lines.
//
// A line is the operation, its integer arguments, its text or value, and
// the widget's colour code: "tick 100 50 10 0 @5", "text 106 38 0 '3 : 2.50'
// @5", "poly 4 1 1 [10,20 30,20 30,40 10,40] @11", "color 11 10 0 0".
#pragma once

#include "display/ih_drw.h"

#include <cstdio>
#include <string>
#include <vector>

struct DrawnCall {
    IH_DRAW_OP op;
    ND_WIDGET widget;
    int32_t depth;
    DRAW_COLOR color;
    std::vector<int32_t> v;
    double value;
    std::string text;
    bool has_text;
    std::vector<ND_POINT> points;
    const void* record;
    const void* cells;
};

inline const char* draw_op_name(IH_DRAW_OP op) {
    static const char* const names[] = {
        "hold",  "release", "color", "font", "line", "box",   "cbox", "ellipse", "arc",
        "cross", "tick",    "xmark", "poly", "text", "vmark", "grid", "lane",
    };
    return op >= 0 && op < (int)(sizeof names / sizeof names[0]) ? names[op] : "?";
}

// describe: the call as one line (see above).
inline std::string describe(const DrawnCall& c) {
    std::string s = draw_op_name(c.op);
    for (int32_t x : c.v)
        s += " " + std::to_string(x);
    if (!c.points.empty()) {
        s += " [";
        for (size_t i = 0; i < c.points.size(); i++)
            s += (i ? " " : "") + std::to_string(c.points[i].x) + "," +
                 std::to_string(c.points[i].y);
        s += "]";
    }
    if (c.op == IH_OP_VALUE_MARKER) {
        char b[64];
        std::snprintf(b, sizeof b, " =%g", c.value);
        s += b;
    }
    if (c.has_text && c.op != IH_OP_GRID) s += " '" + c.text + "'";
    if (c.op != IH_OP_COLOR && c.op != IH_OP_FONT && c.op != IH_OP_HOLD && c.op != IH_OP_RELEASE)
        s += " @" + std::to_string(c.color);
    return s;
}

// DrawRecorder: records every call while it lives.
class DrawRecorder {
  public:
    DrawRecorder() { previous_ = ih_draw_set_recorder(&DrawRecorder::take, this); }
    ~DrawRecorder() { ih_draw_set_recorder(previous_, nullptr); }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    std::vector<DrawnCall> calls;

    void clear() { calls.clear(); }
    // lines: the calls made from outside the primitives (depth 0), or of
    // every depth, described; with marks_only, without holds, releases
    // and set-ups.
    std::vector<std::string> lines(bool marks_only = false, bool nested = false) const {
        std::vector<std::string> v;
        for (const DrawnCall& c : calls) {
            if (!nested && c.depth > 0) continue;
            if (marks_only && (c.op == IH_OP_HOLD || c.op == IH_OP_RELEASE || c.op == IH_OP_COLOR ||
                               c.op == IH_OP_FONT))
                continue;
            v.push_back(describe(c));
        }
        return v;
    }
    // of: the depth-0 calls of one operation.
    std::vector<DrawnCall> of(IH_DRAW_OP op) const {
        std::vector<DrawnCall> v;
        for (const DrawnCall& c : calls)
            if (c.op == op && c.depth == 0) v.push_back(c);
        return v;
    }

  private:
    static void take(const IH_DRAW_CALL* call, void* context) {
        auto* self = static_cast<DrawRecorder*>(context);
        DrawnCall c{};
        c.op = call->op;
        c.widget = call->widget;
        c.depth = call->depth;
        c.color = call->color;
        c.v.assign(call->v, call->v + call->nv);
        c.value = call->value;
        c.has_text = call->text != nullptr;
        if (call->text) c.text = call->text;
        if (call->points && call->op == IH_OP_POLY && call->v[0] > 0)
            c.points.assign(call->points, call->points + call->v[0]);
        c.record = call->record;
        c.cells = call->cells;
        self->calls.push_back(std::move(c));
    }
    IH_DRAW_RECORDER previous_ = nullptr;
};
