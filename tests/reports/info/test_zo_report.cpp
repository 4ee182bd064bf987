// The report headers: the text header's common block, comment pieces and
// the lines of each analysis mode with their guarded divisions; the XML
// header (escaped, well formed, data element only with rows); the image
// information report.

#include "reports/info/zo_report.h"

#include "../../support/test_util.h"
#include "calibration/std_list.h"
#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "reports/zo_rfmt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

// Writes each report header into a file in a temporary folder, reads it back and compares it with
// text written out by hand. SetUp puts the process-wide report format into its initial state,
// opens the resources and names the image. A test then points fields of info at its own locals,
// sets what it needs in the shared format and calls header or xml_header, which mask the date and
// time that change from run to run. Settings made in the shared format stay in force for the later
// calls of the same test, so the order of steps inside a test matters.
class Header : public ::testing::Test {
  protected:
    void SetUp() override {
        zo_rep_format_reset();
        ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat");
        io_set_temp_dir((dir.path() + "/").c_str());
        // The extension is there to be dropped: the expected headers show the image as "blot".
        std::snprintf(info->img_name, sizeof info->img_name, "blot.tvx");
    }
    // header: the text header of mode, date and time masked.
    std::string header(int title, int mode, long reported, long after) {
        std::string path = dir.file("h.txt");
        ND_FILE* f = FILE_New(path.c_str());
        EXPECT_EQ(FILE_TryOpen(f, ND_WRITE, ND_TEXT), 1);
        zo_display_header(f, title, mode, info.get(), reported, after);
        ndcore_file_free(f);
        std::string s = read_file(path);
        ndcore_file_delete(path.c_str());
        // The label and its padding are captured and put back, so the comparison still checks the
        // column where the value starts. The match stops at the newline and leaves the next line
        // alone.
        return std::regex_replace(s, std::regex("(Date: +|Time: +)[^\n]*"), "$1*");
    }
    std::string xml_header(int mode, long total, long after, long reported, int with_data) {
        std::string path = dir.file("h.xml");
        ND_FILE* f = FILE_New(path.c_str());
        EXPECT_EQ(FILE_TryOpen(f, ND_WRITE, ND_TEXT), 1);
        zo_xml_header(f, 12, mode, info.get(), total, after, reported, with_data);
        // The footer takes no file argument and writes to the format's XML file, so the file is
        // lent to the format for this one call. The pointer is cleared before the file is freed,
        // or the shared format would keep a dangling one.
        zo_rep_format()->s_pXmlFile = f;
        zo_xml_footer(reported, with_data);
        zo_rep_format()->s_pXmlFile = nullptr;
        ndcore_file_free(f);
        std::string s = read_file(path);
        // Needs xmllint on the path: a missing tool gives a nonzero status just as malformed XML
        // does. It reads the file itself, so it must run before the deletion below.
        int status = std::system(("xmllint --noout '" + path + "'").c_str());
        EXPECT_EQ(status, 0) << s;
        ndcore_file_delete(path.c_str());
        return std::regex_replace(s, std::regex(">[^<]*</(date|time)>"), ">*</$1>");
    }
    TempDir dir;
    // Value-initialised, so a test fills in only the fields its header reads. Those pointers refer
    // to the test's locals, which must outlive the header calls.
    std::unique_ptr<ZO_INFO> info = std::make_unique<ZO_INFO>();
};

// Stops before the comments line, because that line and the blank line after it depend on whether
// the image has a comment.
const char* const kCommon = "Tarvex Band Report\n"
                            "\n"
                            "Image:           blot\n"
                            "Date:            *\n"
                            "Time:            *\n";

TEST_F(Header, BandLinesWithoutLookupOrComment) {
    zo_rep_format()->s_iIntMethod = 4;
    zo_rep_format()->s_iExtrapMethod = 1;
    // The arguments are reported 5 and after 7, but the after-filters line is printed first. The
    // total of 0 comes from info, not from these arguments. With no lookup table the intensity
    // line reads Linear.
    EXPECT_EQ(header(12, 0, 5, 7), std::string(kCommon) + "Comments:        [none]\n"
                                                          "\n"
                                                          "Size Interp.:          Regression\n"
                                                          "Size Extrap.:          Last 2 markers\n"
                                                          "OD/Intensity Interp.:  Linear\n"
                                                          "Number of bands: 0\n"
                                                          "# of Bands after Filters: 7\n"
                                                          "# of Reported bands: 5\n"
                                                          "\n");
    IMGINTINFO lookup{};
    info->img_int_info = &lookup; // interp_type 0: transmittance
    std::string comment = "abc";
    info->img_comments = comment.data();
    // Counts of -1 leave out the two filter lines, while the total stays. A comment is followed by
    // a line of 17 blanks, the width of the label column, in place of the empty line after
    // "[none]".
    EXPECT_EQ(header(12, 0, -1, -1), std::string(kCommon) +
                                         "Comments:        abc\n"
                                         "                 \n"
                                         "Size Interp.:          Regression\n"
                                         "Size Extrap.:          Last 2 markers\n"
                                         "OD/Intensity Interp.:  Logarithmic\n"
                                         "Number of bands: 0\n"
                                         "\n");
}

