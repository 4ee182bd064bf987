// zo_image.h - the current image's own blocks in the information record.
#pragma once

struct ZO_INFO;

// zo_misc_destroy: frees the image blocks of info and sets each field to
// null, each step skipped when its field is null already: the standards
// list being assigned (assign_stds), the intensity lookup with its arrays,
// the image header, the comment text, the background table, the line
// cache and the display record. Null accepted.
void zo_misc_destroy(ZO_INFO* info);
