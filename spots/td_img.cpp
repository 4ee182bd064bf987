// td_img.cpp - the image line cache and the profile readers.
//
// Buffers are planned once at tdi_init: every buffer but the last holds
// lines_per_buffer whole lines, so the buffer of a line is a division, not
// a search. Each use of a line is counted in a list per buffer (the lines
// a finder's window or filter has in use); a line's pixels are the
// buffer's pixels at (line - first_line) x bytes_per_line, 16-bit samples
// little-endian as the toolkit image holds them.
//
// Speed: a spot window takes and gives back one use per line it covers
// every time it moves, and the profile readers keep theirs, so a list
// holds up to a buffer's lines. Its nodes are found through a table by
// line and linked both ways, so that a use and a release cost the same
// whatever the list's length; a search along the list made a window's
// load cost the square of its size. The nodes are made once with the
// cache, one per line, so a use allocates nothing: a finder that loads a
// window per candidate once spent much of its time making and freeing
// them.
//
// A file image's buffers are read from the native image file with
// io_read_tvximage; the file must agree with the header the cache was made
// with (width, height, depth), or no buffer is read: a disagreement would
// make the rows the finders index shorter than they think.

#include "spots/td_img.h"

#include "acquisition/tik_kit.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tvx.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"

#include <algorithm>

namespace {

constexpr int DAS_DARK = 219; // strip background beyond the strip's right end reads above this

// free_list: empties the line-use list of buf (of cache c, which may be
// null while a cache is made) and forgets its uses.
void free_list(IMG_CACHE* c, IMG_CACHE_BUF* buf) {
    IMG_CACHE_LINE* node = buf->head;
    while (node) {
        IMG_CACHE_LINE* next = node->next;
        if (c && c->line_nodes) c->line_nodes[node->line] = nullptr;
        node->next = node->prev = nullptr;
        node = next;
    }
    buf->head = buf->tail = nullptr;
    buf->use_count = 0;
}

// drop_pixels: releases the pixels of loaded buffer i (the in-memory
// image's rows are the kit's and only forgotten).
void drop_pixels(IMG_CACHE* c, int i) {
    IMG_CACHE_BUF* buf = c->buf_info[i];
    if (!buf || !buf->loaded) return;
    if (c->images && c->images[i]) {
        ndvgm_image_free_pixels(c->images[i]);
        ndvgm_object_free(c->images[i]);
        c->images[i] = nullptr;
    }
    c->image_data[i] = nullptr;
    buf->loaded = 0;
    c->num_loaded--;
}

// tdi_buffer_of_line: the buffer holding line (inside the image).
int tdi_buffer_of_line(const IMG_CACHE* c, int line) {
    return line / c->lines_per_buffer;
}

// tdi_load_line_buffer: the buffer of line, loaded; -1 when it cannot be.
int tdi_load_line_buffer(IMG_CACHE* c, int line) {
    int b = tdi_buffer_of_line(c, line);
    if (!c->buf_info[b]->loaded && tdi_init_cache_buffer(b, c) != TDI_OK) return -1;
    return b;
}

// tdi_use_line: counts one use of line in buffer b, linking the line's
// node from the store at its first use. TDI_OK.
int tdi_use_line(IMG_CACHE* c, int b, int line) {
    IMG_CACHE_BUF* buf = c->buf_info[b];
    buf->use_count++;
    if (IMG_CACHE_LINE* node = c->line_nodes[line]) {
        node->use_count++;
        return TDI_OK;
    }
    IMG_CACHE_LINE* node = &c->node_store[line];
    node->line = line;
    node->use_count = 1;
    node->next = nullptr;
    node->prev = buf->tail;
    if (buf->tail)
        buf->tail->next = node;
    else
        buf->head = node;
    buf->tail = node;
    c->line_nodes[line] = node;
    return TDI_OK;
}

// tdi_free_buffer: frees the pixels of loaded buffer i unless it is buffer
// 0, and its line-use list in every case.
void tdi_free_buffer(IMG_CACHE* c, int i) {
    if (i != 0) drop_pixels(c, i);
    free_list(c, c->buf_info[i]);
}

// tdi_free_idle_buffer: with more than two buffers loaded, frees the first
// loaded buffer from index 1 on that has no use.
void tdi_free_idle_buffer(IMG_CACHE* c) {
    if (c->num_loaded <= 2) return;
    for (int i = 1; i < c->num_buffers; i++) {
        IMG_CACHE_BUF* buf = c->buf_info[i];
        if (buf->loaded && buf->use_count <= 0) {
            SLOG("tdi_free_idle_buffer", SLOG_DETAIL4, "buffer %d of %d loaded", i, c->num_loaded);
            tdi_free_buffer(c, i);
            return;
        }
    }
}

// pixel: the value of a 1-byte pixel through the cache, or -1 when its
// line cannot be read.
int pixel(IMG_CACHE* c, int line, int column) {
    const unsigned char* p = tdi_get_line(c, line, column);
    return p ? *p : -1;
}

int refuse_depth(const char* who, int bytes) {
    SLOG(who, SLOG_EXIT, "big trouble: not 1-byte image (%d), 0", bytes);
    return 0;
}

} // namespace

