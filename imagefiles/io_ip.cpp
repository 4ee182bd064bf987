// io_ip.cpp - image processing into new native images (see io_ip.h).
//
// An operation reads its image through io_read_tvximage in bands of at
// most 256 rows, writes the result through the native image writer
// (io_tvxw: a temporary file beside the result, renamed into place only
// when whole) and keeps the ".tvi" in step. Nothing of the source is
// changed by an operation that writes a new image.
//
// Memory stays bounded whatever the image's size: every operation holds
// one band of input and at most one band of output. The quarter turn pays
// for that by reading the whole image once per 256 output rows; the
// median filter's bands overlap by two rows so that each filtered row has
// its neighbours at hand, and it sorts each column of three once for the
// three pixels that share it.

#include "imagefiles/io_ip.h"

#include "calibration/ih_luval.h"
#include "core/io_del.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_pair.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int32_t BAND_ROWS = 256;

enum {
    IP_OK = 0,
    IP_FAILED = -1,
    IP_OUTSIDE = 2,
    IP_NO_MEMORY = 5,
    IP_NO_TEMP = 17,
    IP_NOT_REPLACED = 22,
};

// INFO_FILES: the header and lookup of an image's ".tvi".
struct INFO_FILES {
    ANALYSIS_ITEM** list = nullptr;
    int count = 0;
    IMG_INFO* info = nullptr;     // in list
    IMGINTINFO* lookup = nullptr; // in list, or null
    ~INFO_FILES() {
        if (count > 0) io_free_item_list(list, count);
    }
};

// io_imgproc_read_info_files: the ".tvi" of path. False when it cannot be
// read or holds no header.
bool io_imgproc_read_info_files(const char* path, INFO_FILES* f) {
    f->count = io_read_inf(path, &f->list);
    for (int i = 0; i < f->count; i++) {
        ANALYSIS_ITEM* item = f->list[i];
        if (!item || !item->analysis_ptr) continue;
        if (item->analysis_type == AT_IMG_INFO && !f->info) f->info = (IMG_INFO*)item->analysis_ptr;
        if (item->analysis_type == AT_IMG_LOOKUP && !f->lookup)
            f->lookup = (IMGINTINFO*)item->analysis_ptr;
    }
    return f->info != nullptr;
}

// io_imgproc_write_info_files: the header and (when there is one) the
// lookup as the ".tvi" of path; with fresh, path is a new image's temporary
// name (io_write_inf_new). 0, or 22.
int io_imgproc_write_info_files(const char* path, IMG_INFO* info, IMGINTINFO* lookup,
                                bool fresh = false) {
    ANALYSIS_ITEM head{AT_IMG_INFO, info, nullptr};
    ANALYSIS_ITEM table{AT_IMG_LOOKUP, lookup, nullptr};
    ANALYSIS_ITEM* list[2] = {&head, &table};
    const int count = lookup ? 2 : 1;
    if ((fresh ? io_write_inf_new(path, list, count) : io_write_inf(path, list, count)) != IO_OK) {
        SLOG("io_imgproc_write_info_files", SLOG_ERROR, "bad return from io_write_inf");
        return IP_NOT_REPLACED;
    }
    return IP_OK;
}

void free_image(ND_IMAGE image) {
    if (!image) return;
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

} // namespace

int io_imgproc_write_hdr(ND_FILE* file, IO_SIZE size, int bytes) {
    uint8_t hdr[IO_TVX_HEADER_SIZE];
    ND_MEMSTREAM* ms = ndcore_memstream_open(hdr, sizeof hdr, ND_ORDER_LITTLE);
    if (!ms) return 20;
    ndcore_ms_put_bytes(ms, "II", 2);
    ndcore_ms_put_u16(ms, (uint16_t)bytes);
    ndcore_ms_put_u32(ms, (uint32_t)size.width);
    ndcore_ms_put_u32(ms, (uint32_t)size.height);
    bool ok = !ndcore_memstream_failed(ms);
    ndcore_memstream_close(ms);
    if (!ok || ndcore_file_write(file, hdr, sizeof hdr) != (long)sizeof hdr) {
        SLOG("io_imgproc_write_hdr", SLOG_ERROR, "write data_header failed");
        return 20;
    }
    return 0;
}

