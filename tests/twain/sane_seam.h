// sane_seam.h - a seam in the scanner library's calls for tests above the
// TWAIN wrapper: settings refused, reads that fail or take their time, a
// call from inside a transfer. The library's own types stay behind it.
#pragma once

#include <functional>
#include <string>

// SANE_SEAM: what the scanner library's calls do differently while a
// SaneSeam lives: a setting refused (set_refused, by option name), a read
// that fails with an I/O error once fail_after bytes were read in a
// transfer (-1 never), a pause before every read (read_delay_ms), and a
// call made from inside a transfer's first read (on_read, called once per
// transfer on the reading thread).
struct SANE_SEAM {
    std::string set_refused;
    long fail_after = -1;
    int read_delay_ms = 0;
    std::function<void()> on_read;
};
// SaneSeam: installs the seam for its life; reads counts the reads made.
class SaneSeam {
  public:
    explicit SaneSeam(const SANE_SEAM& seam);
    ~SaneSeam();
    static long reads();
};
