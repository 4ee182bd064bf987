// The composite grid of a strip run, added to strip by strip: the bands of
// the composite image, the copied cells and info cells, the comment lines,
// redos, failed strips, the limits of a run and two runs in a row.

#include "assays/bl_coord.h"
#include "assays/info/zo_composite.h"
#include "assays/zo_composite.h"
#include "assays/zo_elisa.h"
#include "core/info/zo_init.h"
#include "imagefiles/io_head.h"
#include "imagefiles/io_zost.h"
#include "imagefiles/info/zo_store.h"
#include "imagefiles/io_jpeg.h"
#include "platform/toolkit/ndres.h"
#include "assays/info/zo_blot.h"
#include "core/info/zo_state.h"
#include "display/ih_image.h"
#include "display/ui_illus.h"
#include "platform/toolkit/ndcore.h"
#include "tests/assays/strip_state.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// STRIP: one strip image's record with a one-row grid of cols cells.
struct STRIP {
    ZO_INFO info{};
    IMG_INFO head{};
    BLOT_HDR hdr{};
    std::vector<BLOT_CELL> cells;
    STRIP(int height, int cols, uint32_t f = 0, bool grid = true) : cells((size_t)cols) {
        head.original_height = height;
        info.img_info = &head;
        hdr.num_rows = 1;
        hdr.num_cols = cols;
        hdr.f = f;
        for (int c = 0; c < cols; c++) {
            BLOT_CELL& b = cells[(size_t)c];
            b.uleft_x = b.lleft_x = 100 + 20 * c;
            b.uright_x = b.lright_x = b.uleft_x + 15;
            b.uleft_y = b.uright_y = 40;
            b.lleft_y = b.lright_y = 60;
            b.ii = 10.0 * c;
            b.flags = CELL_ABSENT * (c == 1) | (2u << CELL_RESULT_SHIFT);
        }
        if (grid) {
            info.blot_hdr = &hdr;
            info.blot_grid = cells.data();
        }
    }
};

// NATIVE: a one-byte native image as the import writes it: "II", the
// depth (16 bits), width and height (32 bits, little-endian), the pixels.
struct NATIVE {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const { return (unsigned char)pixels[(size_t)y * width + x]; }
};
NATIVE read_native(const std::string& path) {
    const std::string b = read_file(path);
    NATIVE n;
    if (b.size() < 12 || b[2] != 1) return n;
    auto u32 = [&](size_t at) {
        return (int)((unsigned char)b[at] | (unsigned char)b[at + 1] << 8 |
                     (unsigned char)b[at + 2] << 16 | (unsigned)(unsigned char)b[at + 3] << 24);
    };
    if (b.size() != 12 + (size_t)u32(4) * u32(8)) return n;
    n.width = u32(4);
    n.height = u32(8);
    n.pixels = b.substr(12);
    return n;
}

const BLOT_CELL& at(int row, int col) {
    return zo_elisa_composite_cells()[row * ELISA_COMPOSITE_COLS + col];
}

// label_texts: the composite's labels, each as "x y text".
std::vector<std::string> label_texts() {
    std::vector<std::string> v;
    const IH_IMAGE* labels = zo_elisa_composite_labels();
    for (const CM_OBJ* o = labels && labels->cm_obj_list_head ? labels->cm_obj_list_head->next
                                                              : nullptr;
         o; o = o->next) {
        const auto* t = (const CM_TEXT*)o->shape;
        v.push_back(std::to_string(o->x1) + " " + std::to_string(o->y1) + " " +
                    (t && t->text ? t->text : ""));
    }
    return v;
}

} // namespace