int io_imgproc_crop(const char* path, ND_POINT origin, IO_SIZE size, const char* destination) {
    SLOG("io_imgproc_crop", SLOG_ENTRY, "<%s> (%d, %d) %d x %d -> <%s>", path ? path : "", origin.x,
         origin.y, size.width, size.height, destination ? destination : "");
    int bits = 0;
    IO_SIZE whole{};
    if (!path || !destination || !io_query_image(path, &bits, &whole)) {
        SLOG("io_imgproc_crop", SLOG_EXIT, "no header, -1");
        return IP_FAILED;
    }
    if (origin.x < 0 || origin.y < 0 || size.width < 1 || size.height < 1 ||
        (long long)origin.x + size.width > whole.width ||
        (long long)origin.y + size.height > whole.height) {
        SLOG("io_imgproc_crop", SLOG_EXIT, "outside the image, 2");
        return IP_OUTSIDE;
    }
    INFO_FILES inf;
    if (!io_imgproc_read_info_files(path, &inf)) {
        SLOG("io_imgproc_crop", SLOG_EXIT, "no .tvi header, 22");
        return IP_NOT_REPLACED;
    }
    const int bytes = bits / 8;
    int32_t band = size.height < BAND_ROWS ? size.height : BAND_ROWS;
    ND_IMAGE image = io_create_image({size.width, band}, bits);
    if (!image) {
        SLOG("io_imgproc_crop", SLOG_EXIT, "no buffer, 5");
        return IP_NO_MEMORY;
    }
    IO_TVX_OUT out;
    int r = io_tvx_out_open(&out, destination, size, bytes) == IO_TVX_OK ? IP_OK : IP_NO_TEMP;
    for (int32_t y = 0; r == IP_OK && y < size.height; y += band) {
        int32_t rows = size.height - y < band ? size.height - y : band;
        ND_RECT rect{origin.x, origin.y + y, size.width, rows};
        if (!io_read_tvximage(path, image, &rect, 1.0) ||
            io_tvx_out_write(&out, ndvgm_image_pixels(image), (size_t)size.width * rows * bytes) !=
                IO_TVX_OK)
            r = IP_FAILED;
    }
    free_image(image);
    if (r == IP_OK && io_tvx_out_close(&out) != IO_TVX_OK) r = IP_FAILED;
    if (r == IP_OK) {
        IMG_INFO info = *inf.info;
        info.width = size.width;
        info.height = size.height;
        info.flags |= IMG_CROPPED;
        r = io_imgproc_write_info_files(destination, &info, inf.lookup);
        if (r == IP_OK && io_tvx_out_commit(&out) != IO_TVX_OK) r = IP_NOT_REPLACED;
    }
    io_tvx_out_end(&out);
    SLOG("io_imgproc_crop", SLOG_EXIT, "%d", r);
    return r;
}

// ---------------------------------------------------------------------------
// The in-place operations. Each reads the image in bands of at most
// BAND_ROWS rows through IP_BANDS, writes its result through the native
// image writer under a temporary name beside the image, writes the new
// ".tvi" beside that, and only then puts both in place together
// (io_tvx_replace_pair). Until that rename the image and its ".tvi" are
// untouched; a failure deletes both temporary files.

