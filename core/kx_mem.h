// kx_mem.h - the memory wrappers: all memory of the system comes from here,
// zero-filled, so records are used as empty right after allocation. A
// failed allocation is reported once by the out-of-memory handler and
// gives null; callers test for null and report their own failure.
#pragma once

// kx_alloc_msg: a zero-filled block of size bytes, or null (reported by
// kx_alloc_err). Freed with kx_free.
void* kx_alloc_msg(long size);
// kx_free: frees a block of kx_alloc_msg; null is ignored.
void kx_free(void* block);
// kx_huge_alloc_msg: a zero-filled large block (pixel buffers and other
// large arrays), or null. Freed with kx_huge_free_msg.
void* kx_huge_alloc_msg(long long size);
// kx_huge_free_msg: frees a block of kx_huge_alloc_msg; null is ignored.
void kx_huge_free_msg(void* block);
// kx_freelist_msg: frees each of the count texts with kx_free, then the
// array; a null array is ignored.
void kx_freelist_msg(char** list, int count);

// kx_alloc_err: the out-of-memory handler the wrappers install around each
// allocation. Shows the text of fail code in an information box (0 no
// memory, 1 invalid size, 2 null block, 3 and 4 overwritten memory, 5 block
// freed twice, other codes by number); while alerts are suppressed the text
// goes to the out-log instead. Returns 0: the allocation gives null.
int kx_alloc_err(int failCode);
