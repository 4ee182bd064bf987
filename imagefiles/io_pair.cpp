// io_pair.cpp - the mark of a replace of an image pair (see io_pair.h).
//
// The mark is read as text of at most MARK_BYTES bytes; nothing in it is
// trusted: a name is taken only as a file name in the image's folder (no
// folder part); the new image only as one of the program's temporary names
// ("tvwNNNNN.tmp", "tvxNNNNN.tmp"), its ".tvi" only as that name's root +
// ".tvi", the kept old ".tvi" only as a temporary name or that root +
// ".tvk", never one of the image's own files; a companion to drop only as
// one of the image's own (its stem and one extension), never its lock file
// nor its ".tvi" while a new one comes; a companion brought with the new
// image only as one of the image's comment or analysis files, made under
// the new image's root. A file is renamed or deleted only
// when its identity is the one recorded; the ".tvi" and the kept name of a
// new image whose identities are not recorded yet (the mark is written
// before them) only while the new image's temporary file, or the image it
// became, is the one recorded: a temporary name made exclusively is the
// writer's, and so are the names made from it.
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
#include <chrono>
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

// PAIR_FILES: a mark as read.
struct PAIR_FILES {
    std::string target; // the image file's name
    std::string image, image_id;
    std::string header, header_id;                          // id "" when not known yet
    std::string kept, kept_id;                              // "" while there is none
    std::vector<std::pair<std::string, std::string>> drops; // name, identity
    // the companions brought with the new image: extension, identity ("" until made)
    std::vector<std::pair<std::string, std::string>> brings;
    bool has_owner = false; // an older Tarvex records none
    WIN_OWNER owner;
    long long written = 0; // when, by the writer's clock (seconds since 1970)
};

// the marks this process wrote and has in hand
std::vector<IO_PAIR_MARK*> s_in_hand;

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

// owner_id: the writer's line's identity field.
std::string owner_id(const WIN_OWNER& o, long long when) {
    return std::to_string(o.host) + ":" + std::to_string(o.boot) + ":" + std::to_string(o.pid) +
           ":" + std::to_string(o.start) + ":" + std::to_string(when);
}

// read_owner: the writer recorded in id ("host:boot:process:start:time");
// false when id is not of that form.
bool read_owner(const std::string& id, WIN_OWNER* o, long long* when) {
    std::vector<std::string> f;
    std::istringstream in(id);
    for (std::string part; std::getline(in, part, ':');)
        f.push_back(part);
    if (f.size() != 5) return false;
    for (const std::string& part : f)
        if (!all_digits(part) || part.size() > 20) return false;
    o->host = std::stoull(f[0]);
    o->boot = std::stoull(f[1]);
    o->pid = (long long)std::stoull(f[2]);
    o->start = std::stoull(f[3]);
    *when = (long long)std::stoull(f[4]);
    return true;
}

// parse: the mark's text as PAIR_FILES of the image whose file names begin
// with stem; false when it is not a whole mark, or names what no replace
// of that image makes.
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
    if (!id_and_name(rest(lines[3], "image"), &m->image_id, &m->image) ||
        !id_and_name(rest(lines[4], "header"), &m->header_id, &m->header) ||
        !id_and_name(rest(lines[5], "kept"), &m->kept_id, &m->kept))
        return false;
    for (size_t k = 6; k + 1 < lines.size(); k++) {
        std::string id, name;
        if (!id_and_name(rest(lines[k], "drop"), &id, &name)) return false;
        if (name == stem + OWNER_EXT) {
            if (m->has_owner || !read_owner(id, &m->owner, &m->written)) return false;
            m->has_owner = true;
            continue;
        }
        if (const std::string ext = read_brought(name, stem, m->image); !ext.empty()) {
            for (const auto& b : m->brings)
                if (b.first == ext) return false;
            // (its identity, or none yet: never "-", which an older reader refuses)
            if (!is_id(id)) return false;
            m->brings.emplace_back(ext, id == NOT_MADE ? "" : id);
            continue;
        }
        m->drops.emplace_back(name, id);
    }
    if (m->kept == "-") m->kept.clear();
    // the image's own file, in its folder
    if (!is_own(m->target, stem)) return false;
    // the new image under one of the program's temporary names, its ".tvi"
    // beside it
    if (!is_temp(m->image) || !is_id(m->image_id)) return false;
    if (m->header != header_of(m->image)) return false;
    if (!m->header_id.empty() && !is_id(m->header_id)) return false;
    if (m->kept.empty() != m->kept_id.empty()) return false;
    if (!m->kept.empty() && ((!is_temp(m->kept) && m->kept != kept_of(m->image)) ||
                             !is_id(m->kept_id) || m->kept == m->image))
        return false;
    // a replace without a new ".tvi" keeps no copy of the old one
    if (m->header_id.empty() && !m->kept.empty()) return false;
    // a companion to drop: one of the image's own files, never its lock,
    // its mark or the image, its ".tvi" only when no new one takes its name
    for (const auto& [name, id] : m->drops)
        if (!is_own(name, stem) || !is_id(id) || name == m->target || name == stem + ".lck" ||
            name == stem + ".tvr" || (name == header_of(m->target) && !m->header_id.empty()))
            return false;
    return true;
}

