// io_pair.cpp - the mark of a replace of an image pair (see io_pair.h).
//
// The mark is read as text of at most MARK_BYTES bytes; nothing in it is
// trusted, and every number in it is read with its range checked: a name
// is taken only as a file name in the image's folder (no folder part); the
// target only as the image's ".tvx", by the very name it was opened with
// (another letter case names another file); the new image only as one of the
// program's temporary names ("tvwNNNNN.tmp", "tvxNNNNN.tmp"), its ".tvi"
// only as that name's root + ".tvi", the kept old ".tvi" only as that root
// + ".tvk" (or as the "tvxNNNNN.tmp" copy of an older Tarvex, in a mark
// without its writer), never one of the image's own files; a companion to
// drop only as the image's ".tvi" (while no new one comes), its comment or
// one of its analysis files; a companion brought with the new image only
// as the image's comment or one of its analysis files, made under the
// root of a new image "tvwNNNNN.tmp" (in a mark with its writer), each
// once. A file is renamed or deleted only when it is a regular file (a
// link is never followed) whose identity is the one recorded, and, for
// the image's own files and a file moved, whose size and last write are
// the ones recorded where the mark records them; the ".tvi", the kept name
// and the companions brought of a new image whose identities are not
// recorded yet (the mark is written before them) only while the new
// image's temporary file, or the image it became, is the one recorded: a
// temporary name made exclusively is the writer's, and so are the names
// made from it. Where identities cannot tell the mark's files (a disk that
// numbers its files anew at each mount, a copied folder), the same files
// are moved or deleted by what their names hold instead: see "Settling by
// names" below.
//
// A mark that does not read as a whole mark cannot come from a replace that
// renamed anything (the mark of the renames is synced before it gets its
// name), so it is removed without acting on it, once its writer cannot be
// writing it still.
//
// Speed: an opening without a mark costs two look-ups. A replace writes
// its mark twice: before its files are made, not synced (a kill leaves it
// whole; should a power cut lose it, the new image and its header it named
// are swept once old, see io_temp_sweep_beside, and the kept name is only a
// second name of the old header), and before its renames, synced with its
// name, since the next opening acts on it. How the mark is written, so that
// an older Tarvex reads it and acts on it harmlessly, is said in io_pair.h.

#include "imagefiles/io_pair.h"

#include "core/io_del.h"
#include "core/io_name.h"
#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr size_t MARK_BYTES = 16384; // room for every companion's line
constexpr size_t PATH_BYTES = 4096;
// the drop lines an older reader accepts, the writer's among them
constexpr size_t MAX_DROPS = 16;
const char* const MARK_FIRST = "tarvex pair replace 1";
// the name of the writer's line: a companion no one makes
const char* const OWNER_EXT = ".owner";
// how often a waiting reader looks again
constexpr long long POLL_MS = 20;
long long s_wait_ms = 10000;

// STAMP: a named file's size and last write, as a stamp line records
// them (see "The stamp lines" below).
struct STAMP {
    bool known = false;          // recorded (older marks, and writing marks, record none)
    unsigned long long size = 0; // bytes
    long long seconds = 0;       // last write, seconds since 1970 (>= 0)
    long nanoseconds = 0;        // ... and its nanoseconds (0 to 999,999,999)
};

// DROP: a companion of the image to delete once it is replaced.
struct DROP {
    std::string name, id;
    STAMP stamp;
};

// PAIR_FILES: a mark as read.
struct PAIR_FILES {
    std::string target; // the image file's name
    std::string image, image_id;
    std::string header, header_id; // id "" when not known yet
    std::string kept, kept_id;     // "" while there is none
    STAMP image_stamp, header_stamp, kept_stamp;
    std::vector<DROP> drops;
    // the companions brought with the new image (name: its extension; id ""
    // until made)
    std::vector<DROP> brings;
    bool has_owner = false; // an older Tarvex records none
    // the mark of the renames (not the one written before the replace's
    // files are made): a replace may have renamed something
    bool renames = false;
    WIN_OWNER owner;
    long long written = 0; // when, by the writer's clock (seconds since 1970)
};

// the marks this process wrote and has in hand
std::vector<IO_PAIR_MARK*> s_in_hand;

// whether the folder a mark is being read in keeps its files' numbers
// across mounts (win_ids_last), while one is (IDS_OF)
bool s_ids_last = true;

// IDS_OF: s_ids_last for the folder given while one lives.
struct IDS_OF {
    bool before;
    explicit IDS_OF(const std::string& folder) : before(s_ids_last) {
        s_ids_last = win_ids_last(folder.empty() ? "." : folder.c_str()) != 0;
    }
    ~IDS_OF() { s_ids_last = before; }
};

// OWNED: a temporary file of io_pair_temp_beside's, its mark (null when it
// could not be marked), and the holds on the files under its name and its
// ".tvi"'s (-1: none).
struct OWNED {
    std::string temp;
    std::unique_ptr<IO_PAIR_MARK> mark;
    int holds[2] = {-1, -1};
};
std::vector<OWNED> s_owned;

// a brought companion's line: its name, this, then the root of the new
// image's temporary name; and its identity before it is made (no file's)
const char* const BROUGHT_FROM = " from ";
const char* const NOT_MADE = "0:0";

std::string root_of(const char* path) {
    char root[PATH_BYTES];
    return path && *path && io_pathname_root(root, sizeof root, path) ? root : "";
}

// folder_of: the folder part of path with its '/', "" for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string id_of(const std::string& path) {
    std::string id;
    return win_file_id(path.c_str(), &id) == 0 ? id : "";
}

// is_regular: path names a regular file (a link is not followed).
bool is_regular(const std::string& path) {
    WIN_FILE_STAMP now;
    return win_file_stamp(path.c_str(), &now) == 0 && now.regular;
}

// stamp_of: the size and last write of the regular file at path while its
// identity is id (not known otherwise).
STAMP stamp_of(const std::string& path, const std::string& id) {
    WIN_FILE_STAMP now;
    STAMP st;
    if (id.empty() || win_file_stamp(path.c_str(), &now) != 0 || !now.regular ||
        !win_same_file(now.id, id) || now.size < 0)
        return st;
    st.known = true;
    st.size = (unsigned long long)now.size;
    st.seconds = now.mtime_s;
    st.nanoseconds = now.mtime_ns;
    return st;
}

bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit((unsigned char)c)) return false;
    return true;
}

// is_id: a file identity as win_file_id gives it: digits, ':' and '.'.
bool is_id(const std::string& s) {
    if (s.size() < 3 || s.size() > 80 || s.find(':') == std::string::npos) return false;
    for (char c : s)
        if (!std::isdigit((unsigned char)c) && c != ':' && c != '.') return false;
    return true;
}

// is_name: a file name the mark can hold: one line, no folder.
bool is_name(const std::string& s) {
    if (s.empty() || s.size() > 255 || s == "." || s == "..") return false;
    for (char c : s)
        if (c == '/' || c == '\n' || c == '\r' || c == 0) return false;
    return true;
}

// is_own: name is one of the image's own files: a file name made of the
// image's stem, a '.' and one extension.
bool is_own(const std::string& name, const std::string& stem) {
    return is_name(name) && name.size() > stem.size() + 1 &&
           name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.' &&
           name.find('.', stem.size() + 1) == std::string::npos;
}

// is_temp: one of the program's temporary names beside an image: "tvw" or
// "tvx", five digits, ".tmp".
bool is_temp(const std::string& name) {
    return name.size() == 12 &&
           (name.compare(0, 3, "tvw") == 0 || name.compare(0, 3, "tvx") == 0) &&
           all_digits(name.substr(3, 5)) && name.compare(8, 4, ".tmp") == 0;
}

// header_of, kept_of: the ".tvi" and the kept name beside the file name
// (its root + ".tvi", ".tvk").
std::string header_of(const std::string& name) {
    return name_of(root_of(name.c_str())) + ".tvi";
}
std::string kept_of(const std::string& name) {
    return name_of(root_of(name.c_str())) + ".tvk";
}

// bringable: ext is the extension of a companion a replace may bring with
// its new image: the comment or an analysis file.
bool bringable(const std::string& ext) {
    if (ext == ".cmt") return true;
    for (const std::string& e : io_analysis_exts())
        if (e == ext) return true;
    return false;
}

// brought_name: the temporary name of the companion with the extension
// ext brought with the new image whose temporary name is image.
std::string brought_name(const std::string& image, const std::string& ext) {
    return name_of(root_of(image.c_str())) + ext;
}

// read_brought: the extension of the companion that a drop line's name
// names as brought with the new image image, or "" when it names none.
std::string read_brought(const std::string& name, const std::string& stem,
                         const std::string& image) {
    const std::string from = BROUGHT_FROM + name_of(root_of(image.c_str()));
    if (name.size() <= stem.size() + from.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - from.size(), from.size(), from) != 0)
        return "";
    const std::string ext = name.substr(stem.size(), name.size() - stem.size() - from.size());
    return bringable(ext) ? ext : "";
}

// is_image_name: name is the image file of the image whose stem is given:
// the stem and ".tvx" (in any case, as the image was named).
bool is_image_name(const std::string& name, const std::string& stem) {
    if (!is_own(name, stem) || name.size() != stem.size() + 4) return false;
    std::string ext = name.substr(stem.size() + 1);
    for (char& c : ext)
        c = (char)std::tolower((unsigned char)c);
    return ext == "tvx";
}

// image_file: the file name of the image at path (its ".tvx" path, or any
// path of its root): path's own name when it is an image's (as the image
// was named), else the stem + ".tvx", as the program names an image. A
// mark's target is taken only when it is this name exactly: names differ
// in letter case name other files.
std::string image_file(const std::string& path) {
    const std::string name = name_of(path), stem = name_of(root_of(path.c_str()));
    return is_image_name(name, stem) ? name : stem + ".tvx";
}

