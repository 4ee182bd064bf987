// ih_image.cpp - the reset of the display record.
//
// The record owns its two toolkit images and their pixel buffers (large
// blocks); a reset releases both, so unloading an image leaves nothing of
// it behind, and gives the record a fresh empty zoom image for the next
// one.

#include "display/ih_image.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndvgm.h"

// release: an image's pixel buffer, then the image.
static void release(ND_IMAGE image) {
    ndvgm_image_free_pixels(image);
    ndvgm_object_free(image);
}

void ih_image_reset(IH_IMAGE* image) {
    SLOG("ih_image_reset", SLOG_ENTRY, "image %p", (void*)image);
    if (!image) return;
    if (image->zoom_image) release(image->zoom_image);
    image->zoom_image = ndvgm_image_new();
    if (image->memory_image) release(image->memory_image);
    image->memory_image = nullptr;
    image->width = image->height = 0;
    image->file_width = image->file_height = 0;
    image->depth = 8;
    image->display_depth = 8;
    image->res_factor = 1.0;
    image->view_x = image->view_x_prev = 0;
    image->view_y = image->view_y_prev = 0;
    image->view_h = image->view_h_prev = 0;
    image->view_w = image->view_w_prev = 0;
    image->zoom = image->new_zoom = image->zoom_prev = 1;
    image->cm_obj_list_head = nullptr;
    image->cm_obj_list_tail = nullptr;
    image->cm_curr_object = nullptr;
    image->cm_changed = 0;
    SLOG("ih_image_reset", SLOG_EXIT, "zoom_image %p", (void*)image->zoom_image);
}
