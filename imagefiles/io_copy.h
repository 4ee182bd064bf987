// io_copy.h - copying an image with its companion files under a new root
// name: the native image ".tvx", its image-information file ".tvi", the
// comment part ".cmt" and the analysis files of the program kinds. The
// lock file ".lck" is never copied.
#pragma once

// io_copy_image: copies the image at source (any extension; its root is
// taken) with its companions to the root of destination. 0 when the ".tvx"
// and the ".tvi" were copied; -1 when either is missing or cannot be
// copied (what was copied before stays), or when destination names the
// same image file as source (nothing is copied). The ".cmt" and the
// analysis files (kinds 409, 410, 411, 407, 404, 408, 406, in that order)
// are copied when they exist; their failures are not errors. Each file
// replaces an existing destination file whole (io_fmgr_copy_file).
int io_copy_image(const char* source, const char* destination);

// io_copy_image_companions: copies the ".cmt" and the analysis files (the
// kinds in io_copy_image's order) of the root of source, each that exists,
// to the root of destination, each replacing an existing file whole. Their
// failures are not errors; nothing else of destination is touched.
void io_copy_image_companions(const char* source, const char* destination);

// io_copy_image_file: copies one file. 0; -1 when source does not exist,
// when destination is the same file as source (however spelled or
// linked), or when the copy failed (destination as it was).
int io_copy_image_file(const char* source, const char* destination);

// io_same_file: 1 when destination exists and is the same file as source
// (the same file seen through any spelling, link or hard link), else 0;
// a destination that does not exist is never the same file.
int io_same_file(const char* source, const char* destination);