int tdi_plan_lines(int height, int bytes_per_line, int* lines_per_buffer, int* num_buffers) {
    int lines = 0, buffers = 0;
    if (height > 0 && bytes_per_line > 0) {
        lines = std::max(1, std::min(TDI_BUFFER_BYTES / bytes_per_line, height));
        buffers = (height + lines - 1) / lines;
    }
    if (lines_per_buffer) *lines_per_buffer = lines;
    if (num_buffers) *num_buffers = buffers;
    return lines > 0;
}

int tdi_init(IMG_CACHE** out, const char* path, const IMG_INFO* info) {
    SLOG("tdi_init", SLOG_ENTRY, "path <%s> %dx%d bytes %d", path ? path : "",
         info ? info->width : 0, info ? info->height : 0, info ? info->bytes : 0);
    if (!out) {
        SLOG("tdi_init", SLOG_EXIT, "no out pointer, %d", (int)TDI_READ_FAILED);
        return TDI_READ_FAILED;
    }
    *out = nullptr;
    if (!info || info->width <= 0 || info->height <= 0 || (info->bytes != 1 && info->bytes != 2)) {
        SLOG("tdi_init", SLOG_EXIT, "no usable image header, %d", (int)TDI_READ_FAILED);
        return TDI_READ_FAILED;
    }
    IMG_CACHE* c = (IMG_CACHE*)kx_alloc_msg(sizeof(IMG_CACHE));
    if (!c) {
        SLOG("tdi_init", SLOG_EXIT, "cannot alloc %d img_cache hdr, 3", (int)sizeof(IMG_CACHE));
        return TDI_NO_MEMORY;
    }
    c->img_info = *info;
    c->raw = path && path[0];
    c->bytes_per_line = info->width * info->bytes;
    int lines = 0, buffers = 0;
    tdi_plan_lines(info->height, c->bytes_per_line, &lines, &buffers);
    c->lines_per_buffer = lines;
    c->num_buffers = buffers;

    // the arrays and the buffer records
    const long n = buffers;
    c->image_data = (unsigned char**)kx_alloc_msg(n * (long)sizeof(unsigned char*));
    c->images = c->raw ? (ND_IMAGE*)kx_alloc_msg(n * (long)sizeof(ND_IMAGE)) : nullptr;
    c->buf_info = (IMG_CACHE_BUF**)kx_alloc_msg(n * (long)sizeof(IMG_CACHE_BUF*));
    c->line_nodes = (IMG_CACHE_LINE**)kx_alloc_msg(info->height * (long)sizeof(IMG_CACHE_LINE*));
    c->node_store = (IMG_CACHE_LINE*)kx_alloc_msg(info->height * (long)sizeof(IMG_CACHE_LINE));
    if (c->raw) c->img_path = ndcore_str_dup(path);
    int ok = c->image_data && c->buf_info && c->line_nodes && c->node_store &&
             (!c->raw || (c->images && c->img_path));
    for (int i = 0; ok && i < buffers; i++) {
        IMG_CACHE_BUF* buf = (IMG_CACHE_BUF*)kx_alloc_msg(sizeof(IMG_CACHE_BUF));
        if (!buf) {
            SLOG("tdi_init", SLOG_ERROR, "cannot alloc buf [%2d] %d", i,
                 (int)sizeof(IMG_CACHE_BUF));
            ok = 0;
            break;
        }
        buf->first_line = i * lines;
        buf->lines = std::min(lines, info->height - buf->first_line);
        buf->bytes = buf->lines * c->bytes_per_line;
        c->buf_info[i] = buf;
    }
    if (!ok) {
        tdi_destroy(&c);
        SLOG("tdi_init", SLOG_EXIT, "cannot alloc the cache arrays, 3");
        return TDI_NO_MEMORY;
    }
    int r = tdi_init_cache_buffer(0, c);
    if (r != TDI_OK) {
        SLOG("tdi_init", SLOG_ERROR, "tdi_init_cache_buffer error %d", r);
        tdi_destroy(&c);
        SLOG("tdi_init", SLOG_EXIT, "%d", (int)TDI_READ_FAILED);
        return TDI_READ_FAILED;
    }
    *out = c;
    SLOG("tdi_init", SLOG_EXIT, "%d buffers of %d lines, raw %d, 1", buffers, lines, c->raw);
    return TDI_OK;
}

