// win_file.cpp - file-system services over POSIX calls (see win_file.h).

#include "platform/win/win_file.h"

#include "platform/toolkit/ndcore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

const int WIN_ERR_EXISTS = EEXIST;
const int WIN_ERR_CROSS_DEV = EXDEV;
const int WIN_ERR_NOT_FOUND = ENOENT;
const int WIN_ERR_HELD = EWOULDBLOCK;
const int WIN_ERR_NO_LOCKS = ENOLCK;

static int system_rename(const char* from, const char* to) {
    return std::rename(from, to);
}

static WIN_RENAME s_rename = system_rename;
static int s_holds = WIN_HOLDS_LOCK;
static int s_ids = WIN_IDS_ASK;

namespace {

// (the kernel's identity of a mount that no later mount of its boot takes
// again; older headers do not name it)
constexpr unsigned int kMountIdUnique = 0x00004000U;

// fnv: the 64-bit FNV-1a hash of text, continued from h.
unsigned long long fnv(const std::string& text, unsigned long long h = 1469598103934665603ull) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// s_mounts: how often a test had the disks mounted again (win_ids_mount_again)
unsigned long long s_mounts = 0;

// Numbers by look-up (WIN_IDS_BY_NAME): the number of each path this
// "mount" has looked up. A path first looked up gets a number made from
// its path, so that after win_ids_mount_again a name gets back the number
// it had, and a file renamed onto a name the number of that name; a rename
// carries the file's number to its new name, as a mounted driver's node
// follows its file.
struct BY_NAME {
    std::map<std::string, unsigned long long> of;
    std::set<unsigned long long> used;
    unsigned long long next = 1ull << 32; // past every number made from a path
};
BY_NAME& by_name() {
    static BY_NAME numbers;
    return numbers;
}

std::string normal(const char* path) {
    std::error_code e;
    return std::filesystem::absolute(path, e).lexically_normal().string();
}

unsigned long long number_by_name(const char* path) {
    BY_NAME& b = by_name();
    const std::string key = normal(path);
    if (const auto at = b.of.find(key); at != b.of.end()) return at->second;
    unsigned long long n = 2 + fnv(key) % 1000000007ull;
    while (b.used.count(n))
        n = b.next++;
    b.used.insert(n);
    b.of[key] = n;
    return n;
}

void forget_by_name(const std::string& key) {
    BY_NAME& b = by_name();
    if (const auto at = b.of.find(key); at != b.of.end()) {
        b.used.erase(at->second);
        b.of.erase(at);
    }
}

// renamed_by_name: from's number now names to (the file to named before
// is gone).
void renamed_by_name(const char* from, const char* to) {
    if (s_ids != WIN_IDS_BY_NAME) return;
    const unsigned long long n = number_by_name(from);
    BY_NAME& b = by_name();
    forget_by_name(normal(to));
    b.of.erase(normal(from));
    b.of[normal(to)] = n;
}

// mount_token: what tells the mount the file st describes lies on from every
// other mount, the same for every file of one mount: the kernel's unique
// identity of the mount with the machine's boot (the kernel counts them
// anew at each boot); where the kernel gives none, this process's own (so
// that no other process takes a number it recorded for a number of the same
// mount). Digits only.
std::string mount_token(const struct statx& st) {
    const WIN_OWNER self = win_owner_self();
    std::string of = std::to_string(self.boot) + ":" + std::to_string(s_mounts) + ":";
    if (st.stx_mask & kMountIdUnique)
        of += "mount " + std::to_string((unsigned long long)st.stx_mnt_id);
    else
        of += "process " + std::to_string(self.pid) + ":" + std::to_string(self.start);
    return std::to_string(fnv(of));
}

// id_text: the identity win_file_id gives the file at path, which st
// describes.
std::string id_text(const char* path, const struct statx& st) {
    const bool by_lookup = s_ids == WIN_IDS_BY_NAME;
    const unsigned long long number = by_lookup ? number_by_name(path) : st.stx_ino;
    // the file's number is given to a new file once it is deleted: its
    // birth time, where the file system keeps one, tells the two apart
    const bool born = (st.stx_mask & STATX_BTIME) && !by_lookup;
    std::string id =
        std::to_string((unsigned long long)makedev(st.stx_dev_major, st.stx_dev_minor)) + ":" +
        std::to_string((unsigned long long)number);
    if (born)
        id += ":" + std::to_string((long long)st.stx_btime.tv_sec) + "." +
              std::to_string((unsigned)st.stx_btime.tv_nsec);
    // a number that names another file under another mount (or, with no
    // birth time, in a copy of the folder on another disk) is told from it
    // by the mount
    if (!born || !win_ids_last(path)) id += ":" + mount_token(st);
    return id;
}

// identity_of: statx of path (not following a link when nofollow) with
// what an identity needs and want besides; 0, or the error number.
int identity_of(const char* path, bool nofollow, unsigned int want, struct statx* st) {
    return ::statx(AT_FDCWD, path, nofollow ? AT_SYMLINK_NOFOLLOW : 0,
                   STATX_INO | STATX_BTIME | kMountIdUnique | want, st) == 0
               ? 0
               : errno;
}

} // namespace

