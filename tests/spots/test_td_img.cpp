// Image line cache: the buffer plan, pixels against native images written
// here, use counting with the idle-buffer rule, refusals that leave nothing
// behind, and the profile readers of the embryo and strip finders.

#include "spots/td_img.h"

#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using PixelFn = std::function<uint32_t(int x, int y)>;

uint32_t ramp8(int x, int y) {
    return (uint32_t)(x * 7 + y * 13) & 0xFF;
}
uint32_t ramp16(int x, int y) {
    return (uint32_t)(x * 31 + y * 977) & 0xFFFF;
}

// write_tvx: a native image: "II" or "MM", depth, width, height, then the
// rows, each sample in the file's byte order.
void write_tvx(const std::string& path, int width, int height, int depth, bool big,
               const PixelFn& pixel) {
    std::string b;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            b.push_back((char)(v >> (8 * (big ? bytes - 1 - i : i))));
    };
    b += big ? "MM" : "II";
    put((uint32_t)depth, 2);
    put((uint32_t)width, 4);
    put((uint32_t)height, 4);
    b.reserve(b.size() + (size_t)width * height * depth);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            put(pixel(x, y), depth);
    write_file(path, b);
}

IMG_INFO info_of(int width, int height, int bytes) {
    IMG_INFO info{};
    info.width = width;
    info.height = height;
    info.bytes = bytes;
    info.original_width = width;
    info.original_height = height;
    return info;
}

