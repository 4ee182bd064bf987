// The image header block: its device word, the image size standing in for
// an original size of 0, and the processing flags with their labels.

#include "imagefiles/io_cont.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_rdinf.h"
#include "imagefiles/io_wrinf.h"
#include "tests/imagefiles/container_util.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>

// The expected words show the layout: DEV_Light takes 22 bits from bit 1, the two truths are bits
// 23 and 24, the color takes bits 25 to 27, the rotation 28 and 29, the DPI 30 and 31. Scanner
// brightness is stored with 100 added, so -20 becomes 80.
TEST(HeadBlock, DeviceWordRoundTrips) {
    const struct {
        int32_t device, light, one, two, color, rotate, dpi;
        uint32_t word;
        // This differs from light only where the field cannot hold the value: -150 + 100 is -50,
        // which in 22 bits is 0x3FFFCE, and reading takes off 100 from that large positive number.
        int32_t light_back; // DEV_Light as read back
    } cases[] = {
        {IDEV_SCANNER, -20, 0, 0, 0, 0, 0, 80u << 1, -20}, // brightness with its offset
        {IDEV_SCANNER_B, 0, 1, 0, 0, 0, 0, (100u << 1) | (1u << 23), 0},
        {IDEV_CAMERA16, 250, 0, 0, 0, 0, 0, 250u << 1, 250}, // exposure as it is
        {IDEV_TIFF, 0, 1, 0, 3, 0, 0, (3u << 25) | (1u << 23), 0},
        {IDEV_BMP, 0, 0, 1, 7, 3, 3, (1u << 24) | (7u << 25) | (3u << 28) | (3u << 30), 0},
        {IDEV_JPEG, 0x3FFFFF, 0, 0, 0, 0, 0, 0x3FFFFFu << 1, 0x3FFFFF}, // 22 bits, no more
        {IDEV_JPEG, 0, 5, 2, 9, 5, 6,
         (1u << 23) | (1u << 24) | (1u << 25) | (1u << 28) | (2u << 30),
         0}, // truths stay true; the others are masked to their width
        // a brightness below -100 does not fit the unsigned field: kept as stored
        {IDEV_SCANNER, -150, 0, 0, 0, 0, 0, (0x3FFFFFu - 49) << 1, 0x3FFFFF - 49 - 100},
    };
    for (const auto& c : cases) {
        IMG_INFO h{};
        h.device = c.device;
        h.DEV_Light = c.light;
        h.DEV_BoolOne = c.one;
        h.DEV_BoolTwo = c.two;
        h.DEV_Color = c.color;
        h.DEV_Rotate = c.rotate;
        h.DEV_DPI = c.dpi;
        EXPECT_EQ(io_img_head_device_word(&h), c.word) << c.device << " " << c.light;
        IMG_INFO back{};
        // The device is set before unpacking because it decides how the light bits are read: a
        // scanner's have the offset of 100 taken off, a camera's are taken as they are.
        back.device = c.device;
        io_img_head_unpack_device(c.word, &back);
        EXPECT_EQ(back.DEV_Light, c.light_back);
        EXPECT_EQ(back.DEV_BoolOne, c.one != 0);
        EXPECT_EQ(back.DEV_BoolTwo, c.two != 0);
        // The masks repeat the field widths: a color of 9 comes back as 1, and a DPI of 6 as 2.
        EXPECT_EQ(back.DEV_Color, c.color & 7);
        EXPECT_EQ(back.DEV_Rotate, c.rotate & 3);
        EXPECT_EQ(back.DEV_DPI, c.dpi & 3);
    }
}

TEST(HeadBlock, OriginalSizeOfZeroReadsAsTheImageSize) {
    TempDir dir;
    IMG_INFO head = sample_head();
    head.original_height = 0;
    head.original_width = 0;
    ItemList list({{AT_IMG_INFO, &head}});
    ASSERT_EQ(io_write_inf(dir.file("img").c_str(), list.get(), 1), 0);
    ANALYSIS_ITEM** got = nullptr;
    ASSERT_EQ(io_read_inf(dir.file("img").c_str(), &got), 1);
    const IMG_INFO* h = (const IMG_INFO*)got[0]->analysis_ptr;
    // Both sizes come from the height and width in sample_head, not from its original size of 500
    // by 700, which was cleared before writing.
    EXPECT_EQ(h->original_height, 480);
    EXPECT_EQ(h->original_width, 640);
    io_free_item_list(got, 1);
}

TEST(HeadBlock, ItemWithoutRecordWritesAnEmptyBlockThatReadsAsDamaged) {
    open_texts();
    TempDir dir;
    ItemList list({{AT_IMG_INFO, nullptr}});
    ASSERT_EQ(io_write_inf(dir.file("img").c_str(), list.get(), 1), 0);
    EXPECT_EQ(python_check({dir.file("img.tvi")}), "file 48 II 1\ntoken 1 48 0 0 1\nend 0\n");
    ANALYSIS_ITEM** got = nullptr;
    // The write above succeeds without an alert; it is the read that raises one, so the answer is
    // queued only here.
    expect_alert();
    EXPECT_EQ(io_read_inf(dir.file("img").c_str(), &got), -1);
    EXPECT_NE(alert_shown().find("is damaged"), std::string::npos);
    EXPECT_EQ(io_wr_img_head(nullptr, nullptr, nullptr), IO_NO_MEMORY);
}

TEST(HeadBlock, ProcessingFlagsAndLabels) {
    const struct {
        int32_t flags;
        int processed;
        const char* labels;
    } cases[] = {
        {0, 0, ""},
        {IMG_AUTO_CALIBRATED, 0, ""},
        {IMG_COMPOSITE, 0, ""},
        {IMG_CROPPED, 1, "Cropped"},
        {IMG_CROPPED | IMG_MEDIAN_FILTERED | IMG_AUTO_CALIBRATED, 1, "Median Filtered, Cropped"},
        {0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x8000 | 0x10000 | 0x20000 |
             0x40000 | 0x80000,
         1,
         "Median Filtered, Histogram-Equalized, Decimated, Bordered, Inverted, Rotated, "
         "Flipped, Binary Filtered, 2x2 Pixels Averaged, 4x4 Pixels Averaged, 2x2 Pixels "
         "Summed, 4x4 Pixels Summed, Equalized, Cropped"},
    };
    // Auto-calibration and the composite flag do not count as processing and add no label, even
    // next to flags that do.
    for (const auto& c : cases) {
        EXPECT_EQ(io_img_head_processed(c.flags), c.processed) << c.flags;
        char text[512];
        EXPECT_STREQ(io_img_head_processing(c.flags, text, sizeof text), c.labels);
    }
    EXPECT_STREQ(io_img_flag_label(IMG_AUTO_CALIBRATED), "Auto-calibrated");
    // A flag without a label gives a null pointer, not an empty string.
    EXPECT_EQ(io_img_flag_label(IMG_COMPOSITE), nullptr);
    // Twelve bytes hold eleven characters and the closing zero, so "Inverted, Rotated" is cut
    // after its first R.
    char small[12];
    EXPECT_STREQ(io_img_head_processing(IMG_INVERTED | IMG_ROTATED, small, sizeof small),
                 "Inverted, R");
}
