// win_file.cpp - file-system services over POSIX calls (see win_file.h).

#include "platform/win/win_file.h"

#include "platform/toolkit/ndcore.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const int WIN_ERR_EXISTS = EEXIST;
const int WIN_ERR_CROSS_DEV = EXDEV;
const int WIN_ERR_NOT_FOUND = ENOENT;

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