TEST(StripComposite, BandsCellsAndComment) {
    s_iRackType = 0;
    ASSERT_EQ(zo_elisa_compositeini(10), 1);
    const BLOT_HDR* h = zo_elisa_composite_hdr();
    EXPECT_EQ(h->num_rows, 10);
    EXPECT_EQ(h->num_cols, 31);
    EXPECT_EQ(h->sel_norm_idx, -1);
    EXPECT_EQ(h->f & BLOT_COMPOSITE, BLOT_COMPOSITE);
    EXPECT_EQ(at(9, 30).flags, CELL_NO_QUANT | CELL_ABSENT);

    STRIP first(300, 6), second(200, 4);
    zo_elisa_compositeadd(&first.info, 0);
    const COMPOSITE_ROW* r0 = zo_elisa_composite_row(0);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->start_row, 0);
    EXPECT_EQ(r0->strip_row, 25);
    EXPECT_EQ(r0->end_row, 325);
    EXPECT_EQ(zo_elisa_composite_next_row(), 365);
    const BLOT_CELL* ic = zo_elisa_infoblot("test", zo_elisa_composite_cells(), 0, 31);
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(ic->lleft_x, 325);
    EXPECT_EQ(ic->lleft_y, 365);
    EXPECT_EQ(ic->uleft_x, 5); // AlphaDia: the last column
    // cells: y moved by the band, result kept, absent cleared
    EXPECT_EQ(at(0, 1).uleft_y, 40);
    EXPECT_EQ(at(0, 3).lleft_x, first.cells[3].lleft_x);
    EXPECT_EQ(at(0, 1).flags, 2u << CELL_RESULT_SHIFT);
    EXPECT_DOUBLE_EQ(at(0, 4).ii, 40.0);
    EXPECT_EQ(at(0, 6).flags, CELL_NO_QUANT | CELL_ABSENT); // past the strip's cells

    s_iRackType = 2;
    zo_elisa_compositeadd(&second.info, 1);
    EXPECT_EQ(zo_elisa_composite_row(1)->start_row, 365);
    EXPECT_EQ(at(1, 0).uleft_y, 365 + 40);
    EXPECT_EQ(zo_elisa_infoblot("test", zo_elisa_composite_cells(), 1, 31)->uleft_x, 2);

    // the ninth and tenth images
    STRIP s8(100, 3), s9(100, 3);
    zo_elisa_compositeadd(&s8.info, 8);
    zo_elisa_compositeadd(&s9.info, 9);
    const std::string comment = zo_elisa_composite_comment();
    EXPECT_EQ(comment.find("IMAGE01\nLAY:"), 0u) << comment;
    EXPECT_NE(comment.find("IMAGE09\n"), std::string::npos);
    EXPECT_NE(comment.find("IMAGE10\n"), std::string::npos);
    EXPECT_NE(zo_elisa_composite_row(9)->patient[0], '\0');

    // a strip gridded automatically again (a drawing cancelled): the image
    // holds it once, so its band stays and no later band moves; its new
    // cells come with their results, its labels and comment stay
    const int next = zo_elisa_composite_next_row();
    first.cells[4].ii = 99.0;
    zo_elisa_compositeadd(&first.info, 0);
    EXPECT_EQ(zo_elisa_composite_row(0)->start_row, 0);
    EXPECT_EQ(zo_elisa_composite_row(0)->end_row, 325);
    EXPECT_EQ(zo_elisa_composite_next_row(), next);
    EXPECT_DOUBLE_EQ(at(0, 4).ii, 99.0);
    EXPECT_EQ(at(0, 4).flags & CELL_RESULT, 2u << CELL_RESULT_SHIFT);
    EXPECT_EQ(at(0, 4).uleft_y, 40);
    EXPECT_EQ(zo_elisa_composite_comment(), comment);

    // a manual redo keeps its band and adds no comment line
    STRIP manual(300, 5, BLOT_MANUAL_STRIP);
    const COMPOSITE_ROW before = *zo_elisa_composite_row(1);
    zo_elisa_compositeadd(&manual.info, 1);
    EXPECT_EQ(zo_elisa_composite_row(1)->start_row, before.start_row);
    EXPECT_EQ(zo_elisa_composite_row(1)->end_row, before.end_row);
    EXPECT_EQ(at(1, 3).flags & CELL_RESULT, 2u << CELL_RESULT_SHIFT);
    EXPECT_EQ(zo_elisa_composite_comment(), comment);

    // a failed strip takes its band and its labels, no cells, and keeps why
    // it has none where the reports find it: its info cell
    STRIP failed(120, 0, 0, false);
    const int before_failed = zo_elisa_composite_next_row();
    zo_elisa_compositeadd(&failed.info, 2);
    zo_elisa_composite_not_analysed(2, ELISA_NO_POSITIVE);
    EXPECT_EQ(zo_elisa_composite_row(2)->start_row, before_failed);
    EXPECT_EQ(zo_elisa_composite_next_row(), before_failed + 25 + 120 + 40);
    EXPECT_EQ(zo_elisa_composite_row(2)->loaded, 0);
    EXPECT_STREQ(zo_elisa_composite_row(2)->layout, zo_elisa_composite_row(0)->layout);
    EXPECT_STREQ(zo_elisa_composite_row(2)->patient, zo_elisa_composite_row(0)->patient);
    const std::string with_failed = zo_elisa_composite_comment();
    EXPECT_EQ(with_failed.find("IMAGE03\nLAY:"), comment.size()) << with_failed;
    EXPECT_EQ(at(2, 0).flags, CELL_NO_QUANT | CELL_ABSENT);
    EXPECT_EQ(zo_elisa_composite_why(2), ELISA_NO_POSITIVE);
    EXPECT_EQ(zo_elisa_infoblot_not_analysed(&at(2, 30)), ELISA_NO_POSITIVE);
    // a strip with results is never marked without them
    zo_elisa_composite_not_analysed(0, ELISA_NOT_REPORTED);
    EXPECT_EQ(zo_elisa_composite_why(0), ELISA_ANALYSED);
    EXPECT_EQ(zo_elisa_infoblot_not_analysed(&at(0, 30)), ELISA_ANALYSED);
    // tried again, by hand or automatically, in the band of its failure,
    // with its labels; a grid of fewer cells leaves none of the earlier
    // one's behind, and the row has results now
    for (uint32_t f : {0u, (uint32_t)BLOT_MANUAL_STRIP}) {
        STRIP again(120, 4, f), fewer(120, 3, f);
        zo_elisa_compositeadd(&again.info, 2);
        zo_elisa_compositeadd(&fewer.info, 2);
        EXPECT_EQ(zo_elisa_composite_row(2)->start_row, before_failed);
        EXPECT_EQ(zo_elisa_composite_next_row(), before_failed + 25 + 120 + 40);
        EXPECT_EQ(at(2, 0).uleft_y, before_failed + 40);
        EXPECT_EQ(at(2, 3).flags, CELL_NO_QUANT | CELL_ABSENT);
        EXPECT_EQ(zo_elisa_composite_why(2), ELISA_ANALYSED);
        EXPECT_EQ(zo_elisa_infoblot_not_analysed(&at(2, 30)), ELISA_ANALYSED);
        EXPECT_EQ(zo_elisa_composite_comment(), with_failed);
    }

    // a row past the grid, and a strip of more than 30 cells
    const int kept = zo_elisa_composite_next_row();
    zo_elisa_compositeadd(&failed.info, 10);
    zo_elisa_compositeadd(&failed.info, -1);
    EXPECT_EQ(zo_elisa_composite_next_row(), kept);
    STRIP wide(100, 40);
    zo_elisa_compositeadd(&wide.info, 3);
    EXPECT_DOUBLE_EQ(at(3, 29).ii, 290.0);
    const BLOT_CELL* wide_info = zo_elisa_infoblot("test", zo_elisa_composite_cells(), 3, 31);
    EXPECT_EQ(wide_info->lleft_x, zo_elisa_composite_row(3)->end_row);
    EXPECT_EQ(zo_elisa_composite_hdr()->sel_norm_idx, -1);
}

