// io_pair.cpp - the mark of a replace of an image pair (see io_pair.h).
//
// The mark is read as text of at most MARK_BYTES bytes; nothing in it is
// trusted: a name is taken only as a file name in the image's folder (no
// folder part), never one of the image's own files, the new ".tvi" only as
// the new image's root + ".tvi", and a file is renamed or deleted only when
// its identity is the one recorded; a companion to drop only as one of the
// image's own (its stem and one extension), never its lock file nor its
// ".tvi" while a new one comes. A mark that does not read as a whole mark cannot
// come from a replace (a mark is synced before it gets its name), so it
// is removed without acting on it. Holding a mark (win_hold_file) tells a
// running replace from one a killed process left; the hold of the process
// that writes a mark goes with the file from its ".tvr.new" name to
// ".tvr" and until the mark is removed.

#include "imagefiles/io_pair.h"

#include "core/io_name.h"
#include "core/sl_code.h"
#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cctype>
#include <cerrno>
#include <sstream>
#include <vector>

namespace {

constexpr size_t MARK_BYTES = 16384; // room for every companion's line
constexpr size_t PATH_BYTES = 4096;
constexpr size_t MAX_DROPS = 16;
const char* const MARK_FIRST = "tarvex pair replace 1";

// PAIR_FILES: a mark as read.
struct PAIR_FILES {
    std::string target;    // the image file's name
    bool renaming = false; // the renames may have begun
    std::string image, image_id;
    std::string header, header_id;                          // id "" when not known yet
    std::string kept, kept_id;                              // "" when the old pair had no ".tvi"
    std::vector<std::pair<std::string, std::string>> drops; // name, identity
};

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

// header_of: the name of the ".tvi" beside the image file name (its root
// + ".tvi").
std::string header_of(const std::string& name) {
    return name_of(root_of(name.c_str())) + ".tvi";
}

// parse: the mark's text as PAIR_FILES of the image whose file names begin
// with stem; false when it is not a whole mark.
bool parse(const std::string& text, const std::string& stem, PAIR_FILES* m) {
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
    m->renaming = state == "renaming";
    if (!id_and_name(rest(lines[3], "image"), &m->image_id, &m->image) ||
        !id_and_name(rest(lines[4], "header"), &m->header_id, &m->header) ||
        !id_and_name(rest(lines[5], "kept"), &m->kept_id, &m->kept))
        return false;
    for (size_t k = 6; k + 1 < lines.size(); k++) {
        std::string id, name;
        if (!id_and_name(rest(lines[k], "drop"), &id, &name)) return false;
        m->drops.emplace_back(name, id);
    }
    if (m->kept == "-") m->kept.clear();
    // the image's own file, in its folder
    if (!is_own(m->target, stem)) return false;
    if (!is_name(m->image) || !is_id(m->image_id)) return false;
    // the new ".tvi" is the new image's, and none of the files named is
    // the image's own
    if (m->header != header_of(m->image) || m->image == m->target ||
        m->header == header_of(m->target))
        return false;
    if (!m->header_id.empty() && !is_id(m->header_id)) return false;
    if (m->kept.empty() != m->kept_id.empty()) return false;
    if (!m->kept.empty() &&
        (!is_name(m->kept) || !is_id(m->kept_id) || m->kept == m->target || m->kept == m->image ||
         m->kept == m->header || m->kept == header_of(m->target)))
        return false;
    // the writing state knows no ".tvi", no copy and nothing to drop yet;
    // a replace without a new ".tvi" keeps no copy of the old one
    if (!m->renaming && (!m->header_id.empty() || !m->kept.empty() || !m->drops.empty()))
        return false;
    if (m->header_id.empty() && !m->kept.empty()) return false;
    // a companion to drop: one of the image's own files, never its lock,
    // its mark or a file of the replace, its ".tvi" only when no new one
    // takes its name
    for (const auto& [name, id] : m->drops)
        if (!is_own(name, stem) || !is_id(id) || name == m->target || name == stem + ".lck" ||
            name == stem + ".tvr" || name == m->image || name == m->header || name == m->kept ||
            (name == header_of(m->target) && !m->header_id.empty()))
            return false;
    return true;
}

std::string text_of(const PAIR_FILES& m) {
    auto or_none = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::string text = std::string(MARK_FIRST) + "\ntarget " + m.target + "\nstate " +
                       (m.renaming ? "renaming" : "writing") + "\nimage " + m.image_id + " " +
                       m.image + "\nheader " + or_none(m.header_id) + " " + m.header + "\nkept " +
                       or_none(m.kept_id) + " " + or_none(m.kept) + "\n";
    for (const auto& [name, id] : m.drops)
        text += "drop " + id + " " + name + "\n";
    return text + "end\n";
}

// remove_if: deletes file when it is the file of identity id.
// True when it is gone (or was not that file).
bool remove_if(const std::string& file, const std::string& id) {
    if (id.empty() || id_of(file) != id) return true;
    return win_delete_file(file.c_str()) == 0;
}

// drop: deletes the companions of the replaced image in folder that the
// mark m names. True when none of them is left.
bool drop(const std::string& folder, const PAIR_FILES& m) {
    bool gone = true;
    for (const auto& [name, id] : m.drops)
        gone = remove_if(folder + name, id) && gone;
    return gone;
}

// undo: puts the old ".tvi" (tvi) back as the mark m of a replace that did
// not finish records it (kept: its copy). True when it is back, or was
// never replaced.
bool undo(const std::string& tvi, const std::string& kept, const PAIR_FILES& m) {
    const bool new_header_in_place = !m.header_id.empty() && id_of(tvi) == m.header_id;
    // the copy's bytes are the old header's wherever the replace stopped
    if (!kept.empty() && id_of(kept) == m.kept_id)
        return win_move_file(kept.c_str(), tvi.c_str()) == 0;
    // the old pair had no ".tvi"
    if (new_header_in_place && kept.empty()) return win_delete_file(tvi.c_str()) == 0;
    return !new_header_in_place;
}

// settle: finishes or undoes the replace that the mark m of the image in
// folder records; with named false, a mark that never got its name, before
// which nothing of the pair was renamed, so only the files it names go.
// True when the pair is whole and nothing the mark names is left.
bool settle(const std::string& folder, const PAIR_FILES& m, bool named = true) {
    const std::string target = folder + m.target;
    const std::string tvi = root_of(target.c_str()) + ".tvi";
    const std::string image = folder + m.image, header = folder + m.header;
    const std::string kept = m.kept.empty() ? "" : folder + m.kept;
    if (named && id_of(target) == m.image_id) {
        // both renames were made: the copy of the old header has served,
        // and what described the old image goes
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was replaced: finished", target.c_str());
        const bool copy_gone = kept.empty() || remove_if(kept, m.kept_id);
        return drop(folder, m) && copy_gone;
    }
    if (named) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was not replaced: undone", target.c_str());
        if (!undo(tvi, kept, m)) {
            // its old header is nowhere: the new pair is made whole instead
            SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> not put back", tvi.c_str());
            return id_of(image) == m.image_id &&
                   win_move_file(image.c_str(), target.c_str()) == 0 && drop(folder, m);
        }
    }
    // the new files under their temporary names; a ".tvi" not yet
    // identified while the new image was written is the image's while the
    // image is still there
    const std::string header_id = !m.header_id.empty()                        ? m.header_id
                                  : !m.renaming && id_of(image) == m.image_id ? id_of(header)
                                                                              : "";
    return remove_if(kept, m.kept_id) && remove_if(header, header_id) &&
           remove_if(image, m.image_id);
}