int tdi_init_cache_buffer(int index, IMG_CACHE* c) {
    SLOG("tdi_init_cache_buffer", SLOG_ENTRY, "buffer %d", index);
    if (!c || index < 0 || index >= c->num_buffers) {
        SLOG("tdi_init_cache_buffer", SLOG_EXIT, "no such buffer, -5");
        return TDI_READ_FAILED;
    }
    IMG_CACHE_BUF* buf = c->buf_info[index];
    if (buf->loaded) {
        SLOG("tdi_init_cache_buffer", SLOG_EXIT, "loaded already, 1");
        return TDI_OK;
    }
    const IMG_INFO& info = c->img_info;
    if (c->raw) {
        int bits = 0;
        IO_SIZE size{};
        if (!io_query_image(c->img_path, &bits, &size) || size.width != info.width ||
            size.height != info.height || bits != info.bytes * 8) {
            SLOG("tdi_init_cache_buffer", SLOG_EXIT,
                 "file %dx%d of %d bits is not the image %dx%d of %d bytes, -5", size.width,
                 size.height, bits, info.width, info.height, info.bytes);
            return TDI_READ_FAILED;
        }
        ND_IMAGE image = io_create_image(IO_SIZE{info.width, buf->lines}, bits);
        ND_RECT rect{0, buf->first_line, info.width, buf->lines};
        if (!image || !io_read_tvximage(c->img_path, image, &rect, 1.0)) {
            if (image) {
                ndvgm_image_free_pixels(image);
                ndvgm_object_free(image);
            }
            SLOG("tdi_init_cache_buffer", SLOG_EXIT, "io_read_tvximage fails, -5");
            return TDI_READ_FAILED;
        }
        c->images[index] = image;
        c->image_data[index] = (unsigned char*)ndvgm_image_pixels(image);
    } else {
        unsigned char* rows = tik_inmemory_image();
        if (!rows || tik_inmemory_bytes() != info.bytes) {
            SLOG("tdi_init_cache_buffer", SLOG_EXIT, "no in-memory image of %d bytes, -5",
                 info.bytes);
            return TDI_READ_FAILED;
        }
        c->image_data[index] = rows + (long long)buf->first_line * c->bytes_per_line;
    }
    buf->loaded = 1;
    c->num_loaded++;
    SLOG("tdi_init_cache_buffer", SLOG_EXIT, "lines %d..%d, %d loaded, 1", buf->first_line,
         buf->first_line + buf->lines - 1, c->num_loaded);
    return TDI_OK;
}

unsigned char* tdi_get_line(IMG_CACHE* c, int line, int column) {
    if (!c || line < 0 || line >= c->img_info.height || column < 0 || column >= c->img_info.width)
        return nullptr;
    int b = tdi_load_line_buffer(c, line);
    if (b < 0) return nullptr;
    tdi_use_line(c, b, line);
    const IMG_CACHE_BUF* buf = c->buf_info[b];
    return c->image_data[b] + (long)(line - buf->first_line) * c->bytes_per_line +
           (long)column * c->img_info.bytes;
}