TEST_F(Header, ModeLinesAndGuardedDivisions) {
    SPOT_REGION spot_region{};
    spot_region.num_spots = 9;
    info->spot_region_hdr = &spot_region;
    info->mw_int_method = 2;
    // Outside the known methods, so the name must come out as "Unknown".
    info->pi_int_method = 99;
    BLOT_HDR hdr{};
    // The indexes count from 0, so a zeroed header would name the first cell, row and column; -1
    // stands for no normalisation.
    hdr.sel_norm_idx = hdr.norm_row_idx = hdr.norm_col_idx = -1;
    info->blot_hdr = &hdr;
    // the value lines a cell shows, no more
    const char* blot_tail = "\n"
                            "Cell data is: Volume\n"
                            "              % of total Vol.\n"
                            "              Background\n"
                            "              Normalized Vol.\n";
    // Cell indexes run row by row. With 12 columns, 26 is row 26 / 12 = 2 and column 26 % 12 = 2,
    // shown as C 3; 13 gives row 1, shown as B, or column 1, shown as 2. With 0 columns neither
    // division is possible, so the line is left out. A null set keeps the header as reset.
    const struct {
        const char* what;
        int mode;
        void (*set)(BLOT_HDR&);
        std::string lines;
    } cases[] = {
        {"spots", 1, nullptr,
         "Mw Interpolation:  Robust\npI Interpolation:  Unknown\nNumber of spots:   9\n"
         "# of Spots after Filters: 4\n# of Reported spots: 3\n\n"},
        {"colonies without a region: areas 0", 2, nullptr,
         "Number of colonies: 0\n# of Colonies after Filters: 4\n# of Reported colonies: 3\n"
         "Area: 0.00   \n% Area: 0.00   \nAvg. Colony Size: 0.00   \n\n"},
        {"blots: a grid of 0 columns has no normalisation line", 3,
         [](BLOT_HDR& h) { h.num_cols = 0, h.sel_norm_idx = 5; },
         std::string("Interp:   N/A\nExtrap:   N/A\n") + blot_tail},
        {"blots: normalised to a cell", 3,
         [](BLOT_HDR& h) { h.num_cols = 12, h.sel_norm_idx = 26; },
         std::string("Interp:   N/A\nExtrap:   N/A\nNormalized to Cell C 3\n") + blot_tail},
        {"blots: normalised to a row", 3, [](BLOT_HDR& h) { h.num_cols = 12, h.norm_row_idx = 13; },
         std::string("Interp:   N/A\nExtrap:   N/A\nNormalized to Row B\n") + blot_tail},
        {"blots: normalised to a column", 3,
         [](BLOT_HDR& h) { h.num_cols = 12, h.norm_col_idx = 13; },
         std::string("Interp:   N/A\nExtrap:   N/A\nNormalized to Column 2\n") + blot_tail},
        {"image information: no mode lines", 4, nullptr, "\n"},
        {"no analysis", 9, nullptr, "\n"},
    };
    for (const auto& c : cases) {
        // Assigned in place because info holds the address of hdr. Without the reset, a row chosen
        // by one case would still be set in the next.
        hdr = BLOT_HDR{};
        hdr.sel_norm_idx = hdr.norm_row_idx = hdr.norm_col_idx = -1;
        if (c.set) c.set(hdr);
        // Reported 3 and after 4 go to every mode, yet only the spot and colony cases expect lines
        // for them.
        EXPECT_EQ(header(12, c.mode, 3, 4),
                  std::string(kCommon) + "Comments:        [none]\n\n" + c.lines)
            << c.what;
    }
    // a standards list names its curve only when it holds one (two
    // standards): a fresh list's method is none
    STDLIST list{};
    list.int_method = 3;
    list.extrap_method = 1;
    STDLIST* lists[1] = {&list};
    info->blot_cstdp = lists;
    hdr = BLOT_HDR{};
    hdr.sel_norm_idx = hdr.norm_row_idx = hdr.norm_col_idx = -1;
    // Both searches run for each count, so a header that names the curve too early fails as surely
    // as one that never names it.
    for (const int points : {0, 1, 2}) {
        list.num_points = points;
        const std::string h = header(12, 3, -1, -1);
        EXPECT_EQ(h.find("Interp:   N/A\nExtrap:   N/A\n") != std::string::npos, points < 2) << h;
        EXPECT_EQ(h.find("Interp:   Linear\n") != std::string::npos, points == 2) << h;
    }
    info->blot_cstdp = nullptr;
    // the colony average is the area of the colonies that passed over
    // their number, whatever the others' area
    zo_rep_format()->s_dColonyAreaSum = 20.0;
    // 12.0 over the 4 that passed gives 3.00; dividing the other sum, 20.0, would give 5.00.
    zo_rep_format()->s_dColonyPassedSum = 12.0;
    EXPECT_NE(header(12, 2, 3, 4).find("Avg. Colony Size: 3.00   \n"), std::string::npos);
    // With none passed there is no division, and the line ends straight after 0.00. The trailing
    // blanks tell the two ways apart: the colony case in the table divides 0 by 4 and expects
    // three blanks after the number.
    EXPECT_NE(header(12, 2, 3, 0).find("Avg. Colony Size: 0.00\n"), std::string::npos);
    // strip reports have the short blot header
    zo_rep_format()->s_bStripReport = 1;
    // Compared with the full blot header, the Interp and Extrap lines and the empty line before
    // the cell data are gone.
    EXPECT_EQ(header(12, 3, -1, -1), std::string(kCommon) + "Comments:        [none]\n\n"
                                                            "Cell data is: Volume\n"
                                                            "              % of total Vol.\n"
                                                            "              Background\n"
                                                            "              Normalized Vol.\n");
}

