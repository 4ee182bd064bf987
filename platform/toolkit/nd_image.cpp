// nd_image.cpp - toolkit images (size, depth, model, palette and a pixel
// buffer the program owns), pixmaps that show them, and the drawing of
// indexed bitmaps, the display's hot path.
//
// Images and pixmaps are the program's to free; their handles come from a
// table of each kind, so one used after its free (or freed twice) is
// refused instead of followed.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <vector>

// The record behind an ND_IMAGE: plain settings plus a palette the record owns. Only depth, size,
// palette and pixels affect the conversion in ndvgm_pixmap_load; model, kind, layout and
// palette_bits are stored and copied here but steer nothing in it. pixels is a borrowed pointer,
// so deleting the record leaves the buffer alone.
struct NdImage {
    int32_t width = 0, height = 0;
    int depth = 8;
    int model = 3;
    int kind = 1;
    int layout = 0;
    int palette_bits = 0;
    void* pixels = nullptr;
    std::vector<ND_RGB16> palette;
};

// The picture is a QImage of its own, made by ndvgm_pixmap_load or ndvgm_window_capture, so it
// doesn't depend on the source image's buffer afterwards. It is null until one of them fills it.
struct NdPixmap {
    QImage image;
    int option = 0;
};

// The table is created on first use and never deleted, so a handle can still be looked up while
// static objects are being destroyed at exit.
static NdHandleTable<NdImage, ND_IMAGE>& images() {
    static auto* table = new NdHandleTable<NdImage, ND_IMAGE>;
    return *table;
}

static NdHandleTable<NdPixmap, ND_PIXMAP>& pixmaps() {
    static auto* table = new NdHandleTable<NdPixmap, ND_PIXMAP>;
    return *table;
}

// Keeps a side within 0..ND_IMAGE_MAX_SIDE; a negative value becomes 0, which ndvgm_pixmap_load
// later refuses.
static int clamp_side(int32_t v) {
    return v < 0 ? 0 : v > ND_IMAGE_MAX_SIDE ? ND_IMAGE_MAX_SIDE : v;
}

ND_IMAGE ndvgm_image_new() {
    auto* im = new NdImage;
    ND_IMAGE h = images().add(im);
    // A full table gives no handle, and without one nothing could reach the record again.
    if (!h) delete im;
    return h;
}

// remove gives back null for a null or stale handle, and deleting null does nothing, so a second
// free is harmless. The pixel buffer is not freed: call ndvgm_image_free_pixels first if it should
// go too.
void ndvgm_object_free(ND_IMAGE image) {
    delete images().remove(image);
}

// Changes only the recorded size. The buffer is neither reallocated nor checked, so it must hold
// width * height values of the current depth before the image is loaded into a pixmap.
void ndvgm_image_set_size(ND_IMAGE image_handle, int32_t width, int32_t height) {
    NdImage* image = images().find(image_handle);
    if (!image) return;
    image->width = clamp_side(width);
    image->height = clamp_side(height);
}

void ndvgm_image_get_size(ND_IMAGE image_handle, int32_t* width, int32_t* height) {
    NdImage* image = images().find(image_handle);
    if (width) *width = image ? image->width : 0;
    if (height) *height = image ? image->height : 0;
}

void ndvgm_image_set_depth(ND_IMAGE image_handle, int bits) {
    NdImage* image = images().find(image_handle);
    // Only 8 and 16 are ever stored: any other request, such as 24, becomes 8.
    if (image) image->depth = bits == 16 ? 16 : 8;
}
int ndvgm_image_get_depth(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    return image ? image->depth : 0;
}
void ndvgm_image_set_model(ND_IMAGE image_handle, int model) {
    NdImage* image = images().find(image_handle);
    if (image) image->model = model;
}
int ndvgm_image_get_model(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    return image ? image->model : 0;
}
void ndvgm_image_set_kind(ND_IMAGE image_handle, int kind) {
    NdImage* image = images().find(image_handle);
    if (image) image->kind = kind;
}
int ndvgm_image_get_kind(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    return image ? image->kind : 0;
}
void ndvgm_image_set_layout(ND_IMAGE image_handle, int layout) {
    NdImage* image = images().find(image_handle);
    if (image) image->layout = layout;
}
// Replaces the pointer without freeing the buffer set before, which stays with the caller.
void ndvgm_image_set_pixels(ND_IMAGE image_handle, void* pixels) {
    NdImage* image = images().find(image_handle);
    if (image) image->pixels = pixels;
}
void* ndvgm_image_pixels(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    return image ? image->pixels : nullptr;
}

