// Importing images, side by side with the libraries' own decoders:
//
// - a 4000 x 5000 16-bit LZW TIFF with the horizontal predictor in strips
//   of 128 rows (1 MB, what ImageMagick writes): the import (check and
//   conversion into a native image and its ".tvi") must be no slower than
//   libtiff decoding every strip (TIFFReadEncodedStrip) and writing the raw
//   result (BM_TiffLibtiffDecodeAndWrite);
// - a 4000 x 3000 colour JPEG: the import must cost at most 1.2 times
//   libjpeg-turbo's own decode into RGB rows (BM_JpegLibjpegDecode).
//
// The files are made once per run in the temporary folder with libtiff and
// libjpeg themselves, from a gel-like picture with noise, and the page
// cache holds them; every run writes its result into a new file (the last
// run's result is removed outside the timing, for both sides).

#include "imagefiles/io_jpeg.h"
#include "imagefiles/io_tiff.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace {

const uint32_t TW = 4000, TH = 5000, ROWS_PER_STRIP = 128;
const uint32_t JW = 4000, JH = 3000;

std::string temp(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// gel: a value 0..1 of a picture of lanes and bands with some noise.
double gel(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* noise) {
    double v = 0.15 + 0.1 * x / w;
    double lane = std::fmod(x * 6.0 / w, 1.0) - 0.5;
    double band = std::fmod(y * 5.0 / h, 1.0) - 0.5;
    v += 0.5 * std::exp(-lane * lane * 40 - band * band * 200);
    *noise = *noise * 1664525u + 1013904223u;
    v += ((*noise >> 24) - 128) / 12800.0;
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

const std::string& tiff_path() {
    static std::string path;
    if (!path.empty()) return path;
    path = temp("tarvex_bench_import.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, TW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, TH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PREDICTOR, 2);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, ROWS_PER_STRIP);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint16_t> strip((size_t)TW * ROWS_PER_STRIP);
    uint32_t noise = 1;
    for (uint32_t s = 0; s * ROWS_PER_STRIP < TH; s++) {
        uint32_t rows = std::min(ROWS_PER_STRIP, TH - s * ROWS_PER_STRIP);
        for (uint32_t r = 0; r < rows; r++)
            for (uint32_t x = 0; x < TW; x++)
                strip[(size_t)r * TW + x] =
                    (uint16_t)(65535 * gel(x, s * ROWS_PER_STRIP + r, TW, TH, &noise));
        TIFFWriteEncodedStrip(t, s, strip.data(), (tmsize_t)rows * TW * 2);
    }
    TIFFClose(t);
    return path;
}

const std::string& jpeg_path() {
    static std::string path;
    if (!path.empty()) return path;
    path = temp("tarvex_bench_import.jpg");
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JW;
    c.image_height = JH;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.density_unit = 1;
    c.X_density = c.Y_density = 300;
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row((size_t)JW * 3);
    uint32_t noise = 7;
    for (uint32_t y = 0; y < JH; y++) {
        for (uint32_t x = 0; x < JW; x++) {
            double v = gel(x, y, JW, JH, &noise);
            row[3 * x] = (uint8_t)(255 * v);
            row[3 * x + 1] = (uint8_t)(255 * v * 0.8);
            row[3 * x + 2] = (uint8_t)(255 * (1 - v));
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return path;
}

// remove_result: a result file of the last run, with its ".tvi".
void remove_result(const std::string& path) {
    std::error_code e;
    std::filesystem::remove(path, e);
    std::string tvi = path.substr(0, path.rfind('.')) + ".tvi";
    std::filesystem::remove(tvi, e);
}

void BM_TiffImport(benchmark::State& state) {
    const std::string& in = tiff_path();
    std::string out = temp("tarvex_bench_import_tiff.tvx");
    for (auto _ : state) {
        state.PauseTiming();
        remove_result(out);
        state.ResumeTiming();
        int colour = 0, is_colour = 0, res = 0;
        if (!io_tiff_check(in.c_str(), &is_colour, &colour, 0) ||
            io_tiff_convert(in.c_str(), out.c_str(), &res, 1) != 0)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)TW * TH * 2);
}

void BM_TiffLibtiffDecodeAndWrite(benchmark::State& state) {
    const std::string& in = tiff_path();
    std::string out = temp("tarvex_bench_import_tiff.raw");
    for (auto _ : state) {
        state.PauseTiming();
        remove_result(out);
        state.ResumeTiming();
        TIFF* t = TIFFOpen(in.c_str(), "r");
        FILE* f = std::fopen(out.c_str(), "wb");
        tmsize_t size = TIFFStripSize(t);
        std::vector<uint8_t> strip((size_t)size);
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); s++) {
            tmsize_t n = TIFFReadEncodedStrip(t, s, strip.data(), size);
            if (n < 0) state.SkipWithError("libtiff failed");
            std::fwrite(strip.data(), 1, (size_t)n, f);
        }
        std::fclose(f);
        TIFFClose(t);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)TW * TH * 2);
}

void BM_JpegImport(benchmark::State& state) {
    const std::string& in = jpeg_path();
    std::string out = temp("tarvex_bench_import_jpeg.tvx");
    for (auto _ : state) {
        state.PauseTiming();
        remove_result(out);
        state.ResumeTiming();
        int colours = 0, w = 0, h = 0, xd = 0, yd = 0;
        if (!io_jpeg_check(in.c_str(), &colours, &w, &xd, &h, &yd) ||
            io_jpeg_convert(in.c_str(), out.c_str(), colours > 1, 4, xd, yd, 0) != 0)
            state.SkipWithError("import failed");
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)JW * JH * 3);
}

void BM_JpegLibjpegDecode(benchmark::State& state) {
    const std::string& in = jpeg_path();
    // the library at its fastest: rows decoded many at a time into a
    // buffer of 16 rows made once, and dropped
    std::vector<uint8_t> image((size_t)JW * 16 * 3);
    for (auto _ : state) {
        FILE* f = std::fopen(in.c_str(), "rb");
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_stdio_src(&d, f);
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[16];
            for (int i = 0; i < 16; i++)
                rows[i] = image.data() + (size_t)i * d.output_width * d.output_components;
            jpeg_read_scanlines(&d, rows, 16);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        std::fclose(f);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)JW * JH * 3);
}

} // namespace

BENCHMARK(BM_TiffImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLibtiffDecodeAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLibjpegDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
