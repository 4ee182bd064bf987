// io_temp.cpp - temporary names and the sweep of those left.
//
// The number is drawn from a generator seeded once per process from the
// system's random source, so runs do not repeat each other's names; a name
// that is taken is drawn again (up to IO_TEMP_TRIES times), and the file is
// created with exclusive creation so a name is never shared.
//
// The temporary files this process made and holds for their writers are
// kept in a table (their names and holds), so that the writer needs no
// hold of its own: it lets the file go by its name, and a window that
// shows a report takes the hold over. The entries of files renamed away or
// deleted without a word are let go at the next name made, so the table
// holds only files still there.
//
// Cost: a sweep is one listing of the folder and, for each temporary name
// in it, one look at the file; only a stale one is held, and only then are
// the marks of the folder read (each at most MARK_BYTES) and the roots of
// its images gathered, from the listing already in hand.

#include "core/io_temp.h"

#include "core/io_del.h"
#include "core/kx_ini.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

char s_temp_dir[KX_PATH_SIZE];
char s_dib_dir[KX_PATH_SIZE];
const int IO_TEMP_TRIES = 100;

// the prefix of the temporary names made here, held while they are used
const char* const HELD_PREFIX = "tvw";
// the prefix of an older Tarvex's, held by nothing
const char* const OLDER_PREFIX = "tvx";
long long s_stale_seconds = IO_TEMP_STALE_SECONDS;
constexpr long MARK_BYTES = 65536; // the most of a mark that is read

// the temporary files this process holds for their writers, and the holds
std::mutex s_held_lock;
std::map<std::string, int> s_held;

// the folders a write swept, with when (win_time_now)
std::map<std::string, long long> s_swept;
std::mutex s_swept_lock;

std::mt19937& generator() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

} // namespace

void io_temp_set_seed(unsigned long seed) {
    generator().seed((std::mt19937::result_type)seed);
}

