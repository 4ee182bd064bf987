// fuzz_container.cpp - libFuzzer target over the analysis-file container:
// every input is written as one file and read as an analysis file (every
// block type of the analysis-file dispatch), as an image-information file
// and as a misc file. An input holding the line "\n.cmt\n" is cut there:
// what follows it is written as the analysis file's comment part (".cmt"),
// so that the text reader is reached too; an input without it has no
// comment part. The readers must refuse what they cannot read without a
// crash, a sanitizer report or a leak; what they read is freed.
//
// Headless: alerts are suppressed (the read failures only count), tracing
// is off (its folder is an empty temporary one) and no event loop runs.

#include "core/io_name.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_rdapp.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_rdmsc.h"
#include "platform/toolkit/ndres.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

std::filesystem::path s_dir; // the temporary folder of the input
std::string s_root;          // the input's name without extension

void read_and_free(int n, ANALYSIS_ITEM** list) {
    if (n > 0) io_free_item_list(list, n);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    fs::path dir =
        fs::temp_directory_path() / ("tarvex-fuzz-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    s_dir = dir;
    std::atexit([] { std::filesystem::remove_all(s_dir); });
    // an empty match file: nothing is traced
    std::fclose(std::fopen((dir / "slgmtch.txt").string().c_str(), "w"));
    SlogIni(dir.string().c_str());
    mh_set_suppress(1, 0);
    ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"); // the alerts' texts
    s_root = (dir / "input").string();
    // one file, seen under the names of the three kinds
    fs::create_symlink("input.zo", dir / "input.tvi");
    return 0;
}

// write: the n bytes at data as the file path; false when not written.
static bool write(const std::string& path, const uint8_t* data, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    size_t written = std::fwrite(data, 1, n, f);
    return std::fclose(f) == 0 && written == n;
}

static const char kCommentMark[] = "\n.cmt\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = s_root + ".zo";
    const std::string comment = s_root + ".cmt";
    // the binary part, and the comment part after the mark
    const size_t mark = sizeof kCommentMark - 1;
    const uint8_t* at =
        size >= mark ? (const uint8_t*)memmem(data, size, kCommentMark, mark) : nullptr;
    const size_t binary = at ? (size_t)(at - data) : size;
    if (!write(file, data, binary)) return 0;
    if (at) {
        if (!write(comment, at + mark, size - binary - mark)) return 0;
    } else {
        std::remove(comment.c_str());
    }

    ANALYSIS_ITEM** list = nullptr;
    read_and_free(io_read_app(s_root.c_str(), AP_TARVEX, &list), list);
    list = nullptr;
    read_and_free(io_read_misc(file.c_str(), &list), list);
    list = nullptr;
    read_and_free(io_read_inf(s_root.c_str(), &list), list);
    return 0;
}
