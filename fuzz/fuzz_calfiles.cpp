// fuzz_calfiles.cpp - libFuzzer target over the readers of calibration
// text files. Every input is written to a file and read twice: as a
// standard set file (".std"), as the calibration panel reads it: counted,
// then line by line into buffers of several sizes, each line's value
// taken; and as a calibrating scanner's values file. The readers must take
// what they can without a crash or a sanitizer report; the standard set
// readers count every line they hand back, keep each buffer terminated
// within its size and give only finite values; a values file is accepted
// only with 2 to 50 steps of finite, strictly monotonic ODs, and never
// reports more than 50.

#include "calibration/cal_scan.h"
#include "calibration/im_calib.h"
#include "fuzz/fuzz_util.h"
#include "platform/toolkit/ndcore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_PATHS& p = fuzz_setup("calfiles");
    if (!fuzz_write_input(p, data, size)) return 0;

    ND_FILE* f = FILE_New(p.input.c_str());
    if (!f || !FILE_TryOpen(f, ND_READ, ND_TEXT)) {
        ndcore_file_free(f);
        return 0;
    }
    const int lines = cal_std_line_count(f);
    if (lines < 0 || (size_t)lines > size) __builtin_trap();
    // the count leaves the file at its start: the lines read are as many
    for (long bufsize : {1L, 2L, 7L, (long)CAL_LINE_SIZE}) {
        char buf[CAL_LINE_SIZE + 1];
        std::memset(buf, 'x', sizeof buf);
        buf[CAL_LINE_SIZE] = 0;
        int read = 0;
        while (cal_std_next_line(f, buf, bufsize)) {
            if (std::strlen(buf) >= (size_t)bufsize) __builtin_trap();
            if (!std::isfinite(cal_std_value(buf))) __builtin_trap();
            read++;
        }
        if (read != lines) __builtin_trap();
        ndcore_file_rewind(f);
    }
    ndcore_file_free(f);

    // the same bytes as a values file
    CalData set{};
    const int valid = cal_readValues(p.input.c_str(), &set);
    if (set.iNumValues > CAL_MAX_STEPS) __builtin_trap();
    if (valid) {
        if (set.iNumValues < 2) __builtin_trap();
        for (int k = 0; k < set.iNumValues; k++) {
            if (!std::isfinite(set.step_od[k])) __builtin_trap();
            if (k > 0 && (set.bAscending ? !(set.step_od[k] > set.step_od[k - 1])
                                         : !(set.step_od[k] < set.step_od[k - 1])))
                __builtin_trap();
        }
    }

    // the value of the input itself as one line, however it ends
    char* text = (char*)std::malloc(size + 1);
    if (!text) return 0;
    std::memcpy(text, data, size);
    text[size] = 0;
    if (!std::isfinite(cal_std_value(text))) __builtin_trap();
    std::free(text);
    return 0;
}
