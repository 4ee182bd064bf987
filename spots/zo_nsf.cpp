// zo_nsf.cpp - the NSF folder list and the NSF services of the JPEG
// import (see zo_nsf.h).
//
// The list is an array of entries, each with its three texts, all from
// the memory wrappers and made to the length of what they hold, so no
// path is ever cut. The folder chosen last is kept as an owned text; the
// JPEG's path is that folder and the listed name joined with '/'.

#include "spots/zo_nsf.h"

#include "core/io_dir.h"
#include "core/io_file.h"
#include "core/io_name.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_time.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

std::string s_dir;            // the folder listed last
NSF_IMAGE** s_list = nullptr; // s_count entries
int s_count = 0;

// text: an owned copy of s, or null when memory runs out.
char* text(const std::string& s) {
    auto* t = (char*)kx_alloc_msg((long)s.size() + 1);
    if (t) std::memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

void free_entry(NSF_IMAGE* e) {
    if (!e) return;
    kx_free(e->image_name);
    kx_free(e->native_path);
    kx_free(e->jpg_name);
    kx_free(e);
}

void free_list() {
    for (int i = 0; i < s_count; i++)
        free_entry(s_list[i]);
    kx_free(s_list);
    s_list = nullptr;
    s_count = 0;
}

// make_entry: the entry of the JPEG name, or null when memory runs out.
NSF_IMAGE* make_entry(const char* jpg, const std::string& base) {
    std::string root(std::strlen(jpg) + 1, '\0');
    io_pathname_root(root.data(), root.size(), jpg);
    root.resize(std::strlen(root.c_str()));
    const std::string image = root + ".tvx";
    auto* e = (NSF_IMAGE*)kx_alloc_msg(sizeof(NSF_IMAGE));
    if (!e) return nullptr;
    e->jpg_name = text(jpg);
    e->image_name = text(image);
    e->native_path = text(base + image);
    if (!e->jpg_name || !e->image_name || !e->native_path) {
        free_entry(e);
        return nullptr;
    }
    return e;
}

std::string joined(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void blank(char* out, size_t size) {
    if (out && size) out[0] = 0;
}

} // namespace

int zo_nsf_list_folder(const char* folder, const char* base) {
    SLOG("zo_nsf_list_folder", SLOG_ENTRY, "<%s>, base <%s>", folder ? folder : "",
         base ? base : "");
    s_dir = folder ? folder : "";
    // 2. the previous list goes
    free_list();
    // 3. the JPEG files, sorted
    int n = 0;
    char** names = folder ? io_get_dirext(folder, &n, "jpg") : nullptr;
    if (!names || n <= 0) {
        std::free(names);
        SLOG("zo_nsf_list_folder", SLOG_EXIT, "Folder has no JPG images, %d", NSF_NO_JPEGS);
        return NSF_NO_JPEGS;
    }
    // 4. one entry per file; what was made before memory ran out is kept
    int r = NSF_OK;
    s_list = (NSF_IMAGE**)kx_alloc_msg((long)n * (long)sizeof(NSF_IMAGE*));
    if (!s_list) r = NSF_NO_MEMORY;
    const std::string b = base ? base : "";
    for (int i = 0; i < n; i++) {
        if (r == NSF_OK) {
            NSF_IMAGE* e = make_entry(names[i], b);
            if (e)
                s_list[s_count++] = e;
            else
                r = NSF_NO_MEMORY;
        }
        std::free(names[i]);
    }
    std::free(names);
    if (r != NSF_OK) {
        SLOG("zo_nsf_list_folder", SLOG_EXIT, "out of memory after %d of %d, %d", s_count, n, r);
        return r;
    }
    // 5.
    SLOG("zo_nsf_list_folder", SLOG_EXIT, "OK %d JPGs", s_count);
    return NSF_OK;
}

int zo_nsf_base_folder(char* out, size_t size) {
    blank(out, size);
    const char* home = std::getenv("HOME");
    if (!home || !*home || !out) return 0;
    std::string base = std::string(home) + "/Tarvex/NSF/";
    if (!io_is_folder(base.c_str()) && ndcore_make_dir(base.c_str()) != 0) {
        SLOG("zo_nsf_base_folder", SLOG_ERROR, "can't make <%s>", base.c_str());
        return 0;
    }
    if (!ndcore_strlcpy(out, base.c_str(), size)) {
        blank(out, size);
        return 0;
    }
    return 1;
}

const NSF_IMAGE* zo_nsf_image(int index) {
    return index >= 0 && index < s_count ? s_list[index] : nullptr;
}

void zo_nsf_imagepath(const char* caller, int index, char* path, size_t path_size, char* image,
                      size_t image_size) {
    SLOG("zo_nsf_imagepath", SLOG_ENTRY, "%s, %d", caller ? caller : "", index);
    blank(path, path_size);
    blank(image, image_size);
    const NSF_IMAGE* e = zo_nsf_image(index);
    if (!e) {
        SLOG("zo_nsf_imagepath", SLOG_EXIT, "bad iWhichJPG, blank");
        return;
    }
    const std::string jpg = joined(s_dir, e->jpg_name);
    if (!path || !image || jpg.size() >= path_size || std::strlen(e->native_path) >= image_size) {
        SLOG("zo_nsf_imagepath", SLOG_EXIT, "path too long, blank");
        return;
    }
    std::memcpy(path, jpg.c_str(), jpg.size() + 1);
    std::memcpy(image, e->native_path, std::strlen(e->native_path) + 1);
    SLOG("zo_nsf_imagepath", SLOG_EXIT, "<%s>, <%s>", path, image);
}

int zo_nsf_num_images() {
    return s_count;
}

void zo_nsf_date(char* out, size_t size) {
    if (!out || size == 0) return;
    WIN_SYSTEMTIME t{};
    win_local_time(&t);
    std::snprintf(out, size, "%4d%02d%02d", t.year, t.month, t.day);
}

struct NSF_LIST_KEPT {
    std::string dir;
    NSF_IMAGE** list;
    int count;
};

NSF_LIST_KEPT* zo_nsf_keep() {
    auto* kept = new (std::nothrow) NSF_LIST_KEPT{s_dir, s_list, s_count};
    if (!kept) return nullptr;
    s_dir.clear();
    s_list = nullptr;
    s_count = 0;
    SLOG("zo_nsf_keep", SLOG_DETAIL4, "<%s>, %d JPGs set aside", kept->dir.c_str(), kept->count);
    return kept;
}

void zo_nsf_put_back(NSF_LIST_KEPT* kept) {
    if (!kept) return;
    free_list();
    s_dir = std::move(kept->dir);
    s_list = kept->list;
    s_count = kept->count;
    delete kept;
    SLOG("zo_nsf_put_back", SLOG_DETAIL4, "<%s>, %d JPGs back", s_dir.c_str(), s_count);
}

void zo_nsf_forget(NSF_LIST_KEPT* kept) {
    if (!kept) return;
    for (int i = 0; i < kept->count; i++)
        free_entry(kept->list[i]);
    kx_free(kept->list);
    delete kept;
}
