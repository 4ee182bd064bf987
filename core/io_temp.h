// io_temp.h - temporary file names, the folders they go to, and the sweep
// of those that writes cut off left.
//
// A temporary name is a folder followed by "tvw", five decimal digits and
// ".tmp" (or ".xml"). Every name given out is created at once as a new
// empty file (exclusively, so two runs or two calls never share one) and
// held by this process (win_hold_file) until it lets it go: so a file of
// such a name that nobody holds and nobody has written for
// io_temp_stale_seconds() is known to be left by a process that was killed
// or cut off, and goes (io_temp_sweep_beside). Callers write the file and
// delete it or rename it over the file it replaces themselves, and then
// let it go (io_temp_let_go; io_delete does it for a file it deletes).
// An older Tarvex gave "tvx" names, held by nothing.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// io_set_temp_dir: keeps folder (the writeable folder, ending with '/') as
// the temporary folder. Start-up sets it once through the ini set-up.
void io_set_temp_dir(const char* folder);
// io_temp_dir: the temporary folder ("" until set: the current folder).
const char* io_temp_dir();

// io_temp_name: a new temporary file "<temp folder>tvwNNNNN.tmp", held by
// this process until io_temp_let_go; its path in out (size bytes). 1, or 0
// with out empty when no name could be made (the folder cannot be written,
// or the path does not fit size). The first name made in a folder other
// than the temporary folder (which start-up sweeps, io_temp_sweep_left),
// and one at least io_temp_stale_seconds() after the folder's last sweep,
// first sweeps the folder (io_temp_sweep_due).
int io_temp_name(char* out, size_t size);
// io_temp_xml_name: the same with ".xml".
int io_temp_xml_name(char* out, size_t size);
// io_temp_name_in: as io_temp_name in folder, or in the temporary folder
// when folder is null or empty. A folder without a trailing '/' gets one.
int io_temp_name_in(char* out, size_t size, const char* folder);
// io_temp_name_beside: as io_temp_name in the folder of path (the current
// folder when path has none), for replacing path by a rename: the caller
// lets it go once it is renamed or deleted.
int io_temp_name_beside(char* out, size_t size, const char* path);

// io_temp_let_go: this process is done with its temporary file path (made
// by io_temp_name and the others above): renamed over the file it
// replaces, deleted, or left to a sweep. Its hold goes. Nothing for a
// path this process does not hold so.
void io_temp_let_go(const char* path);
// io_temp_take_hold: the hold of the file at path, for a new owner that
// keeps it (a report window, the writer of an export that waits on its
// user), who releases it with win_hold_release: this process's hold of one
// of its temporary files, handed over (or, when another file was renamed
// over that name since, a new hold of the file now there), else a new
// hold (win_hold_file). -1 when the file cannot be held.
int io_temp_take_hold(const char* path);

// io_temp_held_beside: a new temporary file "tvwNNNNN.tmp" in the folder
// of path, held as io_temp_name_beside's, but with the hold the caller's
// (*hold, to release with win_hold_release once the file is renamed or
// deleted), for writers that keep their own. On a file system that cannot
// hold a file the name is the same, with *hold -1: only its age then
// tells. 1, or 0 with out empty and *hold -1. No sweep.
int io_temp_held_beside(char* out, size_t size, const char* path, int* hold);

// io_temp_sweep_beside: deletes from the folder of path what writes that
// were cut off (a kill, a power cut) left there: every file of a temporary
// name the program makes, that no process holds, that was last written
// more than io_temp_stale_seconds() ago, and that no mark of an image
// replace in the folder (a ".tvr", or a ".tvr.new" being written) names:
//   - "tvw", five digits and ".tmp" or ".xml": a temporary file (this
//     module's, io_temp_held_beside's, a new image of a replace);
//   - "tvw", five digits and ".tvi", ".tvk", ".cmt" or an analysis file's
//     extension: the new header, the kept old header and the companions
//     that a replace makes under its new image's root;
//   - "tvx", five digits and ".tmp" or ".xml": an older Tarvex's.
// A file a mark names by its root ("tvw12345" for "tvw12345.zo") may
// still be needed by the next opening of its image, which settles it. A
// file whose root has an image beside it ("tvw12345.tvx", in any letters)
// is a user's image named like a temporary, and its companions: kept. A
// younger file may be a write still going on on another machine of a
// network share, where holds are not seen from one machine to the other.
// No other name is ever touched, nor anything of such a name that is not
// a regular file (a link, a folder, a pipe, a device). The number of
// files deleted.
int io_temp_sweep_beside(const char* path);
// io_temp_sweep_due: io_temp_sweep_beside(path) at the first write into
// path's folder by this process, and again once one left since may have
// become stale (io_temp_stale_seconds() after the last): listing a folder
// of 10,000 images at each file written there would cost more than the
// write.
void io_temp_sweep_due(const char* path);
// io_temp_marks: the text of every mark of an image replace among names
// (the files of folder, which ends with '/'): a ".tvr" or ".tvr.new", at
// most 64 KiB of each. A temporary file whose root it contains is one a
// replace may still need.
std::string io_temp_marks(const std::string& folder, const std::vector<std::string>& names);
// io_temp_image_roots: the roots, in lower case, of the images among names
// (the files of a folder): each name ending in ".tvx", in any letters,
// without it. A user may name an image like a temporary ("tvw12345.tvx"):
// the program's own temporaries never have an image of their root beside
// them (a replace's new image is ".tmp" until it is renamed), so a file of
// such a root is the image's own (io_temp_of_image).
std::set<std::string> io_temp_image_roots(const std::vector<std::string>& names);
// io_temp_of_image: 1 when the root of name (what precedes its first '.'),
// compared in lower case (a folder may be blind to case, and keeping a
// file is the safe side), is one of roots (io_temp_image_roots).
int io_temp_of_image(const std::set<std::string>& roots, const std::string& name);

// io_temp_set_seed: draws the numbers of the names made from seed from now
// on (tests, which repeat a draw).
void io_temp_set_seed(unsigned long seed);

// io_temp_stale_seconds: how long a file of a write (a temporary file, the
// mark of a replace) must have been left unchanged before a process that
// cannot tell its writer's state takes it as left by a write that was cut
// off: IO_TEMP_STALE_SECONDS.
long long io_temp_stale_seconds();
// io_temp_set_stale_seconds: sets it (tests, which cannot wait that long);
// returns the previous value.
long long io_temp_set_stale_seconds(long long seconds);
// Ten minutes: a write changes its file at least every few seconds (a
// whole image of 2 GB written over a slow share still grows each second),
// and a replace's renames take milliseconds; so no write in flight leaves
// its files unchanged that long, and a clock of a machine of the share
// that is a few minutes off does not make one look old.
constexpr long long IO_TEMP_STALE_SECONDS = 600;

// SetWriteableDIBPath: keeps the folder in which the bitmap utilities
// write their temporary bitmaps. Returns 1.
int SetWriteableDIBPath(const char* folder);
// io_dib_path: the folder kept by SetWriteableDIBPath ("" until set).
const char* io_dib_path();
