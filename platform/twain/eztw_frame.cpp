// eztw_frame.cpp - frames into a bitmap (see eztw_frame.h).
//
// The bitmap block is filled in place: header and palette first, then the
// rows top-down in their final layout, so a whole line that arrives in one
// piece is converted straight from the device's buffer into its row, and
// only a line split between pieces passes through a line buffer. With a
// known height the block is made once at its final size; with an unknown
// height it grows by doubling and is cut to size at the end. Where the time
// goes: one pass over the bytes; grey lines are copied whole.

#include "platform/twain/eztw_frame.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t HEADER = 40;
constexpr size_t GREY_PALETTE = 256 * 4;
// Lines longer than this are not believed (a 32,767-pixel colour line of
// 16-bit samples is 196,602 bytes).
constexpr int64_t MAX_LINE_BYTES = 1 << 24;
constexpr size_t FIRST_ROWS = 64; // rows of a first block when the height is unknown

int fail(EZTW_ASSEMBLY* a, const char* text) {
    std::snprintf(a->reason, sizeof a->reason, "%s", text);
    a->failed = 1;
    return 0;
}

void put16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// The byte of a pixel's colour sample in a bitmap row: blue, green, red.
int bgr_slot(int format) {
    return format == EZTW_FRAME_RED ? 2 : format == EZTW_FRAME_GREEN ? 1 : 0;
}
int plane_bit(int format) {
    return format == EZTW_FRAME_RED ? 1 : format == EZTW_FRAME_GREEN ? 2 : 4;
}

// load16: a 16-bit sample in the host's order.
inline uint16_t load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store16le(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// ensure_rows: room in the block for rows + 1 rows. false when no memory
// or the bitmap would grow past its largest side.
bool ensure_rows(EZTW_ASSEMBLY* a, size_t rows) {
    if (rows < a->capacity) return true;
    if (rows >= (size_t)EZTW_MAX_SIDE) return fail(a, "the image has more than 32767 rows");
    size_t want = a->capacity ? a->capacity * 2 : FIRST_ROWS;
    if (want > (size_t)EZTW_MAX_SIDE) want = EZTW_MAX_SIDE;
    if (!win_global_realloc(a->dib, a->offset + want * a->stride))
        return fail(a, "not enough memory for the image");
    a->capacity = want;
    return true;
}

// convert: one line of the open frame into bitmap row a->row.
void convert(EZTW_ASSEMBLY* a, const uint8_t* line) {
    uint8_t* row = (uint8_t*)win_global_lock(a->dib) + a->offset + (size_t)a->row * a->stride;
    const int32_t w = a->width;
    const bool little = std::endian::native == std::endian::little;
    if (a->format == EZTW_FRAME_GRAY) {
        if (a->bytes == 1 || little) {
            std::memcpy(row, line, (size_t)w * a->bytes);
        } else {
            for (int32_t x = 0; x < w; x++)
                store16le(row + 2 * x, load16(line + 2 * x));
        }
    } else if (a->format == EZTW_FRAME_RGB) {
        if (a->bytes == 1) {
            for (int32_t x = 0; x < w; x++) {
                row[3 * x] = line[3 * x + 2];
                row[3 * x + 1] = line[3 * x + 1];
                row[3 * x + 2] = line[3 * x];
            }
        } else {
            for (int32_t x = 0; x < w; x++)
                for (int c = 0; c < 3; c++)
                    store16le(row + 6 * x + 2 * c, load16(line + 6 * x + 2 * (2 - c)));
        }
    } else {
        const int slot = bgr_slot(a->format);
        if (a->bytes == 1) {
            for (int32_t x = 0; x < w; x++)
                row[3 * x + slot] = line[x];
        } else {
            for (int32_t x = 0; x < w; x++)
                store16le(row + 6 * x + 2 * slot, load16(line + 2 * x));
        }
    }
}

// take_line: the next line of the open frame. 0 when the frame has no room
// for it.
int take_line(EZTW_ASSEMBLY* a, const uint8_t* line) {
    // only the first frame can be of unknown height: later ones have the image's
    if (a->height >= 0 && a->row >= a->height)
        return fail(a, "the device sent more lines than the image has");
    if (a->height < 0 && !ensure_rows(a, (size_t)a->row)) return 0;
    convert(a, line);
    a->row++;
    return 1;
}

} // namespace

