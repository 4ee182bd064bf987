// eztw.h - the TWAIN wrapper: the operations the acquisition code uses to
// list image sources, open one, set it up and take a bitmap from it. The
// scanner library SANE serves every operation; this header names none of
// its types, so only platform/twain sees SANE.
//
// One source is open at a time. Every acquisition opens its source, sets
// what it needs, takes its bitmap and leaves the source open but idle, so
// that the next open (which closes it first) always succeeds.
//
// Bitmaps are device-independent bitmaps (imagefiles/io_dib.h's layout) in
// global memory blocks (platform/win/win_global.h): a 40-byte header, a
// grey palette for 8-bit grey, rows top-down (negative height), each padded
// to 4 bytes; grey 8-bit or 16-bit little-endian, colour 24 or 48 bits per
// pixel in blue, green, red order; pixels per metre from the resolution in
// force. The caller owns a bitmap and frees it with eztw_free_native.
//
// Values are in TWAIN's terms: sizes and positions in inches, resolution in
// dots per inch, pixel types 1 grey and 2 RGB. The wrapper shows nothing:
// a failure keeps its reason (eztw_last_error) for the caller's alert.
// GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"
#include "platform/win/win_global.h"

// Capabilities of the TWAIN standard the acquisition code asks about, with
// the standard's numbers.
enum EZTW_CAP {
    ICAP_BRIGHTNESS = 0x1101,
    ICAP_EXPOSURETIME = 0x1105, // seconds
    ICAP_LAMPSTATE = 0x110d,
    ICAP_LIGHTSOURCE = 0x110e,
    ICAP_PHYSICALWIDTH = 0x1111,  // inches
    ICAP_PHYSICALHEIGHT = 0x1112, // inches
    ICAP_LIGHTPATH = 0x111e,      // 0 reflective, 1 transmissive
};
// Item types of eztw_set_cap_one_value, with the standard's numbers.
enum { TWTY_UINT16 = 4, TWTY_BOOL = 6, TWTY_FIX32 = 7 };
// Pixel types.
enum { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };

// Longest source name copied, with its terminator.
enum { EZTW_NAME_SIZE = 260 };

// TWAIN_IsAvailable: non-zero when the scanner library started (it is
// started once, on the first call, and ended by eztw_shutdown).
int TWAIN_IsAvailable();
// eztw_shutdown: ends the scanner library's session: closes the open source
// and ends the library when it was started (1); nothing when it never was,
// or failed to start (0). The program calls it once its own work is done,
// before main returns (never from an exit handler, when the backends' own
// statics may be gone). A later question starts the library afresh.
int eztw_shutdown();

// eztw_get_source_list: takes a snapshot of the sources the library sees
// now and starts walking it. Non-zero when the snapshot was taken (it may
// be empty); 0 when the library is not available or cannot list.
int eztw_get_source_list();
// eztw_get_next_source: copies the next source's name of the snapshot into
// name (EZTW_NAME_SIZE bytes). Non-zero while a name is copied, 0 at the
// end. A name that does not fit is left out (traced).
int eztw_get_next_source(char* name);

// eztw_open_source: opens the source of that name, closing the one open.
// Non-zero when opened; 0 with the reason kept.
int eztw_open_source(const char* name);
// eztw_close_source: closes the open source; nothing when none is open.
void eztw_close_source();
// eztw_source_open: the name of the open source, or null.
const char* eztw_source_open();

// Kept only: the source never shows a dialog of its own, the title and the
// transfer mechanism change nothing.
void eztw_set_hide_ui(int hide);
void eztw_set_app_title(const char* title);
void eztw_set_xfer_mech(int mechanism);

// eztw_reset_image_layout: the scan area the source had when it was opened.
void eztw_reset_image_layout();
// eztw_get_image_layout / eztw_set_image_layout: the scan area's corners in
// inches (a missing corner reads 0). The source may round what it is given:
// the getter gives what is in force. Set: non-zero when every corner was
// taken.
void eztw_get_image_layout(double* left, double* top, double* right, double* bottom);
int eztw_set_image_layout(double left, double top, double right, double bottom);

