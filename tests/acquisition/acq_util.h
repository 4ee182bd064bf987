// acq_util.h - what the acquisition tests share: bitmaps built byte by
// byte from the bitmap layout (not by the program's bitmap utilities), the
// independent reader of acquired image pairs (kit_readback.py), the
// program's texts, and a test installation whose ini files are set up.
#pragma once

#include "platform/win/win_global.h"
#include "tests/support/test_util.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// DIB_SPEC: a bitmap to build.
struct DIB_SPEC {
    int bits;                 // 8, 16, 24, 48 (others are written as asked)
    int32_t width, height;    // height negative for top-down rows
    int32_t ppm = 0;          // pixels per metre, both ways
    uint32_t colors_used = 0; // the header's count; 8-bit bitmaps get that many entries, or 256
    int32_t size_image = -1;  // the header's image size (-1: the true one)
    uint32_t compression = 0;
    long cut = 0; // bytes cut off the block's end
};

// make_dib: a bitmap whose sample c of the pixel in image row y (0 = top),
// column x is value(x, y, c) (c 0 blue, 1 green, 2 red as stored); grey
// palette entries; padding bytes 0xAB.
WIN_HGLOBAL make_dib(const DIB_SPEC& s, const std::function<uint32_t(int, int, int)>& value);

// readback: kit_readback.py's lines for the pair at root (with oracle PNM
// and channel when given); "" lines when it failed.
std::vector<std::string> readback(const std::string& root, const std::string& pnm = "",
                                  int channel = 0);
// line_of: the line that begins with key, or "".
std::string line_of(const std::vector<std::string>& lines, const std::string& key);

// open_texts: the program's texts (the resource file) for the alerts.
void open_texts();

// KitInstall: a test installation (ini files set up in this process) in a
// fresh folder, the current folder while it lives.
class KitInstall {
  public:
    KitInstall();
    ~KitInstall();
    std::string writeable() const { return dir_.path() + "/writeable/"; }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::string old_cwd_;
};
