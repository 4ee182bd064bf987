// zo_image.h - the current image: choosing, opening, unloading and saving
// it, the questions before work would be lost, destination names, the title
// and the repaint operations every analysis handler uses.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <cstddef>
#include <cstdint>

struct ZO_INFO;

// s_bOpenInTesk: 1 when the current image was opened by a batch run (set by
// the open and acquisition commands); its changes are then saved or dropped
// as the batch plan says.
extern int32_t s_bOpenInTesk;

// zo_get_image: chooses an existing native image (or takes the "-image"
// path); 1 with the record's path, name and images folder set, else 0.
int zo_get_image();

// ZO_OPEN_RESULT: what zo_open_image did.
enum ZO_OPEN_RESULT : int {
    ZO_OPEN_DONE = 1,       // the chosen image is open
    ZO_OPEN_KEPT = 0,       // the user cancelled the save question, or the save failed:
                            // the open image stays as it was
    ZO_OPEN_NONE = -1,      // no image was chosen: the open image stays
    ZO_OPEN_NO_INFO = -2,   // the chosen image has no image-information file (the user
                            // was told); the open image was unloaded, none is open
    ZO_OPEN_NOT_OPENED = -3 // the chosen image could not be opened (the user was told or
                            // answered No to the lock question); none is open
};
// zo_open_image: the Open sequence: asks to save a changed image, lets the
// user choose an image (zo_get_image), unloads the open image and closes
// every panel, requires the chosen image's ".tvi" and opens it in window
// (zo_load_image). Returns a ZO_OPEN_RESULT.
int zo_open_image(ND_WIDGET main_window);
// zo_bring_in_image: the sequence every command that brings in another
// image shares (Open and the imports): asks to save a changed image (tag
// names the command), runs make, which leaves the new image's path in the
// record and returns 1 (0: nothing made, the open image stays), unloads the
// old image only then, checks the new image's information file when
// check_info is set, and opens the new image. Returns a ZO_OPEN_RESULT.
int zo_bring_in_image(ND_WIDGET main_window, const char* tag, int (*make)(void* arg), void* arg,
                      int check_info);

// zo_load_image: opens the image whose path is in the information record
// in main_window (its image area is child 2, its status line child 3): lock
// file, image and analysis files, display bitmap, fitted zoom, analysis
// mode, title. An image another run has locked is opened only when the user
// says Yes, and then without a lock of this run. When the image cannot be
// read, the user is told and nothing is loaded (no displayed image, the
// lock this run made removed).
void zo_load_image(ND_WIDGET main_window);
// zo_load_imageNG: opens the image of the record's img_path without any
// window, for the unattended run: "Opening '<name>'" goes to the out-log,
// then, on failure, one of "Image '<name>' is locked" (another run's lock
// and a plan that may not overwrite), "Failed to lock '<name>'", "Failed to
// io_load '<name>'", "Open '<name>' failed" or, when its image-information
// file is missing or cannot be read, "Image '<name>' not opened: its image
// information cannot be read" (<name> the file name without ".tvx"). A locked image opened because
// the plan may overwrite keeps the other run's lock: this run neither makes nor removes one. With
// bHaveIcon the image is rendered into the display record's pixmap, else the record has none. The
// image-information and analysis files are read. 0 when the image was opened; 1 when not (no lock
// of this run is left).
int zo_load_imageNG(int bHaveIcon);
// zo_image_locked_here: 1 when path names the image open in this window
// and the lock on it is the one this run made when opening it (so the
// image is in use here, not by another user or program); else 0.
int zo_image_locked_here(const char* path);
// zo_settle_image_at: before a command writes an image, or its analysis, at
// path (a ".tvx" path) without opening it as its own (the finish of a run's
// composite): when path names the image open, its changes are asked about
// as before any replace of it (zo_save_ok_to_continue(tag)), then it is
// unloaded and every panel closed, so that no save of its record can reach
// the new files. 1 go on (path is not the image open, or it was settled);
// 0 the user cancelled or the save failed: the image stays open as it was
// and the caller writes nothing.
int zo_settle_image_at(const char* path, const char* tag);
// zo_unload_image: unloads the current image and resets the record,
// removing the lock file only when this run made it. A lock of this run
// that cannot be deleted stays this run's own: opening the image again
// takes it back without a question.
void zo_unload_image();
// zo_release_left_locks: deletes the locks this run made and could not
// delete when their images were unloaded (a lock file written since is
// another run's and stays); each that still cannot be deleted is said
// (zo_msg 238, naming it), since the next run will take it for another
// user's. Called as the run ends; returns how many are left.
int zo_release_left_locks();
// zo_save_ok_to_continue: asks to save a changed image before reason (a
// short text such as "Exit"); 1 go on, 0 the user cancelled or the save
// failed (the image is kept, marked changed).
int zo_save_ok_to_continue(const char* reason);
// zo_could_lose: 1 when analysis mode holds results a new definition would
// discard.
int zo_could_lose(ZO_INFO* info, int mode);
// zo_calibrate_ok_to_continue / zo_resolution_ok_to_continue: when found
// bands, spots, a blot grid (Calibrate) or found colony plates
// (Resolution) would be affected, asks whether to go on; 1 go on, 0 the
// user answered No. Resolution asks about a blot grid with cells
// (ZO_MSG_RESOLUTION_GRID) when nothing else was found.
int zo_calibrate_ok_to_continue(ZO_INFO* info);
int zo_resolution_ok_to_continue(ZO_INFO* info);
// zo_get_dest_image_name: chooses and confirms a destination for a new
// image into out (size bytes): root of the chosen name + ".tvx". 1 with a
// usable path, 0 none. A destination longer than out holds (size - 1
// characters; message 230) or that is the current image is refused with an
// error alert, and the picker, when there is one, is offered again; an
// existing one is confirmed (unless overwrite), also when locked.
// Deletes nothing: the caller replaces the files once its new ones exist.
int zo_get_dest_image_name(char* out, size_t size, const char* start, int overwrite, int no_prompt);
// zo_dest_image_name_fits: 1 when the image name (a name in the images
// folder, or a path) makes a destination an image path holds; 0, said as
// zo_get_dest_image_name says it, when not: checked before a device is
// driven for an image that could not be written there.
int zo_dest_image_name_fits(const char* name);
// zo_set_title: the main window's title, with the image's name.
void zo_set_title();
// zo_inval_img: repaints the image area and refreshes the text area.
void zo_inval_img(const char* reason);
// zo_colony_count_text: the text area shows the colonies (or embryos) of
// every plate of a colony image, and nothing otherwise; no repaint, so
// what was just drawn stays as drawn.
void zo_colony_count_text();
// zo_redraw_img: paints every overlay of the current image.
void zo_redraw_img();
// zo_apply_zoom: applies the zoom a zoom command stored in the image record
// to the image area, keeping the image point under the pointer (or at the
// centre of the visible part) where it was in the view.
void zo_apply_zoom();
// zo_rect_intersect: the overlap of a and b (width and height at least 0).
void zo_rect_intersect(const ND_RECT* a, const ND_RECT* b, ND_RECT* out);
// zo_strip_suffix: path without suffix (compared without case) into out.
void zo_strip_suffix(const char* path, const char* suffix, char* out, size_t size);
