// io_tvxw.h - writing a native image file (layout in io_tvx.h): the
// importers, the composites and image processing write every new image
// through here, under a temporary name beside its path, and rename it into
// place only once it is whole, so a failed write never leaves a partial
// image nor destroys the file it was to replace.
#pragma once

#include "imagefiles/io_cont.h"
#include "imagefiles/io_tvx.h"

#include <cstddef>
#include <string>
#include <vector>

// IO_TVX_OUT: a native image being written.
struct IO_TVX_OUT {
    IO_REPLACEMENT file; // the temporary file and the path it goes to
    long long left;      // pixel bytes still to write
};

// IO_TVX_RESULT: the results of the writer, as the importers report them.
enum { IO_TVX_OK = 0, IO_TVX_OPEN_FAILED = 17, IO_TVX_WRITE_FAILED = 20 };

// io_tvx_out_open: opens a new temporary file beside path and writes the
// header of an image of size and bytes per pixel (1 or 2) in it.
// IO_TVX_OK; IO_TVX_OPEN_FAILED when the file cannot be made (nothing is
// left behind); IO_TVX_WRITE_FAILED when the header cannot be written. Every
// open is ended with io_tvx_out_end, whatever happened.
int io_tvx_out_open(IO_TVX_OUT* out, const char* path, IO_SIZE size, int bytes);

// io_tvx_out_write: appends n pixel bytes. IO_TVX_OK, or IO_TVX_WRITE_FAILED
// when the write failed or would run past the image's size.
int io_tvx_out_write(IO_TVX_OUT* out, const void* pixels, size_t n);

// io_tvx_out_close: closes the temporary file. IO_TVX_OK when every pixel
// was written and reached the file, else IO_TVX_WRITE_FAILED.
int io_tvx_out_close(IO_TVX_OUT* out);

// io_tvx_out_commit: renames the closed file over path. IO_TVX_OK, or
// IO_TVX_WRITE_FAILED with path as it was.
int io_tvx_out_commit(IO_TVX_OUT* out);

// io_tvx_out_end: frees the file and deletes the temporary file unless it
// was committed. Safe after a failed open, and twice.
void io_tvx_out_end(IO_TVX_OUT* out);

// io_tvx_replace_pair: makes new_tvx and the ".tvi" beside it (its root +
// ".tvi") the image path and its ".tvi", both files lying in path's folder:
// an interrupted replace of path is settled first, and one running in
// another process waited for (io_pair_ready; one still there fails this
// one); the replace is marked beside path (io_pair.h: the caller's mark of
// new_tvx when it has one in hand, else one of its own) before anything is
// made; the old ".tvi" is kept under a second name (a link, or a synced
// copy where the file system has none); both new files and the mark are
// written out, the mark named and the folder synced; the new ".tvi" is
// renamed over the old one and the new image over path, the folder synced,
// and the kept name and the mark go. When the image cannot be renamed, the
// old ".tvi" is put back from its kept name, but only while the image's
// ".tvi" is still the new header this replace put there: a file the
// replace did not write is never moved or deleted. The old files never
// leave their names, so an unfinished replace leaves path and its ".tvi" as
// they were (readable under their own names), the new image under its
// temporary name (the caller discards it, and then ends its mark); a kill
// anywhere is finished or undone by the next opening of path. The
// companions the caller's mark brings with the new image (io_pair_bringing)
// take their places with it (io_pair_mark_finish). Without a new ".tvi"
// and nothing to drop or bring only the image is renamed. Renames that no
// mark can name (io_pair_mark_renaming: IO_PAIR_UNMARKABLE, such as more
// companions dropped and brought than io_pair_mark_room) are not made: the
// replace fails with path as *not_written, path and its files as they were.
// drop: the extensions of path's companions that describe the old image
// (".zo", ".cmt"; with no new ".tvi" also ".tvi"; never ".lck", which is
// left out) and go with it, as part of the replace: each that exists is
// named in the mark, and deleted once the new image is in place and before
// the mark goes, so that a kill leaves either the old pair with them or the
// new one without them (a recovery that finds the replace finished deletes
// those left). With no drop of its own, the replace drops what an
// IO_TVX_DROPPING of path names. No other file beside path is deleted. 1
// when both are in place; else 0, with *not_written (when given) the file
// of the pair that was not put in place: path's ".tvi" or path, and every
// companion as it was.
int io_tvx_replace_pair(const char* new_tvx, const char* path, std::string* not_written = nullptr,
                        const std::vector<std::string>& drop = {});

// IO_TVX_DROPPING: while one lives, a replace of the image at path
// (io_tvx_replace_pair without a drop of its own, as an image operation or
// an equalisation calls it) drops the companions with the extensions
// exts, as that function's drop. For a command whose operation replaces
// the image below it. The innermost one of path holds.
class IO_TVX_DROPPING {
  public:
    IO_TVX_DROPPING(const char* path, std::vector<std::string> exts);
    ~IO_TVX_DROPPING();
    IO_TVX_DROPPING(const IO_TVX_DROPPING&) = delete;
    IO_TVX_DROPPING& operator=(const IO_TVX_DROPPING&) = delete;
    // the extensions dropped by a replace of path (null: none)
    static const std::vector<std::string>* of(const char* path);

  private:
    std::string root_;
    std::vector<std::string> exts_;
    const IO_TVX_DROPPING* outer_;
};
