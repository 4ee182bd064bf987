// libFuzzer target: the BMP import (the bitmap reader, the grey conversion
// and the native image writer), with the colour channel preset.

#include "fuzz/fuzz_util.h"
#include "imagefiles/io_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("bmp");
    if (!fuzz_write_input(p, data, size)) return 0;
    int colours = 0, w = 0, h = 0, x_ppm = 0, y_ppm = 0;
    int channel = size ? 1 + data[size - 1] % 4 : 4;
    if (io_bmp_check(p.input.c_str(), &colours, &w, &x_ppm, &h, &y_ppm))
        io_bmp_convert(p.input.c_str(), p.output.c_str(), colours > 1, channel, x_ppm, y_ppm, 1);
    return 0;
}
