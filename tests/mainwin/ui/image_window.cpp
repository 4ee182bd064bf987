// The current image in the program's main window: the title with and
// without an image, the "-image" start opening the image fitted, the zoom
// keeping the image point under the pointer (or at the centre) in place,
// the close request cancelled with a changed image, the colony count, an
// import from the menu replacing the open image, a first import into a
// name that does not exist yet, the batch run told how each File command
// ended, the view painted again when a scroll-bar thumb is let go, and the
// buttons of a panel's state given back on unload.

#include "core/info/zo_init.h"
#include "core/mh_alert.h"
#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "core/zo_msg.h"
#include "display/ih_cmap.h"
#include "display/ih_drw.h"
#include "display/ui/zo_dib.h"
#include "display/ui_illus.h"
#include "mainwin/tesk_plan.h"
#include "mainwin/ui/tesk_ops.h"
#include "mainwin/ui/zo_cmd.h"
#include "mainwin/ui/zo_image.h"
#include "mainwin/ui/zo_mainwin.h"
#include "mainwin/ui/zo_mode.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/mainwin/ui/image_fixture.h"
#include "tests/mainwin/ui/mainwin_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ImageWindow : public MainWindow {
  protected:
    void SetUp() override {
        open(SM_ALL);
        ndtest_clear_alerts();
        info = zo_get_info_ptr();
        area = zo_get_image_area();
        ASSERT_NE(area, nullptr);
        ndvgm_flush();
    }
    void TearDown() override {
        if (info->img_ptr && info->img_ptr->icon) zo_unload_image();
        MainWindow::TearDown();
    }
    // show: opens image name (w x h) of the folder through the record.
    void show(const std::string& name, int w, int h) {
        std::string path = write_image(dir, name, w, h);
        std::snprintf(info->img_path, sizeof info->img_path, "%s", path.c_str());
        std::snprintf(info->img_name, sizeof info->img_name, "%s.tvx", name.c_str());
        zo_load_image(win);
        ASSERT_NE(info->img_ptr->icon, nullptr);
    }
    std::string title() const {
        char t[256];
        ndvgm_window_get_title(win, t, sizeof t);
        return t;
    }
    SAREA_SCROLL scroll() const {
        SAREA_SCROLL rec;
        ndtkit_sarea_get_scroll(area, &rec);
        return rec;
    }

    TempDir dir;
    ZO_INFO* info = nullptr;
    ND_WIDGET area = nullptr;
};

TEST_F(ImageWindow, TheTitleNamesTheImage) {
    zo_set_title();
    EXPECT_EQ(title(), "Tarvex Test");
    show("gel12", 60, 40);
    EXPECT_EQ(title(), "Tarvex Test : gel12");
    // an AppTitle replaces the Title
    write_file(install->writeable() + "tarvexw.ini", "[ZO34]\nAppTitle=Gel Station\n");
    zo_set_title();
    EXPECT_EQ(title(), "Gel Station : gel12");
    zo_unload_image();
    EXPECT_EQ(title(), "Gel Station");
    // message boxes carry the installation's title too
    ndtest_answer_alert(MH_OK);
    mh_alert(MH_ALERT_INFO, "%s", "a message");
    ndtest_answer_alert(MH_YES);
    mh_alert(MH_ALERT_YES_NO, "%s", "a question");
    ASSERT_EQ(ndtest_alerts().size(), 2u);
    EXPECT_EQ(ndtest_alerts()[0].title, "Gel Station");
    EXPECT_EQ(ndtest_alerts()[1].title, "Gel Station");
}

// The pixel read-out names the point under the pointer; once the image is
// closed there is no point to name.
TEST_F(ImageWindow, ClosingTheImageEmptiesThePixelReadout) {
    show("gel12", 60, 40);
    auto readout = [] {
        char t[128] = "";
        ndtkit_widget_text(zo_get_readout(), t, sizeof t);
        return std::string(t);
    };
    const SAREA_SCROLL view = scroll();
    ndtest_move(area, {view.view.w / 4, view.view.h / 4}); // inside the image
    ASSERT_NE(readout(), "");
    mainNfySelMenuBar(win, ZO_CMD_CLOSE);
    EXPECT_EQ(info->img_ptr->icon, nullptr);
    EXPECT_EQ(readout(), "");
}

