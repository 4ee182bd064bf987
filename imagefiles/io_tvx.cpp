// io_tvx.cpp - reading native image files into toolkit images, and loading
// the working image of the display record.
//
// The header is trusted for nothing: its sizes are checked against the
// toolkit's limit (32,767 each way) and against the file's length before
// any pixel buffer is made, every size is computed on 64 bits, and every
// source row and column a rectangle asks for is checked to lie in the file
// before the caller's image is touched.
//
// Speed: a whole-image read is one sequential pass; whole rows that land
// consecutive and in the file's order in the destination are read straight
// into it with one read, others one file row at a time through a row
// buffer the size of one row.
// The 16-to-8-bit reduction scans the samples once for their range and
// maps them once through a table of that range.

#include "imagefiles/io_tvx.h"

#include "core/io_temp.h"
#include "core/kx_dbg.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "display/ih_cmap.h"
#include "display/ih_image.h"
#include "imagefiles/io_pair.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The devices whose 16-bit images are reduced by their high byte.
const int DEVICE_HIGH_BYTE_A = 7;
const int DEVICE_HIGH_BYTE_B = 20;

// read_header: the 12 header bytes, decoded field by field. *big is set for
// a file whose first byte is 'M'; any first byte but 'I' or 'M' is refused,
// by every reader alike. False on a short read or a refused mark.
bool read_header(ND_FILE* file, data_header* h, bool* big) {
    unsigned char raw[IO_TVX_HEADER_SIZE];
    if (ndcore_file_read(file, raw, IO_TVX_HEADER_SIZE) != IO_TVX_HEADER_SIZE) return false;
    *big = raw[0] == 'M';
    if (raw[0] != 'I' && !*big) return false;
    ND_MEMSTREAM* ms =
        ndcore_memstream_open(raw, IO_TVX_HEADER_SIZE, *big ? ND_ORDER_BIG : ND_ORDER_LITTLE);
    if (!ms) return false;
    ndcore_ms_get_bytes(ms, h->format, 2);
    h->depth = ndcore_ms_get_u16(ms);
    h->width = ndcore_ms_get_u32(ms);
    h->height = ndcore_ms_get_u32(ms);
    bool ok = !ndcore_memstream_failed(ms);
    ndcore_memstream_close(ms);
    return ok;
}

// header_sizes_ok: a depth of 1 or 2 and sides the toolkit can hold.
bool header_sizes_ok(const data_header& h) {
    return (h.depth == 1 || h.depth == 2) && h.width >= 1 && h.width <= ND_IMAGE_MAX_SIDE &&
           h.height >= 1 && h.height <= ND_IMAGE_MAX_SIDE;
}

// source_index: the file row or column that destination index i of a
// rectangle starting at first takes under decimation d, or -1 when it lies
// outside 0..limit - 1.
int32_t source_index(double d, int32_t first, int32_t i, uint32_t limit) {
    double s = std::floor(d * ((double)first + i) + 0.5);
    if (!(s >= 0.0 && s < (double)limit)) return -1; // NaN lands here too
    return (int32_t)s;
}

// release_image: an image's pixel buffer, then the image.
void release_image(ND_IMAGE image) {
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

// load_16: the little-endian sample k of a 16-bit buffer.
inline uint16_t load_16(const uint8_t* p, size_t k) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, p + 2 * k, 2);
        return v;
    } else {
        return (uint16_t)(p[2 * k] | p[2 * k + 1] << 8);
    }
}

// reduce_to_8: the 8-bit image of count little-endian 16-bit samples, into
// out (count bytes).
void reduce_to_8(const uint8_t* in, size_t count, int image_device, uint8_t* out) {
    if (image_device == DEVICE_HIGH_BYTE_A || image_device == DEVICE_HIGH_BYTE_B) {
        for (size_t k = 0; k < count; k++)
            out[k] = in[2 * k + 1];
        return;
    }
    uint16_t lo = 65535, hi = 0;
    for (size_t k = 0; k < count; k++) {
        uint16_t v = load_16(in, k);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (count == 0) return;
    // one table entry per value of the range
    double factor = hi > lo ? 256.0 / (hi - lo + 1) : 0.0;
    std::vector<uint8_t> table((size_t)(hi - lo) + 1);
    for (size_t v = 0; v < table.size(); v++)
        table[v] = (uint8_t)std::min(255, (int)(factor * (double)v));
    for (size_t k = 0; k < count; k++)
        out[k] = table[load_16(in, k) - lo];
}

// the folders swept since the program started or io_load_sweep_again
std::set<std::string> s_swept;

// sweep_once: what the writes cut off left in the folder of path goes, at
// the first load there, and again where a mark was settled: listing a
// folder of 10,000 images at every load would cost more than the load.
void sweep_once(const char* path, bool settled) {
    std::string folder = path ? path : "";
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    if (s_swept.insert(folder).second || settled) io_temp_sweep_beside(path);
}

} // namespace

