// save_as.h - the Save As and Export commands of the File menu on the
// loaded image.
//
// Save As copies the loaded image under a new native-image name, writes the
// current analyses (unsaved changes included) into the copy and makes the
// copy the current image; the image it came from keeps its last saved
// state. Export writes the image as a TIFF or JPEG file of the user's
// choice through the export writer; the loaded image is not changed.
//
// Neither ever leaves a destination half replaced: every new file is
// written whole under a temporary name in the destination's folder and
// renamed into place, so a failure or a refusal leaves the user's files as
// they were.
#pragma once

// SAVE_AS_FORMAT: the commands of zo_save_as_activate.
enum { SAVE_AS_NATIVE = 0, SAVE_AS_EXPORT = 1 };

// zo_save_as_activate: carries out Save As (format 0) or Export (format 1)
// on the loaded image; both need one.
//   Save As: 1 when the copy was made and the information record now names
//   it (img_path, img_name; the copied image was unloaded); the caller then
//   loads img_path. 0 when cancelled, refused or failed: the loaded image
//   stays loaded and changed, and the destination is as it was.
//   Export: 1 when the file was written, or the user cancelled the export
//   dialog or declined to replace the chosen file; 0 when the file dialog
//   was cancelled or the export failed (the chosen file is as it was).
// Any other format: 0.
int zo_save_as_activate(int format);
