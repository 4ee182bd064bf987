// The strip reports: the result XML of a composite against a document
// written by hand, read back by xmllint and Python, its escaping, an
// unmatched layout, a write failing half-way; the text table's lines, the
// composite row names of the comment text, and failures that leave
// nothing behind.

#include "assays/bl_coord.h"
#include "assays/info/zo_composite.h"
#include "assays/info/zo_dasreport.h"
#include "assays/zo_elisa.h"
#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "calibration/ih_luval.h"
#include "core/info/zo_init.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "imagefiles/io_head.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "tests/assays/strip_install.h"
#include "tests/assays/strip_state.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Text and attributes go in exactly as given, so a caller has to pass them already escaped, as job
// does with "Lab &amp; Co". A raw & or < here would make the job file malformed.
std::string param(const std::string& id, const std::string& type, const std::string& filter,
                  const std::string& text) {
    return "<PARAM ID=\"" + id + "\" TYPE=\"" + type + "\" FILTER=\"" + filter + "\">" + text +
           "</PARAM>";
}

// The assay's facts sit three groups deep: the layout, its Results group and an inner GROUP
// without an ID. The result document keeps that nesting but numbers the Results group, so R1 here
// comes out as 1 in kGolden.
std::string assay(const std::string& layout, int position, const std::string& path,
                  const std::string& remarks) {
    std::string p = "<PARAM ID=\"Position\" TYPE=\"Long\">" + std::to_string(position) +
                    "</PARAM>" + "<PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">" + path +
                    "</PARAM>";
    // Empty remarks leave the PARAM out of the job altogether. The result document still carries
    // an empty Remarks PARAM for such an assay, as P2 shows in kGolden.
    if (!remarks.empty()) p += "<PARAM ID=\"Remarks\" TYPE=\"String\">" + remarks + "</PARAM>";
    return "<GROUP ID=\"" + layout + "\" TYPE=\"Assay\"><GROUP ID=\"R1\" TYPE=\"Results\"><GROUP>" +
           p + "</GROUP></GROUP></GROUP>";
}

// kJob: one patient with a card and one without; no User in the session.
std::string job(const std::string& p1 = "P1", const std::string& remarks = "ok",
                const std::string& second_layout = "strip") {
    // The three arguments vary what the tests need: the first patient's ID, the first assay's
    // remarks and the second assay's layout. The first two land in the markup unescaped, so they
    // must already be valid XML. Name is typed String here but comes out as String[32], so the
    // report does not simply copy that type from the job.
    return "<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\">"
           "<GROUP ID=\"SessionInfo\" FILTER=\"sess\">" +
           param("ID", "String", "a", "S-17") +
           param("LastChangeDateTime", "DateTime", "b", "1/2/2017 10:00") +
           param("Execution", "DateTime", "c", "3/12/2017 14:05") +
           param("DoctorHeader", "String", "e", "Dr. X") +
           param("LaboratoryHeader", "String", "f", "Lab &amp; Co") +
           "</GROUP><GROUP ID=\"RZ-0042\" TYPE=\"Instrument\">"
           "<GROUP ID=\"" +
           p1 + "\" TYPE=\"Patient\"><PARAM ID=\"SourcePosition\" TYPE=\"String\">Rack 1</PARAM>" +
           "<GROUP ID=\"PatientCard\">" + param("Group", "String[32]", "g", "G") +
           param("Name", "String", "h", "Ana") + param("Surname", "String[32]", "i", "Ruiz") +
           param("BirthDate", "Date", "j", "1/2/1970") + param("Sex", "SexType", "k", "F") +
           param("Note", "String[50]", "l", "fasting") + "</GROUP>" +
           assay("strip", 3, "C:\\img\\s1.jpg", remarks) +
           "</GROUP><GROUP ID=\"P2\" TYPE=\"Patient\">" + assay(second_layout, 4, "s2.jpg", "") +
           "</GROUP></GROUP></GROUP>";
}

