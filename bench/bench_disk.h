// bench_disk.h - what the benchmarks of file work share: a folder of their
// own on a real disk, and the report of a benchmark measured beside its
// plain peer without an aim.
//
// The folder lies below the folder named by TARVEX_BENCH_DIR, else below
// the current folder (run from the build folder: the disk the sources lie
// on), never in the system's temporary folder, which may live in memory,
// where a sync or a folder listing costs nothing like it does on a disk.
#pragma once

#include "bench/bench_summary.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_wrinf.h"
#include "platform/toolkit/ndcore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// BENCH_FOLDER: a fresh folder named name, removed with all it holds when
// the object goes.
class BENCH_FOLDER {
  public:
    explicit BENCH_FOLDER(const char* name) {
        const char* base = std::getenv("TARVEX_BENCH_DIR");
        std::filesystem::path p = base && *base ? base : std::filesystem::current_path();
        path_ = (p / name).string();
        std::error_code e;
        std::filesystem::remove_all(path_, e);
        std::filesystem::create_directories(path_);
    }
    ~BENCH_FOLDER() {
        std::error_code e;
        std::filesystem::remove_all(path_, e);
    }
    BENCH_FOLDER(const BENCH_FOLDER&) = delete;
    BENCH_FOLDER& operator=(const BENCH_FOLDER&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// bench_write_file: bytes as the whole file at path, through the
// program's own file layer. false when it could not be written.
inline bool bench_write_file(const std::string& path, const std::string& bytes) {
    ND_FILE* f = FILE_New(path.c_str());
    bool ok = f && FILE_TryOpen(f, ND_WRITE, ND_BINARY) &&
              ndcore_file_write(f, bytes.data(), (long)bytes.size()) == (long)bytes.size();
    ok = ndcore_file_close(f) == 0 && ok;
    ndcore_file_free(f);
    return ok;
}

// bench_read_file: the whole file at path ("" when it cannot be read).
inline std::string bench_read_file(const std::string& path) {
    std::string bytes;
    ND_FILE* f = FILE_New(path.c_str());
    if (f && FILE_TryOpen(f, ND_READ, ND_BINARY)) {
        bytes.resize((size_t)ndcore_file_size(f));
        if (ndcore_file_read(f, bytes.data(), (long)bytes.size()) != (long)bytes.size())
            bytes.clear();
    }
    ndcore_file_free(f);
    return bytes;
}

// bench_write_header: the ".tvi" beside the w x h image at path, as the
// program writes it: bytes per pixel, a square pixel of res x 10^scale mm
// and max_value the largest value. 0, or the writer's code.
inline int bench_write_header(const std::string& path, int32_t w, int32_t h, int32_t bytes,
                              int32_t res, int32_t scale, int32_t max_value) {
    IMG_INFO info{};
    info.width = w;
    info.height = h;
    info.bytes = bytes;
    info.x_resolution = info.y_resolution = res;
    info.x_scale = info.y_scale = scale;
    info.max_value = max_value;
    ANALYSIS_ITEM head{AT_IMG_INFO, &info, nullptr};
    ANALYSIS_ITEM* list[1] = {&head};
    return io_write_inf(path.c_str(), list, 1);
}

// bench_peer_main: runs the benchmarks asked for on the command line and
// prints "<what>: <ours> / <peer> = <ratio>" (median real times) when
// both ran.
inline int bench_peer_main(int argc, char** argv, const char* what, const char* ours,
                           const char* peer) {
    benchmark::Initialize(&argc, argv);
    MedianSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& m = reporter.median;
    if (m.count(ours) && m.count(peer) && m.at(peer) > 0)
        std::printf("%s: %s / %s = %.2f\n", what, ours, peer, m.at(ours) / m.at(peer));
    benchmark::Shutdown();
    return 0;
}
