// io_wrinf.h - writing the image-information file ".tvi": the image
// header (type 1) and the intensity lookup (type 2) of an image.
#pragma once

struct ND_FILE;
struct ANALYSIS_ITEM;
struct analysis_token;

// io_write_inf: writes the binary items of list (count items) into
// root + ".tvi", root being path without its extension. Text and other
// non-binary items are skipped; a binary type other than 1 and 2 fails the
// write. The old file is replaced only when the whole new one was written.
// 0; -3 for an empty list; -1 when the file cannot be made; -6 when a
// write failed (the old file is then kept). Every failure shows one error
// alert.
int io_write_inf(const char* path, ANALYSIS_ITEM** list, int count);

// io_write_inf_new: io_write_inf for the ".tvi" of a new image still under
// its temporary name (path): written straight under root + ".tvi", which
// must not exist yet (it is created exclusively), without a temporary file
// of its own and not synced (the replace that puts it in place syncs it
// before any rename): nothing reads it before the new pair is put in
// place, so a kill during the write leaves only files that the replace's
// mark names (io_pair.h). A failed write deletes it. The same results and
// alerts.
int io_write_inf_new(const char* path, ANALYSIS_ITEM** list, int count);

// io_write_inf_block: the ".tvi" dispatch: the block writer of the item's
// type (1 image header, 2 lookup) at the file's position. Its result, or
// -3 for any other type.
int io_write_inf_block(analysis_token* token, ND_FILE* file, ANALYSIS_ITEM* item);
