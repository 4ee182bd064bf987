// plate_fixture.h - the colony plates of data/make_plates.py as the
// record's image, for the colony tests without a window: the plates drawn
// once per test program, the image's header and lookup read from its .tvi,
// plates added to the record's list, the colonies printed in the lines of
// the independent reference (colony_reference.py) and its run and truth
// check called.
#pragma once

#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "lanes/sp_make.h"
#include "platform/toolkit/ndres.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot_meas.h"
#include "spots/sp_bin.h"
#include "spots/sp_filt.h"
#include "spots/td_bkgd.h"
#include "spots/td_img.h"
#include "tests/spots/colony_records.h"
#include "tests/spots/spot_image.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

inline const std::string PLATE_TESTS = TARVEX_SOURCE_DIR "/tests/spots/";

inline std::string py(const std::string& args, const std::string& out) {
    return "/usr/bin/python3 " + args + " > '" + out + "'";
}

// Plates: the fixtures, drawn once for the whole program.
class Plates : public ::testing::Test {
  public:
    static inline TempDir* dir = nullptr;
    static void SetUpTestSuite() { dir = new TempDir; }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

  protected:
    ZO_INFO* info = nullptr;
    ANALYSIS_ITEM** items = nullptr;
    int item_count = 0;

    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
        mh_set_suppress(1, 0);
        info = zo_get_info_ptr();
    }
    void TearDown() override {
        free_colony_records(info);
        zo_free_background(&info->img_background);
        tdi_destroy(&info->img_cache);
        kx_free(info->img_info);
        info->img_info = nullptr;
        info->img_int_info = nullptr;
        info->img_path[0] = 0;
        if (items) io_free_item_list(items, item_count);
        items = nullptr;
        item_count = 0;
        mh_set_suppress(0, 0);
    }

    std::string file(const std::string& name) const { return dir->file(name); }

    // open: the plate image as the record's image, its header and lookup
    // from the .tvi, no plates yet.
    void open(const std::string& name) {
        const std::string tvx = file(name + ".tvx");
        if (!std::filesystem::exists(tvx)) {
            ASSERT_EQ(std::system(py("'" + PLATE_TESTS + "data/make_plates.py' '" + dir->path() +
                                         "' " + name,
                                     "/dev/null")
                                      .c_str()),
                      0);
        }
        item_count = io_read_inf(tvx.c_str(), &items);
        info->img_info = (IMG_INFO*)kx_alloc_msg((long)sizeof(IMG_INFO));
        for (int i = 0; i < item_count; i++) {
            if (items[i]->analysis_type == AT_IMG_INFO && items[i]->analysis_ptr)
                *info->img_info = *(const IMG_INFO*)items[i]->analysis_ptr;
            if (items[i]->analysis_type == AT_IMG_LOOKUP)
                info->img_int_info = (IMGINTINFO*)items[i]->analysis_ptr;
        }
        ASSERT_GT(info->img_info->width, 0);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", tvx.c_str());
        zo_colony_reinit(info);
    }

    SPOT_REGION* add_plate(int x, int y, int radius) {
        SPOT_REGION* p = zo_colony_add_region(info);
        p->x_loc = x;
        p->y_loc = y;
        p->radius = radius;
        p->f |= COL_PLATE_SELECTED;
        return p;
    }

    // lines: the plate's count and its colonies as the reference prints them.
    std::vector<std::string> lines(const SPOT_REGION* plate) const {
        std::vector<std::string> out{"count " + std::to_string(plate->num_spots)};
        for (const SPOT* s : bin_spots(info->colonies)) {
            const bool gone = (s->flags & FILT_ADD_DEL) == FILT_DELETED;
            char b[128];
            std::snprintf(b, sizeof b, "colony %d %d %d %d %d", gone ? 0 : s->number, s->x, s->y,
                          s->back_dv, gone ? 1 : 0);
            out.push_back(b);
        }
        return out;
    }

    std::vector<std::string> reference(const std::string& name, int plate) const {
        const std::string out = file(name + ".ref");
        EXPECT_EQ(std::system(py("'" + PLATE_TESTS + "colony_reference.py' find '" +
                                     file(name + ".json") + "' " + std::to_string(plate),
                                 out)
                                  .c_str()),
                  0);
        std::vector<std::string> v;
        std::istringstream in(read_file(out));
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }

    // truth: the reference's truth check of our lines; its problems.
    std::string truth(const std::string& name, const std::vector<std::string>& ours, int plate) {
        std::string text;
        for (const std::string& l : ours)
            text += l + "\n";
        const std::string path = file(name + ".ours"), out = file(name + ".truth");
        write_file(path, text);
        std::system(py("'" + PLATE_TESTS + "colony_reference.py' truth '" + file(name + ".json") +
                           "' '" + path + "' " + std::to_string(plate),
                       out)
                        .c_str());
        return read_file(out);
    }
};