// is_companion: name is one of the image's companions that a replace drops:
// its ".tvi", its comment, or one of its analysis files.
bool is_companion(const std::string& name, const std::string& stem) {
    if (!is_own(name, stem)) return false;
    const std::string ext = name.substr(stem.size());
    return ext == ".tvi" || bringable(ext);
}

// is_older_kept: the name an older Tarvex gave the copy of the old ".tvi"
// (a temporary name of its own, "tvxNNNNN.tmp"); its marks record no writer.
bool is_older_kept(const std::string& name) {
    return is_temp(name) && name.compare(0, 3, "tvx") == 0;
}

// split: text's fields between the separator sep (empty ones too).
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + 1)
        fields.push_back(text.substr(from, at - from));
    fields.push_back(text.substr(from));
    return fields;
}

// read_number: s as a decimal number no larger than max: digits only (no
// sign, no blank), checked for range; false when it is not such a number.
bool read_number(const std::string& s, unsigned long long max, unsigned long long* v) {
    if (!all_digits(s)) return false;
    unsigned long long n = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (err != std::errc() || end != s.data() + s.size() || n > max) return false;
    *v = n;
    return true;
}

// owner_id: the writer's line's identity field.
std::string owner_id(const WIN_OWNER& o, long long when) {
    return std::to_string(o.host) + ":" + std::to_string(o.boot) + ":" + std::to_string(o.pid) +
           ":" + std::to_string(o.start) + ":" + std::to_string(when);
}

// read_owner: the writer recorded in id ("host:boot:process:start:time",
// the process a process number of the system, the time within a signed
// 64-bit number); false when id is not of that form.
bool read_owner(const std::string& id, WIN_OWNER* o, long long* when) {
    const std::vector<std::string> f = split(id, ':');
    const unsigned long long max[5] = {ULLONG_MAX, ULLONG_MAX, INT_MAX, ULLONG_MAX, LLONG_MAX};
    unsigned long long v[5];
    if (f.size() != 5) return false;
    for (size_t k = 0; k < 5; k++)
        if (!read_number(f[k], max[k], &v[k])) return false;
    o->host = v[0];
    o->boot = v[1];
    o->pid = (long long)v[2];
    o->start = v[3];
    *when = (long long)v[4];
    return true;
}

// ---------------------------------------------------------------------------
// The stamp lines. A pair put back by hand with cp (from a backup, or
// another image's files) is written into the files that are there, which
// keep their identities; so a mark records, beside each file it names with
// an identity, the file's size and last write as they were once the file
// was whole, and a file is taken for the one recorded only while all of
// them still match. Only the mark of the renames records them (its files
// are written and synced before it); a file a mark records no stamp of (the
// writing mark, an older Tarvex's mark) is taken by its identity alone.
//
//   drop <stamp>[:<stamp>] <stem>.stamp <file>[ <file>]
//
// <stamp> is "<size>:<seconds>.<nanoseconds>" (bytes; the last write in
// seconds since 1970 and nine digits of nanoseconds), one for each <file>,
// in order: "image", "header", "kept", the extension (without its '.') of
// a companion named to drop, or '+' and the extension of a companion
// brought with the new image (its temporary file, "+zo" for
// "tvw12345.zo"). A line stamps one or two files; each file is stamped at
// most once.
//
// Why a drop line: the Tarvex before this one reads between "kept" and
// "end" only drop lines, at most MAX_DROPS of them, and deletes a drop's
// file only while its identity is the one on the line; it takes a drop's
// name only as the image's stem, a '.' and no other '.'. The stamp line
// names a file no one makes (its name holds a blank, and no '.' after the
// stem's), and a field of two or four numbers with a '.' in the second,
// which no identity ("device:number", or three numbers) equals: that
// reader settles the mark by its identities and passes over these lines.
// The stamps take the drop lines the writer's, the companions dropped and
// those brought leave, two a line, in the order above: a replace that
// drops nothing it does not bring back needs at most six, and has them
// (the writer's line, nine companions, eleven stamps); one that both drops
// and brings many companions (a Save As onto an image with five or more
// of them, copying as many) has its brought files' stamps left out first,
// then its companions', each such file then taken by its identity alone.
// A stamp that does not fit its field (a last write before 1970, or a
// size and a time of more than 28 digits together, far beyond any disk) is
// not written either.

const char* const STAMP_EXT = ".stamp";
constexpr size_t STAMP_FIELD = 39; // the longest stamp written: two fit an identity field

// stamp_text: "<size>:<seconds>.<nanoseconds>", or "" when st is not known
// or does not fit.
std::string stamp_text(const STAMP& st) {
    if (!st.known || st.seconds < 0 || st.nanoseconds < 0 || st.nanoseconds > 999999999) return "";
    char ns[16];
    std::snprintf(ns, sizeof ns, "%09ld", st.nanoseconds);
    const std::string t = std::to_string(st.size) + ":" + std::to_string(st.seconds) + "." + ns;
    return t.size() <= STAMP_FIELD ? t : "";
}

// read_stamp: "<size>:<seconds>.<nanoseconds>" from the fields size and
// time; false when they are not of that form or out of range.
bool read_stamp(const std::string& size, const std::string& time, STAMP* st) {
    const size_t dot = time.find('.');
    unsigned long long n = 0, secs = 0, nanos = 0;
    if (dot == std::string::npos || time.size() - dot - 1 != 9 ||
        !read_number(size, ULLONG_MAX, &n) ||
        !read_number(time.substr(0, dot), (unsigned long long)LLONG_MAX, &secs) ||
        !read_number(time.substr(dot + 1), 999999999, &nanos))
        return false;
    st->known = true;
    st->size = n;
    st->seconds = (long long)secs;
    st->nanoseconds = (long)nanos;
    return true;
}

// BROUGHT_STAMP: what begins the word of a brought companion's stamp.
const char BROUGHT_STAMP = '+';

// stamped: the stamp of the file the mark m names as what ("image",
// "header", "kept", a dropped companion's extension or a brought one's
// after '+'), or null when m names no such file with an identity.
STAMP* stamped(PAIR_FILES* m, const std::string& what, const std::string& stem) {
    if (what == "image") return &m->image_stamp;
    if (what == "header") return m->header_id.empty() ? nullptr : &m->header_stamp;
    if (what == "kept") return m->kept.empty() ? nullptr : &m->kept_stamp;
    if (!what.empty() && what[0] == BROUGHT_STAMP) {
        for (DROP& b : m->brings)
            if (!b.id.empty() && b.name == "." + what.substr(1)) return &b.stamp;
        return nullptr;
    }
    for (DROP& d : m->drops)
        if (d.name == stem + "." + what) return &d.stamp;
    return nullptr;
}

// stamp_lines: the stamp lines of the mark m of the image whose stem is
// given (none when it records no stamp), at most room of them.
std::string stamp_lines(const PAIR_FILES& m, const std::string& stem, size_t room) {
    std::vector<std::pair<std::string, std::string>> stamps; // what, stamp
    auto add = [&](const std::string& what, const STAMP& st) {
        const std::string t = stamp_text(st);
        if (!t.empty()) stamps.emplace_back(what, t);
    };
    add("image", m.image_stamp);
    if (!m.header_id.empty()) add("header", m.header_stamp);
    if (!m.kept.empty()) add("kept", m.kept_stamp);
    for (const DROP& d : m.drops) {
        const std::string what = d.name.substr(stem.size() + 1);
        // (a companion under one of the files' words is never one a replace drops)
        if (what != "image" && what != "header" && what != "kept") add(what, d.stamp);
    }
    for (const DROP& b : m.brings)
        if (!b.id.empty()) add(BROUGHT_STAMP + b.name.substr(1), b.stamp);
    std::string text;
    for (size_t k = 0; k < stamps.size() && k < 2 * room; k += 2) {
        const bool two = k + 1 < stamps.size();
        text += "drop " + stamps[k].second + (two ? ":" + stamps[k + 1].second : "") + " " + stem +
                STAMP_EXT + " " + stamps[k].first + (two ? " " + stamps[k + 1].first : "") + "\n";
    }
    return text;
}

// read_stamp_line: the stamps of a stamp line (its identity field id, and
// the words after "<stem>.stamp " in whats) into the mark m, whose files
// are all read; false when the line is not of that form, or stamps a file
// m does not name with an identity, or one stamped already.
bool read_stamp_line(const std::string& id, const std::string& whats, const std::string& stem,
                     PAIR_FILES* m) {
    const std::vector<std::string> f = split(id, ':'), w = split(whats, ' ');
    if (w.empty() || w.size() > 2 || f.size() != 2 * w.size()) return false;
    for (size_t k = 0; k < w.size(); k++) {
        STAMP* st = stamped(m, w[k], stem);
        if (!st || st->known || !read_stamp(f[2 * k], f[2 * k + 1], st)) return false;
    }
    return true;
}
// ---------------------------------------------------------------------------