namespace {

// HUGE_BLOCK: a working buffer from the large-block allocator.
struct HUGE_BLOCK {
    uint8_t* p = nullptr;
    explicit HUGE_BLOCK(size_t n) : p((uint8_t*)kx_huge_alloc_msg((long long)n)) {}
    ~HUGE_BLOCK() { kx_huge_free_msg(p); }
    HUGE_BLOCK(const HUGE_BLOCK&) = delete;
    HUGE_BLOCK& operator=(const HUGE_BLOCK&) = delete;
};

// IP_BANDS: reads successive rectangles of the image at path into one
// toolkit image, whose buffer is made once for the largest band.
struct IP_BANDS {
    const char* path;
    int bits;
    ND_IMAGE image = nullptr;
    IP_BANDS(const char* p, int b, IO_SIZE largest) : path(p), bits(b) {
        image = io_create_image(largest, bits);
    }
    ~IP_BANDS() { free_image(image); }
    IP_BANDS(const IP_BANDS&) = delete;
    IP_BANDS& operator=(const IP_BANDS&) = delete;
    // read: the pixels of the rectangle (x, y, w, h) packed, or null when
    // the read failed.
    uint8_t* read(int32_t x, int32_t y, int32_t w, int32_t h) {
        ND_RECT rect{x, y, w, h};
        if (!image || !io_read_tvximage(path, image, &rect, 1.0)) return nullptr;
        return (uint8_t*)ndvgm_image_pixels(image);
    }
};

// IP_JOB: one in-place operation on the image at path: its header and
// ".tvi", and the new image being written beside it.
struct IP_JOB {
    const char* name;
    const char* path;
    int bits = 0;
    int bytes = 0;
    IO_SIZE size{};
    INFO_FILES inf;
    IMG_INFO info{}; // the new header, from the old one
    IO_TVX_OUT out{};
    bool opened = false;
    IO_PAIR_MARK mark; // the new image marked while it is written
    IP_JOB(const char* n, const char* p) : name(n), path(p) {}
    ~IP_JOB() {
        if (opened) io_tvx_out_end(&out);
        io_pair_mark_end(&mark);
    }
    IP_JOB(const IP_JOB&) = delete;
    IP_JOB& operator=(const IP_JOB&) = delete;
};

// ip_begin: reads the image's header and its ".tvi". 0; -1 without a
// readable image header; 22 without a ".tvi" header.
int ip_begin(IP_JOB& job) {
    SLOG(job.name, SLOG_ENTRY, "<%s>", job.path ? job.path : "");
    if (!job.path || !io_query_image(job.path, &job.bits, &job.size)) {
        SLOG(job.name, SLOG_EXIT, "no image header, -1");
        return IP_FAILED;
    }
    job.bytes = job.bits / 8;
    if (!io_imgproc_read_info_files(job.path, &job.inf)) {
        SLOG(job.name, SLOG_EXIT, "no .tvi header, 22");
        return IP_NOT_REPLACED;
    }
    job.info = *job.inf.info;
    return IP_OK;
}

// ip_open: starts the new image of size and bytes per pixel beside the
// image. 0; 17 when the temporary file cannot be made; -1 when its header
// cannot be written.
int ip_open(IP_JOB& job, IO_SIZE size, int bytes) {
    job.opened = true;
    int r = io_tvx_out_open(&job.out, job.path, size, bytes);
    if (r == IO_TVX_OK) {
        // a kill while the pixels are written leaves nothing for good: the
        // next opening of the image deletes what the mark names
        io_pair_mark_writing(&job.mark, job.out.file.temp, job.path);
        return IP_OK;
    }
    if (!job.out.file.file) SLOG(job.name, SLOG_ERROR, "tmp_fd");
    return r == IO_TVX_OPEN_FAILED ? IP_NO_TEMP : IP_FAILED;
}

// ip_write: appends n bytes of the new image. 0 or -1.
int ip_write(IP_JOB& job, const void* pixels, size_t n) {
    return io_tvx_out_write(&job.out, pixels, n) == IO_TVX_OK ? IP_OK : IP_FAILED;
}

// ip_end: with r 0, closes the new image, writes job.info (and the lookup)
// as its ".tvi" and puts both in the place of the image and its ".tvi".
// The temporary files are deleted unless they were put in place. The
// operation's result: r, or -1 (close) or 22 (".tvi", rename).
int ip_end(IP_JOB& job, int r) {
    char tvi[4096] = "";
    if (r == IP_OK && io_tvx_out_close(&job.out) != IO_TVX_OK) r = IP_FAILED;
    if (r == IP_OK) {
        char root[4096];
        if (!io_pathname_root(root, sizeof root, job.out.file.temp) ||
            !io_info_name(tvi, sizeof tvi, root))
            r = IP_NOT_REPLACED;
    }
    if (r == IP_OK) {
        // a failure is said of the image's own ".tvi"
        IO_ALERT_AS as(job.out.file.temp, job.path);
        r = io_imgproc_write_info_files(job.out.file.temp, &job.info, job.inf.lookup, true);
    }
    if (r == IP_OK) {
        if (io_tvx_replace_pair(job.out.file.temp, job.path))
            job.out.file.committed = 1;
        else
            r = IP_NOT_REPLACED;
    }
    if (!job.out.file.committed && tvi[0] && io_file_exists(tvi)) io_delete(tvi);
    if (job.opened) io_tvx_out_end(&job.out);
    job.opened = false;
    io_pair_mark_end(&job.mark);
    SLOG(job.name, SLOG_EXIT, "%d", r);
    return r;
}

// ip_quit: the result of an operation that stops before writing anything.
int ip_quit(IP_JOB& job, int r) {
    SLOG(job.name, SLOG_EXIT, "%d", r);
    return r;
}

int32_t band_of(int32_t rows) {
    return rows < BAND_ROWS ? rows : BAND_ROWS;
}

uint32_t full_scale(int bytes) {
    return bytes == 1 ? 255u : 65535u;
}

uint32_t sample(const uint8_t* p, size_t k, int bytes) {
    if (bytes == 1) return p[k];
    uint16_t v;
    std::memcpy(&v, p + 2 * k, 2);
    return v;
}

void put_sample(uint8_t* p, size_t k, int bytes, uint32_t v) {
    if (bytes == 1) {
        p[k] = (uint8_t)v;
        return;
    }
    uint16_t w = (uint16_t)v;
    std::memcpy(p + 2 * k, &w, 2);
}

// reverse_row: the width pixels of row in reverse order, in place.
void reverse_row(uint8_t* row, int32_t width, int bytes) {
    if (bytes == 1) {
        std::reverse(row, row + width);
        return;
    }
    uint16_t* p = reinterpret_cast<uint16_t*>(row);
    std::reverse(p, p + width);
}

// ip_banded: the common loop of the operations that turn each band of the
// image into the same rows of the result: change(band, rows) transforms
// the band in place before it is written.
template <class CHANGE> int ip_banded(IP_JOB& job, CHANGE change) {
    int r = ip_open(job, job.size, job.bytes);
    const int32_t band = band_of(job.size.height);
    IP_BANDS bands(job.path, job.bits, {job.size.width, band});
    if (r == IP_OK && !bands.image) r = IP_NO_MEMORY;
    const size_t row_bytes = (size_t)job.size.width * job.bytes;
    for (int32_t y = 0; r == IP_OK && y < job.size.height; y += band) {
        int32_t rows = band_of(job.size.height - y);
        uint8_t* p = bands.read(0, y, job.size.width, rows);
        if (!p) {
            r = IP_FAILED;
            break;
        }
        change(p, rows);
        r = ip_write(job, p, row_bytes * rows);
    }
    return ip_end(job, r);
}

// ORDER: the order of the median over samples of type T, given by its
// comparison CMP (the compiler sees through the call).
template <class T, int (*CMP)(const void*, const void*)> struct ORDER {
    static T lo(T a, T b) { return CMP(&a, &b) <= 0 ? a : b; }
    static T hi(T a, T b) { return CMP(&a, &b) <= 0 ? b : a; }
    static void sort2(T& a, T& b) {
        T l = lo(a, b), h = hi(a, b);
        a = l;
        b = h;
    }
};

// median_row: io_imgproc_median_row over samples of type T. The median of
// nine is the median of three values drawn from the three columns, each
// sorted: the largest of their smallest, the median of their middles and
// the smallest of their largest; each column is sorted once for the three
// pixels that share it.
template <class T, class O>
void median_row(const T* above, const T* row, const T* below, T* out, int32_t width) {
    out[0] = row[0];
    out[width - 1] = row[width - 1];
    auto column = [&](int32_t x, T& lo, T& mid, T& hi) {
        lo = above[x];
        mid = row[x];
        hi = below[x];
        O::sort2(lo, mid);
        O::sort2(mid, hi);
        O::sort2(lo, mid);
    };
    T lo0, mid0, hi0, lo1, mid1, hi1;
    column(0, lo0, mid0, hi0);
    column(1, lo1, mid1, hi1);
    for (int32_t x = 1; x < width - 1; x++) {
        T lo2, mid2, hi2;
        column(x + 1, lo2, mid2, hi2);
        T a = O::hi(O::hi(lo0, lo1), lo2);
        T c = O::lo(O::lo(hi0, hi1), hi2);
        T m0 = mid0, m1 = mid1, m2 = mid2;
        O::sort2(m0, m1);
        O::sort2(m1, m2);
        O::sort2(m0, m1);
        T b = m1;
        O::sort2(a, b);
        O::sort2(b, c);
        O::sort2(a, b);
        out[x] = b;
        lo0 = lo1, mid0 = mid1, hi0 = hi1;
        lo1 = lo2, mid1 = mid2, hi1 = hi2;
    }
}

} // namespace

