// io_pair.h - the mark of a replace of an image pair: what lets the next
// opening of an image finish or undo a replace of its ".tvx" and ".tvi"
// that a kill or a power cut interrupted, so that an image's header and its
// pixels always belong together, and nothing the replace wrote is left.
//
// A pair is replaced by two renames (the new ".tvi", then the new image);
// nothing makes two renames one. Before anything of the replace is written,
// a mark is left beside the image: root + ".tvr", a small text file written
// whole (under root + ".tvr.new", renamed) that names every file the
// replace makes, each with its file identity once it has one: the new
// image's temporary file, its ".tvi" (root of the temporary name +
// ".tvi"), and the old ".tvi" kept under a second name (root of the
// temporary name + ".tvk"), and also the process that wrote it. Before the
// first rename the mark is rewritten with every identity and made durable.
// The replace removes the mark once both renames are done, or once it has
// undone them. A mark still there when the image is next opened was left
// by a replace that did not end, or belongs to one still running: which,
// its writer tells (see "Whose mark it is" below). One left is settled by
// the files' identities: when the image's ".tvi" is the new header but the
// image is not yet the new one, the old ".tvi" is put back from its kept
// name; when the image is the new one, the kept name goes; when neither,
// nothing of the pair was renamed (or the pair is no longer the replace's:
// one put back by hand) and the image's files are left as they are. Every
// temporary file the mark names goes, and the mark with it.
//
// What described the old image (its analysis files, its comment) is part
// of the replace: the mark names each such companion to drop, the replace
// deletes them once the new image has its name and only then removes the
// mark, and a recovery that finds the replace finished deletes those still
// there. So the new pixels never come back with the old analysis, and an
// undone replace keeps it. The lock file is never one of them.
//
// A replace may also bring companions of its own with the new image (Save
// As: the copy's comment and analysis files): each is named in the mark
// before it is made, beside the new image's temporary file under that
// file's root and the companion's extension, and written out before the
// mark of the renames, which records its identity. Once the new image has
// its name each is renamed into its place (root of the image + its
// extension), over nothing or over the old companion the mark drops, and a
// recovery that finds the replace finished does the same; an undone
// replace deletes them. So the copy never comes without its analysis, and
// nothing of it is left beside an image put back as it was.
//
// Only files the mark names, and whose identity is the one it records (or,
// for the files named after the new image's temporary name, while that
// file is still the one recorded), are ever renamed or deleted; a mark may
// name only the program's own temporary names and the image's own files:
// the image as its target (by the name it was opened with, exactly: one in
// other letters names another file), the old ".tvi" kept under the new
// image's root (or, in an older Tarvex's mark, a "tvxNNNNN.tmp" copy), and
// to drop only the image's ".tvi", comment and analysis files. A name is
// never followed through a link, and only a regular file is ever taken for
// a file named.
// The mark of the renames also records each named file's size and last
// write: a file written since (a pair put back by hand with cp keeps the
// files' identities) is the user's and stays; when it is the image, or its
// ".tvi" while the image is not the new one, so do the image's other
// files. An image that is the new one as recorded was replaced, whatever
// its ".tvi" holds since: what described the old pixels goes and what the
// replace brings takes its place, so that those pixels never come with
// another image's analysis; the ".tvi" written since stays as it is. The
// temporary files go.
//
// Identities and names. A file's identity (win_file_id) names it only
// where no later mount and no copy of its folder gives another file the
// same one. On a disk whose numbers do not last (win_ids_last 0: FAT and
// exFAT sticks; exFAT through FUSE hands its numbers out anew at each
// mount, by look-up, and may forget a file's number under one mount too),
// a number not found proves no file gone; and in a copy of the folder
// (cp -a, tar, rsync onto another disk) none of the mark's files is found.
// There, and wherever a mark of the renames finds none of its files by
// identity, the mark is settled by what its names hold: which of the
// replace's own temporary files are still there, the size and last write
// the mark records of each file, and the bytes of the headers, as the
// README's steps by hand read them (see "Settling by names" in
// io_pair.cpp). What does not decide it beyond doubt keeps the mark with
// every file it names (io_pair_unknown), and no later opening settles it
// otherwise, whatever numbers the disk hands out, until its user puts the
// image right and deletes it.
//
// Whose mark it is. Holds (win_hold_file) are not proof on a network share
// (locks that stay on each machine, or none at all), so the mark records
// its writer: machine, boot, process and its start, and when. A mark held
// by another open is busy. One of this machine is settled once its process
// is gone (or, where the process cannot be examined, once it is not held);
// one of another machine, or one that records no writer (an older Tarvex
// wrote it) where holds fail, only once neither it nor a file it names has
// changed for io_temp_stale_seconds(); a mark without its writer where holds
// work is settled when it is not held. The trace says which rule settled
// or left each mark.
//
// The mark's text, line by line (names are file names in the image's
// folder, each the rest of its line; identities as win_file_id gives them,
// "-" for none yet):
//   tarvex pair replace 1
//   target <image file name>
//   state renaming
//   image <identity> <new image's temporary name>
//   header <identity or -> <its ".tvi"'s name>
//   kept <identity or -> <the old ".tvi"'s kept name, or ->
//   drop <host>:<boot>:<process>:<start>:<time> <image stem>.owner
//   drop <identity> <a companion of the image to delete once it is replaced>
//   drop <identity or 0:0> <image stem><extension> from <root of the new image's name>
//   drop <size>:<time>[:<size>:<time>] <image stem>.stamp <file>[ <file>]
//   end
// (the stamp lines, read and written in one place of io_pair.cpp, which
// says why an older reader passes over them).
// The writer is recorded as a companion to drop, and the state is always
// "renaming", so that an older Tarvex (on another machine of a share, say)
// reads the mark and settles it by the identities, rather than deleting it
// unread: an older reader accepts "writing" marks only without identities,
// drops or copy, and takes every drop line for a file to delete while the
// identity matches; the writer's line names a file no one makes, and an
// identity of five numbers, which no file's identity (two or three) equals.
// The kept name is given its identity only once it is whole (a second name
// of the old ".tvi", or a synced copy of it), since an older reader puts a
// kept file it recognises back over the ".tvi" whatever that holds. A
// companion brought with the new image takes a drop line too, whose name
// (the companion's own, then " from " and the root of the new image's
// temporary name) is no file's and whose identity ("0:0" until it is
// made) is its temporary file's: an older reader deletes nothing by it
// and leaves the file (the copy then opens without that companion, never
// with the old image's). Every reader takes at most 16 drop lines, the
// writer's included: a mark stamps only the files its lines leave room for
// (the image, its headers, then the companions dropped, then those
// brought), and a replace whose other drop lines would need more
// (io_pair_mark_room) renames nothing, as one whose files cannot be named:
// a reader takes a mark of more lines for no mark at all, which it removes
// without acting on it, and a kill between renames made without a mark
// would leave pixels with another image's header or analysis. Marks
// written by an older Tarvex (a "writing" state, a kept copy "tvxNNNNN.tmp",
// no writer) are read and settled alike.
#pragma once

