/*
 * Builds bitmaps in memory, has outside programs read or make images, and writes the ini files a
 * test runs on. make_dib lays a bitmap out in a byte vector and then copies it to a global block.
 * readback, scanimage_to and identify pass shell command lines with paths in single quotes, so a
 * path must not hold a single quote itself. KitInstall changes the current folder of the whole
 * process and restores it when it ends, so the lifetimes of two of them have to nest.
 */
#include "tests/acquisition/acq_util.h"

#include "acquisition/p11_dev.h"
#include "core/kx_ini.h"
#include "platform/toolkit/ndres.h"
#include "tests/twain/test_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Stores the low n bytes of v least significant first, whatever the host's byte order: 0x0102 with
// n 2 becomes 02 01. The caller keeps at + n inside b and n at most 4.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

} // namespace

WIN_HGLOBAL make_dib(const DIB_SPEC& s, const std::function<uint32_t(int, int, int)>& value) {
    const int channels = s.bits == 24 || s.bits == 48 ? 3 : 1;
    const int bytes = s.bits >= 8 ? s.bits / 8 / channels : 1;
    const int32_t rows = s.height < 0 ? -s.height : s.height;
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes with 3 of padding.
    const size_t stride = ((size_t)s.bits * s.width + 31) / 32 * 4;
    const size_t entries = s.bits == 8 ? (s.colors_used ? s.colors_used : 256) : s.colors_used;
    const size_t start = 40 + 4 * entries;
    std::vector<uint8_t> b(start + stride * rows, 0xAB);
    put(b, 0, 40, 4);
    put(b, 4, (uint32_t)s.width, 4);
    put(b, 8, (uint32_t)s.height, 4);
    put(b, 12, 1, 2);
    put(b, 14, (uint32_t)s.bits, 2);
    put(b, 16, s.compression, 4);
    // A given size goes in unchecked, so a test can make the header disagree with the rows.
    put(b, 20, s.size_image >= 0 ? (uint32_t)s.size_image : (uint32_t)(stride * rows), 4);
    put(b, 24, (uint32_t)s.ppm, 4);
    put(b, 28, (uint32_t)s.ppm, 4);
    put(b, 32, s.colors_used, 4);
    put(b, 36, 0, 4);
    // The multiplication repeats the grey in three bytes and leaves the fourth 0: entry 200 is C8
    // C8 C8 00.
    for (size_t i = 0; i < entries; i++)
        put(b, 40 + 4 * i, (uint32_t)(i % 256) * 0x010101u, 4);
    for (int32_t y = 0; y < rows; y++) {
        // bottom-up bitmaps store the image's last row first
        const size_t row = start + stride * (size_t)(s.height < 0 ? y : rows - 1 - y);
        for (int32_t x = 0; x < s.width; x++)
            for (int c = 0; c < channels; c++)
                put(b, row + ((size_t)x * channels + c) * bytes, value(x, y, c), bytes);
    }
    // A cut as long as the block or longer gives size 0 instead of wrapping round, and the copy is
    // then skipped.
    const size_t size = b.size() > (size_t)s.cut ? b.size() - (size_t)s.cut : 0;
    WIN_HGLOBAL dib = win_global_alloc(size);
    if (dib && size) std::memcpy(win_global_lock(dib), b.data(), size);
    return dib;
}

std::vector<std::string> readback(const std::string& root, const std::string& pnm, int channel) {
    std::string cmd =
        "/usr/bin/python3 '" TARVEX_SOURCE_DIR "/tests/acquisition/kit_readback.py' '" + root + "'";
    if (!pnm.empty()) cmd += " '" + pnm + "' " + std::to_string(channel);
    // Error output joins the lines, so the failure message below can show it.
    cmd += " 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string out;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << "kit_readback.py: " << out;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The space added to key makes it match a whole first word: "tvx" does not find a line starting
// "tvx2".
std::string line_of(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
        if (l.rfind(key + " ", 0) == 0) return l;
    return "";
}

void open_texts() {
    EXPECT_TRUE(g_test_device_kept);
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
}

int configure_devices(const std::string& writeable, const std::string& text) {
    write_file(writeable + "devices.ini", text);
    int auto_calibrate = 0, colour = 0;
    return p11ReadDevicesIni(&auto_calibrate, &colour);
}

bool scanimage_to(const std::string& path, const std::string& args) {
    // The scanner library's test device now and then hangs in its reader
    // thread on a busy machine, in scanimage as anywhere: a scan that does
    // not end in 30 seconds is made again.
    const std::string cmd =
        "timeout 30 scanimage -d test:0 --format=pnm " + args + " > '" + path + "' 2>/dev/null";
    // Any nonzero status is tried again, not just a timeout, so a lasting failure can take three
    // times 30 seconds.
    for (int attempt = 0; attempt < 3; attempt++)
        if (std::system(cmd.c_str()) == 0) return true;
    return false;
}

std::string identify(const std::string& path) {
    std::string out;
    FILE* p = popen(("identify -format '%wx%h' '" + path + "' 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    pclose(p);
    return out;
}

KitInstall::KitInstall() {
    fs::create_directories(dir_.path() + "/writeable");
    write_file(dir_.file("tarvex7.ini"), "[ZO34]\nCompany=Example Lab\nHelpDir=help/\n"
                                         "HomeDir=home/\nSplash=,\nTitle=Tarvex Test\n"
                                         "WriteDir=" +
                                             writeable() + "\n");
    write_file(writeable() + "tarvexw.ini", "[ZO34]\n");
    old_cwd_ = fs::current_path().string();
    fs::current_path(dir_.path());
    EXPECT_EQ(SetupIniFileName(), 1);
}

// This body runs before the members are destroyed, so the process has left the folder by the time
// dir_ goes.
KitInstall::~KitInstall() {
    fs::current_path(old_cwd_);
}