int io_imgproc_cmp_uchar(const void* a, const void* b) {
    return (int)*(const uint8_t*)a - (int)*(const uint8_t*)b;
}

int io_imgproc_cmp_ushort(const void* a, const void* b) {
    uint16_t x, y;
    std::memcpy(&x, a, 2);
    std::memcpy(&y, b, 2);
    return (int)x - (int)y;
}

void io_imgproc_median_row(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                           uint8_t* out, int32_t width, int bytes) {
    if (width < 3) {
        std::memcpy(out, row, (size_t)(width > 0 ? width : 0) * bytes);
        return;
    }
    if (bytes == 1) {
        median_row<uint8_t, ORDER<uint8_t, io_imgproc_cmp_uchar>>(above, row, below, out, width);
        return;
    }
    median_row<uint16_t, ORDER<uint16_t, io_imgproc_cmp_ushort>>(
        reinterpret_cast<const uint16_t*>(above), reinterpret_cast<const uint16_t*>(row),
        reinterpret_cast<const uint16_t*>(below), reinterpret_cast<uint16_t*>(out), width);
}

int io_imgproc_invert(const char* path) {
    IP_JOB job("io_imgproc_invert", path);
    if (int r = ip_begin(job)) return r;
    const uint32_t B = full_scale(job.bytes);
    job.info.min_value = (int32_t)B - job.inf.info->max_value;
    job.info.max_value = (int32_t)B - job.inf.info->min_value;
    job.info.flags |= IMG_INVERTED;
    IMGINTINFO* lookup = job.inf.lookup;
    if (lookup && lookup->dig_values && lookup->wedge_count > 0) {
        // digital value i becomes B - old digital value (n - 1 - i)
        std::vector<int32_t> old(lookup->dig_values, lookup->dig_values + lookup->wedge_count);
        for (int32_t i = 0; i < lookup->wedge_count; i++)
            lookup->dig_values[i] = (int32_t)B - old[(size_t)(lookup->wedge_count - 1 - i)];
    }
    const size_t row_bytes = (size_t)job.size.width * job.bytes;
    // B - v is the complement of every bit, at either depth
    return ip_banded(job, [&](uint8_t* p, int32_t rows) {
        for (size_t k = 0, n = row_bytes * rows; k < n; k++)
            p[k] = (uint8_t)~p[k];
    });
}