// A composite of two rows of three columns, as a run leaves it.
struct COMPOSITE {
    // The constructor points info at the members beside it, so a COMPOSITE must stay where it was
    // built. A copy's info would still refer to the header, lookup and cells of the original.
    ZO_INFO info{};
    IMG_INFO head{};
    BLOT_HDR hdr{};
    IMGINTINFO lookup{};
    // With dv below, this is a linear lookup from 0 to 1000 onto 0.0 to 1.0. A back_dv of 250
    // therefore prints as 0.250 in the text table.
    double od[2] = {0.0, 1.0};
    int32_t dv[2] = {0, 1000};
    // Cells lie row by row, two rows of three: indexes 0 to 2 belong to the first strip and 3 to 5
    // to the second.
    std::vector<BLOT_CELL> cells = std::vector<BLOT_CELL>(6);
    COMPOSITE() {
        // This width reappears as the StripLength of both assays in kGolden.
        head.width = 640;
        head.flags = IMG_COMPOSITE;
        hdr.num_rows = 2;
        hdr.num_cols = 3;
        hdr.f = BLOT_COMPOSITE;
        lookup.interp_type = 1;
        lookup.wedge_count = 2;
        lookup.wedge_values = od;
        lookup.dig_values = dv;
        info.img_info = &head;
        info.blot_hdr = &hdr;
        info.blot_grid = cells.data();
        info.img_int_info = &lookup;
        set(0, 100, 0.12345, 37, 2, 0, "PC");
        set(1, 150, 0.5, 20, 1, CELL_MISSING, "Ag1");
        set(2, 200, 0.125, 5, 1, 0, "NC");
        set(3, 300, 1.0, 0, 0, 0, "PC");
        // The second strip has only one blot, at index 3. Absent cells yield neither a Blot group
        // in the XML nor a line in the text table, unlike the missing cell 1, which is reported
        // with -1 values.
        cells[4].flags = cells[5].flags = CELL_ABSENT;
    }
    // Score and result are passed as plain numbers and packed into the flags. A result of 2 is
    // reported as Positive, 1 as Dudoso and 0 as Negative.
    void set(int i, int x, double ii, int score, int result, uint32_t flags, const char* name) {
        BLOT_CELL& c = cells[(size_t)i];
        c.uleft_x = c.lleft_x = x;
        // The box is 21 columns wide, so its middle is x + 10 in whole columns. A cell at 100
        // spans 100 to 121 and is reported with Axis 110.
        c.uright_x = c.lright_x = x + 21;
        c.uleft_y = c.uright_y = 30;
        c.lleft_y = c.lright_y = 60;
        c.ii = ii;
        c.back_dv = 250;
        // Nothing is masked before the shift, so a score or result too large for its field would
        // spill into neighbouring flag bits.
        c.flags =
            flags | ((uint32_t)score << CELL_SCORE_SHIFT) | ((uint32_t)result << CELL_RESULT_SHIFT);
        ndcore_strlcpy(c.name, name, sizeof c.name);
    }
};

// The fixture gives each test its own install folder with a run, an output folder and a three-blot
// layout. A test calls load first, then report, and then looks at the returned texts, at xml_name
// and at what is left in the folders.
class DasReport : public StripState {
  protected:
    void SetUp() override {
        StripState::SetUp();
        ASSERT_TRUE(install.ok());
        // Temporary files go to the install folder itself, so a test can list that folder before
        // and after a report to see whether a text report was left behind.
        io_set_temp_dir((install.path() + "/").c_str());
        fs::create_directories(root() + "/Runs/R1/Out");
        fs::create_directories(root() + "/Runs/R1/img");
        fs::create_directories(root() + "/xml");
        strip_layout_current("apddbcrl", tens(3), 100, {"PC", "Ag1", "NC"});
    }
    void TearDown() override {
        // The write failure and the job are process-wide state. They are cleared here, not only in
        // the tests, so that a test ending early on a failed assertion does not spoil the next
        // one.
        ndcore_fail_write_after(nullptr, -1);
        zo_razerir_reset();
        StripState::TearDown();
    }
    std::string root() const { return install.path(); }
    // load: the job text as the run's job, its XML going to root/xml
    void load(const std::string& text) {
        // The digits of this name carry over to the result: RazeRir0815.xml leads to zo0815.xml in
        // the XML folder.
        const std::string path = root() + "/Runs/R1/Out/RazeRir0815.xml";
        write_file(path, text);
        // A failed ASSERT returns only from load and not from the calling test, which would then
        // go on with no job set and fail again further down.
        ASSERT_EQ(xml_parseRazeRir(path.c_str()), 0);
        const std::string out = root() + "/xml/";
        ASSERT_EQ(zo_razerir_set_job(path.c_str(), out.c_str(), out.c_str(), out.c_str()), 0);
    }
    // report: zo_report_elisa; the two files' texts (empty when none)
    int report(COMPOSITE& c, int xml, int batch, std::string* text, std::string* doc) {
        // Both paths start as null, so a report that makes no file can be told from one that does.
        // The strings belong to the caller and are released with kx_free below.
        char *t = nullptr, *x = nullptr;
        const int rc = zo_report_elisa("strip.tvx", &t, &x, &c.info, xml, batch);
        if (text) *text = t ? read_file(t) : "";
        if (doc) *doc = x ? read_file(x) : "";
        // The text file is removed once read, while the XML file stays on disk because xmllint and
        // read_back open it later through xml_name.
        if (t) std::remove(t);
        xml_name = x ? x : "";
        if (!xml) {
            EXPECT_EQ(x, nullptr);
        }
        kx_free(t);
        kx_free(x);
        return rc;
    }
    // folder: the names in a folder
    std::vector<std::string> folder(const std::string& dir) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so they are sorted to let two
        // listings be compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }
    StripInstall install;
    // Path of the XML written by the last call of report, or empty when that call gave none.
    std::string xml_name;
};