// For a buffer that ndcore_huge_free can release. The pointer is cleared afterwards, so
// ndvgm_pixmap_load refuses the image until new pixels are set.
void ndvgm_image_free_pixels(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    if (!image) return;
    ndcore_huge_free(image->pixels);
    image->pixels = nullptr;
}

void ndvgm_image_set_palette_bits(ND_IMAGE image_handle, int bits) {
    NdImage* image = images().find(image_handle);
    if (image) image->palette_bits = bits;
}

// The size is held to 0..256, so 300 gives 256 entries and -1 none. Entries below the new size
// keep their colours. Set the size before the entries, because ndvgm_image_set_palette_entry
// ignores an index beyond it.
void ndvgm_image_set_palette_size(ND_IMAGE image_handle, int size) {
    NdImage* image = images().find(image_handle);
    if (image) image->palette.resize((size_t)std::clamp(size, 0, 256));
}

int ndvgm_image_palette_size(ND_IMAGE image_handle) {
    NdImage* image = images().find(image_handle);
    return image ? (int)image->palette.size() : 0;
}

void ndvgm_image_set_palette_entry(ND_IMAGE image_handle, int index, const ND_RGB16* rgb) {
    NdImage* image = images().find(image_handle);
    if (image && rgb && index >= 0 && index < (int)image->palette.size())
        image->palette[(size_t)index] = *rgb;
}

// The result is zeroed before the lookup counts, so a stale handle or an index out of range yields
// all zeros rather than leaving the caller's old value.
void ndvgm_image_get_palette_entry(ND_IMAGE image_handle, int index, ND_RGB16* rgb) {
    NdImage* image = images().find(image_handle);
    if (!rgb) return;
    *rgb = ND_RGB16{0, 0, 0, 0};
    if (image && index >= 0 && index < (int)image->palette.size())
        *rgb = image->palette[(size_t)index];
}

void ndvgm_image_copy_palette(ND_IMAGE to_handle, ND_IMAGE from_handle) {
    NdImage* to = images().find(to_handle);
    NdImage* from = images().find(from_handle);
    if (to && from) to->palette = from->palette;
}

// Size, pixels and palette are left out; ndvgm_image_copy_palette copies the last of these.
void ndvgm_image_copy_attrs(ND_IMAGE to_handle, ND_IMAGE from_handle) {
    NdImage* to = images().find(to_handle);
    NdImage* from = images().find(from_handle);
    if (!to || !from) return;
    to->depth = from->depth;
    to->model = from->model;
    to->kind = from->kind;
    to->layout = from->layout;
    to->palette_bits = from->palette_bits;
}

// ---------------------------------------------------------------------------
// Pixmaps

ND_PIXMAP ndvgm_pixmap_new() {
    auto* pm = new NdPixmap;
    ND_PIXMAP h = pixmaps().add(pm);
    if (!h) delete pm;
    return h;
}

void ndvgm_pixmap_set_option(ND_PIXMAP handle, int option) {
    if (NdPixmap* pixmap = pixmaps().find(handle)) pixmap->option = option;
}

void ndres_pixmap_free(ND_PIXMAP pixmap) {
    delete pixmaps().remove(pixmap);
}

