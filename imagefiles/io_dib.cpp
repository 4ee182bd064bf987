// io_dib.cpp - device-independent bitmaps (see io_dib.h).
//
// Every DIB a function takes is measured before it is used: its block
// must hold the header, the colour table and |height| padded rows, sized
// on 64 bits from width, height and bit count; a DIB that does not is
// refused like a DIB of the wrong kind. Files are read through the
// toolkit's file objects, field by field, and written through a temporary
// file renamed into place.

#include "imagefiles/io_dib.h"

#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Builds, converts, reads and writes bitmaps that each live in one global memory block. Functions
// that work on the pixels of an existing block first pass it through view, which decodes the
// header and sets up the row geometry, and then normally reach image rows through at, so that
// storage order stays out of their loops. New pixel blocks come from MakeDIB, mostly by way of
// make_like, which views them at once. Reading takes two steps: ReadDibBitmapInfo makes a block of
// header and table and leaves the file at the pixels, then OpenDIBFile grows that block and reads
// the rows in behind the table.
constexpr uint32_t BI_RGB = 0;
constexpr long long MAX_PIXEL_BYTES = 1LL << 36; // beyond any image the program can hold

// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
uint16_t le16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// abs32: |v|, INT32_MIN (no DIB height, refused by every reader) as INT32_MAX.
int32_t abs32(int32_t v) {
    return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v;
}

// DIB_VIEW: a locked DIB, measured.
struct DIB_VIEW {
    // A decoded copy: a change here reaches the block only when dib_put_header writes it back, as
    // MakeRotatedDib does.
    BITMAPINFOHEADER h{};
    // Borrowed from the handle; the view frees nothing and must not be used after the block is
    // freed or resized.
    uint8_t* base = nullptr;       // the block
    uint8_t* bits = nullptr;       // the first stored row
    size_t row = 0;                // bytes of a padded row
    int32_t width = 0, height = 0; // height = |biHeight|
    // In an image of 3 rows, at(0) is stored row 2 when this is false and stored row 0 when it is
    // true.
    bool top_down = false;
    // at: stored row of image row y (0 the top)
    uint8_t* at(int32_t y) const { return bits + (size_t)(top_down ? y : height - 1 - y) * row; }
};

// view: measures dib. False for a null handle, a header other than 40
// bytes, a size of 0 or a block that does not hold the rows.
bool view(HDIB dib, DIB_VIEW* v, const char* name, const char* fn) {
    size_t size = win_global_size(dib);
    v->base = (uint8_t*)win_global_lock(dib);
    // The 40 bytes must be there before dib_get_header may read them.
    if (!v->base || size < DIB_HEADER_SIZE) {
        SLOG(fn, SLOG_DETAIL1, "%s: NO input DIB", name ? name : "");
        return false;
    }
    dib_get_header(v->base, &v->h);
    v->width = v->h.biWidth;
    v->height = abs32(v->h.biHeight);
    v->top_down = v->h.biHeight < 0;
    // These limits come before any arithmetic on the fields. With at most 256 colours the table
    // takes at most 1024 bytes, and a height of at least 1 keeps the row index in at meaningful.
    if (v->h.biSize != DIB_HEADER_SIZE || v->width < 1 || v->height < 1 ||
        v->h.biHeight == INT32_MIN || v->h.biBitCount == 0 || v->h.biBitCount > 64 ||
        v->h.biClrUsed > 256) {
        SLOG(fn, SLOG_DETAIL1, "%s: couldn't lock input DIB", name ? name : "");
        return false;
    }
    v->row = dib_row_bytes(v->width, v->h.biBitCount);
    // An 8-bit DIB of 5 x 3 pixels with 256 colours has rows of 8 bytes and needs 40 + 1024 + 24 =
    // 1088 bytes. A larger block is accepted.
    unsigned long long need =
        DIB_HEADER_SIZE + 4ull * v->h.biClrUsed + (unsigned long long)v->row * v->height;
    if (need > size) {
        SLOG(fn, SLOG_DETAIL1, "%s: DIB of %zu bytes holds less than %llu", name ? name : "", size,
             need);
        return false;
    }
    // The rows are found by biClrUsed alone, so whoever builds a block must store exactly the
    // number of entries it holds. With 0 the rows start at byte 40, even for 8 bits.
    v->bits = v->base + DIB_HEADER_SIZE + 4 * v->h.biClrUsed;
    return true;
}