const char* kGolden =
    "<?xml version=\"1.0\"?><GROUP ID=\"RazeRir\"><GROUP ID=\"SoftwareInfo\">"
    "<PARAM ID=\"Name\" TYPE=\"String\">Densoria</PARAM>"
    "<PARAM ID=\"Version\" TYPE=\"String\">3.4.1</PARAM></GROUP>"
    "<GROUP ID=\"SessionInfo\" FILTER=\"sess\">"
    "<PARAM ID=\"ID\" TYPE=\"String\" FILTER=\"a\">S-17</PARAM>"
    "<PARAM ID=\"\" TYPE=\"\" FILTER=\"\"/>"
    "<PARAM ID=\"LastChangeDateTime\" TYPE=\"DateTime\" FILTER=\"b\">1/2/2017 10:00</PARAM>"
    "<PARAM ID=\"Execution\" TYPE=\"DateTime\" FILTER=\"c\">3/12/2017 14:05</PARAM>"
    "<PARAM ID=\"\" TYPE=\"\" FILTER=\"\"/>"
    "<PARAM ID=\"DoctorHeader\" TYPE=\"String\" FILTER=\"e\">Dr. X</PARAM>"
    "<PARAM ID=\"LaboratoryHeader\" TYPE=\"String\" FILTER=\"f\">Lab &amp; Co</PARAM>"
    "</GROUP>"
    "<GROUP ID=\"RZ-0042\" TYPE=\"Instrument\">"
    "<GROUP ID=\"P1\" TYPE=\"Patient\">"
    "<PARAM ID=\"SourcePosition\" TYPE=\"String\">Rack 1</PARAM>"
    "<GROUP ID=\"PatientCard\">"
    "<PARAM ID=\"Group\" TYPE=\"String[32]\" FILTER=\"g\">G</PARAM>"
    "<PARAM ID=\"Name\" TYPE=\"String[32]\" FILTER=\"h\">Ana</PARAM>"
    "<PARAM ID=\"Surname\" TYPE=\"String[32]\" FILTER=\"i\">Ruiz</PARAM>"
    "<PARAM ID=\"BirthDate\" TYPE=\"Date\" FILTER=\"j\">1/2/1970</PARAM>"
    "<PARAM ID=\"Sex\" TYPE=\"SexType\" FILTER=\"k\">F</PARAM>"
    "<PARAM ID=\"Note\" TYPE=\"String[50]\" FILTER=\"l\">fasting</PARAM>"
    "</GROUP>"
    "<GROUP ID=\"strip\" TYPE=\"Assay\"><GROUP ID=\"1\" TYPE=\"Results\"><GROUP>"
    "<PARAM ID=\"Position\" TYPE=\"Long\">3</PARAM>"
    "<PARAM ID=\"StripLength\" TYPE=\"Long\">640</PARAM>"
    "<PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">C:\\img\\s1.jpg</PARAM>"
    "<PARAM ID=\"Remarks\" TYPE=\"String\">ok</PARAM>"
    "<GROUP ID=\"1\" TYPE=\"Blot\" STATE=\"Ok\">"
    "<PARAM ID=\"Axis\" TYPE=\"Long\">110</PARAM>"
    "<PARAM ID=\"Type\" TYPE=\"String\">Control</PARAM>"
    "<PARAM ID=\"Name\" TYPE=\"String\">PC</PARAM>"
    "<PARAM ID=\"Intensity\" TYPE=\"Long\">12</PARAM>"
    "<PARAM ID=\"Score\" TYPE=\"Long\">37</PARAM>"
    "<PARAM ID=\"Result\" TYPE=\"String\">Positive</PARAM></GROUP>"
    "<GROUP ID=\"2\" TYPE=\"Blot\" STATE=\"LayoutError\">"
    "<PARAM ID=\"Axis\" TYPE=\"Long\">-1</PARAM>"
    "<PARAM ID=\"Type\" TYPE=\"String\">Antigen</PARAM>"
    "<PARAM ID=\"Name\" TYPE=\"String\">Ag1</PARAM>"
    "<PARAM ID=\"Intensity\" TYPE=\"Long\">-1</PARAM>"
    "<PARAM ID=\"Score\" TYPE=\"Long\">0</PARAM>"
    "<PARAM ID=\"Result\" TYPE=\"String\">Negative</PARAM></GROUP>"
    "<GROUP ID=\"3\" TYPE=\"Blot\" STATE=\"Ok\">"
    "<PARAM ID=\"Axis\" TYPE=\"Long\">210</PARAM>"
    "<PARAM ID=\"Type\" TYPE=\"String\">Control</PARAM>"
    "<PARAM ID=\"Name\" TYPE=\"String\">NC</PARAM>"
    "<PARAM ID=\"Intensity\" TYPE=\"Long\">13</PARAM>"
    "<PARAM ID=\"Score\" TYPE=\"Long\">5</PARAM>"
    "<PARAM ID=\"Result\" TYPE=\"String\">Dudoso</PARAM></GROUP>"
    "</GROUP></GROUP></GROUP></GROUP>"
    "<GROUP ID=\"P2\" TYPE=\"Patient\"><GROUP ID=\"PatientCard\"> </GROUP>"
    "<GROUP ID=\"strip\" TYPE=\"Assay\"><GROUP ID=\"1\" TYPE=\"Results\"><GROUP>"
    "<PARAM ID=\"Position\" TYPE=\"Long\">4</PARAM>"
    "<PARAM ID=\"StripLength\" TYPE=\"Long\">640</PARAM>"
    "<PARAM ID=\"ImgBlotStripPath\" TYPE=\"String\">s2.jpg</PARAM>"
    "<PARAM ID=\"Remarks\" TYPE=\"String\"></PARAM>"
    "<GROUP ID=\"1\" TYPE=\"Blot\" STATE=\"Ok\">"
    "<PARAM ID=\"Axis\" TYPE=\"Long\">310</PARAM>"
    "<PARAM ID=\"Type\" TYPE=\"String\">Control</PARAM>"
    "<PARAM ID=\"Name\" TYPE=\"String\">PC</PARAM>"
    "<PARAM ID=\"Intensity\" TYPE=\"Long\">100</PARAM>"
    "<PARAM ID=\"Score\" TYPE=\"Long\">0</PARAM>"
    "<PARAM ID=\"Result\" TYPE=\"String\">Negative</PARAM></GROUP>"
    "</GROUP></GROUP></GROUP></GROUP>"
    "</GROUP></GROUP>";