// parse: the mark's text as PAIR_FILES of the image whose file is named
// image (image_file); false when it is not a whole mark, or names what no
// replace of that image makes.
bool parse(const std::string& text, const std::string& image, PAIR_FILES* m) {
    const std::string stem = name_of(root_of(image.c_str()));
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    if (lines.size() < 7 || lines.size() > 7 + MAX_DROPS || lines[0] != MARK_FIRST ||
        lines.back() != "end")
        return false;
    // rest: the line's text after key and one space ("" when it is not key's)
    auto rest = [](const std::string& line, const std::string& key) {
        return line.size() > key.size() + 1 && line.compare(0, key.size() + 1, key + " ") == 0
                   ? line.substr(key.size() + 1)
                   : std::string();
    };
    // id_and_name: "<identity or -> <name>"
    auto id_and_name = [](const std::string& r, std::string* id, std::string* name) {
        const size_t space = r.find(' ');
        if (space == std::string::npos || space == 0) return false;
        *id = r.substr(0, space) == "-" ? "" : r.substr(0, space);
        *name = r.substr(space + 1);
        return !name->empty();
    };
    m->target = rest(lines[1], "target");
    const std::string state = rest(lines[2], "state");
    if (state != "writing" && state != "renaming") return false;
    if (!id_and_name(rest(lines[3], "image"), &m->image_id, &m->image) ||
        !id_and_name(rest(lines[4], "header"), &m->header_id, &m->header) ||
        !id_and_name(rest(lines[5], "kept"), &m->kept_id, &m->kept))
        return false;
    const std::string stamp_name = stem + STAMP_EXT + " ";
    std::vector<std::pair<std::string, std::string>> stamps; // identity field, files
    for (size_t k = 6; k + 1 < lines.size(); k++) {
        std::string id, name;
        if (!id_and_name(rest(lines[k], "drop"), &id, &name)) return false;
        if (name == stem + OWNER_EXT) {
            if (m->has_owner || !read_owner(id, &m->owner, &m->written)) return false;
            m->has_owner = true;
            continue;
        }
        if (name.compare(0, stamp_name.size(), stamp_name) == 0) {
            stamps.emplace_back(id, name.substr(stamp_name.size()));
            continue;
        }
        if (const std::string ext = read_brought(name, stem, m->image); !ext.empty()) {
            for (const DROP& b : m->brings)
                if (b.name == ext) return false;
            // (its identity, or none yet: never "-", which an older reader refuses)
            if (!is_id(id)) return false;
            m->brings.push_back({ext, id == NOT_MADE ? "" : id, {}});
            continue;
        }
        m->drops.push_back({name, id, {}});
    }
    if (m->kept == "-") m->kept.clear();
    // the image file itself, in its folder, by its own name
    if (m->target != image || !is_image_name(m->target, stem)) return false;
    // the new image under one of the program's temporary names, its ".tvi"
    // beside it
    if (!is_temp(m->image) || !is_id(m->image_id)) return false;
    if (m->header != header_of(m->image)) return false;
    if (!m->header_id.empty() && !is_id(m->header_id)) return false;
    if (m->kept.empty() != m->kept_id.empty()) return false;
    // the old ".tvi" kept under the new image's root, or in a copy under a
    // temporary name of its own by an older Tarvex
    if (!m->kept.empty() &&
        ((m->kept != kept_of(m->image) && (m->has_owner || !is_older_kept(m->kept))) ||
         !is_id(m->kept_id) || m->kept == m->image))
        return false;
    // a replace without a new ".tvi" keeps no copy of the old one
    if (m->header_id.empty() && !m->kept.empty()) return false;
    // a companion to drop: the image's ".tvi" (only when no new one takes
    // its name), its comment or an analysis file, each named once
    for (size_t k = 0; k < m->drops.size(); k++) {
        const DROP& d = m->drops[k];
        if (!is_companion(d.name, stem) || !is_id(d.id) ||
            (d.name == header_of(m->target) && !m->header_id.empty()))
            return false;
        for (size_t j = 0; j < k; j++)
            if (m->drops[j].name == d.name) return false;
    }
    // a companion brought (each once, its extension a comment's or an
    // analysis file's: read_brought) only by the program that records its
    // writer, whose new image is a "tvwNNNNN.tmp"
    if (!m->brings.empty() && (!m->has_owner || m->image.compare(0, 3, "tvw") != 0)) return false;
    for (const auto& [id, whats] : stamps)
        if (!read_stamp_line(id, whats, stem, m)) return false;
    // (only the mark of the renames records stamps, a kept header, the
    // companions to drop and the identities of those brought; one that
    // names so many companions that no stamp fits still names them)
    m->renames = !stamps.empty() || !m->kept.empty() || !m->drops.empty() ||
                 (!m->has_owner && state == "renaming");
    for (const DROP& b : m->brings)
        m->renames = m->renames || !b.id.empty();
    return true;
}

std::string text_of(const PAIR_FILES& m, const std::string& stem) {
    auto or_none = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::string text = std::string(MARK_FIRST) + "\ntarget " + m.target +
                       "\nstate renaming\nimage " + m.image_id + " " + m.image + "\nheader " +
                       or_none(m.header_id) + " " + m.header + "\nkept " + or_none(m.kept_id) +
                       " " + or_none(m.kept) + "\n";
    text += "drop " + owner_id(win_owner_self(), win_time_now()) + " " + stem + OWNER_EXT + "\n";
    for (const DROP& d : m.drops)
        text += "drop " + d.id + " " + d.name + "\n";
    for (const DROP& b : m.brings)
        text += "drop " + (b.id.empty() ? std::string(NOT_MADE) : b.id) + " " + stem + b.name +
                BROUGHT_FROM + name_of(root_of(m.image.c_str())) + "\n";
    // what room the drop lines leave for the stamps
    const size_t lines = 1 + m.drops.size() + m.brings.size();
    return text + stamp_lines(m, stem, lines < MAX_DROPS ? MAX_DROPS - lines : 0) + "end\n";
}

// remove_if: deletes file when it is the file of identity id (the
// replace's own files, as it recorded them). True when it is gone (or was
// not that file).
bool remove_if(const std::string& file, const std::string& id) {
    if (id.empty() || !win_same_file(id_of(file), id)) return true;
    return win_delete_file(file.c_str()) == 0;
}

// What a recovery finds under a name the mark names: never through a link,
// and only a regular file is ever the file recorded.
enum FOUND {
    FOUND_OTHER = 0,     // nothing, or another file than the one recorded
    FOUND_REWRITTEN = 1, // the file recorded, written since (put back by hand)
    FOUND_IT = 2,        // the file recorded, as recorded
};

// same_stamp: the size and last write now of a file are st.
bool same_stamp(const WIN_FILE_STAMP& now, const STAMP& st) {
    return st.known && now.size >= 0 && (unsigned long long)now.size == st.size &&
           now.mtime_s == st.seconds && now.mtime_ns == st.nanoseconds;
}

// found: what file is, against the identity id and the stamp st the mark
// records of it (st not known: by the identity alone). The trace says why
// a file of that identity is not taken.
int found(const std::string& file, const std::string& id, const STAMP& st) {
    WIN_FILE_STAMP now;
    if (id.empty() || win_file_stamp(file.c_str(), &now) != 0) return FOUND_OTHER;
    if (!now.regular) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> is not a regular file: left as it is",
             file.c_str());
        return FOUND_OTHER;
    }
    if (!win_same_file(now.id, id)) return FOUND_OTHER;
    if (st.known && !same_stamp(now, st)) {
        SLOG("io_pair_recover", SLOG_DETAIL1,
             "<%s> was written since the mark recorded it: left as it is (%lld bytes, now %lld)",
             file.c_str(), (long long)st.size, now.size);
        return FOUND_REWRITTEN;
    }
    return FOUND_IT;
}

// begins: the bytes of the file at part are the first bytes of the file at
// whole (both small: headers). False when either cannot be read.
bool begins(const std::string& whole, const std::string& part) {
    std::string bytes[2];
    const std::string* paths[2] = {&whole, &part};
    for (int k = 0; k < 2; k++) {
        ND_FILE* f = FILE_New(paths[k]->c_str());
        const bool open = f && FILE_TryOpen(f, ND_READ, ND_BINARY);
        char block[4096];
        for (long n; open && (n = ndcore_file_read(f, block, (long)sizeof block)) > 0;) {
            bytes[k].append(block, (size_t)n);
            if (bytes[k].size() > MARK_BYTES * 64) break;
        }
        ndcore_file_free(f);
        if (!open) return false;
    }
    return bytes[1].size() <= bytes[0].size() &&
           bytes[0].compare(0, bytes[1].size(), bytes[1]) == 0;
}

// is_it: file is the regular file recorded, identity and stamp alike.
bool is_it(const std::string& file, const std::string& id, const STAMP& st) {
    return found(file, id, st) == FOUND_IT;
}

// remove_recorded: deletes one of the replace's temporary files when it is
// the regular file of identity id: a name the program makes exclusively,
// which no file put back by hand takes. True when it is gone (or was
// another file).
bool remove_recorded(const std::string& file, const std::string& id) {
    if (found(file, id, STAMP()) == FOUND_OTHER) return true;
    return win_delete_file(file.c_str()) == 0;
}

// remove_image: deletes the new image's temporary file when it is the file
// of identity id, or empty: the empty file that reserved the name before
// the writer renamed its own over it (nothing is lost with it). True when
// it is gone (or was another file).
bool remove_image(const std::string& file, const std::string& id) {
    WIN_FILE_STAMP now;
    if (win_file_stamp(file.c_str(), &now) != 0 || !now.regular) return true;
    if (win_same_file(now.id, id) || now.size == 0) return win_delete_file(file.c_str()) == 0;
    return true;
}

// remove_any: deletes file, the replace's by its name, when it is a regular
// file. True when it is gone (or is no regular file: left as it is).
bool remove_any(const std::string& file) {
    WIN_FILE_STAMP now;
    if (win_file_stamp(file.c_str(), &now) != 0) return true;
    if (!now.regular) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> is not a regular file: left as it is",
             file.c_str());
        return true;
    }
    return win_delete_file(file.c_str()) == 0;
}

// drop: deletes the companions of the replaced image in folder that the
// mark m names, each while it is the file recorded. True when none of them
// is left (one written since is the user's, and stays).
bool drop(const std::string& folder, const PAIR_FILES& m) {
    bool gone = true;
    for (const DROP& d : m.drops)
        if (is_it(folder + d.name, d.id, d.stamp))
            gone = win_delete_file((folder + d.name).c_str()) == 0 && gone;
    return gone;
}