namespace {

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
              const char* prefix) {
    if (!out || size == 0) return 0;
    std::uniform_int_distribution<long> digits(0, 99999);
    for (int i = 0; i < IO_TEMP_TRIES; i++) {
        char name[KX_PATH_SIZE * 4];
        ndcore_sprintf(name, sizeof name, "%s%s%05ld%s", folder.c_str(), prefix,
                       digits(generator()), ext);
        if (!ndcore_strlcpy(out, name, size)) break;
        // a root that names a user's image (tvw12345.tvx) is not ours: the
        // files a replace makes under it (its ".tvi", its companions) are
        // that image's own, and no sweep takes what lies beside it
        const std::string root(name, std::strlen(name) - std::strlen(ext));
        if (win_path_kind((root + ".tvx").c_str()) != WIN_PATH_NONE) continue;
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

bool digits5(const std::string& n, size_t from) {
    return n.size() >= from + 5 && std::all_of(n.begin() + (long)from, n.begin() + (long)from + 5,
                                               [](char c) { return c >= '0' && c <= '9'; });
}

// swept_name: a temporary name the program makes (io_temp_sweep_beside
// lists them), and only those: exact, in their case.
bool swept_name(const std::string& n) {
    if (n.size() < 9 || !digits5(n, 3)) return false;
    const std::string ext = n.substr(8);
    if (n.compare(0, 3, OLDER_PREFIX) == 0) return ext == ".tmp" || ext == ".xml";
    if (n.compare(0, 3, HELD_PREFIX) != 0) return false;
    if (ext == ".tmp" || ext == ".xml" || ext == ".tvi" || ext == ".tvk" || ext == ".cmt")
        return true;
    // (the kinds are fixed: listed once, not at each name of a folder)
    static const std::vector<std::string> analyses = io_analysis_exts();
    return std::find(analyses.begin(), analyses.end(), ext) != analyses.end();
}

// lower: s in lower case (ASCII letters only: the names compared are).
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return s;
}

// same_regular: 1 when the name file (not followed through a link) is
// still the regular file of identity id: what a sweep held is what it
// deletes, not something put under the name since.
bool same_regular(const std::string& file, const std::string& id) {
    WIN_FILE_STAMP now;
    return win_file_stamp(file.c_str(), &now) == 0 && now.regular && now.id == id;
}

bool ends_with(const std::string& s, const char* end) {
    const std::string e = end;
    return s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// mark_text: the first MARK_BYTES of a mark ("" when it cannot be read).
std::string mark_text(const std::string& path) {
    ND_FILE* f = FILE_New(path.c_str());
    std::string text;
    if (f && FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        text.resize(MARK_BYTES);
        const long n = ndcore_file_read(f, text.data(), MARK_BYTES);
        text.resize(n > 0 ? (size_t)n : 0);
    }
    ndcore_file_free(f);
    return text;
}

// make_held: a new temporary file of ext in folder, held (*hold; -1 where
// the file system cannot hold a file). 1, or 0 with out empty.
int make_held(char* out, size_t size, const std::string& folder, const char* ext, int* hold) {
    *hold = -1;
    for (int i = 0; i < IO_TEMP_TRIES; i++) {
        if (!make_temp(out, size, folder, ext, HELD_PREFIX)) return 0;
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
            SLOG("io_temp_name", SLOG_DETAIL4, "<%s> cannot be held (%d)", out, err);
            return 1;
        }
        // taken by a sweep: it goes with it
    }
    out[0] = 0;
    return 0;
}

// sweep_folder: io_temp_sweep_beside of folder (with its '/').
int sweep_folder(const std::string& folder) {
    std::vector<std::string> names;
    if (win_list_dir(folder.c_str(), names) != 0) return 0;
    const long long now = win_time_now();
    // read once a stale file is found, after the listing: a mark written
    // since names only files made since
    bool read_marks = false;
    std::string marks;
    std::set<std::string> images;
    int swept = 0;
    for (const std::string& n : names) {
        if (!swept_name(n)) continue;
        const std::string file = folder + n;
        // a link, a folder, a pipe or a device of that name is none of
        // ours: never followed, opened or deleted
        WIN_FILE_STAMP st;
        if (win_file_stamp(file.c_str(), &st) != 0 || !st.regular) continue;
        // written lately: perhaps a write still going on on another machine
        if (now - st.mtime_s < s_stale_seconds) continue;
        if (!read_marks) {
            marks = io_temp_marks(folder, names);
            images = io_temp_image_roots(names);
        }
        read_marks = true;
        // named by a mark: its image's next opening settles it
        if (marks.find(n.substr(0, 8)) != std::string::npos) {
            SLOG("io_temp_sweep_beside", SLOG_DETAIL4, "<%s> named by a mark: kept", file.c_str());
            continue;
        }
        // a user's image of a temporary's name, or one of its files
        if (io_temp_of_image(images, n)) {
            SLOG("io_temp_sweep_beside", SLOG_DETAIL4, "<%s> of an image: kept", file.c_str());
            continue;
        }
        // held: a write still going on, here or in another process
        const int h = win_hold_file(file.c_str(), 0);
        if (h < 0 && errno != WIN_ERR_NO_LOCKS) continue;
        // (the name may have been given another file, or a link, since)
        if ((h < 0 || win_hold_is(h, file.c_str())) && same_regular(file, st.id) &&
            win_delete_file(file.c_str()) == 0) {
            SLOG("io_temp_sweep_beside", SLOG_DETAIL1,
                 "<%s> unheld and unchanged for %llds, left by a write cut off: deleted",
                 file.c_str(), now - st.mtime_s);
            swept++;
        }
        win_hold_release(h);
    }
    return swept;
}

// sweep_due: io_temp_sweep_due of folder (with its '/').
void sweep_due(const std::string& folder) {
    const long long now = win_time_now();
    {
        std::lock_guard<std::mutex> lock(s_swept_lock);
        auto at = s_swept.find(folder);
        if (at != s_swept.end() && now - at->second < io_temp_stale_seconds()) return;
        s_swept[folder] = now;
    }
    sweep_folder(folder);
}

// make_kept: make_held, the hold kept in the table for the writer, after
// the folder's sweep when it is due: not of the temporary folder, which
// start-up sweeps (io_temp_sweep_left, by its own rules), nor of the
// current folder, which is nobody's.
int make_kept(char* out, size_t size, const std::string& folder, const char* ext) {
    if (!folder.empty() && folder != s_temp_dir) sweep_due(folder);
    int hold = -1;
    if (!make_held(out, size, folder, ext, &hold)) return 0;
    std::lock_guard<std::mutex> lock(s_held_lock);
    // the files renamed away or deleted since go from the table
    for (auto it = s_held.begin(); it != s_held.end();) {
        if (win_hold_is(it->second, it->first.c_str())) {
            ++it;
            continue;
        }
        win_hold_release(it->second);
        it = s_held.erase(it);
    }
    if (hold >= 0) s_held[out] = hold;
    return 1;
}

} // namespace