class StripCompositeRun : public StripState {};

TEST_F(StripCompositeRun, LimitsLongNamesAndRunsInARow) {
    s_iRackType = 0;
    // a layout name of the full 30 bytes, ending in a two-byte character:
    // the comment keeps it whole
    strip_layout_current("APD", tens(3), 100);
    CURR_LAYOUT* current = const_cast<CURR_LAYOUT*>(zo_elisa_current_layout());
    ASSERT_NE(current, nullptr);
    const std::string name = std::string(28, 'L') + "\xc3\x84";
    ndcore_strlcpy(current->cLayout, name.c_str(), sizeof current->cLayout);
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
    EXPECT_EQ(zo_elisa_composite_cells(), nullptr);
    EXPECT_EQ(zo_elisa_compositeini(51), 0);
    STRIP s(100, 3);
    zo_elisa_compositeadd(&s.info, 0); // no composite: nothing
    EXPECT_EQ(zo_elisa_composite_next_row(), 0);

    // fifty strips: every row and every comment line
    ASSERT_EQ(zo_elisa_compositeini(50), 1);
    for (int n = 0; n < 50; n++)
        zo_elisa_compositeadd(&s.info, n);
    EXPECT_EQ(zo_elisa_composite_row(49)->loaded, 1);
    const std::string comment = zo_elisa_composite_comment();
    EXPECT_NE(comment.find("IMAGE50\nLAY:" + name + "\nPAT:"), std::string::npos);
    EXPECT_STREQ(zo_elisa_composite_row(49)->layout, name.c_str());
    EXPECT_EQ(comment.substr(comment.size() - 1), "\n");
    int lines = 0;
    for (char c : comment)
        lines += c == '\n';
    EXPECT_EQ(lines, 150);
    // a run stopped before its finish: the next start frees its grid
    ASSERT_EQ(zo_elisa_compositeini(2), 1);
    EXPECT_EQ(zo_elisa_composite_row(0)->loaded, 0);
    EXPECT_EQ(zo_elisa_composite_comment()[0], '\0');
    EXPECT_EQ(zo_elisa_composite_row(2), nullptr);
}

