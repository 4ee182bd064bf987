// fuzz_pair_mark.cpp - libFuzzer target over the reader of the mark that a
// replace of an image pair leaves beside the image (plate.tvr), and over
// the recovery that acts on it. Every input is read as a mark's text
// (io_pair_mark_reads), then written as the mark of plate.tvx in a scratch
// folder laid out anew for each input, and settled (io_pair_recover). So
// that a mark can name the folder's files as they are, "@0" to "@9" in the
// input ("@a" and "@b" for the eleventh and twelfth) become the identities
// of the files of kFiles, "#0" to "#9" ("#a", "#b") their sizes and last
// writes as a stamp line gives them, and "@o" this process
// as a mark's writer (a writer that is gone, so the mark is acted on). An
// input that begins with '~' is read on a disk that makes up its numbers
// by look-up (win_set_ids), where every mark of the renames is settled by
// what its names hold.
//
// No crash, sanitizer report or leak is allowed, and whatever the mark
// says, the recovery may only do what a replace's recovery does: no new
// name appears; the image, its lock, its comment and analysis keep their
// bytes or (not the image, not the lock) go, the comment and analysis
// also taking those of the new image's comment and analysis brought with
// it; the image and its ".tvi" hold their own bytes or those of one of the
// replace's temporary files, as regular files; the link and the pipe stay
// as they are, and so does the file the link points to, outside the folder.

#include "fuzz/fuzz_util.h"
#include "imagefiles/io_pair.h"
#include "platform/win/win_file.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// the scratch folder's files: name and bytes (a link and a pipe last)
const char* const kFiles[][2] = {
    {"plate.tvx", "the pixels"},
    {"plate.tvi", "the header"},
    {"plate.zo", "the analysis"},
    {"plate.cmt", "the comment"},
    {"tvw12345.tmp", "the new pixels"},
    {"tvw12345.tvi", "the new header"},
    {"tvw12345.tvk", "the old header kept"},
    {"tvx22222.tmp", "another run's file"},
    {"tvw77777.tvk", nullptr}, // a link to the file outside
    {"tvw66666.tmp", nullptr}, // a pipe
    {"tvw12345.zo", "the brought analysis"},
    {"tvw12345.cmt", "the brought comment"},
};
const char* const kLock = "plate.lck";

struct SCRATCH {
    std::string folder, outside;
};

void write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string read(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "(unreadable)";
    char block[256];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
        bytes.append(block, n);
    std::fclose(f);
    return bytes;
}

// lay_out: the scratch folder as every input finds it.
const SCRATCH& lay_out() {
    static SCRATCH s;
    if (s.folder.empty()) {
        const FUZZ_PATHS& p = fuzz_setup("pair_mark");
        const fs::path root = fs::path(p.input).parent_path();
        s.folder = (root / "images").string();
        s.outside = (root / "outside.txt").string();
        write(s.outside, "outside the folder");
    }
    std::error_code ec;
    fs::remove_all(s.folder, ec);
    fs::create_directories(s.folder);
    for (const auto& f : kFiles) {
        const std::string path = s.folder + "/" + f[0];
        if (f[1]) {
            write(path, f[1]);
        } else if (std::string(f[0]).find(".tvk") != std::string::npos) {
            fs::create_symlink(s.outside, path);
        } else if (mkfifo(path.c_str(), 0600) != 0) {
            __builtin_trap();
        }
    }
    write(s.folder + "/" + kLock, "");
    return s;
}

// filled: text with the placeholders filled in for the files in folder.
std::string filled(const std::string& text, const std::string& folder) {
    std::string out;
    for (size_t k = 0; k < text.size(); k++) {
        const char c = text[k];
        const char next = k + 1 < text.size() ? text[k + 1] : 0;
        if (c == '@' && next == 'o') {
            const WIN_OWNER o = win_owner_self();
            out += std::to_string(o.host) + ":" + std::to_string(o.boot) + ":" +
                   std::to_string(o.pid) + ":" + std::to_string(o.start) + ":" +
                   std::to_string(win_time_now());
            k++;
        } else if ((c == '@' || c == '#') &&
                   ((next >= '0' && next <= '9') || next == 'a' || next == 'b')) {
            const int file = next >= 'a' ? 10 + (next - 'a') : next - '0';
            WIN_FILE_STAMP st;
            win_file_stamp((folder + "/" + kFiles[file][0]).c_str(), &st);
            char ns[16];
            std::snprintf(ns, sizeof ns, "%09ld", st.mtime_ns);
            out += c == '@' ? st.id
                            : std::to_string(st.size) + ":" + std::to_string(st.mtime_s) + "." + ns;
            k++;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    io_pair_mark_reads(text, "plate");

    const bool by_lookup = !text.empty() && text[0] == '~';
    win_set_ids(by_lookup ? WIN_IDS_BY_NAME : WIN_IDS_ASK);
    win_ids_mount_again();
    const SCRATCH& s = lay_out();
    const std::string mark = filled(by_lookup ? text.substr(1) : text, s.folder);
    io_pair_mark_reads(mark, "plate");
    write(s.folder + "/plate.tvr", mark);
    const int state = io_pair_recover((s.folder + "/plate.tvx").c_str());
    if (state < IO_PAIR_CLEAR || state > IO_PAIR_SETTLED) __builtin_trap();

    std::map<std::string, std::string> own; // name: its bytes as laid out
    std::set<std::string> temps;            // the new pair's and kept files' bytes
    for (const auto& f : kFiles)
        if (f[1]) {
            own[f[0]] = f[1];
            const std::string name = f[0];
            if (name[0] == 't' && name.find(".zo") == std::string::npos &&
                name.find(".cmt") == std::string::npos)
                temps.insert(f[1]);
        }
    for (const auto& e : fs::directory_iterator(s.folder)) {
        const std::string name = e.path().filename().string();
        const fs::file_status st = e.symlink_status();
        if (name == "plate.tvr" || name == "plate.tvr.new") continue;
        if (name == kLock) {
            if (!fs::is_regular_file(st) || read(e.path().string()) != "") __builtin_trap();
            continue;
        }
        if (name == "tvw77777.tvk") {
            if (!fs::is_symlink(st) || fs::read_symlink(e.path()) != s.outside) __builtin_trap();
            continue;
        }
        if (name == "tvw66666.tmp") {
            if (!fs::is_fifo(st)) __builtin_trap();
            continue;
        }
        // no new name, and every file regular
        if (!own.count(name) || !fs::is_regular_file(st)) __builtin_trap();
        const std::string bytes = read(e.path().string());
        const bool pair = name == "plate.tvx" || name == "plate.tvi";
        const bool brought = (name == "plate.zo" && bytes == own["tvw12345.zo"]) ||
                             (name == "plate.cmt" && bytes == own["tvw12345.cmt"]);
        if (bytes != own[name] && !(pair && temps.count(bytes)) && !brought) __builtin_trap();
    }
    // what no recovery removes
    for (const char* name : {"plate.tvx", kLock, "tvw77777.tvk", "tvw66666.tmp"})
        if (!fs::exists(fs::symlink_status(s.folder + "/" + name))) __builtin_trap();
    if (read(s.outside) != "outside the folder") __builtin_trap();
    return 0;
}