// bring_one: the companion brought under temp (identity id, stamp st)
// takes its place, while it is that regular file as recorded and place
// holds nothing or, as recorded, a companion of drops (path, identity,
// stamp): renamed with move (win_rename_file, or win_move_file, which
// writes the folder out). One whose place holds another file (a companion
// written or put back since, or no regular file) is deleted instead. True
// when temp is no longer the file recorded (*moved set when it took its
// place).
bool bring_one(const std::string& temp, const std::string& id, const STAMP& st,
               const std::string& place, const std::vector<DROP>& drops,
               int (*move)(const char*, const char*), bool* moved) {
    if (found(temp, id, st) != FOUND_IT) return true;
    WIN_FILE_STAMP now;
    bool free = win_file_stamp(place.c_str(), &now) == WIN_ERR_NOT_FOUND;
    for (const DROP& d : drops)
        free = free || (name_of(d.name) == name_of(place) && is_it(place, d.id, d.stamp));
    if (!free) {
        SLOG("io_pair_bring", SLOG_WARNING, "<%s> is not the replaced image's: <%s> goes instead",
             place.c_str(), temp.c_str());
        return win_delete_file(temp.c_str()) == 0;
    }
    if (move(temp.c_str(), place.c_str()) != 0) return false;
    *moved = true;
    return true;
}

// bring: puts the companions the mark m of the image in folder brings in
// their places, its new image being in place. True when none is left.
bool bring(const std::string& folder, const PAIR_FILES& m) {
    std::vector<DROP> drops = m.drops;
    for (DROP& d : drops)
        d.name = folder + d.name;
    const std::string stem = name_of(root_of(m.target.c_str()));
    bool all = true, moved = false;
    for (const DROP& b : m.brings)
        all = bring_one(folder + brought_name(m.image, b.name), b.id, b.stamp,
                        folder + stem + b.name, drops, win_move_file, &moved) &&
              all;
    return all;
}

// settle: finishes or undoes the replace that the mark m of the image in
// folder records; with named false, a mark that never got its name, before
// which nothing of the pair was renamed, so only the files it names go.
// An image or ".tvi" of the replace written since (a pair put back by hand
// with cp) is the user's: the image's files then stay as they are. True
// when the pair is whole and nothing the mark names is left.
bool settle(const std::string& folder, const PAIR_FILES& m, bool named) {
    const std::string target = folder + m.target;
    const std::string tvi = root_of(target.c_str()) + ".tvi";
    const std::string image = folder + m.image, header = folder + m.header;
    const std::string kept = folder + (m.kept.empty() ? kept_of(m.image) : m.kept);
    const int target_is = named ? found(target, m.image_id, m.image_stamp) : FOUND_OTHER;
    const bool replaced = target_is == FOUND_IT;
    // the names made from the new image's are the replace's while that
    // file, or the image it became, is the one recorded
    const bool ours_by_name =
        target_is != FOUND_OTHER || found(image, m.image_id, STAMP()) != FOUND_OTHER;
    int tvi_is =
        named && !m.header_id.empty() ? found(tvi, m.header_id, m.header_stamp) : FOUND_OTHER;
    // (a replace whose renames were refused puts the old header's bytes
    // back over the new one: one cut short left a part of them)
    if (tvi_is == FOUND_REWRITTEN && !replaced && !m.kept.empty() &&
        is_it(kept, m.kept_id, m.kept_stamp) && begins(kept, tvi)) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> holds a part of the old header", tvi.c_str());
        tvi_is = FOUND_IT;
    }
    bool whole = true;
    if (replaced) {
        // both renames were made: the old header's kept name has served,
        // and what described the old image goes
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was replaced: finished", target.c_str());
        if (tvi_is == FOUND_OTHER && is_it(header, m.header_id, m.header_stamp)) {
            // the header's rename did not reach the disk before the image's
            SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> put in place after its image", tvi.c_str());
            whole = win_move_file(header.c_str(), tvi.c_str()) == 0;
        }
        const bool brought = bring(folder, m);
        whole = drop(folder, m) && brought && whole;
    } else if (target_is == FOUND_REWRITTEN || tvi_is == FOUND_REWRITTEN) {
        // the new image, or its header in place, was written since: a pair
        // put back by hand over the replace's files stays as it is, with
        // what describes it
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was put back by hand: its files stay",
             target.c_str());
    } else if (tvi_is == FOUND_IT) {
        // the new header over the old pixels: the old one back
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was not replaced: undone", target.c_str());
        if (m.kept.empty()) {
            // the old pair had no ".tvi"
            whole = win_delete_file(tvi.c_str()) == 0;
        } else if (is_it(kept, m.kept_id, m.kept_stamp)) {
            whole = win_move_file(kept.c_str(), tvi.c_str()) == 0;
        } else {
            // its old header is nowhere: the new pair is made whole instead
            SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> not put back", tvi.c_str());
            whole = is_it(image, m.image_id, m.image_stamp) &&
                    win_move_file(image.c_str(), target.c_str()) == 0 && bring(folder, m) &&
                    drop(folder, m);
        }
    } else if (named) {
        // the image's ".tvi" is the old one, or no longer the replace's (a
        // pair put back by hand): it stays as it is
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was not replaced: its files stay",
             target.c_str());
    }
    // the temporary files
    const bool kept_gone =
        m.kept.empty() ? !ours_by_name || remove_any(kept) : remove_recorded(kept, m.kept_id);
    const bool header_gone = m.header_id.empty() ? !ours_by_name || remove_any(header)
                                                 : remove_recorded(header, m.header_id);
    bool brought_gone = true;
    for (const DROP& b : m.brings) {
        const std::string temp = folder + brought_name(m.image, b.name);
        brought_gone =
            (b.id.empty() ? !ours_by_name || remove_any(temp) : remove_recorded(temp, b.id)) &&
            brought_gone;
    }
    return remove_image(image, m.image_id) && header_gone && kept_gone && brought_gone && whole;
}

// newest: the latest time (seconds since 1970) at which the mark at path,
// its writer, or a file it names was written.
long long newest(const std::string& path, const std::string& folder, const PAIR_FILES* m) {
    long long t = win_file_time(path.c_str());
    if (!m) return t;
    t = std::max(t, m->written);
    for (const std::string& name :
         {m->image, m->header, m->kept.empty() ? kept_of(m->image) : m->kept})
        if (!name.empty()) t = std::max(t, win_file_time((folder + name).c_str()));
    for (const DROP& b : m->brings)
        t = std::max(t, win_file_time((folder + brought_name(m->image, b.name)).c_str()));
    return t;
}

// by_age: whether a mark whose writer cannot be examined may be acted on:
// once neither it nor anything it names has changed for a time no write in
// flight lets pass. *why says which.
bool by_age(const std::string& path, const std::string& folder, const PAIR_FILES* m,
            std::string* why) {
    const long long age = win_time_now() - newest(path, folder, m);
    *why += ", unchanged for " + std::to_string(age) + " s (bound " +
            std::to_string(io_temp_stale_seconds()) + " s)";
    return age >= io_temp_stale_seconds();
}

// odd_file: the first of the temporary files the mark m of the image in
// folder names (by the names the replace makes: the new image, its
// ".tvi", the kept header and the companions brought) that is there but is
// no regular file, or "": the program makes none but regular files under
// them, so a mark naming a link, a pipe, a folder or a device there is no
// mark of its replace, and nothing it names is acted on. (A companion to
// drop, or the place of one brought, that is no regular file is only left
// as it is: see drop and bring_one.)
std::string odd_file(const std::string& folder, const PAIR_FILES& m) {
    std::vector<std::string> names = {m.image, m.header,
                                      m.kept.empty() ? kept_of(m.image) : m.kept};
    for (const DROP& b : m.brings)
        names.push_back(brought_name(m.image, b.name));
    for (const std::string& name : names) {
        WIN_FILE_STAMP now;
        if (win_file_stamp((folder + name).c_str(), &now) == 0 && !now.regular) return name;
    }
    return "";
}

// named_files: every file the mark m of the image in folder names, with
// the identity and stamp it records: the image under its name and the new
// image's temporary one, the ".tvi" under both, the kept header, the
// companions dropped and those brought.
std::vector<DROP> named_files(const std::string& folder, const PAIR_FILES& m) {
    const std::string target = folder + m.target;
    std::vector<DROP> v = {
        {target, m.image_id, m.image_stamp},
        {folder + m.image, m.image_id, m.image_stamp},
        {root_of(target.c_str()) + ".tvi", m.header_id, m.header_stamp},
        {folder + m.header, m.header_id, m.header_stamp},
        {folder + (m.kept.empty() ? kept_of(m.image) : m.kept), m.kept_id, m.kept_stamp}};
    for (const DROP& d : m.drops)
        v.push_back({folder + d.name, d.id, d.stamp});
    for (const DROP& b : m.brings)
        v.push_back({folder + brought_name(m.image, b.name), b.id, b.stamp});
    return v;
}

// none_found: whether no file the mark m of the image in folder names is
// the file of the identity it records (a folder copied onto another disk,
// or one whose files were all put right by hand).
bool none_found(const std::string& folder, const PAIR_FILES& m) {
    for (const DROP& f : named_files(folder, m))
        if (found(f.name, f.id, STAMP()) != FOUND_OTHER) return false;
    return true;
}

// by_names_only: whether the mark m of the image in folder is settled by
// what its names hold (see "Settling by names" below) rather than by its
// files' identities: a mark of the renames on a disk whose numbers do not
// last (win_ids_last), where a number not found proves no file gone, or
// one none of whose files is found by identity.
bool by_names_only(const std::string& folder, const PAIR_FILES& m) {
    return m.renames && (!s_ids_last || none_found(folder, m));
}