std::string text_of(const PAIR_FILES& m, const std::string& stem) {
    auto or_none = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::string text = std::string(MARK_FIRST) + "\ntarget " + m.target +
                       "\nstate renaming\nimage " + m.image_id + " " + m.image + "\nheader " +
                       or_none(m.header_id) + " " + m.header + "\nkept " + or_none(m.kept_id) +
                       " " + or_none(m.kept) + "\n";
    text += "drop " + owner_id(win_owner_self(), win_time_now()) + " " + stem + OWNER_EXT + "\n";
    for (const auto& [name, id] : m.drops)
        text += "drop " + id + " " + name + "\n";
    for (const auto& [ext, id] : m.brings)
        text += "drop " + (id.empty() ? std::string(NOT_MADE) : id) + " " + stem + ext +
                BROUGHT_FROM + name_of(root_of(m.image.c_str())) + "\n";
    return text + "end\n";
}

// remove_if: deletes file when it is the file of identity id.
// True when it is gone (or was not that file).
bool remove_if(const std::string& file, const std::string& id) {
    if (id.empty() || id_of(file) != id) return true;
    return win_delete_file(file.c_str()) == 0;
}

// remove_image: deletes the new image's temporary file when it is the file
// of identity id, or empty: the empty file that reserved the name before
// the writer renamed its own over it (nothing is lost with it). True when
// it is gone (or was another file).
bool remove_image(const std::string& file, const std::string& id) {
    if (id_of(file) == id) return win_delete_file(file.c_str()) == 0;
    std::string bytes;
    ND_FILE* f = win_path_kind(file.c_str()) == WIN_PATH_FILE ? FILE_New(file.c_str()) : nullptr;
    const bool empty = f && FILE_TryOpen(f, ND_READ, ND_BINARY) && ndcore_file_size(f) == 0;
    ndcore_file_free(f);
    return !empty || win_delete_file(file.c_str()) == 0;
}

// remove_any: deletes file, the replace's by its name. True when it is gone.
bool remove_any(const std::string& file) {
    return win_path_kind(file.c_str()) == WIN_PATH_NONE || win_delete_file(file.c_str()) == 0;
}

// drop: deletes the companions of the replaced image in folder that the
// mark m names. True when none of them is left.
bool drop(const std::string& folder, const PAIR_FILES& m) {
    bool gone = true;
    for (const auto& [name, id] : m.drops)
        gone = remove_if(folder + name, id) && gone;
    return gone;
}

// FILES: files with their identities (path, identity).
using FILES = std::vector<std::pair<std::string, std::string>>;

// bring_one: the companion brought under temp (identity id) takes its
// place, while it is that file and place holds nothing or a companion of
// drops: renamed with move (win_rename_file, or win_move_file, which writes
// the folder out). One whose place holds another file (a companion written
// or put back since) is deleted instead. True when temp is no longer the
// file recorded (*moved set when it took its place).
bool bring_one(const std::string& temp, const std::string& id, const std::string& place,
               const FILES& drops, int (*move)(const char*, const char*), bool* moved) {
    if (id.empty() || id_of(temp) != id) return true;
    const std::string now = id_of(place);
    bool free = now.empty() && win_path_kind(place.c_str()) == WIN_PATH_NONE;
    for (const auto& [file, drop_id] : drops)
        free = free || (!now.empty() && name_of(file) == name_of(place) && drop_id == now);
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
    FILES drops;
    for (const auto& [name, id] : m.drops)
        drops.emplace_back(folder + name, id);
    const std::string stem = name_of(root_of(m.target.c_str()));
    bool all = true, moved = false;
    for (const auto& [ext, id] : m.brings)
        all = bring_one(folder + brought_name(m.image, ext), id, folder + stem + ext, drops,
                        win_move_file, &moved) &&
              all;
    return all;
}