TEST_F(ImageWindow, TheImageOfTheCommandLineOpensFitted) {
    write_image(dir, "gel12", 1200, 900);
    std::snprintf(g_cAutoImage, sizeof g_cAutoImage, "%s", dir.file("gel12.tvx").c_str());
    mainNfySelMenuBar(win, ZO_CMD_OPEN);
    ASSERT_NE(info->img_ptr->icon, nullptr);
    EXPECT_EQ(g_cAutoImage[0], 0);
    SAREA_SCROLL rec = scroll();
    ASSERT_GT(rec.view.w, 0);
    EXPECT_EQ(info->img_ptr->new_zoom, zo_fit_zoom(1200, 900, rec.view.w, rec.view.h));
    EXPECT_LT(info->img_ptr->new_zoom, -1); // larger than the window: reduced
    EXPECT_EQ(title(), "Tarvex Test : gel12");
    // painted: the image's top-left pixel (0, value 0) is in the corner
    ndtkit_sarea_repaint(area, 1);
    EXPECT_NE(ndvgm_port_pixel(area, 0, 0), ndvgm_port_pixel(area, rec.view.w - 1, rec.view.h - 1));
}

// anchor_error: how far (window pixels) the image point that was under the
// pointer p lies from p after a zoom command, or from the view's centre
// when the pointer is outside.
double anchor_error(ND_WIDGET area, IH_IMAGE* img, ND_POINT p, int command, ND_WIDGET win) {
    SAREA_SCROLL before;
    ndtkit_sarea_get_scroll(area, &before);
    bool inside = p.x >= 0 && p.y >= 0 && p.x < before.view.w && p.y < before.view.h;
    ND_POINT at = inside ? p : ND_POINT{before.view.w / 2, before.view.h / 2};
    double s0 = img->new_zoom >= 1 ? img->new_zoom : 1.0 / -img->new_zoom;
    double ux = (before.view.x + at.x) / s0, uy = (before.view.y + at.y) / s0;
    ndtest_move(area, p);
    mainNfySelMenuBar(win, command);
    SAREA_SCROLL after;
    ndtkit_sarea_get_scroll(area, &after);
    double s1 = img->new_zoom >= 1 ? img->new_zoom : 1.0 / -img->new_zoom;
    double wx = ux * s1 - after.view.x, wy = uy * s1 - after.view.y;
    return std::max(std::fabs(wx - at.x), std::fabs(wy - at.y));
}

TEST_F(ImageWindow, ZoomingKeepsThePointUnderThePointer) {
    show("big", 4000, 2400);
    IH_IMAGE* img = info->img_ptr;
    mainNfySelMenuBar(win, ZO_CMD_ZOOM_1_1);
    ASSERT_EQ(img->new_zoom, 1);
    ND_POINT o{1200, 900};
    ndtkit_sarea_set_origin(area, &o);
    const ND_POINT p{137, 91};
    // in to 4, out to -3, back in: the point stays under the pointer
    const int steps[] = {ZO_CMD_ZOOM_IN,  ZO_CMD_ZOOM_IN,  ZO_CMD_ZOOM_IN,
                         ZO_CMD_ZOOM_OUT, ZO_CMD_ZOOM_OUT, ZO_CMD_ZOOM_OUT,
                         ZO_CMD_ZOOM_OUT, ZO_CMD_ZOOM_OUT, ZO_CMD_ZOOM_IN};
    const int zooms[] = {2, 3, 4, 3, 2, 1, -2, -3, -2};
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        EXPECT_LE(anchor_error(area, img, p, steps[i], win), 1.0) << "to zoom " << zooms[i];
        EXPECT_EQ(img->new_zoom, zooms[i]);
        EXPECT_EQ(img->zoom, zooms[i]);
        EXPECT_EQ(img->zoom_prev, zooms[i]);
    }
    EXPECT_EQ(s_bZoomAnchor, 1);
    // with the pointer outside the view the centre stays centred
    EXPECT_LE(anchor_error(area, img, {-5, 40}, ZO_CMD_ZOOM_TO_FIRST + 4, win), 1.0); // zoom 6
    EXPECT_EQ(img->new_zoom, 6);
    EXPECT_EQ(s_bZoomAnchor, 0);
    // at the ends of the range nothing changes
    mainNfySelMenuBar(win, ZO_CMD_ZOOM_TO_FIRST); // 10
    SAREA_SCROLL rec = scroll();
    mainNfySelMenuBar(win, ZO_CMD_ZOOM_IN);
    EXPECT_EQ(img->new_zoom, 10);
    EXPECT_EQ(scroll().view.x, rec.view.x);
    EXPECT_GT(rec.extent.w, 32767); // beyond 16-bit window coordinates
    // a user's zoom is kept: no fitting is pending
    EXPECT_FALSE(zo_dib_refit_pending());
}