#include <string>
#include <utility>
#include <vector>

// IO_PAIR_MARK: a mark this process wrote and has in hand (path empty:
// none). One that goes out of scope still in hand ends (io_pair_mark_end):
// end it explicitly where the files it names must be gone first.
struct IO_PAIR_MARK {
    int hold = -1;        // its hold, or -1 (a file system that holds nothing)
    std::string path;     // root + ".tvr"
    std::string id;       // the mark file's identity as written
    std::string image;    // the new image's temporary file it names
    std::string image_id; // ... and that file's identity
    std::string target;   // the image it replaces
    // the companions it names to drop: path and identity
    std::vector<std::pair<std::string, std::string>> drops;
    // the companions it brings with the new image: extension and identity
    // ("" until recorded)
    std::vector<std::pair<std::string, std::string>> brings;
    IO_PAIR_MARK() = default;
    ~IO_PAIR_MARK();
    IO_PAIR_MARK(const IO_PAIR_MARK&) = delete;
    IO_PAIR_MARK& operator=(const IO_PAIR_MARK&) = delete;
};

// IO_PAIR_STATE: what io_pair_recover found.
enum IO_PAIR_STATE {
    IO_PAIR_CLEAR = 0,   // no mark
    IO_PAIR_OWN = 1,     // a mark this process has in hand (of the replace
                         // of own_tvx, when one is given)
    IO_PAIR_BUSY = 2,    // a replace still running in another process, or a
                         // mark another process holds (settling it)
    IO_PAIR_STUCK = 3,   // a mark that could not be acted on (a file that could
                         // not be renamed or deleted): it stays for next time
    IO_PAIR_SETTLED = 4, // a mark was found, and its replace finished or undone
};

