/*
 * Makes file saving fail on purpose, or stop halfway, so that a test can look at what is left on
 * disk. FullDisk and ReadOnlyFolder act on a folder of their own, which they create and remove.
 * The rest work through the process-wide rename and sync hooks: RefusedRenames and RefusedSyncs
 * hold them for their lifetime and then put the earlier ones back, while killed_at and
 * killed_at_any set them in a forked child, leaving the parent's alone. steps_of records a run,
 * and the positions in its list are the step numbers killed_at_any takes.
 */
#include "tests/support/write_faults.h"

#include "platform/toolkit/ndcore.h"
#include "platform/win/win_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

const char* disk_name(Disk disk) {
    return disk == Disk::SEAM ? "seam" : "mounted";
}

FullDisk::FullDisk(Disk disk, long long after_bytes) : disk_(disk), after_(after_bytes) {
    std::string tmpl = (fs::temp_directory_path() / "tarvex-full-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    if (disk_ == Disk::SEAM) return;
    // a few pages: room for a test's small images before it is filled
    if (::mount("tarvex-full", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=256k,mode=0777") != 0) {
        // A failed mount does not throw: why_ keeps the reason, mounted_ stays false, and fill()
        // then does nothing.
        why_ = std::string("no small file system can be mounted here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

void FullDisk::fill() {
    if (disk_ == Disk::SEAM) {
        ndcore_fail_write_after(path().c_str(), after_ < 0 ? 0 : after_);
        return;
    }
    if (!mounted_) return;
    int fd = ::open(file(filler()).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) throw std::runtime_error("the small file system cannot be filled");
    std::vector<char> block(4096, 'f');
    // Whole blocks go in until one is refused; the single bytes after that use up any room a
    // partly written block left.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

FullDisk::~FullDisk() {
    if (disk_ == Disk::SEAM) ndcore_fail_write_after(nullptr, -1);
    // The unmount has to come before remove_all, which could not delete a folder still used as a
    // mount point. MNT_DETACH lets it succeed even while a file inside is open.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

ReadOnlyFolder::ReadOnlyFolder() {
    std::string tmpl = (fs::temp_directory_path() / "tarvex-ro-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    // Permission bits do not hold root back, so root needs a mount that can be made read-only; for
    // other users chmod in seal() is enough.
    if (::geteuid() != 0) return;
    if (::mount("tarvex-ro", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0777") !=
        0) {
        why_ = std::string("no small file system can be mounted here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

bool ReadOnlyFolder::seal() {
    if (mounted_)
        return ::mount("tarvex-ro", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    return ::chmod(dir_.c_str(), 0555) == 0;
}

bool ReadOnlyFolder::unseal() {
    if (mounted_) return ::mount("tarvex-ro", dir_.c_str(), "tmpfs", MS_REMOUNT, nullptr) == 0;
    return ::chmod(dir_.c_str(), 0755) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    ::chmod(dir_.c_str(), 0755);
    // The write permission restored above is what lets an ordinary user delete the entries of a
    // sealed folder.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

namespace {
// The hooks are plain functions without an object argument, so these point them at the live
// object; one of each kind can be active at a time.
RefusedRenames* s_renames = nullptr;
RefusedSyncs* s_syncs = nullptr;
} // namespace

RefusedRenames::RefusedRenames(RULE refuse) : refuse_(std::move(refuse)) {
    s_renames = this;
    before_ = win_set_rename(&RefusedRenames::rename);
}

RefusedRenames::~RefusedRenames() {
    win_set_rename(before_);
    s_renames = nullptr;
}

int RefusedRenames::rename(const char* from, const char* to) {
    if (s_renames && s_renames->refuse_(from, to)) {
        s_renames->refused_++;
        errno = EIO;
        return -1;
    }
    return std::rename(from, to);
}

RefusedSyncs::RefusedSyncs(const std::string& folder) : folder_(folder) {
    // With the end slashes gone, "/a/b/" matches "/a/b" itself and "/a/b/c" but not "/a/bc". A
    // lone "/" is kept.
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    s_syncs = this;
    before_ = ndcore_set_sync(&RefusedSyncs::sync);
}

RefusedSyncs::~RefusedSyncs() {
    ndcore_set_sync(before_);
    s_syncs = nullptr;
}

int RefusedSyncs::sync(const char* path) {
    const std::string p = path ? path : "";
    if (s_syncs && (p == s_syncs->folder_ || p.rfind(s_syncs->folder_ + "/", 0) == 0)) {
        errno = EIO;
        return -1;
    }
    // A path outside the folder goes on to the hook that was set before, or counts as synced when
    // there was none.
    return s_syncs && s_syncs->before_ ? s_syncs->before_(path) : 0;
}

namespace {
// the child of killed_at: its steps so far, the one it dies at, and the
// folder of the rename onto the last file once it was made
int s_step = 0, s_kill_step = 0;
std::string s_last, s_last_folder;

void step() {
    if (++s_step == s_kill_step) raise(SIGKILL);
}

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int rename_step(const char* from, const char* to) {
    const std::string t = to;
    // Step 0 means dying just before the first rename onto the last file, however many renames
    // came earlier.
    if (s_kill_step == 0 && s_last_folder.empty() && ends_with(t, s_last)) raise(SIGKILL);
    step();
    const int r = std::rename(from, to);
    if (r == 0 && s_last_folder.empty() && ends_with(t, s_last))
        s_last_folder = t.substr(0, t.find_last_of('/'));
    return r;
}

int sync_step(const char* path) {
    // Only a sync of the folder that received the last file counts as a step; earlier syncs just
    // report success. Surviving it ends the child with 86, which killed_at reads as PAST.
    if (!s_last_folder.empty() && s_last_folder == path) {
        if (s_kill_step == -1) raise(SIGKILL);
        step();
        _exit(86);
    }
    return 0;
}
} // namespace

// Steps count from 1, and each rename is counted before it is made. With two renames, the second
// onto last, then a sync of its folder, n = 1 dies before the first, 2 between them, 3 at the
// sync, and 4 gives PAST. An n of -1 also dies at that sync, without needing the count. DONE means
// the work returned without reaching it.
Killed killed_at(int n, const std::string& last, const std::function<void()>& work) {
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        s_step = 0;
        s_kill_step = n;
        s_last = last;
        s_last_folder.clear();
        win_set_rename(rename_step);
        ndcore_set_sync(sync_step);
        work();
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // program.
        _exit(0);
    }
    if (child < 0) throw std::runtime_error("fork failed");
    int status = 0;
    if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Killed::AT_STEP;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 86) return Killed::PAST;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Killed::DONE;
    throw std::runtime_error("the child ended otherwise: " + std::to_string(status));
}

namespace {
// the child of killed_at_any: its steps so far, the one it dies at, and
// where it tells which step that was
int s_any_step = 0, s_any_kill = 0, s_any_tell = -1;

void any_step(const std::string& what) {
    if (++s_any_step != s_any_kill) return;
    // The step's name must be sent before the kill, as nothing can be reported afterwards. Exit
    // code 87 makes killed_at_any throw.
    if (write(s_any_tell, what.data(), what.size()) < 0) _exit(87);
    raise(SIGKILL);
}

int rename_any(const char* from, const char* to) {
    any_step(std::string("rename ") + from + " " + to);
    return std::rename(from, to);
}

int sync_any(const char* path) {
    any_step(std::string("sync ") + path);
    return 0;
}
} // namespace

// Counts every rename and sync, whatever its path, and dies before the n-th takes effect. An n
// beyond the last step gives DONE and leaves step empty.
Killed killed_at_any(int n, const std::function<void()>& work, std::string* step) {
    int tell[2];
    if (pipe(tell) != 0) throw std::runtime_error("pipe failed");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(tell[0]);
        s_any_step = 0;
        s_any_kill = n;
        s_any_tell = tell[1];
        win_set_rename(rename_any);
        ndcore_set_sync(sync_any);
        work();
        _exit(0);
    }
    // The parent must drop its own write end, or the read loop would never see the end of the pipe
    // once the child is gone.
    close(tell[1]);
    if (child < 0) throw std::runtime_error("fork failed");
    std::string said;
    char buf[512];
    for (ssize_t got; (got = read(tell[0], buf, sizeof buf)) > 0;)
        said.append(buf, (size_t)got);
    close(tell[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
    if (step) *step = said;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Killed::AT_STEP;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Killed::DONE;
    throw std::runtime_error("the child ended otherwise: " + std::to_string(status));
}

namespace {
// the steps of steps_of's run
std::vector<std::string> s_steps_of;
} // namespace

// Runs the work in this process: renames are really made, syncs are only noted down.
std::vector<std::string> steps_of(const std::function<void()>& work) {
    s_steps_of.clear();
    const WIN_RENAME old_rename = win_set_rename([](const char* from, const char* to) {
        s_steps_of.push_back(std::string("rename ") + from + " " + to);
        return std::rename(from, to);
    });
    const ND_SYNC old_sync = ndcore_set_sync([](const char* path) {
        s_steps_of.push_back(std::string("sync ") + path);
        return 0;
    });
    work();
    win_set_rename(old_rename);
    ndcore_set_sync(old_sync);
    return s_steps_of;
}

std::vector<int> rename_points(const std::vector<std::string>& steps) {
    std::vector<int> points;
    for (size_t k = 0; k < steps.size(); k++)
        if (steps[k].rfind("rename ", 0) == 0) points.push_back((int)k + 1);
    // Adds the step after the last rename, when there is one, so that a kill can also land once
    // that rename is made: sync, rename, sync gives 2 and 3.
    if (!points.empty() && (size_t)points.back() < steps.size())
        points.push_back(points.back() + 1);
    return points;
}