// Converts the image to RGB32 through a 256-entry colour table and returns 1. On 0 the pixmap
// keeps its earlier picture, since the new one is moved in only when complete.
int ndvgm_pixmap_load(ND_PIXMAP pixmap_handle, ND_IMAGE image_handle) {
    NdPixmap* pixmap = pixmaps().find(pixmap_handle);
    NdImage* image = images().find(image_handle);
    if (!pixmap || !image || !image->pixels || image->width <= 0 || image->height <= 0) return 0;
    QImage out(image->width, image->height, QImage::Format_RGB32);
    // the colour of every value: the palette, or grey levels without one
    std::vector<QRgb> lut(256);
    // A short palette is filled up with greys: with 16 entries, value 200 shows as grey 200.
    // Palette components are 16 bits wide and keep their high byte, so 0xFFFF becomes 255.
    for (int i = 0; i < 256; i++) {
        if (i < (int)image->palette.size()) {
            const ND_RGB16& c = image->palette[(size_t)i];
            lut[(size_t)i] = qRgb(c.red >> 8, c.green >> 8, c.blue >> 8);
        } else {
            lut[(size_t)i] = qRgb(i, i, i);
        }
    }
    for (int y = 0; y < image->height; y++) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Rows are packed without padding. At 16 bits each value takes two bytes, low byte first,
        // so row 2 of an image 10 wide starts at byte 40.
        if (image->depth == 16) {
            const auto* row =
                static_cast<const uint8_t*>(image->pixels) + (size_t)y * image->width * 2;
            for (int x = 0; x < image->width; x++)
                line[x] = lut[row[2 * x + 1]]; // high byte
        } else {
            const auto* row = static_cast<const uint8_t*>(image->pixels) + (size_t)y * image->width;
            for (int x = 0; x < image->width; x++)
                line[x] = lut[row[x]];
        }
    }
    pixmap->image = std::move(out);
    return 1;
}

void ndvgm_pixmap_size(ND_PIXMAP handle, int32_t* width, int32_t* height) {
    NdPixmap* pixmap = pixmaps().find(handle);
    if (width) *width = pixmap ? pixmap->image.width() : 0;
    if (height) *height = pixmap ? pixmap->image.height() : 0;
}

// Writes the picture row by row from the top as 0xRRGGBB. count must equal width * height exactly,
// as ndvgm_pixmap_size reports them; otherwise nothing is written and 0 is returned.
int ndvgm_pixmap_pixels(ND_PIXMAP handle, uint32_t* out, size_t count) {
    NdPixmap* pixmap = pixmaps().find(handle);
    if (!pixmap || pixmap->image.isNull() || !out) return 0;
    QImage img = pixmap->image.convertToFormat(QImage::Format_RGB32);
    const size_t w = (size_t)img.width(), h = (size_t)img.height();
    if (count != w * h) return 0;
    for (size_t y = 0; y < h; y++) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine((int)y));
        for (size_t x = 0; x < w; x++)
            out[y * w + x] = row[x] & 0xFFFFFFu;
    }
    return 1;
}

ND_PIXMAP ndvgm_window_capture(ND_WIDGET window, const ND_RECT* rect) {
    if (rect && (rect->w <= 0 || rect->h <= 0)) return nullptr;
    QImage img;
    if (window) {
        NdWidget* w = nd_widget(window);
        if (!w || !w->qw) return nullptr;
        // what a pending paint would change is shown first
        QApplication::processEvents();
        // Processing events can run callbacks that destroy this window, so the record is looked up
        // again by its handle; the earlier pointer must not be used.
        w = nd_widget(window);
        if (!w || !w->qw) return nullptr;
        // The request is cut to the widget, so the pixmap can be smaller than rect: asking for x
        // 90, width 20 on a widget 100 wide captures 10 columns.
        QRect area = w->qw->rect();
        if (rect) area &= QRect(rect->x, rect->y, rect->w, rect->h);
        if (area.isEmpty()) return nullptr;
        img = w->qw->grab(area).toImage();
        // one pixel per widget unit, whatever the screen's pixel ratio
        if (!img.isNull() && img.size() != area.size()) img = img.scaled(area.size());
    } else {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return nullptr;
        img = rect ? screen->grabWindow(0, rect->x, rect->y, rect->w, rect->h).toImage()
                   : screen->grabWindow(0).toImage();
    }
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return nullptr;
    // The pixmap is made only once there is a picture, so the failures above leave nothing to
    // free. With a full table h is null, the lookup finds nothing and null is returned.
    ND_PIXMAP h = ndvgm_pixmap_new();
    NdPixmap* pixmap = pixmaps().find(h);
    if (!pixmap) return nullptr;
    pixmap->image = img.convertToFormat(QImage::Format_RGB32);
    return h;
}

