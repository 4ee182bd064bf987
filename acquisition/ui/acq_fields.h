// acq_fields.h - what the scanner and camera dialogs share in reading
// their controls (the new image's name and the radio groups) and in
// checking that their device is there. GUI thread only.
#pragma once

#include "platform/toolkit/ndtypes.h"

#include <string>

// ACQ_NAME: what a typed image name is.
enum ACQ_NAME { ACQ_NAME_EMPTY = 0, ACQ_NAME_INVALID = 1, ACQ_NAME_OK = 2 };

// acq_trimmed: text without the blanks (and tabs) at both ends.
std::string acq_trimmed(const char* text);
// acq_name_kind: ACQ_NAME_EMPTY for a name of blanks only, ACQ_NAME_INVALID
// for one holding any of # , . / : ? \ ~ @ (characters a file name may not
// carry here), else ACQ_NAME_OK.
int acq_name_kind(const char* text);
// The invalid-name message of both dialogs.
extern const char* const kAcqInvalidName;

// acq_radio_get: the index of the checked button among the first count
// children of group, or -1 when none is checked.
int acq_radio_get(ND_WIDGET group, int count);
// acq_radio_set: checks button index of group (the others of the group
// come off).
void acq_radio_set(ND_WIDGET group, int index);
// acq_field_text: the whole text of a field.
std::string acq_field_text(ND_WIDGET field);

// acq_source_ready: 1 when data_source, the TWAIN source of the dialog's
// device, is installed; else 0 after an alert saying why: no device at all
// (device, "camera" or "scanner", names the kind; short_name the one to
// connect), the sources cannot be listed, or this one is not installed.
// caller names the dialog in the trace.
int acq_source_ready(const char* device, const char* short_name, const char* data_source,
                     const char* caller);
