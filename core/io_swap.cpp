// io_swap.cpp - byte reversal and counted writes.

#include "core/io_swap.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <algorithm>
#include <cstring>

// Reverses values of 2, 4 or 8 bytes through one template, which leaves a null pointer alone, and
// measures writes by file position.
template <class T> static void reverse_bytes(T* value) {
    if (!value) return;
    unsigned char b[sizeof(T)];
    std::memcpy(b, value, sizeof b);
    // Bytes 01 02 03 04 become 04 03 02 01; a second call restores them.
    std::reverse(b, b + sizeof b);
    std::memcpy(value, b, sizeof b);
}

void io_swap_short(int16_t* value) {
    reverse_bytes(value);
}

void io_swap_long(int32_t* value) {
    reverse_bytes(value);
}

void io_swap_double(double* value) {
    reverse_bytes(value);
}

long io_write_count(ND_FILE* file, const void* block, long count) {
    long long before = ndcore_file_tell(file);
    ndcore_file_write_block(file, block, count);
    long long after = ndcore_file_tell(file);
    // Without both positions the difference means nothing, so -1 comes back even if bytes were
    // written.
    if (before < 0 || after < 0) return -1;
    return (long)(after - before);
}

int make_backup(ND_FILE*) {
    return 0;
}

void delete_backup(ND_FILE*) {}
