// zo_acquired.h - putting an acquired image in its place.
//
// An acquisition leaves its new image as a pair of work files under the
// acquisition kit's root in the writeable folder (root + ".tvx" and
// ".tvi"). The destination the user chose may lie anywhere, on another
// file system too (a USB or network images folder), and may name an
// existing image. The pair goes there as one replace, the same one every
// other command that writes over an image uses (zo_replace_image): so a
// failure at any step leaves the earlier image and its ".tvi" as they were,
// never new pixels under the old header nor one file of the pair without
// the other.
#pragma once

#include <string>

// zo_acquired_place: makes the work pair work_root + ".tvx" and ".tvi" the
// image destination (a ".tvx" path) and its ".tvi". Both work files are
// first brought whole to temporary names beside destination (renamed when
// they lie on its file system, else copied), then put in place with
// zo_replace_image, which also removes what described the earlier image
// (its analysis and comment files). The work files are gone whatever
// happens. 1 when the new
// image is in place; 0 when it is not: destination and its ".tvi" are then
// as they were, nothing of the new image is left beside them, and
// *not_written (when given) names the destination's file that could not be
// written: destination, or its ".tvi".
int zo_acquired_place(const char* work_root, const char* destination,
                      std::string* not_written = nullptr);

// zo_acquired_discard: deletes the work pair work_root + ".tvx" and
// ".tvi", each when it exists (an acquisition whose destination was
// cancelled, or that failed).
void zo_acquired_discard(const char* work_root);
