// io_ip.cpp - image processing into new native images (see io_ip.h).
//
// An operation reads its image through io_read_tvximage in bands of at
// most 256 rows, writes the result through the native image writer
// (io_tvxw: a temporary file beside the result, renamed into place only
// when whole) and keeps the ".tvi" in step. Nothing of the source is
// changed by an operation that writes a new image.

#include "imagefiles/io_ip.h"

#include "calibration/ih_luval.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_tvxw.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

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
// lookup as the ".tvi" of path. 0, or 22.
int io_imgproc_write_info_files(const char* path, IMG_INFO* info, IMGINTINFO* lookup) {
    ANALYSIS_ITEM head{AT_IMG_INFO, info, nullptr};
    ANALYSIS_ITEM table{AT_IMG_LOOKUP, lookup, nullptr};
    ANALYSIS_ITEM* list[2] = {&head, &table};
    if (io_write_inf(path, list, lookup ? 2 : 1) != IO_OK) {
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

int io_imgproc_invert(const char*) {
    return IP_FAILED;
}
int io_imgproc_flip_side(const char*) {
    return IP_FAILED;
}
int io_imgproc_flip_top(const char*) {
    return IP_FAILED;
}
int io_imgproc_rotate(const char*, int) {
    return IP_FAILED;
}
int io_imgproc_rotate_right(const char* path) {
    return io_imgproc_rotate(path, 1);
}
int io_imgproc_rotate_left(const char* path) {
    return io_imgproc_rotate(path, 0);
}
int io_imgproc_binary(const char*, uint16_t) {
    return IP_FAILED;
}
int io_imgproc_combine(int, int, const char*) {
    return IP_FAILED;
}
int io_imgproc_filter(const char*) {
    return IP_FAILED;
}
void io_imgproc_median_row(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int32_t, int) {
}
int io_imgproc_cmp_uchar(const void* a, const void* b) {
    return (int)*(const uint8_t*)a - (int)*(const uint8_t*)b;
}
int io_imgproc_cmp_ushort(const void* a, const void* b) {
    return (int)*(const uint16_t*)a - (int)*(const uint16_t*)b;
}
int io_imgproc_border(const char*, int, int, int, int, int) {
    return IP_FAILED;
}
int io_imgproc_equalize_info_file(const char*) {
    return IP_NOT_REPLACED;
}
