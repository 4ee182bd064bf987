// Printing the open image to a PostScript file, checked on the rendered
// page: Print image puts the whole image on the page, scaled to the
// printable area, with its annotations; Print view only the part the image
// area shows; the photo pages of a sheet and a roll printer the whole image
// on a 4 x 6 inch page inside its margins. The image's four edges have four
// grey levels, so each page shows which edges came out and where. The image
// area is left as it was shown. The pages are kept under
// artifacts/print/ of the build tree.

#include "core/info/zo_init.h"
#include "core/zo_argv.h"
#include "display/ih_image.h"
#include "display/ui/ui_print.h"
#include "display/ui/zo_dib.h"
#include "display/ui_illus.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndprint.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"
#include "tests/support/printed_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The image: a band of kBand pixels along each edge, top and bottom across
// the whole width, left and right between them, and the inside.
enum Part { LEFT, TOP, RIGHT, BOTTOM, INSIDE };
constexpr int kW = 240, kH = 160, kBand = 24;
constexpr uint8_t kLevel[] = {0x30, 0x70, 0xB0, 0xF0, 0x90};
uint8_t edged(int x, int y) {
    if (y < kBand) return kLevel[TOP];
    if (y >= kH - kBand) return kLevel[BOTTOM];
    if (x < kBand) return kLevel[LEFT];
    if (x >= kW - kBand) return kLevel[RIGHT];
    return kLevel[INSIDE];
}
// The annotation: a red box around image pixels (100, 60) to (140, 100).
constexpr int kBoxX = 100, kBoxY = 60, kBoxW = 40, kBoxH = 40;

// Margins in points (left, top, right, bottom).
struct Margins {
    double l, t, r, b;
};

class ImagePrint : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
        std::string path = write_image(dir, "edges", kW, kH, false, edged);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "edges.tvx");
        zo_load_image(win);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        ASSERT_NE(info->dib_info, nullptr);
        // the grey levels as the display shows them: five colours apart
        const auto* d = (const ZO_DIB_INFO*)info->dib_info;
        for (int p = LEFT; p <= INSIDE; p++) {
            const ZO_DIB_QUAD& q = d->colors[kLevel[p]];
            colour[p] = ((uint32_t)q.red << 16) | ((uint32_t)q.green << 8) | q.blue;
        }
        for (int p = LEFT; p <= INSIDE; p++)
            for (int o = p + 1; o <= INSIDE; o++)
                ASSERT_FALSE(close_to(colour[p], colour[o], 30)) << p << " " << o;
        CM_OBJ* box = ui_illus_pub_obj_create(info->img_ptr, COMM_BOX, 0, DRAW_RED, kBoxX, kBoxY);
        *(CM_BOX*)box->shape = {kBoxX, kBoxY, kBoxX + kBoxW, kBoxY + kBoxH};
        info->show_annot = 1;
        // zoomed in, near the top-left: the right and bottom edges are out of view
        info->img_ptr->new_zoom = 4;
        zo_apply_zoom();
        ND_POINT origin{8, 6};
        ndtkit_sarea_set_origin(area, &origin);
        ndtkit_sarea_repaint(area, 1);
        ndvgm_flush();
        ndtkit_sarea_get_scroll(area, &shown);
        ASSERT_EQ(shown.view.x, 8);
        ASSERT_GT(shown.view.w, 4 * kBand);
        ASSERT_GT(shown.view.h, 4 * kBand);
        ASSERT_LT(shown.view.w + 8, 4 * (kW - kBand));
        ASSERT_LT(shown.view.h + 6, 4 * (kH - kBand));
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }

    // print: answers the print dialog and the file picker with a file of
    // this test, runs how, and returns the pages it wrote.
    std::vector<PrintedPage> print(const std::string& name, const std::function<void()>& how) {
        std::string ps = dir.file(name + ".ps");
        ndtest_answer_print(1, ND_DEST_FILE);
        ndtest_answer_files({ps});
        how();
        EXPECT_EQ(ndtest_pending(), 0);
        return printed_pages(ps, name);
    }

    std::vector<uint32_t> colours() const { return {colour, colour + 5}; }
    void expect_whole_image(const PrintedPage& page, Margins margin) const;
    void expect_shown_as_before(const std::vector<ND_COLOR>& before) const;
    // s_margin: margin i of the default page
    static double s_margin(int i) {
        ND_PRINT_SETTINGS s;
        ndvgm_print_get_defaults(&s);
        return s.margin[i];
    }

    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
    SAREA_SCROLL shown{};
    TempDir dir;
    uint32_t colour[5] = {};
};

