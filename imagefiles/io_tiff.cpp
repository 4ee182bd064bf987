// io_tiff.cpp - TIFF import (see io_tiff.h).
//
// The reader keeps one TIFF_READER for the process: the check fills the
// part that the user's choices depend on (photometric interpretation,
// channel, sample width, samples per pixel), the conversion re-reads
// everything else from the same file.
//
// Nothing read from the file is trusted: every offset and length is
// checked against the file's size on 64 bits before anything is read or
// allocated, sizes above the toolkit's 32,767 pixels are refused, the strips
// must hold every row the image needs, and a strip that gives less fails.
//
// File layout, as read (all numbers in the file's byte order: "II" little-
// endian, "MM" big-endian):
//
//   offset  width  field
//   0       2      byte order, "II" or "MM"
//   2       u16    42
//   4       u32    offset of the first IFD
//   IFD:    u16 entry count, count x 12-byte entries, u32 next IFD offset
//   entry:  u16 tag, u16 type, u32 count, 4 bytes: the value when the
//           count values fit in 4 bytes, else the offset of the values
//
// Speed: strips are decoded one at a time into one work buffer, and each
// strip's rows pass once through the sample conversion (byte order,
// predictor, channel, inversion, value range) on their way to the native
// image; a single uncompressed strip is converted row by row.

#include "imagefiles/io_tiff.h"

#include "acquisition/tik_kit.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_impinf.h"
#include "imagefiles/io_lzw.h"
#include "imagefiles/io_tvxw.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Tags the reader knows.
enum : uint16_t {
    TAG_WIDTH = 256,
    TAG_LENGTH = 257,
    TAG_BITS = 258,
    TAG_COMPRESSION = 259,
    TAG_PHOTOMETRIC = 262,
    TAG_STRIP_OFFSETS = 273,
    TAG_SAMPLES = 277,
    TAG_ROWS_PER_STRIP = 278,
    TAG_STRIP_COUNTS = 279,
    TAG_X_RESOLUTION = 282,
    TAG_Y_RESOLUTION = 283,
    TAG_PLANAR = 284,
    TAG_RES_UNIT = 296,
    TAG_PREDICTOR = 317,
    TAG_TILE_WIDTH = 322,
    TAG_TILE_OFFSETS = 324,
    TAG_SAMPLE_FORMAT = 339,
    TAG_GEL_FILE_TYPE = 33445,
    TAG_GEL_PIXEL_SCALE = 33446,
};

// Entry types.
enum : uint16_t { TYPE_BYTE = 1, TYPE_SHORT = 3, TYPE_LONG = 4 };

// Values of the tags the reader tests.
enum {
    PHOTOMETRIC_WHITE_IS_ZERO = 0,
    PHOTOMETRIC_BLACK_IS_ZERO = 1,
    PHOTOMETRIC_RGB = 2,
    PHOTOMETRIC_PALETTE = 3,
    PHOTOMETRIC_CMYK = 5,
    PHOTOMETRIC_YCBCR = 6,
    COMPRESSION_NONE = 1,
    COMPRESSION_LZW = 5,
    COMPRESSION_PACKBITS = 32773,
    RES_UNIT_INCH = 2,
    RES_UNIT_CM = 3,
};

constexpr uint32_t MAX_SIDE = 32767;
constexpr size_t MAX_LIST = 64; // values of a BitsPerSample or SampleFormat list
constexpr double DIALOG_DEFAULT_DPI = 100;

struct TIFF_ENTRY {
    uint16_t tag, type;
    uint32_t count;
    uint8_t value[4]; // the value bytes as stored
};

// TIFF_READER: the reader's state, one per process.
struct TIFF_READER {
    ND_FILE* tiff_fd = nullptr;
    long long file_size = 0;
    int tiff_swapped = 0; // the file is big-endian
    uint32_t tiff_width = 0, tiff_height = 0;
    int tiff_16_bits = 0;   // two bytes per sample
    int tiff_per_pixel = 1; // samples per pixel
    int tiff_photometric = PHOTOMETRIC_BLACK_IS_ZERO;
    int tiff_invert = 1; // store max - v
    int tiff_color = 4;  // 1..3 one channel, 4 the three combined (RGB only)
    int s_bTransparentColor = 0;
    uint16_t tiff_compression = COMPRESSION_NONE;
    uint16_t tiff_predictor = 1;
    uint32_t rows_per_strip = 0;
    uint32_t* tiff_strip_offsets = nullptr; // kx_alloc_msg; block_count entries
    uint32_t* tiff_strip_counts = nullptr;
    uint32_t block_count = 0; // strips the image uses
    int tiff_offset_size = 4; // element width of the offsets in the file
    int tiff_count_size = 4;  // element width of the counts in the file
    int tiff_res_unit = RES_UNIT_INCH;
    double x_res = 0, y_res = 0; // pixels per unit
    int32_t x_resolution = 0, x_scale = 0, y_resolution = 0, y_scale = 0;
    int tiff_sqrt_data = 0;
    int interp_type = 0;
    double tiff_pixel_scale = 1.0;
    int32_t tiff_min = -1, tiff_max = -1;
    int tiff_header_checked = 0;
};

TIFF_READER s_tiff;
double s_res_preset = 0.0;
IO_TIFF_PROMPTS s_prompts{nullptr, nullptr};
bool s_lzw_traced = false; // the first LZW strip of the process is traced in detail

// ---------------------------------------------------------------------------
// Reading the file