// settle: finishes or undoes the replace that the mark m of the image in
// folder records; with named false, a mark that never got its name, before
// which nothing of the pair was renamed, so only the files it names go.
// True when the pair is whole and nothing the mark names is left.
bool settle(const std::string& folder, const PAIR_FILES& m, bool named) {
    const std::string target = folder + m.target;
    const std::string tvi = root_of(target.c_str()) + ".tvi";
    const std::string image = folder + m.image, header = folder + m.header;
    const std::string kept = folder + (m.kept.empty() ? kept_of(m.image) : m.kept);
    const std::string target_id = named ? id_of(target) : "";
    const bool replaced = named && target_id == m.image_id;
    // the names made from the new image's are the replace's while that
    // file, or the image it became, is the one recorded
    const bool ours_by_name = replaced || id_of(image) == m.image_id;
    bool whole = true;
    if (replaced) {
        // both renames were made: the old header's kept name has served,
        // and what described the old image goes
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was replaced: finished", target.c_str());
        if (!m.header_id.empty() && id_of(tvi) != m.header_id && id_of(header) == m.header_id) {
            // the header's rename did not reach the disk before the image's
            SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> put in place after its image", tvi.c_str());
            whole = win_move_file(header.c_str(), tvi.c_str()) == 0;
        }
        const bool brought = bring(folder, m);
        whole = drop(folder, m) && brought && whole;
    } else if (named && !m.header_id.empty() && id_of(tvi) == m.header_id) {
        // the new header over the old pixels: the old one back
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> was not replaced: undone", target.c_str());
        if (m.kept.empty()) {
            // the old pair had no ".tvi"
            whole = remove_if(tvi, m.header_id);
        } else if (id_of(kept) == m.kept_id) {
            whole = win_move_file(kept.c_str(), tvi.c_str()) == 0;
        } else {
            // its old header is nowhere: the new pair is made whole instead
            SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> not put back", tvi.c_str());
            whole = id_of(image) == m.image_id &&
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
        m.kept.empty() ? !ours_by_name || remove_any(kept) : remove_if(kept, m.kept_id);
    const bool header_gone =
        m.header_id.empty() ? !ours_by_name || remove_any(header) : remove_if(header, m.header_id);
    bool brought_gone = true;
    for (const auto& [ext, id] : m.brings) {
        const std::string temp = folder + brought_name(m.image, ext);
        brought_gone =
            (id.empty() ? !ours_by_name || remove_any(temp) : remove_if(temp, id)) && brought_gone;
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
    for (const auto& b : m->brings)
        t = std::max(t, win_file_time((folder + brought_name(m->image, b.first)).c_str()));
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

// in_hand: the mark in hand whose file is the file at path, or null.
IO_PAIR_MARK* in_hand(const std::string& path) {
    const std::string id = id_of(path);
    if (id.empty()) return nullptr;
    for (IO_PAIR_MARK* h : s_in_hand)
        if (h->id == id) return h;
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
// ".tvr.new") of the image whose stem and folder are given, when its
// writer allows it (one of IO_PAIR_STATE).
int settle_file(const std::string& path, bool named, const std::string& folder,
                const std::string& stem) {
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
    const bool whole = parse(text, stem, &m);
    std::string why;
    int state = IO_PAIR_SETTLED;
    if (!may_settle(path, folder, whole ? &m : nullptr, hold >= 0, &why)) {
        SLOG("io_pair_recover", SLOG_DETAIL1, "<%s> left: %s", path.c_str(), why.c_str());
        state = IO_PAIR_BUSY;
    } else if (!whole) {
        SLOG("io_pair_recover", SLOG_ERROR, "BIG TROUBLE: <%s> is no mark (%s), removed",
             path.c_str(), why.c_str());
        if (!remove_if(path, id)) state = IO_PAIR_STUCK;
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
    mark->brings = m.brings;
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
    const bool have_mark = win_path_kind(mark.c_str()) == WIN_PATH_FILE;
    const bool have_next = win_path_kind(next.c_str()) == WIN_PATH_FILE;
    if (!have_mark && !have_next) return IO_PAIR_CLEAR;
    SLOG("io_pair_recover", SLOG_ENTRY, "<%s>", mark.c_str());
    // a mark this process has in hand: its own replace, or another one of
    // the same image (this process is single-threaded: it is not renaming)
    if (const IO_PAIR_MARK* h = have_mark ? in_hand(mark) : nullptr) {
        // (its new image by name: a writer may have put another file there)
        const bool own = !own_tvx || h->image == own_tvx ||
                         (h->image_id == id_of(own_tvx) && !h->image_id.empty());
        SLOG("io_pair_recover", SLOG_EXIT, "in hand, %s", own ? "own" : "busy");
        return own ? IO_PAIR_OWN : IO_PAIR_BUSY;
    }
    const std::string folder = folder_of(mark), stem = name_of(root_of(path));
    int state = IO_PAIR_CLEAR;
    // a mark whose writer did not get to name it: nothing of the pair was
    // renamed yet, and what it names goes
    if (have_next) state = settle_file(next, false, folder, stem);
    if (state != IO_PAIR_BUSY && have_mark) {
        const int named = settle_file(mark, true, folder, stem);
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
    if (win_path_kind(mark.c_str()) == WIN_PATH_FILE) return mark;
    if (win_path_kind((mark + ".new").c_str()) == WIN_PATH_FILE) return mark + ".new";
    return "";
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
        !parse(text_of(m, stem), stem, &check))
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
        if (h->image == new_tvx || (!new_id.empty() && h->image_id == new_id)) naming = h;
    if (!naming) return "";
    const std::string stem = name_of(root_of(naming->target.c_str()));
    PAIR_FILES m, check;
    if (!parse(read_mark(naming->path, naming->hold), stem, &m)) return "";
    const std::string file = folder_of(naming->image) + brought_name(m.image, ext);
    // (a name made from the new image's is the writer's: one there is not
    // the caller's to make)
    if (win_path_kind(file.c_str()) != WIN_PATH_NONE) return "";
    for (const auto& b : m.brings)
        if (b.first == ext) return file;
    m.brings.emplace_back(ext, "");
    const std::string text = text_of(m, stem);
    if (text.size() > MARK_BYTES || !parse(text, stem, &check) ||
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
    if (!naming ||
        !parse(read_mark(naming->path, naming->hold), name_of(root_of(naming->target.c_str())), &m))
        return;
    const std::string id = from ? id_of(from) : "";
    if (image && id.empty()) return; // the image is always known by its identity
    (image ? m.image_id : m.header_id) = id;
    if (!m.kept.empty() && m.header_id.empty()) return;
    write_mark(naming, naming->path, m, false);
}

IO_PAIR_MARK* io_pair_held(const char* path, const char* new_tvx) {
    const std::string name = io_pair_mark_name(path);
    if (name.empty() || !new_tvx) return nullptr;
    IO_PAIR_MARK* h = in_hand(name);
    return h && (h->image == new_tvx || h->image_id == id_of(new_tvx)) ? h : nullptr;
}

int io_pair_mark_renaming(IO_PAIR_MARK* mark, const char* new_tvx, const char* new_tvi,
                          const char* kept, const std::string& kept_id, const char* path,
                          const std::vector<std::string>& drops) {
    if (!mark || !new_tvx || !new_tvi || !path) return IO_PAIR_UNMARKABLE;
    PAIR_FILES m;
    m.target = name_of(path);
    m.image = name_of(new_tvx);
    m.image_id = id_of(new_tvx);
    m.header = name_of(new_tvi);
    m.header_id = id_of(new_tvi);
    if (kept && *kept) {
        m.kept = name_of(kept);
        m.kept_id = kept_id;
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
        m.drops.emplace_back(name_of(file), id);
    }
    // the companions brought with the new image, each there by now
    for (const auto& b : mark->brings) {
        const std::string id = id_of(folder + brought_name(m.image, b.first));
        all_known = all_known && !id.empty();
        m.brings.emplace_back(b.first, id);
    }
    // what is dropped and brought after the renames, marked or not
    auto result = [&](int r) {
        if (r != IO_PAIR_NOT_MARKED) {
            mark->drops = dropping;
            mark->brings = m.brings;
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
    if (name.empty() || !here || text.size() > MARK_BYTES || !parse(text, stem, &check)) {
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

int io_pair_mark_finish(IO_PAIR_MARK* mark) {
    if (!mark) return 1;
    bool gone = true, moved = false;
    const std::string from = root_of(mark->image.c_str()), to = root_of(mark->target.c_str());
    for (const auto& [ext, id] : mark->brings)
        gone = bring_one(from + ext, id, to + ext, mark->drops, win_rename_file, &moved) && gone;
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