// kReader: reads a result document back with xml.etree: per patient its
// ID and per assay its blots as "id:state:axis:type:name:intensity:score:result".
const char* kReader = R"(python3 -c '
import sys, xml.etree.ElementTree as E
r = E.parse(sys.argv[1]).getroot()
inst = [g for g in r if g.get("TYPE") == "Instrument"][0]
for p in inst:
    if p.tag != "GROUP" or p.get("TYPE") != "Patient": continue
    print("P", p.get("ID"))
    for a in p:
        if a.get("TYPE") != "Assay": continue
        inner = a[0][0]
        v = {q.get("ID"): q.text or "" for q in inner if q.tag == "PARAM"}
        print(" A", a.get("ID"), v["Remarks"])
        for b in inner:
            if b.tag != "GROUP": continue
            w = {q.get("ID"): q.text for q in b}
            print("  B", b.get("ID"), b.get("STATE"), w["Axis"], w["Type"], w["Name"], w["Intensity"], w["Score"], w["Result"])
' )";

std::string read_back(const std::string& path) {
    std::string out;
    // The script is passed to the shell inside single quotes, so its Python may use double quotes
    // only. It looks up Remarks and the blot values by key, so a document lacking one of them ends
    // in an exception and fails this check.
    EXPECT_EQ(run_command(std::string(kReader) + " '" + path + "'", &out), 0);
    return out;
}