// The finish takes the run's settings, image state and labels from what
// the strips' adds held, never from the record open (null here: another
// image is open), and makes the labels on a list of its own.
TEST_F(StripCompositeRun, FinishHandsTheGridToTheRecord) {
    test_app(); // the labels are measured in their font
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    s_iRackType = 0;
    s_iImgWid = 800;
    strip_layout_current("APD", tens(3), 100);
    ndcore_strlcpy(g_cXMLDateTime, "1/2/2026 10:00", sizeof g_cXMLDateTime);
    STRIP s(100, 3);
    s.info.analysis_mode = 3;
    s.info.elisa_algor = 1;
    ndcore_strlcpy(s.info.dtool_dir, "/run/strips/", sizeof s.info.dtool_dir);

    // a finish without a start does nothing
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
    EXPECT_EQ(zo_elisa_composite_info(), nullptr);
    EXPECT_EQ(zo_elisa_composite_state(), nullptr);
    ZO_INFO other{};
    ZO_IMG_STATE other_state{};
    zo_elisa_compositefini("test", &s.info, &other, &other_state);
    EXPECT_EQ(other.blot_grid, nullptr);
    EXPECT_EQ(other.img_comments, nullptr);

    ASSERT_EQ(zo_elisa_compositeini(3), 1);
    for (int n = 0; n < 3; n++)
        zo_elisa_compositeadd(&s.info, n);
    ZO_INFO* composite = zo_elisa_composite_info();
    ZO_IMG_STATE* state = zo_elisa_composite_state();
    ASSERT_NE(composite, nullptr);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(composite->blot_grid, nullptr);
    BLOT_CELL* cells = zo_elisa_composite_cells();
    const std::string comment = zo_elisa_composite_comment();
    const int start2 = zo_elisa_composite_row(2)->start_row;

    // the same record on both sides: refused, the grid stays the module's
    zo_elisa_compositefini("test", &s.info, &s.info, state);
    EXPECT_EQ(zo_elisa_composite_cells(), cells);

    zo_elisa_compositefini("test", nullptr, composite, state);
    EXPECT_EQ(zo_elisa_composite_cells(), nullptr);
    EXPECT_EQ(composite->blot_grid, cells);
    ASSERT_NE(composite->blot_hdr, nullptr);
    EXPECT_EQ(composite->blot_hdr->num_rows, 3);
    EXPECT_EQ(composite->blot_hdr->num_cols, 31);
    EXPECT_EQ(composite->blot_hdr->sel_norm_idx, -1);
    EXPECT_EQ(composite->define_grid_done, 1);
    EXPECT_EQ(composite->analysis_mode, 3);
    EXPECT_EQ(composite->elisa_algor, 1);
    EXPECT_EQ(composite->img_info, nullptr);
    ASSERT_NE(composite->img_comments, nullptr);
    EXPECT_EQ(composite->img_comments, comment);
    EXPECT_EQ(composite->blot_grid[2 * 31 + 1].uleft_y, start2 + 40);
    ZO_IMG_STATE want{};
    zo_state_retrieve(&s.info, &want);
    EXPECT_EQ(std::memcmp(state, &want, sizeof want), 0);
    // the date and each row's layout and patient
    const std::vector<std::string> labels = label_texts();
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_NE(labels[0].find(" Date: 1/2/"), std::string::npos) << labels[0];

    // a strip added once the composite is finished (drawn by hand after its
    // automatic grid failed) reaches the record's cells; a second finish
    // keeps them and takes the comment again
    s.cells[2].ii = 77.0;
    zo_elisa_compositeadd(&s.info, 1);
    g_cXMLDateTime[0] = 0; // another job read meanwhile
    zo_elisa_compositefini("test", nullptr, composite, state);
    EXPECT_EQ(composite->blot_grid, cells);
    EXPECT_DOUBLE_EQ(composite->blot_grid[1 * 31 + 2].ii, 77.0);
    EXPECT_EQ(composite->blot_grid[1 * 31 + 2].uleft_y, zo_elisa_composite_row(1)->start_row + 40);
    EXPECT_EQ(composite->blot_hdr->num_rows, 3);
    ASSERT_NE(composite->img_comments, nullptr);
    EXPECT_EQ(composite->img_comments, comment);
    EXPECT_EQ(std::memcmp(state, &want, sizeof want), 0);
    EXPECT_EQ(label_texts(), labels);

    // the next run releases the finished record once (the sanitizers
    // catch a double free or a leak) and starts a fresh one
    ASSERT_EQ(zo_elisa_compositeini(2), 1);
    EXPECT_EQ(zo_elisa_composite_info()->blot_grid, nullptr);
    EXPECT_EQ(zo_elisa_composite_info()->img_comments, nullptr);
    EXPECT_EQ(zo_elisa_compositeini(0), 0);
}

