// plate_layout.h - the plate layout file: the plates of a colony image
// (centre, radius, name) kept as a small comma-separated text file so that
// one layout can be put on every image of the same rack.
//
// Layout (text, one record a line, written with LF, read with LF or CRLF):
//   line 1   the header PL_LAYOUT_HEADER (82 characters)
//   line 2.. "%d, %d, %d, %d, %d, " then the name between double quotes:
//            number of plates, plate number, centre x, centre y, radius
//            (pixels), name
// A reader takes the five numbers only when each is a whole number within
// 32 bits, the radius in 1..32,767 and the centre in 0..32,767; any other
// line starting with a digit is skipped and traced, never filled from an
// earlier line. Lines that do not start with a digit (the header, blank
// lines) are skipped quietly. Count and number are not used: the caller
// numbers the plates again by its sort.
#pragma once

#include <vector>

// the header line, without its line end
#define PL_LAYOUT_HEADER                                                                           \
    "\"Number of Plates\", \"Plate Number\", \"Center X\", \"Center Y\", \"Radius\", \"Plate "     \
    "Name\""

enum {
    PL_NAME_SIZE = 22,    // a plate name: at most 21 characters and the NUL
    PL_COORD_MAX = 32767, // the largest centre coordinate and radius taken
};

struct PL_PLATE {
    int x, y;                // centre, pixels, 0..32,767
    int radius;              // pixels, 1..32,767
    char name[PL_NAME_SIZE]; // NUL-ended, may be empty
};

// Results of pl_layout_parse_line.
enum {
    PL_LINE_BAD = -1,    // starts with a digit but is no plate (traced)
    PL_LINE_SKIPPED = 0, // blank, header or any line not starting with a digit
    PL_LINE_PLATE = 1,   // *plate filled
};

// pl_layout_parse_line: one line (NUL-ended, its line end allowed) of a
// layout file. The name is the token after the fifth comma, ended by the
// first blank and bounded: a token longer than 2 characters loses a final
// double quote and a first one; a token of 1 or 2 characters, or none, gives
// an empty name; the name is cut to 21 characters. Null arguments give
// PL_LINE_SKIPPED.
int pl_layout_parse_line(const char* line, PL_PLATE* plate);

// PL_READ: what a read found besides its plates, so that a caller can
// tell a file cut short or damaged from a whole one.
struct PL_READ {
    int stated; // the largest number of plates a record line states (0: none)
    int bad;    // lines starting with a digit that gave no plate
};

// pl_layout_read: the plates of the layout file at path in file order,
// appended to *plates, and (when read is given) what else the read found.
// 1 when the file was read (the file is closed on every path), 0 when it
// cannot be opened (*plates as it was).
int pl_layout_read(const char* path, std::vector<PL_PLATE>* plates, PL_READ* read = nullptr);

// pl_layout_write: writes the header and the n plates numbered 1..n (count
// n on every line) to a new temporary file beside path and renames it over
// path once written and closed. 1 when path holds the new layout; 0 when a
// write, the close or the rename failed: path is then as it was and the
// temporary file is gone. Names are written up to their NUL, at most 21
// characters.
int pl_layout_write(const char* path, const PL_PLATE* plates, int n);
