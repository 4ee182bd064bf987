/*
 * Builds item lists and a sample header, compares headers, patches or shortens files on disk, runs
 * the Python layout check, and handles the alerts a test expects. A test that expects an alert
 * calls open_texts first, then expect_alert before the call under test, since the answer must
 * already be queued when the alert comes up. Afterwards alert_shown reads the recorded alert and
 * clears the record, which all the tests of one process share through ndtest.
 */
#include "tests/imagefiles/container_util.h"

#include "core/kx_mem.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

ItemList::ItemList(const std::vector<std::pair<int, void*>>& items) {
    n_ = (int)items.size();
    list_ = io_alloc_item_list(n_);
    for (int i = 0; i < n_; i++) {
        list_[i] = io_alloc_item();
        list_[i]->analysis_type = items[(size_t)i].first;
        list_[i]->analysis_ptr = items[(size_t)i].second;
    }
}

ItemList::~ItemList() {
    for (int i = 0; list_ && i < n_; i++)
        kx_free(list_[i]);
    // The array goes last, because the loop above still reads the item pointers from it.
    kx_free(list_);
}

IMG_INFO sample_head() {
    IMG_INFO h{};
    h.height = 480;
    h.width = 640;
    h.bytes = 2;
    h.x_resolution = 85;
    h.x_scale = -3;
    h.y_resolution = 85;
    h.y_scale = -3;
    h.min_value = 12;
    h.max_value = 60000;
    h.flags = IMG_ROTATED | IMG_CROPPED | IMG_AUTO_CALIBRATED;
    h.device = IDEV_SCANNER;
    h.filter_type = 2;
    h.DEV_Light = -20;
    h.DEV_BoolOne = 1;
    h.DEV_Color = 3;
    h.DEV_Rotate = 2;
    h.DEV_DPI = 1;
    h.original_height = 500;
    h.original_width = 700;
    return h;
}

bool same_head(const IMG_INFO& a, const IMG_INFO& b) {
    const int32_t* x = &a.height;
    const int32_t* y = &b.height;
    // The record is compared as a run of 32-bit words from height on. This relies on height being
    // the first member and on the others being 32 bits wide without padding.
    for (size_t i = 0; i < sizeof(IMG_INFO) / sizeof(int32_t); i++)
        if (x[i] != y[i]) return false;
    return true;
}

std::string python_check(const std::vector<std::string>& files) {
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/imagefiles/container_check.py";
    for (const std::string& f : files)
        cmd += " '" + f + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run python3";
        return "";
    }
    std::string out;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, got);
    // The output is read to its end before pclose waits for the script, which could otherwise
    // block on a full pipe.
    EXPECT_EQ(pclose(p), 0) << "container_check.py found a broken layout:\n" << out;
    return out;
}

void put_u32(const std::string& path, long offset, uint32_t value) {
    std::string bytes = read_file(path);
    ASSERT_LE((size_t)offset + 4, bytes.size());
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; i++)
        bytes[(size_t)offset + (size_t)i] = (char)((value >> (8 * i)) & 0xFF);
    write_file(path, bytes);
}

void cut_file(const std::string& path, long size) {
    std::filesystem::resize_file(path, (uintmax_t)size);
}

void open_texts() {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
}

std::string alert_shown() {
    std::string text;
    EXPECT_LE(ndtest_alerts().size(), 1u);
    if (!ndtest_alerts().empty()) {
        EXPECT_EQ(ndtest_alerts()[0].kind, NDGW_ALERT_ERROR);
        text = ndtest_alerts()[0].text;
    }
    ndtest_clear_alerts();
    return text;
}

void expect_alert() {
    ndtest_answer_alert(NDGW_OK);
}