// Gives the exit status, which is 0 for a well-formed document; --noout keeps xmllint from
// printing the document itself.
int xmllint(const std::string& path) {
    return run_command("xmllint --noout '" + path + "' 2>&1", nullptr);
}

} // namespace

TEST_F(DasReport, TheResultDocumentOfASmallRun) {
    load(job());
    COMPOSITE c;
    // Set beforehand so that the check further down can show the report clearing it.
    g_bMustSaveCompositeReport = 1;
    std::string doc;
    ASSERT_EQ(report(c, 1, 1, nullptr, &doc), 0);
    EXPECT_EQ(xml_name, root() + "/xml/zo0815.xml");
    EXPECT_EQ(doc, kGolden);
    EXPECT_EQ(g_bMustSaveCompositeReport, 0);
    // the missing cell lost its result and score in the grid itself
    EXPECT_EQ(c.cells[1].flags & (CELL_RESULT | CELL_SCORE), 0u);
    EXPECT_EQ(xmllint(xml_name), 0);
    EXPECT_EQ(read_back(xml_name), "P P1\n A strip ok\n"
                                   "  B 1 Ok 110 Control PC 12 37 Positive\n"
                                   "  B 2 LayoutError -1 Antigen Ag1 -1 0 Negative\n"
                                   "  B 3 Ok 210 Control NC 13 5 Dudoso\n"
                                   "P P2\n A strip \n"
                                   "  B 1 Ok 310 Control PC 100 0 Negative\n");
    // nothing but the document in the host's folder
    EXPECT_EQ(folder(root() + "/xml"), std::vector<std::string>{"zo0815.xml"});
}

TEST_F(DasReport, JobTextsAreEscapedAndReadBackWhole) {
    // The job mixes numeric references with named entities. In the result the numeric ones come
    // back as plain UTF-8 letters, &, < and > are escaped again, and the quotes in the remarks
    // stand unescaped, which element text allows.
    load(job("M&#252;ller &amp; &lt;S&#246;hne&gt;", "say &quot;hi&quot; &lt;b&gt;"));
    COMPOSITE c;
    std::string doc;
    ASSERT_EQ(report(c, 1, 1, nullptr, &doc), 0);
    EXPECT_NE(doc.find("<GROUP ID=\"Müller &amp; &lt;Söhne&gt;\" TYPE=\"Patient\">"),
              std::string::npos);
    EXPECT_NE(doc.find(">say \"hi\" &lt;b&gt;</PARAM>"), std::string::npos);
    EXPECT_EQ(xmllint(xml_name), 0);
    const std::string back = read_back(xml_name);
    // The first capital A in the output is the assay's mark, since the patient's name has none.
    // Cutting at the next line end leaves just the patient line and the assay line.
    EXPECT_EQ(back.substr(0, back.find('\n', back.find('A'))),
              "P Müller & <Söhne>\n A strip say \"hi\" <b>");
}