TEST_F(ImageWindow, OverlaysLandOnThePixelsTheyMark) {
    show("gel12", 400, 300);
    IH_IMAGE* img = info->img_ptr;
    CM_OBJ* box = ui_illus_pub_obj_create(img, COMM_BOX, 0, DRAW_RED, 10, 15);
    *(CM_BOX*)box->shape = {10, 15, 50, 40};
    info->show_annot = 1;
    for (int32_t zoom : {2, -2, 3}) {
        img->new_zoom = zoom;
        zo_apply_zoom();
        ND_POINT o{zoom > 0 ? 7 : 0, zoom > 0 ? 5 : 0};
        ndtkit_sarea_set_origin(area, &o);
        ndtkit_sarea_repaint(area, 1);
        auto win_x = [&](int32_t x) { return (zoom > 0 ? x * zoom : x / -zoom) - o.x; };
        auto win_y = [&](int32_t y) { return (zoom > 0 ? y * zoom : y / -zoom) - o.y; };
        // the box's left and top edges, and the image pixel (30, 30) inside
        // it (value 30 + 3 x 30)
        EXPECT_EQ(ndvgm_port_pixel(area, win_x(10), win_y(30)), ndvgm_color_red()) << zoom;
        EXPECT_EQ(ndvgm_port_pixel(area, win_x(30), win_y(15)), ndvgm_color_red()) << zoom;
        RGB16 c;
        ih_cmap_rgb(&c, 120);
        EXPECT_EQ(ndvgm_port_pixel(area, win_x(30), win_y(30)),
                  ndvgm_color_rgb(c.red >> 8, c.green >> 8, c.blue >> 8))
            << zoom;
    }
}

TEST_F(ImageWindow, CancellingTheCloseKeepsTheWindowAndTheImage) {
    show("gel12", 60, 40);
    info->img_edited = 1;
    ndtest_answer_alert(MH_CANCEL);
    ndtest_close(win);
    EXPECT_TRUE(ndvgm_window_is_alive(win));
    ASSERT_NE(info->img_ptr->icon, nullptr);
    EXPECT_EQ(info->img_edited, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("gel12.lck")));
    // No: the window closes, the image is unloaded and its lock removed
    ndtest_answer_alert(MH_NO);
    ndtest_close(win);
    EXPECT_FALSE(ndvgm_window_is_alive(win));
    EXPECT_FALSE(std::filesystem::exists(dir.file("gel12.lck")));
}

TEST_F(ImageWindow, TheTextAreaCountsTheColonies) {
    show("plate", 60, 40);
    info->analysis_mode = ZO_COLONIES;
    SPOT_REGION* a = sp_make_region();
    SPOT_REGION* b = sp_make_region();
    a->num_spots = 12;
    b->num_spots = 5;
    info->regions->next = a;
    a->next = b;
    info->num_colony_regions = 2;
    zo_inval_img("test");
    char text[64];
    ndtkit_widget_text(zo_get_text_area(), text, sizeof text);
    EXPECT_STREQ(text, "17 colonies");
    g_bZebra = 1;
    zo_inval_img("test");
    g_bZebra = 0;
    ndtkit_widget_text(zo_get_text_area(), text, sizeof text);
    EXPECT_STREQ(text, "17 embryos");
    info->analysis_mode = ZO_BANDS;
    zo_inval_img("test");
    ndtkit_widget_text(zo_get_text_area(), text, sizeof text);
    EXPECT_STREQ(text, "");
}