int io_imgproc_flip_side(const char* path) {
    IP_JOB job("io_imgproc_flip_side", path);
    if (int r = ip_begin(job)) return r;
    job.info.flags |= IMG_FLIPPED;
    const size_t row_bytes = (size_t)job.size.width * job.bytes;
    return ip_banded(job, [&](uint8_t* p, int32_t rows) {
        for (int32_t y = 0; y < rows; y++)
            reverse_row(p + row_bytes * y, job.size.width, job.bytes);
    });
}

int io_imgproc_flip_top(const char* path) {
    IP_JOB job("io_imgproc_flip_top", path);
    if (int r = ip_begin(job)) return r;
    job.info.flags |= IMG_FLIPPED;
    int r = ip_open(job, job.size, job.bytes);
    const int32_t W = job.size.width, H = job.size.height;
    IP_BANDS bands(path, job.bits, {W, band_of(H)});
    if (r == IP_OK && !bands.image) r = IP_NO_MEMORY;
    const size_t row_bytes = (size_t)W * job.bytes;
    // bands from the bottom up, each band's rows last to first
    for (int32_t end = H; r == IP_OK && end > 0;) {
        int32_t rows = band_of(end);
        uint8_t* p = bands.read(0, end - rows, W, rows);
        if (!p) r = IP_FAILED;
        for (int32_t y = rows - 1; r == IP_OK && y >= 0; y--)
            r = ip_write(job, p + row_bytes * y, row_bytes);
        end -= rows;
    }
    return ip_end(job, r);
}