uint16_t get16(const uint8_t* p) {
    return s_tiff.tiff_swapped ? (uint16_t)(p[0] << 8 | p[1]) : (uint16_t)(p[0] | p[1] << 8);
}
uint32_t get32(const uint8_t* p) {
    return s_tiff.tiff_swapped ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | p[2] << 8 | p[3]
                               : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
}

// read_at: n bytes at offset into buf; false unless the file holds them all.
bool read_at(long long offset, void* buf, size_t n) {
    if (offset < 0 || (unsigned long long)offset + n > (unsigned long long)s_tiff.file_size)
        return false;
    if (ndcore_file_seek(s_tiff.tiff_fd, offset) != 0) return false;
    return n == 0 || ndcore_file_read(s_tiff.tiff_fd, buf, (long)n) == (long)n;
}

// alert: an error box with one of the reader's own texts.
#define TIFF_ALERT(...) mh_alert(MH_ALERT_ERROR, __VA_ARGS__)

// read_ifd: header and first IFD into entries, and the next IFD's entry
// count must be readable. False after an alert (when alerts) otherwise.
bool read_ifd(std::vector<TIFF_ENTRY>& entries, bool alerts) {
    entries.clear();
    uint8_t hdr[8];
    s_tiff.tiff_swapped = 0;
    if (!read_at(0, hdr, 8) || (hdr[0] != 'I' && hdr[0] != 'M')) {
        if (alerts) TIFF_ALERT("Failed to read TIFF header.");
        return false;
    }
    s_tiff.tiff_swapped = hdr[0] == 'M';
    if (get16(hdr + 2) != 42) { // BigTIFF (43) and others
        if (alerts) TIFF_ALERT("Failed to read TIFF header.");
        return false;
    }
    long long ifd = get32(hdr + 4);
    uint8_t two[2];
    if (!read_at(ifd, two, 2)) {
        if (alerts) TIFF_ALERT("Failed to read TIFF directory size.");
        return false;
    }
    size_t n = get16(two);
    std::vector<uint8_t> raw(n * 12 + 4);
    if (!read_at(ifd + 2, raw.data(), raw.size())) {
        if (alerts) TIFF_ALERT("Failed to read TIFF directory entry.");
        return false;
    }
    long long next = get32(raw.data() + n * 12);
    if (next != 0 && !read_at(next, two, 2)) {
        if (alerts) TIFF_ALERT("Failed to read TIFF directory size.");
        return false;
    }
    entries.resize(n);
    for (size_t i = 0; i < n; i++) {
        const uint8_t* e = raw.data() + i * 12;
        entries[i].tag = get16(e);
        entries[i].type = get16(e + 2);
        entries[i].count = get32(e + 4);
        std::memcpy(entries[i].value, e + 8, 4);
    }
    return true;
}