// tiny_tiff: an uncompressed 8-bit grey TIFF of w x h (value (x + y) * 10)
// at 300 dpi (or, without with_dpi, with no resolution at all), one strip,
// written field by field.
std::string tiny_tiff(int w, int h, bool with_dpi = true) {
    std::string b = "II";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++)
            b.push_back((char)((v >> (8 * i)) & 0xFF));
    };
    put(42, 2);
    put(8, 4);
    const int entries = with_dpi ? 11 : 9;
    uint32_t rational = 8 + 2 + entries * 12 + 4, pixels = rational + (with_dpi ? 8 : 0);
    put(entries, 2);
    auto entry = [&](int tag, int type, uint32_t count, uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        put(value, 4);
    };
    entry(256, 3, 1, w);
    entry(257, 3, 1, h);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 1); // BlackIsZero
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 1);
    entry(278, 3, 1, h);
    entry(279, 4, 1, w * h);
    if (with_dpi) {
        entry(282, 5, 1, rational);
        entry(283, 5, 1, rational);
    }
    put(0, 4); // no further directory
    if (with_dpi) {
        put(300, 4);
        put(1, 4);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b.push_back((char)((x + y) * 10));
    return b;
}

TEST_F(ImageWindow, AnImportFromTheMenuReplacesTheOpenImage) {
    show("old", 40, 30);
    std::string tif = dir.file("scan.tif");
    write_file(tif, tiny_tiff(6, 4));
    // cancelled at the source: the open image stays
    ndtest_answer_files({});
    ndtest_menu(win, ZO_CMD_IMPORT_TIFF);
    EXPECT_EQ(std::string(info->img_name), "old.tvx");
    ASSERT_NE(info->img_ptr->icon, nullptr);

    ndtest_answer_files({tif});
    ndtest_answer_files({dir.file("scan.tvx")});
    ndtest_menu(win, ZO_CMD_IMPORT_TIFF);
    EXPECT_EQ(std::string(info->img_path), dir.file("scan.tvx"));
    ASSERT_NE(info->img_ptr->icon, nullptr);
    EXPECT_EQ(info->img_ptr->width, 6);
    EXPECT_FALSE(std::filesystem::exists(dir.file("old.lck"))); // the old image was unloaded
    EXPECT_TRUE(std::filesystem::exists(dir.file("scan.lck")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("old.tvx")));
    EXPECT_EQ(ndtest_pending(), 0);
}

// An import over the image open in this window: the question after the
// replace question says it is the image open here and what Yes replaces
// (not another user's or program's); No keeps it open, Yes opens the
// imported image under its name, its old analysis gone.
TEST_F(ImageWindow, AnImportOverTheOpenImageSaysItIsTheOneOpenHere) {
    show("old", 40, 30);
    const std::string old = dir.file("old.tvx");
    write_file(dir.file("old.zo"), "an analysis");
    std::string tif = dir.file("scan.tif");
    write_file(tif, tiny_tiff(6, 4));
    char want[1024];
    std::snprintf(want, sizeof want, zo_msg(ZO_MSG_REPLACE_OPEN_IMAGE), old.c_str());
    for (int answer : {MH_NO, MH_YES}) {
        SCOPED_TRACE(answer);
        ndtest_clear_alerts();
        ndtest_answer_files({tif});
        ndtest_answer_files({old});
        ndtest_answer_alert(MH_YES); // replace it
        ndtest_answer_alert(answer); // the image open here
        ndtest_menu(win, ZO_CMD_IMPORT_TIFF);
        ASSERT_EQ(ndtest_alerts().size(), 2u);
        EXPECT_EQ(ndtest_alerts()[1].text, want);
        EXPECT_EQ(std::string(info->img_path), old);
        ASSERT_NE(info->img_ptr->icon, nullptr);
        EXPECT_EQ(info->img_ptr->width, answer == MH_YES ? 6 : 40);
        EXPECT_EQ(std::filesystem::exists(dir.file("old.zo")), answer == MH_NO);
        EXPECT_TRUE(std::filesystem::exists(dir.file("old.lck")));
    }
    EXPECT_EQ(ndtest_pending(), 0);
}