// ---------------------------------------------------------------------------
// Settling by names. A file's identity names it only where no later mount
// and no copy of its folder can give another file the same one (see
// win_same_file); on a disk whose numbers do not last (an exFAT stick,
// whose FUSE driver hands its numbers out anew at each mount, and may
// forget a file's number under one mount too) a number not found proves
// nothing, and in a copy of the folder (cp -a, rsync, tar onto another
// disk) none of the mark's files is found at all. There a mark of the
// renames is settled by what its names hold: which of the replace's own
// temporary files are still there, and the size and last write the mark
// records of each file (where it records none, the identity, which only the
// same mount gives again), as the README's steps by hand read them.
//
// A temporary name of the replace's that is gone went the replace's way:
// the new image's renamed over the image, a companion brought renamed
// over its place (or deleted, that place holding another file).
// - The new image's temporary file still there, as recorded: the image
//   was not replaced. The old header goes back from its kept name where
//   the image's ".tvi" is the new one (one that holds the bytes of both,
//   the two alike, stays); the mark goes, then the temporary files (a
//   settling cut short between leaves them to the sweep).
// - It gone, and the image the new one as recorded: the image was
//   replaced (its header before it, so the ".tvi" is the new one, or one
//   the stamps cannot tell from it: the kept header is a copy made in the
//   same second on a disk that keeps whole seconds; or one with the new
//   header's stamp alone and the kept header's bytes, the two alike). The
//   new header takes its place where it is still under its own name (over
//   the old one), what the replace brings takes its companions' places,
//   what described the old image goes.
// - Nothing of the replace left, and the old header in place: the replace
//   was undone; nothing is moved.
// Anything else does not decide it beyond doubt (a file written since, one
// missing that the replace would not have removed, a stamp the mark had no
// room for, two recorded files that cannot be told apart, such as the two
// headers made in one second where the ".tvi" could be either and the
// other's bytes are nowhere to compare, the temporary names' root an
// image's of its own): the mark is kept with every file it names, and as
// long as they stay as they are, no later opening decides otherwise,
// whatever numbers the disk hands out. Only the replace's own temporary
// files, the image's ".tvi" (by the replace's headers) and the companions
// it drops or brings are ever moved or deleted, each only while it holds
// what it held when the steps were decided.

enum HOLDS { HOLDS_NO = 0, HOLDS_YES = 1, HOLDS_UNKNOWN = 2 };

// alike: two recorded stamps that no reading tells apart.
bool alike(const STAMP& a, const STAMP& b) {
    return a.known && b.known && a.size == b.size && a.seconds == b.seconds &&
           a.nanoseconds == b.nanoseconds;
}

// holds: whether the name file holds the regular file the mark records of
// identity id and stamp st: YES or NO by its size and last write where the
// mark records them; else YES where its identity is the one recorded (only
// the same mount gives it again), UNKNOWN where it is not. NO for nothing
// there, or no regular file.
int holds(const std::string& file, const std::string& id, const STAMP& st) {
    WIN_FILE_STAMP now;
    if (win_file_stamp(file.c_str(), &now) != 0 || !now.regular) return HOLDS_NO;
    if (st.known) return same_stamp(now, st) ? HOLDS_YES : HOLDS_NO;
    return !id.empty() && win_same_file(now.id, id) ? HOLDS_YES : HOLDS_UNKNOWN;
}

// there: something is under the name file (a link not followed).
bool there(const std::string& file) {
    WIN_FILE_STAMP now;
    return win_file_stamp(file.c_str(), &now) == 0;
}

// same_bytes: a and b are regular files of the same bytes.
bool same_bytes(const std::string& a, const std::string& b) {
    WIN_FILE_STAMP sa, sb;
    if (win_file_stamp(a.c_str(), &sa) != 0 || win_file_stamp(b.c_str(), &sb) != 0 || !sa.regular ||
        !sb.regular || sa.size != sb.size)
        return false;
    ND_FILE* fa = FILE_New(a.c_str());
    ND_FILE* fb = FILE_New(b.c_str());
    bool same =
        fa && fb && FILE_TryOpen(fa, ND_READ, ND_BINARY) && FILE_TryOpen(fb, ND_READ, ND_BINARY);
    std::vector<char> ba(65536), bb(65536);
    for (long long left = sa.size; same && left > 0;) {
        const long want = left < (long long)ba.size() ? (long)left : (long)ba.size();
        same = ndcore_file_read(fa, ba.data(), want) == want &&
               ndcore_file_read(fb, bb.data(), want) == want &&
               std::memcmp(ba.data(), bb.data(), (size_t)want) == 0;
        left -= want;
    }
    ndcore_file_free(fa);
    ndcore_file_free(fb);
    return same;
}

// names_an_image: the root of the temporary name image is an image's in
// folder (its ".tvx" there, in any letter case): the names made from it are
// that image's files, never the replace's.
bool names_an_image(const std::string& folder, const std::string& image) {
    std::vector<std::string> names;
    if (win_list_dir(folder.empty() ? "." : folder.c_str(), names) != 0) return true;
    return io_temp_of_image(io_temp_image_roots(names), image) != 0;
}

// STEP: a rename (from over to) or a deletion (to empty) of a settling by
// names, made only while from still holds what it held when it was decided.
struct STEP {
    std::string from, to;
    WIN_FILE_STAMP was;
};

// TVI: what the image's ".tvi" is, to a settling by names (TVI_BOTH: it
// holds the bytes of both headers, which are alike).
enum TVI { TVI_NONE = 0, TVI_OLD = 1, TVI_NEW = 2, TVI_UNTOLD = 3, TVI_BOTH = 4 };

// plan_by_names: the steps that settle the replace that the mark m of the
// renames of the image in folder records, by what its names hold (see
// above): *plan before the mark goes, *after once it has gone; false, with
// *why, when they do not decide it beyond doubt (both then empty).
bool plan_by_names(const std::string& folder, const PAIR_FILES& m, std::vector<STEP>* plan,
                   std::vector<STEP>* after, std::string* why) {
    plan->clear();
    after->clear();
    const std::string target = folder + m.target;
    const std::string stem = name_of(root_of(target.c_str()));
    const std::string tvi = root_of(target.c_str()) + ".tvi";
    const std::string image = folder + m.image, header = folder + m.header;
    const std::string kept = folder + (m.kept.empty() ? kept_of(m.image) : m.kept);
    const bool has_header = !m.header_id.empty(), has_kept = !m.kept.empty();
    auto undecided = [&](const char* w) {
        *why = w;
        plan->clear();
        after->clear();
        return false;
    };
    auto step = [&](const std::string& from, const std::string& to,
                    std::vector<STEP>* steps = nullptr) {
        STEP s{from, to, {}};
        win_file_stamp(from.c_str(), &s.was);
        (steps ? steps : plan)->push_back(s);
    };
    // ours: a temporary file of the replace's names there that is not
    // provably another (its names are the replace's while its image is as
    // recorded)
    auto ours = [&](const std::string& file, const std::string& id, const STAMP& st) {
        return holds(file, id, st) != HOLDS_NO;
    };
    if (names_an_image(folder, m.image)) return undecided("its temporary names are an image's");
    const int kept_is = has_kept ? holds(kept, m.kept_id, m.kept_stamp) : HOLDS_NO;
    const int header_is = has_header ? holds(header, m.header_id, m.header_stamp) : HOLDS_NO;
    // what the image's ".tvi" is: the old header or the new one, by the
    // bytes of the one still under its own name, else by the stamp of only
    // one of them (one whose bytes it does not have is not it). Both where
    // it has the bytes of the one under its own name and the stamp of the
    // other alone, which has left its name: it is that other, and the two
    // hold the same bytes (two images of one camera give alike headers), so
    // the pair is whole either way. Not where the two share their stamp (of
    // one size, made in one second on a disk that keeps whole seconds): a
    // copy over it of the one under its name, its time kept (cp -p), would
    // look the same, and the other's bytes are nowhere to compare
    auto tvi_is = [&]() -> int {
        if (!there(tvi)) return TVI_NONE;
        const bool old_stamp = has_kept && holds(tvi, m.kept_id, m.kept_stamp) == HOLDS_YES;
        const bool new_stamp = has_header && holds(tvi, m.header_id, m.header_stamp) == HOLDS_YES;
        if (kept_is == HOLDS_YES && same_bytes(tvi, kept))
            return !there(header) && new_stamp && !old_stamp ? TVI_BOTH : TVI_OLD;
        if (header_is == HOLDS_YES && same_bytes(tvi, header))
            return !there(kept) && old_stamp && !new_stamp ? TVI_BOTH : TVI_NEW;
        const bool old = has_kept && kept_is != HOLDS_YES && old_stamp;
        const bool now = has_header && header_is != HOLDS_YES && new_stamp;
        return old == now ? TVI_UNTOLD : old ? TVI_OLD : TVI_NEW;
    };
    if (there(image)) {
        // the image was not replaced: undone
        if (holds(image, m.image_id, m.image_stamp) != HOLDS_YES)
            return undecided("the new image's temporary file is not the one recorded");
        bool kept_moved = false;
        if (has_header) {
            const int t = tvi_is();
            if (has_kept && t == TVI_NEW && kept_is == HOLDS_YES) {
                step(kept, tvi);
                kept_moved = true;
            } else if (!has_kept && t == TVI_NEW) {
                // the old pair had no ".tvi"
                step(tvi, "");
            } else if (t != (has_kept ? TVI_OLD : TVI_NONE) && t != TVI_BOTH) {
                return undecided("the image's .tvi is not the old header, nor the new one with "
                                 "the old one kept");
            }
        }
        // (the temporary files once the mark has gone: should the settling
        // be cut short before, the new image's is there to settle it again)
        if (ours(header, m.header_id, m.header_stamp)) step(header, "", after);
        if (!kept_moved && ours(kept, m.kept_id, m.kept_stamp)) step(kept, "", after);
        for (const DROP& b : m.brings) {
            const std::string temp = folder + brought_name(m.image, b.name);
            if (ours(temp, b.id, b.stamp)) step(temp, "", after);
        }
        step(image, "", after);
        return true;
    }
    if (holds(target, m.image_id, m.image_stamp) != HOLDS_YES) {
        // nothing of the replace left, and the old header in place (or,
        // where the old pair had none, no ".tvi"; or no image at all, whose
        // pixels nothing could describe wrongly): undone
        bool left = there(header) || there(kept);
        for (const DROP& b : m.brings)
            left = left || there(folder + brought_name(m.image, b.name));
        const bool undone = has_kept ? tvi_is() == TVI_OLD : has_header && !there(tvi);
        if (left || (!undone && there(target)))
            return undecided("the new image's temporary file is gone and the image is not the "
                             "new one as recorded");
        return true;
    }
    // the image was replaced: finished (its header went first, so the
    // image's ".tvi" is the new one unless that is still under its name)
    if (has_header && !there(header) && (!there(tvi) || tvi_is() == TVI_OLD))
        return undecided("the image is the new one, and its .tvi not the new header");
    if (has_header && there(header)) {
        // the header's rename did not reach the disk before the image's
        if (header_is == HOLDS_NO) return undecided("the new header is not the one recorded");
        const int t = tvi_is();
        if (t == TVI_NEW)
            step(header, "");
        else if (t == (has_kept ? TVI_OLD : TVI_NONE) || t == TVI_BOTH)
            step(header, tvi);
        else
            return undecided("the image's .tvi is neither header as recorded");
    }
    if (has_kept && ours(kept, m.kept_id, m.kept_stamp)) step(kept, "");
    std::vector<std::string> brought_to; // the places a companion is brought to
    for (const DROP& b : m.brings) {
        const std::string temp = folder + brought_name(m.image, b.name);
        const std::string place = folder + stem + b.name;
        const DROP* old = nullptr;
        for (const DROP& d : m.drops)
            if (d.name == stem + b.name) old = &d;
        const int old_is = old ? holds(place, old->id, old->stamp) : HOLDS_NO;
        if (!there(temp)) {
            // brought already (or deleted, its place another's): its place
            // holds no longer the old companion, which it replaced, whatever
            // stamp alike it has; one that is the old one by a stamp of its
            // own says the brought one went some other way
            if (old_is == HOLDS_YES && !alike(old->stamp, b.stamp))
                return undecided("a companion brought is gone, and the old one in its place");
            brought_to.push_back(place);
            continue;
        }
        const int temp_is = holds(temp, b.id, b.stamp);
        if (temp_is == HOLDS_NO) continue; // not the one recorded: left as it is
        if (!there(place) || old_is == HOLDS_YES) {
            step(temp, place);
            brought_to.push_back(place);
        } else if (old_is == HOLDS_UNKNOWN) {
            return undecided("a companion's place holds a file the mark does not tell");
        } else {
            // its place holds another file (written or put back since): it stays
            step(temp, "");
        }
    }
    for (const DROP& d : m.drops) {
        const std::string place = folder + d.name;
        bool brought = false;
        for (const std::string& p : brought_to)
            brought = brought || p == place;
        if (brought) continue;
        const int is = holds(place, d.id, d.stamp);
        if (is == HOLDS_UNKNOWN)
            return undecided("a companion of the old image is one the mark does not tell");
        if (is == HOLDS_YES) step(place, "");
    }
    return true;
}