TEST_F(DasReport, AnAssayOfNoKnownLayoutIsLeftOutWhole) {
    // Only the second patient's assay names a layout that does not exist. The patient stays in the
    // document without an assay, and the first patient's blots are unaffected.
    load(job("P1", "ok", "gone"));
    COMPOSITE c;
    std::string doc;
    ASSERT_EQ(report(c, 1, 1, nullptr, &doc), 0);
    EXPECT_EQ(xmllint(xml_name), 0);
    EXPECT_EQ(read_back(xml_name), "P P1\n A strip ok\n"
                                   "  B 1 Ok 110 Control PC 12 37 Positive\n"
                                   "  B 2 LayoutError -1 Antigen Ag1 -1 0 Negative\n"
                                   "  B 3 Ok 210 Control NC 13 5 Dudoso\n"
                                   "P P2\n");
    // a run stopped after its first strip: the second assay has no blots
    load(job());
    COMPOSITE one;
    // With one row the grid has nothing for the second assay, yet its layout is known. The assay
    // is therefore written with its remarks and no Blot groups, in contrast to the unknown layout
    // above.
    one.hdr.num_rows = 1;
    ASSERT_EQ(report(one, 1, 1, nullptr, &doc), 0);
    const std::string back = read_back(xml_name);
    EXPECT_EQ(back.substr(back.find("P P2")), "P P2\n A strip \n");
}

TEST_F(DasReport, AWriteFailingHalfWayKeepsTheOlderDocument) {
    load(job());
    const std::string path = root() + "/xml/zo0815.xml";
    write_file(path, "<older/>");
    COMPOSITE c;
    const auto before = folder(install.path());
    // The limits run from a failure at the very start to one well into the document. Each has to
    // stay below the document's length, otherwise the write would succeed and the expected -1
    // would not come.
    for (long long n : {0LL, 100LL, 1500LL, 3000LL}) {
        ndcore_fail_write_after((root() + "/xml").c_str(), n);
        std::string doc;
        char *t = nullptr, *x = nullptr;
        EXPECT_EQ(zo_report_elisa("s", &t, &x, &c.info, 1, 1), -1) << n;
        EXPECT_EQ(t, nullptr);
        EXPECT_EQ(x, nullptr);
        // The older file must survive byte for byte, and the listing below shows that no partly
        // written file is left beside it.
        EXPECT_EQ(read_file(path), "<older/>") << n;
        EXPECT_EQ(folder(root() + "/xml"), std::vector<std::string>{"zo0815.xml"}) << n;
    }
    ndcore_fail_write_after(nullptr, -1);
    // the text report went too
    EXPECT_EQ(folder(install.path()), before);
    // With the failure switched off, the same composite gives the full document and replaces the
    // older one, so the failed attempts left no lasting mark on the grid or the job.
    std::string doc;
    ASSERT_EQ(report(c, 1, 1, nullptr, &doc), 0);
    EXPECT_EQ(doc, kGolden);
}

TEST_F(DasReport, TheTextTableOfAComposite) {
    load(job());
    COMPOSITE c;
    c.cells[2].ii = 0.05; // below column 0: no mark
    // Each IMAGE tag names one row, counted from 1. The second has a PAT: but no LAY:, and then
    // both names fall back to their defaults. Only the leading PAT: is cut off, hence "Patient:
    // P1" after the table's own label.
    const std::string comment = "IMAGE01\nLAY:Kit A\nPAT:Patient: P1\nIMAGE02\nPAT:no layout\n";
    // The string is only lent to the record, so it has to outlive the report call.
    c.info.img_comments = const_cast<char*>(comment.c_str());
    std::string text;
    // Without XML the rows come from the composite alone; the check in report makes sure that no
    // XML path is handed back.
    ASSERT_EQ(report(c, 0, 0, &text, nullptr), 0);
    // the head's date line changes; everything after it is fixed
    ASSERT_EQ(text.rfind("\nStrip Assay Results\nDAS Elisa Blot Report\nDate:            ", 0), 0u);
    // The body starts after the line end that follows Date:, which leaves the changing time out of
    // the comparison.
    const std::string body = text.substr(text.find('\n', text.find("Date:")) + 1);
    // Values have three decimals, so 0.12345 prints as 0.123. A normal row ends in two spaces and
    // a two-character mark, blank here, while the missing cell's row stops right after Neg.
    EXPECT_EQ(body, "\n"
                    "Assay:           Kit A\n"
                    "Patient:         Patient: P1\n"
                    "        Name            Vol    Back   Score  +/-\n"
                    "====================  ======  ======  =====  ===\n"
                    "PC                     0.123   0.250     37  Pos    \n"
                    "Ag1                       -1      -1      0  Neg\n"
                    "NC                     0.050   0.250      5  Dud    \n"
                    "\n"
                    "Assay:           Unknown Layout\n"
                    "Patient:         Unknown Patient\n"
                    "        Name            Vol    Back   Score  +/-\n"
                    "====================  ======  ======  =====  ===\n"
                    "PC                     1.000   0.250      0  Neg    \n");
    EXPECT_EQ(xml_name, "");
}