// read_mark: the text of the mark file at path without holding it.
std::string read_mark(const std::string& path) {
    std::string text;
    ND_FILE* f = FILE_New(path.c_str());
    if (f && FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        char block[MARK_BYTES];
        const long n = ndcore_file_read(f, block, (long)sizeof block);
        if (n > 0) text.assign(block, (size_t)n);
    }
    ndcore_file_free(f);
    return text;
}

// own: the mark at path is that of the replace of own_tvx.
bool own(const std::string& path, const std::string& stem, const char* own_tvx) {
    PAIR_FILES m;
    return own_tvx && parse(read_mark(path), stem, &m) && m.image == name_of(own_tvx) &&
           m.image_id == id_of(own_tvx);
}

// write_mark: m as the mark at path, whole and on the disk, held in *mark.
bool write_mark(IO_PAIR_MARK* mark, const std::string& path, const PAIR_FILES& m) {
    const std::string next = path + ".new";
    int hold = -1;
    // (a mark written meanwhile by another run took the name away)
    for (int tries = 0; tries < 3 && hold < 0; tries++) {
        hold = win_hold_file(next.c_str(), 1);
        if (hold < 0) break;
        if (!win_hold_is(hold, next.c_str())) {
            win_hold_release(hold);
            hold = -1;
        }
    }
    if (hold < 0) {
        SLOG("io_pair_mark", SLOG_ERROR, "<%s> cannot be held", next.c_str());
        return false;
    }
    if (win_hold_write(hold, text_of(m)) != 0 || win_move_file(next.c_str(), path.c_str()) != 0) {
        if (win_hold_is(hold, next.c_str())) win_delete_file(next.c_str());
        win_hold_release(hold);
        SLOG("io_pair_mark", SLOG_ERROR, "<%s> not written", path.c_str());
        return false;
    }
    // the hold of an earlier mark of this replace goes with it
    io_pair_mark_end(mark);
    mark->hold = hold;
    mark->path = path;
    return true;
}

} // namespace