TEST_F(Header, XmlHeaderIsWellFormed) {
    std::snprintf(info->img_name, sizeof info->img_name, "a&b <c>.tvx");
    // The \x01 must vanish, since XML 1.0 does not allow that character even when escaped. The
    // newline splits the comment into two pieces, the first ending in a blank and the second
    // indented to the value column.
    std::string comment = "x < y & \x01z\nnext";
    info->img_comments = comment.data();
    // Total 6, after 5 and reported 4 all differ, so swapped arguments would show in the three
    // count elements.
    std::string with_rows = xml_header(0, 6, 5, 4, 1);
    EXPECT_EQ(with_rows, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<report>\n"
                         "  <header>\n"
                         "    <program type=\"string\">Tarvex Densoria</program>\n"
                         "    <application type=\"string\">1-D Analysis</application>\n"
                         "    <title type=\"string\">Band Report</title>\n"
                         "    <image type=\"string\">a&amp;b &lt;c&gt;</image>\n"
                         "    <date type=\"date\">*</date>\n"
                         "    <time type=\"time\">*</time>\n"
                         "    <comments type=\"string\">x &lt; y &amp; z \n"
                         "                 next\n"
                         "                     </comments>\n"
                         "    <totalBands type=\"integer\">6</totalBands>\n"
                         "    <afterfilteringBands type=\"integer\">5</afterfilteringBands>\n"
                         "    <reportedBands type=\"integer\">4</reportedBands>\n"
                         "    <numbersHave type=\"string\">decimal points</numbersHave>\n"
                         "  </header>\n"
                         "  <data>\n"
                         "  </data>\n"
                         "</report>\n");
    zo_set_report_format(0, 0, 1, 0);
    // Data is asked for but no row is reported, so the header must not open the data element and
    // the footer must not close it. If the two disagreed, the check in xml_header would fail.
    std::string none = xml_header(3, 0, 0, 0, 1);
    EXPECT_NE(none.find("<totalBlots type=\"integer\">0</totalBlots>"), std::string::npos);
    EXPECT_NE(none.find("<numbersHave type=\"string\">commas</numbersHave>\n  </header>\n"
                        "</report>\n"),
              std::string::npos)
        << none;
}

TEST_F(Header, ImageInformationReport) {
    IMG_INFO h{};
    h.width = h.height = 10;
    h.bytes = 1;
    info->img_info = &h;
    char* name = nullptr;
    // On success the report file and the name both belong to the caller, who deletes the file and
    // then frees the name.
    ASSERT_EQ(zo_rep_img_info(&name, info.get()), 0);
    ASSERT_NE(name, nullptr);
    std::string text = read_file(name);
    ndcore_file_delete(name);
    kx_free(name);
    // Searching backwards from position 0 can match only there, which makes this a test of how the
    // text starts.
    EXPECT_EQ(text.rfind("Tarvex Image Information\n\nImage:           blot\n", 0), 0u) << text;
    EXPECT_NE(text.find("Comments:        [none]\n\n\nImage width:         10 pixels,"),
              std::string::npos)
        << text;
    // The resolution was left at zero, so the dpi must be given as 0 rather than divided out.
    EXPECT_NE(text.find("X resolution:    0.000000 millimeters per pixel (0 dpi)\n"),
              std::string::npos);

    // This folder is never created, so the report file cannot be opened.
    io_set_temp_dir((dir.path() + "/missing/").c_str());
    // The old name is already freed; starting from null keeps the kx_free below from freeing it
    // twice.
    name = nullptr;
    EXPECT_EQ(zo_rep_img_info(&name, info.get()), -1);
    kx_free(name);
}

} // namespace
