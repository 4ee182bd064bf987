// libFuzzer target: the JPEG import over libjpeg (the check, the decode
// with its error exit and the native image writer), plain, as a strip of a
// strip composite and as an NSF image, with the colour channel preset.

#include "fuzz/fuzz_util.h"
#include "imagefiles/io_jpeg.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("jpeg");
    if (!fuzz_write_input(p, data, size)) return 0;
    int colours = 0, w = 0, h = 0, xd = 0, yd = 0;
    if (!io_jpeg_check(p.input.c_str(), &colours, &w, &xd, &h, &yd)) return 0;
    int kind = size ? data[size - 1] % 3 : 0;
    int channel = size > 1 ? 1 + data[size - 2] % 4 : 4;
    if (kind == 1) io_jpeg_dasinit(2, (p.output + ".strip").c_str());
    // NSF composites of a size the fuzzer's memory limit allows
    if (kind == 2 && (long long)w * h <= 4LL << 20)
        io_jpeg_nsfinit(w, h, "nsf", p.input.substr(0, p.input.rfind('/')).c_str());
    int special = kind == 1 ? JPG_STRIP : kind == 2 ? JPG_NSF_RUN : JPG_PLAIN;
    io_jpeg_convert(p.input.c_str(), p.output.c_str(), colours > 1, channel, xd, yd, special);
    io_jpeg_dasfini();
    io_jpeg_nsffini(1);
    io_jpeg_nsffini(0);
    io_jpeg_nocomposite();
    return 0;
}