void io_load_sweep_again() {
    s_swept.clear();
}

int io_query_image(const char* path, int* bits, IO_SIZE* size) {
    SLOG("io_query_image", SLOG_ENTRY, "<%s>", path ? path : "(null)");
    ND_FILE* file = path ? FILE_New(path) : nullptr;
    if (!file) {
        SLOG("io_query_image", SLOG_EXIT, "no file object, 0");
        return 0;
    }
    data_header h{};
    bool big = false;
    bool ok =
        FILE_TryOpen(file, ND_READ, ND_BINARY) && read_header(file, &h, &big) && header_sizes_ok(h);
    ndcore_file_free(file);
    if (!ok) {
        SLOG("io_query_image", SLOG_EXIT, "refused: depth %u, %u x %u, 0", h.depth, h.width,
             h.height);
        return 0;
    }
    if (bits) *bits = h.depth * 8;
    if (size) *size = IO_SIZE{(int32_t)h.width, (int32_t)h.height};
    SLOG("io_query_image", SLOG_EXIT, "%s, %d bits, %u x %u, 1", big ? "MM" : "II", h.depth * 8,
         h.width, h.height);
    return 1;
}

int io_read_tvximage(const char* path, ND_IMAGE image, const ND_RECT* rect, double decimation) {
    SLOG("io_read_tvximage", SLOG_ENTRY, "<%s>, image %p, rect %d %d %d %d, d %g",
         path ? path : "(null)", (void*)image, rect ? rect->x : 0, rect ? rect->y : 0,
         rect ? rect->w : -1, rect ? rect->h : -1, decimation);
    if (!path || !image || !ndcore_path_exists(path)) {
        SLOG("io_read_tvximage", SLOG_EXIT, "no file or no image, 0");
        return 0;
    }
    ND_FILE* file = FILE_New(path);
    if (!file) {
        kx_dbg("io_read_tvximage", "file");
        return 0;
    }
    int result = 0;
    uint8_t* row = nullptr;
    const char* why = "";
    do {
        if (!FILE_TryOpen(file, ND_READ, ND_BINARY)) {
            why = "open failed";
            break;
        }
        data_header h{};
        bool big = false;
        if (!read_header(file, &h, &big) || !header_sizes_ok(h)) {
            why = "header refused";
            break;
        }
        if (ndvgm_image_get_depth(image) != h.depth * 8) {
            why = "image depth differs from the file's";
            break;
        }
        const long long row_bytes = (long long)h.width * h.depth;
        if (ndcore_file_size(file) < IO_TVX_HEADER_SIZE + row_bytes * h.height) {
            why = "file shorter than its header says";
            break;
        }
        const ND_RECT r = rect ? *rect : ND_RECT{0, 0, (int32_t)h.width, (int32_t)h.height};
        if (r.w < 1 || r.h < 1 || r.w > ND_IMAGE_MAX_SIDE || r.h > ND_IMAGE_MAX_SIDE) {
            why = "rectangle size refused";
            break;
        }
        // where every destination row and column comes from, all inside the file
        std::vector<int32_t> rows((size_t)r.h), cols((size_t)r.w);
        bool inside = true, contiguous = true;
        for (int32_t i = 0; i < r.h && inside; i++)
            inside = (rows[(size_t)i] = source_index(decimation, r.y, i, h.height)) >= 0;
        for (int32_t j = 0; j < r.w && inside; j++) {
            inside = (cols[(size_t)j] = source_index(decimation, r.x, j, h.width)) >= 0;
            contiguous = contiguous && cols[(size_t)j] == cols[0] + j;
        }
        if (!inside) {
            why = "source row or column outside the image";
            break;
        }
        row = (uint8_t*)kx_alloc_msg((long)row_bytes);
        if (!row) {
            kx_dbg("io_read_tvximage", "row buffer");
            why = "no row buffer";
            break;
        }
        // the image's buffer: kept when it holds the rectangle's bytes
        const long long need = (long long)r.w * r.h * h.depth;
        int32_t cur_w = 0, cur_h = 0;
        ndvgm_image_get_size(image, &cur_w, &cur_h);
        const long long have = (long long)cur_w * cur_h * h.depth;
        if (!ndvgm_image_pixels(image) || have < need) {
            ndvgm_image_free_pixels(image);
            ndvgm_image_set_size(image, r.w, r.h);
            void* pixels = kx_huge_alloc_msg(need);
            if (!pixels) {
                why = "no pixel buffer";
                break;
            }
            ndvgm_image_set_pixels(image, pixels);
        }
        ndvgm_image_set_size(image, r.w, r.h);
        uint8_t* dest = (uint8_t*)ndvgm_image_pixels(image);
        const size_t dest_row = (size_t)r.w * h.depth;
        // whole rows in file order go straight to the destination
        const bool direct =
            contiguous && cols[0] == 0 && r.w == (int32_t)h.width && !(big && h.depth == 2);
        long long at_row = 0;   // the row the file position is at
        long long last = -1;    // the row last read
        uint8_t* last_at = row; // where it was read to
        bool read_ok = true;
        // consecutive whole rows are one read rather than one a row
        bool one_read = direct;
        for (int32_t i = 1; i < r.h && one_read; i++)
            one_read = rows[(size_t)i] == rows[0] + i;
        if (one_read)
            read_ok = (rows[0] == 0 ||
                       ndcore_file_seek(file, IO_TVX_HEADER_SIZE + row_bytes * rows[0]) == 0) &&
                      ndcore_file_read(file, dest, (long)(row_bytes * r.h)) == row_bytes * r.h;
        for (int32_t i = 0; i < r.h && read_ok && !one_read; i++) {
            const int32_t src = rows[(size_t)i];
            uint8_t* out = dest + (size_t)i * dest_row;
            uint8_t* to = direct ? out : row;
            if (src == last) {
                // a repeated row (decimation below 1) is not read again
                if (to != last_at) std::memcpy(to, last_at, (size_t)row_bytes);
            } else {
                if (src != at_row &&
                    ndcore_file_seek(file, IO_TVX_HEADER_SIZE + row_bytes * src) != 0) {
                    read_ok = false;
                    break;
                }
                if (ndcore_file_read(file, to, (long)row_bytes) != row_bytes) {
                    read_ok = false;
                    break;
                }
                at_row = src + 1;
                last = src;
            }
            last_at = to;
            if (direct) continue;
            const uint8_t* in = row;
            if (h.depth == 1) {
                if (contiguous) {
                    std::memcpy(out, in + cols[0], (size_t)r.w);
                } else {
                    for (int32_t j = 0; j < r.w; j++)
                        out[j] = in[cols[(size_t)j]];
                }
            } else if (!big) {
                if (contiguous) {
                    std::memcpy(out, in + 2 * (size_t)cols[0], 2 * (size_t)r.w);
                } else {
                    for (int32_t j = 0; j < r.w; j++) {
                        const uint8_t* s = in + 2 * (size_t)cols[(size_t)j];
                        out[2 * j] = s[0];
                        out[2 * j + 1] = s[1];
                    }
                }
            } else {
                // big-endian samples arrive little-endian in memory
                for (int32_t j = 0; j < r.w; j++) {
                    const uint8_t* s = in + 2 * (size_t)cols[(size_t)j];
                    out[2 * j] = s[1];
                    out[2 * j + 1] = s[0];
                }
            }
        }
        if (!read_ok) {
            why = "a row could not be read whole";
            break;
        }
        result = 1;
    } while (false);
    kx_free(row);
    ndcore_file_free(file);
    SLOG("io_read_tvximage", SLOG_EXIT, "%s%s%d", why, *why ? ", " : "", result);
    return result;
}

