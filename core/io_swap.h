// io_swap.h - byte order and counted writes for the readers and writers of
// the image and analysis files: the big-endian ("MM") readers reverse each
// value as they read it.
#pragma once

#include <cstdint>

struct ND_FILE;

// io_swap_short, io_swap_long, io_swap_double: reverse the 2, 4 or 8
// bytes of the value in place.
void io_swap_short(int16_t* value);
void io_swap_long(int32_t* value);
void io_swap_double(double* value);

// io_write_count: writes count bytes of block to file; returns the bytes
// written, measured as the file position after less the position before.
long io_write_count(ND_FILE* file, const void* block, long count);

// make_backup, delete_backup: hooks around rewriting an analysis file;
// nothing is backed up. make_backup returns 0.
int make_backup(ND_FILE* file);
void delete_backup(ND_FILE* file);
