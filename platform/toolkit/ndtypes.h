// ndtypes.h - the shared types of the toolkit layer: widget handles, the
// callback protocol, message numbers, points, rectangles and colours.
//
// Every window and control is an ND_WIDGET with one callback. The toolkit
// calls it with (widget, message number); a callback handles what it needs
// and passes every message it does not keep back to its class's default
// handler (ndvgm_window_default, ndtkit_button_default, ...). A message not
// passed on suppresses the toolkit's default action: a close request (171)
// kept back keeps the window open, a key kept back is not typed.
//
// Coordinates are 32-bit everywhere, so zoomed images far beyond 32,767
// window pixels still land in the right place.
//
// Handles. The program knows every object of the toolkit (windows and
// controls, drawing ports, menu bars, fonts, fills, images, pixmaps, print
// documents and jobs, alerts) only by its handle: a one-word value of a
// pointer type whose structure is never defined. Callers keep handles in
// their records, compare them with null and with each other (an object's
// handle is the same value for its whole life) and pass them back; they
// never look behind them. A handle is not an address: it names a slot of
// the toolkit's table for its kind together with the slot's generation.
// Once its object is gone (the window destroyed, the object freed), the
// handle and every copy of it are stale for good: no later object ever gets
// the same value, wherever its memory lands. Every operation treats a
// stale handle exactly as it treats null: nothing is done and the
// operation gives its documented failure result (0, -1, null, an empty
// text), or, where null has a meaning of its own (the default font, a plain
// information alert), it gets that. A stale handle is never followed to
// another object. Handles belong to the GUI thread.
#pragma once

#include <cstdint>

struct NdWidgetRef; // never defined: ND_WIDGET values are handles
using ND_WIDGET = NdWidgetRef*;

// A callback returns what its default handler returned, or its own result.
using ND_CALLBACK = int (*)(ND_WIDGET widget, int message);

// Message numbers (NDMSG).
enum {
    NDMSG_CREATE = 0,
    NDMSG_DESTROY = 1,
    NDMSG_ENTER = 101,
    NDMSG_MOVE = 102,  // on push and tool buttons: the pointer is over the button
    NDMSG_LEAVE = 103, // on push and tool buttons: the pointer left the button
    NDMSG_PRESS = 104,
    NDMSG_KEY = 106,
    NDMSG_TEXT_CHANGED = 108,
    NDMSG_PAINT = 109,
    NDMSG_RESIZED = 111,
    NDMSG_FOCUS_LOST = 115,
    NDMSG_ACTIVATE = 150,
    NDMSG_MENU_MEASURE = 153,  // owner-drawn menu items, 153..157: measure one item
    NDMSG_MENU_DRAW = 154,     // paint one item
    NDMSG_MENU_CHOSEN = 155,   // the item was chosen: show it briefly
    NDMSG_MENU_HILITE = 156,   // the item under the pointer: mark it
    NDMSG_MENU_UNHILITE = 157, // the mark goes (see ndtkit_option_menu)
    NDMSG_MENU_OPEN = 158,
    NDMSG_CLOSE = 171,
    NDMSG_OPTION = 172,
    NDMSG_OPTION_OPENING = 173, // an option menu's pop-up is about to open
    NDMSG_PAINTED = 175,
    NDMSG_MENUBAR = 194,
    NDMSG_VALIDATE = 210,
    NDMSG_CELL_TEXT = 212,
};

// Key codes (NDKEY) reported by ndvgm_event_key; a printable character is
// key 1 with the character from ndvgm_event_char.
enum {
    NDKEY_NONE = 0,
    NDKEY_CHAR = 1,
    NDKEY_ESCAPE = 3,
    NDKEY_DELETE = 4,
    NDKEY_BACKSPACE = 5,
    NDKEY_ENTER = 6,
    NDKEY_TAB = 7,
    NDKEY_INSERT = 11,
    NDKEY_HOME = 20,
    NDKEY_UP = 21,
    NDKEY_DOWN = 22,
    NDKEY_LEFT = 23,
    NDKEY_RIGHT = 24,
    NDKEY_PAGE_DOWN = 25,
    NDKEY_PAGE_UP = 26,
    NDKEY_END = 28,
    NDKEY_KP_DELETE = 30,
    NDKEY_KP_INSERT = 31,
    NDKEY_F1 = 40, // F1..F12 are 40..51
};

// Modifier bits of ndvgm_event_modifiers.
enum {
    NDMOD_BUTTON1 = 0x01,
    NDMOD_BUTTON2 = 0x02,
    NDMOD_BUTTON3 = 0x04,
    NDMOD_SHIFT = 0x08,
    NDMOD_CTRL = 0x10,
    NDMOD_ALT = 0x20,
};

struct ND_POINT {
    int32_t x, y;
};

struct ND_RECT {
    int32_t x, y, w, h;
};

// ND_COLOR: 0x00RRGGBB for a plain colour, or one of the two special values.
using ND_COLOR = uint32_t;
constexpr ND_COLOR ND_COLOR_NONE = 0xFF000000u; // no colour: nothing is drawn
constexpr ND_COLOR ND_COLOR_XOR = 0xFE000000u;  // inverts what lies below

// The other handle kinds (see Handles above); none of the structures is
// ever defined.
struct NdFontRef;
using ND_FONT = NdFontRef*;
struct NdFillRef;
using ND_FILL = NdFillRef*;
struct NdImageRef;
using ND_IMAGE = NdImageRef*;
struct NdPixmapRef;
using ND_PIXMAP = NdPixmapRef*;
struct NdMenuRef;
using ND_MENU = NdMenuRef*;
// ND_MENU_CALLBACK: the callback of a pull-down or submenu (158 before it
// opens); returns what the default handler returned, or its own result.
using ND_MENU_CALLBACK = int (*)(ND_MENU menu, int message);

// Line styles for ndvgm_port_set_line_style.
enum { ND_LINE_SOLID = 0, ND_LINE_DASHED = 1, ND_LINE_DOTTED = 2 };
