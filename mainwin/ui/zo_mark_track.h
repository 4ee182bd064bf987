// zo_mark_track.h - the pointer and the plain clicks while the outline or
// the axes of a band or a spot are marked point by point (states 12, 13
// and 14), which bands and spots handle alike; what a finished outline or
// a placed copy means stays with each.
#pragma once

struct ZO_INFO;

// Points of an outline marked by hand; the record keeps one more, for the
// point that follows the pointer.
constexpr int ZO_MARK_MAX_POINTS = 100;
// Two axes of two points each.
constexpr int ZO_MARK_AXIS_POINTS = 4;

// zo_mark_track: moves the point after the last marked one (or, while
// copying, the outline's centre, kept inside the template's allowed box)
// to the image point (x, y); the rubber point keeps its old place for the
// painter to erase. Answers whether anything moved and wants a repaint.
bool zo_mark_track(ZO_INFO* info, int x, int y);

// zo_mark_bound_click: a click while an outline is marked. Shift takes the
// last point back (caller names the repaint), otherwise (x, y) is added,
// doubled as the point that follows the pointer; past the last point the
// alert "too many points" is given and nothing is stored.
void zo_mark_bound_click(ZO_INFO* info, int x, int y, int shift, const char* caller);
