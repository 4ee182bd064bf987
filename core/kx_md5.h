// kx_md5.h - MD5 digests (RFC 1321) of memory blocks, with a seed.
//
// The program digests memory blocks to notice when a block changed that
// should not have (the trace match table, the information record). The seed
// shifts the four initial chaining values; seed 0 gives plain RFC 1321 MD5,
// and every caller passes 0. Digests never leave memory.
#pragma once

#include <cstddef>
#include <cstdint>

// MD5_CTX: one digest in progress, then its result.
struct MD5_CTX {
    uint32_t count[2];        // bits digested so far, low word first (modulo 2^64)
    uint32_t state[4];        // chaining values A, B, C, D
    unsigned char in[64];     // bytes waiting for a full 64-byte block
    unsigned char digest[16]; // after md5_final: A, B, C, D, each little-endian
};

// md5_init: starts a digest. The chaining values are those of RFC 1321 plus
// 11, 71, 37 and 97 times seed (modulo 2^32).
void md5_init(MD5_CTX* ctx, uint32_t seed);
// md5_update: digests len more bytes (data may be null when len is 0).
void md5_update(MD5_CTX* ctx, const void* data, size_t len);
// md5_final: pads, digests the bit count and stores the 16 digest bytes.
void md5_final(MD5_CTX* ctx);
// md5_buffer: md5_init, md5_update and md5_final of one block in one call.
// Returns len.
size_t md5_buffer(const void* data, size_t len, uint32_t seed, MD5_CTX* ctx);
// md5_same: 1 when the digests of a and b are equal, else 0.
int md5_same(const MD5_CTX* a, const MD5_CTX* b);