TEST_F(DasReport, TheMarkIsAlphaDiasOnly) {
    load(job());
    struct {
        const char* word;
        const char* mark;
    } cases[] = {{"apddbcrl", "**"}, {"apdadbcrl", "**"}, {"mkgdbrct", "  "}, {"imcdbrct", "  "}};
    for (auto& k : cases) {
        strip_layout_current(k.word, tens(3), 100, {"PC", "Ag1", "NC"});
        // A fresh composite for each kit, because a report changes flags in the grid it is given.
        COMPOSITE c;
        // Column 0 is the value the others are compared with. At 1.0 it lies under the 1.5 of the
        // next cell, so that cell earns the mark under an AlphaDia layout and stays blank under
        // the other two kits.
        c.set(0, 100, 1.0, 10, 0, 0, "A");
        c.set(1, 150, 1.5, 37, 2, 0, "B"); // the Part's cell: 1.5, OD 0.25, 37, Pos
        std::string text;
        ASSERT_EQ(report(c, 0, 0, &text, nullptr), 0);
        // The line ends on both sides pin the whole row, so a mark that is too long or shifted
        // fails as well.
        EXPECT_NE(text.find(std::string("\nB                      1.500   0.250     37  Pos  ") +
                            k.mark + "\n"),
                  std::string::npos)
            << k.word << text;
    }
}

// A run's composite of an AlphaDia and a Mikrogen strip, in both orders:
// each row is marked by the rule of its own strip's kit, whatever the kit
// of the run's last strip (the current layout when the report is written).
TEST_F(DasReport, EachCompositeRowIsMarkedByItsOwnKit) {
    test_app(); // the composite's labels are measured in their font
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    for (bool alphadia_first : {true, false}) {
        const char* kits[2] = {"apddbcrl", "mkgdbrct"};
        if (!alphadia_first) std::swap(kits[0], kits[1]);
        ASSERT_EQ(zo_elisa_compositeini(2), 1);
        ZO_INFO strip_info{};
        IMG_INFO strip_head{};
        strip_head.original_height = 80;
        strip_info.img_info = &strip_head;
        for (int n = 0; n < 2; n++) {
            // The layout has to be current before the strip is added, as this is where the row's
            // kit comes from. After the loop the second kit is still current, which would show if
            // the report used it for both rows.
            strip_layout_current(kits[n], tens(3), 100, {"PC", "Ag1", "NC"});
            COMPOSITE strip; // its first row as the strip's one-row grid
            strip.hdr.num_rows = 1;
            // Clears the composite flag the constructor set, so that the grid passes for a single
            // strip's.
            strip.hdr.f = 0;
            strip.set(0, 100, 1.0, 10, 0, 0, "A");
            strip.set(1, 150, 1.5, 37, 2, 0, "B"); // above column 0: AlphaDia marks it
            strip.set(2, 200, 0.5, 5, 0, 0, "C");
            strip_info.blot_hdr = &strip.hdr;
            strip_info.blot_grid = strip.cells.data();
            zo_elisa_compositeadd(&strip_info, n);
        }
        ZO_INFO* composite = zo_elisa_composite_info();
        ASSERT_NE(composite, nullptr);
        zo_elisa_compositefini("test", &strip_info, composite, zo_elisa_composite_state());
        COMPOSITE c; // its image header and lookup
        // This copies the record but not what it points to: the grid stays the composite's own,
        // while the image header and lookup are swapped for those of c. They bring the composite
        // flag and the linear table that turns 250 into 0.250.
        c.info = *composite;
        c.info.img_info = &c.head;
        c.info.img_int_info = &c.lookup;
        std::string text;
        ASSERT_EQ(report(c, 0, 0, &text, nullptr), 0);
        const std::string line = "\nB                      1.500   0.250     37  Pos  ";
        // If the first search finds nothing, npos + 1 wraps to 0 and the second finds nothing
        // either, so the one assertion below covers both rows.
        const size_t first = text.find(line), second = text.find(line, first + 1);
        ASSERT_NE(second, std::string::npos) << text;
        const std::string marks[2] = {text.substr(first + line.size(), 2),
                                      text.substr(second + line.size(), 2)};
        for (int n = 0; n < 2; n++)
            EXPECT_EQ(marks[n], std::string(kits[n]) == "apddbcrl" ? "**" : "  ")
                << "row " << n << " of kit " << kits[n];
    }
}

