// fuzz_sane_frame.cpp - libFuzzer target over the frame assembly of the
// TWAIN wrapper: what a device may send. The input is read as up to four
// frames, each 14 bytes of parameters (format, last frame, bytes per line,
// pixels per line, lines, depth; small fields so that frames that fit are
// common) followed by its data in pieces whose sizes the input gives. The
// assembly must refuse what does not fit without a crash or a sanitizer
// report; a bitmap it hands out is exactly as large as its header says,
// with its rows top-down and within the largest side.

#include "platform/twain/eztw_frame.h"

#include <cstdint>
#include <cstring>

namespace {

struct INPUT {
    const uint8_t* p;
    size_t n;
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; i++) {
            v = v << 8 | (n ? *p : 0);
            if (n) {
                p++;
                n--;
            }
        }
        return v;
    }
};

uint32_t le(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    INPUT in{data, size};
    EZTW_ASSEMBLY a{};
    bool ok = true;
    for (int frame = 0; ok && frame < 4 && in.n >= 14; frame++) {
        EZTW_FRAME_PARAMS p;
        p.format = (int)(in.take(1) % 7);
        p.last_frame = (int)(in.take(1) & 1);
        p.bytes_per_line = (int32_t)(in.take(2) % 4096) - 8;
        p.pixels_per_line = (int32_t)(in.take(2) % 1024) - 2;
        p.lines = (int32_t)(in.take(2) % 300) - 2;
        p.depth = (int32_t)in.take(1);
        in.take(5);
        ok = eztw_asm_frame(&a, &p);
        // pieces of the sizes the input gives, until its next frame
        int pieces = (int)in.take(1);
        while (ok && pieces-- > 0 && in.n > 0) {
            size_t piece = in.take(2) % 5000;
            if (piece > in.n) piece = in.n;
            ok = eztw_asm_data(&a, in.p, piece);
            in.p += piece;
            in.n -= piece;
        }
        if (ok) ok = eztw_asm_frame_end(&a, p.last_frame);
    }
    WIN_HGLOBAL dib = eztw_asm_finish(&a, 2953, 2953);
    eztw_asm_free(&a);
    if (dib) {
        const auto* h = (const uint8_t*)win_global_lock(dib);
        const int32_t w = (int32_t)le(h + 4), height = -(int32_t)le(h + 8);
        const int bits = h[14] | h[15] << 8;
        const uint32_t colours = le(h + 32);
        const size_t stride = ((size_t)bits * w + 31) / 32 * 4;
        if (w < 1 || w > EZTW_MAX_SIDE || height < 1 || height > EZTW_MAX_SIDE) __builtin_trap();
        if (bits != 8 && bits != 16 && bits != 24 && bits != 48) __builtin_trap();
        if (win_global_size(dib) != 40 + 4 * (size_t)colours + stride * height) __builtin_trap();
        if (le(h + 20) != stride * height) __builtin_trap();
        win_global_free(dib);
    }
    return 0;
}
