// The information-record watch: quiet on an unchanged record, one changed
// byte named by its block in the trace, and records that are missing or
// shorter than their counts digested without being read through.

#include "core/info/md5_info.h"

#include "assays/info/zo_blot.h"
#include "core/info/zo_init.h"
#include "core/kx_mem.h"
#include "core/sl_code.h"
#include "lanes/info/zo_band.h"
#include "mainwin/ui/zo_image.h"
#include "spots/info/zo_colony.h"
#include "spots/info/zo_spot.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Watch: a started record and a trace folder that takes the watch's lines.
struct Watch {
    TempDir dir;
    ZO_INFO* info;
    Watch() {
        test_app();
        SlogReset();
        write_file(dir.file("slgmtch.txt"), "0-7 md5_*\n");
        SlogIni(dir.path().c_str());
        info = zo_get_info_ptr();
        zo_info_defaults(info);
        EXPECT_EQ(zo_info_init(info), 1);
    }
    ~Watch() {
        zo_band_destroy(info);
        spot_destroy(info);
        zo_blot_destroy(info);
        zo_colony_destroy_all(info);
        zo_misc_destroy(info);
        SlogReset();
    }
    std::string trace() const {
        std::string path = dir.file("slglog.txt");
        return std::filesystem::exists(path) ? read_file(path) : "";
    }
};

} // namespace

TEST(InfoWatch, QuietAfterInitialisationAndNamesAChangedBlock) {
    Watch w;
    md5_info_init(w.info);
    EXPECT_EQ(md5_info_check("after initialize", w.info), 0);
    EXPECT_EQ(w.trace().find("INFO TROUBLE"), std::string::npos);

    unsigned char* bytes = (unsigned char*)w.info->blot_hdr;
    bytes[sizeof(BLOT_HDR) / 2] ^= 0x10;
    EXPECT_EQ(md5_info_check("after the poke", w.info), 1);
    std::string t = w.trace();
    EXPECT_NE(t.find("INFO TROUBLE: <after the poke>"), std::string::npos) << t;
    EXPECT_NE(t.find("[ 8} <Blot Hdr>"), std::string::npos) << t;
    EXPECT_EQ(t.find("<Blot Grid>"), std::string::npos) << "only the changed block is named";
    // the references stay: the same change is found again, and undoing it
    // quiets the watch
    EXPECT_EQ(md5_info_check("again", w.info), 1);
    bytes[sizeof(BLOT_HDR) / 2] ^= 0x10;
    EXPECT_EQ(md5_info_check("undone", w.info), 0);

    // a later reference of one block accepts its new contents
    w.info->tesk_plans[3].ucDelay = 5;
    EXPECT_EQ(md5_info_check("plan", w.info), 1);
    EXPECT_NE(w.trace().find("[19} <Col Tesk>"), std::string::npos);
    md5_update_base(19, w.info);
    EXPECT_EQ(md5_info_check("plan taken", w.info), 0);
}

TEST(InfoWatch, MissingRecordsAndShortListsAreNotReadThrough) {
    Watch w;
    // the first check takes the references itself
    EXPECT_EQ(md5_info_check("first", w.info), 0);
    EXPECT_NE(w.trace().find("initializing..."), std::string::npos);

    // a count beyond the list, and a grid size before the grid exists
    w.info->num_colony_regions = 40;
    EXPECT_EQ(md5_info_check("regions", w.info), 0) << "an empty list digests as empty";
    w.info->blot_hdr->num_rows = 300;
    w.info->blot_hdr->num_cols = 200;
    EXPECT_EQ(md5_info_check("grid", w.info), 1);
    std::string t = w.trace();
    EXPECT_NE(t.find("[ 8} <Blot Hdr>"), std::string::npos);
    EXPECT_EQ(t.find("<Blot Grid>"), std::string::npos);
    w.info->blot_hdr->num_rows = w.info->blot_hdr->num_cols = 0;
    w.info->num_colony_regions = 0;

    // a block that is missing digests as empty
    IMGINTINFO* lookup = w.info->img_int_info;
    w.info->img_int_info = nullptr;
    EXPECT_EQ(md5_info_check("no lookup", w.info), 1);
    EXPECT_NE(w.trace().find("[ 0} <Img Int Info>"), std::string::npos);
    w.info->img_int_info = lookup;
    EXPECT_EQ(md5_info_check(nullptr, nullptr), 0);
    EXPECT_STREQ(md5_info_block_name(9), "Blot Grid");
    EXPECT_STREQ(md5_info_block_name(20), "");
}