int win_path_kind(const char* path) {
    struct stat st;
    if (!path || !*path || ::stat(path, &st) != 0) return WIN_PATH_NONE;
    if (S_ISREG(st.st_mode)) return WIN_PATH_FILE;
    if (S_ISDIR(st.st_mode)) return WIN_PATH_FOLDER;
    return WIN_PATH_OTHER;
}

int win_move_file(const char* from, const char* to) {
    const int err = ndcore_file_replace(from, to, s_rename);
    if (err == 0) renamed_by_name(from, to);
    return err;
}

int win_rename_file(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return EINVAL;
    errno = 0;
    if (s_rename(from, to) != 0) return errno ? errno : EIO;
    renamed_by_name(from, to);
    return 0;
}

int win_link_file(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return EINVAL;
    // (a driver that makes up its numbers makes none for a second name)
    if (s_ids == WIN_IDS_BY_NAME) return EPERM;
    return ::link(from, to) == 0 ? 0 : errno;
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
    if (::unlink(path) != 0) return errno;
    if (s_ids == WIN_IDS_BY_NAME) forget_by_name(normal(path));
    return 0;
}

int win_file_id(const char* path, std::string* id) {
    if (id) id->clear();
    if (!path || !*path || !id) return EINVAL;
    struct statx st;
    if (const int err = identity_of(path, false, 0, &st)) return err;
    *id = id_text(path, st);
    return 0;
}

// past_device: the part of identity id after its device number ("" when it
// has none).
static std::string past_device(const std::string& id) {
    const size_t colon = id.find(':');
    return colon == std::string::npos || colon == 0 ? std::string() : id.substr(colon + 1);
}

bool win_same_file(const std::string& a, const std::string& b) {
    const std::string x = past_device(a);
    return !x.empty() && x == past_device(b);
}

int win_set_ids(int ids) {
    const int old = s_ids;
    s_ids = ids;
    return old;
}

void win_ids_mount_again() {
    s_mounts++;
    by_name() = BY_NAME();
}

int win_ids_last(const char* path) {
    if (s_ids != WIN_IDS_ASK) return s_ids == WIN_IDS_LAST ? 1 : 0;
    struct statfs fs;
    if (!path || !*path || ::statfs(path, &fs) != 0) return 0;
    // the file systems that keep a file's number on the disk (FAT and
    // exFAT, and FUSE, whose numbers its driver makes up, are not among
    // them)
    static const unsigned long long kLasting[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // XFS
        0x9123683E, // Btrfs
        0xF2F52010, // F2FS
        0x2FC12FC1, // ZFS
        0x3153464A, // JFS
        0x52654973, // ReiserFS
        0xCA451A4E, // bcachefs
        0x7366746E, // NTFS (ntfs3)
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0x794C7630, // overlayfs
    };
    for (unsigned long long t : kLasting)
        if ((unsigned long long)(unsigned int)fs.f_type == t) return 1;
    return 0;
}

int win_file_stamp(const char* path, WIN_FILE_STAMP* s) {
    if (!s) return EINVAL;
    *s = WIN_FILE_STAMP();
    if (!path || !*path) return EINVAL;
    struct statx st;
    if (const int err = identity_of(path, true, STATX_TYPE | STATX_SIZE | STATX_MTIME, &st))
        return err;
    s->regular = S_ISREG(st.stx_mode);
    s->id = id_text(path, st);
    s->size = (long long)st.stx_size;
    s->mtime_s = (long long)st.stx_mtime.tv_sec;
    s->mtime_ns = (long)st.stx_mtime.tv_nsec;
    return 0;
}

