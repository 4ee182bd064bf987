// libFuzzer target: the LZW decoder on its own, the input as one strip and
// the output buffer as long as the first two bytes say (so exact fits,
// cuts and long outputs are all reached).

#include "imagefiles/io_lzw.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t out_len = (size_t)data[0] << 8 | data[1];
    std::vector<uint8_t> out(out_len);
    size_t produced = 0;
    lzw_decompress(out.data(), out_len, data + 2, size - 2, 0, &produced);
    if (produced > out_len) __builtin_trap();
    return 0;
}
