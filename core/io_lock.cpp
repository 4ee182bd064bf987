// io_lock.cpp - lock files of open images.

#include "core/io_lock.h"

#include "core/io_del.h"
#include "core/io_name.h"
#include "core/kx_dbg.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"

#include <cstring>
#include <vector>

// Marks an image as open through a file beside it named after its root. Locking, unlocking and
// testing all take the name from lock_path, so they agree on the file. The flag affects
// io_is_locked alone: locks are still made and deleted while it is set.
static int s_ignore_locks = 0;

// lock_path: root of path + ".lck" into out; false when it cannot be named.
static bool lock_path(const char* path, std::vector<char>& out) {
    // The eight spare bytes hold ".lck" and the terminator, since the root is never longer than
    // path.
    out.assign((path ? std::strlen(path) : 0) + 8, 0);
    std::vector<char> root(out.size());
    return path && io_pathname_root(root.data(), root.size(), path) &&
           io_lock_name(out.data(), out.size(), root.data());
}

int io_lock_files(const char* path) {
    std::vector<char> lock;
    if (!lock_path(path, lock)) return -1;
    ND_FILE* f = FILE_New(lock.data());
    if (!f) {
        kx_dbg("io_lock_files", "file");
        return -1;
    }
    int ok = FILE_TryOpen(f, ND_WRITE, ND_BINARY);
    ndcore_file_free(f);
    SLOG("io_lock_files", SLOG_DETAIL4, "<%s> %d", lock.data(), ok);
    return ok ? 0 : -1;
}

int io_unlock_files(const char* path) {
    std::vector<char> lock;
    if (!lock_path(path, lock)) return 0;
    io_delete(lock.data());
    // The path is tested again instead of using io_delete's result, which is -1 for a lock that
    // was never there.
    return ndcore_path_exists(lock.data()) ? -1 : 0;
}

int io_is_locked(const char* path) {
    if (s_ignore_locks) return 0;
    std::vector<char> lock;
    return lock_path(path, lock) && ndcore_path_exists(lock.data());
}

void io_ignore_locks(int flag) {
    s_ignore_locks = flag;
}
