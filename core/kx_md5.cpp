// kx_md5.cpp - MD5 (RFC 1321) with a seed on the initial chaining values.
//
// The program uses the digests as overwrite checks of its own memory blocks,
// so nothing here is ever stored in a file. Bytes are taken in RFC 1321
// order whatever the host: each 64-byte block is read as sixteen
// little-endian 32-bit words, and the digest stores A, B, C, D little-endian.
// A context belongs to one thread at a time; there is no shared state.

#include "core/kx_md5.h"

#include <cstring>

// The four auxiliary functions of RFC 1321 and one step of a round.
#define F1(x, y, z) (z ^ (x & (y ^ z)))
#define F2(x, y, z) F1(z, x, y)
#define F3(x, y, z) (x ^ y ^ z)
#define F4(x, y, z) (y ^ (x | ~z))
#define MD5STEP(f, w, x, y, z, data, s) (w += f(x, y, z) + data, w = w << s | w >> (32 - s), w += x)

static uint32_t get_le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void put_le32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// md5_transform: the RFC 1321 block transform of one 64-byte block.
static void md5_transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t in[16];
    for (int i = 0; i < 16; i++)
        in[i] = get_le32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    MD5STEP(F1, a, b, c, d, in[0] + 0xd76aa478, 7);
    MD5STEP(F1, d, a, b, c, in[1] + 0xe8c7b756, 12);
    MD5STEP(F1, c, d, a, b, in[2] + 0x242070db, 17);
    MD5STEP(F1, b, c, d, a, in[3] + 0xc1bdceee, 22);
    MD5STEP(F1, a, b, c, d, in[4] + 0xf57c0faf, 7);
    MD5STEP(F1, d, a, b, c, in[5] + 0x4787c62a, 12);
    MD5STEP(F1, c, d, a, b, in[6] + 0xa8304613, 17);
    MD5STEP(F1, b, c, d, a, in[7] + 0xfd469501, 22);
    MD5STEP(F1, a, b, c, d, in[8] + 0x698098d8, 7);
    MD5STEP(F1, d, a, b, c, in[9] + 0x8b44f7af, 12);
    MD5STEP(F1, c, d, a, b, in[10] + 0xffff5bb1, 17);
    MD5STEP(F1, b, c, d, a, in[11] + 0x895cd7be, 22);
    MD5STEP(F1, a, b, c, d, in[12] + 0x6b901122, 7);
    MD5STEP(F1, d, a, b, c, in[13] + 0xfd987193, 12);
    MD5STEP(F1, c, d, a, b, in[14] + 0xa679438e, 17);
    MD5STEP(F1, b, c, d, a, in[15] + 0x49b40821, 22);

    MD5STEP(F2, a, b, c, d, in[1] + 0xf61e2562, 5);
    MD5STEP(F2, d, a, b, c, in[6] + 0xc040b340, 9);
    MD5STEP(F2, c, d, a, b, in[11] + 0x265e5a51, 14);
    MD5STEP(F2, b, c, d, a, in[0] + 0xe9b6c7aa, 20);
    MD5STEP(F2, a, b, c, d, in[5] + 0xd62f105d, 5);
    MD5STEP(F2, d, a, b, c, in[10] + 0x02441453, 9);
    MD5STEP(F2, c, d, a, b, in[15] + 0xd8a1e681, 14);
    MD5STEP(F2, b, c, d, a, in[4] + 0xe7d3fbc8, 20);
    MD5STEP(F2, a, b, c, d, in[9] + 0x21e1cde6, 5);
    MD5STEP(F2, d, a, b, c, in[14] + 0xc33707d6, 9);
    MD5STEP(F2, c, d, a, b, in[3] + 0xf4d50d87, 14);
    MD5STEP(F2, b, c, d, a, in[8] + 0x455a14ed, 20);
    MD5STEP(F2, a, b, c, d, in[13] + 0xa9e3e905, 5);
    MD5STEP(F2, d, a, b, c, in[2] + 0xfcefa3f8, 9);
    MD5STEP(F2, c, d, a, b, in[7] + 0x676f02d9, 14);
    MD5STEP(F2, b, c, d, a, in[12] + 0x8d2a4c8a, 20);

    MD5STEP(F3, a, b, c, d, in[5] + 0xfffa3942, 4);
    MD5STEP(F3, d, a, b, c, in[8] + 0x8771f681, 11);
    MD5STEP(F3, c, d, a, b, in[11] + 0x6d9d6122, 16);
    MD5STEP(F3, b, c, d, a, in[14] + 0xfde5380c, 23);
    MD5STEP(F3, a, b, c, d, in[1] + 0xa4beea44, 4);
    MD5STEP(F3, d, a, b, c, in[4] + 0x4bdecfa9, 11);
    MD5STEP(F3, c, d, a, b, in[7] + 0xf6bb4b60, 16);
    MD5STEP(F3, b, c, d, a, in[10] + 0xbebfbc70, 23);
    MD5STEP(F3, a, b, c, d, in[13] + 0x289b7ec6, 4);
    MD5STEP(F3, d, a, b, c, in[0] + 0xeaa127fa, 11);
    MD5STEP(F3, c, d, a, b, in[3] + 0xd4ef3085, 16);
    MD5STEP(F3, b, c, d, a, in[6] + 0x04881d05, 23);
    MD5STEP(F3, a, b, c, d, in[9] + 0xd9d4d039, 4);
    MD5STEP(F3, d, a, b, c, in[12] + 0xe6db99e5, 11);
    MD5STEP(F3, c, d, a, b, in[15] + 0x1fa27cf8, 16);
    MD5STEP(F3, b, c, d, a, in[2] + 0xc4ac5665, 23);

    MD5STEP(F4, a, b, c, d, in[0] + 0xf4292244, 6);
    MD5STEP(F4, d, a, b, c, in[7] + 0x432aff97, 10);
    MD5STEP(F4, c, d, a, b, in[14] + 0xab9423a7, 15);
    MD5STEP(F4, b, c, d, a, in[5] + 0xfc93a039, 21);
    MD5STEP(F4, a, b, c, d, in[12] + 0x655b59c3, 6);
    MD5STEP(F4, d, a, b, c, in[3] + 0x8f0ccc92, 10);
    MD5STEP(F4, c, d, a, b, in[10] + 0xffeff47d, 15);
    MD5STEP(F4, b, c, d, a, in[1] + 0x85845dd1, 21);
    MD5STEP(F4, a, b, c, d, in[8] + 0x6fa87e4f, 6);
    MD5STEP(F4, d, a, b, c, in[15] + 0xfe2ce6e0, 10);
    MD5STEP(F4, c, d, a, b, in[6] + 0xa3014314, 15);
    MD5STEP(F4, b, c, d, a, in[13] + 0x4e0811a1, 21);
    MD5STEP(F4, a, b, c, d, in[4] + 0xf7537e82, 6);
    MD5STEP(F4, d, a, b, c, in[11] + 0xbd3af235, 10);
    MD5STEP(F4, c, d, a, b, in[2] + 0x2ad7d2bb, 15);
    MD5STEP(F4, b, c, d, a, in[9] + 0xeb86d391, 21);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void md5_init(MD5_CTX* ctx, uint32_t seed) {
    std::memset(ctx, 0, sizeof *ctx);
    ctx->state[0] = 0x67452301u + 11u * seed;
    ctx->state[1] = 0xefcdab89u + 71u * seed;
    ctx->state[2] = 0x98badcfeu + 37u * seed;
    ctx->state[3] = 0x10325476u + 97u * seed;
}

