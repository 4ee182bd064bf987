// The labels a strip and a run's composite carry, as the painter draws
// them (the drawing recorder), each measured character by character in the
// label font: the labels of a row never overlap and stay inside the image,
// for short and long names, a reduced display and the date texts hosts
// write. The font keeps its size on the screen, so on a display reduced by
// 2 a label covers twice its width in image pixels.

#include "assays/bl_coord.h"
#include "assays/info/zo_composite.h"
#include "assays/zo_razerir.h"
#include "display/ih_drw.h"
#include "display/ui_illus.h"
#include "mainwin/ui/zo_mainwin.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/assays/ui/strip_native.h"
#include "tests/display/draw_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace strip_native;

struct Drawn {
    int x, y, width; // image pixels
    std::string text;
};

// drawn: the texts painted for image's annotations, left to right within
// a row, each with its width at the display's reduction (ASCII texts).
std::vector<Drawn> drawn(IH_IMAGE* image, int reduction) {
    DrawRecorder rec;
    ui_illus_annotate(zo_get_image_area(), image);
    ND_FONT font = ih_get_font(ANN_COURIER, ANN_36, ANN_BOLD);
    std::vector<Drawn> out;
    for (const DrawnCall& c : rec.calls) {
        if (c.op != IH_OP_TEXT) continue;
        int width = 0;
        for (unsigned char ch : c.text) {
            int up, down, advance;
            ndvgm_font_char_size(font, ch, &up, &down, &advance);
            width += advance;
        }
        out.push_back({c.v[0], c.v[1], width * reduction, c.text});
    }
    std::sort(out.begin(), out.end(),
              [](const Drawn& a, const Drawn& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
}

// expect_row: the texts of one row (same y) side by side within [0, right].
void expect_row(const std::vector<Drawn>& row, int right, const std::string& what) {
    for (size_t i = 0; i < row.size(); i++) {
        EXPECT_GE(row[i].x, 0) << what << ": " << row[i].text;
        EXPECT_LE(row[i].x + row[i].width, right) << what << ": " << row[i].text;
        if (i + 1 < row.size()) {
            EXPECT_LE(row[i].x + row[i].width, row[i + 1].x)
                << what << ": " << row[i].text << " | " << row[i + 1].text;
        }
    }
}

// job: a job of two assays of one patient, both of assay.
std::string job(const std::string& assay, const std::string& patient) {
    std::string assays;
    for (int n = 1; n <= 2; n++)
        assays += "<GROUP ID=\"" + assay + "\" TYPE=\"Assay\"><GROUP ID=\"R" + std::to_string(n) +
                  "\" TYPE=\"Results\"><GROUP><PARAM ID=\"Position\" TYPE=\"Long\">" +
                  std::to_string(n) +
                  "</PARAM><PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">C:\\img\\s" +
                  std::to_string(n) + ".jpg</PARAM></GROUP></GROUP></GROUP>";
    return "<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\" TYPE=\"LayoutSet\">"
           "<GROUP ID=\"SessionInfo\"><PARAM ID=\"Execution\" TYPE=\"DateTime\">3/12/2017 "
           "14:05</PARAM></GROUP><GROUP ID=\"RZ-1\" TYPE=\"Instrument\"><GROUP ID=\"" +
           patient + "\" TYPE=\"Patient\">" + assays + "</GROUP></GROUP></GROUP>";
}

class StripLabels : public StripNative {
  protected:
    void TearDown() override {
        zo_razerir_reset();
        StripNative::TearDown();
    }
    // current: the job's assay n made the current strip.
    void current(const std::string& assay, const std::string& patient, int n) {
        const std::string path = install->file("RazeRir1.xml");
        write_file(path, job(assay, patient));
        ASSERT_EQ(xml_parseRazeRir(path.c_str()), 0);
        char image[RAZERIR_PATH_SIZE], name[RAZERIR_PATH_SIZE];
        int dots = 0;
        zo_razerir_imagepath("test", n, image, sizeof image, name, sizeof name, &dots);
    }
};

TEST_F(StripLabels, AStripsLabelsFollowOneAnotherInsideTheImage) {
    open_strip(folder() + "/base.tvx", "ANA-12");
    const int right = info->img_ptr->file_width;
    ASSERT_EQ(right, 1500);
    const std::string long_assay = "ANA profile of twelve antigens, extended";
    struct {
        std::string assay, patient;
        int zoom, reduction;
    } cases[] = {
        {"A-1", "P-1", 1, 1},
        {"ANA-12", "P-1", 1, 1},
        {long_assay, "P-0815-0001-Ruiz", 1, 1},
        {long_assay, "P-0815-0001-Ruiz-Garcia", -2, 2},
        {"A-1", "P-1", -2, 2},
    };
    for (auto& c : cases) {
        const std::string what = c.assay + " / " + c.patient + " at zoom " + std::to_string(c.zoom);
        current(c.assay, c.patient, 0);
        info->img_ptr->new_zoom = c.zoom;
        ASSERT_EQ(zo_elisa_spots_prepare("test", info, nullptr, nullptr), 0) << what;
        const std::vector<Drawn> row = drawn(info->img_ptr, c.reduction);
        ASSERT_EQ(row.size(), 2u) << what;
        EXPECT_EQ(row[0].x, 10) << what;
        EXPECT_EQ(row[0].y, row[1].y) << what;
        // each label as much of its text as fits, the assay's first
        const std::string assay = "Assay: " + c.assay, patient = "Patient: " + c.patient;
        EXPECT_EQ(assay.rfind(row[0].text, 0), 0u) << what << ": " << row[0].text;
        EXPECT_EQ(patient.rfind(row[1].text, 0), 0u) << what << ": " << row[1].text;
        EXPECT_GE(row[1].text.size(), std::string("Patient: P").size()) << what;
        expect_row(row, right, what);
        // a short assay leaves the patient at its usual place
        if (c.assay == "A-1" && c.reduction == 1) {
            EXPECT_EQ(row[1].x, 350) << what;
        }
    }
}

TEST_F(StripLabels, ACompositesDateStandsAtItsRightEdgeBesideTheRowsLabels) {
    open_strip(folder() + "/base.tvx", "ANA-12");
    info->img_ptr->new_zoom = 1;
    const int width = 1000; // a narrow strip: long names must give way
    const char* dates[] = {"3/12/2017 14:05", "2017-12-03T14:05:00.000+01:00",
                           "Sunday, 3 December 2017 14:05:00 CET", ""};
    const char* assays[] = {"ANA-12", "ANA profile of twelve antigens"};
    for (const char* assay : assays)
        for (const char* date : dates) {
            const std::string what = std::string(assay) + " on <" + date + ">";
            ASSERT_EQ(zo_elisa_compositeini(2), 1);
            for (int n = 0; n < 2; n++) {
                current(assay, "P-0815-0001-Ruiz", n);
                ZO_INFO strip{};
                IMG_INFO head{};
                BLOT_HDR hdr{};
                BLOT_CELL cells[3]{};
                head.original_height = 80;
                head.original_width = width;
                hdr.num_rows = 1;
                hdr.num_cols = 3;
                strip.img_info = &head;
                strip.blot_hdr = &hdr;
                strip.blot_grid = cells;
                zo_elisa_compositeadd(&strip, n);
            }
            ndcore_strlcpy(g_cXMLDateTime, date, sizeof g_cXMLDateTime);
            CM_OBJ* const own = info->img_ptr->cm_obj_list_head;
            zo_elisa_compositefini("test", info, zo_elisa_composite_info(),
                                   zo_elisa_composite_state());
            // the labels are the composite's: the strip open keeps its own
            EXPECT_EQ(info->img_ptr->cm_obj_list_head, own) << what;
            IH_IMAGE* made = zo_elisa_composite_labels();
            ASSERT_NE(made, nullptr);
            // painted as the composite shows them, at the strip's zoom
            std::swap(info->img_ptr->cm_obj_list_head, made->cm_obj_list_head);
            const std::vector<Drawn> all = drawn(info->img_ptr, 1);
            std::swap(info->img_ptr->cm_obj_list_head, made->cm_obj_list_head);
            const size_t labels = date[0] ? 5 : 4;
            ASSERT_EQ(all.size(), labels) << what;
            for (int y : {all.front().y, all.back().y}) {
                std::vector<Drawn> row;
                for (const Drawn& d : all)
                    if (d.y == y) row.push_back(d);
                expect_row(row, width, what);
                EXPECT_EQ(row.front().x, 10) << what;
            }
            if (date[0]) {
                // the date against the right edge, as much of it as fits
                const Drawn& last = *std::find_if(all.begin(), all.end(), [](const Drawn& d) {
                    return d.text.rfind("Date: ", 0) == 0;
                });
                EXPECT_EQ(last.x + last.width, width - 10) << what;
                EXPECT_EQ(("Date: " + std::string(date)).rfind(last.text, 0), 0u) << what;
            }
        }
}

} // namespace