IO_PAIR_MARK::~IO_PAIR_MARK() {
    io_pair_mark_end(this);
}

std::string io_pair_mark_name(const char* path) {
    const std::string root = root_of(path);
    return root.empty() ? "" : root + ".tvr";
}

int io_pair_recover(const char* path, const char* own_tvx) {
    const std::string mark = io_pair_mark_name(path);
    if (mark.empty()) return IO_PAIR_CLEAR;
    const std::string next = mark + ".new";
    const bool have_mark = win_path_kind(mark.c_str()) == WIN_PATH_FILE;
    if (!have_mark && win_path_kind(next.c_str()) != WIN_PATH_FILE) return IO_PAIR_CLEAR;
    SLOG("io_pair_recover", SLOG_ENTRY, "<%s>", mark.c_str());
    const std::string folder = folder_of(mark), stem = name_of(root_of(path));
    // a mark that a killed writer did not get to name: nothing of the pair
    // was renamed yet, and what it names goes
    int hold = win_hold_file(next.c_str(), 0);
    if (hold >= 0) {
        std::string text;
        PAIR_FILES m;
        if (win_hold_is(hold, next.c_str()) && (win_hold_read(hold, &text, MARK_BYTES) != 0 ||
                                                !parse(text, stem, &m) || settle(folder, m, false)))
            win_delete_file(next.c_str());
        win_hold_release(hold);
    } else if (errno == WIN_ERR_HELD) {
        SLOG("io_pair_recover", SLOG_EXIT, "a mark is being written, busy");
        return IO_PAIR_BUSY;
    }
    hold = have_mark ? win_hold_file(mark.c_str(), 0) : -1;
    if (hold < 0) {
        const bool busy = have_mark && errno == WIN_ERR_HELD;
        const int state = !busy                      ? IO_PAIR_CLEAR
                          : own(mark, stem, own_tvx) ? IO_PAIR_OWN
                                                     : IO_PAIR_BUSY;
        SLOG("io_pair_recover", SLOG_EXIT, "%d", state);
        return state;
    }
    int state = IO_PAIR_CLEAR;
    std::string text;
    PAIR_FILES m;
    if (!win_hold_is(hold, mark.c_str())) {
        // removed (or replaced) by its replace meanwhile
    } else if (win_hold_read(hold, &text, MARK_BYTES) != 0) {
        state = IO_PAIR_STUCK;
    } else if (!parse(text, stem, &m)) {
        SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> is no mark, removed", mark.c_str());
        if (win_delete_file(mark.c_str()) != 0) state = IO_PAIR_STUCK;
    } else if (!settle(folder, m) || win_delete_file(mark.c_str()) != 0) {
        SLOG("io_pair_recover", SLOG_ERROR, "<%s> could not be settled: kept", mark.c_str());
        state = IO_PAIR_STUCK;
    }
    win_hold_release(hold);
    SLOG("io_pair_recover", SLOG_EXIT, "%d", state);
    return state;
}

