// win_file.cpp - file-system services over POSIX calls (see win_file.h).

#include "platform/win/win_file.h"

#include "platform/toolkit/ndcore.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

const int WIN_ERR_EXISTS = EEXIST;
const int WIN_ERR_CROSS_DEV = EXDEV;
const int WIN_ERR_NOT_FOUND = ENOENT;
const int WIN_ERR_HELD = EWOULDBLOCK;

static int system_rename(const char* from, const char* to) {
    return std::rename(from, to);
}

static WIN_RENAME s_rename = system_rename;

int win_path_kind(const char* path) {
    struct stat st;
    if (!path || !*path || ::stat(path, &st) != 0) return WIN_PATH_NONE;
    if (S_ISREG(st.st_mode)) return WIN_PATH_FILE;
    if (S_ISDIR(st.st_mode)) return WIN_PATH_FOLDER;
    return WIN_PATH_OTHER;
}

int win_move_file(const char* from, const char* to) {
    return ndcore_file_replace(from, to, s_rename);
}

WIN_RENAME win_set_rename(WIN_RENAME rename_fn) {
    WIN_RENAME old = s_rename;
    s_rename = rename_fn ? rename_fn : system_rename;
    return old;
}

int win_make_dir(const char* path) {
    if (!path || !*path) return EINVAL;
    return ::mkdir(path, 0777) == 0 ? 0 : errno;
}

int win_create_new(const char* path) {
    if (!path || !*path) return EINVAL;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int win_delete_file(const char* path) {
    if (!path || !*path) return EINVAL;
    return ::unlink(path) == 0 ? 0 : errno;
}

int win_file_id(const char* path, std::string* id) {
    if (id) id->clear();
    if (!path || !*path || !id) return EINVAL;
    // the file's number is given to a new file once it is deleted: its
    // birth time, where the file system keeps one, tells the two apart
    struct statx st;
    if (::statx(AT_FDCWD, path, 0, STATX_INO | STATX_BTIME, &st) != 0) return errno;
    *id = std::to_string((unsigned long long)makedev(st.stx_dev_major, st.stx_dev_minor)) + ":" +
          std::to_string((unsigned long long)st.stx_ino);
    if (st.stx_mask & STATX_BTIME)
        *id += ":" + std::to_string((long long)st.stx_btime.tv_sec) + "." +
               std::to_string((unsigned)st.stx_btime.tv_nsec);
    return 0;
}

int win_hold_file(const char* path, int create) {
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    // a folder that can only be read: the file can still be held
    if (fd < 0 && !create && (errno == EROFS || errno == EACCES))
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int win_hold_is(int hold, const char* path) {
    struct stat held, named;
    if (hold < 0 || !path || ::fstat(hold, &held) != 0 || ::stat(path, &named) != 0) return 0;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino ? 1 : 0;
}

int win_hold_write(int hold, const std::string& bytes) {
    if (hold < 0) return EINVAL;
    if (::ftruncate(hold, 0) != 0 || ::lseek(hold, 0, SEEK_SET) != 0) return errno;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(hold, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += (size_t)n;
    }
    return 0;
}

int win_hold_read(int hold, std::string* bytes, size_t limit) {
    if (hold < 0 || !bytes) return EINVAL;
    bytes->clear();
    if (::lseek(hold, 0, SEEK_SET) != 0) return errno;
    char block[512];
    while (bytes->size() < limit) {
        const size_t want =
            limit - bytes->size() < sizeof block ? limit - bytes->size() : sizeof block;
        const ssize_t n = ::read(hold, block, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        bytes->append(block, (size_t)n);
    }
    return 0;
}

void win_hold_release(int hold) {
    if (hold < 0) return;
    ::flock(hold, LOCK_UN);
    ::close(hold);
}

int win_hold_shared(const char* path, int create) {
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0 && !create && (errno == EROFS || errno == EACCES))
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

int win_hold_share(int hold) {
    if (hold < 0) return EINVAL;
    return ::flock(hold, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
}

int win_list_dir(const char* folder, std::vector<std::string>& names) {
    names.clear();
    if (!folder || !*folder) return EINVAL;
    DIR* d = ::opendir(folder);
    if (!d) return errno;
    errno = 0;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(std::move(n));
        errno = 0;
    }
    int err = errno;
    ::closedir(d);
    if (err) names.clear();
    return err;
}
