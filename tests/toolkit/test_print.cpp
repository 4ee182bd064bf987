// Printing a widget to a PostScript file, and what a failed print leaves;
// the copies and the orientation chosen in the print dialog, seen on the
// pages Ghostscript renders (kept under artifacts/print/ of the build tree);
// a text area and a sheet printed as their whole text, read back by
// Ghostscript.

#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_util.h"
#include "tests/toolkit/fixture_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// print_file: the widget printed whole to the PostScript file path through
// the print dialog, answered with the copies and orientation given (-1: as
// the page says), on page (null: the defaults); the job's result.
int print_file(ND_WIDGET w, const std::string& path, const ND_PRINT_SETTINGS* page, int copies = 1,
               int orient = -1) {
    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    if (page) ndvgm_print_doc_set_page(doc, page);
    ndvgm_print_doc_add_widget(doc, w);
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    ndtest_answer_print(1, ND_DEST_FILE, copies, orient);
    EXPECT_EQ(ndvgm_print_dialog(job), 1);
    ND_PRINT_DEST dest;
    ndvgm_print_job_get_dest(job, &dest);
    EXPECT_EQ(dest.kind, ND_DEST_FILE);
    std::strncpy(dest.path, path.c_str(), sizeof dest.path - 1);
    ndvgm_print_job_set_dest(job, &dest);
    int r = ndvgm_print_job_run(job);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);
    return r;
}

class Print : public FixtureWindow {
  protected:
    void SetUp() override {
        FixtureWindow::SetUp();
        ASSERT_TRUE(ndvgm_draw_begin(canvas, nullptr));
        ndvgm_port_set_colors(canvas, ndvgm_color_red(), ND_COLOR_NONE);
        ND_RECT r{10, 10, 60, 40};
        ndvgm_fill_rect(canvas, &r);
        ndvgm_draw_end(canvas);
    }
};

