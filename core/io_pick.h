// io_pick.h - the file pickers and the directory chooser. Every file the
// user picks goes through one of these.
//
// Filter lists are the toolkit's: "Label (*.ext)" entries separated by
// ";;", for example "TVX Files (*.tvx);;All Files (*.*)". Pickers return
// full paths.
#pragma once

#include <cstddef>

// io_win32_filelist: lets the user pick one or several files. *list
// receives an array of the picked paths (freed by the caller with
// kx_freelist_msg(list, count)); the result is their count, 0 when
// cancelled or out of memory (*list null). filter and filter_index (from 1)
// are used only when filter is given. With one pick *chosen_filter is the
// filter chosen in the picker, with several it is 0. With must_exist only
// existing files can be picked; without it (one pick) the picker names a
// file to write and takes a new name, typed or the proposed one.
// hide_readonly is a request the platform's picker has no use for.
int io_win32_filelist(char*** list, const char* caption, const char* folder, const char* file,
                      const char* filter, int filter_index, int hide_readonly, int multi,
                      int must_exist, int* chosen_filter);

// io_win32_singlefile: lets the user pick one file; its path in out (size
// bytes), with default_ext appended when the name has no extension. With
// must_exist 0 a new name is taken (see io_win32_filelist). 1, or 0 when
// cancelled, when filter is null, or when the path does not fit (an error
// alert names it and the limit, size - 1 characters).
int io_win32_singlefile(char* out, size_t size, const char* caption, const char* folder,
                        const char* file, const char* filter, const char* default_ext,
                        int hide_readonly, int must_exist);

// io_win32_singletvx: the native-image picker (".tvx" files). folder may
// be null; a given but empty folder (folder_size bytes) is first set to the
// writeable folder's "images" folder, which the caller then keeps. With
// must_exist 0 it is a destination: a new name is taken, and ".tvx" is
// added to a name without an extension. 1 with the path in out, else 0.
int io_win32_singletvx(char* out, size_t size, const char* caption, char* folder,
                       size_t folder_size, const char* file, int must_exist);

// io_images_folder: the writeable folder's "images" folder, where the
// native-image pickers start while no folder is known (no trailing '/'),
// copied into out (size bytes); 0 when it does not fit.
int io_images_folder(char* out, size_t size);

// io_win32_singletvxNG: the same choice without a picker, for unattended
// runs: a name containing ".tvx" is the full path; otherwise the path is
// folder (empty: the writeable folder's "images") + "/" + name + ".tvx".
// The path goes into out; 1 when that file exists, else 0.
int io_win32_singletvxNG(char* out, size_t size, const char* folder, const char* name);

// io_dirname: lets the user choose a folder, starting at start, in a
// chooser titled title ("Select a directory..." when null). A chosen
// folder that does not exist is made. Returns the folder (valid until the
// next call), or null when cancelled, when a file was chosen (an error alert
// says so) or when the folder cannot be made (an error alert too).
const char* io_dirname(const char* start, const char* title = nullptr);
