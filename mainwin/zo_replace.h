// zo_replace.h - putting a new image in the place of an existing one.
//
// Every command that makes an image under a name that may already be taken
// (the imports, crop, and image processing that replaces the current image)
// writes the new image first, complete, under temporary names in the
// destination's folder, and only then hands it to zo_replace_image. Until
// that moment the old image and everything beside it are untouched, so a
// failed or cancelled conversion never loses the old image; after it, the
// destination holds the new image and nothing of the old one's analysis.
//
// The caller's contract:
//   1. Check, ask and lock as the command requires (overwrite and lock
//      questions); nothing may be deleted yet.
//   2. Make a temporary name in the destination's folder, named in the
//      destination's mark before anything is written in it
//      (zo_replace_temp(tmp, size, destination)), so that a kill while it is written leaves nothing
//      after the next opening of the destination, and write the new native image to it, with its
//      ".tvi" beside it under the same root (root(tmp) + ".tvi"; io_write_inf does this from the
//      image's path).
//   3. On success call zo_replace_image(tmp, destination); on failure, or
//      when zo_replace_image returns 0, call zo_replace_discard(tmp).
#pragma once

#include <cstddef>
#include <string>

// zo_replace_temp: a new temporary file beside destination for its new
// image, named in destination's mark before anything is written in it
// (io_pair_temp_beside): 1 with its path in tmp (size bytes), or 0 with tmp
// empty when none can be made in that folder.
int zo_replace_temp(char* tmp, size_t size, const char* destination);

// zo_replace_copy: copies the file source whole into file, the temporary
// file of zo_replace_temp or the ".tvi" beside it, in place (no temporary
// file of its own), so that the mark goes on naming what a kill leaves.
// 0, or -1 (a full disk, source unreadable) with file cut or missing: the
// caller discards the new image.
int zo_replace_copy(const char* source, const char* file);

// zo_replace_image: makes new_tvx (and root(new_tvx) + ".tvi" when it
// exists) the image destination (a ".tvx" path): the new files are renamed
// over destination and root(destination) + ".tvi" (io_tvx_replace_pair),
// and the destination's other companions, which describe the old image,
// go as part of that replace: its comment file ".cmt" and the analysis file
// of every program kind, so that a kill at any point leaves the old image
// with them or the new one without them; then its lock file is deleted. A
// ".tvi" of the old image is never left beside the new image. Both files must lie in the
// destination's folder. 1 when the new image is in place (the temporary names are gone); 0 when it
// could not be put in place: the destination's files are then as they were, under their own names,
// the new image is still under its temporary name, and *not_written (when given) names the
// destination's file that was not written (its ".tvi" or the image).
int zo_replace_image(const char* new_tvx, const char* destination,
                     std::string* not_written = nullptr);

// zo_replace_discard: deletes a new image that was not put in place: tmp,
// root(tmp) + ".tvi" and the companions brought with it (root(tmp) + the
// extension of the comment or of an analysis file), each when it exists,
// then its mark.
void zo_replace_discard(const char* tmp);

// zo_replace_with_copy: makes a copy of the image source (a ".tvx" path)
// the image destination, as one replace (Save As): the copy's ".tvx" and
// ".tvi", and its comment ".cmt" and analysis files (of every program
// kind), each that exists, are written under temporary names beside
// destination, each named in destination's mark before it is made
// (zo_replace_temp, io_pair_bringing), and put in place together
// (zo_replace_image), the old image's companions going with it; so that a
// kill at any point leaves, after the next opening of destination, the
// image there as it was with its own analysis, or the copy with the
// source's, and nothing else. 1, or 0 with destination as it was, nothing
// of the copy left, and *not_written (when given) the file of destination
// that could not be written; *not_read (when given) is then the file of
// source that could not be read when that was why, else empty.
int zo_replace_with_copy(const char* source, const char* destination,
                         std::string* not_written = nullptr, std::string* not_read = nullptr);

// zo_replace_copy_companions: how many comment and analysis files a
// replace of destination by a copy of source (zo_replace_with_copy) names
// in its mark: the source's that exist, brought with the copy, and
// destination's, which go with the old image. One that names more than a
// mark can hold (io_pair_mark_room) is not made.
int zo_replace_copy_companions(const char* source, const char* destination);

// zo_replace_say_not_written: the alert of a new image that could not be
// put in place as destination: when a mark of another change of
// destination is left beside it (another Tarvex changing it, or a change
// cut short that could not be settled now), that change and its mark are
// named, since the disk is not the cause; else the file not_written (the
// destination's file not written) as every failed write is said.
void zo_replace_say_not_written(const char* not_written, const char* destination);