void md5_update(MD5_CTX* ctx, const void* data, size_t len) {
    if (len == 0) return;
    const unsigned char* p = (const unsigned char*)data;
    // bytes already waiting in the input buffer
    size_t have = (ctx->count[0] >> 3) & 0x3f;
    // bit count modulo 2^64, carried from the low word into the high word
    uint64_t bits = ((uint64_t)ctx->count[1] << 32 | ctx->count[0]) + (uint64_t)len * 8u;
    ctx->count[0] = (uint32_t)bits;
    ctx->count[1] = (uint32_t)(bits >> 32);

    if (have) {
        size_t take = 64 - have;
        if (len < take) {
            std::memcpy(ctx->in + have, p, len);
            return;
        }
        std::memcpy(ctx->in + have, p, take);
        md5_transform(ctx->state, ctx->in);
        p += take;
        len -= take;
    }
    for (; len >= 64; p += 64, len -= 64)
        md5_transform(ctx->state, p);
    if (len) std::memcpy(ctx->in, p, len);
}

void md5_final(MD5_CTX* ctx) {
    unsigned char tail[8];
    put_le32(tail, ctx->count[0]);
    put_le32(tail + 4, ctx->count[1]);
    // 0x80, then zeros up to 56 modulo 64; a buffer already past 55 bytes
    // pads into one more block
    size_t have = (ctx->count[0] >> 3) & 0x3f;
    size_t pad = have < 56 ? 56 - have : 120 - have;
    static const unsigned char padding[64] = {0x80};
    md5_update(ctx, padding, pad);
    md5_update(ctx, tail, 8);
    for (int i = 0; i < 4; i++)
        put_le32(ctx->digest + 4 * i, ctx->state[i]);
}

size_t md5_buffer(const void* data, size_t len, uint32_t seed, MD5_CTX* ctx) {
    md5_init(ctx, seed);
    md5_update(ctx, data, len);
    md5_final(ctx);
    return len;
}

int md5_same(const MD5_CTX* a, const MD5_CTX* b) {
    return std::memcmp(a->digest, b->digest, sizeof a->digest) == 0;
}
