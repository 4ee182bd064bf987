// write_faults.h - a folder whose writes fail as on a full disk, and one
// that cannot be changed at all, for the command tests that check nothing
// kept is lost and nothing that failed is called done.
//
// Two kinds of full disk:
// - SEAM: the file layer's seam (ndcore_fail_write_after): every write
//   into a file under the folder fails once N more bytes are written
//   there, the bytes that fit written first. It works anywhere, so every
//   case runs with it.
// - MOUNTED: a real one: a small tmpfs mounted over the folder, filled to
//   its last byte. Mounting needs root and mount rights, which CI may not
//   have; ok() is then false and the case is skipped.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

enum class Disk { SEAM, MOUNTED };
const char* disk_name(Disk disk);
// PrintTo: the disk's name where a test names its parameter.
inline void PrintTo(Disk disk, std::ostream* os) {
    *os << disk_name(disk);
}

// FullDisk: a fresh folder, writeable until fill(), full after it. The
// seam is switched off and the file system unmounted with the object.
class FullDisk {
  public:
    // after_bytes: SEAM only, the bytes still written after fill() (a
    // file left cut rather than empty).
    explicit FullDisk(Disk disk, long long after_bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // ok: the disk can be made here; else why() says why not.
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    // path: the folder, with a trailing '/'.
    std::string path() const { return dir_ + "/"; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // fill: from now on the disk is full.
    void fill();
    // filler: the file that fills a mounted disk (none on the seam).
    static const char* filler() { return "filler"; }

  private:
    Disk disk_;
    long long after_;
    std::string dir_;
    std::string why_;
    bool mounted_ = false;
};

// ReadOnlyFolder: a fresh folder, writeable until seal(), read-only after
// it for this process. A process that runs as root writes through
// permission bits, so there a small file system is mounted over the folder
// and remounted read-only by seal(); for any other user seal() takes the
// folder's write permission away. ok() is false (why() says why) when the
// mount cannot be made; the case is then skipped.
class ReadOnlyFolder {
  public:
    ReadOnlyFolder();
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& path() const { return dir_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // seal: from now on nothing in the folder can be made, changed or
    // deleted; false when that could not be done.
    bool seal();
    // unseal: the folder may be written again; false when that could not
    // be done.
    bool unseal();

  private:
    std::string dir_;
    std::string why_;
    bool mounted_ = false;
};

// RefusedRenames: while one exists, every rename of the file layer (each
// replace ends in one) that refuse(from, to) picks fails with EIO, as on a
// disk that went bad under the folder; the others are made. refused()
// counts the renames that failed. One at a time.
class RefusedRenames {
  public:
    using RULE = std::function<bool(const std::string& from, const std::string& to)>;
    explicit RefusedRenames(RULE refuse);
    ~RefusedRenames();
    RefusedRenames(const RefusedRenames&) = delete;
    RefusedRenames& operator=(const RefusedRenames&) = delete;
    int refused() const { return refused_; }

  private:
    static int rename(const char* from, const char* to);
    RULE refuse_;
    int refused_ = 0;
    int (*before_)(const char*, const char*) = nullptr;
};

// RefusedSyncs: while one exists, writing out the folder's entries or the
// data of a file in it (the syncs of every replace there) fails with EIO,
// so nothing is renamed into the folder. One at a time.
class RefusedSyncs {
  public:
    explicit RefusedSyncs(const std::string& folder);
    ~RefusedSyncs();
    RefusedSyncs(const RefusedSyncs&) = delete;
    RefusedSyncs& operator=(const RefusedSyncs&) = delete;

  private:
    static int sync(const char* path);
    std::string folder_;
    int (*before_)(const char*) = nullptr;
};

// KILLED: how the child of killed_at ended.
enum class Killed {
    AT_STEP, // killed at its n-th step, as a kill -9 or a power cut stops it
    PAST,    // it reached the rename onto last and the sync after it first
    DONE,    // work returned before either
};
inline void PrintTo(Killed k, std::ostream* os) {
    *os << (k == Killed::AT_STEP ? "killed at its step" : k == Killed::PAST ? "past" : "done");
}

// killed_at: runs work in a child process (fork) that kills itself with
// SIGKILL at its n-th step (n from 1): a step is a rename of the file layer,
// taken before the rename is made, and the sync of the folder that follows
// the first rename onto a path ending with last (both renames of a pair
// then made, nothing cleaned up yet). A child that gets through that sync
// without reaching n ends there (PAST). Two steps are named: n 0 is the
// first rename onto last (before it is made), n -1 the sync after it.
// Files are not synced in the child; what was written stays on the disk.
Killed killed_at(int n, const std::string& last, const std::function<void()>& work);

// killed_at_any: runs work in a child process (fork) that kills itself with
// SIGKILL before its n-th step (n from 1), a step being any rename of the
// file layer or any sync (of a file's data or of a folder's entries):
// AT_STEP, or DONE when work returned first. Nothing is synced in the
// child; what was written stays on the disk. *step (when given) says the
// step it was killed at: "rename <from> <to>" or "sync <path>".
Killed killed_at_any(int n, const std::function<void()>& work, std::string* step = nullptr);

// steps_of: runs work here with nothing synced, and returns its steps as
// killed_at_any counts them, in order: "rename <from> <to>" or "sync
// <path>"; so a test kills a run at the steps it picks.
std::vector<std::string> steps_of(const std::function<void()>& work);
// rename_points: the steps (from 1, as killed_at_any takes them) of steps
// that are renames, and the one after the last rename when there is one
// (every rename made, nothing cleaned up after them yet).
std::vector<int> rename_points(const std::vector<std::string>& steps);
