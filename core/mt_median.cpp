// mt_median.cpp - medians and running medians.
//
// The filters are on the hot path of profile smoothing. Rather than sort
// every window afresh, they keep the current window sorted and, stepping
// one position, take the value that leaves out and put the one that enters
// in (a binary search and a short move each), so a step costs O(window)
// small moves instead of a sort. Medians of up to 100 values use a buffer
// on the stack; larger ones allocate through the memory wrappers.

#include "core/mt_median.h"

#include "core/kx_mem.h"
#include "core/sl_code.h"

#include <algorithm>
#include <cstring>

namespace {

const long LOCAL_VALUES = 100;

template <class T> T median_of(long n, const T* values) {
    if (n <= 0 || !values) return 0;
    T local[LOCAL_VALUES];
    T* work = local;
    if (n > LOCAL_VALUES) {
        work = (T*)kx_alloc_msg(n * (long)sizeof(T));
        if (!work) return 0;
    }
    std::memcpy(work, values, (size_t)n * sizeof(T));
    std::nth_element(work, work + n / 2, work + n);
    T m = work[n / 2];
    if (work != local) kx_free(work);
    return m;
}

template <class T> int med_filter(long window, long length, T* line, int fill) {
    if (!line || length <= 0 || window < 1 || window >= length) return 0;
    long h = window / 2, end = length - h;
    // one block: the original line, then the sorted window
    T* copy = (T*)kx_alloc_msg((length + window) * (long)sizeof(T));
    if (!copy) return 0;
    T* sorted = copy + length;
    std::memcpy(copy, line, (size_t)length * sizeof(T));
    std::memcpy(sorted, copy, (size_t)window * sizeof(T));
    std::sort(sorted, sorted + window);
    for (long i = h; i < end; i++) {
        line[i] = sorted[window / 2];
        if (i + 1 >= end) break;
        // slide: the value at i - h leaves, the one at i - h + window enters
        T out = copy[i - h], in = copy[i - h + window];
        if (out == in) continue;
        T* at = std::lower_bound(sorted, sorted + window, out);
        if (in > out) {
            T* to = std::lower_bound(at + 1, sorted + window, in);
            std::memmove(at, at + 1, (size_t)(to - at - 1) * sizeof(T));
            *(to - 1) = in;
        } else {
            T* to = std::upper_bound(sorted, at, in);
            std::memmove(to + 1, to, (size_t)(at - to) * sizeof(T));
            *to = in;
        }
    }
    if (fill) {
        for (long i = 0; i < h; i++)
            line[i] = line[h];
        for (long i = end; i < length; i++)
            line[i] = line[end - 1];
    }
    kx_free(copy);
    return 1;
}

} // namespace

unsigned char mt_median_bytes(long n, const unsigned char* bytes) {
    return median_of(n, bytes);
}

int mt_median_ints(long n, const int* ints) {
    return median_of(n, ints);
}

int mt_med_filter_bytes(long window, long length, unsigned char* line, int fill) {
    SLOG("mt_med_filter_bytes", SLOG_ENTRY, "window %ld length %ld fill %d", window, length, fill);
    int r = med_filter(window, length, line, fill);
    SLOG("mt_med_filter_bytes", SLOG_EXIT, "%d", r);
    return r;
}

int mt_med_filter_ints(long window, long count, int* values, int fill) {
    SLOG("mt_med_filter_ints", SLOG_ENTRY, "window %ld count %ld fill %d", window, count, fill);
    int r = med_filter(window, count, values, fill);
    SLOG("mt_med_filter_ints", SLOG_EXIT, "%d", r);
    return r;
}
