// small_gel.h - a small 8-bit native gel for the lane tools' tests:
// 40 x 130 pixels on a ground rising 0.2 per row from 20, with lanes
// 9 columns wide at the given centre columns, each holding bands at
// profile positions 20, 50 and 80 (rows TOP + 20, ...) of height 150 and
// a Gaussian width of 3 rows. A lane down a centre from row TOP to row
// BOTTOM has profile positions 0..99.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace small_gel {

constexpr int W = 40, H = 130, TOP = 10, BOTTOM = 109;

// bytes: the whole native image file.
inline std::string bytes(std::initializer_list<int> centres) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * i)) & 0xFF));
    };
    put(1, 2);
    put(W, 4);
    put(H, 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            double v = 20 + 0.2 * y;
            for (int centre : centres)
                if (std::abs(x - centre) <= 4)
                    for (int c : {20, 50, 80})
                        v += 150 * std::exp(-std::pow((y - TOP - c) / 3.0, 2));
            b.push_back((char)(uint8_t)std::lround(std::min(v, 255.0)));
        }
    return b;
}

} // namespace small_gel
