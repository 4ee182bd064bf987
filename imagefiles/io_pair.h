// io_pair.h - the mark of a replace of an image pair: what lets the next
// opening of an image finish or undo a replace of its ".tvx" and ".tvi"
// that a kill or a power cut interrupted, so that an image's header and its
// pixels always belong together.
//
// A pair is replaced by two renames (the new ".tvi", then the new image);
// nothing makes two renames one. Before the first, the replace leaves a
// mark beside the image: root + ".tvr", a small text file written whole
// (under root + ".tvr.new", synced, renamed) that names the new image's
// temporary file, its ".tvi" and the copy kept of the old ".tvi", each with
// its file identity. The replace removes the mark once both renames are
// done, or once it has undone them. A mark still there when the image is
// next opened was left by a replace that did not end: when the image is not
// yet the new one, the old ".tvi" is put back from its copy (the replace is
// undone); when it is, the copy is deleted (the replace was finished).
// Either way the temporary files it names go, and the mark with them. An
// image operation also marks its new image while writing it, so that a
// kill during the write leaves nothing behind for good either.
//
// What described the old image (its analysis files, its comment) is part
// of the replace: the mark names each such companion to drop, the replace
// deletes them once the new image has its name and only then removes the
// mark, and a recovery that finds the replace finished deletes those still
// there. So the new pixels never come back with the old analysis, and an
// undone replace keeps it. The lock file is never one of them: it is the
// open image's, not the old pixels', and may be held by the very process
// that runs the recovery.
//
// Only files the mark names, and whose identity is the one it records, are
// ever renamed or deleted: another run's temporary files beside the same
// images are never touched. A mark whose replace is still running (its
// process alive: the mark is held, see win_hold_file) is left to it.
//
// The mark's text, line by line (names are file names in the image's
// folder, each the rest of its line; identities as win_file_id gives them,
// "-" for none):
//   tarvex pair replace 1
//   target <image file name>
//   state writing | renaming
//   image <identity> <new image's temporary name>
//   header <identity or -> <its ".tvi"'s name>
//   kept <identity or -> <the old ".tvi"'s copy, or ->
//   drop <identity> <a companion of the image to delete once it is replaced>
//   end
// with no "drop" line or several (a mark without one, as older replaces
// wrote, drops nothing). The header's identity is "-" in a replace that
// brings no new ".tvi": the old one is then a companion to drop.
#pragma once

#include <string>
#include <utility>
#include <vector>

// IO_PAIR_MARK: a mark this process holds (hold < 0: none). One that goes
// out of scope still held ends (io_pair_mark_end): end it explicitly where
// the files it names must be gone first.
struct IO_PAIR_MARK {
    int hold = -1;
    std::string path; // root + ".tvr"
    // the companions it names to drop: path and identity
    std::vector<std::pair<std::string, std::string>> drops;
    IO_PAIR_MARK() = default;
    ~IO_PAIR_MARK();
    IO_PAIR_MARK(const IO_PAIR_MARK&) = delete;
    IO_PAIR_MARK& operator=(const IO_PAIR_MARK&) = delete;
};

// IO_PAIR_STATE: what io_pair_recover found.
enum IO_PAIR_STATE {
    IO_PAIR_CLEAR = 0, // no mark, or its replace finished or undone now
    IO_PAIR_OWN = 1,   // the mark of the replace of own_tvx (the caller's)
    IO_PAIR_BUSY = 2,  // a replace still running in another process (or hold)
    IO_PAIR_STUCK = 3, // a mark that could not be acted on (a file that could
                       // not be renamed or deleted): it stays for next time
};

// io_pair_recover: finishes or undoes the interrupted replace of the image
// at path (a ".tvx" path, or any path of its root) that a mark beside it
// records, deletes the temporary files it names and the mark. own_tvx
// (or null): the new image of a replace the caller is making, whose own mark
// is not an interrupted one. One of IO_PAIR_STATE. Cheap when there is no
// mark (two look-ups). The readers of a ".tvi" and of an image call it first.
int io_pair_recover(const char* path, const char* own_tvx = nullptr);

// io_pair_mark_writing: marks that new_tvx (a temporary file beside path) is
// being written as path's new image, so that an interruption before the
// replace leaves nothing behind; an earlier mark is recovered first.
// 1 when marked; 0 when not (the write may go on unmarked). End it with
// io_pair_mark_end once the new files were put in place or deleted.
int io_pair_mark_writing(IO_PAIR_MARK* mark, const char* new_tvx, const char* path);

// IO_PAIR_MARKING: the results of io_pair_mark_renaming.
enum IO_PAIR_MARKING {
    IO_PAIR_MARKED = 1,      // written and on the disk
    IO_PAIR_NOT_MARKED = 0,  // it could not be written (nothing left behind)
    IO_PAIR_UNMARKABLE = -1, // the files do not all lie in path's folder, or
                             // their names cannot be held: no mark is made
};

// io_pair_mark_renaming: the mark of the two renames of a replace of path
// by new_tvx and new_tvi (which may not exist: the replace then brings no
// new ".tvi"), with kept the copy of the old ".tvi" (or null when path has
// none), and drops the companions of path (root(path) + an extension, each
// an existing file; never its lock file) that go once the new image is in
// place (io_pair_mark_finish). Held in *mark; replaces the writing mark of
// new_tvx. One of IO_PAIR_MARKING.
int io_pair_mark_renaming(IO_PAIR_MARK* mark, const char* new_tvx, const char* new_tvi,
                          const char* kept, const char* path,
                          const std::vector<std::string>& drops = {});

// io_pair_mark_finish: for a replace whose new image is in place: deletes
// the companions that the held mark names to drop (each only while it is
// still the file recorded), then removes the mark. When one could not be
// deleted the mark is left for the next opening to finish, and 0 is
// returned; else 1. Safe when none is held (1).
int io_pair_mark_finish(IO_PAIR_MARK* mark);

// io_pair_mark_end: removes the mark when it is still the one held (a later
// mark of the same image is left), and lets it go. Safe when none is held.
void io_pair_mark_end(IO_PAIR_MARK* mark);

// io_pair_mark_leave: lets the mark go without removing it, for a replace
// that could neither finish nor be undone: the next opening settles it.
void io_pair_mark_leave(IO_PAIR_MARK* mark);

// io_pair_mark_name: root(path) + ".tvr", or "" when path is empty.
std::string io_pair_mark_name(const char* path);