// where: the box a picture of w x h pixels takes when fitted, keeping its
// aspect, into the page less its margins (a negative margin gives no
// margin on its side), from the top-left corner.
PageBox where(const PrintedPage& page, Margins m, double w, double h) {
    double l = page.px(std::max(m.l, 0.0)), t = page.px(std::max(m.t, 0.0));
    double aw = page.width - l - page.px(std::max(m.r, 0.0));
    double ah = page.height - t - page.px(std::max(m.b, 0.0));
    double f = std::min(aw / w, ah / h);
    PageBox b;
    b.x0 = (int)l;
    b.y0 = (int)t;
    b.x1 = (int)(l + w * f) - 1;
    b.y1 = (int)(t + h * f) - 1;
    return b;
}

void expect_near(const PageBox& got, const PageBox& want, const char* what) {
    EXPECT_NEAR(got.x0, want.x0, 2) << what;
    EXPECT_NEAR(got.y0, want.y0, 2) << what;
    EXPECT_NEAR(got.x1, want.x1, 2) << what;
    EXPECT_NEAR(got.y1, want.y1, 2) << what;
}

// expect_whole_image: the page shows the four edges of the whole image,
// in its aspect, as large as the margins allow, with the annotation box
// on the pixels it marks, and nothing else.
void ImagePrint::expect_whole_image(const PrintedPage& page, Margins margin) const {
    std::vector<PageBox> part = find_colours(page, colours());
    PageBox image = where(page, margin, kW, kH);
    for (int p = LEFT; p <= BOTTOM; p++)
        EXPECT_GT(part[p].count, 400) << "edge " << p;
    expect_near(PageBox{part[LEFT].x0, part[TOP].y0, part[RIGHT].x1, part[BOTTOM].y1}, image,
                "the image");
    EXPECT_NEAR(part[TOP].x1, image.x1, 2);
    expect_near(find_ink(page), image, "what is printed");
    double f = (double)(image.x1 - image.x0 + 1) / kW;
    PageBox mark{image.x0 + (int)(kBoxX * f), image.y0 + (int)(kBoxY * f),
                 image.x0 + (int)((kBoxX + kBoxW) * f), image.y0 + (int)((kBoxY + kBoxH) * f)};
    PageBox red = find_red(page);
    EXPECT_GT(red.count, 0) << "no annotation on the page";
    if (red.count > 0) expect_near(red, mark, "the annotation");
}

// expect_shown_as_before: the image area shows what it showed before.
void ImagePrint::expect_shown_as_before(const std::vector<ND_COLOR>& before) const {
    SAREA_SCROLL after;
    ndtkit_sarea_get_scroll(area, &after);
    EXPECT_EQ(after.view.x, shown.view.x);
    EXPECT_EQ(after.view.y, shown.view.y);
    EXPECT_EQ(after.extent.w, shown.extent.w);
    EXPECT_EQ(after.extent.h, shown.extent.h);
    EXPECT_EQ(info->img_ptr->new_zoom, 4);
    EXPECT_EQ(info->img_ptr->zoom, 4);
    EXPECT_EQ(info->img_ptr->view_x, shown.view.x);
    std::vector<ND_COLOR> now;
    int w = 0, h = 0;
    ASSERT_TRUE(ndtest_widget_pixels(area, &now, &w, &h));
    EXPECT_TRUE(now == before) << "the image area shows something else";
}