const TIFF_ENTRY* find(const std::vector<TIFF_ENTRY>& entries, uint16_t tag) {
    for (const TIFF_ENTRY& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

// value: the first value of an entry kept in its value bytes.
uint32_t value(const TIFF_ENTRY& e) {
    if (e.type == TYPE_BYTE) return e.value[0];
    if (e.type == TYPE_SHORT) return get16(e.value);
    return get32(e.value);
}

// element_size: bytes of one value of an integer type, 0 for others.
size_t element_size(uint16_t type) {
    return type == TYPE_BYTE ? 1 : type == TYPE_SHORT ? 2 : type == TYPE_LONG ? 4 : 0;
}

// read_values: the first n (at most the entry's count) values of an
// integer entry (in its value bytes when all its values fit there, else at
// its offset) into out. False, after the alert when alerts, when the file
// does not hold them.
bool read_values(const TIFF_ENTRY& e, uint32_t* out, uint32_t n, bool alerts) {
    size_t size = element_size(e.type);
    unsigned long long all = (unsigned long long)e.count * size;
    unsigned long long total = (unsigned long long)n * size;
    uint32_t offset = get32(e.value);
    if (size == 0 || n > e.count) {
        if (alerts)
            TIFF_ALERT("Failed to read 0x%llx bytes at offset (0x%lx)", all, (unsigned long)offset);
        return false;
    }
    std::vector<uint8_t> raw((size_t)total);
    if (all <= 4)
        std::memcpy(raw.data(), e.value, (size_t)total);
    else if (!read_at(offset, raw.data(), (size_t)total)) {
        if (alerts)
            TIFF_ALERT("Failed to read 0x%llx bytes at offset (0x%lx)", total,
                       (unsigned long)offset);
        return false;
    }
    for (uint32_t i = 0; i < n; i++) {
        const uint8_t* p = raw.data() + i * size;
        out[i] = size == 1 ? p[0] : size == 2 ? get16(p) : get32(p);
    }
    return true;
}

// read_list: a short list (BitsPerSample, SampleFormat) into v.
bool read_list(const TIFF_ENTRY& e, std::vector<uint32_t>& v) {
    if (e.count < 1 || e.count > MAX_LIST) {
        TIFF_ALERT("Failed to read 0x%llx bytes at offset (0x%lx)", (unsigned long long)e.count * 2,
                   (unsigned long)get32(e.value));
        return false;
    }
    v.resize(e.count);
    return read_values(e, v.data(), e.count, true);
}

// read_rational: numerator and denominator at the entry's offset. False
// after the alert text (of 8 bytes at the offset) when the file does not
// hold them.
bool read_rational(const TIFF_ENTRY& e, uint32_t* num, uint32_t* den, const char* text) {
    uint8_t r[8];
    uint32_t offset = get32(e.value);
    if (!read_at(offset, r, 8)) {
        TIFF_ALERT(text, 8ul, (unsigned long)offset);
        return false;
    }
    *num = get32(r);
    *den = get32(r + 4);
    return true;
}

// ---------------------------------------------------------------------------
// Sample conversion

// SAMPLE_JOB: how the decoded samples of one strip become native values.
struct SAMPLE_JOB {
    size_t width;   // pixels per row
    int spp;        // samples per pixel
    int offset;     // the sample taken: 0 first, 1 second, 2 third
    bool combine;   // RGB channel 4: (5 R + 2 G + B) >> 3
    bool invert;    // store max - v
    bool predictor; // undo horizontal differencing
    bool swap;      // 16-bit samples are big-endian
};

// convert_rows: rows of decoded samples in work (the file's form) into
// native values in out; the value range goes into *lo, *hi.
template <typename T>
void convert_rows(uint8_t* work, size_t rows, const SAMPLE_JOB& job, T* out, uint32_t* lo,
                  uint32_t* hi) {
    const size_t n = job.width * job.spp; // samples per row
    const uint32_t full = sizeof(T) == 1 ? 255u : 65535u;
    T* s = (T*)work;
    if constexpr (sizeof(T) == 2) {
        // to native order (the file's order is little-endian unless swapped)
        bool reverse = job.swap != (std::endian::native == std::endian::big);
        if (reverse)
            for (size_t i = 0; i < n * rows; i++)
                s[i] = (uint16_t)(s[i] << 8 | s[i] >> 8);
    }
    uint32_t l = *lo, h = *hi;
    for (size_t r = 0; r < rows; r++, s += n, out += job.width) {
        if (job.spp == 1 && job.predictor) {
            // grey with the predictor: one pass, summing as it goes
            T acc = 0;
            for (size_t k = 0; k < job.width; k++) {
                acc = (T)(acc + s[k]);
                uint32_t v = job.invert ? full - acc : acc;
                out[k] = (T)v;
                l = std::min(l, v);
                h = std::max(h, v);
            }
            continue;
        }
        if (job.predictor)
            for (size_t i = (size_t)job.spp; i < n; i++)
                s[i] = (T)(s[i] + s[i - job.spp]);
        if (job.spp == 1) {
            for (size_t k = 0; k < job.width; k++) {
                uint32_t v = job.invert ? full - s[k] : s[k];
                out[k] = (T)v;
                l = std::min(l, v);
                h = std::max(h, v);
            }
        } else if (job.combine) {
            for (size_t k = 0; k < job.width; k++) {
                const T* p = s + k * job.spp;
                uint32_t v = (5u * p[0] + 2u * p[1] + p[2]) >> 3;
                if (job.invert) v = full - v;
                out[k] = (T)v;
                l = std::min(l, v);
                h = std::max(h, v);
            }
        } else {
            for (size_t k = 0; k < job.width; k++) {
                uint32_t v = s[k * job.spp + job.offset];
                if (job.invert) v = full - v;
                out[k] = (T)v;
                l = std::min(l, v);
                h = std::max(h, v);
            }
        }
    }
    *lo = l;
    *hi = h;
}

SAMPLE_JOB sample_job(bool predictor) {
    const TIFF_READER& t = s_tiff;
    SAMPLE_JOB job;
    job.width = t.tiff_width;
    job.spp = t.tiff_per_pixel;
    bool rgb = t.tiff_photometric == PHOTOMETRIC_RGB;
    job.combine = rgb && t.tiff_color == 4;
    job.offset = rgb && t.tiff_color == 2 ? 1 : rgb && t.tiff_color == 3 ? 2 : 0;
    job.invert = t.tiff_invert != 0;
    job.predictor = predictor;
    job.swap = t.tiff_swapped != 0;
    return job;
}

// SAMPLE_OUT: converted rows on their way to the native image.
struct SAMPLE_OUT {
    IO_TVX_OUT* file;
    uint8_t* row_buf; // rows of native values (1 or 2 bytes each, little-endian)
    uint32_t lo = 0xFFFFFFFF, hi = 0;
};

// put_rows: converts rows rows of work and writes them. 0 or 20.
int put_rows(uint8_t* work, size_t rows, const SAMPLE_JOB& job, SAMPLE_OUT* o) {
    size_t bytes = s_tiff.tiff_16_bits ? 2 : 1;
    if (bytes == 2) {
        auto* out = (uint16_t*)o->row_buf;
        convert_rows<uint16_t>(work, rows, job, out, &o->lo, &o->hi);
        if constexpr (std::endian::native == std::endian::big)
            for (size_t i = 0; i < rows * job.width; i++)
                out[i] = (uint16_t)(out[i] << 8 | out[i] >> 8);
    } else {
        convert_rows<uint8_t>(work, rows, job, o->row_buf, &o->lo, &o->hi);
    }
    return io_tvx_out_write(o->file, o->row_buf, rows * job.width * bytes) == IO_TVX_OK
               ? 0
               : TIFF_WRITE_FAILED;
}

// row_bytes: bytes of one decoded row of the file.
unsigned long long row_bytes() {
    return (unsigned long long)s_tiff.tiff_width * s_tiff.tiff_per_pixel *
           (s_tiff.tiff_16_bits ? 2 : 1);
}

// HUGE: a large block of the memory wrappers for the life of a scope.
struct HUGE {
    uint8_t* p = nullptr;
    explicit HUGE(unsigned long long n) : p((uint8_t*)kx_huge_alloc_msg((long long)n)) {}
    ~HUGE() { kx_huge_free_msg(p); }
    HUGE(const HUGE&) = delete;
    HUGE& operator=(const HUGE&) = delete;
};

// io_tiff_find_tiff_block: seeks the file to strip i; its byte count.
uint32_t io_tiff_find_tiff_block(uint32_t i) {
    ndcore_file_seek(s_tiff.tiff_fd, s_tiff.tiff_strip_offsets[i]);
    return s_tiff.tiff_strip_counts[i];
}

// io_tiff_convert_read_strips: every strip, decoded and converted, into the
// native image. 0; -1 (no rows per strip, no memory); 19 (an uncompressed
// strip the file does not hold); 78, 80 (io_tiff_decompress); 20 (a write).
int io_tiff_convert_read_strips(IO_TVX_OUT* output) {
    TIFF_READER& t = s_tiff;
    if (t.rows_per_strip == 0) return -1;
    const unsigned long long row = row_bytes();
    const unsigned long long work_size = row * t.rows_per_strip;
    HUGE work(work_size);
    HUGE rows((unsigned long long)t.tiff_width * t.rows_per_strip * (t.tiff_16_bits ? 2 : 1));
    if (!work.p || !rows.p) return -1;
    const bool lzw = t.tiff_compression == COMPRESSION_LZW;
    SAMPLE_JOB job = sample_job(lzw && t.tiff_predictor == 2);
    SAMPLE_OUT o{output, rows.p};
    std::vector<uint8_t> in;
    uint32_t left = t.tiff_height;
    for (uint32_t i = 0; left > 0; i++) {
        uint32_t n = std::min(left, t.rows_per_strip);
        unsigned long long need = row * n;
        uint32_t count = io_tiff_find_tiff_block(i);
        if (lzw) {
            // the strip's bytes, as its count says (checked against the file)
            if ((unsigned long long)t.tiff_strip_offsets[i] + count >
                (unsigned long long)t.file_size)
                return TIFF_BAD_FILE;
            in.resize(count);
            if (count && !read_at(t.tiff_strip_offsets[i], in.data(), count)) return TIFF_BAD_FILE;
            size_t got = 0;
            int r = io_tiff_decompress(count, (size_t)work_size, in.data(), work.p, &got);
            if (r != 0) return r;
            if (got < need) {
                SLOG("io_tiff_convert_read_strips", SLOG_DETAIL1,
                     "strip %u gives %zu of %llu bytes", i, got, need);
                return TIFF_BAD_LZW;
            }
        } else {
            if (count < need || !read_at(t.tiff_strip_offsets[i], work.p, (size_t)need)) {
                SLOG("io_tiff_convert_read_strips", SLOG_DETAIL1, "strip %u holds %u of %llu bytes",
                     i, count, need);
                return TIFF_BAD_FILE;
            }
        }
        int r = put_rows(work.p, n, job, &o);
        if (r) return r;
        left -= n;
    }
    t.tiff_min = (int32_t)o.lo;
    t.tiff_max = (int32_t)o.hi;
    return 0;
}

// convert_bigblock: the single strip of an uncompressed file, row by row.
// 0; -1 for a compressed file or no memory; 19 when the file does not hold
// the rows; 20 for a failed write.
int convert_bigblock(IO_TVX_OUT* output) {
    TIFF_READER& t = s_tiff;
    if (t.tiff_compression != COMPRESSION_NONE) return -1;
    const unsigned long long row = row_bytes();
    if ((unsigned long long)t.tiff_strip_offsets[0] + row * t.tiff_height >
        (unsigned long long)t.file_size)
        return TIFF_BAD_FILE;
    HUGE in(row);
    HUGE out((unsigned long long)t.tiff_width * (t.tiff_16_bits ? 2 : 1));
    if (!in.p || !out.p) return -1;
    SAMPLE_JOB job = sample_job(false);
    SAMPLE_OUT o{output, out.p};
    io_tiff_find_tiff_block(0);
    for (uint32_t y = 0; y < t.tiff_height; y++) {
        if (ndcore_file_read(t.tiff_fd, in.p, (long)row) != (long)row) return TIFF_BAD_FILE;
        int r = put_rows(in.p, 1, job, &o);
        if (r) return r;
    }
    t.tiff_min = (int32_t)o.lo;
    t.tiff_max = (int32_t)o.hi;
    return 0;
}

// ---------------------------------------------------------------------------
// Conversion set-up

void free_strip_arrays() {
    kx_free(s_tiff.tiff_strip_offsets);
    kx_free(s_tiff.tiff_strip_counts);
    s_tiff.tiff_strip_offsets = s_tiff.tiff_strip_counts = nullptr;
    s_tiff.block_count = 0;
}

// strip_array: a new array of n words (the alert of a failed allocation).
uint32_t* strip_array(uint32_t n) {
    auto* a = (uint32_t*)kx_alloc_msg((long)n * 4);
    if (!a)
        TIFF_ALERT("Failed memory allocation (0x%lx) while converting TIFF.", (unsigned long)n * 4);
    return a;
}

// read_strips: the strip arrays of the image: block_count strips of
// rows_per_strip rows (the last may be shorter). False when the file does
// not describe every row: too few strips; LZW strips without their byte
// counts; arrays that the file does not hold.
bool read_strips(const std::vector<TIFF_ENTRY>& entries) {
    TIFF_READER& t = s_tiff;
    const bool lzw = t.tiff_compression == COMPRESSION_LZW;
    const unsigned long long row = row_bytes();
    const TIFF_ENTRY* offsets = find(entries, TAG_STRIP_OFFSETS);
    const TIFF_ENTRY* counts = find(entries, TAG_STRIP_COUNTS);
    if (!offsets) {
        // the pixels are taken to end the file, in one strip
        long long start = t.file_size - (long long)(row * t.tiff_height);
        if (lzw || start < 8) return false;
        t.rows_per_strip = t.tiff_height;
        t.block_count = 1;
        t.tiff_strip_offsets = strip_array(1);
        t.tiff_strip_counts = strip_array(1);
        if (!t.tiff_strip_offsets || !t.tiff_strip_counts) return false;
        t.tiff_strip_offsets[0] = (uint32_t)start;
        t.tiff_strip_counts[0] = (uint32_t)(row * t.tiff_height);
        return true;
    }
    // a single strip holds every row, whatever RowsPerStrip says
    if (offsets->count == 1) t.rows_per_strip = t.tiff_height;
    uint32_t strips = (t.tiff_height + t.rows_per_strip - 1) / t.rows_per_strip;
    if (offsets->count < strips) {
        SLOG("read_tiff_header", SLOG_DETAIL1, "%u strips for %u", offsets->count, strips);
        return false;
    }
    // the arrays of the strips the image uses (the file may list more)
    t.block_count = strips;
    t.tiff_offset_size = (int)element_size(offsets->type);
    t.tiff_strip_offsets = strip_array(strips);
    t.tiff_strip_counts = strip_array(strips);
    if (!t.tiff_strip_offsets || !t.tiff_strip_counts) return false;
    if (!read_values(*offsets, t.tiff_strip_offsets, strips, true)) return false;
    if (counts && counts->count >= strips) {
        t.tiff_count_size = (int)element_size(counts->type);
        if (!read_values(*counts, t.tiff_strip_counts, strips, true)) return false;
    } else if (lzw) {
        SLOG("read_tiff_header", SLOG_DETAIL1, "LZW strips without their byte counts");
        return false;
    } else {
        // uncompressed: each strip holds its rows exactly
        for (uint32_t i = 0; i < strips; i++) {
            uint32_t n = std::min(t.rows_per_strip, t.tiff_height - i * t.rows_per_strip);
            t.tiff_strip_counts[i] = (uint32_t)std::min<unsigned long long>(row * n, 0xFFFFFFFFu);
        }
    }
    if (strips == 1 && !lzw)
        t.tiff_strip_counts[0] =
            (uint32_t)std::min<unsigned long long>(row * t.tiff_height, 0xFFFFFFFFu);
    return true;
}

// read_resolution: the pixel size from XResolution, YResolution and
// ResolutionUnit, else the default, else the user's answer. False when a
// rational the file names cannot be read.
bool read_resolution(const std::vector<TIFF_ENTRY>& entries) {
    TIFF_READER& t = s_tiff;
    if (const TIFF_ENTRY* e = find(entries, TAG_RES_UNIT)) t.tiff_res_unit = (int)value(*e);
    struct {
        uint16_t tag;
        const char* text;
        double* res;
        int32_t *mantissa, *scale;
    } dirs[2] = {
        {TAG_X_RESOLUTION, "Failed to read x-resolution of 0x%lx bytes at offset (0x%lx)", &t.x_res,
         &t.x_resolution, &t.x_scale},
        {TAG_Y_RESOLUTION, "Failed to read y-resolution of 0x%lx bytes at offset (0x%lx)", &t.y_res,
         &t.y_resolution, &t.y_scale},
    };
    for (auto& d : dirs) {
        const TIFF_ENTRY* e = find(entries, d.tag);
        if (!e) continue;
        uint32_t num, den;
        if (!read_rational(*e, &num, &den, d.text)) return false;
        if (num && den) {
            *d.res = (double)num / den;
            io_tiff_pixel_size(*d.res, t.tiff_res_unit, d.mantissa, d.scale);
        }
    }
    // one direction only: the other takes it
    if (t.x_resolution > 0 && t.y_resolution <= 0) {
        t.y_resolution = t.x_resolution;
        t.y_scale = t.x_scale;
    } else if (t.y_resolution > 0 && t.x_resolution <= 0) {
        t.x_resolution = t.y_resolution;
        t.x_scale = t.y_scale;
    }
    if (t.x_resolution > 0) return true;
    t.x_resolution = t.y_resolution = tik_get_default_res();
    t.x_scale = t.y_scale = tik_get_default_scale();
    double x_dpi = 0.0, y_dpi = 0.0;
    if (s_res_preset > 0) {
        x_dpi = y_dpi = s_res_preset;
    } else if (s_res_preset == 0) {
        int def = (int)DIALOG_DEFAULT_DPI;
        if (s_prompts.resolution)
            s_prompts.resolution(&x_dpi, &y_dpi, (int)t.tiff_width, (int)t.tiff_height, &def);
    }
    if (x_dpi > 0) {
        t.x_resolution = (int32_t)(25.4 / x_dpi * 1000000.0);
        t.x_scale = -6;
    }
    if (y_dpi > 0) {
        t.y_resolution = (int32_t)(25.4 / y_dpi * 1000000.0);
        t.y_scale = -6;
    }
    return true;
}

// read_gel: the private tags of GEL files.
bool read_gel(const std::vector<TIFF_ENTRY>& entries) {
    TIFF_READER& t = s_tiff;
    if (const TIFF_ENTRY* e = find(entries, TAG_GEL_FILE_TYPE)) {
        uint32_t v = value(*e);
        t.tiff_sqrt_data = v == 2;
        t.interp_type = v == 1 || v == 2 ? 1 : 0;
    }
    if (const TIFF_ENTRY* e = find(entries, TAG_GEL_PIXEL_SCALE)) {
        uint32_t num, den;
        if (!read_rational(*e, &num, &den,
                           "Failed to read pixel scale of 0x%lx bytes at offset (0x%lx)"))
            return false;
        bool known = den == 1000 || den == 21025 || den == 65025 || t.tiff_sqrt_data;
        double scale = known && den != 0 ? (double)num / den : 1.0;
        t.tiff_pixel_scale = scale > 0 ? scale : 1.0;
    }
    return true;
}

// read_tiff_header: the conversion's reading of header and first IFD. The
// first strip's byte count, with *block_count the strips, or -1.
long long read_tiff_header(uint32_t* block_count) {
    TIFF_READER& t = s_tiff;
    *block_count = 0;
    if (!t.tiff_header_checked) {
        TIFF_ALERT("Failed to call 'io_tiff_check_tiff_header'.");
        return -1;
    }
    std::vector<TIFF_ENTRY> entries;
    if (!read_ifd(entries, true)) return -1;
    const TIFF_ENTRY* w = find(entries, TAG_WIDTH);
    const TIFF_ENTRY* h = find(entries, TAG_LENGTH);
    t.tiff_width = w ? value(*w) : 0;
    t.tiff_height = h ? value(*h) : 0;
    if (t.tiff_width < 1 || t.tiff_width > MAX_SIDE || t.tiff_height < 1 ||
        t.tiff_height > MAX_SIDE)
        return -1;
    if (const TIFF_ENTRY* e = find(entries, TAG_COMPRESSION))
        t.tiff_compression = (uint16_t)value(*e);
    if (t.tiff_compression != COMPRESSION_NONE && t.tiff_compression != COMPRESSION_LZW) return -1;
    // RowsPerStrip: the whole value, no more than the image's rows
    t.rows_per_strip = t.tiff_height;
    if (const TIFF_ENTRY* e = find(entries, TAG_ROWS_PER_STRIP))
        t.rows_per_strip = std::min(value(*e), t.tiff_height);
    if (t.rows_per_strip == 0) {
        SLOG("read_tiff_header", SLOG_DETAIL1, "RowsPerStrip 0");
        return -1;
    }
    if (const TIFF_ENTRY* e = find(entries, TAG_PREDICTOR)) {
        uint32_t p = value(*e);
        t.tiff_predictor = p == 1 || p == 2 ? (uint16_t)p : 1;
    }
    if (!read_gel(entries) || !read_strips(entries) || !read_resolution(entries)) return -1;
    *block_count = t.block_count;
    return t.tiff_strip_counts[0];
}

void close_file() {
    ndcore_file_free(s_tiff.tiff_fd);
    s_tiff.tiff_fd = nullptr;
}

// open_file: opens path as the reader's file. False when it cannot be.
bool open_file(const char* path) {
    close_file();
    s_tiff.tiff_fd = path ? FILE_New(path) : nullptr;
    if (!s_tiff.tiff_fd) {
        if (path) kx_dbg("io_tiff_check", "tiff_fd");
        return false;
    }
    if (!FILE_TryOpen(s_tiff.tiff_fd, ND_READ, ND_BINARY)) {
        close_file();
        return false;
    }
    s_tiff.file_size = ndcore_file_size(s_tiff.tiff_fd);
    return s_tiff.file_size >= 0;
}

// io_tiff_convert_lookup: the lookup of the new image.
IO_NEW_LOOKUP io_tiff_convert_lookup() {
    const TIFF_READER& t = s_tiff;
    IO_NEW_LOOKUP l{};
    l.interp_type = t.interp_type;
    l.dig_val_range = t.tiff_max - t.tiff_min;
    l.dig_values[0] = t.tiff_min;
    l.dig_values[1] = t.tiff_max;
    l.wedge_values[0] = 0.0;
    l.wedge_values[1] = 2.3;
    for (int i = 0; i < 2; i++) {
        if (t.tiff_sqrt_data) l.wedge_values[i] *= l.dig_values[i];
        l.wedge_values[i] *= t.tiff_pixel_scale;
    }
    return l;
}

} // namespace

// ---------------------------------------------------------------------------

void io_tiff_pixel_size(double r, int unit, int32_t* res, int32_t* scale) {
    double unit_mm = unit == RES_UNIT_INCH ? IO_MM_PER_INCH
                     : unit == RES_UNIT_CM ? IO_MM_PER_CM
                                           : 0.0;
    if (io_resolution_pixel_size(r, unit_mm, res, scale)) return;
    // no resolution, or one without a unit of length: 0.1 mm
    *res = 10000;
    *scale = -5;
}

IO_TIFF_PROMPTS io_tiff_set_prompts(IO_TIFF_PROMPTS prompts) {
    IO_TIFF_PROMPTS old = s_prompts;
    s_prompts = prompts;
    return old;
}

double io_tiff_resolution_preset(double dpi) {
    double old = s_res_preset;
    s_res_preset = dpi;
    return old;
}

int io_tiff_decompress(size_t in_len, size_t out_len, const uint8_t* in, uint8_t* out,
                       size_t* produced) {
    if (produced) *produced = 0;
    switch (s_tiff.tiff_compression) {
    case COMPRESSION_NONE: {
        size_t n = std::min(in_len, out_len);
        if (n) std::memcpy(out, in, n);
        if (produced) *produced = n;
        return 0;
    }
    case COMPRESSION_LZW: {
        int trace = !s_lzw_traced;
        s_lzw_traced = true;
        return lzw_decompress(out, out_len, in, in_len, trace, produced) ? 0 : TIFF_BAD_LZW;
    }
    default:
        return TIFF_BAD_COMPRESSION;
    }
}

int io_tiff_check_tiff_header(int* bIsColor, int* colour, int iUseColor) {
    SLOG("io_tiff_check_tiff_header", SLOG_ENTRY, "iUseColor %d", iUseColor);
    TIFF_READER& t = s_tiff;
    t.tiff_header_checked = 0;
    t.s_bTransparentColor = 0;
    t.tiff_photometric = PHOTOMETRIC_BLACK_IS_ZERO; // what a file without the tag is
    t.tiff_invert = 1;
    t.tiff_color = 4;
    t.tiff_per_pixel = 1;
    t.tiff_16_bits = 0;
    *colour = 4;
    *bIsColor = 0;
    std::vector<TIFF_ENTRY> e;
    if (!read_ifd(e, true)) {
        SLOG("io_tiff_check_tiff_header", SLOG_EXIT, "no header, 0");
        return 0;
    }
    auto refuse = [](const char* why) {
        SLOG("io_tiff_check_tiff_header", SLOG_EXIT, "%s, 0", why);
        return 0;
    };
    const TIFF_ENTRY* tw = find(e, TAG_WIDTH);
    const TIFF_ENTRY* th = find(e, TAG_LENGTH);
    uint32_t w = tw ? value(*tw) : 0, h = th ? value(*th) : 0;
    if (w < 1 || w > MAX_SIDE || h < 1 || h > MAX_SIDE) {
        TIFF_ALERT("Illegal image size (%u x %u) in TIFF.", w, h);
        return refuse("size");
    }
    if (find(e, TAG_TILE_WIDTH) || find(e, TAG_TILE_OFFSETS)) {
        TIFF_ALERT("Tiled TIFF images cannot be read.");
        return refuse("tiles");
    }
    uint32_t compression = COMPRESSION_NONE;
    if (const TIFF_ENTRY* c = find(e, TAG_COMPRESSION)) compression = value(*c);
    t.tiff_compression = (uint16_t)compression;
    if (compression != COMPRESSION_NONE && compression != COMPRESSION_LZW) {
        if (compression == COMPRESSION_PACKBITS)
            TIFF_ALERT("Illegal Compression (PackBits) in TIFF.");
        else
            TIFF_ALERT("Illegal Compression (%u) in TIFF.", compression);
        return refuse("compression");
    }
    if (const TIFF_ENTRY* p = find(e, TAG_PLANAR); p && value(*p) != 1) {
        TIFF_ALERT("Illegal PlanarConfiguration (%d) in TIFF.", (int)value(*p));
        return refuse("planar");
    }
    if (const TIFF_ENTRY* s = find(e, TAG_SAMPLES)) t.tiff_per_pixel = (int)value(*s);
    if (t.tiff_per_pixel < 1 || t.tiff_per_pixel > (int)MAX_LIST) {
        TIFF_ALERT("Illegal SamplesPerPixel (%d) in TIFF.", t.tiff_per_pixel);
        return refuse("samples");
    }
    // BitsPerSample: one value, or one per sample, all equal
    uint32_t bits = 1;
    if (const TIFF_ENTRY* b = find(e, TAG_BITS)) {
        std::vector<uint32_t> list;
        if (!read_list(*b, list)) return refuse("bits list");
        for (uint32_t v : list)
            if (v != list[0]) {
                TIFF_ALERT(list.size() == 3   ? "All RGB BitsPerSample must be the same"
                           : list.size() == 4 ? "All Transparent RGB BitsPerSample must be the same"
                                              : "All BitsPerSample must be the same");
                return refuse("bits differ");
            }
        bits = list[0];
    }
    if (bits != 8 && bits != 16) {
        TIFF_ALERT("Illegal BitsPerSample (%d) in TIFF.", (int)bits);
        return refuse("bits");
    }
    if (const TIFF_ENTRY* f = find(e, TAG_SAMPLE_FORMAT)) {
        std::vector<uint32_t> list;
        if (!read_list(*f, list)) return refuse("format list");
        for (uint32_t v : list)
            if (v != 1) {
                TIFF_ALERT("Illegal SampleFormat (%d) in TIFF.", (int)v);
                return refuse("sample format");
            }
    }
    t.tiff_16_bits = bits > 8;
    if (const TIFF_ENTRY* p = find(e, TAG_PHOTOMETRIC)) t.tiff_photometric = (int)value(*p);
    switch (t.tiff_photometric) {
    case PHOTOMETRIC_WHITE_IS_ZERO:
        t.tiff_invert = 0;
        break;
    case PHOTOMETRIC_BLACK_IS_ZERO:
    case PHOTOMETRIC_PALETTE:
        t.tiff_invert = 1;
        break;
    case PHOTOMETRIC_RGB: {
        if (t.tiff_per_pixel != 3 && t.tiff_per_pixel != 4) {
            TIFF_ALERT("Illegal SamplesPerPixel (%d) in TIFF.", t.tiff_per_pixel);
            return refuse("RGB samples");
        }
        t.s_bTransparentColor = t.tiff_per_pixel == 4;
        int channel = iUseColor ? iUseColor : s_prompts.channel ? s_prompts.channel() : 0;
        *bIsColor = 1;
        *colour = channel;
        if (channel == 0) return refuse("channel cancelled");
        if (channel < 1 || channel > 4) channel = 4;
        *colour = channel;
        t.tiff_color = channel;
        t.tiff_invert = 1;
        break;
    }
    case PHOTOMETRIC_CMYK:
        TIFF_ALERT("CMYK TIFF images cannot be read.");
        return refuse("CMYK");
    case PHOTOMETRIC_YCBCR:
        TIFF_ALERT("YCbCr TIFF images cannot be read.");
        return refuse("YCbCr");
    default:
        // read as grey from the first sample, 0 black
        TIFF_ALERT("Illegal PhotometricInterpretation (%d) in TIFF.", t.tiff_photometric);
        break;
    }
    t.tiff_header_checked = 1;
    SLOG("io_tiff_check_tiff_header", SLOG_EXIT,
         "%u x %u, %u bits, %d samples, photometric %d, colour %d, 1", w, h, bits, t.tiff_per_pixel,
         t.tiff_photometric, *colour);
    return 1;
}

int io_tiff_check(const char* path, int* bIsColor, int* colour, int iUseColor) {
    SLOG("io_tiff_check", SLOG_ENTRY, "<%s> iUseColor %d", path ? path : "", iUseColor);
    *colour = 4;
    *bIsColor = 0;
    s_tiff.tiff_header_checked = 0;
    if (!open_file(path)) {
        SLOG("io_tiff_check", SLOG_EXIT, "cannot open, 0");
        return 0;
    }
    int r = io_tiff_check_tiff_header(bIsColor, colour, iUseColor);
    close_file();
    SLOG("io_tiff_check", SLOG_EXIT, "colour %d, %d", *colour, r);
    return r;
}

int io_tiff_convert(const char* tiff_file_name, const char* data_file_name, int* res_flag,
                    int interp_mode) {
    SLOG("io_tiff_convert", SLOG_ENTRY, "<%s> -> <%s> interp %d",
         tiff_file_name ? tiff_file_name : "", data_file_name ? data_file_name : "", interp_mode);
    TIFF_READER& t = s_tiff;
    // everything but the check's findings starts afresh
    t.tiff_pixel_scale = 1.0;
    t.interp_type = interp_mode;
    t.x_res = t.y_res = 0;
    t.x_resolution = t.x_scale = t.y_resolution = t.y_scale = 0;
    t.tiff_sqrt_data = 0;
    t.tiff_swapped = 0;
    t.tiff_width = t.tiff_height = 0;
    free_strip_arrays();
    t.tiff_offset_size = t.tiff_count_size = 4;
    t.tiff_res_unit = RES_UNIT_INCH; // the TIFF default when the tag is missing
    t.rows_per_strip = 0;
    t.tiff_min = t.tiff_max = -1;
    t.tiff_compression = COMPRESSION_NONE;
    t.tiff_predictor = 1;
    *res_flag = 0;
    auto done = [&](int r, const char* why) {
        close_file();
        free_strip_arrays();
        SLOG("io_tiff_convert", SLOG_EXIT, "%s, %d", why, r);
        return r;
    };
    if (!open_file(tiff_file_name)) return done(TIFF_OPEN_FAILED, "cannot open the TIFF");
    uint32_t blocks = 0;
    long long first = read_tiff_header(&blocks);
    if (first < 0) return done(TIFF_BAD_FILE, "read_tiff_header failed");
    if (first == 0) return done(TIFF_BAD_FILE, "first strip empty");

    IMG_INFO info{};
    info.height = info.original_height = (int32_t)t.tiff_height;
    info.width = info.original_width = (int32_t)t.tiff_width;
    info.bytes = t.tiff_16_bits ? 2 : 1;
    info.x_resolution = t.x_resolution;
    info.x_scale = t.x_scale;
    info.y_resolution = t.y_resolution;
    info.y_scale = t.y_scale;
    info.device = IDEV_TIFF;
    *res_flag = t.x_resolution >= 1 && t.y_resolution >= 1;

    IO_TVX_OUT out;
    int r = io_tvx_out_open(&out, data_file_name, {info.width, info.height}, info.bytes);
    if (r == IO_TVX_OK) {
        if (blocks == 1 && t.tiff_compression == COMPRESSION_NONE) {
            r = convert_bigblock(&out);
            if (r < 0) r = TIFF_WRITE_FAILED;
        } else {
            r = io_tiff_convert_read_strips(&out);
        }
    }
    if (r == 0) r = io_tvx_out_close(&out);
    if (r == 0) {
        info.min_value = t.tiff_min;
        info.max_value = t.tiff_max;
        IO_NEW_LOOKUP lookup = io_tiff_convert_lookup();
        // io_tiff_write_info: the ".tvi", then the image into place
        r = io_write_new_inf(data_file_name, &info, &lookup) == 0 ? io_tvx_out_commit(&out)
                                                                  : TIFF_WRITE_FAILED;
    }
    io_tvx_out_end(&out);
    return done(r, r == 0 ? "OK" : "failed");
}
