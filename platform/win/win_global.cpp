// win_global.cpp - movable global memory blocks (see win_global.h), over the
// toolkit's large-block allocator.

#include "platform/win/win_global.h"

#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <new>

// Keeps each block behind a small heap record whose pointer is the handle, so a resize can swap
// the bytes while the handle stays valid. An address from lock therefore lasts only until the next
// successful resize or the free.
struct WinGlobal {
    size_t size = 0;
    unsigned char* bytes = nullptr; // ndcore_huge_alloc, zero-filled
};

WIN_HGLOBAL win_global_alloc(size_t size) {
    auto* g = new (std::nothrow) WinGlobal;
    if (!g) return nullptr;
    if (size) {
        g->bytes = (unsigned char*)ndcore_huge_alloc((long long)size);
        if (!g->bytes) {
            delete g;
            return nullptr;
        }
    }
    g->size = size;
    return g;
}

WIN_HGLOBAL win_global_realloc(WIN_HGLOBAL g, size_t size) {
    if (!g) return nullptr;
    unsigned char* bytes = nullptr;
    if (size) {
        bytes = (unsigned char*)ndcore_huge_alloc((long long)size);
        // Nothing in g has changed yet, so the caller still owns the old block.
        if (!bytes) return nullptr;
        // Growing 40 bytes to 100 copies 40; shrinking 100 to 40 also copies 40.
        std::memcpy(bytes, g->bytes, size < g->size ? size : g->size);
    }
    ndcore_huge_free(g->bytes);
    g->bytes = bytes;
    g->size = size;
    return g;
}

size_t win_global_size(WIN_HGLOBAL g) {
    return g ? g->size : 0;
}

void* win_global_lock(WIN_HGLOBAL g) {
    return g ? g->bytes : nullptr;
}

void win_global_unlock(WIN_HGLOBAL) {}

void win_global_free(WIN_HGLOBAL g) {
    if (!g) return;
    ndcore_huge_free(g->bytes);
    delete g;
}