TEST_F(ImagePrint, EveryPageShowsTheImageOrTheViewWhereTheMarginsLeaveRoom) {
    ND_PRINT_SETTINGS defaults;
    ndvgm_print_get_defaults(&defaults);
    const Margins page_margins{defaults.margin[0], defaults.margin[1], defaults.margin[2],
                               defaults.margin[3]};
    const int paper_w = defaults.paper_type == 1 ? 612 : 595;
    const int paper_h = defaults.paper_type == 1 ? 792 : 842;
    ND_RECT geometry;
    ndvgm_window_get_geometry(area, &geometry);
    struct Case {
        const char* name;
        std::function<void()> how;
        bool whole;     // the whole image, else the part the view shows
        int w, h;       // the page in points
        Margins margin; // of the page
    } cases[] = {
        // Print image: the default page, word 16 set to 2
        {"print_image",
         [&] {
             ND_PRINT_SETTINGS s;
             ndvgm_print_get_defaults(&s);
             s.scale_mode = 2;
             ui_print(area, nullptr, nullptr, &s);
         },
         true, paper_w, paper_h, page_margins},
        // Print view: the area's own rectangle, no settings
        {"print_view",
         [&] {
             ND_RECT r{0, 0, geometry.w, geometry.h};
             ui_print(area, nullptr, &r, nullptr);
         },
         false, paper_w, paper_h, page_margins},
        // the same two from the File menu
        {"menu_print_image", [&] { ndtest_menu(win, ZO_CMD_PRINT_IMAGE); }, true, paper_w, paper_h,
         page_margins},
        {"menu_print_view", [&] { ndtest_menu(win, ZO_CMD_PRINT_VIEW); }, false, paper_w, paper_h,
         page_margins},
        {"photo_sheet", [] { zo_print_photo_page(0, 0); }, true, 288, 432, {18, 18, -108, 18}},
        {"photo_roll", [] { zo_print_photo_page(1, 0); }, true, 288, 432, {18, 18, 72, 18}},
    };
    std::vector<ND_COLOR> before;
    int bw = 0, bh = 0;
    ASSERT_TRUE(ndtest_widget_pixels(area, &before, &bw, &bh));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PrintedPage> pages = print(c.name, c.how);
        ASSERT_EQ(pages.size(), 1u);
        const PrintedPage& page = pages[0];
        EXPECT_EQ(page.width, page.px(c.w));
        EXPECT_EQ(page.height, page.px(c.h));
        if (c.whole) {
            expect_whole_image(page, c.margin);
        } else {
            // the view's top-left part: left and top edges only, and
            // nothing beyond what the view shows
            std::vector<PageBox> part = find_colours(page, colours());
            EXPECT_GT(part[LEFT].count, 400);
            EXPECT_GT(part[TOP].count, 400);
            EXPECT_EQ(part[RIGHT].count, 0);
            EXPECT_EQ(part[BOTTOM].count, 0);
            PageBox view = where(page, c.margin, shown.view.w, shown.view.h);
            expect_near(PageBox{part[TOP].x0, part[TOP].y0, part[TOP].x1,
                                std::max(part[LEFT].y1, part[INSIDE].y1)},
                        view, "the view");
            expect_near(find_ink(page), view, "what is printed");
        }
        expect_shown_as_before(before);
    }
}

TEST_F(ImagePrint, WithoutADisplayBitmapTheWholeImageIsPrintedToo) {
    // the pixmap route, which keeps a zoomed copy of the visible part
    zo_dib_free(info);
    info->img_ptr->redisplay = 1;
    ndtkit_sarea_repaint(area, 1);
    ndtkit_sarea_get_scroll(area, &shown);
    std::vector<ND_COLOR> before;
    int bw = 0, bh = 0;
    ASSERT_TRUE(ndtest_widget_pixels(area, &before, &bw, &bh));
    std::vector<PrintedPage> pages = print("print_image_pixmap", [&] {
        ND_PRINT_SETTINGS s;
        ndvgm_print_get_defaults(&s);
        s.scale_mode = 2;
        ui_print(area, nullptr, nullptr, &s);
    });
    ASSERT_EQ(pages.size(), 1u);
    expect_whole_image(pages[0], Margins{s_margin(0), s_margin(1), s_margin(2), s_margin(3)});
    expect_shown_as_before(before);
}

} // namespace
