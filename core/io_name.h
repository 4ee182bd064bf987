// io_name.h - the names of an image's files. An image is known by its root
// name (its path without the extension); its companion files are the root
// followed by ".lck" (lock), ".tvi" (image information), ".cmt" (comment
// part of the analysis files) and one analysis-file extension per program
// kind. The image itself is root + ".tvx".
//
// Every maker writes into the caller's buffer out of size bytes and returns
// 1, or 0 with out empty when the name does not fit (a cut name would name
// another file). Both '/' and '\' separate folders in the paths given.
#pragma once

#include <cstddef>

// ANALYSIS_PROGRAM: the program kinds whose analysis files sit beside an
// image; 409 is this system's own.
enum ANALYSIS_PROGRAM : int {
    AP_NUVELLE = 404, // ".rq"
    AP_ROOT = 405,    // the root itself, no extension
    AP_DRAVON = 406,  // ".pm"
    AP_BRENTIS = 407, // ".hx"
    AP_STELLIX = 408, // ".gk"
    AP_TARVEX = 409,  // ".zo", this system
    AP_HALVORY = 410, // ".jw"
    AP_COLVANE = 411, // ".vy"
};

// io_analysis_ext: the extension of kind ("" for 405 and unknown kinds).
const char* io_analysis_ext(int kind);
// io_analysis_product: the product line of kind ("Tarvex Nuvelle\n"...),
// or null for 405, 409 and unknown kinds.
const char* io_analysis_product(int kind);

// io_analysis_text_type: the type of the text item that kind keeps in its
// ".cmt" part (502..509; 410 gives 509 and 411 gives 508), or 0 for an
// unknown kind.
int io_analysis_text_type(int kind);

// io_pathname_root: path without its extension: cut at the last '.' of the
// last path component; the whole path when that component has no '.' or
// its only '.' is its first character (a dotted folder keeps its name).
int io_pathname_root(char* out, size_t size, const char* path);

// root + ".lck", ".tvx", ".tvi", ".cmt", ".xml".
int io_lock_name(char* out, size_t size, const char* root);
int io_image_name(char* out, size_t size, const char* root);
int io_info_name(char* out, size_t size, const char* root);
int io_comment_name(char* out, size_t size, const char* root);
int io_xml_name(char* out, size_t size, const char* root);
// io_analysis_name: root + the extension of kind (the root alone for 405
// and unknown kinds).
int io_analysis_name(char* out, size_t size, const char* root, int kind);

// io_path_file: the file name with its extension.
int io_path_file(const char* path, char* out, size_t size);
// io_path_dir: the folder part with its trailing separator ("" for none).
int io_path_dir(const char* path, char* out, size_t size);

// zo_title_imagename: the file name of path, cut at its first '.' when the
// text from there is ".tvx" (without case): the name of an image in window
// titles and report headers. Returns out.
char* zo_title_imagename(const char* path, char* out, size_t size);