// carry_out: makes the steps of plan in order, each only while its file
// holds what it held when decided; false at the first that is not made.
bool carry_out(const std::vector<STEP>& plan) {
    for (const STEP& s : plan) {
        WIN_FILE_STAMP now;
        if (win_file_stamp(s.from.c_str(), &now) != 0 || !now.regular || now.id != s.was.id ||
            now.size != s.was.size || now.mtime_s != s.was.mtime_s ||
            now.mtime_ns != s.was.mtime_ns) {
            SLOG("io_pair_recover", SLOG_WARNING, "<%s> changed meanwhile: left as it is",
                 s.from.c_str());
            return false;
        }
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> %s%s", s.from.c_str(),
             s.to.empty() ? "deleted" : "renamed to ", s.to.c_str());
        if ((s.to.empty() ? win_delete_file(s.from.c_str())
                          : win_move_file(s.from.c_str(), s.to.c_str())) != 0)
            return false;
    }
    return true;
}
// ---------------------------------------------------------------------------

// may_settle: whether the mark m at path (null: one that does not read as
// a mark), not held by another open (held: this process holds it now,
// which proves nothing where holds are not shared; false where holds
// fail), may be acted on. *why says by which rule.
bool may_settle(const std::string& path, const std::string& folder, const PAIR_FILES* m, bool held,
                std::string* why) {
    if (!m || !m->has_owner) {
        *why = m ? "written without its writer" : "not a whole mark";
        if (held) {
            *why += ", not held";
            return true;
        }
        *why += ", holds fail here";
        return by_age(path, folder, m, why);
    }
    const WIN_OWNER self = win_owner_self();
    const WIN_OWNER& o = m->owner;
    const std::string process = "process " + std::to_string(o.pid);
    if (o.host != self.host) {
        *why = "written on another machine by " + process;
        return by_age(path, folder, m, why);
    }
    if (o.boot != 0 && self.boot != 0 && o.boot != self.boot) {
        *why = "written on this machine before it was started again";
        return true;
    }
    if (o.pid == self.pid && o.start == self.start) {
        *why = "written by this process, which has it no longer";
        return true;
    }
    switch (win_process_state(o)) {
    case WIN_PROCESS_GONE:
        *why = "its " + process + " on this machine is gone";
        return true;
    case WIN_PROCESS_ALIVE:
        *why = "its " + process + " on this machine is running";
        return false;
    default:
        *why = "its " + process + " on this machine cannot be examined";
        if (held) {
            *why += ", not held";
            return true;
        }
        return by_age(path, folder, m, why);
    }
}

// same_letters: a and b are the same name but for the letter case of
// ASCII letters.
bool same_letters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); k++)
        if (std::tolower((unsigned char)a[k]) != std::tolower((unsigned char)b[k])) return false;
    return true;
}

// target_as_written: the image's file name as the mark of text names it,
// when that name is the image's but in other letters and names the very
// file image names in folder (a folder that takes a name in either letter
// case, an exFAT stick: a replace of "PLATE02.TVX" saved as
// "plate02.tvx"), else image. Both names name one file when they are one
// file's (its identity), or when the folder lists one name alone in
// either letter case, and finds a file under each (a disk that numbers a
// file by the name it is asked by, as exFAT through FUSE does, gives the
// two names two numbers). Where names differ in case as different files,
// the target names another file, or none, and the mark is not the image's.
std::string target_as_written(const std::string& text, const std::string& folder,
                              const std::string& image) {
    const std::string key = std::string(MARK_FIRST) + "\ntarget ";
    if (text.compare(0, key.size(), key) != 0) return image;
    const size_t end = text.find('\n', key.size());
    if (end == std::string::npos) return image;
    const std::string target = text.substr(key.size(), end - key.size());
    if (target == image || !is_name(target) || !same_letters(target, image)) return image;
    WIN_FILE_STAMP named, opened;
    if (win_file_stamp((folder + target).c_str(), &named) != 0 ||
        win_file_stamp((folder + image).c_str(), &opened) != 0 || !named.regular || !opened.regular)
        return image;
    bool one = named.id == opened.id;
    if (!one) {
        // (a case-sensitive folder finds a name only as it lists it: two
        // names found are two entries)
        std::vector<std::string> names;
        int listed = 0;
        if (win_list_dir(folder.empty() ? "." : folder.c_str(), names) == 0)
            for (const std::string& n : names)
                listed += same_letters(n, target) ? 1 : 0;
        one = listed == 1;
    }
    if (!one) return image;
    SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> names <%s> in other letters: the same file",
         target.c_str(), image.c_str());
    return target;
}

// in_hand: the mark in hand whose file is the file at path, or null.
IO_PAIR_MARK* in_hand(const std::string& path) {
    const std::string id = id_of(path);
    if (id.empty()) return nullptr;
    for (IO_PAIR_MARK* h : s_in_hand)
        if (win_same_file(h->id, id)) return h;
    return nullptr;
}

void forget(IO_PAIR_MARK* mark) {
    for (size_t k = 0; k < s_in_hand.size(); k++)
        if (s_in_hand[k] == mark) {
            s_in_hand.erase(s_in_hand.begin() + (long)k);
            return;
        }
}

// read_mark: the text of the mark file at path, through hold when it is
// held.
std::string read_mark(const std::string& path, int hold) {
    std::string text;
    if (hold >= 0) {
        if (win_hold_read(hold, &text, MARK_BYTES) != 0) text.clear();
        return text;
    }
    ND_FILE* f = FILE_New(path.c_str());
    if (f && FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        char block[MARK_BYTES];
        const long n = ndcore_file_read(f, block, (long)sizeof block);
        if (n > 0) text.assign(block, (size_t)n);
    }
    ndcore_file_free(f);
    return text;
}

