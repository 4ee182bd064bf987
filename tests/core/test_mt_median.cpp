// Medians, running medians, the string cut and letter labels. The filters
// are checked against a plain sliding upper median on random lines.

#include "core/kx_ltr.h"
#include "core/mt_median.h"
#include "core/st_head.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// naive_filter: the reference: each interior position sorts its own window.
template <class T> std::vector<T> naive_filter(long w, const std::vector<T>& in, int fill) {
    std::vector<T> out = in;
    long n = (long)in.size(), h = w / 2, end = n - h;
    for (long i = h; i < end; i++) {
        std::vector<T> win(in.begin() + (i - h), in.begin() + (i - h + w));
        std::sort(win.begin(), win.end());
        out[i] = win[w / 2];
    }
    if (fill) {
        for (long i = 0; i < h; i++)
            out[i] = out[h];
        for (long i = end; i < n; i++)
            out[i] = out[end - 1];
    }
    return out;
}

} // namespace

TEST(Median, Values) {
    const unsigned char b3[] = {3, 1, 2}, b4[] = {1, 2, 3, 4}, bhi[] = {200, 255, 7};
    EXPECT_EQ(mt_median_bytes(3, b3), 2);
    EXPECT_EQ(mt_median_bytes(4, b4), 3);    // the upper median
    EXPECT_EQ(mt_median_bytes(3, bhi), 200); // unsigned order
    EXPECT_EQ(mt_median_bytes(0, b3), 0);
    const int i4[] = {-5, 10, -20, 3};
    EXPECT_EQ(mt_median_ints(4, i4), 3);
    EXPECT_EQ(mt_median_ints(0, i4), 0);
    // more than 100 values go through an allocated buffer (freed: the leak
    // checker would see it)
    std::vector<unsigned char> many(101);
    for (int i = 0; i < 101; i++)
        many[i] = (unsigned char)((i * 37) % 101);
    EXPECT_EQ(mt_median_bytes(101, many.data()), 50);
    std::vector<int> ints(1001);
    for (int i = 0; i < 1001; i++)
        ints[i] = 500 - i;
    EXPECT_EQ(mt_median_ints(1001, ints.data()), 0);
}

TEST(Median, FilterCases) {
    // window 3 over 5 values changes positions 1 to 3
    unsigned char a[] = {9, 1, 8, 2, 7};
    ASSERT_EQ(mt_med_filter_bytes(3, 5, a, 0), 1);
    EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{9, 8, 2, 7, 7}));
    unsigned char b[] = {9, 1, 8, 2, 7};
    ASSERT_EQ(mt_med_filter_bytes(3, 5, b, 1), 1);
    EXPECT_EQ(std::vector<int>(b, b + 5), (std::vector<int>{8, 8, 2, 7, 7}));
    // an even window reaches one further left: position i reads i-2 .. i+1
    int c[] = {5, 1, 9, 3, 7, 2, 8, 4};
    ASSERT_EQ(mt_med_filter_ints(4, 8, c, 0), 1);
    EXPECT_EQ(std::vector<int>(c, c + 8), (std::vector<int>{5, 1, 5, 7, 7, 7, 8, 4}));

    // refused: nothing changes
    const unsigned char orig[] = {4, 0, 4, 0};
    const struct { long window, length; } refused[] = {{3, 0}, {4, 4}, {5, 4}, {0, 4}, {-1, 4}};
    for (const auto& r : refused) {
        unsigned char d[4] = {4, 0, 4, 0};
        EXPECT_EQ(mt_med_filter_bytes(r.window, r.length, d, 1), 0) << r.window;
        EXPECT_TRUE(std::equal(d, d + 4, orig)) << r.window;
        int e[4] = {4, 0, 4, 0};
        EXPECT_EQ(mt_med_filter_ints(r.window, r.length, e, 1), 0) << r.window;
    }
}

TEST(Median, FilterEqualsNaiveSlidingMedian) {
    std::mt19937 gen(12345);
    for (int trial = 0; trial < 400; trial++) {
        long n = 2 + gen() % 300;
        long w = 1 + gen() % std::min<long>(n - 1, 40);
        int fill = gen() % 2;
        // few distinct values too, so equal values enter and leave windows
        int range = trial % 3 == 0 ? 4 : 256;
        std::vector<unsigned char> bytes(n);
        std::vector<int> ints(n);
        for (long i = 0; i < n; i++) {
            bytes[i] = (unsigned char)(gen() % range);
            ints[i] = (int)(gen() % 2001) - 1000;
        }
        std::vector<unsigned char> want_b = naive_filter(w, bytes, fill);
        std::vector<int> want_i = naive_filter(w, ints, fill);
        ASSERT_EQ(mt_med_filter_bytes(w, n, bytes.data(), fill), 1);
        ASSERT_EQ(mt_med_filter_ints(w, n, ints.data(), fill), 1);
        ASSERT_EQ(bytes, want_b) << "window " << w << " length " << n;
        ASSERT_EQ(ints, want_i) << "window " << w << " length " << n;
    }
}

TEST(Strings, Head) {
    const struct {
        const char* text;
        char ch;
        const char* head;
    } cases[] = {{"a.b.c", '.', "a.b"},
                 {"abc", '.', "abc"},
                 {".abc", '.', ""},
                 {"", '.', ""},
                 {"x/y/z", '/', "x/y"}};
    for (const auto& c : cases) {
        char out[16];
        EXPECT_STREQ(st_head(out, sizeof out, c.text, c.ch), c.head) << c.text;
    }
    // any length, and in place
    std::string longer(5000, 'a');
    longer += ".tvx";
    std::vector<char> out(longer.size() + 1);
    EXPECT_EQ(std::string(st_head(out.data(), out.size(), longer.c_str(), '.')),
              std::string(5000, 'a'));
    char in_place[] = "dir/img.tvx";
    EXPECT_STREQ(st_head(in_place, sizeof in_place, in_place, '.'), "dir/img");
    // a head that does not fit is refused, not cut
    char small[4];
    EXPECT_STREQ(st_head(small, sizeof small, "abcdef.x", '.'), "");
}

TEST(Strings, Letters) {
    const struct {
        int index;
        const char* label;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "a"}, {51, "z"}, {52, ""}, {-1, ""}};
    for (const auto& c : cases) {
        char out[2] = {'?', '?'};
        kx_ltr(c.index, out);
        EXPECT_STREQ(out, c.label) << c.index;
    }
}
