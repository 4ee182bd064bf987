// zo_store.h - saving and loading the analyses of the current image: the
// information record and the annotation list go to the image-information
// file (".tvi") and the analysis file of this program (".zo" with its
// ".cmt" text part), and come back from them.
#pragma once

struct ZO_INFO;
struct IH_IMAGE;
struct ZO_IMG_STATE;

// zo_prepare_and_write: writes everything that exists; label only goes to
// the trace; image_name is the native image's path (files are named from
// its root); elisa_state, when not null, is written as the image state (and
// stays the caller's). An analysis file that failed to read in this run
// (zo_read_and_prepare_app) is first renamed aside, with its ".cmt" part,
// to its name + ".unreadable" (replacing a file of that name), and the
// user is told so in an alert; when it cannot be renamed it is not
// replaced and the save fails. The image-information file is written only
// from a record that was read or given since (see zo_read_and_prepare_inf).
// Returns 0 when both files were written (or the ".tvi" rightly left as it
// was), else a negative code (the user has been told).
int zo_prepare_and_write(const char* label, const char* image_name, IH_IMAGE* img, ZO_INFO* info,
                         ZO_IMG_STATE* elisa_state);
// zo_read_and_prepare_inf: reads root + ".tvi" into the record. 0; or -1
// when the file is missing, fails to read or holds no image header: the
// record's header and lookup then stay as they were, and until the user
// changes them or another ".tvi" is read, no save writes them (the old
// file is left as it is and the user told); a save of new ones sets the
// unread file aside as its name + ".unreadable" first.
int zo_read_and_prepare_inf(const char* image_name, IH_IMAGE* img, ZO_INFO* info);
// zo_read_and_prepare_app: reads the analysis file back and installs each
// block. A file that holds something but is refused installs nothing and is
// remembered for the rest of the run, so that the next save keeps it. An
// embryo list saved with its sizes in pixels is given them in mm^2, with
// its plates' limits, by the image's pixel size (zo_embryo_areas_loaded;
// read the ".tvi" first); the record is not marked changed by it.
void zo_read_and_prepare_app(const char* image_name, IH_IMAGE* img, ZO_INFO* info);
