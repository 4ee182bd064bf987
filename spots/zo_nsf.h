// zo_nsf.h - the NSF folder: the JPEG images of one series, listed once
// before a batch run, each with the native image its import writes; and
// the small services of NSF mode that the JPEG import uses (the image
// paths by index, today's date as the name of the series' composites).
//
// The list lives from one listing to the next (it is not freed at exit).
// Paths are kept whole, whatever their length. GUI thread only.
#pragma once

#include <cstddef>

// The codes of zo_nsf_list_folder and zo_get_nsffolder, as the batch
// command expects them of a strip job (ELISA_ERR).
enum {
    NSF_OK = 0,
    NSF_CANCELLED = 1,  // the directory chooser was cancelled
    NSF_NO_MEMORY = 13, // the list or an entry cannot be allocated
    NSF_NO_JPEGS = 19,  // "Folder has no JPG images"
};

// NSF_IMAGE: one JPEG file of the folder; texts owned (kx_alloc_msg).
struct NSF_IMAGE {
    char* image_name;  // the JPEG's name without its extension, plus ".tvx"
    char* native_path; // base folder + image_name: where the import writes it
    char* jpg_name;    // the JPEG's name as listed in the folder
};

// zo_nsf_list_folder: lists the files of folder with the extension "jpg"
// (without case, sorted as io_get_dirext sorts them) into the NSF list,
// after freeing the previous list; base (ending with '/') is where the
// native images go. NSF_OK with the list made; NSF_NO_JPEGS (count 0)
// when the folder holds none or cannot be read; NSF_NO_MEMORY when the
// list or an entry cannot be allocated (the entries made are kept and
// counted).
int zo_nsf_list_folder(const char* folder, const char* base);

// zo_nsf_base_folder: the base folder of the native images, "Tarvex/NSF/"
// in the user's home folder, made when missing, into out (size bytes).
// 1, or 0 with out empty when there is no home folder, the path does not
// fit or the folder cannot be made.
int zo_nsf_base_folder(char* out, size_t size);

// zo_nsf_image: entry index of the list, or null for a bad index.
const NSF_IMAGE* zo_nsf_image(int index);

// zo_nsf_imagepath: for index 0..n-1 of the NSF folder's JPEG images, the
// JPEG's path ("%s/%s" of folder and file name) and the path of the native
// image the job assigns to it; both empty for a bad index, or when either
// does not fit its buffer (a cut path would name another file).
void zo_nsf_imagepath(const char* caller, int index, char* path, size_t path_size, char* image,
                      size_t image_size);
// zo_nsf_num_images: the number of JPEG images found in the NSF folder
// (0 before a folder was read).
int zo_nsf_num_images();
// zo_nsf_date: today's local date as "%4d%02d%02d" into out (cut to size).
void zo_nsf_date(char* out, size_t size);

// NSF_LIST_KEPT: a listing set aside while another folder is chosen for a
// run that may not start (the earlier run still stepping through its list).
struct NSF_LIST_KEPT;
// zo_nsf_keep: takes the list away (the NSF list is empty until the next
// listing), to be put back or forgotten; null when memory runs out (the
// list then stays).
NSF_LIST_KEPT* zo_nsf_keep();
// zo_nsf_put_back: the kept listing is the NSF list again, whatever was
// listed since (which is freed); kept is freed. Nothing for null.
void zo_nsf_put_back(NSF_LIST_KEPT* kept);
// zo_nsf_forget: frees the kept listing. Nothing for null.
void zo_nsf_forget(NSF_LIST_KEPT* kept);
