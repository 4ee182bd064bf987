// io_dib.h - device-independent bitmaps (DIBs): the bitmap utilities that
// the BMP import and the acquisition code share: reading and writing .bmp
// files, making DIBs, rotating, clipping, taking grey pixels out and making
// display and grey copies.
//
// A DIB is a global memory block (win_global.h) holding, in Windows
// layout (little-endian): a 40-byte BITMAPINFOHEADER, the colour table
// (biClrUsed 4-byte entries: blue, green, red, 0) and the pixel rows, each
// padded to a multiple of 4 bytes: ((bits x width + 31) / 32) x 4 bytes.
// Rows are stored bottom-up when biHeight is positive and top-down when it
// is negative. The utilities handle 8-bit grey DIBs (palette index = grey
// value) and 16-bit grey DIBs (little-endian words); 24-bit (blue, green,
// red bytes) and 48-bit (three words in that order) colour DIBs only as
// input of the grey conversion.
//
// A .bmp file is a 14-byte BITMAPFILEHEADER ("BM", file size, two zero
// words, offset of the pixels) and the DIB; read with a 12-byte core
// header (its RGBTRIPLE table spread into 4-byte entries), a 40-byte header
// or, uncompressed, a 108- or 124-byte header read by its first 40 bytes;
// written with a 40-byte header and bottom-up rows. Every size is computed
// from width, height and bit count and checked against the file.
//
// Functions taking a name use it only to label their trace lines.
#pragma once

#include "platform/win/win_global.h"

#include <cstddef>
#include <cstdint>

struct ND_FILE;

// HDIB: a DIB's global memory block.
using HDIB = WIN_HGLOBAL;

// BITMAPINFOHEADER: the 40-byte header, decoded.
struct BITMAPINFOHEADER {
    uint32_t biSize;         // 40 in a DIB (12 for a core header as read)
    int32_t biWidth;         // pixels per row
    int32_t biHeight;        // rows; negative for top-down rows
    uint16_t biPlanes;       // 1
    uint16_t biBitCount;     // bits per pixel
    uint32_t biCompression;  // 0: none (the only kind read)
    uint32_t biSizeImage;    // bytes of the padded rows
    int32_t biXPelsPerMeter; // horizontal resolution, pixels per metre
    int32_t biYPelsPerMeter; // vertical resolution
    uint32_t biClrUsed;      // entries of the colour table
    uint32_t biClrImportant;
};

enum { DIB_HEADER_SIZE = 40, DIB_CORE_HEADER_SIZE = 12, DIB_FILE_HEADER_SIZE = 14 };

// OPEN_DIB_RESULT: the results of OpenDIBFile.
enum {
    DIB_OPENED = 0,
    DIB_NO_FILE = -1,    // the file cannot be opened
    DIB_BAD_HEADER = -2, // no header of a kind read, or sizes it cannot hold
    DIB_COMPRESSED = -3, // a compressed bitmap
    DIB_NO_ROOM = -4,    // no memory, or the file holds fewer pixels than it says
};

// dib_get_header / dib_put_header: the header at the start of a block of
// bytes in Windows layout, decoded and encoded.
void dib_get_header(const uint8_t* bytes, BITMAPINFOHEADER* h);
void dib_put_header(uint8_t* bytes, const BITMAPINFOHEADER* h);
// dib_row_bytes: bytes of one padded row of width pixels of bits bits.
size_t dib_row_bytes(int32_t width, int bits);

// DibNumColors: the colours of the header's table: a core header by its bit
// count; an info header biClrUsed when not 0, else 1 -> 2, 4 -> 16, 8 ->
// 256, any other count 0.
int DibNumColors(const BITMAPINFOHEADER* h);
// PaletteSize: bytes of the table: colours x 3 for a core header, x 4
// otherwise.
int PaletteSize(const BITMAPINFOHEADER* h);
// DibInfo: the DIB's header into *out, with a zero biSizeImage and biClrUsed
// filled in. 1, or 0 for a null handle or a block too small for a header.
int DibInfo(HDIB dib, BITMAPINFOHEADER* out);

// MakeDIB: a new bottom-up DIB (top-down for negative rows) of |rows| x cols
// pixels of bits 8, 16 or 24, zero-filled; 8-bit DIBs get a grey palette.
// Null for other bit counts, sizes of 0, or no memory.
HDIB MakeDIB(const char* name, int rows, int cols, int bits);
// GetPixelsFromDIB: the pixels of an 8- or 16-bit DIB into out as top-down
// rows of biWidth x 1 or 2 bytes without padding. 1, or 0 for other DIBs.
int GetPixelsFromDIB(HDIB dib, const char* name, void* out);
// MakeGrayScaleDibFromColor: a grey DIB of a 24- or 48-bit one, of the
// same size and row order, 8-bit from 24 and 16-bit from 48: each pixel the
// stored component colour - 1 (1 blue, 2 green, 3 red), or for colour 4
// (5 x first + 2 x second + third) / 8. Null for other inputs or no memory.
HDIB MakeGrayScaleDibFromColor(HDIB dib, const char* name, int colour);
// MakeDisplayDib: a 16-bit DIB as an 8-bit one of its high bytes (same size
// and row order); any other DIB as a copy of its block. Null on failure.
HDIB MakeDisplayDib(HDIB dib, const char* name);
// MakeRotatedDib: an 8- or 16-bit DIB rotated by 90 degrees, counter-
// clockwise when bLeftNotRight is 1, clockwise when 0 (new width = old
// height), bottom-up. Null for other DIBs or no memory.
HDIB MakeRotatedDib(HDIB dib, int bLeftNotRight);
// ClipDib: a new 8- or 16-bit DIB of rows iStartH..iHgt - 1 and columns
// iStartW..iWid - 1 of dib; with bTopDown 0 rows count from the top of the
// image, otherwise they count storage rows (and the result keeps that
// order). Rows and columns beyond the image stay 0. Null for an empty box,
// other DIBs or no memory.
HDIB ClipDib(HDIB dib, const char* name, int bTopDown, int iStartH, int iStartW, int iHgt,
             int iWid);

// ReadDibBitmapInfo: reads, from the file's position, the optional file
// header, the bitmap header and the colour table into a new block (40-byte
// header with biSizeImage computed and biClrUsed the entries kept: biClrUsed
// when it lies in 1..2^bits, else 2^bits, for up to 8 bits; none above) and
// leaves the file at the pixels (the file header's offset when there is
// one). *error gets OPEN_DIB_RESULT. Null for a header of another size or
// sizes the file cannot hold.
HDIB ReadDibBitmapInfo(ND_FILE* file, int* error = nullptr);
// OpenDIBFile: the DIB of the .bmp file at path into *out. DIB_OPENED or an
// OPEN_DIB_RESULT (with *out null).
int OpenDIBFile(const char* path, HDIB* out);
// WriteDIBFromPixelArrayAndBI: writes a .bmp file at path (replacing one of
// that name only when it is whole) from bi, a header in Windows layout
// followed by its colour table, and the pixel rows bits in the header's row
// order; the file is always bottom-up. 1, or 0 when it cannot be written.
int WriteDIBFromPixelArrayAndBI(const char* path, const uint8_t* bi, const uint8_t* bits);
// WriteDIBFile: the DIB as a .bmp file at path. 1, or 0 for a null handle
// or a failed write.
int WriteDIBFile(const char* path, HDIB dib);