TEST_F(DasReport, NumbersKeepTheirPointUnderAGermanLocale) {
    load(job());
    COMPOSITE c;
    // Has to be set before setlocale, which looks there for the locale built with the tests.
    setenv("LOCPATH", TARVEX_BINARY_DIR "/locale", 1);
    // Copied into a string because a later setlocale may overwrite the text its pointer refers to.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "./test builds this locale";
    std::string text;
    const int rc = report(c, 0, 0, &text, nullptr);
    // The old locale is restored before rc is asserted, so a failing report cannot leave the
    // decimal comma to the tests that follow.
    std::setlocale(LC_NUMERIC, old.c_str());
    ASSERT_EQ(rc, 0);
    EXPECT_NE(text.find("0.123   0.250     37"), std::string::npos);
}

TEST_F(DasReport, CompositeRowNames) {
    char layout[DASREPORT_LABEL_SIZE], patient[DASREPORT_LABEL_SIZE];
    // The first letter takes two bytes in UTF-8, so the 63-byte cut leaves it and 61 x. The
    // patient below is 62 y and a two-byte letter, 64 bytes in all; cutting at 63 would split that
    // letter, so it is dropped whole.
    const std::string long_name = "Ä" + std::string(70, 'x');
    const std::string text = "IMAGE01\nLAY:first\nIMAGE10\nLAY:tenth\nPAT:P10\n"
                             "IMAGE11\nPAT:no lay\nIMAGE12x\nLAY:" +
                             long_name + "\nPAT:" + std::string(62, 'y') + "ö";
    struct {
        int row;
        const char* comment;
        std::string layout, patient;
    } cases[] = {
        {0, text.c_str(), "first", "P10"}, // the first PAT: after the tag
        {9, text.c_str(), "tenth", "P10"},
        {12, text.c_str(), "Unknown Layout", "Unknown Patient"}, // no IMAGE13
        {-1, text.c_str(), "Unknown Layout", "Unknown Patient"},
        {0, nullptr, "Unknown Layout", "Unknown Patient"},
        // cut to 63 bytes, never inside a character
        {11, text.c_str(), "Ä" + std::string(61, 'x'), std::string(62, 'y')},
    };
    for (auto& k : cases) {
        // The buffers are shared by all cases, so a call that failed to write one of them would
        // show the label of the case before.
        zo_report_layout_data(k.row, k.comment, layout, patient);
        EXPECT_EQ(layout, k.layout) << k.row;
        EXPECT_EQ(patient, k.patient) << k.row;
    }
    // bytes that are no UTF-8 are cut hard, never to nothing
    const std::string stray = "IMAGE01\nLAY:" + std::string(70, '\xb2');
    // Each of these bytes is a UTF-8 continuation byte, so stepping back to the start of a
    // character would run down to an empty label. The expected 63 bytes show that this does not
    // happen.
    zo_report_layout_data(0, stray.c_str(), layout, patient);
    EXPECT_EQ(std::string(layout), std::string(63, '\xb2'));
    // a tag without LAY: after it leaves both defaults
    zo_report_layout_data(10, "IMAGE11\nPAT:x\n", layout, patient);
    EXPECT_STREQ(layout, "Unknown Layout");
    EXPECT_STREQ(patient, "Unknown Patient");
}

TEST_F(DasReport, AnUnreadableStripLeavesNoFile) {
    load(job());
    COMPOSITE c;
    c.head.flags = 0; // a single strip: quantified again from its image
    c.hdr.num_rows = 1;
    const auto before = folder(install.path());
    char *t = nullptr, *x = nullptr;
    // The image does not exist, so quantifying fails. XML is asked for too, and the checks below
    // show that neither a path nor a file of either kind comes out of the failed call.
    EXPECT_EQ(zo_report_elisa((root() + "/none.tvx").c_str(), &t, &x, &c.info, 1, 0), -1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(folder(install.path()), before);
    EXPECT_EQ(folder(root() + "/xml"), std::vector<std::string>{});
}
