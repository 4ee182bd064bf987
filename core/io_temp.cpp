// io_temp.cpp - temporary names.
//
// The number is drawn from a generator seeded once per process from the
// system's random source, so runs do not repeat each other's names; a name
// that is taken is drawn again (up to IO_TEMP_TRIES times), and the file is
// created with exclusive creation so a name is never shared.

#include "core/io_temp.h"

#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

char s_temp_dir[KX_PATH_SIZE];
char s_dib_dir[KX_PATH_SIZE];
const int IO_TEMP_TRIES = 100;

// the temporary files held while they are written (io_temp_held_beside)
const char* const HELD_PREFIX = "tvw";
long long s_stale_seconds = IO_TEMP_STALE_SECONDS;

std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

// with_slash: folder with its trailing separator ('\' taken as '/').
std::string with_slash(const char* folder) {
    std::string f = folder ? folder : "";
    if (f.empty()) return f;
    if (f.back() == '\\')
        f.back() = '/';
    else if (f.back() != '/')
        f += '/';
    return f;
}

// folder_of: the folder of path with its trailing separator ("./" when
// path has none).
std::string folder_of(const char* path) {
    std::string p = path ? path : "";
    size_t slash = p.rfind('/');
    return with_slash(slash == std::string::npos ? "./" : p.substr(0, slash + 1).c_str());
}

int make_temp(char* out, size_t size, const std::string& folder, const char* ext,
              const char* prefix = "tvx") {
    if (!out || size == 0) return 0;
    std::uniform_int_distribution<long> digits(0, 99999);
    for (int i = 0; i < IO_TEMP_TRIES; i++) {
        char name[KX_PATH_SIZE * 4];
        ndcore_sprintf(name, sizeof name, "%s%s%05ld%s", folder.c_str(), prefix,
                       digits(generator()), ext);
        if (!ndcore_strlcpy(out, name, size)) break;
        int err = win_create_new(out);
        if (err == 0) {
            SLOG("io_temp_name", SLOG_DETAIL4, "<%s>", out);
            return 1;
        }
        if (err != WIN_ERR_EXISTS) break;
    }
    SLOG("io_temp_name", SLOG_ERROR, "no temporary name in <%s>", folder.c_str());
    out[0] = 0;
    return 0;
}

} // namespace

void io_set_temp_dir(const char* folder) {
    ndcore_strlcpy(s_temp_dir, with_slash(folder).c_str(), sizeof s_temp_dir);
}

const char* io_temp_dir() {
    return s_temp_dir;
}

int io_temp_name(char* out, size_t size) {
    return make_temp(out, size, s_temp_dir, ".tmp");
}

int io_temp_xml_name(char* out, size_t size) {
    return make_temp(out, size, s_temp_dir, ".xml");
}

int io_temp_name_in(char* out, size_t size, const char* folder) {
    if (!folder || !*folder) return io_temp_name(out, size);
    return make_temp(out, size, with_slash(folder), ".tmp");
}

int io_temp_name_beside(char* out, size_t size, const char* path) {
    return make_temp(out, size, folder_of(path), ".tmp");
}

int io_temp_held_beside(char* out, size_t size, const char* path, int* hold) {
    if (hold) *hold = -1;
    if (!hold) return 0;
    const std::string folder = folder_of(path);
    for (int i = 0; i < IO_TEMP_TRIES; i++) {
        if (!make_temp(out, size, folder, ".tmp", HELD_PREFIX)) return 0;
        const int h = win_hold_file(out, 0);
        const int err = errno;
        // still the file made: a sweep may have taken it before the hold
        if (h >= 0 && win_hold_is(h, out)) {
            *hold = h;
            return 1;
        }
        win_hold_release(h);
        if (h < 0 && err != WIN_ERR_HELD && err != WIN_ERR_NOT_FOUND) {
            // this file system cannot hold a file: its age tells instead
            SLOG("io_temp_held_beside", SLOG_DETAIL4, "<%s> cannot be held (%d)", out, err);
            return 1;
        }
        // taken by a sweep: it goes with it
    }
    out[0] = 0;
    return 0;
}

int io_temp_sweep_beside(const char* path) {
    const std::string folder = folder_of(path);
    std::vector<std::string> names;
    if (win_list_dir(folder.c_str(), names) != 0) return 0;
    const long long now = win_time_now();
    int swept = 0;
    for (const std::string& n : names) {
        // "tvw", five digits, ".tmp" or ".tvi": nothing else is ever touched
        const size_t prefix = std::strlen(HELD_PREFIX);
        if (n.size() != prefix + 9 || n.compare(0, prefix, HELD_PREFIX) != 0 ||
            (n.compare(prefix + 5, 4, ".tmp") != 0 && n.compare(prefix + 5, 4, ".tvi") != 0) ||
            !std::all_of(n.begin() + prefix, n.begin() + prefix + 5,
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string file = folder + n;
        // a folder, a pipe or a device of that name is none of ours: never
        // opened, never deleted
        if (win_path_kind(file.c_str()) != WIN_PATH_FILE) continue;
        // written lately: perhaps a write still going on on another machine
        const long long written = win_file_time(file.c_str());
        if (written < 0 || now - written < s_stale_seconds) continue;
        // held: a write still going on, here or in another process
        const int h = win_hold_file(file.c_str(), 0);
        if (h < 0 && errno != WIN_ERR_NO_LOCKS) continue;
        if ((h < 0 || win_hold_is(h, file.c_str())) && win_delete_file(file.c_str()) == 0) {
            SLOG("io_temp_sweep_beside", SLOG_DETAIL1,
                 "<%s> unheld and unchanged for %llds, left by a write cut off: deleted",
                 file.c_str(), now - written);
            swept++;
        }
        win_hold_release(h);
    }
    return swept;
}

long long io_temp_stale_seconds() {
    return s_stale_seconds;
}

long long io_temp_set_stale_seconds(long long seconds) {
    const long long old = s_stale_seconds;
    s_stale_seconds = seconds;
    return old;
}

int SetWriteableDIBPath(const char* folder) {
    ndcore_strlcpy(s_dib_dir, folder ? folder : "", sizeof s_dib_dir);
    return 1;
}

const char* io_dib_path() {
    return s_dib_dir;
}