// value: the pixel at p as the cache holds it (16-bit little-endian).
uint32_t value(const unsigned char* p, int bytes) {
    return bytes == 1 ? p[0] : (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

// An image file with its cache.
struct Cached {
    TempDir dir;
    IMG_INFO info;
    IMG_CACHE* cache = nullptr;
    Cached(int width, int height, int depth, bool big, const PixelFn& pixel)
        : info(info_of(width, height, depth)) {
        const std::string path = dir.file("img.tvx");
        write_tvx(path, width, height, depth, big, pixel);
        EXPECT_EQ(tdi_init(&cache, path.c_str(), &info), TDI_OK);
    }
    ~Cached() { tdi_destroy(&cache); }
};

int loaded(const IMG_CACHE* c, int b) {
    return c->buf_info[b]->loaded;
}

} // namespace

TEST(LineCache, BufferPlanTable) {
    struct Case {
        int height, bytes_per_line, lines, buffers;
    } cases[] = {
        {1000, 1000, 1000, 1},               // 1000 x 1000 one byte: one buffer
        {3000, 8000, 524, 6},                // 4000 x 3000 two bytes: the last of 380 lines
        {4096, 4096, 1024, 4}, {5, 1, 5, 1}, // never more lines than the image
        {10, 5000000, 1, 10},                // a line above 4 MiB: one line per buffer
        {0, 100, 0, 0},                      // sizes that are not positive plan nothing
        {100, 0, 0, 0},        {-3, 100, 0, 0},
    };
    for (const Case& c : cases) {
        int lines = -1, buffers = -1;
        EXPECT_EQ(tdi_plan_lines(c.height, c.bytes_per_line, &lines, &buffers), c.lines > 0);
        EXPECT_EQ(lines, c.lines) << c.height << " x " << c.bytes_per_line;
        EXPECT_EQ(buffers, c.buffers) << c.height << " x " << c.bytes_per_line;
    }
}

TEST(LineCache, PixelsAgreeWithTheFile) {
    struct Case {
        int width, height, depth;
        bool big;
        int buffers;
    } cases[] = {
        {4000, 1100, 1, false, 2}, // 1048 lines per buffer
        {3000, 1500, 2, true, 3},  // 699 lines per buffer, read from "MM"
        {37, 23, 2, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const PixelFn& fn = c.depth == 1 ? PixelFn(ramp8) : PixelFn(ramp16);
        Cached img(c.width, c.height, c.depth, c.big, fn);
        ASSERT_NE(img.cache, nullptr);
        EXPECT_EQ(img.cache->num_buffers, c.buffers);
        EXPECT_EQ(img.cache->bytes_per_line, c.width * c.depth);
        const IMG_CACHE_BUF* last = img.cache->buf_info[c.buffers - 1];
        EXPECT_EQ(last->first_line + last->lines, c.height);
        for (int y : {0, 1, c.height / 2, c.height - 1})
            for (int x : {0, 5, c.width - 1}) {
                const unsigned char* p = tdi_get_line(img.cache, y, x);
                ASSERT_NE(p, nullptr) << x << "," << y;
                EXPECT_EQ(value(p, c.depth), fn(x, y)) << x << "," << y;
            }
        // outside the image there is no line
        EXPECT_EQ(tdi_get_line(img.cache, -1, 0), nullptr);
        EXPECT_EQ(tdi_get_line(img.cache, c.height, 0), nullptr);
        EXPECT_EQ(tdi_get_line(img.cache, 0, -1), nullptr);
        EXPECT_EQ(tdi_get_line(img.cache, 0, c.width), nullptr);
        EXPECT_EQ(tdi_get_line(nullptr, 0, 0), nullptr);
    }
}

TEST(LineCache, UsesAreCountedPerLine) {
    Cached img(100, 50, 1, false, ramp8);
    ASSERT_NE(img.cache, nullptr);
    const IMG_CACHE_BUF* buf = img.cache->buf_info[0];
    ASSERT_NE(tdi_get_line(img.cache, 7, 0), nullptr);
    ASSERT_NE(tdi_get_line(img.cache, 9, 0), nullptr);
    ASSERT_NE(tdi_get_line(img.cache, 7, 3), nullptr);
    EXPECT_EQ(buf->use_count, 3);
    ASSERT_NE(buf->head, nullptr);
    EXPECT_EQ(buf->head->line, 7); // in the order of first use
    EXPECT_EQ(buf->head->use_count, 2);
    EXPECT_EQ(buf->tail->line, 9);
    EXPECT_EQ(tdi_release_line(img.cache, 7), TDI_OK); // still in use
    EXPECT_EQ(buf->head->line, 7);
    EXPECT_EQ(tdi_release_line(img.cache, 7), TDI_OK); // its node goes
    EXPECT_EQ(buf->head->line, 9);
    EXPECT_EQ(buf->head, buf->tail);
    EXPECT_EQ(tdi_release_line(img.cache, 7), TDI_NOT_IN_USE);
    EXPECT_EQ(buf->use_count, 1);
    EXPECT_EQ(tdi_release_line(img.cache, 9), TDI_OK);
    EXPECT_EQ(buf->head, nullptr);
    EXPECT_EQ(buf->tail, nullptr);
    EXPECT_EQ(loaded(img.cache, 0), 1); // buffer 0 is never freed
    EXPECT_EQ(tdi_release_line(img.cache, 60), TDI_NOT_IN_USE);
}

// Uses and releases in any order, against a plain list of (line, count)
// in the order of first use: head, tail, every node's count and both
// links agree after each step, whichever node (head, middle, tail) goes.
TEST(LineCache, UseListFollowsAnyOrderOfReleases) {
    Cached img(100, 50, 1, false, ramp8);
    ASSERT_NE(img.cache, nullptr);
    const IMG_CACHE_BUF* buf = img.cache->buf_info[0];
    std::vector<std::pair<int, int>> model;
    auto check = [&](const char* step, int line) {
        SCOPED_TRACE(std::string(step) + " " + std::to_string(line));
        const IMG_CACHE_LINE* node = buf->head;
        const IMG_CACHE_LINE* prev = nullptr;
        int uses = 0;
        for (const auto& [l, n] : model) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->line, l);
            EXPECT_EQ(node->use_count, n);
            EXPECT_EQ(node->prev, prev);
            uses += n;
            prev = node;
            node = node->next;
        }
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(buf->tail, prev);
        EXPECT_EQ(buf->use_count, uses);
    };
    // +line: one use; -line: one release
    const int steps[] = {+5, +9, +2, +9, +30, -9, -2, +2, -5, -9, +5, -30, -2, -5, -5, +7, -7};
    for (int s : steps) {
        const int line = s < 0 ? -s : s;
        auto it = std::find_if(model.begin(), model.end(),
                               [&](const auto& e) { return e.first == line; });
        if (s > 0) {
            ASSERT_NE(tdi_get_line(img.cache, line, 0), nullptr);
            if (it == model.end())
                model.push_back({line, 1});
            else
                it->second++;
        } else {
            EXPECT_EQ(tdi_release_line(img.cache, line),
                      it == model.end() ? TDI_NOT_IN_USE : TDI_OK);
            if (it != model.end() && --it->second == 0) model.erase(it);
        }
        check(s > 0 ? "use" : "release", line);
    }
    EXPECT_TRUE(model.empty());
    // a line whose node went is used anew at the tail
    ASSERT_NE(tdi_get_line(img.cache, 40, 0), nullptr);
    ASSERT_NE(tdi_get_line(img.cache, 5, 0), nullptr);
    EXPECT_EQ(buf->tail->line, 5);
    EXPECT_EQ(tdi_release_all(img.cache), TDI_OK);
    EXPECT_EQ(tdi_release_line(img.cache, 5), TDI_NOT_IN_USE);
    ASSERT_NE(tdi_get_line(img.cache, 5, 0), nullptr);
    EXPECT_EQ(buf->head, buf->tail);
    EXPECT_EQ(buf->head->use_count, 1);
}