// A first import as a new user makes it: a TIFF without a resolution into
// an image that does not exist yet, under the name the picker proposes or
// one typed without an extension. The resolution prompt is confirmed with
// Return. The new image and its information file are made and opened.
TEST_F(ImageWindow, AnImportToANewNameMakesAndOpensTheImage) {
    std::string tif = dir.file("plate.tif");
    write_file(tif, tiny_tiff(6, 4, false));
    const struct {
        const char* answer; // what the user gives the destination picker
        const char* image;
    } cases[] = {{"plate.tvx", "plate.tvx"}, {"plate 7", "plate 7.tvx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_FALSE(std::filesystem::exists(dir.file(c.image)));
        ndtest_answer_files({tif});
        ndtest_answer_files({dir.file(c.answer)});
        bool prompted = false;
        ndtest_answer_modal([&](ND_WIDGET w) {
            prompted = true;
            ndtest_key(w, NDKEY_ENTER);
        });
        ndtest_menu(win, ZO_CMD_IMPORT_TIFF);
        EXPECT_TRUE(prompted);
        EXPECT_EQ(ndtest_pending(), 0);
        const NdShownPicker& p = ndtest_pickers().back();
        EXPECT_EQ(p.title, "Destination image...");
        EXPECT_EQ(p.name, "plate.tvx"); // proposed
        EXPECT_EQ(p.must_exist, 0);
        EXPECT_EQ(p.refused, "");
        EXPECT_EQ(std::string(info->img_path), dir.file(c.image));
        EXPECT_TRUE(std::filesystem::exists(dir.file(c.image)));
        std::string tvi = dir.file(c.image);
        tvi.replace(tvi.size() - 4, 4, ".tvi");
        EXPECT_TRUE(std::filesystem::exists(tvi));
        ASSERT_NE(info->img_ptr->icon, nullptr);
        EXPECT_EQ(info->img_ptr->width, 6);
        EXPECT_EQ(info->img_ptr->height, 4);
    }
}

// tesk_calls: the batch engine's hooks the trace shows since it was last
// emptied: "dispatch <tag>" and "cancel", in order.
std::vector<std::string> tesk_calls(const std::string& trace) {
    std::vector<std::string> calls;
    std::istringstream lines(trace);
    std::string line;
    static const char* kTags[] = {"Open", "TIFF", "JPEG", "Bitmap"};
    while (std::getline(lines, line)) {
        if (line.find("tesk_cancel") != std::string::npos) calls.push_back("cancel");
        if (line.find("tesk_dispatch") == std::string::npos) continue;
        for (const char* tag : kTags)
            if (line.find(std::string("<") + tag + ">") != std::string::npos)
                calls.push_back(std::string("dispatch ") + tag);
    }
    return calls;
}

// Each command that brings in an image hands the step on to a batch run
// (which does nothing without one) and marks what it brought in as the
// run's, or ends the run when it could not: a JPEG or BMP import that
// brought nothing ends only a colony, strip or NSF run.
TEST_F(ImageWindow, FileCommandsTellTheBatchRunHowTheyEnded) {
    std::string trace_dir = install->file("SLOG");
    SlogIni(trace_dir.c_str());
    write_image(dir, "gel12", 40, 30);
    write_image(dir, "bare", 40, 30, true); // no ".tvi"
    write_file(dir.file("scan.tif"), tiny_tiff(6, 4));
    write_file(dir.file("broken.tif"), "II*\0not a TIFF at all");
    write_file(dir.file("broken.jpg"), "\xFF\xD8\xFFnot a JPEG");
    struct Row {
        const char* what;
        int id;
        int analysis_mode;
        bool changed;                    // the open image has unsaved changes
        std::vector<std::string> files;  // the pickers' answers, in order
        std::vector<int> alerts;         // the answers of the questions
        std::vector<std::string> expect; // the hooks called
        int open_in_tesk;                // s_bOpenInTesk afterwards (-1: untouched)
    } rows[] = {
        {"Open, chosen", ZO_CMD_OPEN, ZO_BANDS, false, {"gel12.tvx"}, {}, {"dispatch Open"}, 1},
        {"Open, choice cancelled", ZO_CMD_OPEN, ZO_BANDS, false, {""}, {}, {"dispatch Open"}, 1},
        {"Open, save cancelled", ZO_CMD_OPEN, ZO_BANDS, true, {}, {MH_CANCEL}, {"cancel"}, -1},
        {"Open, no .tvi", ZO_CMD_OPEN, ZO_BANDS, false, {"bare.tvx"}, {MH_OK}, {"cancel"}, -1},
        {"TIFF, imported",
         ZO_CMD_IMPORT_TIFF,
         ZO_BANDS,
         false,
         {"scan.tif", "scan.tvx"},
         {},
         {"dispatch TIFF"},
         1},
        {"TIFF, source cancelled", ZO_CMD_IMPORT_TIFF, ZO_BANDS, false, {""}, {}, {"cancel"}, -1},
        {"TIFF, import failed",
         ZO_CMD_IMPORT_TIFF,
         ZO_BANDS,
         false,
         {"broken.tif"},
         {MH_OK, MH_OK},
         {"cancel"},
         -1},
        {"TIFF, save cancelled",
         ZO_CMD_IMPORT_TIFF,
         ZO_BANDS,
         true,
         {},
         {MH_CANCEL},
         {"cancel"},
         -1},
        {"JPEG, save cancelled", ZO_CMD_IMPORT_JPEG, ZO_BANDS, true, {}, {MH_CANCEL}, {}, -1},
        {"JPEG, import failed, 1-D",
         ZO_CMD_IMPORT_JPEG,
         ZO_BANDS,
         false,
         {"broken.jpg"},
         {MH_OK},
         {"dispatch JPEG"},
         1},
        {"JPEG, import failed, colonies",
         ZO_CMD_IMPORT_JPEG,
         ZO_COLONIES,
         false,
         {"broken.jpg"},
         {MH_OK},
         {"cancel"},
         -1},
        {"BMP, nothing brought in, 1-D",
         ZO_CMD_IMPORT_BMP,
         ZO_BANDS,
         false,
         {""},
         {},
         {"dispatch Bitmap"},
         1},
        {"BMP, nothing brought in, colonies",
         ZO_CMD_IMPORT_BMP,
         ZO_COLONIES,
         false,
         {""},
         {},
         {"cancel"},
         -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // each command in a run whose engine has nothing to run; a cancel
        // ends that run with its alert
        S_tesk_mode = TESK_MODE_1D;
        S_curr_op = S_max_op = 0;
        if (!(info->img_ptr && info->img_ptr->icon)) show("gel12", 40, 30);
        info->analysis_mode = r.analysis_mode;
        info->img_edited = r.changed;
        s_bOpenInTesk = -1;
        for (const std::string& f : r.files)
            ndtest_answer_files(f.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{dir.file(f)});
        for (int a : r.alerts)
            ndtest_answer_alert(a);
        if (std::find(r.expect.begin(), r.expect.end(), "cancel") != r.expect.end())
            ndtest_answer_alert(MH_OK);
        write_file(trace_dir + "/slglog.txt", "");
        ndtest_menu(win, r.id);
        EXPECT_EQ(tesk_calls(install->trace()), r.expect);
        EXPECT_EQ(s_bOpenInTesk, r.open_in_tesk);
        EXPECT_EQ(ndtest_pending(), 0);
        info->img_edited = 0;
    }
    S_tesk_mode = TESK_MODE_NONE;
}

// With no display bitmap the image area paints through the pixmap route;
// a thumb that was dragged and let go leaves the image painted, not the
// white the area is cleared to while the thumb moves.
TEST_F(ImageWindow, TheImageIsPaintedAgainWhenTheThumbIsLetGo) {
    show("wide", 1600, 1200);
    ndtest_menu(win, ZO_CMD_ZOOM_1_1);
    zo_dib_free(info); // the pixmap route
    ndvgm_flush();
    SAREA_SCROLL before = scroll();
    ASSERT_GT(before.document.h, before.view.h) << "nothing to scroll";
    ndtest_drag_thumb(area, 1, 200);
    EXPECT_NE(scroll().view.y, before.view.y);
    std::vector<ND_COLOR> px;
    int w = 0, h = 0;
    ASSERT_TRUE(ndtest_widget_pixels(area, &px, &w, &h));
    size_t white = std::count(px.begin(), px.end(), (ND_COLOR)0xFFFFFF);
    EXPECT_LT(white, px.size() / 10) << white << " of " << px.size() << " pixels white";
}

// A panel's state makes the mode buttons insensitive; unloading the image
// returns to the idle state through its writer, so they follow it.
TEST_F(ImageWindow, UnloadingGivesTheButtonsBackWithTheIdleState) {
    show("gel12", 40, 30);
    zo_set_state(EDITING);
    ND_WIDGET modes = ndres_child(win, ZO_MAIN_MODES);
    ASSERT_FALSE(ndvgm_is_sensitive(ndres_child(modes, 0)));
    zo_unload_image();
    EXPECT_EQ(info->zo_state, (int)SELECTING);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(ndvgm_is_sensitive(ndres_child(modes, i))) << "mode button " << i;
}

} // namespace
