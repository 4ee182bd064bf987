// win_file.h - the small file-system services that the system's file
// utilities need from the operating system: what a path names, renaming,
// linking, one-level folder creation, exclusive creation of a new file,
// folder listings, file holds, and the process and machine a file's writer
// can be recognised by.
//
// Results: 0 for success, otherwise the system's error number (errno), so
// that callers can tell a rename across file systems (EXDEV) from other
// failures without including system headers themselves.
#pragma once

#include <string>
#include <vector>

enum {
    WIN_PATH_NONE = 0,   // nothing there (or it cannot be examined)
    WIN_PATH_FILE = 1,   // a regular file (links followed)
    WIN_PATH_FOLDER = 2, // a directory (links followed)
    WIN_PATH_OTHER = 3,  // a device, pipe or socket
};
// Error numbers callers test.
extern const int WIN_ERR_EXISTS;    // the name is taken (EEXIST)
extern const int WIN_ERR_CROSS_DEV; // rename across file systems (EXDEV)
extern const int WIN_ERR_NOT_FOUND; // no such file or folder (ENOENT)
extern const int WIN_ERR_HELD;      // another open holds the file (EWOULDBLOCK)
extern const int WIN_ERR_NO_LOCKS;  // the file system cannot hold a file (ENOLCK)

// win_path_kind: what path names (one of WIN_PATH_*).
int win_path_kind(const char* path);

// win_move_file: renames from to to, replacing an existing file to
// atomically and durably (ndcore_file_replace: from's data synced before
// the rename, the folder after it). 0, or the error number; nothing is
// renamed when from's data cannot be written out.
int win_move_file(const char* from, const char* to);

// WIN_RENAME: the rename step of win_move_file: 0, or -1 with errno set.
// Tests replace it to stand in for conditions they cannot make (a second
// file system); null puts the system's rename back. Returns the previous one.
using WIN_RENAME = int (*)(const char* from, const char* to);
WIN_RENAME win_set_rename(WIN_RENAME rename_fn);

// win_rename_file: the rename step of win_move_file alone (from over to,
// replacing an existing to), with nothing synced, for a caller that has
// written out the data itself and syncs the folder where the order of its
// renames needs it (ndcore_file_sync of the folder). 0, or the error
// number.
int win_rename_file(const char* from, const char* to);

// win_link_file: gives the file from the second name to, which must not
// exist (a hard link: both names are the same file, with one identity). 0,
// WIN_ERR_EXISTS when to is taken, or another error number (a file system
// without links: EPERM, EOPNOTSUPP).
int win_link_file(const char* from, const char* to);

// win_make_dir: makes one folder (its parent must exist). 0, or the error
// number (WIN_ERR_EXISTS when something of that name is there).
int win_make_dir(const char* path);

// win_create_new: creates path as a new empty file, failing when the name
// is taken (O_CREAT|O_EXCL). 0, WIN_ERR_EXISTS, or another error number.
int win_create_new(const char* path);

// win_delete_file: removes a file (not a folder). 0, or the error number.
int win_delete_file(const char* path);

// win_file_id: the identity of the file path names into *id: its device
// and file numbers, its birth time where the file system keeps one, and,
// where the numbers alone would not tell the file after a mount (a file
// system whose numbers do not last, win_ids_last, or one that keeps no
// birth time), what tells its mount from every other
// ("device:number[:seconds.nanoseconds][:mount]", digits, ':' and '.'
// only). A file keeps it under every name a rename gives it, and no other
// file has it, not even one that gets the number of a file deleted before,
// or the same number under a later mount, or in a copy of its folder. 0, or
// the error number (*id then empty).
int win_file_id(const char* path, std::string* id);

// win_same_file: whether the identities a and b (as win_file_id gives them,
// at any time and on any machine) name one file, by what a mount does not
// change: the file number and the birth time (both kept, or neither), and
// the mount where the numbers alone do not tell. The device number is left
// out: a disk mounted anew (a stick plugged in again, a share mounted
// again, or the other machine of a share) gets another, while a folder's
// files all lie on one disk. So on a file system whose numbers last
// (win_ids_last) with birth times, a number seen before a mount names the
// same file after it; elsewhere a number seen under another mount (or where
// the kernel cannot tell its mounts apart, by another process) names no
// file. Empty identities name no file.
bool win_same_file(const std::string& a, const std::string& b);

// win_ids_last: whether the file system that holds path keeps its files'
// numbers on the disk, so that an identity tells a file again after the
// disk is mounted anew: 1 for the file systems known to (ext4, XFS, Btrfs,
// NTFS, network shares, ...), 0 for those that number their files anew at
// each mount (FAT, exFAT, through the kernel or FUSE) and for any not
// known, or a path that cannot be examined.
int win_ids_last(const char* path);

// WIN_IDS: how win_ids_last answers and files are numbered, for tests that
// stand in for a disk they cannot make: WIN_IDS_ASK the file system (as at
// start), WIN_IDS_LAST and WIN_IDS_ANEW as if every file system kept its
// numbers, or numbered its files anew; WIN_IDS_BY_NAME as a driver that
// makes up its numbers does (exFAT through FUSE): anew at each mount
// (win_ids_mount_again), by look-up, so that an unchanged name looked up in
// the same order gets its old number back, and a file renamed onto a name
// the number of that name, while under one mount a file keeps its number
// through its renames; and, as exFAT, it gives no file a second name
// (win_link_file). win_set_ids sets it and returns the previous way.
enum { WIN_IDS_ASK = 0, WIN_IDS_LAST = 1, WIN_IDS_ANEW = 2, WIN_IDS_BY_NAME = 3 };
int win_set_ids(int ids);
// win_ids_mount_again: as if every disk was unmounted and mounted again
// (tests): identities take another mount, and WIN_IDS_BY_NAME numbers
// anew.
void win_ids_mount_again();

