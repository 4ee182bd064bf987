// io_strb.cpp - the chained string buffer of the LZW decoder (see
// io_strb.h). Blocks come from the memory wrappers, which report a failed
// allocation themselves.

#include "imagefiles/io_strb.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

IO_STRB_CHAIN io_strb_chain = {nullptr, nullptr};

IO_STRB_BLOCK* io_strb_new_block() {
    auto* b = (IO_STRB_BLOCK*)kx_alloc_msg((long)sizeof(IO_STRB_BLOCK));
    if (!b) SLOG("io_strb_new_block", SLOG_ERROR, "alloc %zu fails", sizeof(IO_STRB_BLOCK));
    return b;
}

uint8_t* io_strb_next_block(size_t n) {
    IO_STRB_BLOCK*& s_head = io_strb_chain.head;
    IO_STRB_BLOCK*& s_current = io_strb_chain.current;
    if (n < 1 || n > IO_STRB_DATA) {
        SLOG("io_strb_alloc", SLOG_ERROR, "can't alloc %zu", n);
        return nullptr;
    }
    if (!s_current || s_current->fill + n > IO_STRB_DATA) {
        // the next block of the chain when an emptied chain has one
        IO_STRB_BLOCK* b = s_current ? s_current->next : s_head;
        if (b) {
            b->fill = 0;
        } else {
            b = io_strb_new_block();
            if (!b) return nullptr;
            if (s_current)
                s_current->next = b;
            else
                s_head = b;
        }
        s_current = b;
    }
    uint8_t* p = s_current->data + s_current->fill;
    s_current->fill += n;
    return p;
}

void io_strb_empty() {
    if (io_strb_chain.head) io_strb_chain.head->fill = 0;
    io_strb_chain.current = io_strb_chain.head;
}

void io_strb_free_all() {
    for (IO_STRB_BLOCK* b = io_strb_chain.head; b;) {
        IO_STRB_BLOCK* next = b->next;
        kx_free(b);
        b = next;
    }
    io_strb_chain.head = io_strb_chain.current = nullptr;
}
