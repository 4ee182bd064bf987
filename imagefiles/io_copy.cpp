// io_copy.cpp - copying an image with its companion files (see io_copy.h).
//
// Every file goes through io_fmgr_copy_file, which writes a temporary file
// beside the destination and renames it over it, so an interrupted copy
// never leaves a truncated file. A destination that is the source file
// itself is refused before anything is written.

#include "imagefiles/io_copy.h"

#include "core/io_file.h"
#include "core/io_name.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// root_of: the root of path, or "" when it does not fit a path.
std::string root_of(const char* path) {
    char root[KX_PATH_SIZE * 4];
    if (!path || !*path || !io_pathname_root(root, sizeof root, path)) return std::string();
    return root;
}

} // namespace

int io_same_file(const char* source, const char* destination) {
    if (!source || !destination) return 0;
    std::error_code ec;
    if (!std::filesystem::exists(destination, ec)) return 0;
    bool same = std::filesystem::equivalent(source, destination, ec);
    return !ec && same;
}

int io_copy_image_file(const char* source, const char* destination) {
    SLOG("io_copy_image_file", SLOG_ENTRY, "<%s> to <%s>", source ? source : "",
         destination ? destination : "");
    int r = -1;
    if (!source || !destination || !io_file_exists(source)) {
        SLOG("io_copy_image_file", SLOG_EXIT, "no source, -1");
        return -1;
    }
    if (io_same_file(source, destination)) {
        SLOG("io_copy_image_file", SLOG_EXIT, "the same file, -1");
        return -1;
    }
    r = io_fmgr_copy_file(source, destination);
    SLOG("io_copy_image_file", SLOG_EXIT, "%d", r);
    return r;
}

void io_copy_image_companions(const char* source, const char* destination) {
    std::string from = root_of(source), to = root_of(destination);
    if (from.empty() || to.empty()) return;
    io_copy_image_file((from + ".cmt").c_str(), (to + ".cmt").c_str());
    for (int kind :
         {AP_TARVEX, AP_HALVORY, AP_COLVANE, AP_BRENTIS, AP_NUVELLE, AP_STELLIX, AP_DRAVON}) {
        std::string ext = io_analysis_ext(kind);
        io_copy_image_file((from + ext).c_str(), (to + ext).c_str());
    }
}

int io_copy_image(const char* source, const char* destination) {
    SLOG("io_copy_image", SLOG_ENTRY, "<%s> to <%s>", source ? source : "",
         destination ? destination : "");
    // 1. the roots
    std::string from = root_of(source), to = root_of(destination);
    if (from.empty() || to.empty()) {
        SLOG("io_copy_image", SLOG_EXIT, "no root, -1");
        return -1;
    }
    // a copy onto the image itself would only destroy it
    if (io_same_file((from + ".tvx").c_str(), (to + ".tvx").c_str())) {
        SLOG("io_copy_image", SLOG_EXIT, "<%s.tvx> is the source image, -1", to.c_str());
        return -1;
    }
    // 2, 3. the image and its image-information file are required
    for (const char* ext : {".tvx", ".tvi"}) {
        if (io_copy_image_file((from + ext).c_str(), (to + ext).c_str()) != 0) {
            SLOG("io_copy_image", SLOG_EXIT, "cannot copy %s, -1", ext);
            return -1;
        }
    }
    // 4, 5. the comment part and the analysis files, when there are any
    io_copy_image_companions(source, destination);
    SLOG("io_copy_image", SLOG_EXIT, "0");
    return 0;
}
