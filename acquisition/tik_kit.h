// tik_kit.h - the acquisition kit: turns an acquired bitmap into the
// program's own image files (the native image ".tvx" with its
// image-information file ".tvi"), or into an image kept in memory for the
// unattended batch; keeps what every acquisition shares (the default
// resolution and scale, the device settings written into the next image
// header, the parent window of transfers, the default TWAIN source); and
// acquires from a chosen TWAIN source.
//
// Bitmaps are device-independent bitmaps (imagefiles/io_dib.h's layout)
// in their global memory blocks; every function that takes one checks its
// header against its block before use. Acquired images are stored inverted
// (255 - v, 65535 - v), so that a grey value grows with darkness, rows top
// first without padding. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"
#include "platform/win/win_global.h"

#include <cstddef>
#include <cstdint>

struct IMG_INFO;
struct IMGINTINFO;

// tik_set_default: the default pixel size (resolution x 10^scale mm) that
// the importers and acquisitions give new images without one; start-up
// passes the ini entries DefaultResolution and DefaultScaling, and the
// Resolution command a default the user changed. Before any call they are
// 85 and -3 (0.085 mm).
void tik_set_default(int resolution, int scale);
int tik_get_default_res();
int tik_get_default_scale();
// tik_image_dpi: the dots per inch (rounded) of the pixel size the header
// of an image made from a bitmap of ppm pixels per metre gets: the
// bitmap's own in whole micrometres, or the default for a bitmap without
// one (ppm below 1); 0 for a default that is no size.
int tik_image_dpi(int32_t ppm);

// The device settings written into the header of every later image until
// changed (they are never reset). Camera: exposure in ms, automatic and
// short exposure flags, colour. Scanner: brightness, reflective and rotate
// flags, colour, rotation choice, resolution choice.
void tik_set_tvi_camera_attribs(int exposure, int auto_exposure, int short_exposure, int colour);
void tik_set_tvi_scanner_attribs(int brightness, int reflective, int rotate, int colour,
                                 int rotation, int dpi_choice);
void tik_set_tvi_color_attrib(int colour);
// tik_set_tvi_device_attrib: the device code (IMG_INFO.device) of later
// images; 21 before any call.
void tik_set_tvi_device_attrib(int device);

// tik_available: non-zero when TWAIN can be used.
int tik_available();
// tik_set_parent_window: the window that parents TWAIN transfers (kept
// repainting while they run), and the application title handed to the
// TWAIN wrapper. Returns 1.
int tik_set_parent_window(ND_WIDGET window, const char* title);
ND_WIDGET tik_get_parent_window();

// tik_set_source: remembers name as the default TWAIN source: key
// "Default Source" of section "TWAIN" in tarvexw.ini of the writeable
// folder. Once written, and with TWAIN available, tik_source_selected
// gives 1. A write that fails is traced.
void tik_set_source(const char* name);
// tik_source_selected: non-zero once a default TWAIN source has been
// chosen in this run, or when the one an earlier run stored is installed
// (looked for once a run, at the first call: the sources are listed).
int tik_source_selected();
// tik_stored_source: the default TWAIN source stored by tik_set_source, in
// this run or an earlier one, into out (size bytes). 1 when there is one;
// 0 with out empty when none is stored (or its name does not fit).
int tik_stored_source(char* out, size_t size);

// TikMakeFileName: the root of the temporary native image files the next
// acquisition writes: the writeable folder + "~~kx$$$" (static buffer); ""
// before the ini files are set up.
const char* TikMakeFileName();
// TwainMakeFileName: the writeable folder + root + "0" + extension (none
// when null), in a static buffer; source is not used.
const char* TwainMakeFileName(const char* source, const char* root, const char* extension);