void ndvgm_draw_image(ND_WIDGET handle, const ND_RECT* rect, ND_PIXMAP pixmap_handle) {
    NdWidget* port = nd_widget(handle);
    NdPixmap* pixmap = pixmaps().find(pixmap_handle);
    if (!port || !port->painter || !rect || !pixmap || pixmap->image.isNull()) return;
    // Source mode replaces the destination pixels instead of blending, and it stays set on the
    // port's painter after this call.
    port->painter->setCompositionMode(QPainter::CompositionMode_Source);
    port->painter->drawImage(QRect(rect->x, rect->y, rect->w, rect->h), pixmap->image);
}

// ---------------------------------------------------------------------------
// Indexed bitmaps

int ndvgm_draw_indexed(ND_WIDGET handle, const ND_RECT* dest, const uint8_t* pixels, int32_t width,
                       int32_t height, long stride, int bottom_up, const ND_COLOR palette[256]) {
    NdWidget* port = nd_widget(handle);
    if (!port || !port->painter || !dest || !pixels || !palette || width <= 0 || height <= 0 ||
        dest->w <= 0 || dest->h <= 0)
        return 0;
    QImage& img = port->backing;
    // the destination in backing pixels: a print may draw scaled down
    ND_RECT d = *dest;
    if (port->print_pass && port->print_scale != 1.0) {
        const double s = port->print_scale;
        // Edges are rounded, not the width, so neighbouring bands still meet. At scale 0.5, x 3
        // with width 3 covers 2 to 3, and the next band at x 6 starts at 3.
        long long l = std::llround(dest->x * s), t = std::llround(dest->y * s);
        long long r = std::llround(((double)dest->x + dest->w) * s);
        long long b = std::llround(((double)dest->y + dest->h) * s);
        // A bitmap scaled away to nothing counts as drawn, and returning here keeps the divisions
        // by dest->w and dest->h below from dividing by zero.
        if (r <= l || b <= t) return height;
        d = ND_RECT{(int32_t)l, (int32_t)t, (int32_t)(r - l), (int32_t)(b - t)};
    }
    dest = &d;
    // the destination pixels that lie on the port and in its clip
    QRect area(0, 0, img.width(), img.height());
    // Pixels are written straight into the backing, past the painter, so its clip has to be
    // applied by hand, mapped first from the painter's coordinates to the backing's.
    if (port->painter->hasClipping())
        area &=
            port->painter->transform().mapRect(port->painter->clipBoundingRect()).toAlignedRect();
    // The ranges are half-open, hence the + 1: QRect's right() is 99 for a width of 100. The sums
    // are 64-bit so that a large position plus size cannot overflow.
    long long x0 = std::max<long long>(dest->x, area.left());
    long long y0 = std::max<long long>(dest->y, area.top());
    long long x1 = std::min<long long>((long long)dest->x + dest->w, (long long)area.right() + 1);
    long long y1 = std::min<long long>((long long)dest->y + dest->h, (long long)area.bottom() + 1);
    if (x0 >= x1 || y0 >= y1) return height;
    QRgb lut[256];
    for (int i = 0; i < 256; i++)
        lut[i] = 0xFF000000u | (palette[i] & 0xFFFFFFu);
    // source column of every destination column, computed once
    std::vector<int32_t> col((size_t)(x1 - x0));
    // Offsets count from dest->x, not from the clipped x0, so clipping never shifts the picture.
    // With width 4 drawn 8 wide, offset 5 reads column 5 * 4 / 8 = 2.
    for (long long x = x0; x < x1; x++)
        col[(size_t)(x - x0)] = (int32_t)(((x - dest->x) * (long long)width) / dest->w);
    for (long long y = y0; y < y1; y++) {
        // The offset is below dest->h, so sy stays within 0..height - 1. For bottom-up data the
        // rows are mirrored: of 10 rows, the top one shown is stored row 9.
        long long sy = ((y - dest->y) * (long long)height) / dest->h;
        if (bottom_up) sy = height - 1 - sy;
        const uint8_t* src = pixels + sy * stride;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine((int)y)) + x0;
        for (size_t i = 0; i < col.size(); i++)
            line[i] = lut[src[col[i]]];
    }
    return height;
}