TEST(LineCache, IdleBuffersAndReleaseAll) {
    Cached img(4096, 4096, 1, false, ramp8); // four buffers of 1024 lines
    IMG_CACHE* c = img.cache;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->num_buffers, 4);
    EXPECT_EQ(c->num_loaded, 1);
    // buffer 1 used and given back while only two are loaded: it stays
    ASSERT_NE(tdi_get_line(c, 1500, 0), nullptr);
    EXPECT_EQ(tdi_release_line(c, 1500), TDI_OK);
    EXPECT_EQ(loaded(c, 1), 1);
    // a third buffer; when its last use goes, the idle buffer 1 is freed
    ASSERT_NE(tdi_get_line(c, 2100, 0), nullptr);
    EXPECT_EQ(c->num_loaded, 3);
    EXPECT_EQ(tdi_release_line(c, 2100), TDI_OK);
    EXPECT_EQ(loaded(c, 1), 0);
    EXPECT_EQ(loaded(c, 2), 1);
    EXPECT_EQ(c->num_loaded, 2);
    // release_all keeps buffer 0 only; buffer 3 reloads on demand
    const unsigned char* first = tdi_get_line(c, 3, 0);
    ASSERT_NE(tdi_get_line(c, 3500, 0), nullptr);
    EXPECT_EQ(tdi_release_all(c), TDI_OK);
    EXPECT_EQ(c->num_loaded, 1);
    EXPECT_EQ(c->buf_info[0]->head, nullptr);
    EXPECT_EQ(value(first, 1), ramp8(0, 3)); // buffer 0's lines stay valid
    const unsigned char* p = tdi_get_line(c, 4095, 4000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(value(p, 1), ramp8(4000, 4095));
    EXPECT_EQ(loaded(c, 3), 1);
}

TEST(LineCache, RefusalsLeaveNothing) {
    mh_set_suppress(1, 0);
    TempDir dir;
    const std::string path = dir.file("img.tvx");
    write_tvx(path, 100, 50, 1, false, ramp8);
    const IMG_INFO infos[] = {
        info_of(100, 51, 1), // the file is shorter than the header says
        info_of(99, 50, 1),  // narrower
        info_of(100, 50, 2), // other depth
        info_of(0, 50, 1),   // sizes that are not positive
        info_of(100, -2, 1), info_of(100, 50, 3),
    };
    for (const IMG_INFO& info : infos) {
        IMG_CACHE* c = (IMG_CACHE*)&dir; // any non-null value is overwritten
        EXPECT_EQ(tdi_init(&c, path.c_str(), &info), TDI_READ_FAILED);
        EXPECT_EQ(c, nullptr);
    }
    IMG_INFO good = info_of(100, 50, 1);
    IMG_CACHE* c = nullptr;
    EXPECT_EQ(tdi_init(&c, dir.file("none.tvx").c_str(), &good), TDI_READ_FAILED);
    EXPECT_EQ(tdi_init(&c, "", &good), TDI_READ_FAILED); // no acquired image
    EXPECT_EQ(tdi_init(&c, path.c_str(), nullptr), TDI_READ_FAILED);
    EXPECT_EQ(c, nullptr);
    // out of memory at every allocation in turn: nothing left, never a cache
    int failures = 0;
    for (int n = 0; n < 20; n++) {
        ndcore_fail_alloc_after(n);
        int r = tdi_init(&c, path.c_str(), &good);
        ndcore_fail_alloc_after(-1);
        if (r == TDI_OK) break;
        EXPECT_TRUE(r == TDI_NO_MEMORY || r == TDI_READ_FAILED) << n;
        EXPECT_EQ(c, nullptr);
        failures++;
    }
    ASSERT_NE(c, nullptr);
    EXPECT_GE(failures, 5);
    tdi_destroy(&c);
    EXPECT_EQ(c, nullptr);
    tdi_destroy(&c);
    tdi_destroy(nullptr);
}