int io_pair_mark_writing(IO_PAIR_MARK* mark, const char* new_tvx, const char* path) {
    if (!mark || !new_tvx || !path) return 0;
    const std::string name = io_pair_mark_name(path);
    PAIR_FILES m;
    m.target = name_of(path);
    m.image = name_of(new_tvx);
    m.image_id = id_of(new_tvx);
    m.header = header_of(m.image);
    PAIR_FILES check;
    if (name.empty() || folder_of(new_tvx) != folder_of(path) || m.image_id.empty() ||
        !parse(text_of(m), name_of(root_of(path)), &check) ||
        io_pair_recover(path) != IO_PAIR_CLEAR)
        return 0;
    return write_mark(mark, name, m) ? 1 : 0;
}

int io_pair_mark_renaming(IO_PAIR_MARK* mark, const char* new_tvx, const char* new_tvi,
                          const char* kept, const char* path,
                          const std::vector<std::string>& drops) {
    if (!mark || !new_tvx || !new_tvi || !path) return IO_PAIR_UNMARKABLE;
    PAIR_FILES m;
    m.renaming = true;
    m.target = name_of(path);
    m.image = name_of(new_tvx);
    m.image_id = id_of(new_tvx);
    m.header = name_of(new_tvi);
    m.header_id = id_of(new_tvi);
    if (kept && *kept) {
        m.kept = name_of(kept);
        m.kept_id = id_of(kept);
    }
    const std::string name = io_pair_mark_name(path), folder = folder_of(path);
    bool all_known = true;
    std::vector<std::pair<std::string, std::string>> dropping;
    for (const std::string& file : drops) {
        const std::string id = id_of(file);
        // (one gone meanwhile has nothing left to drop)
        if (id.empty() && win_path_kind(file.c_str()) != WIN_PATH_NONE) all_known = false;
        if (id.empty()) continue;
        dropping.emplace_back(file, id);
        m.drops.emplace_back(name_of(file), id);
    }
    // what is dropped after the renames, marked or not
    auto result = [&](int r) {
        if (r != IO_PAIR_NOT_MARKED) mark->drops = dropping;
        return r;
    };
    // only what a recovery would accept is written
    PAIR_FILES check;
    bool here = folder_of(new_tvx) == folder && folder_of(new_tvi) == folder &&
                (!kept || !*kept || folder_of(kept) == folder);
    for (const std::string& file : drops)
        here = here && folder_of(file) == folder;
    const std::string text = text_of(m);
    if (name.empty() || !here || text.size() > MARK_BYTES ||
        !parse(text, name_of(root_of(path)), &check)) {
        SLOG("io_pair_mark", SLOG_WARNING, "<%s> by <%s> cannot be marked", path, new_tvx);
        return result(IO_PAIR_UNMARKABLE);
    }
    // a new ".tvi" that is there must be known by its identity
    const bool header_unknown = m.header_id.empty() && win_path_kind(new_tvi) != WIN_PATH_NONE;
    if (m.image_id.empty() || header_unknown || (!m.kept.empty() && m.kept_id.empty()) ||
        !all_known)
        return IO_PAIR_NOT_MARKED;
    return result(write_mark(mark, name, m) ? IO_PAIR_MARKED : IO_PAIR_NOT_MARKED);
}

int io_pair_mark_finish(IO_PAIR_MARK* mark) {
    if (!mark) return 1;
    bool gone = true;
    for (const auto& [file, id] : mark->drops)
        gone = remove_if(file, id) && gone;
    mark->drops.clear();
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
    mark->drops.clear();
    if (mark->hold < 0) return;
    if (win_hold_is(mark->hold, mark->path.c_str())) win_delete_file(mark->path.c_str());
    win_hold_release(mark->hold);
    mark->hold = -1;
    mark->path.clear();
}

void io_pair_mark_leave(IO_PAIR_MARK* mark) {
    if (!mark) return;
    win_hold_release(mark->hold);
    mark->hold = -1;
    mark->path.clear();
    mark->drops.clear();
}
