// io_file.h - operations on whole files: existence, folder tests, copying
// and moving, and the extension test of folder listings. Every path is a
// full path. Replacing a file is always a rename of a complete file over
// it, so a failed copy or move never leaves a truncated or missing file.
#pragma once

// io_file_exists: 1 when path names a regular file (links followed), else
// 0; a folder is not a file.
int io_file_exists(const char* path);

// io_fmgr_copy_file: copies source to destination through a temporary file
// in the destination's folder renamed over the destination. 0, or -1 with
// the destination as it was. The temporary file is a held one
// (io_temp_held_beside); the first copy into a folder, and one at least
// io_temp_stale_seconds() after the folder's last sweep, first deletes
// those that writes cut off left there (io_temp_sweep_beside).
int io_fmgr_copy_file(const char* source, const char* destination);
// io_fmgr_move_file: io_fmgr_copy_file, then deletes the source when the
// copy succeeded. Returns the copy's result; a failed copy keeps the source.
int io_fmgr_move_file(const char* source, const char* destination);

// io_is_folder: 1 when path names a folder (whatever its other attributes:
// read-only, hidden), else 0.
int io_is_folder(const char* path);
// io_make_folder: 1 when one new folder was made (its parent must exist).
int io_make_folder(const char* path);

// io_true_extension: 1 when name is longer than 4 characters and ends with
// extension (compared without case), else 0. "image.jpg" has ".jpg";
// "a.jpg.bak" and ".jpg" do not.
int io_true_extension(const char* name, const char* extension);
