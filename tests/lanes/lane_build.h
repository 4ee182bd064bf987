// lane_build.h - small builders for the lane tests: lanes with given centre
// lines and profiles, feature lists from positions and back.
#pragma once

#include "calibration/ih_luval.h"
#include "core/kx_mem.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/ln_lane.h"
#include "tests/support/test_util.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lane_build {

// lane: a new lane with the given centre points and widths.
inline LANE* lane(const std::vector<LN_POINT>& points, int left = 0, int right = 0) {
    LANE* l = ln_make_lane();
    l->left_width = left;
    l->right_width = right;
    l->num_center_points = (int)points.size();
    if (!points.empty()) {
        l->center_coords = (LN_POINT*)kx_alloc_msg((long)(points.size() * sizeof(LN_POINT)));
        for (size_t i = 0; i < points.size(); i++)
            l->center_coords[i] = points[i];
    }
    return l;
}

// ints: a block of kx_alloc_msg holding exactly the values (so the
// sanitizer sees a read one past them).
inline int32_t* ints(const std::vector<int>& v) {
    int32_t* a = (int32_t*)kx_alloc_msg((long)(v.size() * sizeof(int32_t)));
    for (size_t i = 0; i < v.size(); i++)
        a[i] = v[i];
    return a;
}

// set_profile: replaces the lane's profile by values.
inline void set_profile(LANE* l, const std::vector<int>& values) {
    kx_free(l->data_values);
    l->data_values = values.empty() ? nullptr : ints(values);
    l->num_data_values = (int)values.size();
}

// positions: the feat.y of the nodes after head.
inline std::vector<int> positions(const FEATURE* head) {
    std::vector<int> v;
    for (const FEATURE* f = head ? head->next : nullptr; f; f = f->next)
        v.push_back(f->feat.y);
    return v;
}

// values: the feat.x of the nodes after head.
inline std::vector<int> values(const FEATURE* head) {
    std::vector<int> v;
    for (const FEATURE* f = head ? head->next : nullptr; f; f = f->next)
        v.push_back(f->feat.x);
    return v;
}

// fill: the list of head holds nodes at the given (position feat.y,
// value feat.x) pairs after it, in that order.
inline void fill(FEATURE* head, const std::vector<std::pair<int, int>>& pos_val) {
    ln_free_features(head);
    FEATURE* tail = head;
    for (const auto& [pos, val] : pos_val) {
        FEATURE* f = ln_make_node();
        f->feat.y = pos;
        f->feat.x = val;
        tail->next = f;
        tail = f;
    }
}

// gauss: adds a Gaussian bump of height h centred at c with sigma s to v,
// rounded.
inline void gauss(std::vector<int>& v, double c, double s, double h) {
    for (size_t i = 0; i < v.size(); i++)
        v[i] += (int)std::lround(h * std::exp(-0.5 * ((double)i - c) * ((double)i - c) / (s * s)));
}

// write_tvx: a native image at path, W x H pixels of bits (8 or 16) per
// pixel, pixel(x, y) each, written byte by byte ("II", little-endian).
inline void write_tvx(const std::string& path, int W, int H, int bits,
                      const std::function<int(int, int)>& pixel) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * i)) & 0xFF));
    };
    put((uint32_t)bits / 8, 2);
    put((uint32_t)W, 4);
    put((uint32_t)H, 4);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            put((uint32_t)pixel(x, y), bits / 8);
    write_file(path, b);
}

// ImageItems: the image-information items beside a native image, its
// header and its lookup among them (null when it has none).
struct ImageItems {
    ANALYSIS_ITEM** items = nullptr;
    int count = 0;
    IMG_INFO info{};
    const IMGINTINFO* lookup = nullptr;
    explicit ImageItems(const std::string& tvx) {
        count = io_read_inf(tvx.c_str(), &items);
        for (int i = 0; i < count; i++) {
            if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
                info = *(const IMG_INFO*)items[i]->analysis_ptr;
            if (items[i]->analysis_type == AT_IMG_LOOKUP)
                lookup = (const IMGINTINFO*)items[i]->analysis_ptr;
        }
    }
    ~ImageItems() {
        if (count > 0) io_free_item_list(items, count);
    }
    ImageItems(const ImageItems&) = delete;
    ImageItems& operator=(const ImageItems&) = delete;
};

} // namespace lane_build