// tik_write_tvx: writes dib as root + ".tvx": 8 or 16 bits per pixel,
// inverted, rows top first without padding. The file is replaced only
// when it was written whole. dib is changed in place (inverted, made
// top-down). Keeps the smallest and largest stored value for the next
// .tvi. 1 OK; 0 after an alert ("Invalid bitmap type", the compressed or
// pixel-depth text, or the write's) when the bitmap is refused or the file
// cannot be written; 0 silently for a null dib.
int tik_write_tvx(const char* root, WIN_HGLOBAL dib);
// tik_write_tvi: writes root + ".tvi": the header of dib's image (pixel
// size from its pixels per metre, or the default resolution and scale when
// it has none), the kit's device settings, minimum and maximum, and the
// default two-point lookup (interp_mode; minimum -> 0.0 OD, maximum -> 2.3
// OD for 8 bits, 5.0 for 16) or, with the calibration-data flag set, the
// calibration set's lookup. 1 OK, 0 with an alert.
int tik_write_tvi(const char* root, WIN_HGLOBAL dib, int minimum, int maximum, int interp_mode);
// tik_write_DIB_to_file: the .tvx (when tvx) and the .tvi (when tvi, with
// the range of the last .tvx written; set_cal_data makes its lookup the
// calibration set's). Both are written whole under temporary names beside
// root + ".tvx" and put in place together: when either cannot be written
// or put in place, an earlier pair at root is kept as it was and nothing
// of the new one is left; a failure to put it in place is told naming
// root's file not written. 1 OK, 0 failure.
int tik_write_DIB_to_file(const char* root, WIN_HGLOBAL dib, int interp_mode, int tvi, int tvx,
                          int set_cal_data);
// tik_inmemory: keeps dib (8 or 16 bits) as the in-memory image, inverted,
// top-down without padding, and fills header (device code device) and
// lookup (the default two-point lookup) for it. A buffer of the same size
// is reused. 1 OK; 0 for a refused bitmap or no memory (then no in-memory
// image is kept).
int tik_inmemory(IMG_INFO* header, IMGINTINFO* lookup, WIN_HGLOBAL dib, int device);
// tik_inmemory_bytes: bytes per pixel (1 or 2) of the in-memory image; 0
// when there is none.
int tik_inmemory_bytes();
// tik_inmemory_image: the in-memory image's pixel rows (top first, no
// padding), or null when there is none. The kit keeps them.
unsigned char* tik_inmemory_image();

// tik_write_inmemory: writes the in-memory image as the pair root +
// ".tvx" and root + ".tvi" with header and lookup (the records
// tik_inmemory filled) as its two blocks, put in place together as
// tik_write_DIB_to_file puts its pair: an earlier pair at root is kept
// whole when the new one cannot be. header must describe the in-memory
// image (its size and bytes per pixel). 1 OK; 0 when there is no in-memory
// image or no record, the header does not match it, or the pair cannot be
// written or put in place (with its alert).
int tik_write_inmemory(const char* root, IMG_INFO* header, IMGINTINFO* lookup);

// tik_device_acquire: acquires from the TWAIN source into root + ".tvx"
// and ".tvi" (app names the caller in the trace; interp_mode the new
// lookup's interpolation; colour the channel of a colour image, 0 to ask
// the user through the colour prompt; native 1 a native transfer, 0 a
// memory one). The source stays open. 1 when the image files were written;
// 0 when nothing was acquired, the user cancelled or writing failed, each
// failure with its alert (a failed transfer names the wrapper's reason).
int tik_device_acquire(const char* app, const char* source, const char* root, int interp_mode,
                       int colour, int native);
// tik_set_color_prompt: the question the window layer asks when a colour
// image comes without a colour choice (prompt(kind) gives 1..4, 0 for
// cancel; kind 2 names a TWAIN image). Without one the acquisition is
// cancelled. Returns the prompt in use before.
using TIK_COLOR_PROMPT = int (*)(int kind);
TIK_COLOR_PROMPT tik_set_color_prompt(TIK_COLOR_PROMPT prompt);
// tik_set_transfer: a test seam: tik_device_acquire takes its bitmap from
// transfer(source, native) instead of opening the TWAIN source and
// acquiring from it (null: the TWAIN source again). Returns the one in use
// before (null for the TWAIN source).
using TIK_TRANSFER = WIN_HGLOBAL (*)(const char* source, int native);
TIK_TRANSFER tik_set_transfer(TIK_TRANSFER transfer);
// tik_is_color_bitcount: 1 for 24, 30, 36, 42 and 48 bits per pixel.
int tik_is_color_bitcount(int bits);
