// fuzz_devices_ini.cpp - libFuzzer target over the devices.ini reader.
// Every input is the installation's devices.ini; it is read as start-up
// reads it, then every getter is asked about both devices with buffers of
// several sizes. The reader must take what it can without a crash or a
// sanitizer report; the counts are 0 or 1, its result 0 or 1; every text
// comes back terminated within its buffer; a calibrating device's
// rectangles are never negative and never end before they begin.

#include "acquisition/p11_dev.h"
#include "core/kx_ini.h"
#include "fuzz/fuzz_util.h"

#include <cstring>
#include <filesystem>

namespace {

// install: once per process, an installation whose writeable folder holds
// the input as devices.ini; the current folder is the installation's.
std::string install() {
    static std::string devices;
    if (devices.empty()) {
        const FUZZ_PATHS& p = fuzz_setup("devices_ini");
        const auto dir = std::filesystem::path(p.input).parent_path();
        std::filesystem::create_directories(dir / "writeable");
        std::filesystem::current_path(dir);
        FILE* f = std::fopen("tarvex7.ini", "w");
        if (!f) __builtin_trap();
        std::fprintf(f,
                     "[ZO34]\nCompany=Fuzz\nHelpDir=help/\nHomeDir=home/\nSplash=,\n"
                     "Title=Fuzz\nWriteDir=%s/\n",
                     (dir / "writeable").c_str());
        std::fclose(f);
        if (!SetupIniFileName()) __builtin_trap();
        devices = (dir / "writeable" / "devices.ini").string();
    }
    return devices;
}

void check_text(int (*getter)(int, char*, long), int kind) {
    for (long size : {1L, 5L, 21L, 300L}) {
        char out[301];
        std::memset(out, 'x', sizeof out);
        getter(kind, out, size);
        if (std::memchr(out, 0, (size_t)size) == nullptr) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string devices = install();
    FILE* f = std::fopen(devices.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int auto_calibrate = -1, colour = -1;
    const int r = p11ReadDevicesIni(&auto_calibrate, &colour);
    if (r != 0 && r != 1) __builtin_trap();
    if ((auto_calibrate != 0 && auto_calibrate != 1) || (colour != 0 && colour != 1))
        __builtin_trap();
    for (int kind : {P11_SCANNER, P11_CAMERA}) {
        const int count = p11DevInfoGetCount(kind);
        if (count != 0 && count != 1) __builtin_trap();
        check_text(p11DevInfoGetAccessName, kind);
        check_text(p11DevInfoGetTwainDS, kind);
        check_text(p11DevInfoGetAutoCalTestImage, kind);
        for (long size : {1L, 21L}) {
            char out[32];
            std::memset(out, 'x', sizeof out);
            if (p11DevInfoGetShortName(kind, out, size) != out) __builtin_trap();
            if (std::memchr(out, 0, (size_t)size) == nullptr) __builtin_trap();
        }
        int test = -1, calibrates = -1;
        p11DevInfoGetIsTest(kind, &test);
        p11DevInfoGetAutoCalibrate(kind, &calibrates);
        if (test != 0 && test != 1) __builtin_trap();
        for (int which : {0, 1}) {
            int d[4] = {7, 7, 7, 7};
            p11DevInfoGetDims(kind, which, d);
            if (count == 0 && (d[0] != 7 || d[3] != 7)) __builtin_trap();
            if (count == 1 && calibrates && (d[0] < 0 || d[1] < 0 || d[2] < d[0] || d[3] < d[1]))
                __builtin_trap();
            if (count == 1 && !calibrates && (d[0] != -1 || d[3] != -1)) __builtin_trap();
        }
    }
    if (ZO11TestScanner() != 0 && ZO11TestScanner() != 1) __builtin_trap();
    if (ZO11TestCamera() != 0 && ZO11TestCamera() != 1) __builtin_trap();
    return 0;
}
