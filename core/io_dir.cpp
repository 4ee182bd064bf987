// io_dir.cpp - folder listings by extension.
//
// The folder is read once into a growable list, filtered and sorted there,
// and only then copied into the caller's array, so entries that appear
// while it is read can never overrun what was allocated.

#include "core/io_dir.h"

#include "core/io_file.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns the contents of one folder into a sorted array of C strings holding the names with a given
// extension. io_get_dirext filters what win_list_dir returns through io_true_extension and a
// length test, then gives each kept name its own calloc buffer. *count is 0 from the start and set
// only on success, so it agrees with a null return. io_name_compare offers the same case-blind
// order to qsort, which passes pointers to the elements, hence the double dereference.
int io_name_compare(const void* a, const void* b) {
    return ndcore_str_cmp_nocase(*(const char* const*)a, *(const char* const*)b);
}

char** io_get_dirext(const char* folder, int* count, const char* extension) {
    SLOG("io_get_dirext", SLOG_ENTRY, "<%s> ext <%s>", folder ? folder : "",
         extension ? extension : "");
    if (count) *count = 0;
    std::vector<std::string> all;
    if (!folder || win_list_dir(folder, all) != 0) {
        SLOG("io_get_dirext", SLOG_EXIT, "can't read directory, NULL");
        return nullptr;
    }
    std::string wanted = std::string(".") + (extension ? extension : "");
    std::vector<std::string> names;
    for (const std::string& n : all) {
        if (!io_true_extension(n.c_str(), wanted.c_str())) continue;
        // The longest name kept has 255 characters, which leaves a byte for the terminator, so the
        // ndcore_strlcpy below never cuts a name.
        if (n.size() >= (size_t)IO_DIR_NAME_SIZE) {
            SLOG("io_get_dirext", SLOG_WARNING, "name too long, left out <%s>", n.c_str());
            continue;
        }
        names.push_back(n);
    }
    if (names.empty()) {
        SLOG("io_get_dirext", SLOG_EXIT, "no files");
        return nullptr;
    }
    // Names that differ only in case compare equal; the stable sort leaves those in the order
    // win_list_dir gave them.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ndcore_str_cmp_nocase(a.c_str(), b.c_str()) < 0;
    });
    char** list = (char**)std::calloc(names.size(), sizeof(char*));
    if (!list) return nullptr;
    for (size_t i = 0; i < names.size(); i++) {
        list[i] = (char*)std::calloc(1, IO_DIR_NAME_SIZE);
        if (!list[i]) {
            // Only entries 0 to i - 1 own a buffer here, and *count is still 0 for the null
            // return.
            for (size_t k = 0; k < i; k++)
                std::free(list[k]);
            std::free(list);
            SLOG("io_get_dirext", SLOG_EXIT, "out of memory, NULL");
            return nullptr;
        }
        ndcore_strlcpy(list[i], names[i].c_str(), IO_DIR_NAME_SIZE);
    }
    if (count) *count = (int)names.size();
    SLOG("io_get_dirext", SLOG_EXIT, "%d files", (int)names.size());
    return list;
}
