// io_lock.h - the lock file that marks an image as open: root + ".lck",
// made when the image is loaded and removed when it is unloaded. A lock
// left by another run makes the image report as in use until it goes.
#pragma once

// io_lock_files: creates the empty lock file of the image at path (root =
// path without its extension). 0, or -1 when it cannot be created.
int io_lock_files(const char* path);
// io_unlock_files: deletes the lock file of the image at path. 0 when the
// image has no lock file afterwards; -1 when its lock file is still there
// (its folder cannot be changed).
int io_unlock_files(const char* path);
// io_is_locked: 1 when the image at path has a lock file, else 0; always 0
// once io_ignore_locks(1) was called.
int io_is_locked(const char* path);
// io_ignore_locks: sets the ignore-locks flag (0 at start; strip mode sets
// it, so lock files never block an image there).
void io_ignore_locks(int flag);
