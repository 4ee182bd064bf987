// The LZW decoder: the strips of libtiff-written LZW files decode to what
// libtiff decodes from them (tests/imagefiles/data/tiff_fixtures.py), and
// hand-made code streams show the code-width changes, the KwKwK case, the
// clear codes, the exact fit of the output and the refusals.

#include "imagefiles/io_lzw.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Codes: a code and its width in bits, packed most significant bit first.
struct Code {
    uint32_t value;
    unsigned bits;
};

std::vector<uint8_t> pack(const std::vector<Code>& codes) {
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    unsigned n = 0;
    for (const Code& c : codes) {
        acc = acc << c.bits | c.value;
        n += c.bits;
        while (n >= 8) {
            out.push_back((uint8_t)(acc >> (n - 8)));
            n -= 8;
        }
    }
    if (n) out.push_back((uint8_t)(acc << (8 - n)));
    return out;
}

// literals: CLR, then count single-byte codes (i mod 251) at the width
// TIFF's early change gives each (entries are added from the second code
// on; the width grows after entries 510, 1022 and 2046), then EOI one bit
// narrower than it must be when short_eoi.
std::vector<uint8_t> literals(size_t count, bool short_eoi, std::string* expect) {
    std::vector<Code> codes{{LZW_CLR_CODE, 9}};
    uint32_t next_free = LZW_FIRST_FREE;
    unsigned width = 9;
    for (size_t i = 0; i < count; i++) {
        codes.push_back({(uint32_t)(i % 251), width});
        expect->push_back((char)(i % 251));
        if (i > 0) {
            next_free++;
            width = next_free > 2046 ? 12 : next_free > 1022 ? 11 : next_free > 510 ? 10 : 9;
        }
    }
    codes.push_back({LZW_EOI_CODE, short_eoi ? width - 1 : width});
    return pack(codes);
}

struct Case {
    const char* what;
    std::vector<Code> codes;
    size_t out_len;
    int result;
    std::string output;
};

TEST(LzwDecoder, HandMadeStreams) {
    const unsigned W = 9;
    std::vector<Case> cases = {
        {"two literals", {{256, W}, {'A', W}, {'B', W}, {257, W}}, 16, 1, "AB"},
        {"KwKwK: the next free code repeats the last string",
         {{256, W}, {'A', W}, {258, W}, {257, W}},
         16,
         1,
         "AAA"},
        {"a second clear changes nothing",
         {{256, W}, {256, W}, {'A', W}, {'B', W}, {258, W}, {257, W}},
         16,
         1,
         "ABAB"},
        {"no clear first: no entry for the first code",
         {{'A', W}, {'B', W}, {258, W}, {257, W}},
         16,
         1,
         "ABAB"},
        {"clear in the middle",
         {{256, W}, {'A', W}, {'B', W}, {256, W}, {'C', W}, {'D', W}, {258, W}, {257, W}},
         16,
         1,
         "ABCDCD"},
        {"the end code first", {{257, W}}, 16, 1, ""},
        {"output fits exactly", {{256, W}, {'A', W}, {'B', W}, {257, W}}, 2, 1, "AB"},
        {"one byte more than the output", {{256, W}, {'A', W}, {'B', W}, {257, W}}, 1, 0, "A"},
        {"output full, then more codes",
         {{256, W}, {'A', W}, {'B', W}, {'C', W}, {257, W}},
         2,
         0,
         "AB"},
        {"a code beyond the next free entry", {{256, W}, {'A', W}, {300, W}, {257, W}}, 16, 0, "A"},
        {"an entry code right after a clear", {{256, W}, {258, W}, {257, W}}, 16, 0, ""},
        {"an entry code before any string", {{258, W}, {257, W}}, 16, 0, ""},
        {"input ends before the end code", {{256, W}, {'A', W}, {'B', W}}, 16, 0, "AB"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> in = pack(c.codes);
        std::vector<uint8_t> out(c.out_len + 1, 0xEE);
        size_t got = 99;
        int r = lzw_decompress(out.data(), c.out_len, in.data(), in.size(), 0, &got);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(std::string((char*)out.data(), got), c.output) << c.what;
        EXPECT_EQ(out[c.out_len], 0xEE) << c.what << ": wrote past the output";
    }
}

TEST(LzwDecoder, CodeWidthsGrowOneCodeEarly) {
    // 254 codes add entries up to 510: the end code is then 10 bits wide;
    // 766 more reach 1022 (11 bits), 1024 more 2046 (12 bits)
    for (size_t count : {253, 254, 255, 765, 766, 1790, 1791, 3000}) {
        for (bool short_eoi : {false, true}) {
            std::string expect;
            std::vector<uint8_t> in = literals(count, short_eoi, &expect);
            std::vector<uint8_t> out(count);
            size_t got = 0;
            int r = lzw_decompress(out.data(), out.size(), in.data(), in.size(), 0, &got);
            EXPECT_EQ(r, short_eoi ? 0 : 1) << count << " codes, short end code " << short_eoi;
            EXPECT_EQ(std::string((char*)out.data(), got), expect) << count;
        }
    }
}

TEST(LzwDecoder, FullTableWithoutClearFails) {
    std::string expect;
    std::vector<uint8_t> in = literals(3900, false, &expect); // 3,838 entries fit
    std::vector<uint8_t> out(4000);
    EXPECT_EQ(lzw_decompress(out.data(), out.size(), in.data(), in.size(), 0), 0);
}

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(LzwDecoder, LibtiffStripsDecodeAsLibtiffDecodesThem) {
    TempDir dir;
    std::string cmd = "/usr/bin/python3 " TARVEX_TEST_DATA "/tiff_fixtures.py " + dir.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream list(dir.file("strips.txt"));
    std::string lzw, raw;
    int strips = 0;
    while (list >> lzw >> raw) {
        std::string in = slurp(lzw), expect = slurp(raw);
        ASSERT_FALSE(in.empty()) << lzw;
        std::string out(expect.size(), '\0');
        size_t got = 0;
        int trace = strips == 0; // the detailed trace path once
        EXPECT_EQ(lzw_decompress((uint8_t*)out.data(), out.size(), (const uint8_t*)in.data(),
                                 in.size(), trace, &got),
                  1)
            << lzw;
        EXPECT_EQ(got, expect.size()) << lzw;
        EXPECT_TRUE(out == expect) << lzw;
        // cut short, the same strip fails
        EXPECT_EQ(lzw_decompress((uint8_t*)out.data(), out.size(), (const uint8_t*)in.data(),
                                 in.size() / 2, 0),
                  0)
            << lzw;
        strips++;
    }
    EXPECT_GT(strips, 10);
}

} // namespace
