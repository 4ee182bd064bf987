// bench_gradient.h - the benchmarks' 4000 x 5000 16-bit native image: a
// gradient across the rows with some noise (1000..49000), written once per
// run under the temporary folder.
#pragma once

#include "platform/toolkit/ndcore.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

const uint32_t BENCH_GRADIENT_WIDTH = 4000, BENCH_GRADIENT_HEIGHT = 5000;

// bench_gradient_image: the path of the image, written on the first call
// under file name (a benchmark program uses one name).
inline const std::string& bench_gradient_image(const char* name) {
    const uint32_t W = BENCH_GRADIENT_WIDTH, H = BENCH_GRADIENT_HEIGHT;
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / name).string();
    std::vector<uint8_t> bytes(12 + (size_t)W * H * 2);
    const uint8_t header[12] = {'I', 'I', 2, 0, W & 0xFF, W >> 8, 0, 0, H & 0xFF, H >> 8, 0, 0};
    std::memcpy(bytes.data(), header, 12);
    uint32_t noise = 1;
    for (size_t k = 0; k < (size_t)W * H; k++) {
        noise = noise * 1664525u + 1013904223u;
        uint32_t v = 1000 + (uint32_t)(k % W) * 12 + (noise >> 28);
        bytes[12 + 2 * k] = (uint8_t)(v & 0xFF);
        bytes[12 + 2 * k + 1] = (uint8_t)(v >> 8);
    }
    ND_FILE* f = FILE_New(path.c_str());
    FILE_TryOpen(f, ND_WRITE, ND_BINARY);
    ndcore_file_write(f, bytes.data(), (long)bytes.size());
    ndcore_file_free(f);
    return path;
}