// A run of three JPEG strips through the strip import and the composite:
// the composite analysis is written as the Stop button writes it and read
// back; its grid keeps every strip's cells on that strip's band of the
// composite image the import stacked.
TEST_F(StripCompositeRun, WrittenAndReadBackOverTheCompositeImage) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    s_iRackType = 0;
    strip_layout_current("APD", tens(3), 100);
    TempDir dir;
    const std::vector<int> heights{60, 80, 50};
    std::string cmd = "/usr/bin/python3 " TARVEX_SOURCE_DIR
                      "/tests/assays/data/make_composite_strips.py '" +
                      dir.path() + "' 150";
    for (int h : heights)
        cmd += " " + std::to_string(h);
    ASSERT_EQ(run_command(cmd, nullptr), 0) << cmd;

    const std::string root = dir.file("composite");
    io_jpeg_nocomposite();
    ASSERT_EQ(io_jpeg_dasinit(3, root.c_str()), 1);
    ASSERT_EQ(zo_elisa_compositeini(3), 1);
    for (int n = 0; n < 3; n++) {
        const std::string jpg = dir.file("s" + std::to_string(n) + ".jpg");
        int colours = 0, w = 0, h = 0, xd = 0, yd = 0;
        ASSERT_EQ(io_jpeg_check(jpg.c_str(), &colours, &w, &xd, &h, &yd), 1);
        ASSERT_EQ(io_jpeg_convert(jpg.c_str(), dir.file("s" + std::to_string(n) + ".tvx").c_str(),
                                  0, 1, xd, yd, JPG_STRIP),
                  0);
        // the strip's grid over its three squares, in the padded strip's
        // rows; scored, and the second cell missing
        STRIP s(heights[(size_t)n], 3);
        for (int c = 0; c < 3; c++) {
            BLOT_CELL& b = s.cells[(size_t)c];
            b.uleft_x = b.lleft_x = 30 + 40 * c - 5;
            b.uright_x = b.lright_x = 30 + 40 * c + 5;
            b.uleft_y = b.uright_y = 25 + heights[(size_t)n] / 2 - 5;
            b.lleft_y = b.lright_y = 25 + heights[(size_t)n] / 2 + 5;
            b.ii = 1.5 * (n + 1) + c;
            b.flags = ((uint32_t)(100 * n + c) << CELL_SCORE_SHIFT) | CELL_MISSING * (c == 1);
            std::snprintf(b.name, sizeof b.name, "s%dc%d", n, c);
        }
        zo_elisa_compositeadd(&s.info, n);
    }
    std::vector<COMPOSITE_ROW> rows;
    for (int n = 0; n < 3; n++)
        rows.push_back(*zo_elisa_composite_row(n));
    std::vector<BLOT_CELL> want(zo_elisa_composite_cells(), zo_elisa_composite_cells() + 3 * 31);

    // the finish and the write, as the Stop button does them
    ZO_INFO last{};
    ZO_INFO* composite = zo_elisa_composite_info();
    ZO_IMG_STATE* state = zo_elisa_composite_state();
    zo_elisa_compositefini("DAS Stop", &last, composite, state);
    const std::string tvx = root + ".tvx";
    ASSERT_EQ(zo_prepare_and_write("DAS Stop", tvx.c_str(), nullptr, composite, state), 0);
    std::string blocks;
    ASSERT_EQ(run_command("/usr/bin/python3 " TARVEX_SOURCE_DIR
                          "/tests/imagefiles/container_check.py '" +
                              root + ".zo'",
                          &blocks),
              0)
        << blocks;
    EXPECT_NE(blocks.find("block 44 blot 3x31 "), std::string::npos) << blocks;

    // read back into a fresh record
    ZO_INFO* info = zo_get_info_ptr();
    zo_info_defaults(info);
    ASSERT_EQ(zo_info_init(info), 1);
    std::snprintf(info->img_path, sizeof info->img_path, "%s", tvx.c_str());
    ASSERT_EQ(zo_read_and_prepare_inf(tvx.c_str(), info->img_ptr, info), 0);
    zo_read_and_prepare_app(tvx.c_str(), info->img_ptr, info);
    ASSERT_NE(info->blot_hdr, nullptr);
    ASSERT_NE(info->blot_grid, nullptr);
    EXPECT_EQ(info->blot_hdr->num_rows, 3);
    EXPECT_EQ(info->blot_hdr->num_cols, 31);
    EXPECT_EQ(info->blot_hdr->f & BLOT_COMPOSITE, BLOT_COMPOSITE);
    EXPECT_EQ(info->blot_hdr->sel_norm_idx, -1);
    for (int i = 0; i < 3 * 31; i++) {
        const BLOT_CELL& got = info->blot_grid[i];
        const BLOT_CELL& w = want[(size_t)i];
        EXPECT_EQ(got.flags, w.flags) << i;
        EXPECT_DOUBLE_EQ(got.ii, w.ii) << i;
        EXPECT_EQ(got.uleft_y, w.uleft_y) << i;
        EXPECT_EQ(got.lleft_y, w.lleft_y) << i;
        EXPECT_EQ(got.lleft_x, w.lleft_x) << i;
        EXPECT_STREQ(got.name, w.name) << i;
    }
    EXPECT_EQ(info->blot_grid[1 * 31 + 2].flags >> CELL_SCORE_SHIFT, 102u);
    EXPECT_EQ(info->blot_grid[1 * 31 + 1].flags & CELL_MISSING, (uint32_t)CELL_MISSING);

    // every strip's cells lie on its own strip in the composite image: the
    // square's black under the cell's centre, inside its band
    const NATIVE image = read_native(tvx);
    ASSERT_EQ(image.height, 25 * 3 + 40 * 3 + 60 + 80 + 50);
    for (int n = 0; n < 3; n++) {
        const BLOT_CELL* ic = zo_elisa_infoblot("test", info->blot_grid, n, 31);
        EXPECT_EQ(ic->lleft_x, rows[(size_t)n].end_row);
        for (int c = 0; c < 3; c++) {
            const BLOT_CELL& b = info->blot_grid[n * 31 + c];
            EXPECT_GE(b.uleft_y, rows[(size_t)n].strip_row);
            EXPECT_LT(b.lleft_y, rows[(size_t)n].end_row);
            const int x = (b.uleft_x + b.uright_x) / 2, y = (b.uleft_y + b.lleft_y) / 2;
            EXPECT_GT(image.at(x, y), 200) << n << " " << c;
            EXPECT_LT(image.at(x, rows[(size_t)n].start_row + 5), 50) << n;
        }
    }
    zo_blot_destroy(info);
    ASSERT_EQ(zo_info_init(info), 1);
}
