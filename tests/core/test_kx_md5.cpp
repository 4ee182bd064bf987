// MD5 with seed: the RFC 1321 test suite, buffers of every length up to 200
// bytes against Python's hashlib, split updates, and the seed.

#include "core/kx_md5.h"

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Writes each digest byte as two lower-case digits, high half first (0xd4 gives "d4"), the form in
// which both the table of known digests and Python's hexdigest have it.
static std::string hex(const MD5_CTX& ctx) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : ctx.digest) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Digests in one call and also checks that md5_buffer returns the number of bytes it was given.
// The check is an EXPECT because gtest's ASSERT macros work only in functions that return void.
// Seed 0 leaves plain MD5.
static std::string md5_hex(const std::string& bytes, uint32_t seed = 0) {
    MD5_CTX ctx;
    EXPECT_EQ(md5_buffer(bytes.data(), bytes.size(), seed, &ctx), bytes.size());
    return hex(ctx);
}

TEST(Md5, Rfc1321TestSuite) {
    struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5_hex(c.text), c.digest) << "\"" << c.text << "\"";
}

// Every length from 0 to 200 (so every padding case around the 56-byte
// boundary of the last block) against an independent MD5, digested both in
// one call and in uneven pieces.
TEST(Md5, RandomBuffersMatchPythonHashlib) {
    // A fixed seed gives the same bytes on every run, so a failing length can be repeated.
    std::mt19937 rng(20240611);
    std::vector<std::string> buffers;
    for (int len = 0; len <= 200; len++) {
        std::string b(len, '\0');
        for (char& c : b)
            c = (char)(rng() & 0xff);
        buffers.push_back(b);
    }
    TempDir dir;
    // The buffers go into one file without separators, 0 + 1 + ... + 200 = 20100 bytes. The script
    // cuts it up again by length alone, so its range(201) and the order of the lengths must match
    // the loop above.
    std::string all;
    for (const std::string& b : buffers)
        all += b;
    write_file(dir.file("buffers.bin"), all);

    std::string cmd = "/usr/bin/python3 -c 'import hashlib,sys\n"
                      "d=open(sys.argv[1],\"rb\").read()\n"
                      "o=0\n"
                      "for n in range(201):\n"
                      "    print(hashlib.md5(d[o:o+n]).hexdigest()); o+=n' " +
                      dir.file("buffers.bin");
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char chunk[4096];
    size_t got;
    // Read to the end before pclose, which waits for the script and gives its exit status.
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    ASSERT_EQ(pclose(p), 0) << "python3 failed";
    std::istringstream lines(out);

    for (const std::string& b : buffers) {
        std::string want;
        ASSERT_TRUE(std::getline(lines, want));
        EXPECT_EQ(md5_hex(b), want) << "length " << b.size();

        MD5_CTX ctx;
        md5_init(&ctx, 0);
        // The pieces are 1, 4, 13, 40, 54, 29, 21, ... bytes long, at least 1 because of the + 1,
        // and min cuts the last one to what is left. The fifth runs from byte 58 to 112, so one
        // update has to finish a 64-byte block begun by earlier ones and keep the rest.
        for (size_t at = 0, step = 1; at < b.size(); at += step, step = step * 3 % 67 + 1)
            md5_update(&ctx, b.data() + at, std::min(step, b.size() - at));
        md5_final(&ctx);
        EXPECT_EQ(hex(ctx), want) << "length " << b.size() << " in pieces";
    }
}

TEST(Md5, SeedShiftsEveryChainingValue) {
    MD5_CTX ctx;
    md5_init(&ctx, 3);
    // Each word is shifted by the seed times a factor of its own: 11, 71, 37 and 97. With seed 3
    // that makes 33, 213, 111 and 291.
    EXPECT_EQ(ctx.state[0], 0x67452301u + 33u);
    EXPECT_EQ(ctx.state[1], 0xefcdab89u + 213u);
    EXPECT_EQ(ctx.state[2], 0x98badcfeu + 111u);
    EXPECT_EQ(ctx.state[3], 0x10325476u + 291u);
    md5_init(&ctx, 0x10000000u); // wraps modulo 2^32
    // 0x10000000 times 11 is 0xb0000000, and the sum 0x117452301 keeps its low 32 bits,
    // 0x17452301.
    EXPECT_EQ(ctx.state[0], 0x67452301u + 0xb0000000u);

    MD5_CTX a, b, c;
    md5_buffer("abc", 3, 0, &a);
    md5_buffer("abc", 3, 1, &b);
    md5_buffer("abc", 3, 0, &c);
    EXPECT_TRUE(md5_same(&a, &c));
    EXPECT_FALSE(md5_same(&a, &b));
    // all four words of the digest differ
    for (int w = 0; w < 4; w++)
        EXPECT_NE(std::string((char*)a.digest + 4 * w, 4), std::string((char*)b.digest + 4 * w, 4));
}
