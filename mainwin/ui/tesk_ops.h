// tesk_ops.h - the Tesk op lists: the first op of a plan, whether the
// colony plan can run without a user, building a plan's op list and the
// unattended run that follows it.
#pragma once

#include <cstdint>

// S_tesk_mode: the TESK_MODE of the run that goes on; TESK_MODE_NONE (0)
// when none does.
extern int32_t S_tesk_mode;

// tesk_obtain_op: the first op (TESK_OP) for a plan's How_obtain 0..9:
// Already, Open, camera, Twain, Calscan, TIFF, JPEG, Bitmap, RazeRir, NSF
// Folder; -1 for any other value.
int tesk_obtain_op(int how_obtain);

// tesk_auto_ops: 0 when the colony plan (uiWhich 13; the plan S_tesk_ptr
// points at) can run without a user, 1 when it needs one and for any other
// uiWhich. It needs none only when its images are opened or taken by the
// camera with a name (the "-image" path or a root name), it neither
// rotates nor flips (unless it may overwrite), asks no comment, defines
// its plates automatically, needs no detect, edit or filter step, and the
// colony filter reports a count above 0. Sets the plan's image index to 1
// and, with a root name, bUsingRoot and the first image's name.
int tesk_auto_ops(int uiWhich);

// tesk_load_ops: builds the op list of the current plan; the number of ops.
int tesk_load_ops(int uiWhich);
// tesk_dispatchNG: runs the whole unattended run without a window. 0 when
// every image was done; non-zero when the run ended early (an image not
// found or not opened, a polling time-out, a bad delay).
int tesk_dispatchNG();