int tdi_release_line(IMG_CACHE* c, int line) {
    if (!c || line < 0 || line >= c->img_info.height) return TDI_NOT_IN_USE;
    IMG_CACHE_BUF* buf = c->buf_info[tdi_buffer_of_line(c, line)];
    IMG_CACHE_LINE* node = c->line_nodes[line];
    if (!node) return TDI_NOT_IN_USE;
    buf->use_count--;
    if (--node->use_count <= 0) {
        if (node->prev)
            node->prev->next = node->next;
        else
            buf->head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            buf->tail = node->prev;
        c->line_nodes[line] = nullptr;
        node->next = node->prev = nullptr;
    }
    if (buf->use_count <= 0) tdi_free_idle_buffer(c);
    return TDI_OK;
}

int tdi_release_all(IMG_CACHE* c) {
    SLOG("tdi_release_all", SLOG_ENTRY, "cache %p", (void*)c);
    if (c)
        for (int i = 0; i < c->num_buffers; i++)
            tdi_free_buffer(c, i);
    SLOG("tdi_release_all", SLOG_EXIT, "%d loaded, 1", c ? c->num_loaded : 0);
    return TDI_OK;
}

void tdi_destroy(IMG_CACHE** cache) {
    SLOG("tdi_destroy", SLOG_ENTRY, "cache %p", cache ? (void*)*cache : nullptr);
    if (!cache || !*cache) return;
    IMG_CACHE* c = *cache;
    for (int i = 0; c->buf_info && i < c->num_buffers; i++) {
        if (!c->buf_info[i]) continue;
        drop_pixels(c, i);
        free_list(c, c->buf_info[i]);
        kx_free(c->buf_info[i]);
    }
    kx_free(c->buf_info);
    kx_free(c->line_nodes);
    kx_free(c->node_store);
    kx_free(c->images);
    kx_free(c->image_data);
    kx_free(c->img_path);
    kx_free(c);
    *cache = nullptr;
    SLOG("tdi_destroy", SLOG_EXIT, "done");
}

int tdi_fish_background(const IMG_INFO* info, IMG_CACHE* c, int x, int y, int radius) {
    SLOG("tdi_fish_background", SLOG_ENTRY, "x %d y %d radius %d", x, y, radius);
    if (!info || !c || info->bytes != 1)
        return refuse_depth("tdi_fish_background", info ? info->bytes : 0);
    const int h = radius * 3 / 5;
    const int x0 = std::max(x - h, 0), x1 = std::min(x + h - 1, c->img_info.width - 1);
    const int y0 = std::max(y - h, 0), y1 = std::min(y + h - 1, c->img_info.height - 1);
    int counts[256] = {};
    for (int row = y0; row <= y1 && x0 <= x1; row++) {
        const unsigned char* p = tdi_get_line(c, row, x0);
        if (!p) continue;
        for (int col = x0; col <= x1; col++)
            counts[p[col - x0]]++;
    }
    int best = 0;
    for (int v = 1; v < 256; v++)
        if (counts[v] > counts[best]) best = v;
    SLOG("tdi_fish_background", SLOG_EXIT, "%d (%d pixels)", best, counts[best]);
    return best;
}

