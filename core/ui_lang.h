// ui_lang.h - the built-in texts of the strip-assay windows and reports, in
// English and Spanish, chosen by the ini entry GUILanguage. Texts are UTF-8;
// texts with %s or %d are formats that the caller fills afterwards.
#pragma once

#include <cstddef>

// LANGUAGE: the current language.
enum LANGUAGE {
    LANG_UNKNOWN = -1, // an unknown GUILanguage word: callers' own texts stay
    LANG_ENGLISH = 0,  // at start
    LANG_SPANISH = 1,
};

// UI_LANG_ID: the built-in texts 0..47.
enum UI_LANG_ID : int {
    UI_LANG_OK = 0,
    UI_LANG_CANCEL = 1,
    UI_LANG_MORE_INFO = 2,
    UI_LANG_TESK = 3,
    UI_LANG_NEXT = 4,
    UI_LANG_PREVIOUS = 5,
    UI_LANG_REPORT = 6,
    UI_LANG_PRINT = 7,
    UI_LANG_PRINT_IMAGE = 8,
    UI_LANG_SAVE_AS = 9,
    UI_LANG_CLOSE = 10,
    UI_LANG_CLOSE_ALL = 11,
    UI_LANG_DONE = 12,
    UI_LANG_NO_LAYOUT_ENTRY = 13,
    UI_LANG_SELECT_ALTERNATE = 14,
    UI_LANG_LAYOUT_INFO = 15,
    UI_LANG_LAYOUT = 16,
    UI_LANG_ASSAY = 17,
    UI_LANG_PART_NUMBER = 18,
    UI_LANG_NUM_CONTROLS = 19,
    UI_LANG_NUM_ANTIGENS = 20,
    UI_LANG_NUM_ALIASES = 21,
    UI_LANG_ALIASES = 22,
    UI_LANG_SELECT_LAYOUT = 23,
    UI_LANG_NO_STRIPS = 24,
    UI_LANG_ASSIGN_GRID = 25,
    UI_LANG_DRAW_POSITIVE = 26,
    UI_LANG_SELECT_BLOT = 27,
    UI_LANG_DRAW_REAKTIONS = 28,
    UI_LANG_DRAW_FIRST = 29,
    UI_LANG_MANUFACTURER = 30,
    UI_LANG_ANTIGEN = 31,
    UI_LANG_TESK_CANCELED = 32,
    UI_LANG_PATIENT = 33,
    UI_LANG_UNKNOWN_PATIENT = 34,
    UI_LANG_NO_RECTANGLES = 35,
    UI_LANG_STRIPS_NEWER = 36,
    UI_LANG_STRIPS_OLDER = 37,
    UI_LANG_STRIPS_NEWER_OLDER = 38,
    UI_LANG_CONTINUE_FILE = 39,
    UI_LANG_NO_POSITIVE = 40,
    UI_LANG_NO_IGG = 41,
    UI_LANG_NO_REAKTIONS = 42,
    UI_LANG_NO_CUTOFF = 43,
    UI_LANG_NO_CONJUGATE = 44,
    UI_LANG_MISSING_BANDS = 45,
    UI_LANG_REPORT_WITH_IMAGE = 46,
    UI_LANG_REPEAT = 47,
    UI_LANG_COUNT = 48,
};

// UI_LANG_TEXT_SIZE: the buffer every caller gives ui_lang_string and
// ui_lang_continue: the longest built-in text in UTF-8 with its terminator
// (Spanish text 38).
constexpr size_t UI_LANG_TEXT_SIZE = 179;

// ui_lang_init: reads GUILanguage; only when the writeable ini holds it,
// "english" gives English, "spanish" Spanish (without case), any other word
// LANG_UNKNOWN. Without the entry the language stays English.
void ui_lang_init();
// ui_lang_is_english: 1 when the language is English.
int ui_lang_is_english();
// ui_lang_get: the current LANGUAGE.
int ui_lang_get();

// ui_lang_string: text n of the current language into out (size bytes);
// the caller's text when the language is unknown or n is not 0..47. Copies
// are cut to size (never splitting a character). Returns out.
char* ui_lang_string(int n, const char* text, char* out, size_t size);

// ui_lang_continue: the message of a strip that failed its control check:
// the check's text for code ('(' Positive dot, ')' IgG band, '*' Reaktions
// band, '+' Cutoff band, ',' Conjugate and/or Serum control; another code
// keeps the caller's text) followed by "Advancing to next strip." when
// advancing, else "Cannot continue." (in Spanish when chosen). With an
// unknown language, the caller's text alone. Cut to size. Returns out.
char* ui_lang_continue(int code, const char* text, char* out, size_t size, int advancing);