int io_imgproc_rotate(const char* path, int direction) {
    IP_JOB job("io_imgproc_rotate", path);
    if (int r = ip_begin(job)) return r;
    const int32_t W = job.size.width, H = job.size.height;
    const int bytes = job.bytes;
    std::swap(job.info.width, job.info.height);
    std::swap(job.info.x_resolution, job.info.y_resolution);
    std::swap(job.info.x_scale, job.info.y_scale);
    job.info.flags |= IMG_ROTATED;
    int r = ip_open(job, {H, W}, bytes);
    // output rows r0.. come from input columns; the whole input is read
    // once per band of output rows, in bands of input rows
    const int32_t out_band = band_of(W), in_band = band_of(H);
    HUGE_BLOCK result((size_t)out_band * H * bytes);
    IP_BANDS bands(path, job.bits, {out_band, in_band});
    if (r == IP_OK && (!result.p || !bands.image)) r = IP_NO_MEMORY;
    for (int32_t r0 = 0; r == IP_OK && r0 < W; r0 += out_band) {
        const int32_t n = band_of(W - r0);
        // clockwise: output row r is input column r, output column c input
        // row H - 1 - c; counter-clockwise: output row r is input column
        // W - 1 - r, output column c input row c
        const int32_t x0 = direction ? r0 : W - r0 - n;
        for (int32_t y0 = 0; r == IP_OK && y0 < H; y0 += in_band) {
            const int32_t rows = band_of(H - y0);
            const uint8_t* p = bands.read(x0, y0, n, rows);
            if (!p) {
                r = IP_FAILED;
                break;
            }
            for (int32_t i = 0; i < rows; i++) {
                const int32_t y = y0 + i;
                const int32_t c = direction ? H - 1 - y : y;
                for (int32_t j = 0; j < n; j++) {
                    // input column x0 + j is output row (within the band)
                    const int32_t orow = direction ? j : n - 1 - j;
                    put_sample(result.p, (size_t)orow * H + c, bytes,
                               sample(p, (size_t)i * n + j, bytes));
                }
            }
        }
        if (r == IP_OK) r = ip_write(job, result.p, (size_t)n * H * bytes);
    }
    return ip_end(job, r);
}

int io_imgproc_rotate_right(const char* path) {
    return io_imgproc_rotate(path, 1);
}

int io_imgproc_rotate_left(const char* path) {
    return io_imgproc_rotate(path, 0);
}

int io_imgproc_binary(const char* path, uint16_t cut) {
    IP_JOB job("io_imgproc_binary", path);
    if (int r = ip_begin(job)) return r;
    const uint32_t B = full_scale(job.bytes);
    job.info.min_value = 0;
    job.info.max_value = (int32_t)B;
    job.info.flags |= IMG_BINARY_FILTERED;
    const size_t W = (size_t)job.size.width;
    const int bytes = job.bytes;
    long long white = 0, black = 0;
    int r = ip_banded(job, [&](uint8_t* p, int32_t rows) {
        for (size_t k = 0, n = W * rows; k < n; k++) {
            bool dark = sample(p, k, bytes) > cut;
            put_sample(p, k, bytes, dark ? B : 0);
            (dark ? black : white)++;
        }
    });
    SLOG("io_imgproc_binary", SLOG_DETAIL1, "OK, %lld white, %lld black", white, black);
    return r;
}