// io_pair_recover: finishes or undoes the interrupted replace of the image
// at path (a ".tvx" path, or any path of its root) that a mark beside it
// records, deletes the temporary files it names and the mark. own_tvx
// (or null): the new image of a replace the caller is making, whose own mark
// is not an interrupted one. One of IO_PAIR_STATE. Cheap when there is no
// mark (two look-ups).
int io_pair_recover(const char* path, const char* own_tvx = nullptr);

// io_pair_ready: io_pair_recover for a reader of the image at path (or a
// replace of it by own_tvx), that waits while the mark is busy (another
// process's replace of the image, or a reader of it settling the mark),
// up to io_pair_wait_ms(). Its result: CLEAR, SETTLED or OWN when the
// image can be read as whole; BUSY or STUCK when it cannot: a mark is
// still there, that the caller says with the image's name and *left (when
// given) the mark's path, never reading the image as if it were whole.
int io_pair_ready(const char* path, const char* own_tvx = nullptr, std::string* left = nullptr);

// io_pair_wait_ms: how long io_pair_ready waits for a busy mark: 10 s, far
// longer than a replace's renames or a recovery take, short enough for a
// user at the window. io_pair_set_wait_ms sets it (tests) and returns the
// previous value.
long long io_pair_wait_ms();
long long io_pair_set_wait_ms(long long ms);

// io_pair_left: the path of the mark left beside the image at path, or ""
// when there is none.
std::string io_pair_left(const char* path);

// io_pair_unknown: whether the mark left beside the image at path (see
// io_pair_left) is one that no opening can settle: a mark of the renames,
// its writer gone, whose files Tarvex can no longer tell by their
// identities (a disk that numbers them anew at each mount, a folder copied
// since) and whose names and stamps do not decide how its replace ended.
// It stays, with every file it names, for the user to put the image right
// by hand; the sweeps leave what it names.
bool io_pair_unknown(const char* path);

// io_pair_mark_writing: marks that new_tvx (a temporary file beside path)
// is being written as path's new image, with its ".tvi" (root(new_tvx) +
// ".tvi") and the old ".tvi" kept (root(new_tvx) + ".tvk") that a replace
// may make beside it, so that an interruption before the replace leaves
// nothing behind; an earlier mark is recovered first. Not synced: a kill
// leaves it as written, and after a power cut before the replace the files
// it names are swept as unheld and old (io_temp_sweep_beside) or settled
// by it. 1 when marked; 0 when not (the write may go on unmarked). End it
// with io_pair_mark_end once the new files were put in place or deleted.
int io_pair_mark_writing(IO_PAIR_MARK* mark, const char* new_tvx, const char* path);

// io_pair_temp_beside: a new temporary file beside path, held
// (io_temp_held_beside: "tvwNNNNN.tmp", so that one a kill leaves before
// its mark exists is swept once old), into which the caller writes path's
// new image, and beside it its ".tvi", marked as io_pair_mark_writing
// marks it; the mark is this module's, and ends when the pair is put in
// place (io_tvx_replace_pair) or with io_pair_temp_end. The file under its
// name (and under its ".tvi"'s) stays held until then, also one renamed
// onto it (io_pair_renaming_onto), which the sweep would otherwise take
// for old. 1 with the file's path in out (size bytes); 0 with out empty
// when no temporary file can be made. A mark that cannot be written
// leaves the temporary file unmarked.
int io_pair_temp_beside(char* out, size_t size, const char* path);
// io_pair_temp_end: ends the mark of io_pair_temp_beside's file tmp, once
// its files were put in place or deleted, and lets its holds go. Safe for
// a file without one.
void io_pair_temp_end(const char* tmp);

