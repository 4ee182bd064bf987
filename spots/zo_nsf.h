// zo_nsf.h - what the JPEG import uses of the NSF folder jobs.
#pragma once

#include <cstddef>

// zo_nsf_imagepath: for index 0..n-1 of the NSF folder's JPEG images, the
// JPEG's path ("%s/%s" of folder and file name) and the path of the native
// image the job assigns to it; both empty for a bad index.
void zo_nsf_imagepath(const char* caller, int index, char* path, size_t path_size, char* image,
                      size_t image_size);
// zo_nsf_num_images: the number of JPEG images found in the NSF folder
// (0 before a folder was read).
int zo_nsf_num_images();
// zo_nsf_date: today's local date as "%4d%02d%02d" into out.
void zo_nsf_date(char* out, size_t size);
