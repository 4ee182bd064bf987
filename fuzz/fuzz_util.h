// fuzz_util.h - what the import fuzz targets share: the readers take file
// paths, so each input is written to a file of the process's own in the
// temporary folder; alerts are suppressed (as in an unattended run), so no
// box opens. Header only: every fuzz/*.cpp is a program of its own.
#pragma once

#include "core/mh_alert.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

// FUZZ_PATHS: the input file and the native image the conversion writes.
struct FUZZ_PATHS {
    std::string input, output;
};

// fuzz_setup: once per process: alerts suppressed, the paths made.
inline const FUZZ_PATHS& fuzz_setup(const char* name) {
    static FUZZ_PATHS p;
    if (p.input.empty()) {
        mh_set_suppress(1, 0);
        auto dir =
            std::filesystem::temp_directory_path() /
            ("tarvex_fuzz_" + std::string(name) + "_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(dir);
        p.input = (dir / "input").string();
        p.output = (dir / "output.tvx").string();
    }
    return p;
}

// fuzz_write_input: data as the input file; false when it cannot be written.
inline bool fuzz_write_input(const FUZZ_PATHS& p, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(p.input.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