TEST_F(Print, ToAFileGivesPostScriptThatGhostscriptRenders) {
    TempDir dir;
    std::string ps = dir.file("lanes.ps");
    write_file(ps, "old");
    ND_PRINT_SETTINGS photo;
    ndvgm_print_get_defaults(&photo);
    photo.paper_type = 0;
    photo.page_w = 288;
    photo.page_h = 432;
    double m[4] = {18, 18, -108, 18}; // a negative margin: drawn from outside the page
    std::memcpy(photo.margin, m, sizeof m);
    ASSERT_EQ(print_file(canvas, ps, &photo), 0);
    std::string bytes = read_file(ps);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.compare(0, 4, "%!PS"), 0);
    std::string cmd =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(Print, AFailedPrintLeavesTheFileAndCancelPrintsNothing) {
    TempDir dir;
    std::string ps = dir.file("keep.ps");
    write_file(ps, "old");
    EXPECT_EQ(print_file(nullptr, ps, nullptr), -1); // nothing to print
    EXPECT_EQ(read_file(ps), "old");

    ND_PRINT_SETTINGS before;
    ndvgm_print_get_defaults(&before);
    ND_PRINT_DOC doc = ndvgm_print_doc_new();
    ND_PRINT_JOB job = ndvgm_print_job_new(doc);
    ndtest_answer_print(0, ND_DEST_PRINTER);
    EXPECT_EQ(ndvgm_print_dialog(job), 0);
    ndvgm_print_job_free(job);
    ndvgm_print_doc_free(doc);
    ND_PRINT_SETTINGS after;
    ndvgm_print_get_defaults(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

} // namespace

namespace {

// A canvas that paints four edges of four colours around a grey inside.
constexpr ND_COLOR kLeft = 0xD02020, kTop = 0x20A020, kRight = 0x2040D0, kBottom = 0xE0C020,
                   kInside = 0x808080;

int edged_canvas(ND_WIDGET w, int message) {
    if (message != NDMSG_PAINT) return 0;
    int32_t cw = 0, ch = 0;
    ND_RECT g;
    ndvgm_window_get_geometry(w, &g);
    cw = g.w;
    ch = g.h;
    const int b = 12;
    struct {
        ND_RECT r;
        ND_COLOR c;
    } parts[] = {{{0, 0, cw, ch}, kInside},
                 {{0, 0, cw, b}, kTop},
                 {{0, ch - b, cw, b}, kBottom},
                 {{0, b, b, ch - 2 * b}, kLeft},
                 {{cw - b, b, b, ch - 2 * b}, kRight}};
    if (!ndvgm_draw_begin(w, nullptr)) return 0;
    for (auto& p : parts) {
        ndvgm_port_set_colors(w, p.c, ND_COLOR_NONE);
        ndvgm_fill_rect(w, &p.r);
    }
    ndvgm_draw_end(w);
    return 0;
}

TEST_F(Print, TheDialogsCopiesAndOrientationReachThePages) {
    ndres_set_callback(canvas, edged_canvas);
    ndvgm_redraw(canvas, 1);
    TempDir dir;
    struct {
        const char* name;
        int page_orient;    // of the document's page
        int copies, orient; // chosen in the dialog (-1: left as the page says)
        bool landscape;     // the pages come out so
    } cases[] = {
        {"dialog_one_portrait", 0, 1, -1, false},
        {"dialog_three_landscape", 0, 3, 1, true},
        {"dialog_two_portrait_of_landscape_page", 1, 2, 0, false},
        {"dialog_landscape_page_kept", 1, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // a small page of its own (3 x 4 inches), so the pages render fast
        ND_PRINT_SETTINGS page;
        ndvgm_print_get_defaults(&page);
        page.paper_type = 0;
        page.page_w = 216;
        page.page_h = 288;
        page.orient = c.page_orient;
        std::string ps = dir.file(std::string(c.name) + ".ps");
        EXPECT_EQ(print_file(canvas, ps, &page, c.copies, c.orient), ND_PRINT_OK);
        std::vector<PrintedPage> pages = printed_pages(ps, c.name);
        ASSERT_EQ((int)pages.size(), c.copies);
        for (const PrintedPage& p : pages) {
            EXPECT_EQ(p.width > p.height, c.landscape);
            // every copy shows the whole canvas: its four edges, in order
            std::vector<PageBox> e = find_colours(p, {kLeft, kTop, kRight, kBottom});
            const PageBox &l = e[0], &t = e[1], &r = e[2], &b = e[3];
            ASSERT_TRUE(l.count > 0 && t.count > 0 && r.count > 0 && b.count > 0);
            EXPECT_LT(l.x1, r.x0);
            EXPECT_LT(t.y1, b.y0);
            EXPECT_EQ(t.x0, l.x0);
            EXPECT_EQ(t.x1, r.x1);
        }
    }
}

} // namespace

namespace {

// A text area and a sheet printed whole: every line and every cell on as
// many pages as they take, as text, each line whole; not the part the
// window shows.
class PrintText : public ::testing::Test {
  protected:
    void SetUp() override {
        test_app();
        ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
        win = ndvgm_load_window("tst", "print_win");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        ndvgm_window_show(win);
        text = ndres_child(win, 0);
        sheet = ndres_child(win, 1);
    }
    void TearDown() override { ndvgm_window_destroy(win); }

    ND_WIDGET win = nullptr, text = nullptr, sheet = nullptr;
};

// The sheet's program: 14 columns of 90 rows, each cell naming itself,
// numbers in the headers.
constexpr long kCols = 14, kRows = 90;
int sheet_cells(ND_WIDGET w, int message) {
    if (message != NDMSG_CELL_TEXT) return ndtkit_sheet_default(w, message);
    long col = 0, row = 0;
    ndtkit_sheet_get_request(w, &col, &row);
    char cell[32];
    if (col == 0 || row == 0)
        std::snprintf(cell, sizeof cell, "%ld", col == 0 ? row : col);
    else
        std::snprintf(cell, sizeof cell, "r%ldc%ld", row, col);
    ndtkit_sheet_set_answer(w, cell);
    return 0;
}

TEST_F(PrintText, ATextAreaPrintsEveryLineWholeOnAsManyPagesAsItTakes) {
    // 130 lines, the longest 180 characters, with what PostScript strings
    // must escape and a Latin-1 letter
    std::vector<std::string> lines;
    std::string all;
    for (int i = 1; i <= 130; i++) {
        char line[200];
        std::snprintf(line, sizeof line, "%4d  Lane (%d)  %8.3f  %s", i, i % 12 + 1, i * 1.25,
                      i == 7 ? "50% \\ G\xc3\xa9l" : "");
        std::string s = line;
        if (i == 60) s += std::string(180 - s.size() - 4, '-') + " END";
        lines.push_back(s);
        all += s + "\n";
    }
    ndtkit_text_set(text, all.c_str());
    TempDir dir;
    const std::string ps = dir.file("report.ps");
    EXPECT_EQ(print_file(text, ps, nullptr), ND_PRINT_OK);
    std::vector<std::string> got = printed_text(ps);
    std::vector<std::string> want;
    for (const std::string& s : lines)
        want.push_back(one_blank(s));
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); i++)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1;

    std::vector<PrintedPage> pages = printed_pages(ps, "text_area");
    ASSERT_GE(pages.size(), 2u);
    for (const PrintedPage& p : pages) {
        // turned to keep the long line readable, and whole within the page
        EXPECT_GT(p.width, p.height);
        PageBox ink = find_ink(p);
        ASSERT_GT(ink.count, 0);
        EXPECT_GT(ink.x0, 0);
        EXPECT_LT(ink.x1, p.width - 1);
        EXPECT_LT(ink.y1, p.height - 1);
    }
}

TEST_F(PrintText, ASheetPrintsEveryCellWithItsRowAndColumnNumbers) {
    ndres_set_callback(sheet, sheet_cells);
    ndtkit_sheet_set_size(sheet, kCols, kRows);
    std::string header;
    for (long c = 1; c <= kCols; c++)
        header += (c > 1 ? " " : "") + std::to_string(c);
    auto row = [](long r) {
        std::string text = std::to_string(r);
        for (long c = 1; c <= kCols; c++)
            text += " r" + std::to_string(r) + "c" + std::to_string(c);
        return text;
    };
    // without heading rows every page starts with the column numbers; with
    // one, the first row follows them on every page
    for (long headings : {0L, 1L}) {
        SCOPED_TRACE(headings);
        ndtkit_sheet_set_heading_rows(sheet, headings);
        TempDir dir;
        const std::string ps = dir.file("sheet.ps");
        EXPECT_EQ(print_file(sheet, ps, nullptr), ND_PRINT_OK);
        const size_t pages = printed_pages(ps, "sheet_" + std::to_string(headings)).size();
        EXPECT_GE(pages, 2u);
        std::vector<std::string> tops, body;
        for (const std::string& line : printed_text(ps)) {
            const bool top = line == header || (headings == 1 && line == row(1));
            (top ? tops : body).push_back(line);
        }
        std::vector<std::string> want_tops, want_body;
        for (size_t p = 0; p < pages; p++) {
            want_tops.push_back(header);
            if (headings == 1) want_tops.push_back(row(1));
        }
        for (long r = 1 + headings; r <= kRows; r++)
            want_body.push_back(row(r));
        EXPECT_EQ(tops, want_tops);
        EXPECT_EQ(body, want_body);
    }
}

TEST_F(PrintText, ShortLinesKeepTheChosenPageAndCopiesRepeatEveryPage) {
    ndtkit_text_set(text, "Lane 1\nLane 2\n");
    TempDir dir;
    const std::string ps = dir.file("two.ps");
    EXPECT_EQ(print_file(text, ps, nullptr, 2, 0), ND_PRINT_OK);
    EXPECT_EQ(printed_text(ps), (std::vector<std::string>{"Lane 1", "Lane 2", "Lane 1", "Lane 2"}));
    std::vector<PrintedPage> pages = printed_pages(ps, "text_copies");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].width, pages[0].height);
    // a file that cannot be written is a failure, and leaves nothing
    const std::string nowhere = dir.file("gone/two.ps");
    EXPECT_EQ(print_file(text, nowhere, nullptr), ND_PRINT_WRITE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

} // namespace
