// zo_razerir.h - what the JPEG import uses of the strip (DAS) jobs: the
// RazeRir job's paths and the bookkeeping of strips imported in this job.
#pragma once

#include <cstddef>

// zo_elisa_dasalready_info: 1 when the strip of assay index was imported
// before in this job, with its saved image path, file name and dot count;
// else 0 with empty texts and 0 dots (also for a negative index or a
// missing assay).
int zo_elisa_dasalready_info(int index, char* path, size_t path_size, char* name, size_t name_size,
                             int* dots);
// zo_elisa_dasalready_bump: counts one more reuse of the assay's strip.
void zo_elisa_dasalready_bump(int index);
// zo_elisa_dasalready_save: keeps the image path and file name of the
// assay's strip and counts one import.
void zo_elisa_dasalready_save(int index, const char* path, const char* name);
// zo_razerir_tvxpath: the job's output path of the strip composite's
// native image into out ("" when there is none).
void zo_razerir_tvxpath(char* out, size_t size);
// zo_razerir_imagepath: makes assay index current and gives its strip
// image's path and name and its layout's dot count; a bad index leaves the
// path empty.
void zo_razerir_imagepath(const char* caller, int index, char* path, size_t path_size, char* name,
                          size_t name_size, int* dots);

// zo_razerir_numimages: the number of strip images of the RazeRir job
// (its assays in use, lowered to the ini's TeskImages when that is above
// 0 and smaller); 0 without a job.
int zo_razerir_numimages();

// zo_XML_single: sets up one unknown patient with one assay, for a strip
// image opened without a RazeRir job.
void zo_XML_single();
