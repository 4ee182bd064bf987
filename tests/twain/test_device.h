// test_device.h - keeps the scanner library's test device loaded until the
// test process ends. The device leaves a block of some transfers unfreed
// (those that end early, and now and then one that ends normally, as its
// reader and the front end race); loaded for good, a leak report names it
// and tests/lsan.supp lets that pass, while a leak of ours still fails.
// Included by one source of each test program that scans.
#pragma once

#include <dlfcn.h>

inline const bool g_test_device_kept =
    dlopen(TARVEX_SANE_TEST_BACKEND, RTLD_NOW | RTLD_NODELETE) != nullptr;