int tdi_das_rectangle(IMG_CACHE* c, int bytes_per_pixel, int start, int end, int first, int last,
                      int background, int* flag) {
    SLOG("tdi_das_rectangle", SLOG_ENTRY, "columns %d..%d lines %d..%d background %d", start, end,
         first, last, background);
    if (flag) *flag = 0;
    if (!c || bytes_per_pixel != 1) {
        SLOG("tdi_das_rectangle", SLOG_EXIT, "BIG TROUBLE: not 1-byte image, FALSE");
        return 0;
    }
    const int x0 = std::max(start, 0), x1 = std::min(end, c->img_info.width - 1);
    const int y0 = std::max(first, 0), y1 = std::min(last, c->img_info.height - 1);
    long long n = 0, above = 0, above20 = 0, below = 0, sum = 0;
    for (int row = y0; row <= y1 && x0 <= x1; row++) {
        const unsigned char* p = tdi_get_line(c, row, x0);
        if (!p) continue;
        for (int col = 0; col <= x1 - x0; col++) {
            int v = p[col];
            n++;
            if (v > background) {
                above++;
                sum += v;
                if (v > background + 20) above20++;
            } else {
                below++;
            }
        }
    }
    if (n == 0) {
        SLOG("tdi_das_rectangle", SLOG_EXIT, "Not a rectangle, 0");
        return 0;
    }
    // nothing above the background has no average: 0 fails every level test
    int average = above ? (int)((double)sum / (double)above + 0.5) : 0;
    int f = 1;
    if (!((double)above20 / (double)n > 0.8) && (double)below / (double)n > 0.05) f = 0;
    if (flag) *flag = f;
    SLOG("tdi_das_rectangle", SLOG_EXIT, "N %lld A %lld A20 %lld B %lld flag %d, %d", n, above,
         above20, below, f, average);
    return average;
}

int tdi_das_rightedge(const IMG_INFO* info, IMG_CACHE* c) {
    SLOG("tdi_das_rightedge", SLOG_ENTRY, "cache %p", (void*)c);
    if (!info || !c || info->bytes != 1)
        return refuse_depth("tdi_das_rightedge", info ? info->bytes : 0);
    const int line = io_jpeg_das_top_pad() + info->original_height / 2;
    int col = std::min(info->original_width - 2, c->img_info.width - 1);
    int v = pixel(c, line, std::max(col, 0));
    if (v < 0) {
        SLOG("tdi_das_rightedge", SLOG_EXIT, "line %d cannot be read, 2", line);
        return 2;
    }
    while (col > 2 && pixel(c, line, col) > DAS_DARK)
        col--;
    if (col < 2) col = 2;
    SLOG("tdi_das_rightedge", SLOG_EXIT, "%d", col);
    return col;
}

int tdi_das_slices(const IMG_INFO* info, IMG_CACHE* c, int left, int32_t* left_values, int right,
                   int32_t* right_values, int capacity) {
    SLOG("tdi_das_slices", SLOG_ENTRY, "left %d right %d", left, right);
    if (!info || !c || info->bytes != 1)
        return refuse_depth("tdi_das_slices", info ? info->bytes : 0);
    if (!left_values || !right_values || left < 0 || right < 0 || left >= c->img_info.width ||
        right >= c->img_info.width) {
        SLOG("tdi_das_slices", SLOG_EXIT, "columns outside the image, 0");
        return 0;
    }
    const int pad = io_jpeg_das_top_pad();
    int count = 0;
    for (int line = pad + 2; line <= pad + info->original_height - 2 && count < capacity; line++) {
        const unsigned char* p = tdi_get_line(c, line, 0);
        if (!p) break;
        left_values[count] = p[left];
        right_values[count] = p[right];
        count++;
    }
    SLOG("tdi_das_slices", SLOG_EXIT, "%d values", count);
    return count;
}

int tdi_das_horizontal(const IMG_INFO* info, IMG_CACHE* c, int line, int a, int b,
                       int32_t* values) {
    SLOG("tdi_das_horizontal", SLOG_ENTRY, "line %d (%d, %d)", line, a, b);
    if (!info || !c || info->bytes != 1) {
        SLOG("tdi_das_horizontal", SLOG_EXIT, "BIG TROUBLE: not 1-byte image, FALSE");
        return 0;
    }
    const unsigned char* p = values ? tdi_get_line(c, line, 0) : nullptr;
    if (!p) {
        SLOG("tdi_das_horizontal", SLOG_EXIT, "BIG TROUBLE: cline NULL, FALSE");
        return 0;
    }
    const int width = std::min(info->width, c->img_info.width);
    for (int i = 0; i < width; i++)
        values[i] = p[i];
    SLOG("tdi_das_horizontal", SLOG_EXIT, "%d values, TRUE", width);
    return 1;
}
