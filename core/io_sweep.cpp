// io_sweep.cpp - the start-up sweep of the temporary folder (see
// io_sweep.h).
//
// Cheap: one listing of the folder, and for each temporary name found one
// look at what the name holds (a link is not followed), then a hold; the
// roots of the folder's images come from that listing; the marks of
// interrupted image replaces (root + ".tvr", and ".tvr.new" while one is
// written) are read only when the folder has some, each at most 64 KiB
// (io_temp_marks). What a mark
// says is taken as text only: a temporary name whose root ("tvw12345") it
// contains is kept, whatever the line.
//
// Whether another program runs on the folder is told by IO_SWEEP_RUNNING:
// each program holds it shared while it runs, so a start that can hold it
// alone knows that it is alone, sweeps while it holds it so (a program
// starting meanwhile cannot begin its shared hold, and so sweeps as one
// that is not alone), and then shares it. A machine whose holds are not
// seen here (a share whose locks stay on each machine) is not told apart:
// the temporary folder is the user's writeable folder, which two machines
// do not run in at once (each program rewrites its settings there).

#include "core/io_sweep.h"

#include "core/io_temp.h"
#include "core/sl_code.h"
#include "platform/win/win_file.h"
#include "platform/win/win_profile.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// left_name: "tvw" (or an older Tarvex's "tvx"), five digits, ".tmp" or
// ".xml": the names the temporary folder's writers make, and only those.
bool left_name(const std::string& n) {
    if (n.size() != 12 || (n.compare(0, 3, "tvw") != 0 && n.compare(0, 3, "tvx") != 0))
        return false;
    for (size_t i = 3; i < 8; i++)
        if (n[i] < '0' || n[i] > '9') return false;
    return n.compare(8, 4, ".tmp") == 0 || n.compare(8, 4, ".xml") == 0;
}

// s_running: the folders whose IO_SWEEP_RUNNING this process holds, and
// the holds.
std::map<std::string, int> s_running;

// RUN_ALONE .. RUN_UNKNOWN: what a sweep knows of the other programs.
enum { RUN_ALONE, RUN_OTHERS, RUN_UNKNOWN };

// running_begin: begins this process's hold of dir's IO_SWEEP_RUNNING;
// RUN_ALONE when no other program held it, the hold then kept alone until
// running_share. A folder already held by this process: RUN_OTHERS (its own
// writes may be going on).
int running_begin(const std::string& dir) {
    if (s_running.count(dir)) return RUN_OTHERS;
    const std::string run = dir + IO_SWEEP_RUNNING;
    int hold = win_hold_file(run.c_str(), 1);
    if (hold >= 0) {
        s_running[dir] = hold;
        return RUN_ALONE;
    }
    if (errno != WIN_ERR_HELD) return RUN_UNKNOWN;
    // another program runs here, or starts and sweeps: it holds the file
    // alone only while it sweeps
    for (int tries = 0; tries < 50 && hold < 0; tries++) {
        hold = win_hold_shared(run.c_str(), 1);
        if (hold < 0 && errno != WIN_ERR_HELD) break;
        if (hold < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (hold >= 0) s_running[dir] = hold;
    return RUN_OTHERS;
}

// running_share: lets the programs that start later share dir's hold.
void running_share(const std::string& dir) {
    const auto it = s_running.find(dir);
    if (it != s_running.end() && win_hold_share(it->second) != 0)
        SLOG("io_temp_sweep_left", SLOG_ERROR, "<%s%s> cannot be shared", dir.c_str(),
             IO_SWEEP_RUNNING);
}

} // namespace

int io_temp_sweep_left(const char* folder) {
    std::string dir = folder && *folder ? folder : io_temp_dir();
    SLOG("io_temp_sweep_left", SLOG_ENTRY, "<%s>", dir.c_str());
    // no folder set: the current folder is nobody's temporary folder
    if (dir.empty()) {
        SLOG("io_temp_sweep_left", SLOG_EXIT, "no folder, 0");
        return 0;
    }
    if (dir.back() != '/') dir += '/';
    std::vector<std::string> names;
    if (win_list_dir(dir.c_str(), names) != 0) {
        SLOG("io_temp_sweep_left", SLOG_EXIT, "cannot list, 0");
        return 0;
    }
    const int running = running_begin(dir);
    const long long bound = running == RUN_ALONE ? 0 : IO_SWEEP_AGE;
    const long long now = win_time_now();
    // what the marks of interrupted replaces say, and the images here
    const std::string marks = io_temp_marks(dir, names);
    const std::set<std::string> images = io_temp_image_roots(names);
    int swept = 0;
    for (const std::string& n : names) {
        // the settings' writes leave theirs beside the ini files here
        const bool ini_temp = win_profile_is_temp_name(n.c_str());
        if (!ini_temp && !left_name(n)) continue;
        const std::string path = dir + n;
        // a link, a folder, a pipe or a device of that name is none of
        // ours: never followed, opened or deleted
        WIN_FILE_STAMP st;
        if (win_file_stamp(path.c_str(), &st) != 0 || !st.regular) continue;
        // (a time ahead of now: written by a machine whose clock is ahead)
        const long long age = now - st.mtime_s;
        if (age < bound) continue;
        // (by its root: the files made under it are the replace's too)
        if (!ini_temp && marks.find(n.substr(0, 8)) != std::string::npos) {
            SLOG("io_temp_sweep_left", SLOG_DETAIL4, "<%s> named by a mark: kept", n.c_str());
            continue;
        }
        // a user's image of a temporary's name, or one of its files
        if (!ini_temp && io_temp_of_image(images, n)) {
            SLOG("io_temp_sweep_left", SLOG_DETAIL4, "<%s> of an image: kept", n.c_str());
            continue;
        }
        // held: a report window of a run still alive shows it
        const int h = win_hold_file(path.c_str(), 0);
        if (h < 0) continue;
        // still the file looked at: the name may hold another, or a link, since
        WIN_FILE_STAMP held;
        if (win_hold_is(h, path.c_str()) && win_file_stamp(path.c_str(), &held) == 0 &&
            held.regular && held.id == st.id && win_delete_file(path.c_str()) == 0) {
            SLOG("io_temp_sweep_left", SLOG_DETAIL1, "<%s> left %lld s ago: deleted", path.c_str(),
                 age);
            swept++;
        }
        win_hold_release(h);
    }
    running_share(dir);
    SLOG("io_temp_sweep_left", SLOG_EXIT, "%d, %s", swept,
         running == RUN_ALONE    ? "alone"
         : running == RUN_OTHERS ? "others running"
                                 : "others not known");
    return swept;
}