int eztw_asm_frame(EZTW_ASSEMBLY* a, const EZTW_FRAME_PARAMS* p) {
    a->reason[0] = 0;
    if (a->in_frame) return fail(a, "a frame began inside another");
    if (a->done) return fail(a, "a frame came after the last one");
    const int format = p->format;
    if (format < EZTW_FRAME_GRAY || format > EZTW_FRAME_BLUE)
        return fail(a, "the device sends compressed or unknown frames");
    if (p->depth == 1) return fail(a, "the device sends 1-bit frames (line art)");
    if (p->depth != 8 && p->depth != 16) return fail(a, "the device sends an unknown sample depth");
    if (p->pixels_per_line < 1 || p->pixels_per_line > EZTW_MAX_SIDE)
        return fail(a, "the image is wider than 32767 pixels or empty");
    if (p->lines == 0 || p->lines > EZTW_MAX_SIDE)
        return fail(a, "the image is taller than 32767 rows or empty");
    const int bytes = p->depth / 8;
    const int samples = format == EZTW_FRAME_RGB ? 3 : 1;
    const int64_t need = (int64_t)p->pixels_per_line * samples * bytes;
    if (p->bytes_per_line < need || p->bytes_per_line > MAX_LINE_BYTES)
        return fail(a, "the device's lines do not hold their pixels");
    const int channels = format == EZTW_FRAME_GRAY ? 1 : 3;
    const int32_t lines = p->lines < 0 ? -1 : p->lines;
    if (a->frames == 0) {
        a->channels = channels;
        a->bytes = bytes;
        a->width = p->pixels_per_line;
        a->height = lines;
        const int bits = 8 * bytes * channels;
        a->stride = (((size_t)bits * (size_t)a->width + 31) / 32) * 4;
        a->offset = HEADER + (channels == 1 && bytes == 1 ? GREY_PALETTE : 0);
        a->capacity = lines < 0 ? 0 : (size_t)lines;
        a->dib = win_global_alloc(a->offset + a->capacity * a->stride);
        if (!a->dib) return fail(a, "not enough memory for the image");
    } else {
        // only the colour planes of one image follow each other
        const bool plane = format >= EZTW_FRAME_RED;
        if (!plane || a->format < EZTW_FRAME_RED)
            return fail(a, "the device sent a frame that belongs to no image");
        if (a->planes_done & plane_bit(format))
            return fail(a, "the device sent a colour plane twice");
        if (bytes != a->bytes || p->pixels_per_line != a->width ||
            (lines >= 0 && a->height >= 0 && lines != a->height))
            return fail(a, "the colour planes differ in size");
    }
    a->frames++;
    a->format = format;
    a->line_bytes = (size_t)p->bytes_per_line;
    a->row = 0;
    a->partial.resize(a->line_bytes);
    a->partial_len = 0;
    a->in_frame = 1;
    return 1;
}

int eztw_asm_data(EZTW_ASSEMBLY* a, const uint8_t* data, size_t n) {
    if (!a->in_frame) return fail(a, "data came outside a frame");
    const size_t lb = a->line_bytes;
    // finish the line the last piece began
    if (a->partial_len > 0) {
        size_t k = lb - a->partial_len < n ? lb - a->partial_len : n;
        std::memcpy(a->partial.data() + a->partial_len, data, k);
        a->partial_len += k;
        data += k;
        n -= k;
        if (a->partial_len < lb) return 1;
        a->partial_len = 0;
        if (!take_line(a, a->partial.data())) return 0;
    }
    // whole lines straight from the piece
    while (n >= lb) {
        if (!take_line(a, data)) return 0;
        data += lb;
        n -= lb;
    }
    if (n > 0) {
        std::memcpy(a->partial.data(), data, n);
        a->partial_len = n;
    }
    return 1;
}

int eztw_asm_frame_end(EZTW_ASSEMBLY* a, int last_frame) {
    if (!a->in_frame) return fail(a, "a frame ended that had not begun");
    a->in_frame = 0;
    if (a->height >= 0 && a->row < a->height) {
        char text[64];
        std::snprintf(text, sizeof text, "the device sent %d of %d lines", a->row, a->height);
        return fail(a, text);
    }
    if (a->height < 0) {
        // the first frame of unknown height fixes the image's height; the
        // block grown for it is cut to the rows received
        if (a->row == 0) return fail(a, "the device sent no lines");
        a->height = a->row;
        if (!win_global_realloc(a->dib, a->offset + (size_t)a->height * a->stride))
            return fail(a, "not enough memory for the image");
        a->capacity = (size_t)a->height;
    }
    if (a->format >= EZTW_FRAME_RED) a->planes_done |= plane_bit(a->format);
    const bool complete = a->format < EZTW_FRAME_RED || a->planes_done == 7;
    if (last_frame && !complete) return fail(a, "the device ended before all colour planes");
    a->done = complete;
    return 1;
}

WIN_HGLOBAL eztw_asm_finish(EZTW_ASSEMBLY* a, int32_t x_ppm, int32_t y_ppm) {
    if (a->failed) return nullptr; // the reason stays the failure's
    if (!a->done || !a->dib) {
        fail(a, "the image is not complete");
        return nullptr;
    }
    uint8_t* h = (uint8_t*)win_global_lock(a->dib);
    const int bits = 8 * a->bytes * a->channels;
    std::memset(h, 0, HEADER);
    put32(h, (uint32_t)HEADER);
    put32(h + 4, (uint32_t)a->width);
    put32(h + 8, (uint32_t)-a->height); // top-down rows
    put16(h + 12, 1);
    put16(h + 14, (uint32_t)bits);
    put32(h + 20, (uint32_t)(a->stride * (size_t)a->height));
    put32(h + 24, (uint32_t)x_ppm);
    put32(h + 28, (uint32_t)y_ppm);
    if (a->offset > HEADER) {
        put32(h + 32, 256);
        for (uint32_t i = 0; i < 256; i++)
            put32(h + HEADER + 4 * i, i | i << 8 | i << 16);
    }
    WIN_HGLOBAL dib = a->dib;
    a->dib = nullptr;
    return dib;
}

void eztw_asm_free(EZTW_ASSEMBLY* a) {
    win_global_free(a->dib);
    a->dib = nullptr;
    a->partial.clear();
    a->partial.shrink_to_fit();
}
