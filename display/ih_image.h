// ih_image.h - the display record of the current image: the toolkit images
// of the working image and of its zoomed view, the image's sizes, the zoom
// and scroll state every painter and mouse handler converts coordinates
// with, and the head of the image's annotation list. The information
// record holds the one instance (its img_ptr) and resets it whenever an
// image is unloaded.
//
// Zoom values: z > 0 magnifies by z, z < 0 reduces to 1 / |z|; 0 and -1
// never occur. The zoom commands keep new_zoom in -10..-2 and 1..10.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct CM_OBJ; // an annotation object (display/ui_illus.h)

enum { IH_IMAGE_NAME_SIZE = 256 };

struct IH_IMAGE {
    ND_PIXMAP icon;                    // pixmap of the image area; non-null exactly while shown
    char img_name[IH_IMAGE_NAME_SIZE]; // name of the current image
    ND_IMAGE zoom_image;   // the zoomed visible part (pixmap route); never null after a reset
    ND_IMAGE memory_image; // the working image, 8 bits, rows top-down; null after a reset
    int32_t width, height; // size of memory_image, pixels
    int32_t depth;         // bits per pixel of the working image (8)
    int32_t file_width, file_height; // size of the image file by its header, pixels
    int32_t display_depth;           // 8
    double res_factor;               // image coordinates are divided by it before the zoom (1.0)
    int32_t view_x, view_x_prev;     // scroll origin x at the last display and the one before
    int32_t view_y, view_y_prev;     // scroll origin y, the same way
    int32_t view_h, view_h_prev;     // visible height of the view
    int32_t view_w, view_w_prev;     // visible width of the view
    int32_t zoom;                    // zoom in force (mouse handlers, painters)
    int32_t new_zoom;                // zoom asked for (zoom commands, drawing primitives)
    int32_t zoom_prev;               // zoom of the last display
    CM_OBJ* cm_obj_list_head;        // annotation list: head record
    CM_OBJ* cm_obj_list_tail;        // last object
    CM_OBJ* cm_curr_object;          // current object
    int32_t cm_changed;              // 1: annotations changed since loaded or saved
    int32_t redisplay;               // 1: rebuild the zoomed image at the next paint
};

// ih_image_reset: empties image for the next image: zoom_image is released
// (its pixel buffer with it) and replaced by a fresh empty toolkit image;
// memory_image is released with its pixel buffer and set null; sizes and
// view words 0; depth and display_depth 8; res_factor 1.0; zoom, new_zoom
// and zoom_prev 1; the annotation pointers null and cm_changed 0 (the
// annotation objects are not freed here: ui_illus_reset, called before,
// frees them). icon, img_name and redisplay are kept. A null image is
// ignored.
void ih_image_reset(IH_IMAGE* image);