// io_pair_bringing: names in the mark in hand of the new image new_tvx
// (io_pair_temp_beside's, or one of io_pair_mark_writing) a companion that
// the replace brings with it, the image's file with the extension ext (the
// comment ".cmt" or an analysis file), and returns the path under which
// the caller makes it: root(new_tvx) + ext. The caller writes it whole and
// out to the disk (ndcore_file_sync) before the replace, which puts it in
// place with the new image (io_pair_mark_finish). "" when it cannot be
// named (no mark in hand names new_tvx, ext is not a companion's, or that
// name is taken): the caller then makes nothing.
std::string io_pair_bringing(const char* new_tvx, const char* ext);

// io_pair_renaming_onto: from is about to be renamed over to (a writer
// that puts a file of its own in place under the temporary name of a new
// image, or of its ".tvi"): the mark in hand that names to records from's
// identity for it first, so that whatever the rename leaves is named. from
// may be to itself (to is written in place: its identity as it is), or
// null for the ".tvi" (about to be made by a copy: named by its name only,
// the replace's while its image is). Cheap when no mark names to.
void io_pair_renaming_onto(const char* from, const char* to);

// io_pair_held: the mark this process has in hand for the image at path,
// of its new image new_tvx, or null.
IO_PAIR_MARK* io_pair_held(const char* path, const char* new_tvx);

// IO_PAIR_MARKING: the results of io_pair_mark_renaming.
enum IO_PAIR_MARKING {
    IO_PAIR_MARKED = 1,      // written and on the disk
    IO_PAIR_NOT_MARKED = 0,  // it could not be written (nothing left behind)
    IO_PAIR_UNMARKABLE = -1, // the files do not all lie in path's folder,
                             // their names cannot be held, or they need more
                             // lines than a reader takes (io_pair_mark_room):
                             // no mark is made, and the renames must not be
};

// io_pair_mark_renaming: the mark of the two renames of a replace of path
// by new_tvx and new_tvi (which may not exist: the replace then brings no
// new ".tvi"), with kept the old ".tvi"'s kept name (or null when path has
// none) and kept_id its identity, and drops the companions of path
// (root(path) + an extension, each an existing file; never its lock file)
// that go once the new image is in place (io_pair_mark_finish), and the
// companions the writing mark in hand brings (io_pair_bringing), each
// with its identity (each must be there). Written whole and durable (its
// data synced, then its name), in *mark: replaces the writing mark of
// new_tvx. One of IO_PAIR_MARKING.
int io_pair_mark_renaming(IO_PAIR_MARK* mark, const char* new_tvx, const char* new_tvi,
                          const char* kept, const std::string& kept_id, const char* path,
                          const std::vector<std::string>& drops = {});

// io_pair_mark_finish: for a replace whose new image is in place: renames
// the companions the mark in hand brings into their places (io_pair_bringing;
// each only while it is the file recorded, and over nothing or a companion
// it drops), deletes the companions that it names to drop (each only while
// it is still the file recorded), then removes the mark, once the folder
// holds what was brought. When one could not be renamed or deleted the mark
// is left for the next opening to finish, and 0 is returned; else 1. Safe
// when none is in hand (1).
int io_pair_mark_finish(IO_PAIR_MARK* mark);

// io_pair_mark_room: how many companions, those dropped and those brought
// together, the mark of a replace's renames can name (15: every reader
// takes at most 16 drop lines, the writer's among them). A replace that
// would need more is not marked, and so not made.
int io_pair_mark_room();

// io_pair_mark_reads: whether text reads as a whole mark of a replace of
// the image image (its path or file name as it was opened, or its root:
// then its stem + ".tvx"), as a recovery takes one before it acts on it;
// nothing on the disk is looked at.
bool io_pair_mark_reads(const std::string& text, const std::string& image);

// io_pair_mark_end: removes the mark when it is still the one written (a
// later mark of the same image is left), and lets it go. Safe when none is
// in hand.
void io_pair_mark_end(IO_PAIR_MARK* mark);

// io_pair_mark_leave: lets the mark go without removing it, for a replace
// that could neither finish nor be undone: the next opening settles it.
void io_pair_mark_leave(IO_PAIR_MARK* mark);

// io_pair_mark_name: root(path) + ".tvr", or "" when path is empty.
std::string io_pair_mark_name(const char* path);

// io_pair_kept_name: the name under which a replace by new_tvx keeps the
// old ".tvi": root(new_tvx) + ".tvk", or "" when new_tvx is empty.
std::string io_pair_kept_name(const char* new_tvx);