// settle_file: acts on the mark file at path (named: its ".tvr"; else its
// ".tvr.new") of the image whose file name (image_file) and folder are
// given, when its writer allows it (one of IO_PAIR_STATE).
int settle_file(const std::string& path, bool named, const std::string& folder,
                const std::string& image) {
    const IDS_OF ids(folder);
    int hold = win_hold_file(path.c_str(), 0);
    if (hold < 0 && errno == WIN_ERR_HELD) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> held by another process: left to it",
             path.c_str());
        return IO_PAIR_BUSY;
    }
    if (hold < 0 && errno == WIN_ERR_NOT_FOUND) return IO_PAIR_CLEAR; // gone meanwhile
    if (hold >= 0 && !win_hold_is(hold, path.c_str())) {
        // removed (or replaced) by its writer meanwhile
        win_hold_release(hold);
        return IO_PAIR_CLEAR;
    }
    const std::string id = id_of(path);
    const std::string text = read_mark(path, hold);
    PAIR_FILES m;
    const bool whole = parse(text, target_as_written(text, folder, image), &m);
    std::string why;
    int state = IO_PAIR_SETTLED;
    if (!may_settle(path, folder, whole ? &m : nullptr, hold >= 0, &why)) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> left: %s", path.c_str(), why.c_str());
        state = IO_PAIR_BUSY;
    } else if (const std::string odd = whole ? odd_file(folder, m) : ""; !whole || !odd.empty()) {
        const std::string named_odd = odd.empty() ? "" : ", it names " + odd + ", no regular file";
        SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> is no mark (%s%s), removed",
             path.c_str(), why.c_str(), named_odd.c_str());
        if (!remove_if(path, id)) state = IO_PAIR_STUCK;
    } else if (named && by_names_only(folder, m)) {
        std::vector<STEP> plan, after;
        std::string undecided;
        if (!plan_by_names(folder, m, &plan, &after, &undecided)) {
            // kept with every file it names (the sweeps leave what a mark
            // names), for its user to put right: the image is not read past it
            SLOG("io_pair_recover", SLOG_ERROR,
                 "<%s> cannot be settled: Tarvex can no longer tell the files it names by their "
                 "identities, and %s: kept with them",
                 path.c_str(), undecided.c_str());
            state = IO_PAIR_STUCK;
        } else {
            SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> settled by its names: %s", path.c_str(),
                 why.c_str());
            if (!carry_out(plan) || !remove_if(path, id)) {
                SLOG("io_pair_recover", SLOG_ERROR, "<%s> could not be settled: kept",
                     path.c_str());
                state = IO_PAIR_STUCK;
            } else {
                // (one left goes with the sweep, as a write's cut off)
                carry_out(after);
            }
        }
    } else {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> settled: %s", path.c_str(), why.c_str());
        if (!settle(folder, m, named) || !remove_if(path, id)) {
            SLOG("io_pair_recover", SLOG_ERROR, "<%s> could not be settled: kept", path.c_str());
            state = IO_PAIR_STUCK;
        }
    }
    win_hold_release(hold);
    return state;
}

// sync_folder_of: writes out the entries of the folder path lies in.
void sync_folder_of(const std::string& path) {
    const std::string folder = folder_of(path);
    const std::string entries = folder.empty()  ? std::string(".")
                                : folder == "/" ? folder
                                                : folder.substr(0, folder.size() - 1);
    ndcore_file_sync(entries.c_str());
}

// write_mark: m as the mark at path, whole, in *mark; with durable, its
// data and then its name on the disk before this returns.
bool write_mark(IO_PAIR_MARK* mark, const std::string& path, const PAIR_FILES& m, bool durable) {
    const std::string next = path + ".new";
    const std::string stem = name_of(root_of(path.c_str()));
    int hold = -1;
    bool made = false;
    // made new, so that no other writer's ".tvr.new" is taken (a settler
    // may take an empty one before it is held: it is made again)
    for (int tries = 0; tries < 3 && !made; tries++) {
        if (win_create_new(next.c_str()) != 0) break;
        hold = win_hold_file(next.c_str(), 0);
        const int err = errno;
        if (hold >= 0 && win_hold_is(hold, next.c_str())) {
            made = true;
        } else if (hold < 0 && err == WIN_ERR_NO_LOCKS) {
            // a file system that holds nothing: marked all the same
            made = win_path_kind(next.c_str()) == WIN_PATH_FILE;
        } else if (hold < 0) {
            win_delete_file(next.c_str());
            break;
        } else {
            win_hold_release(hold);
            hold = -1;
        }
    }
    const std::string id = id_of(next);
    const std::string text = text_of(m, stem);
    const int err = hold >= 0 ? win_hold_write(hold, text) : win_write_file(next.c_str(), text);
    // the mark of the renames on the disk before its name, which the next
    // opening acts on
    if (err != 0 || (durable && ndcore_file_sync(next.c_str()) != 0) ||
        win_rename_file(next.c_str(), path.c_str()) != 0) {
        remove_if(next, id);
        win_hold_release(hold);
        SLOG("io_pair_mark", SLOG_ERROR, "<%s> not written", path.c_str());
        return false;
    }
    // and its name before the first rename of the pair
    if (durable) sync_folder_of(path);
    // the earlier mark of this replace goes with it (its file replaced)
    forget(mark);
    win_hold_release(mark->hold);
    const std::string folder = folder_of(path);
    mark->hold = hold;
    mark->path = path;
    mark->id = id;
    mark->image = folder + m.image;
    mark->image_id = m.image_id;
    mark->target = folder + m.target;
    mark->brings.clear();
    for (const DROP& b : m.brings)
        mark->brings.emplace_back(b.name, b.id);
    s_in_hand.push_back(mark);
    return true;
}

// hold_renamed: from, about to be renamed onto the file of io_pair_temp_beside's
// (or its ".tvi") to, is held from now on in its place, so that no sweep
// takes it for a temporary file left: a file renamed keeps its time of
// writing (an acquired image's may be older than the sweep's bound). Where
// it cannot be held (held by its own writer until it is renamed, or holds
// fail) its writer's hold or its age keeps it.
void hold_renamed(const char* from, const std::string& to) {
    for (OWNED& o : s_owned) {
        const int slot = o.temp == to ? 0 : root_of(o.temp.c_str()) + ".tvi" == to ? 1 : -1;
        if (slot < 0) continue;
        const int hold = win_hold_file(from, 0);
        if (hold >= 0 && win_hold_is(hold, from)) {
            win_hold_release(o.holds[slot]);
            o.holds[slot] = hold;
        } else {
            win_hold_release(hold);
        }
        return;
    }
}

} // namespace

IO_PAIR_MARK::~IO_PAIR_MARK() {
    io_pair_mark_end(this);
}

std::string io_pair_mark_name(const char* path) {
    const std::string root = root_of(path);
    return root.empty() ? "" : root + ".tvr";
}

std::string io_pair_kept_name(const char* new_tvx) {
    const std::string root = root_of(new_tvx);
    return root.empty() ? "" : root + ".tvk";
}

int io_pair_recover(const char* path, const char* own_tvx) {
    const std::string mark = io_pair_mark_name(path);
    if (mark.empty()) return IO_PAIR_CLEAR;
    const std::string next = mark + ".new";
    // (a mark is a regular file: a link under its name is not followed)
    const bool have_mark = is_regular(mark);
    const bool have_next = is_regular(next);
    if (!have_mark && !have_next) return IO_PAIR_CLEAR;
    SLOG("io_pair_recover", SLOG_ENTRY, "<%s>", mark.c_str());
    // a mark this process has in hand: its own replace, or another one of
    // the same image (this process is single-threaded: it is not renaming)
    if (const IO_PAIR_MARK* h = have_mark ? in_hand(mark) : nullptr) {
        // (its new image by name: a writer may have put another file there)
        const bool own =
            !own_tvx || h->image == own_tvx || win_same_file(h->image_id, id_of(own_tvx));
        SLOG("io_pair_recover", SLOG_EXIT, "in hand, %s", own ? "own" : "busy");
        return own ? IO_PAIR_OWN : IO_PAIR_BUSY;
    }
    const std::string folder = folder_of(mark), image = image_file(path);
    int state = IO_PAIR_CLEAR;
    // a mark whose writer did not get to name it: nothing of the pair was
    // renamed yet, and what it names goes
    if (have_next) state = settle_file(next, false, folder, image);
    if (state != IO_PAIR_BUSY && have_mark) {
        const int named = settle_file(mark, true, folder, image);
        if (named != IO_PAIR_CLEAR && state != IO_PAIR_STUCK) state = named;
    }
    SLOG("io_pair_recover", SLOG_EXIT, "%d", state);
    return state;
}

int io_pair_ready(const char* path, const char* own_tvx, std::string* left) {
    if (left) left->clear();
    int state = io_pair_recover(path, own_tvx);
    for (long long waited = 0; state == IO_PAIR_BUSY && waited < s_wait_ms; waited += POLL_MS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
        state = io_pair_recover(path, own_tvx);
    }
    if ((state == IO_PAIR_BUSY || state == IO_PAIR_STUCK) && left) *left = io_pair_left(path);
    if (state == IO_PAIR_BUSY || state == IO_PAIR_STUCK)
        SLOG("io_pair_ready", SLOG_WARNING, "<%s>: %s", path ? path : "",
             state == IO_PAIR_BUSY ? "still changed by another process" : "cannot be settled");
    return state;
}

long long io_pair_wait_ms() {
    return s_wait_ms;
}

long long io_pair_set_wait_ms(long long ms) {
    const long long old = s_wait_ms;
    s_wait_ms = ms;
    return old;
}

std::string io_pair_left(const char* path) {
    const std::string mark = io_pair_mark_name(path);
    if (mark.empty()) return "";
    if (is_regular(mark)) return mark;
    if (is_regular(mark + ".new")) return mark + ".new";
    return "";
}

bool io_pair_unknown(const char* path) {
    const std::string mark = io_pair_mark_name(path);
    if (mark.empty() || !is_regular(mark)) return false;
    const std::string folder = folder_of(mark), image = image_file(path);
    const IDS_OF ids(folder);
    // (one another open holds, or whose writer may still be writing, is busy)
    const int hold = win_hold_file(mark.c_str(), 0);
    if (hold < 0 && errno == WIN_ERR_HELD) return false;
    const std::string text = read_mark(mark, hold);
    PAIR_FILES m;
    std::string why;
    std::vector<STEP> plan, after;
    const bool unknown = parse(text, target_as_written(text, folder, image), &m) &&
                         may_settle(mark, folder, &m, hold >= 0, &why) &&
                         odd_file(folder, m).empty() && by_names_only(folder, m) &&
                         !plan_by_names(folder, m, &plan, &after, &why);
    win_hold_release(hold);
    return unknown;
}