namespace {

// A strip image of 64 x 100 pixels: top pad 25 rows, strip 60 rows
// (original_height), so its centre line is row 55.
constexpr int SW = 64, SH = 100;
uint32_t strip(int x, int y) {
    if (y == 55) return x <= 44 ? 100 : 230;               // the strip ends after column 44
    if (y >= 10 && y < 20 && x >= 10 && x < 20) return 80; // 30 above a background of 50
    if (y >= 30 && y < 40 && x >= 0 && x < 10) return (x == 0) ? 40 : 55; // 10 % at or below 50
    return (uint32_t)(x + y) % 7 == 0 ? 3 : 9; // a field whose most frequent value is 9
}

} // namespace

TEST(LineCache, ProfileReaders) {
    Cached img(SW, SH, 1, false, strip);
    IMG_CACHE* c = img.cache;
    ASSERT_NE(c, nullptr);
    IMG_INFO info = img.info;
    info.original_height = 60;
    int flag = -1;
    // all pixels 30 above the background: flag 1, their mean
    EXPECT_EQ(tdi_das_rectangle(c, 1, 10, 19, 10, 19, 50, &flag), 80);
    EXPECT_EQ(flag, 1);
    // 10 % at or below the background, none 20 above: flag 0
    EXPECT_EQ(tdi_das_rectangle(c, 1, 0, 9, 30, 39, 50, &flag), 55);
    EXPECT_EQ(flag, 0);
    // nothing above the background: no average, 0
    EXPECT_EQ(tdi_das_rectangle(c, 1, 0, 5, 0, 5, 200, &flag), 0);
    EXPECT_EQ(flag, 0);
    // not a rectangle, and a rectangle clipped to the image
    EXPECT_EQ(tdi_das_rectangle(c, 1, 9, 8, 0, 5, 0, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(tdi_das_rectangle(c, 1, 10, 500, 10, 19, 50, &flag), 80);
    EXPECT_EQ(tdi_das_rectangle(c, 2, 10, 19, 10, 19, 50, &flag), 0);

    EXPECT_EQ(tdi_das_rightedge(&info, c), 44);
    IMG_INFO dark = info;
    dark.original_height = 20; // centre row 35: dark nowhere, so column original_width - 2
    EXPECT_EQ(tdi_das_rightedge(&dark, c), SW - 2);
    IMG_INFO off = info;
    off.original_height = 400; // the centre row lies below the image
    EXPECT_EQ(tdi_das_rightedge(&off, c), 2);

    // the most frequent value of the square, clipped at the image's corner
    EXPECT_EQ(tdi_fish_background(&info, c, 40, 80, 10), 9);
    EXPECT_EQ(tdi_fish_background(&info, c, 0, 0, 10), 9);
    EXPECT_EQ(tdi_fish_background(&info, c, 15, 15, 8), 80); // h = 4: inside the bright square
    EXPECT_EQ(tdi_fish_background(&info, c, 500, 500, 10), 0);

    // slices from row 27 to row 83 of columns 5 and 50
    std::vector<int32_t> left(100), right(100);
    int n = tdi_das_slices(&info, c, 5, left.data(), 50, right.data(), 100);
    EXPECT_EQ(n, 57);
    for (int k = 0; k < n; k++) {
        EXPECT_EQ(left[k], (int32_t)strip(5, 27 + k)) << k;
        EXPECT_EQ(right[k], (int32_t)strip(50, 27 + k)) << k;
    }
    EXPECT_EQ(tdi_das_slices(&info, c, 5, left.data(), 50, right.data(), 10), 10);
    EXPECT_EQ(tdi_das_slices(&info, c, 5, left.data(), SW, right.data(), 100), 0);
    IMG_INFO tall = info;
    tall.original_height = 200; // rows past the image end the slices
    EXPECT_EQ(tdi_das_slices(&tall, c, 5, left.data(), 50, right.data(), 200), SH - 27);

    std::vector<int32_t> row(SW);
    EXPECT_EQ(tdi_das_horizontal(&info, c, 55, 0, 0, row.data()), 1);
    EXPECT_EQ(row[44], 100);
    EXPECT_EQ(row[45], 230);
    EXPECT_EQ(tdi_das_horizontal(&info, c, SH, 0, 0, row.data()), 0);

    // 2-byte images are refused by every reader
    IMG_INFO wide = info;
    wide.bytes = 2;
    EXPECT_EQ(tdi_fish_background(&wide, c, 40, 80, 10), 0);
    EXPECT_EQ(tdi_das_rightedge(&wide, c), 0);
    EXPECT_EQ(tdi_das_slices(&wide, c, 5, left.data(), 50, right.data(), 100), 0);
    EXPECT_EQ(tdi_das_horizontal(&wide, c, 55, 0, 0, row.data()), 0);
    tdi_release_all(c);
}
