// ed_cmt.h - the modal comment panel ("ed_cmt") of the image.
#pragma once

#include "platform/toolkit/ndtypes.h"

// zo_edit_comments_activate: runs the panel owned by main_window over the
// image's comment; bMustHaveComment keeps OK disabled while the text is
// empty. 1 when OK ended the run (the text stored as the comment, the
// image marked edited, unless it was empty: an emptied text leaves the
// comment as it was); 0 when cancelled (Cancel, Escape), nothing stored.
int zo_edit_comments_activate(ND_WIDGET main_window, int bMustHaveComment);