// Pixel type (1 grey, 2 RGB; 0 for line art), bit depth per pixel (8 or 16
// grey, 24 or 48 RGB; 24 sets RGB at 8 bits a sample, 48 at 16) and the
// planar-chunky choice (always 0, chunky: frames sent plane by plane are
// interleaved). Setters: non-zero when the source now has what was asked;
// getters: what is in force.
int eztw_set_pixel_type(int type);
int eztw_get_pixel_type();
int eztw_set_bit_depth(int bits);
int eztw_get_bit_depth();
int eztw_set_planar_chunky(int planar);
int eztw_get_planar_chunky();
// eztw_set_pixel_flavor (0: 0 is black) and eztw_set_units (0: inches):
// non-zero for 0, the only ones served.
int eztw_set_pixel_flavor(int flavor);
int eztw_set_units(int units);
// eztw_set_resolution: dots per inch; -1.0 leaves the source's own.
// Non-zero when taken (or left).
int eztw_set_resolution(double dpi);
// eztw_set_brightness: in the source's brightness units. Non-zero when
// taken.
int eztw_set_brightness(double brightness);
// eztw_set_light_path: 0 reflective (the flatbed), 1 transmissive (a
// transparency unit). Non-zero when the source has it; 0 when it has no
// such unit. A source without a choice of light source has its one, taken
// as reflective.
int eztw_set_light_path(int transmissive);
// eztw_light_paths: the light paths the open source offers, as bits:
// EZTW_REFLECTIVE (a flatbed; also a source without a choice of light
// source) and EZTW_TRANSMISSIVE (a transparency unit). 0 when no source
// is open.
enum { EZTW_REFLECTIVE = 1, EZTW_TRANSMISSIVE = 2 };
int eztw_light_paths();

// eztw_get_cap_current: the capability's current value, or dflt when the
// source has no such setting. eztw_cap_is: non-zero when the current value
// equals value.
double eztw_get_cap_current(int cap, double dflt);
int eztw_cap_is(int cap, double value);
// eztw_set_cap_one_value / eztw_set_cap_fix32: sets a capability (the item
// type only says how value is meant). Non-zero OK; 0 when refused or not
// served. ICAP_EXPOSURETIME on a source without an exposure setting keeps
// the source's own exposure and gives 1; ICAP_LAMPSTATE 1 gives 1 (the
// lamp is lit for every scan).
int eztw_set_cap_one_value(int cap, int item_type, double value);
int eztw_set_cap_fix32(int cap, double value);

// eztw_acquire_native / TWAIN_AcquireMemory: one image from the open
// source (parent is the window the program keeps responsive meanwhile).
// type_mask: 0 any pixel type, else bit (1 << type) for each type taken
// (4: RGB only). The bitmap, or null with the reason kept.
WIN_HGLOBAL eztw_acquire_native(ND_WIDGET parent, unsigned type_mask);
WIN_HGLOBAL TWAIN_AcquireMemory(ND_WIDGET parent);

// eztw_dib_lock: the bitmap's header (its first byte), null for none.
// eztw_dib_unlock: ends a lock (nothing to do). eztw_free_native: frees
// the bitmap; null is ignored.
void* eztw_dib_lock(WIN_HGLOBAL dib);
void eztw_dib_unlock(WIN_HGLOBAL dib);
void eztw_free_native(WIN_HGLOBAL dib);

// eztw_last_error: the reason of the last failure of an open or a transfer,
// "source: what went wrong"; "" after a success and after a cancel at the
// device.
const char* eztw_last_error();
// eztw_refusal: the first setting the open source did not take as asked
// since it was opened or since eztw_clear_refusal, naming the scanner
// library's option, the value asked and why: 'SANE option "depth" = 16:
// the source keeps 8'; "" when every setting was taken. A resolution the
// source rounded counts, though its setter still succeeds.
const char* eztw_refusal();
void eztw_clear_refusal();

// eztw_set_idle_hook: called now and then during a transfer (at most every
// 50 ms between reads) so that windows can repaint; null for none. Returns
// the hook in use before. A transfer on another thread than the GUI thread
// (the camera's live view) must run without one.
using EZTW_IDLE_HOOK = void (*)();
EZTW_IDLE_HOOK eztw_set_idle_hook(EZTW_IDLE_HOOK hook);
// eztw_set_trace_hook: receives the wrapper's trace lines (names left out,
// settings a source lacks, failures); null for none.
void eztw_set_trace_hook(void (*hook)(const char* text));
