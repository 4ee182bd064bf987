// zo_state.h - the busy indication of the main window.
#pragma once

// zo_busy: sets the information record's busy flag and, outside an
// unattended run, gives the image area the wait pointer.
void zo_busy();
// zo_unbusy: clears the busy flag and gives the image area its own pointer
// back; harmless without a zo_busy before it (calls are not counted).
void zo_unbusy();
