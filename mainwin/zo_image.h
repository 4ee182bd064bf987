// zo_image.h - the current image: choosing, opening, unloading and saving
// it, the questions before work would be lost, destination names, the title
// and the repaint operations every analysis handler uses.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>

struct ZO_INFO;

// zo_get_image: chooses an existing native image (or takes the "-image"
// path); 1 with the record's path, name and images folder set, else 0.
int zo_get_image();
// zo_load_image: opens the image whose path is in the information record.
void zo_load_image(ND_WIDGET main_window);
// zo_unload_image: unloads the current image and resets the record.
void zo_unload_image();
// zo_save_ok_to_continue: asks to save a changed image before reason (a
// short text such as "Exit"); 1 go on, 0 the user cancelled or the save
// failed (the image is kept, marked changed).
int zo_save_ok_to_continue(const char* reason);
// zo_could_lose: 1 when analysis mode holds results a new definition would
// discard.
int zo_could_lose(ZO_INFO* info, int mode);
int zo_calibrate_ok_to_continue(ZO_INFO* info);
int zo_resolution_ok_to_continue(ZO_INFO* info);
// zo_get_dest_image_name: chooses and confirms a destination for a new
// image into out (size bytes); 1 with a usable path, 0 none. Deletes nothing.
int zo_get_dest_image_name(char* out, size_t size, const char* start, int overwrite, int no_prompt);
// zo_set_title: the main window's title, with the image's name.
void zo_set_title();
// zo_inval_img: repaints the image area and refreshes the text area.
void zo_inval_img(const char* reason);
// zo_redraw_img: paints every overlay of the current image.
void zo_redraw_img();
// zo_apply_zoom: applies the image record's zoom, keeping an anchor in place.
void zo_apply_zoom();
void zo_rect_intersect(const ND_RECT* a, const ND_RECT* b, ND_RECT* out);
// zo_strip_suffix: path without suffix (compared without case) into out.
void zo_strip_suffix(const char* path, const char* suffix, char* out, size_t size);

// zo_misc_destroy: frees the image blocks of info and sets each field to
// null, each step skipped when its field is null already: the standards
// list being assigned (assign_stds), the intensity lookup with its arrays,
// the image header, the comment text, the background table, the line
// cache and the display record. Null accepted.
void zo_misc_destroy(ZO_INFO* info);