// WIN_FILE_STAMP: what the name path holds, its link (when it is one) not
// followed: whether it is a regular file, its identity (as win_file_id
// gives a regular file's), and its size and last write, which a rewrite in
// place (a copy over it) changes while the identity stays.
struct WIN_FILE_STAMP {
    bool regular = false;  // a regular file: not a link, folder, pipe or device
    std::string id;        // as win_file_id; "" when nothing is there
    long long size = -1;   // bytes
    long long mtime_s = 0; // last write: seconds since 1970 (the file system's clock)
    long mtime_ns = 0;     // ... and nanoseconds (0 where the file system keeps none)
};
// win_file_stamp: the stamp of what the name path holds, into *s, without
// following a link. 0, or the error number (*s then empty).
int win_file_stamp(const char* path, WIN_FILE_STAMP* s);
// win_copy_write_time: the last write of the file to becomes that of the
// file from (links followed), as a copy that keeps times (cp -p) makes it,
// to the file system's resolution. 0, or the error number.
int win_copy_write_time(const char* from, const char* to);

// A hold: the file open and locked for this open alone (an advisory lock,
// which the system drops when the process ends, however it ends), so that a
// file a live process still works with can be told from one that a killed
// process left. A second hold of the same file fails, in this process too.
// What a hold proves depends on the file system: on a network share whose
// locks stay on each machine a hold succeeds without keeping anyone else
// out, and where the share has no lock service it fails (WIN_ERR_NO_LOCKS);
// callers never take a file as abandoned on a hold alone.
// win_hold_file: opens path (creating it when create is non-zero and it is
// not there) and holds it. The hold (>= 0), or -1 with errno set:
// WIN_ERR_HELD when another open holds the file, WIN_ERR_NO_LOCKS when the
// file system cannot hold it, else why it could not be opened.
int win_hold_file(const char* path, int create);
// win_hold_is: 1 when path names the held file (it was neither renamed away
// nor deleted), else 0.
int win_hold_is(int hold, const char* path);
// win_hold_write: makes bytes the held file's whole content (not synced).
// 0, or the error number.
int win_hold_write(int hold, const std::string& bytes);
// win_hold_read: the held file's content, at most limit bytes, into *bytes.
// 0, or the error number.
int win_hold_read(int hold, std::string* bytes, size_t limit);
// win_write_file: makes bytes the whole content of the existing file path
// without holding it (not synced), for a file system that cannot hold a
// file. 0, or the error number.
int win_write_file(const char* path, const std::string& bytes);
// win_hold_release: lets the file go and closes it. A hold below 0 is
// ignored.
void win_hold_release(int hold);
// win_hold_shared: a hold that many opens may have of path at once
// (created when create is non-zero and it is not there), while no
// win_hold_file of it can be had; -1 with errno as win_hold_file's, also
// WIN_ERR_HELD while an open holds it alone. Released by win_hold_release.
int win_hold_shared(const char* path, int create);
// win_hold_share: makes a hold of win_hold_file one that others may share
// (win_hold_shared). 0, or the error number (the hold is then as it was).
int win_hold_share(int hold);

// WIN_HOLDS: how holds behave, for tests that stand in for the file
// systems they cannot make: WIN_HOLDS_LOCK the system's locks (as at start),
// WIN_HOLDS_UNSHARED a hold succeeds without locking anything (a share whose
// locks stay on each machine, seen from two machines), WIN_HOLDS_FAIL every
// hold fails with WIN_ERR_NO_LOCKS (a share without its lock service).
enum { WIN_HOLDS_LOCK = 0, WIN_HOLDS_UNSHARED = 1, WIN_HOLDS_FAIL = 2 };
// win_set_holds: sets how holds behave; returns the previous way.
int win_set_holds(int holds);

// win_file_time: the time path's file was last written, in seconds since
// 1970 (the clock of the machine that keeps the file), or -1 when it
// cannot be examined.
long long win_file_time(const char* path);
// win_time_now: this machine's clock, in seconds since 1970.
long long win_time_now();

// WIN_OWNER: a process as any process that can read a file it wrote can
// recognise it: the machine, the machine's boot, and the process with the
// time it started (so that a number the system gave to a later process is
// not taken for it).
struct WIN_OWNER {
    unsigned long long host = 0;  // the machine: a hash of its name and identity
    unsigned long long boot = 0;  // its boot: a hash of the boot's identity (0 unknown)
    long long pid = 0;            // the process number
    unsigned long long start = 0; // the process's start, clock ticks after the boot (0 unknown)
};
// win_owner_self: this process.
WIN_OWNER win_owner_self();
// WIN_PROCESS: the state of a process of this machine's boot.
enum { WIN_PROCESS_GONE = 0, WIN_PROCESS_ALIVE = 1, WIN_PROCESS_UNKNOWN = 2 };
// win_process_state: whether the process owner names (a process of this
// machine and boot) is still running: ALIVE when a process of that number
// runs and started when it did, GONE when none runs, it has ended (a
// zombie) or it started at another time, UNKNOWN when one of that number
// runs but its start cannot be compared.
int win_process_state(const WIN_OWNER& owner);

// win_list_dir: the names in folder (without "." and ".."), in directory
// order, read in one pass. 0, or the error number (names then empty).
int win_list_dir(const char* folder, std::vector<std::string>& names);
