// cam_unattended.h - the camera acquisition of the batch engine Tesk: no
// dialog, no alert, so that a batch can run with nobody there. The
// camera's source is the devices.ini camera's (LoadTvxCamera); the image
// is kept in memory by the acquisition kit (tik_inmemory), from where the
// analysis reads its pixels or tik_write_inmemory writes it. GUI thread
// only.
#pragma once

struct IMG_INFO;
struct IMGINTINFO;

// ui_acquire_cameraNG: acquires one image from the camera (exposure in
// milliseconds) as the kit's in-memory image with device code 26, filling
// header and lookup (records of the caller's) for it. The camera is asked
// for 24-bit colour, which becomes grey as the weighted sum of its
// channels; the copies "camera.bmp" and "grayscale.bmp" go to the
// writeable folder. path is only traced. 1 acquired; 0 (traced, nothing
// shown) for a missing record, a source that does not open (hide-UI
// switched off again), no image, or an image that is not in colour.
int ui_acquire_cameraNG(IMG_INFO* header, IMGINTINFO* lookup, int exposure, const char* path);
// CAM_TwainIni: hide-UI on and the camera's source opened and set (pixel
// type, 24 bits, lamp, exposure in seconds; the results of the settings
// are only traced). 1 when open; 0 when the source did not open.
int CAM_TwainIni(double exposure);
// CAM_TwainFini: closes the source and switches hide-UI off.
void CAM_TwainFini();
// ReleaseDib: frees the module's acquired bitmap and, with also_display,
// its display bitmap.
void ReleaseDib(int also_display);
