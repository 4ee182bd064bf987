// embryo_image.h - zebrafish embryos drawn for the embryo finder's tests:
// a dark head disc with a tail tube of known length, width and direction,
// straight or bent along an arc, antialiased by 4 x 4 supersampling, on a
// light background (larger values are darker), with the truth the tests
// check against: the tube's centre line.
#pragma once

#include "tests/spots/spot_image.h"

#include <cmath>
#include <vector>

struct Pt {
    double x, y;
};

// DrawnFish: head disc of radius head_r at (hx, hy); a tube of half width
// tube_w leaving the head centre at angle (degrees, counter-clockwise, 90
// up) for len pixels, bending with radius bend (0 straight; positive turns
// counter-clockwise) after straight pixels.
struct DrawnFish {
    double hx, hy, angle, len;
    double bend = 0, straight = 0;
    double head_r = 5.5, tube_w = 3;
    int head_dv = 235, tube_dv = 190;
    // two eyes either side of the body axis, ahead of the head centre
    double eye_r = 3, eye_apart = 3.5, eye_ahead = 2;
    int eye_dv = 250;

    // eye: the centre of eye side (-1, 1).
    Pt eye(int side) const {
        const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
        return {hx - eye_ahead * c - eye_apart * side * s,
                hy + eye_ahead * s - eye_apart * side * c};
    }

    // centre_line: the tube's centre line at every 0.25 pixel.
    std::vector<Pt> centre_line() const {
        std::vector<Pt> out;
        double x = hx, y = hy, a = angle * M_PI / 180;
        for (double s = 0; s <= len; s += 0.25) {
            out.push_back({x, y});
            if (bend != 0 && s >= straight) a += 0.25 / bend;
            x += 0.25 * std::cos(a);
            y -= 0.25 * std::sin(a);
        }
        return out;
    }
    // point_at: the centre line s pixels from the head centre.
    Pt point_at(double s) const {
        const std::vector<Pt> c = centre_line();
        const size_t k = std::min(c.size() - 1, (size_t)std::lround(s / 0.25));
        return c[k];
    }
};

// distance_to: the distance of (x, y) from the nearest point of line.
inline double distance_to(const std::vector<Pt>& line, double x, double y) {
    double best = 1e9;
    for (const Pt& p : line)
        best = std::min(best, std::hypot(p.x - x, p.y - y));
    return best;
}

// draw_fish: the embryos on img, each pixel the darkest level any of them
// covers, mixed with the background by the covered share of its 16
// sub-samples. The shapes are painted on a 4 x 4 sub-sample grid: the
// tube as discs of its half width along the centre line, then the head.
inline void draw_fish(SpotImage& img, const std::vector<DrawnFish>& fish, int background) {
    for (const DrawnFish& f : fish) {
        const int r = (int)(f.len + f.head_r + f.tube_w + 3);
        const int x0 = (int)f.hx - r, y0 = (int)f.hy - r, n = 2 * r + 1, sn = 4 * n;
        std::vector<uint8_t> sub((size_t)sn * sn, 0); // 0 background, 1 tube, 2 head, 3 eye
        auto sub_xy = [&](int i) { return -0.375 + 0.25 * (i % 4) + i / 4; };
        auto paint = [&](double cx, double cy, double rad, uint8_t what) {
            const int i0 = std::max(0, (int)((cx - x0 - rad) * 4) - 2);
            const int i1 = std::min(sn - 1, (int)((cx - x0 + rad) * 4) + 3);
            const int j0 = std::max(0, (int)((cy - y0 - rad) * 4) - 2);
            const int j1 = std::min(sn - 1, (int)((cy - y0 + rad) * 4) + 3);
            for (int j = j0; j <= j1; j++)
                for (int i = i0; i <= i1; i++)
                    if (std::hypot(x0 + sub_xy(i) - cx, y0 + sub_xy(j) - cy) <= rad)
                        sub[(size_t)j * sn + i] = std::max(sub[(size_t)j * sn + i], what);
        };
        for (const Pt& p : f.centre_line())
            paint(p.x, p.y, f.tube_w, 1);
        paint(f.hx, f.hy, f.head_r, 2);
        if (f.eye_r > 0)
            for (int side : {-1, 1})
                paint(f.eye(side).x, f.eye(side).y, f.eye_r, 3);
        for (int y = 0; y < n; y++)
            for (int x = 0; x < n; x++) {
                const int ix = x0 + x, iy = y0 + y;
                if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
                double sum = 0;
                for (int sy = 0; sy < 4; sy++)
                    for (int sx = 0; sx < 4; sx++) {
                        const uint8_t w = sub[(size_t)(4 * y + sy) * sn + 4 * x + sx];
                        sum += w == 3   ? f.eye_dv
                               : w == 2 ? f.head_dv
                               : w == 1 ? f.tube_dv
                                        : background;
                    }
                const int v = (int)std::lround(sum / 16);
                if (v > img.at(ix, iy)) img.at(ix, iy) = v;
            }
    }
}

// draw_ellipse: a uniform ellipse of axes a (along x) and b of level v, antialiased the same way.
inline void draw_ellipse(SpotImage& img, double cx, double cy, double a, double b, int v,
                         int background) {
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            double sum = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    const double px = x - 0.375 + 0.25 * sx - cx, py = y - 0.375 + 0.25 * sy - cy;
                    sum += (px * px / (a * a) + py * py / (b * b) <= 1.0) ? v : background;
                }
            const int level = (int)std::lround(sum / 16);
            if (level > img.at(x, y)) img.at(x, y) = level;
        }
}