int win_copy_write_time(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return EINVAL;
    struct stat st;
    if (::stat(from, &st) != 0) return errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    return ::utimensat(AT_FDCWD, to, times, 0) == 0 ? 0 : errno;
}

namespace {

// hold_with: opens path (creating it when create is non-zero and it is not
// there) and locks it with lock (LOCK_EX or LOCK_SH), as the holds do.
int hold_with(const char* path, int create, int lock) {
    if (!path || !*path) {
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    // a folder that can only be read: the file can still be held
    if (fd < 0 && !create && (errno == EROFS || errno == EACCES))
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (s_holds == WIN_HOLDS_UNSHARED) return fd;
    if (s_holds == WIN_HOLDS_FAIL) {
        ::close(fd);
        errno = ENOLCK;
        return -1;
    }
    if (::flock(fd, lock | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

} // namespace

int win_hold_file(const char* path, int create) {
    return hold_with(path, create, LOCK_EX);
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

int win_write_file(const char* path, const std::string& bytes) {
    if (!path || !*path) return EINVAL;
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // the same whole-content write as a held file's
    const int err = win_hold_write(fd, bytes);
    ::close(fd);
    return err;
}

void win_hold_release(int hold) {
    if (hold < 0) return;
    ::flock(hold, LOCK_UN);
    ::close(hold);
}

int win_hold_shared(const char* path, int create) {
    return hold_with(path, create, LOCK_SH);
}

int win_hold_share(int hold) {
    if (hold < 0) return EINVAL;
    if (s_holds == WIN_HOLDS_UNSHARED) return 0;
    return ::flock(hold, LOCK_SH | LOCK_NB) == 0 ? 0 : errno;
}

int win_set_holds(int holds) {
    const int old = s_holds;
    s_holds = holds == WIN_HOLDS_UNSHARED || holds == WIN_HOLDS_FAIL ? holds : WIN_HOLDS_LOCK;
    return old;
}

long long win_file_time(const char* path) {
    struct stat st;
    if (!path || !*path || ::stat(path, &st) != 0) return -1;
    return (long long)st.st_mtime;
}

long long win_time_now() {
    return (long long)::time(nullptr);
}

namespace {

// first_line: the first line of a small system file, "" when unreadable.
std::string first_line(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// start_of: the start of process pid in clock ticks after the boot (field
// 22 of its stat line, counted after the name, which may hold spaces and
// parentheses), 0 when unknown; *zombie set for a process that has ended.
unsigned long long start_of(long long pid, bool* zombie) {
    *zombie = false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // field 3 is the state; the start is field 22
    for (int k = 3; k <= 22 && rest >> field; k++) {
        if (k == 3) *zombie = field == "Z" || field == "X";
        if (k == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

} // namespace

WIN_OWNER win_owner_self() {
    static const WIN_OWNER self = [] {
        WIN_OWNER o;
        char host[256] = "";
        ::gethostname(host, sizeof host - 1);
        // two machines may share a name (cloned systems): their identity too
        o.host = fnv(first_line("/etc/machine-id"), fnv(std::string(host) + "\n"));
        const std::string boot = first_line("/proc/sys/kernel/random/boot_id");
        o.boot = boot.empty() ? 0 : fnv(boot);
        return o;
    }();
    WIN_OWNER o = self;
    // (a child made by fork is a process of its own)
    static long long s_pid = 0;
    static unsigned long long s_start = 0;
    if (s_pid != (long long)::getpid()) {
        s_pid = (long long)::getpid();
        bool zombie = false;
        s_start = start_of(s_pid, &zombie);
    }
    o.pid = s_pid;
    o.start = s_start;
    return o;
}

int win_process_state(const WIN_OWNER& owner) {
    if (owner.pid <= 0) return WIN_PROCESS_GONE;
    if (::kill((pid_t)owner.pid, 0) != 0 && errno == ESRCH) return WIN_PROCESS_GONE;
    bool zombie = false;
    const unsigned long long start = start_of(owner.pid, &zombie);
    if (zombie) return WIN_PROCESS_GONE;
    if (start == 0 || owner.start == 0) return WIN_PROCESS_UNKNOWN;
    return start == owner.start ? WIN_PROCESS_ALIVE : WIN_PROCESS_GONE;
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