void io_set_temp_dir(const char* folder) {
    ndcore_strlcpy(s_temp_dir, with_slash(folder).c_str(), sizeof s_temp_dir);
}

const char* io_temp_dir() {
    return s_temp_dir;
}

int io_temp_name(char* out, size_t size) {
    return make_kept(out, size, s_temp_dir, ".tmp");
}

int io_temp_xml_name(char* out, size_t size) {
    return make_kept(out, size, s_temp_dir, ".xml");
}

int io_temp_name_in(char* out, size_t size, const char* folder) {
    if (!folder || !*folder) return io_temp_name(out, size);
    return make_kept(out, size, with_slash(folder), ".tmp");
}

int io_temp_name_beside(char* out, size_t size, const char* path) {
    return make_kept(out, size, folder_of(path), ".tmp");
}

void io_temp_let_go(const char* path) {
    if (!path) return;
    std::lock_guard<std::mutex> lock(s_held_lock);
    const auto it = s_held.find(path);
    if (it == s_held.end()) return;
    win_hold_release(it->second);
    s_held.erase(it);
}

int io_temp_take_hold(const char* path) {
    if (!path || !*path) return -1;
    {
        std::lock_guard<std::mutex> lock(s_held_lock);
        const auto it = s_held.find(path);
        if (it != s_held.end()) {
            const int hold = it->second;
            s_held.erase(it);
            if (win_hold_is(hold, path)) return hold;
            // another file was put under the name (a writer renamed its
            // own over it): that one is held instead
            win_hold_release(hold);
        }
    }
    return win_hold_file(path, 0);
}

int io_temp_held_beside(char* out, size_t size, const char* path, int* hold) {
    if (hold) *hold = -1;
    if (!hold) return 0;
    return make_held(out, size, folder_of(path), ".tmp", hold);
}

std::string io_temp_marks(const std::string& folder, const std::vector<std::string>& names) {
    std::string marks;
    for (const std::string& n : names)
        if (ends_with(n, ".tvr") || ends_with(n, ".tvr.new")) marks += mark_text(folder + n) + "\n";
    return marks;
}

std::set<std::string> io_temp_image_roots(const std::vector<std::string>& names) {
    std::set<std::string> roots;
    for (const std::string& n : names) {
        const std::string low = lower(n);
        if (ends_with(low, ".tvx")) roots.insert(low.substr(0, low.size() - 4));
    }
    return roots;
}

int io_temp_of_image(const std::set<std::string>& roots, const std::string& name) {
    return !roots.empty() && roots.count(lower(name.substr(0, name.find('.')))) ? 1 : 0;
}

int io_temp_sweep_beside(const char* path) {
    return sweep_folder(folder_of(path));
}

void io_temp_sweep_due(const char* path) {
    sweep_due(folder_of(path));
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