// grey: an 8- or 16-bit DIB.
bool grey(const DIB_VIEW& v) {
    // Only the depth decides; the palette of an 8-bit DIB is not looked at.
    return v.h.biBitCount == 8 || v.h.biBitCount == 16;
}

// make_like: a new DIB of width x height (negative: top-down) of bits.
HDIB make_like(const char* name, int32_t height, int32_t width, int bits, DIB_VIEW* out) {
    HDIB d = MakeDIB(name, height, width, bits);
    // The new block is freed when it cannot be viewed, so a caller that gets a handle also has a
    // filled *out.
    if (d && !view(d, out, name, "MakeDIB")) {
        win_global_free(d);
        return nullptr;
    }
    return d;
}

} // namespace

// Decodes field by field at fixed offsets and judges nothing; the caller makes sure that 40 bytes
// are readable and checks the values.
void dib_get_header(const uint8_t* p, BITMAPINFOHEADER* h) {
    h->biSize = le32(p);
    h->biWidth = (int32_t)le32(p + 4);
    h->biHeight = (int32_t)le32(p + 8);
    h->biPlanes = le16(p + 12);
    h->biBitCount = le16(p + 14);
    h->biCompression = le32(p + 16);
    h->biSizeImage = le32(p + 20);
    h->biXPelsPerMeter = (int32_t)le32(p + 24);
    h->biYPelsPerMeter = (int32_t)le32(p + 28);
    h->biClrUsed = le32(p + 32);
    h->biClrImportant = le32(p + 36);
}

// Uses the same offsets as dib_get_header, so decoding a header and encoding it again gives back
// the same 40 bytes.
void dib_put_header(uint8_t* p, const BITMAPINFOHEADER* h) {
    put32(p, h->biSize);
    put32(p + 4, (uint32_t)h->biWidth);
    put32(p + 8, (uint32_t)h->biHeight);
    put16(p + 12, h->biPlanes);
    put16(p + 14, h->biBitCount);
    put32(p + 16, h->biCompression);
    put32(p + 20, h->biSizeImage);
    put32(p + 24, (uint32_t)h->biXPelsPerMeter);
    put32(p + 28, (uint32_t)h->biYPelsPerMeter);
    put32(p + 32, h->biClrUsed);
    put32(p + 36, h->biClrImportant);
}

size_t dib_row_bytes(int32_t width, int bits) {
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, 16 bytes. The product is taken in 64 bits because width times bits can exceed 32.
    return (size_t)(((unsigned long long)bits * (unsigned long long)abs32(width) + 31) / 32 * 4);
}

