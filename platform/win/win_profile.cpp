// win_profile.cpp - private-profile files with the Windows semantics the
// ini configuration relies on (see win_profile.h).
//
// A file is read whole into lines, each kept with its own line end, so that
// a write can put every line it does not change back byte for byte. Files
// are small (tens of lines); nothing is cached, so a change made by another
// program is seen at the next read.

#include "platform/win/win_profile.h"

#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Line {
    std::string text; // without its line end
    std::string eol;  // "\r\n", "\n" or "" for a last line without one
};

// read_lines: the file's lines; 1 read, 0 missing, -1 unreadable.
int read_lines(const char* path, std::vector<Line>& lines) {
    lines.clear();
    FILE* f = std::fopen(path, "rb");
    if (!f) return errno == ENOENT ? 0 : -1;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return -1;
    size_t at = 0;
    while (at < all.size()) {
        size_t nl = all.find('\n', at);
        Line l;
        if (nl == std::string::npos) {
            l.text = all.substr(at);
            at = all.size();
        } else {
            l.text = all.substr(at, nl - at);
            l.eol = "\n";
            at = nl + 1;
        }
        if (!l.text.empty() && l.text.back() == '\r') {
            l.text.pop_back();
            l.eol = "\r" + l.eol;
        }
        lines.push_back(std::move(l));
    }
    return 1;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        a++;
    while (b > a && blank(s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

bool same_name(const std::string& a, const char* b) {
    return ndcore_str_cmp_nocase(a.c_str(), b) == 0;
}

// The text of line i as the parser sees it: a byte-order mark on the first
// line is not part of its text.
std::string parse_text(const std::vector<Line>& lines, size_t i) {
    const std::string& t = lines[i].text;
    if (i == 0 && t.compare(0, 3, "\xEF\xBB\xBF") == 0) return t.substr(3);
    return t;
}

// section_name: 1 when the line is a section header, with its name.
bool section_name(const std::string& text, std::string* name) {
    std::string t = trim(text);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    *name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// key_value: 1 when the line is a key line, with its key and value.
bool key_value(const std::string& text, std::string* key, std::string* value) {
    std::string t = trim(text);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = trim(t.substr(0, eq));
    if (value) {
        std::string v = trim(t.substr(eq + 1));
        if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
            v = v.substr(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// Where a section and a key are in the lines.
struct Place {
    long section = -1; // header line of the first section of the name
    long key = -1;     // first line of the key within it
    long last = -1;    // last key line of the section (else its header): new keys go after it
    std::string value; // the key's value
};

Place find(const std::vector<Line>& lines, const char* section, const char* key) {
    Place p;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string text = parse_text(lines, i), name, k, v;
        if (section_name(text, &name)) {
            if (p.section >= 0) break; // the first section of the name ends here
            if (same_name(name, section)) p.section = p.last = (long)i;
            continue;
        }
        if (p.section < 0 || !key_value(text, &k, &v)) continue;
        p.last = (long)i;
        if (p.key < 0 && same_name(k, key)) {
            p.key = (long)i;
            p.value = v;
        }
    }
    return p;
}

bool has_break(const char* s) {
    return std::strpbrk(s, "\r\n") != nullptr;
}

// TEMP_TRIES: how many temporary names a write tries, each taken by a
// sweep between its making and its hold.
constexpr int TEMP_TRIES = 100;

// make_temp: a new temporary file "<path>.tvwXXXXXX" (win_profile_is_temp_name)
// into *name, held (*hold; -1 where the file system cannot hold a file, its
// age then telling the start-up sweep that it may be a live write). Its
// descriptor, or -1.
int make_temp(const char* path, std::string* name, int* hold) {
    *hold = -1;
    for (int i = 0; i < TEMP_TRIES; i++) {
        *name = std::string(path) + ".tvwXXXXXX";
        const int fd = mkstemp(name->data());
        if (fd < 0) return -1;
        const int h = win_hold_file(name->c_str(), 0);
        const int err = errno;
        if (h >= 0) {
            *hold = h;
            return fd;
        }
        if (err != WIN_ERR_HELD && err != WIN_ERR_NOT_FOUND) return fd;
        // a start-up sweep took it before the hold: it goes with it
        ::close(fd);
    }
    return -1;
}

// write_atomic: the lines into a temporary file beside path, held while it
// lives (so that a start-up sweep never takes a write going on), then
// renamed over path. mode is the old file's permission bits, or -1 for a
// new file.
bool write_atomic(const char* path, const std::vector<Line>& lines, int mode) {
    std::string tmpl;
    int hold = -1;
    const int fd = make_temp(path, &tmpl, &hold);
    if (fd < 0) return false;
    std::string all;
    for (const Line& l : lines)
        all += l.text + l.eol;
    bool ok = true;
    size_t done = 0;
    while (ok && done < all.size()) {
        ssize_t w = ::write(fd, all.data() + done, all.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0)
            ok = false;
        else
            done += (size_t)w;
    }
    if (ok) {
        // a new file gets the usual permissions, not mkstemp's private ones
        mode_t m = (mode_t)mode;
        if (mode < 0) {
            mode_t mask = umask(0);
            umask(mask);
            m = 0666 & ~mask;
        }
        ok = fchmod(fd, m) == 0 && fsync(fd) == 0;
    }
    if (::close(fd) != 0) ok = false;
    if (ok) ok = win_move_file(tmpl.c_str(), path) == 0;
    if (!ok) ::unlink(tmpl.c_str());
    win_hold_release(hold);
    return ok;
}

// is_temp_char: one of mkstemp's letters or digits
bool is_temp_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

int win_profile_is_temp_name(const char* name) {
    // ".tvw" before the six is ours alone: a copy a user named
    // ("tarvexw.ini.backup", "tarvexw.ini.Old123") is never taken for one
    static const char mark[] = ".ini.tvw";
    const size_t suffix = sizeof mark - 1 + 6;
    const size_t n = name ? std::strlen(name) : 0;
    if (n <= suffix || std::strncmp(name + n - suffix, mark, sizeof mark - 1) != 0) return 0;
    for (size_t i = n - 6; i < n; i++)
        if (!is_temp_char(name[i])) return 0;
    return 1;
}

long win_profile_get(const char* path, const char* section, const char* key, const char* dflt,
                     char* out, size_t size) {
    if (!out || size == 0) return -1;
    std::vector<Line> lines;
    std::string value = dflt ? dflt : "";
    if (path && section && key && read_lines(path, lines) == 1) {
        Place p = find(lines, section, key);
        if (p.key >= 0) value = p.value;
    }
    ndcore_strlcpy(out, value.c_str(), size);
    return (long)value.size();
}

int win_profile_has(const char* path, const char* section, const char* key) {
    std::vector<Line> lines;
    if (!path || !section || !key || read_lines(path, lines) != 1) return 0;
    return find(lines, section, key).key >= 0;
}

int win_profile_put(const char* path, const char* section, const char* key, const char* value) {
    if (!path || !section || !key || !*key) return 0;
    if (!value) value = "";
    if (std::strchr(key, '=') || std::strchr(section, ']') || has_break(key) ||
        has_break(section) || has_break(value))
        return 0;
    std::vector<Line> lines;
    int got = read_lines(path, lines);
    if (got < 0) return 0;
    int mode = -1;
    struct stat st;
    if (got == 1 && ::stat(path, &st) == 0) mode = (int)(st.st_mode & 07777);

    // new lines take the file's own line end
    std::string eol = "\n";
    for (const Line& l : lines)
        if (!l.eol.empty()) {
            eol = l.eol;
            break;
        }
    std::string line = std::string(key) + "=" + value;
    Place p = find(lines, section, key);
    if (p.key >= 0) {
        lines[p.key].text = line;
    } else {
        if (p.section >= 0) {
            // after the section's last line, which may have been the file's
            // last line without a line end
            if (lines[p.last].eol.empty()) lines[p.last].eol = eol;
            lines.insert(lines.begin() + p.last + 1, Line{line, eol});
        } else {
            if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;
            lines.push_back(Line{"[" + std::string(section) + "]", eol});
            lines.push_back(Line{line, eol});
        }
    }
    return write_atomic(path, lines, mode) ? 1 : 0;
}
