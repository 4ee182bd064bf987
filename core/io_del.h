// io_del.h - deleting files and an image's companion files, and the report
// of other programs' analysis files beside an image.
#pragma once

#include <string>
#include <vector>

// io_delete: deletes the file at path. 0, or -1 when there is no such file
// (the system is then not asked) or it cannot be deleted.
int io_delete(const char* path);

// io_delete_files: deletes, each only when it exists, root + ".lck",
// ".tvi", ".cmt", then the analysis files of kinds 404, 406, 407, 408, 409,
// 411 and 410, in that order. Used before an image is overwritten or
// deleted.
void io_delete_files(const char* root);
// io_delete_analysis_files: the same without ".tvi" and ".cmt".
void io_delete_analysis_files(const char* root);

// io_analysis_exts: the extensions of the seven analysis files, in the
// order above (no lock file, ".tvi" or ".cmt").
std::vector<std::string> io_analysis_exts();

// io_query_analysis_files: a new text (freed by the caller with kx_free):
// the product line of the last other program, in the order 404, 406, 407,
// 408, 411, 410, whose analysis file lies beside root; empty when there is
// none; null when memory runs out. program is not used.
char* io_query_analysis_files(const char* root, const char* program);
