// reader_cancel.cpp - the scanner library's test device reads its frames on
// a thread of its own and ends a transfer by cancelling that thread
// asynchronously. Cancelled while it allocates or frees (at its start and at
// its end), the thread dies holding the allocator's lock and the next
// allocation of the test process waits for ever: a hang of about one test
// run in fifteen on a busy machine, never a fault of ours. Linked into the
// test programs that scan, this pthread_cancel lets the thread reach a
// blocking call (its pipe write, a read, a sleep) or end before it is
// cancelled; a thread still elsewhere after two seconds is cancelled anyway.

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The kernel's thread id of a thread of this process: glibc's thread CPU
// clock id holds it (the clock of thread t is (~t << 3) | 6).
long thread_id(pthread_t thread) {
    clockid_t clock = 0;
    if (pthread_getcpuclockid(thread, &clock) != 0) return -1;
    return ~(static_cast<long>(clock) >> 3);
}

// -1: the thread is gone; 1: it waits in a call where cancelling is safe;
// 0: it runs or waits elsewhere.
int cancel_is_safe(long tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/syscall", tid);
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    long call = -1;
    int n = std::fscanf(f, "%ld", &call);
    std::fclose(f);
    if (n != 1) return 0; // "running"
    // x86-64: read, write, poll, select, nanosleep, clock_nanosleep
    switch (call) {
    case 0:
    case 1:
    case 7:
    case 23:
    case 35:
    case 230:
        return 1;
    default:
        return 0;
    }
}

} // namespace

extern "C" int pthread_cancel(pthread_t thread) {
    using CANCEL = int (*)(pthread_t);
    static CANCEL real = reinterpret_cast<CANCEL>(dlsym(RTLD_NEXT, "pthread_cancel"));
    long tid = thread_id(thread);
    for (int i = 0; tid > 0 && i < 400; i++) {
        if (cancel_is_safe(tid) != 0) break;
        timespec pause{0, 5'000'000};
        nanosleep(&pause, nullptr);
    }
    return real ? real(thread) : 0;
}
