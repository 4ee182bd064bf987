// zo_cmd_acquire.h - the acquisition commands' state and their test seam.
// The commands themselves (1011-1014) are zo_cmd_acquire (zo_cmd.h).
#pragma once

#include "core/info/zo_init.h"
#include "platform/toolkit/ndtypes.h"

#include <cstdint>

struct IMG_INFO;
struct IMGINTINFO;

// S_temp_path: the root of the temporary files of the last acquisition;
// S_load_img_path: the destination image chosen last (with ".tvx"); ""
// after a failed source-and-acquire. Both keep their values between
// commands.
extern char S_temp_path[ZO_PATH_SIZE];
extern char S_load_img_path[ZO_PATH_SIZE];

// ZO_ACQUIRE_DEVICE: the device calls the commands make, one pointer per
// operation of the acquisition layer with its signature and contract
// (acquisition/tik_kit.h, acquisition/ui/ui_acquire.h).
struct ZO_ACQUIRE_DEVICE {
    int (*twainsel_activate)(ND_WIDGET, int, int, int);
    const char* (*selected_source)();
    void (*set_source)(const char*);
    const char* (*make_file_name)();
    int (*device_acquire)(const char*, const char*, const char*, int, int, int);
    int (*choose_scanner)(ND_WIDGET, const char*, char*, int, int, int, int*, int*, char*, int32_t*,
                          int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
    int (*choose_camera)(ND_WIDGET, const char*, char*, char*, int, int, int32_t*, int32_t*,
                         int32_t*, int*, int*, char*);
    int (*camera_no_dialog)(IMG_INFO*, IMGINTINFO*, int, const char*);
    void (*set_camera_attribs)(int, int, int, int);
    void (*set_color_attrib)(int);
    int (*write_inmemory)(const char*, IMG_INFO*, IMGINTINFO*);
};

// zo_acquire_set_device: a test seam: the commands call device instead of
// the acquisition layer; null puts the acquisition layer back. Returns the
// device in use before (never null).
const ZO_ACQUIRE_DEVICE* zo_acquire_set_device(const ZO_ACQUIRE_DEVICE* device);