ND_IMAGE io_create_image(IO_SIZE size, int bits) {
    SLOG("io_create_image", SLOG_ENTRY, "%d x %d, %d bits", size.width, size.height, bits);
    if ((bits != 8 && bits != 16) || size.width < 0 || size.height < 0 ||
        size.width > ND_IMAGE_MAX_SIDE || size.height > ND_IMAGE_MAX_SIDE) {
        SLOG("io_create_image", SLOG_EXIT, "refused, NULL");
        return nullptr;
    }
    ND_IMAGE image = ndvgm_image_new();
    if (!image) return nullptr;
    ndvgm_image_set_depth(image, bits);
    ndvgm_image_set_size(image, size.width, size.height);
    ndvgm_image_set_model(image, bits == 8 ? 3 : 4);
    ndvgm_image_set_kind(image, 1);
    void* pixels = kx_huge_alloc_msg((long long)size.width * size.height * (bits / 8));
    if (!pixels) {
        ndvgm_object_free(image);
        SLOG("io_create_image", SLOG_EXIT, "no pixel buffer, NULL");
        return nullptr;
    }
    ndvgm_image_set_pixels(image, pixels);
    SLOG("io_create_image", SLOG_EXIT, "%p", (void*)image);
    return image;
}

int io_load_image(IH_IMAGE* image, int image_device, const char* path) {
    SLOG("io_load_image", SLOG_ENTRY, "image %p, device %d, <%s>", (void*)image, image_device,
         path ? path : "(null)");
    int bits = 0;
    IO_SIZE size{};
    // the image of a replace that a kill interrupted is settled before it
    // is read, as its ".tvi" is (io_read_inf); one that cannot be is not
    // read as if it were whole
    if (image) {
        const int state = io_pair_ready(path);
        if (state == IO_PAIR_BUSY || state == IO_PAIR_STUCK) {
            SLOG("io_load_image", SLOG_EXIT, "an interrupted change cannot be settled, -1");
            return -1;
        }
        sweep_once(path, state == IO_PAIR_SETTLED);
    }
    if (!image || !io_query_image(path, &bits, &size)) {
        SLOG("io_load_image", SLOG_EXIT, "header refused, -1");
        return -1;
    }
    image->res_factor = 1.0;
    image->view_x = image->view_y = 0;
    image->view_w = size.width;
    image->view_h = size.height;
    image->width = size.width;
    image->height = size.height;
    if (image->memory_image) release_image(image->memory_image);
    image->memory_image = io_create_image(size, bits);
    ND_IMAGE mem = image->memory_image;
    if (!mem) {
        SLOG("io_load_image", SLOG_EXIT, "image not created, -1");
        return -1;
    }
    const char* why = nullptr;
    if (!io_read_tvximage(path, mem, nullptr, 1.0)) {
        why = "read failed";
    } else if (bits == 16) {
        const size_t count = (size_t)size.width * (size_t)size.height;
        auto* small = (uint8_t*)kx_huge_alloc_msg((long long)count);
        if (!small) {
            why = "no 8-bit buffer";
        } else {
            reduce_to_8((const uint8_t*)ndvgm_image_pixels(mem), count, image_device, small);
            ndvgm_image_free_pixels(mem);
            ndvgm_image_set_depth(mem, 8);
            ndvgm_image_set_pixels(mem, small);
        }
    }
    if (why) {
        release_image(mem);
        image->memory_image = nullptr;
        SLOG("io_load_image", SLOG_EXIT, "%s, -1", why);
        return -1;
    }
    ih_cmap_load(mem);
    // the zoomed view shows the working image with the same attributes
    if (ND_IMAGE zoom = image->zoom_image) {
        ndvgm_image_copy_attrs(zoom, mem);
        ndvgm_image_set_depth(zoom, ndvgm_image_get_depth(mem));
        ndvgm_image_set_model(zoom, ndvgm_image_get_model(mem));
        ndvgm_image_set_kind(zoom, ndvgm_image_get_kind(mem));
        ndvgm_image_copy_palette(zoom, mem);
    }
    SLOG("io_load_image", SLOG_EXIT, "%d x %d from %d bits, 0", size.width, size.height, bits);
    return 0;
}
