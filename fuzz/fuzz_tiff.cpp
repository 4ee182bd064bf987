// libFuzzer target: the TIFF reader (check and conversion, which drives the
// LZW decoder on compressed strips), with the colour channel and the
// resolution preset so that no dialog opens.

#include "fuzz/fuzz_util.h"
#include "imagefiles/io_tiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("tiff");
    if (!fuzz_write_input(p, data, size)) return 0;
    io_tiff_resolution_preset(-1);
    int is_colour = 0, colour = 0, res = 0;
    // the channel from the input's first byte, so every road is taken
    int channel = size ? 1 + data[0] % 4 : 4;
    if (io_tiff_check(p.input.c_str(), &is_colour, &colour, channel))
        io_tiff_convert(p.input.c_str(), p.output.c_str(), &res, 1);
    return 0;
}
