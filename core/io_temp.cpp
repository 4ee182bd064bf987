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

#include <random>
#include <string>

namespace {

char s_temp_dir[KX_PATH_SIZE];
char s_dib_dir[KX_PATH_SIZE];
const int IO_TEMP_TRIES = 100;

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

int make_temp(char* out, size_t size, const std::string& folder, const char* ext) {
    if (!out || size == 0) return 0;
    std::uniform_int_distribution<long> digits(0, 99999);
    for (int i = 0; i < IO_TEMP_TRIES; i++) {
        char name[KX_PATH_SIZE * 4];
        ndcore_sprintf(name, sizeof name, "%stvx%05ld%s", folder.c_str(), digits(generator()), ext);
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
    std::string p = path ? path : "";
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "./" : p.substr(0, slash + 1);
    return make_temp(out, size, with_slash(folder.c_str()), ".tmp");
}

int SetWriteableDIBPath(const char* folder) {
    ndcore_strlcpy(s_dib_dir, folder ? folder : "", sizeof s_dib_dir);
    return 1;
}

const char* io_dib_path() {
    return s_dib_dir;
}