int io_pair_mark_writing(IO_PAIR_MARK* mark, const char* new_tvx, const char* path) {
    if (!mark || !new_tvx || !path) return 0;
    const std::string name = io_pair_mark_name(path), folder = folder_of(path);
    PAIR_FILES m;
    m.target = name_of(path);
    m.image = name_of(new_tvx);
    m.image_id = id_of(new_tvx);
    m.header = header_of(m.image);
    // a header brought beside the new image before it is marked
    m.header_id = id_of(folder + m.header);
    const std::string stem = name_of(root_of(path));
    PAIR_FILES check;
    if (name.empty() || folder_of(new_tvx) != folder || m.image_id.empty() ||
        !parse(text_of(m, stem), m.target, &check))
        return 0;
    const int state = io_pair_ready(path, new_tvx);
    if (state != IO_PAIR_CLEAR && state != IO_PAIR_SETTLED) return 0;
    return write_mark(mark, name, m, false) ? 1 : 0;
}

int io_pair_temp_beside(char* out, size_t size, const char* path) {
    OWNED o;
    if (!io_temp_held_beside(out, size, path, &o.holds[0])) return 0;
    o.temp = out;
    o.mark = std::make_unique<IO_PAIR_MARK>();
    if (!io_pair_mark_writing(o.mark.get(), out, path)) o.mark.reset();
    s_owned.push_back(std::move(o));
    return 1;
}

void io_pair_temp_end(const char* tmp) {
    if (!tmp || !*tmp) return;
    for (size_t k = 0; k < s_owned.size(); k++)
        if (s_owned[k].temp == tmp) {
            io_pair_mark_end(s_owned[k].mark.get());
            for (int hold : s_owned[k].holds)
                win_hold_release(hold);
            s_owned.erase(s_owned.begin() + (long)k);
            return;
        }
}

std::string io_pair_bringing(const char* new_tvx, const char* ext) {
    if (!new_tvx || !ext || !bringable(ext)) return "";
    IO_PAIR_MARK* naming = nullptr;
    const std::string new_id = id_of(new_tvx);
    for (IO_PAIR_MARK* h : s_in_hand)
        if (h->image == new_tvx || win_same_file(h->image_id, new_id)) naming = h;
    if (!naming) return "";
    const std::string stem = name_of(root_of(naming->target.c_str()));
    const std::string image = name_of(naming->target);
    PAIR_FILES m, check;
    if (!parse(read_mark(naming->path, naming->hold), image, &m)) return "";
    const std::string file = folder_of(naming->image) + brought_name(m.image, ext);
    // (a name made from the new image's is the writer's: one there is not
    // the caller's to make)
    if (win_path_kind(file.c_str()) != WIN_PATH_NONE) return "";
    for (const DROP& b : m.brings)
        if (b.name == ext) return file;
    m.brings.push_back({ext, "", {}});
    const std::string text = text_of(m, stem);
    if (text.size() > MARK_BYTES || !parse(text, image, &check) ||
        !write_mark(naming, naming->path, m, false))
        return "";
    return file;
}

void io_pair_renaming_onto(const char* from, const char* to) {
    if (from && to && std::string(from) != to) hold_renamed(from, to);
    if (!to || s_in_hand.empty()) return;
    const std::string file = to;
    IO_PAIR_MARK* naming = nullptr;
    bool image = false;
    for (IO_PAIR_MARK* h : s_in_hand) {
        image = h->image == file;
        if (image || root_of(h->image.c_str()) + ".tvi" == file) {
            naming = h;
            break;
        }
    }
    PAIR_FILES m;
    if (!naming || !parse(read_mark(naming->path, naming->hold), name_of(naming->target), &m))
        return;
    const std::string id = from ? id_of(from) : "";
    if (image && id.empty()) return; // the image is always known by its identity
    (image ? m.image_id : m.header_id) = id;
    // (a file put under the name is stamped only once it is whole)
    (image ? m.image_stamp : m.header_stamp) = STAMP();
    if (!m.kept.empty() && m.header_id.empty()) return;
    write_mark(naming, naming->path, m, false);
}

IO_PAIR_MARK* io_pair_held(const char* path, const char* new_tvx) {
    const std::string name = io_pair_mark_name(path);
    if (name.empty() || !new_tvx) return nullptr;
    IO_PAIR_MARK* h = in_hand(name);
    return h && (h->image == new_tvx || win_same_file(h->image_id, id_of(new_tvx))) ? h : nullptr;
}

int io_pair_mark_renaming(IO_PAIR_MARK* mark, const char* new_tvx, const char* new_tvi,
                          const char* kept, const std::string& kept_id, const char* path,
                          const std::vector<std::string>& drops) {
    if (!mark || !new_tvx || !new_tvi || !path) return IO_PAIR_UNMARKABLE;
    PAIR_FILES m;
    m.target = name_of(path);
    m.image = name_of(new_tvx);
    m.image_id = id_of(new_tvx);
    m.image_stamp = stamp_of(new_tvx, m.image_id);
    m.header = name_of(new_tvi);
    m.header_id = id_of(new_tvi);
    m.header_stamp = stamp_of(new_tvi, m.header_id);
    if (kept && *kept) {
        m.kept = name_of(kept);
        m.kept_id = kept_id;
        m.kept_stamp = stamp_of(kept, kept_id);
    }
    const std::string name = io_pair_mark_name(path), folder = folder_of(path);
    const std::string stem = name_of(root_of(path));
    bool all_known = true;
    std::vector<std::pair<std::string, std::string>> dropping;
    for (const std::string& file : drops) {
        const std::string id = id_of(file);
        // (one gone meanwhile has nothing left to drop)
        if (id.empty() && win_path_kind(file.c_str()) != WIN_PATH_NONE) all_known = false;
        if (id.empty()) continue;
        dropping.emplace_back(file, id);
        m.drops.push_back({name_of(file), id, stamp_of(file, id)});
    }
    // the companions brought with the new image, each there by now
    std::vector<std::pair<std::string, std::string>> bringing;
    for (const auto& [ext, ignored] : mark->brings) {
        const std::string file = folder + brought_name(m.image, ext);
        const std::string id = id_of(file);
        all_known = all_known && !id.empty();
        bringing.emplace_back(ext, id);
        m.brings.push_back({ext, id, stamp_of(file, id)});
    }
    // what is dropped and brought after the renames, which are made only
    // once marked
    auto result = [&](int r) {
        if (r == IO_PAIR_MARKED) {
            mark->drops = dropping;
            mark->brings = bringing;
        }
        return r;
    };
    // only what a recovery would accept is written
    PAIR_FILES check;
    bool here = folder_of(new_tvx) == folder && folder_of(new_tvi) == folder &&
                (!kept || !*kept || folder_of(kept) == folder);
    for (const std::string& file : drops)
        here = here && folder_of(file) == folder;
    const std::string text = text_of(m, stem);
    if (name.empty() || !here || text.size() > MARK_BYTES || !parse(text, m.target, &check)) {
        SLOG("io_pair_mark", SLOG_WARNING, "<%s> by <%s> cannot be marked", path, new_tvx);
        return result(IO_PAIR_UNMARKABLE);
    }
    // a new ".tvi" that is there must be known by its identity
    const bool header_unknown = m.header_id.empty() && win_path_kind(new_tvi) != WIN_PATH_NONE;
    if (m.image_id.empty() || header_unknown || (!m.kept.empty() && m.kept_id.empty()) ||
        !all_known)
        return IO_PAIR_NOT_MARKED;
    return result(write_mark(mark, name, m, true) ? IO_PAIR_MARKED : IO_PAIR_NOT_MARKED);
}

int io_pair_mark_room() {
    return (int)MAX_DROPS - 1;
}

bool io_pair_mark_reads(const std::string& text, const std::string& image) {
    PAIR_FILES m;
    return parse(text, image_file(image), &m);
}

int io_pair_mark_finish(IO_PAIR_MARK* mark) {
    if (!mark) return 1;
    bool gone = true, moved = false;
    const std::string from = root_of(mark->image.c_str()), to = root_of(mark->target.c_str());
    // (in hand: the files as this process recorded them, by identity)
    std::vector<DROP> drops;
    for (const auto& [file, id] : mark->drops)
        drops.push_back({file, id, {}});
    for (const auto& [ext, id] : mark->brings)
        gone = bring_one(from + ext, id, STAMP(), to + ext, drops, win_rename_file, &moved) && gone;
    mark->brings.clear();
    for (const auto& [file, id] : mark->drops)
        gone = remove_if(file, id) && gone;
    mark->drops.clear();
    // what was brought under its names on the disk before the mark goes
    if (moved) sync_folder_of(to);
    if (!gone) {
        // the next opening tries again
        SLOG("io_pair_mark", SLOG_ERROR, "<%s>: a companion of the old image is left",
             mark->path.c_str());
        io_pair_mark_leave(mark);
        return 0;
    }
    io_pair_mark_end(mark);
    return 1;
}

void io_pair_mark_end(IO_PAIR_MARK* mark) {
    if (!mark) return;
    forget(mark);
    mark->drops.clear();
    mark->brings.clear();
    if (!mark->path.empty()) remove_if(mark->path, mark->id);
    win_hold_release(mark->hold);
    mark->hold = -1;
    mark->path.clear();
    mark->id.clear();
}

void io_pair_mark_leave(IO_PAIR_MARK* mark) {
    if (!mark) return;
    forget(mark);
    win_hold_release(mark->hold);
    mark->hold = -1;
    mark->path.clear();
    mark->id.clear();
    mark->drops.clear();
    mark->brings.clear();
}