int io_imgproc_combine(int average, int two_by_two, const char* path) {
    IP_JOB job("io_imgproc_combine", path);
    if (int r = ip_begin(job)) return r;
    const int32_t c = two_by_two ? 2 : 4;
    const int32_t W = job.size.width, H = job.size.height;
    if (W < c || H < c) return ip_quit(job, IP_FAILED);
    const int32_t w = W / c, h = H / c;
    const int in_bytes = job.bytes, out_bytes = average ? job.bytes : 2;
    const int shift = two_by_two ? 2 : 4;
    const uint32_t limit = average ? full_scale(out_bytes) : 65535u;
    int r = ip_open(job, {w, h}, out_bytes);
    // bands of whole blocks: BAND_ROWS is a multiple of 4
    const int32_t band = std::min(BAND_ROWS, h * c);
    IP_BANDS bands(path, job.bits, {W, band});
    HUGE_BLOCK out((size_t)w * (band / c) * out_bytes);
    if (r == IP_OK && (!bands.image || !out.p)) r = IP_NO_MEMORY;
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (int32_t y = 0; r == IP_OK && y < h * c; y += band) {
        const int32_t rows = std::min(band, h * c - y);
        const uint8_t* p = bands.read(0, y, W, rows);
        if (!p) {
            r = IP_FAILED;
            break;
        }
        for (int32_t by = 0; by < rows / c; by++)
            for (int32_t bx = 0; bx < w; bx++) {
                uint32_t s = 0;
                for (int32_t i = 0; i < c; i++)
                    for (int32_t j = 0; j < c; j++)
                        s += sample(p, (size_t)(by * c + i) * W + (size_t)bx * c + j, in_bytes);
                uint32_t v = std::min(average ? s >> shift : s, limit);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                put_sample(out.p, (size_t)by * w + bx, out_bytes, v);
            }
        r = ip_write(job, out.p, (size_t)(rows / c) * w * out_bytes);
    }
    job.info.width = w;
    job.info.height = h;
    job.info.bytes = out_bytes;
    job.info.min_value = (int32_t)lo;
    job.info.max_value = (int32_t)hi;
    job.info.x_resolution *= c;
    job.info.y_resolution *= c;
    job.info.flags |= average ? (two_by_two ? IMG_AVERAGED_2X2 : IMG_AVERAGED_4X4)
                              : (two_by_two ? IMG_SUMMED_2X2 : IMG_SUMMED_4X4);
    return ip_end(job, r);
}

int io_imgproc_filter(const char* path) {
    IP_JOB job("io_imgproc_filter", path);
    if (int r = ip_begin(job)) return r;
    job.info.flags |= IMG_MEDIAN_FILTERED;
    const int32_t W = job.size.width, H = job.size.height;
    const size_t row_bytes = (size_t)W * job.bytes;
    int r = ip_open(job, job.size, job.bytes);
    IP_BANDS bands(path, job.bits, {W, band_of(H)});
    HUGE_BLOCK out(row_bytes);
    if (r == IP_OK && (!bands.image || !out.p)) r = IP_NO_MEMORY;
    // bands overlap by two rows, so that every filtered row has both its
    // neighbours in one band; the first and last rows are written as read
    for (int32_t s = 0; r == IP_OK;) {
        const int32_t e = std::min(s + BAND_ROWS, H);
        const uint8_t* p = bands.read(0, s, W, e - s);
        if (!p) {
            r = IP_FAILED;
            break;
        }
        if (s == 0) r = ip_write(job, p, row_bytes);
        for (int32_t y = s + 1; r == IP_OK && y < e - 1; y++) {
            const uint8_t* row = p + row_bytes * (y - s);
            io_imgproc_median_row(row - row_bytes, row, row + row_bytes, out.p, W, job.bytes);
            r = ip_write(job, out.p, row_bytes);
        }
        if (e == H) {
            if (r == IP_OK && H > 1) r = ip_write(job, p + row_bytes * (e - 1 - s), row_bytes);
            break;
        }
        s = e - 2;
    }
    return ip_end(job, r);
}

