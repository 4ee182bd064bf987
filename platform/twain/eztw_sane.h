// eztw_sane.h - the scanner library calls of the TWAIN wrapper, in one
// table, so that tests can wrap them (a read that fails after n bytes, an
// option refused, device options set right after an open). Only the
// wrapper and its own tests include this header.
#pragma once

#include <sane/sane.h>

// EZTW_SANE_CALLS: every library call the wrapper makes.
struct EZTW_SANE_CALLS {
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize);
    void (*exit)();
    SANE_Status (*get_devices)(const SANE_Device*** list, SANE_Bool local_only);
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
    void (*close)(SANE_Handle handle);
    const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle handle, SANE_Int option);
    SANE_Status (*control_option)(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                  void* value, SANE_Int* info);
    SANE_Status (*get_parameters)(SANE_Handle handle, SANE_Parameters* params);
    SANE_Status (*start)(SANE_Handle handle);
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int max, SANE_Int* length);
    void (*cancel)(SANE_Handle handle);
    SANE_String_Const (*strstatus)(SANE_Status status);
};

// eztw_sane_library: the library's own calls.
const EZTW_SANE_CALLS* eztw_sane_library();
// eztw_sane_set_calls: the wrapper makes its calls through calls from now
// on (null: the library's own). Returns the table in use before.
const EZTW_SANE_CALLS* eztw_sane_set_calls(const EZTW_SANE_CALLS* calls);
// eztw_sane_handle: the handle of the open source, or null.
SANE_Handle eztw_sane_handle();
