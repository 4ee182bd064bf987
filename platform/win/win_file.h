// win_file.h - the small file-system services that the system's file
// utilities need from the operating system: what a path names, renaming,
// one-level folder creation, exclusive creation of a new file and folder
// listings.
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

// win_make_dir: makes one folder (its parent must exist). 0, or the error
// number (WIN_ERR_EXISTS when something of that name is there).
int win_make_dir(const char* path);

// win_create_new: creates path as a new empty file, failing when the name
// is taken (O_CREAT|O_EXCL). 0, WIN_ERR_EXISTS, or another error number.
int win_create_new(const char* path);

// win_delete_file: removes a file (not a folder). 0, or the error number.
int win_delete_file(const char* path);

// win_file_id: the identity of the file path names into *id: its device
// and file numbers, and its birth time where the file system keeps one
// ("device:number" or "device:number:seconds.nanoseconds"). A file keeps it
// under every name a rename gives it, and no other file has it, not even
// one that gets the number of a file deleted before. 0, or the error
// number (*id then empty).
int win_file_id(const char* path, std::string* id);

// A hold: the file open and locked for this open alone (an advisory lock,
// which the system drops when the process ends, however it ends), so that a
// file a live process still works with can be told from one that a killed
// process left. A second hold of the same file fails, in this process too.
// win_hold_file: opens path (creating it when create is non-zero and it is
// not there) and holds it. The hold (>= 0), or -1 with errno set:
// WIN_ERR_HELD when another open holds the file, else why it could not be
// opened.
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

// win_list_dir: the names in folder (without "." and ".."), in directory
// order, read in one pass. 0, or the error number (names then empty).
int win_list_dir(const char* folder, std::vector<std::string>& names);