int io_imgproc_border_size(int32_t width, int32_t height, int n, int left, int top, int right,
                           int bottom, int32_t* w, int32_t* h) {
    const bool empty = n < 1 || !(left || top || right || bottom);
    const long long b = empty ? 0 : n;
    const long long across = width + (left ? b : 0) + (right ? b : 0);
    const long long down = height + (top ? b : 0) + (bottom ? b : 0);
    if (w) *w = (int32_t)std::min<long long>(across, INT32_MAX);
    if (h) *h = (int32_t)std::min<long long>(down, INT32_MAX);
    if (empty) return IP_BORDER_EMPTY;
    return across > IP_MAX_SIDE || down > IP_MAX_SIDE ? IP_BORDER_TOO_LARGE : IP_BORDER_OK;
}

int io_imgproc_border(const char* path, int n, int left, int top, int right, int bottom) {
    IP_JOB job("io_imgproc_border", path);
    if (int r = ip_begin(job)) return r;
    const int32_t W = job.size.width, H = job.size.height;
    int32_t w = W, h = H;
    if (io_imgproc_border_size(W, H, n, left, top, right, bottom, &w, &h) != IP_BORDER_OK)
        return ip_quit(job, IP_FAILED);
    const long long L = left ? n : 0, T = top ? n : 0, Bm = bottom ? n : 0;
    const int bytes = job.bytes;
    job.info.width = w;
    job.info.height = h;
    job.info.flags |= IMG_BORDERED;
    int r = ip_open(job, {w, h}, bytes);
    IP_BANDS bands(path, job.bits, {W, band_of(H)});
    HUGE_BLOCK out((size_t)w * bytes);
    if (r == IP_OK && (!bands.image || !out.p)) r = IP_NO_MEMORY;
    // the border takes the smallest value of the whole image
    uint32_t lo = 0xFFFFFFFFu;
    for (int32_t y = 0; r == IP_OK && y < H; y += band_of(H)) {
        const int32_t rows = band_of(H - y);
        const uint8_t* p = bands.read(0, y, W, rows);
        if (!p) {
            r = IP_FAILED;
            break;
        }
        for (size_t k = 0, m = (size_t)W * rows; k < m; k++)
            lo = std::min(lo, sample(p, k, bytes));
    }
    if (r == IP_OK)
        for (int32_t x = 0; x < w; x++)
            put_sample(out.p, (size_t)x, bytes, lo);
    const size_t out_bytes = (size_t)w * bytes, row_bytes = (size_t)W * bytes;
    for (long long y = 0; r == IP_OK && y < T; y++)
        r = ip_write(job, out.p, out_bytes);
    for (int32_t y = 0; r == IP_OK && y < H; y += band_of(H)) {
        const int32_t rows = band_of(H - y);
        const uint8_t* p = bands.read(0, y, W, rows);
        if (!p) {
            r = IP_FAILED;
            break;
        }
        for (int32_t i = 0; r == IP_OK && i < rows; i++) {
            std::memcpy(out.p + L * bytes, p + row_bytes * i, row_bytes);
            r = ip_write(job, out.p, out_bytes);
        }
    }
    // the row buffer's edges still hold the border value
    if (r == IP_OK && Bm > 0)
        for (int32_t x = 0; x < w; x++)
            put_sample(out.p, (size_t)x, bytes, lo);
    for (long long y = 0; r == IP_OK && y < Bm; y++)
        r = ip_write(job, out.p, out_bytes);
    return ip_end(job, r);
}

int io_imgproc_equalize_info_file(const char* path) {
    SLOG("io_imgproc_equalize_info_file", SLOG_ENTRY, "<%s>", path ? path : "");
    INFO_FILES inf;
    int r = IP_NOT_REPLACED;
    if (path && io_imgproc_read_info_files(path, &inf)) {
        IMG_INFO info = *inf.info;
        info.flags |= IMG_EQUALIZED;
        r = io_imgproc_write_info_files(path, &info, inf.lookup);
    }
    SLOG("io_imgproc_equalize_info_file", SLOG_EXIT, "%d", r);
    return r;
}
