// win_global.h - movable global memory blocks, as the Windows kernel gives
// them to device-independent bitmaps: a handle to a zero-filled block of
// bytes that knows its size and can grow, reached through lock and unlock.
// A plain byte block stands behind each handle; locking only gives its
// address (blocks never move while the handle is held elsewhere, and a
// grown block keeps its handle).
#pragma once

#include <cstddef>

struct WinGlobal;
using WIN_HGLOBAL = WinGlobal*;

// win_global_alloc: a new zero-filled block of size bytes (size 0 gives an
// empty block), or null when memory runs out.
WIN_HGLOBAL win_global_alloc(size_t size);
// win_global_realloc: resizes the block, keeping its first bytes and
// zero-filling what it gains; the handle stays the same. The handle, or
// null when memory runs out (the block is then as it was).
WIN_HGLOBAL win_global_realloc(WIN_HGLOBAL block, size_t size);
// win_global_size: the block's size in bytes (0 for null).
size_t win_global_size(WIN_HGLOBAL block);
// win_global_lock: the block's bytes, or null for a null handle or an empty
// block. win_global_unlock ends a lock (nothing to do).
void* win_global_lock(WIN_HGLOBAL block);
void win_global_unlock(WIN_HGLOBAL block);
// win_global_free: frees the block; null is ignored.
void win_global_free(WIN_HGLOBAL block);