int DibNumColors(const BITMAPINFOHEADER* h) {
    // The stored count is returned as it is, without a limit, so code that sizes memory by it has
    // to check it first.
    if (h->biSize != DIB_CORE_HEADER_SIZE && h->biClrUsed != 0) return (int)h->biClrUsed;
    switch (h->biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int PaletteSize(const BITMAPINFOHEADER* h) {
    // An 8-bit core header gives 768 bytes; an info header with biClrUsed 0 gives 1024.
    return DibNumColors(h) * (h->biSize == DIB_CORE_HEADER_SIZE ? 3 : 4);
}

// Checks less than view: it does not ask whether the rows are present. OpenDIBFile depends on
// this, since it calls it on a block that holds only header and table.
int DibInfo(HDIB dib, BITMAPINFOHEADER* out) {
    const uint8_t* p = (const uint8_t*)win_global_lock(dib);
    if (!p || win_global_size(dib) < DIB_HEADER_SIZE) return 0;
    dib_get_header(p, out);
    if (out->biSize == DIB_HEADER_SIZE) {
        // The filled-in values go to *out alone; the header in the block keeps its zeros.
        if (out->biSizeImage == 0)
            out->biSizeImage =
                (uint32_t)(dib_row_bytes(out->biWidth, out->biBitCount) * abs32(out->biHeight));
        if (out->biClrUsed == 0) out->biClrUsed = (uint32_t)DibNumColors(out);
    }
    return 1;
}

HDIB MakeDIB(const char* name, int rows, int cols, int bits) {
    if (bits != 8 && bits != 16 && bits != 24) {
        SLOG("MakeDIB", SLOG_DETAIL1, "%s: bad bitsize %d", name ? name : "", bits);
        return nullptr;
    }
    // Negative rows are valid and ask for top-down storage, but INT32_MIN has no positive
    // counterpart to size the image by.
    if (rows == 0 || rows == INT32_MIN || cols < 1) return nullptr;
    BITMAPINFOHEADER h{};
    h.biSize = DIB_HEADER_SIZE;
    h.biWidth = cols;
    h.biHeight = rows;
    h.biPlanes = 1;
    h.biBitCount = (uint16_t)bits;
    h.biCompression = BI_RGB;
    unsigned long long image = (unsigned long long)dib_row_bytes(cols, bits) * abs32(rows);
    // biSizeImage has 32 bits, so the 64-bit product is tested before it is narrowed.
    if (image > (unsigned long long)MAX_PIXEL_BYTES || image > 0xFFFFFFFFull) return nullptr;
    h.biSizeImage = (uint32_t)image;
    // biClrUsed is still 0 here, so DibNumColors goes by the bit count: 256 for 8 bits, 0 for 16
    // and 24.
    h.biClrUsed = (uint32_t)DibNumColors(&h);
    // Below, only the header and the palette are written, so the zero pixels that ClipDib counts
    // on must come from the allocation itself.
    HDIB d = win_global_alloc(DIB_HEADER_SIZE + 4 * h.biClrUsed + (size_t)image);
    if (!d) return nullptr;
    auto* p = (uint8_t*)win_global_lock(d);
    dib_put_header(p, &h);
    for (uint32_t i = 0; i < h.biClrUsed; i++) {
        // With 256 entries this is g = i, which makes a pixel's value its own grey level.
        uint8_t g = (uint8_t)(i * 256 / h.biClrUsed);
        uint8_t* q = p + DIB_HEADER_SIZE + 4 * i;
        q[0] = q[1] = q[2] = g;
    }
    return d;
}

// out must have room for width x height x 1 or 2 bytes; its size is not passed, so it cannot be
// checked here. 16-bit samples keep their little-endian byte order.
int GetPixelsFromDIB(HDIB dib, const char* name, void* out) {
    DIB_VIEW v;
    if (!out || !view(dib, &v, name, "GetPixelsFromDIB")) return 0;
    if (!grey(v)) {
        SLOG("GetPixelsFromDIB", SLOG_DETAIL1, "%s: NOT a gray-scale DIB of 8 or 16 bits!",
             name ? name : "");
        return 0;
    }
    // The unpadded row length: for 5 pixels of 8 bits, 5 bytes are taken from each stored row of
    // 8.
    size_t n = (size_t)v.width * (v.h.biBitCount / 8);
    for (int32_t y = 0; y < v.height; y++)
        std::memcpy((uint8_t*)out + (size_t)y * n, v.at(y), n);
    return 1;
}

HDIB MakeGrayScaleDibFromColor(HDIB dib, const char* name, int colour) {
    DIB_VIEW v;
    if (!view(dib, &v, name, "MakeGrayScaleDibFromColor")) return nullptr;
    const int bits = v.h.biBitCount;
    if ((bits != 24 && bits != 48) || colour < 1 || colour > 4) {
        SLOG("MakeGrayScaleDibFromColor", SLOG_DETAIL1, "%s: %d bits, colour %d", name ? name : "",
             bits, colour);
        return nullptr;
    }
    DIB_VIEW o;
    // The signed height is passed on, so the result is stored in the same row order as the input.
    HDIB g = make_like(name, v.h.biHeight, v.width, bits == 24 ? 8 : 16, &o);
    if (!g) return nullptr;
    for (int32_t y = 0; y < v.height; y++) {
        const uint8_t* in = v.at(y);
        uint8_t* out = o.at(y);
        for (int32_t x = 0; x < v.width; x++) {
            if (bits == 24) {
                const uint8_t* p = in + 3 * x;
                // The weights add up to 8, so the result stays within a byte: components 80, 40
                // and 16 give (400 + 80 + 16) / 8 = 62.
                out[x] = colour == 4 ? (uint8_t)((5 * p[0] + 2 * p[1] + p[2]) / 8) : p[colour - 1];
            } else {
                const uint8_t* p = in + 6 * x;
                // Widened to 32 bits for the weighted sum, which can reach 8 x 65535 = 524280
                // before the division brings it back to 16 bits.
                uint32_t c[3] = {le16(p), le16(p + 2), le16(p + 4)};
                put16(out + 2 * x,
                      (uint16_t)(colour == 4 ? (5 * c[0] + 2 * c[1] + c[2]) / 8 : c[colour - 1]));
            }
        }
    }
    return g;
}

HDIB MakeDisplayDib(HDIB dib, const char* name) {
    DIB_VIEW v;
    if (!view(dib, &v, name, "MakeDisplayDib")) return nullptr;
    // Other depths are still returned as a separate block, so the caller owns the result in either
    // case and frees it apart from dib.
    if (v.h.biBitCount != 16) {
        HDIB c = win_global_alloc(win_global_size(dib));
        if (c) std::memcpy(win_global_lock(c), v.base, win_global_size(dib));
        return c;
    }
    DIB_VIEW o;
    HDIB d = make_like(name, v.h.biHeight, v.width, 8, &o);
    if (!d) return nullptr;
    for (int32_t y = 0; y < v.height; y++) {
        const uint8_t* in = v.at(y);
        uint8_t* out = o.at(y);
        // Takes the second byte of each little-endian word, the high one. Nothing is scaled:
        // 0x1234 becomes 0x12, and data that only reaches 4095 becomes at most 15.
        for (int32_t x = 0; x < v.width; x++)
            out[x] = in[2 * x + 1];
    }
    return d;
}

HDIB MakeRotatedDib(HDIB dib, int bLeftNotRight) {
    DIB_VIEW v;
    if (!view(dib, &v, "rotate", "MakeRotatedDib")) return nullptr;
    if (!grey(v)) {
        SLOG("MakeRotatedDib", SLOG_DETAIL1,
             "DIB is NOT either 8 or 16 bit grayscale, can't rotate");
        return nullptr;
    }
    const size_t b = v.h.biBitCount / 8;
    DIB_VIEW o;
    // Width and height change places, and the positive row count makes the result bottom-up
    // whatever the input was. An 8-bit result gets MakeDIB's grey ramp, not the input's palette.
    HDIB d = make_like("rotated", v.width, v.height, v.h.biBitCount, &o);
    if (!d) {
        SLOG("MakeRotatedDib", SLOG_DETAIL1, "MakeDIB failed on rotated result DIB");
        return nullptr;
    }
    // output pixel (x', y') of a W x H input: counter-clockwise takes input
    // (W - 1 - y', x'), clockwise input (y', H - 1 - x')
    for (int32_t yo = 0; yo < o.height; yo++) {
        uint8_t* out = o.at(yo);
        for (int32_t xo = 0; xo < o.width; xo++) {
            // For an input 3 wide and 2 high, output pixel (0, 0) comes from input (2, 0), the top
            // right, when turning left, and from (0, 1), the bottom left, when turning right.
            int32_t xi = bLeftNotRight ? v.width - 1 - yo : yo;
            int32_t yi = bLeftNotRight ? xo : v.height - 1 - xo;
            std::memcpy(out + b * xo, v.at(yi) + b * xi, b);
        }
    }
    // The axes have turned, so the two resolutions swap as well; o.h is a copy, hence the header
    // is written back afterwards.
    o.h.biXPelsPerMeter = v.h.biYPelsPerMeter;
    o.h.biYPelsPerMeter = v.h.biXPelsPerMeter;
    dib_put_header(o.base, &o.h);
    return d;
}

HDIB ClipDib(HDIB dib, const char* name, int bTopDown, int iStartH, int iStartW, int iHgt,
             int iWid) {
    DIB_VIEW v;
    if (!view(dib, &v, name, "ClipDib")) return nullptr;
    // iHgt and iWid are end positions, not sizes: rows 10 to 20 give a result of 10 rows. An end
    // at or before its start is an empty box.
    if (!grey(v) || iHgt <= iStartH || iWid <= iStartW) return nullptr;
    const int32_t ho = iHgt - iStartH, wo = iWid - iStartW;
    const size_t b = v.h.biBitCount / 8;
    DIB_VIEW o;
    // storage rows keep the input's order; image rows come out bottom-up
    int32_t out_height = bTopDown && v.top_down ? -ho : ho;
    // The height is negative only when storage rows are copied from a top-down input. In that case
    // the copied rows are still top first, and a positive height would show them upside down.
    HDIB d = make_like(name, out_height, wo, v.h.biBitCount, &o);
    if (!d) return nullptr;
    // the columns of the box that lie in the image
    int32_t x0 = std::max(iStartW, 0), x1 = std::min(iWid, v.width);
    for (int32_t j = 0; j < ho; j++) {
        int32_t src = iStartH + j; // a storage row (bTopDown) or an image row
        // A box wholly to the left or right of the image has x0 >= x1, which must be caught before
        // the unsigned copy length is formed.
        if (src < 0 || src >= v.height || x0 >= x1) continue;
        // With bTopDown, src counts rows as they lie in memory, so at is bypassed on both sides.
        const uint8_t* in = bTopDown ? v.bits + (size_t)src * v.row : v.at(src);
        uint8_t* out = bTopDown ? o.bits + (size_t)j * o.row : o.at(j);
        std::memcpy(out + (size_t)(x0 - iStartW) * b, in + (size_t)x0 * b, (size_t)(x1 - x0) * b);
    }
    return d;
}

HDIB ReadDibBitmapInfo(ND_FILE* file, int* error) {
    int dummy;
    int& err = error ? *error : dummy;
    // Set in advance, so that the returns below that name no code of their own report a bad
    // header.
    err = DIB_BAD_HEADER;
    long long start = ndcore_file_tell(file), size = ndcore_file_size(file);
    if (start < 0 || size < 0) return nullptr;
    // Takes absolute offsets and succeeds only for a complete read; the range is tested against
    // the file size before the file is moved.
    auto read_at = [&](long long offset, void* buf, size_t n) {
        return offset >= 0 && (unsigned long long)offset + n <= (unsigned long long)size &&
               ndcore_file_seek(file, offset) == 0 &&
               ndcore_file_read(file, buf, (long)n) == (long)n;
    };
    // the file header, when there is one
    uint8_t fh[DIB_FILE_HEADER_SIZE];
    long long pos = start, off_bits = 0;
    // Failing here is not an error: without "BM", or with fewer than 14 bytes left, the bitmap
    // header is expected at start itself.
    if (read_at(start, fh, sizeof fh) && fh[0] == 'B' && fh[1] == 'M') {
        off_bits = le32(fh + 10);
        pos += DIB_FILE_HEADER_SIZE;
    }
    uint8_t hb[DIB_HEADER_SIZE];
    // The size word is read alone because it decides how many bytes follow and how they are laid
    // out.
    if (!read_at(pos, hb, 4)) return nullptr;
    uint32_t hsize = le32(hb);
    BITMAPINFOHEADER h{};
    bool core = hsize == DIB_CORE_HEADER_SIZE;
    if (core) {
        if (!read_at(pos, hb, DIB_CORE_HEADER_SIZE)) return nullptr;
        // Core dimensions are 16-bit words, the width taken as unsigned and the height as signed.
        // biCompression stays 0 from the initialisation, so a core bitmap passes the compression
        // test.
        h.biWidth = le16(hb + 4);
        h.biHeight = (int16_t)le16(hb + 6);
        h.biPlanes = le16(hb + 8);
        h.biBitCount = le16(hb + 10);
    } else if (hsize == 40 || hsize == 108 || hsize == 124) {
        if (!read_at(pos, hb, DIB_HEADER_SIZE)) return nullptr;
        dib_get_header(hb, &h);
    } else {
        SLOG("ReadDibBitmapInfo", SLOG_DETAIL1, "header of %u bytes", hsize);
        return nullptr;
    }
    // The new block always gets a 40-byte header, whichever kind the file had; hsize keeps the
    // file's own size for finding the table.
    h.biSize = DIB_HEADER_SIZE;
    if (h.biCompression != BI_RGB) {
        err = DIB_COMPRESSED;
        return nullptr;
    }
    int32_t height = abs32(h.biHeight);
    int bits = h.biBitCount;
    if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN || bits < 1 || bits > 48)
        return nullptr;
    unsigned long long image = (unsigned long long)dib_row_bytes(h.biWidth, bits) * height;
    // A coarse bound against the whole file; OpenDIBFile makes the exact test once the position of
    // the pixels is known.
    if (image > (unsigned long long)size) {
        err = DIB_NO_ROOM;
        return nullptr;
    }
    h.biSizeImage = (uint32_t)image;
    // the colour table: palette bit counts only, never more than 2^bits
    uint32_t colours = 0;
    if (bits <= 8) {
        uint32_t full = 1u << bits;
        // A 4-bit header that claims 200 colours gets 16, one that claims 10 keeps 10. Above 8
        // bits the count stays 0, even if the header lists entries.
        colours = (!core && h.biClrUsed >= 1 && h.biClrUsed <= full) ? h.biClrUsed : full;
    }
    // Must equal the entries stored in the block, because view finds the rows by it.
    h.biClrUsed = colours;
    h.biClrImportant = 0;
    if (core) h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    const size_t entry = core ? 3 : 4;
    std::vector<uint8_t> table(colours * entry);
    // Steps over the full header of the file, including the part of a 108- or 124-byte header that
    // was not decoded.
    long long table_at = pos + hsize;
    if (colours && !read_at(table_at, table.data(), table.size())) return nullptr;
    HDIB d = win_global_alloc(DIB_HEADER_SIZE + 4 * colours);
    if (!d) {
        err = DIB_NO_ROOM;
        return nullptr;
    }
    auto* p = (uint8_t*)win_global_lock(d);
    dib_put_header(p, &h);
    // Copies blue, green and red only, which turns 3-byte core entries into 4-byte ones.
    for (uint32_t i = 0; i < colours; i++)
        std::memcpy(p + DIB_HEADER_SIZE + 4 * i, table.data() + entry * i, 3);
    // the pixels: at the file header's offset, else after the table
    long long bits_at = off_bits ? start + off_bits : table_at + (long long)table.size();
    // off_bits counts from the file header, so start is added; this lets a bitmap begin later than
    // the file's first byte.
    ndcore_file_seek(file, bits_at);
    err = DIB_OPENED;
    return d;
}

int OpenDIBFile(const char* path, HDIB* out) {
    SLOG("OpenDIBFile", SLOG_ENTRY, "<%s>", path ? path : "");
    *out = nullptr;
    ND_FILE* f = path ? FILE_New(path) : nullptr;
    if (!f || !FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        int e = f ? ndcore_file_error(f) : 0;
        ndcore_file_free(f);
        SLOG("OpenDIBFile", SLOG_EXIT, "cannot open (%d), -1", e);
        return DIB_NO_FILE;
    }
    int err = DIB_BAD_HEADER;
    HDIB d = ReadDibBitmapInfo(f, &err);
    if (!d) {
        ndcore_file_free(f);
        SLOG("OpenDIBFile", SLOG_EXIT, "%d", err);
        return err;
    }
    BITMAPINFOHEADER h;
    DibInfo(d, &h);
    // The block ends with the table here, so its size is also the offset at which the rows must
    // go.
    size_t head = win_global_size(d);
    long long at = ndcore_file_tell(f), size = ndcore_file_size(f);
    // The order matters: the file must hold the pixels before the block is grown for them, and the
    // block's address is fetched only after growing, which may move it.
    if (at < 0 || size < 0 || (unsigned long long)at + h.biSizeImage > (unsigned long long)size ||
        !win_global_realloc(d, head + h.biSizeImage) ||
        ndcore_file_read(f, (uint8_t*)win_global_lock(d) + head, (long)h.biSizeImage) !=
            (long)h.biSizeImage) {
        win_global_free(d);
        ndcore_file_free(f);
        SLOG("OpenDIBFile", SLOG_EXIT, "pixels missing, -4");
        return DIB_NO_ROOM;
    }
    // *out was nulled on entry and is set only now that every read has succeeded; from here the
    // caller owns the block.
    ndcore_file_free(f);
    *out = d;
    SLOG("OpenDIBFile", SLOG_EXIT, "%d x %d x %d, 0", h.biWidth, h.biHeight, h.biBitCount);
    return DIB_OPENED;
}

int WriteDIBFromPixelArrayAndBI(const char* path, const uint8_t* bi, const uint8_t* bits) {
    SLOG("WriteDIBFromPixelArrayAndBI", SLOG_ENTRY, "<%s>", path ? path : "");
    // No lengths are passed: the caller guarantees 40 + 4 x biClrUsed bytes at bi and the complete
    // padded rows at bits.
    if (!path || !bi || !bits) return 0;
    BITMAPINFOHEADER h;
    dib_get_header(bi, &h);
    if (h.biSize != DIB_HEADER_SIZE || h.biWidth < 1 || h.biHeight == 0 || h.biClrUsed > 256)
        return 0;
    const int32_t height = abs32(h.biHeight);
    const size_t row = dib_row_bytes(h.biWidth, h.biBitCount);
    const unsigned long long image = (unsigned long long)row * height;
    const uint32_t table = 4 * h.biClrUsed;
    const unsigned long long off = DIB_FILE_HEADER_SIZE + DIB_HEADER_SIZE + table;
    // The file size and the pixel offset are 32-bit fields. With 256 colours off is 14 + 40 + 1024
    // = 1078.
    if (off + image > 0xFFFFFFFFull) return 0;
    // the written header: bottom-up, the computed image size
    BITMAPINFOHEADER w = h;
    // The sign is dropped because the rows are written bottom-up below; h keeps it to choose how
    // they are taken from bits.
    w.biHeight = height;
    w.biSizeImage = (uint32_t)image;
    uint8_t head[DIB_FILE_HEADER_SIZE + DIB_HEADER_SIZE];
    head[0] = 'B';
    head[1] = 'M';
    put32(head + 2, (uint32_t)(off + image));
    put32(head + 6, 0);
    put32(head + 10, (uint32_t)off);
    dib_put_header(head + DIB_FILE_HEADER_SIZE, &w);
    IO_REPLACEMENT r;
    if (!io_replacement_open(&r, path, ND_BINARY)) return 0;
    bool ok = ndcore_file_write(r.file, head, sizeof head) == (long)sizeof head &&
              ndcore_file_write(r.file, bi + DIB_HEADER_SIZE, table) == (long)table;
    // Rows that are already bottom-up go out in one write, padding included.
    if (h.biHeight > 0) {
        ok = ok && ndcore_file_write(r.file, bits, (long)image) == (long)image;
    } else {
        // top-down rows, last first
        for (int32_t y = height - 1; ok && y >= 0; y--)
            ok = ndcore_file_write(r.file, bits + (size_t)y * row, (long)row) == (long)row;
    }
    // The commit is reached only after each write and the close succeeded, so a failure leaves an
    // existing file at path in place. io_replacement_end runs in both cases.
    ok = ok && io_replacement_close(&r) && io_replacement_commit(&r);
    io_replacement_end(&r);
    SLOG("WriteDIBFromPixelArrayAndBI", SLOG_EXIT, "%d", ok ? 1 : 0);
    return ok ? 1 : 0;
}

int WriteDIBFile(const char* path, HDIB dib) {
    DIB_VIEW v;
    // view proves that the table and the rows lie inside the block, which the writer cannot check
    // from bare pointers.
    if (!view(dib, &v, path, "WriteDIBFile")) return 0;
    return WriteDIBFromPixelArrayAndBI(path, v.base, v.bits);
}
