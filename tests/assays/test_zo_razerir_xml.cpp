// RazeRir job files read into their records, against an independent
// reading of the same rules (tests/assays/razerir_oracle.py, on
// xml.dom.minidom with every white-space node kept): each job pretty-printed
// and on one line, with the limits, the cuts and the hostile parts.

#include "assays/zo_razerir.h"
#include "platform/toolkit/ndxml.h"
#include "tests/assays/strip_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// X: an element of a job file, written out with or without white space
// between elements.
struct X {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text; // written as it stands (entities allowed)
    std::vector<X> kids;
    // Each nesting level adds two spaces when pretty. A pretty text starts with a newline even at
    // depth 0, so an XML declaration has to go in front of it, as the external entity test does,
    // and nothing here writes one after it.
    std::string render(bool pretty, int depth = 0) const {
        std::string pad = pretty ? "\n" + std::string(2 * depth, ' ') : "";
        std::string s = pad + "<" + tag;
        // Attribute values go out unescaped like the text, so a caller passing a quote, an
        // ampersand or a less-than sign must write it as an entity.
        for (auto& [k, v] : attrs)
            s += " " + k + "=\"" + v + "\"";
        // An element with neither text nor children is always self-closing, which is how the empty
        // PARAM of the limits table is written.
        if (text.empty() && kids.empty()) return s + "/>";
        s += ">" + text;
        for (const X& k : kids)
            s += k.render(pretty, depth + 1);
        // The end tag gets its own line only after children. Padding a text leaf would put the
        // newline and spaces into its value, and the pretty and one-line jobs would then hold
        // different data.
        return s + (kids.empty() ? "" : pad) + "</" + tag + ">";
    }
};

// FILTER is built from the ID, so a filter text stored with the wrong parameter shows up in the
// printed records.
X param(const std::string& id, const std::string& text, const std::string& type = "String") {
    return {"PARAM", {{"ID", id}, {"TYPE", type}, {"FILTER", "f" + id}}, text, {}};
}
// An empty type or id leaves its attribute out altogether. PatientCard, SessionInfo and the root
// are groups without a TYPE.
X group(const std::string& type, const std::string& id, std::vector<X> kids) {
    std::vector<std::pair<std::string, std::string>> a;
    if (!type.empty()) a.push_back({"TYPE", type});
    if (!id.empty()) a.push_back({"ID", id});
    return {"GROUP", a, "", kids};
}
// The nesting is Assay, then Results, then a GROUP without attributes that holds the PARAMs. With
// results false the same parameters sit under a group of type Other, so only the missing Results
// tells the two apart.
X assay(const std::string& layout, int position, const std::string& path,
        const std::string& remarks = "", bool results = true) {
    // Position is always written, while an empty path or empty remarks drop their PARAM. A job
    // without Position therefore has to be built by hand, as in the second-job test.
    std::vector<X> p = {param("Position", std::to_string(position), "Long")};
    if (!path.empty()) p.push_back(param("ImgBlotStripPath", path));
    if (!remarks.empty()) p.push_back(param("Remarks", remarks));
    return group("Assay", layout,
                 {group(results ? "Results" : "Other", "R1", {X{"GROUP", {}, "", p}})});
}
// Source position, optional card and assays are written in that order as siblings within the
// Patient group.
X patient(const std::string& id, std::vector<X> assays, bool card = false) {
    std::vector<X> k = {param("SourcePosition", "Rack 1/" + id)};
    if (card)
        k.push_back(
            group("", "PatientCard",
                  {param("Group", "G", "String[32]"), param("Name", "Ana"),
                   param("Surname", "Ruiz", "String[32]"), param("BirthDate", "1/2/1970", "Date"),
                   param("Sex", "F", "SexType"), param("Note", "fasting", "String[50]")}));
    for (X& a : assays)
        k.push_back(a);
    return group("Patient", id, k);
}
// The session is the first child of the root and the Instrument group with the patients is the
// second. The second-job test relies on this order when it erases the first child.
X job(std::vector<X> patients, const std::string& root_id = "RazeRir") {
    X session =
        group("", "SessionInfo",
              {param("ID", "S-17"), param("User", "lab"),
               param("LastChangeDateTime", "3/12/2017 13:50", "DateTime"),
               param("Execution", "3/12/2017 14:05", "DateTime"), param("PhaseSelection", "all"),
               param("DoctorHeader", "Dr. X"), param("LaboratoryHeader", "Lab &amp; Co")});
    // group() sets only TYPE and ID, so the session's own filter is added afterwards; ours()
    // prints it on the session line.
    session.attrs.push_back({"FILTER", "sess"});
    return group("", root_id, {session, group("Instrument", "RZ-0042", patients)});
}

// ours: the records as the oracle prints them
std::string esc(const std::string& s) {
    // Line ends and tabs are escaped so that each record stays on one printed line and a newline
    // inside a value cannot pass for the start of another record. The backslash is doubled to keep
    // the escapes unambiguous.
    std::string o;
    for (char c : s)
        o += c == '\\'   ? "\\\\"
             : c == '\n' ? "\\n"
             : c == '\r' ? "\\r"
             : c == '\t' ? "\\t"
                         : std::string(1, c);
    return o;
}
// The records are read from shared state, so this must run straight after the parse it describes.
// After a failure only the code is printed, and whatever the records then hold is not compared.
std::string ours(int code) {
    if (code) return "code " + std::to_string(code) + "\n";
    std::string out = "code 0\n";
    char buf[128];
    zo_razerir_instrument_id(buf, sizeof buf);
    out += "instrument <" + esc(buf) + ">\ndate <" + esc(g_cXMLDateTime) + ">\n";
    const SESSION_INFO* s = zo_XML_session();
    out += "session <" + esc(s->cFilter) + ">\n";
    for (const RAZERIR_PARAM& p : s->params)
        out += "  param " + std::to_string(p.id) + " <" + esc(p.cFilter) + "> <" + esc(p.cContent) +
               ">\n";
    out += "patients " + std::to_string(zo_XML_patients()) + " assays " +
           std::to_string(zo_XML_assays()) + "\n";
    for (int i = 0; i < zo_XML_patients(); i++) {
        const PATIENT_CARD* p = zo_XML_patient(i);
        out += "patient <" + esc(p->cPatientID) + "> card " + std::to_string(p->bHavePatientCard) +
               " source <" + esc(p->cSourcePosition) + "> assays " + std::to_string(p->iNumAssays) +
               "\n";
        for (const RAZERIR_PARAM& c : p->card)
            out += "  card " + std::to_string(c.id) + " <" + esc(c.cFilter) + "> <" +
                   esc(c.cContent) + ">\n";
        for (int a = 0; a < p->iNumAssays; a++)
            out += "  assay <" + esc(p->assays[a].cID) + "> position " +
                   std::to_string(p->assays[a].iPosition) + " path <" +
                   esc(p->assays[a].cImgBlotStripPath) + "> remarks <" +
                   esc(p->assays[a].cRemarks) + ">\n";
    }
    // The assays are printed a second time through the job-wide index. This checks that the flat
    // table agrees with the per-patient lists in order and content.
    for (int n = 0; n < zo_XML_assays(); n++)
        out += "table <" + esc(zo_XML_assay(n)->cID) + "> <" +
               esc(zo_XML_assay(n)->cImgBlotStripPath) + ">\n";
    return out;
}

// The adjacent string literals join at compile time, and the trailing space separates the script
// from the job's path.
const std::string kOracle =
    "/usr/bin/python3 " TARVEX_SOURCE_DIR "/tests/assays/razerir_oracle.py ";

class RazeRirXml : public ::testing::Test {
  protected:
    // The records outlive a test, so each one starts from an empty state.
    void SetUp() override { zo_razerir_reset(); }
    // check: the job's text read by us and by the oracle; our code
    int check(const std::string& text, const std::string& what, bool well_formed = true) {
        const std::string path = dir.file("RazeRir0001.xml");
        write_file(path, text);
        const int code = xml_parseRazeRir(path.c_str());
        // This expectation is not fatal: the well-formedness check still runs after a mismatch and
        // the code is still returned.
        EXPECT_EQ(ours(code), shell(kOracle + path)) << what;
        // xmllint vouches for the test's own input. Without it, a mistake in the builders could
        // pass unnoticed as long as both readers refused the file in the same way. Callers pass
        // false for texts that are broken on purpose.
        if (well_formed) {
            int status = -1;
            shell("xmllint --noout --nonet " + path + " 2>&1", &status);
            EXPECT_EQ(status, 0) << what;
        }
        return code;
    }
    // twins: the job pretty-printed and on one line read alike
    int twins(const X& root, const std::string& what) {
        const int a = check(root.render(true), what + " (pretty)");
        const int b = check(root.render(false), what + " (one line)");
        // Only the codes are compared here; the records of each form were already held against the
        // oracle inside check(). The pretty form has white-space nodes between its elements, the
        // one-line form has none.
        EXPECT_EQ(a, b) << what;
        return a;
    }
    TempDir dir;
};

// IDs count from P0 and layouts from L0, but positions from 1. Every assay gets its own image
// path, for example p1_0.jpg for the first assay of the second patient, so a mixed-up record is
// visible.
std::vector<X> patients(int n, int assays_each) {
    std::vector<X> p;
    for (int i = 0; i < n; i++) {
        std::vector<X> a;
        for (int k = 0; k < assays_each; k++)
            a.push_back(
                assay("L" + std::to_string(k), k + 1,
                      "C:\\Host\\img\\p" + std::to_string(i) + "_" + std::to_string(k) + ".jpg"));
        p.push_back(patient("P" + std::to_string(i), a));
    }
    return p;
}

TEST_F(RazeRirXml, JobsAndTheirLimitsReadAsTheRulesSay) {
    // The limits are tried on both sides: 50 patients pass and 51 fail. Three patients with 17
    // assays each make 51, which shows that the assay limit is for the whole job. The é takes two
    // bytes in UTF-8, so the long texts have 24, 31 and 256 bytes, and a cut by bytes alone could
    // split it.
    struct {
        const char* what;
        X root;
        int code;
    } rows[] = {
        {"two patients, three assays",
         job({patient("P-1",
                      {assay("ANA 12", 1, "D:\\Runs\\R1\\img\\s1.jpg", "first"),
                       assay("Borrelia", 2, "D:\\Runs\\R1\\img\\s2.jpg")},
                      true),
              patient("P-2", {assay("unknown kit", 3, "s3.jpg", "a &amp; b &lt;c&gt;")})}),
         0},
        {"another root", job(patients(1, 1), "Other"), ELISA_NOT_RAZERIR},
        {"no strip image at all", job({patient("P", {assay("K", 1, "")})}), ELISA_NO_STRIPS},
        {"a patient without Results is not kept",
         job({patient("P-0", {assay("K", 1, "x.jpg", "", false)}),
              patient("P-1", {assay("K", 2, "y.jpg"), assay("K", 3, "")})}),
         0},
        {"50 patients", job(patients(50, 1)), 0},
        {"51 patients", job(patients(51, 1)), ELISA_TOO_MANY_PATIENTS},
        {"51 assays of one patient", job(patients(1, 51)), ELISA_TOO_MANY_ASSAYS},
        {"51 assays of three patients", job(patients(3, 17)), ELISA_TOO_MANY_ASSAYS},
        {"texts over their fields, cut between characters",
         job({patient(std::string(22, 'p') + "é", {assay(std::string(29, 'k') + "é", 1, "x.jpg",
                                                         std::string(254, 'r') + "é")})}),
         0},
        {"an empty PARAM and one holding a child element",
         job({patient(
             "P",
             {group(
                 "Assay", "K",
                 {group("Results", "",
                        {X{"GROUP",
                           {},
                           "",
                           {param("ImgBlotStripPath", "x.jpg"),
                            X{"PARAM", {{"ID", "Remarks"}}, "", {}},
                            X{"PARAM", {{"ID", "Position"}}, "", {X{"b", {}, "7", {}}}}}}})})})}),
         0},
    };
    // The code is also pinned by the table, so the oracle and the reader cannot both drift to
    // another answer unnoticed.
    for (auto& r : rows)
        EXPECT_EQ(twins(r.root, r.what), r.code) << r.what;
}

TEST_F(RazeRirXml, DamagedAndHostileFiles) {
    EXPECT_EQ(check("<GROUP ID=\"RazeRir\"><GROUP", "not XML", false), ELISA_XML_UNREADABLE);
    EXPECT_EQ(check("", "empty", false), ELISA_XML_UNREADABLE);
    // The root has the right tag and ID here, so the code tells of the missing children and not of
    // a foreign file.
    EXPECT_EQ(check("<GROUP ID=\"RazeRir\"/>", "a root without children"), ELISA_XML_NULL_NODE);
    // The ID is right and there is a child, which leaves the root's tag as the only reason to
    // refuse it.
    EXPECT_EQ(check("<PARAM ID=\"RazeRir\"><GROUP/></PARAM>", "a PARAM root"), ELISA_NOT_RAZERIR);
    // an external entity is neither fetched nor expanded
    write_file(dir.file("secret.txt"), "SECRET");
    // The document type has to stand between the declaration and the root. The reference to ext
    // reaches the file intact because render() does not escape text.
    const std::string hostile = "<?xml version=\"1.0\"?>\n<!DOCTYPE GROUP [<!ENTITY ext SYSTEM \"" +
                                dir.file("secret.txt") + "\">]>\n" +
                                job({patient("P", {assay("K", 1, "x.jpg", "&ext;")})}).render(true);
    EXPECT_EQ(check(hostile, "an external entity"), 0);
    // Fatal, because the next line reads through the pointer to the first assay.
    ASSERT_EQ(zo_XML_assays(), 1);
    EXPECT_STREQ(zo_XML_assay(0)->cRemarks, "");
    // the same bytes from memory walk alike
    ND_XMLDOC doc = ndxml_read_memory(hostile.data(), (long)hostile.size());
    EXPECT_EQ(xml_walkRazeRir(doc), 0);
    // The walk leaves the document to its caller, which frees it once the records are filled.
    ndxml_free(doc);
    // Without a document the walk still clears the records: the assay count goes from 1 to 0.
    EXPECT_EQ(xml_walkRazeRir(nullptr), ELISA_XML_UNREADABLE);
    EXPECT_EQ(zo_XML_assays(), 0);
}

TEST_F(RazeRirXml, ASecondJobLeavesNothingOfTheFirst) {
    // The first job fills what the second leaves out: position 4, remarks, a patient card and the
    // session with its dates.
    X first = job({patient("P-1", {assay("K", 4, "a.jpg", "first remarks")}, true)});
    // Built without assay(), which would write a Position.
    X second = job({patient(
        "P-9", {group("Assay", "K",
                      {group("Results", "",
                             {X{"GROUP", {}, "", {param("ImgBlotStripPath", "b.jpg")}}})})})});
    second.kids.erase(second.kids.begin()); // no session at all
    EXPECT_EQ(check(first.render(true), "first"), 0);
    // No reset runs between the two jobs, so the parse itself has to clear the old records.
    EXPECT_EQ(check(second.render(false), "second"), 0);
    const ELISA_ASSAY* a = zo_XML_assay(0);
    ASSERT_NE(a, nullptr);
    // A missing Position reads as 0; a 4 here would come from the first job.
    EXPECT_EQ(a->iPosition, 0);
    EXPECT_STREQ(a->cRemarks, "");
    EXPECT_EQ(zo_XML_patient(0)->bHavePatientCard, 0);
    EXPECT_STREQ(g_cXMLDateTime, "");
    EXPECT_STREQ(zo_XML_session()->params[0].cContent, "");
    // An index past the last assay gives a null pointer.
    EXPECT_EQ(zo_XML_assay(1), nullptr);
}

TEST_F(RazeRirXml, TheStandAloneJobAndThePatientQueries) {
    check(job(patients(2, 2)).render(false), "two by two");
    char name[8];
    EXPECT_EQ(zo_XML_patient_assays(1, name, sizeof name), 2);
    EXPECT_STREQ(name, "P1");
    // The buffer still holds P1 from the call before, so an index past the last patient must also
    // empty it.
    EXPECT_EQ(zo_XML_patient_assays(2, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    // The layout is matched without regard to case, in every patient. With two assays each, L1
    // sits at 1 and 3 of the job-wide table. Only cID changes; cAssay keeps the name from the
    // file.
    zo_razerir_rename_assays("l1", "Chosen");
    EXPECT_STREQ(zo_XML_assay(1)->cID, "Chosen");
    EXPECT_STREQ(zo_XML_assay(1)->cAssay, "L1");
    EXPECT_STREQ(zo_XML_assay(3)->cID, "Chosen");
    // a strip image opened meanwhile gets one unknown patient, twice over;
    // the job comes back whole
    for (int twice = 0; twice < 2; twice++) {
        zo_XML_single();
        EXPECT_EQ(zo_XML_patients(), 1);
        EXPECT_EQ(zo_XML_assays(), 1);
        EXPECT_STREQ(zo_XML_patient(0)->cPatientID, "Unknown Patient");
        EXPECT_EQ(zo_XML_assay(0)->iPosition, 1);
        EXPECT_STREQ(zo_XML_assay(0)->cID, "");
    }
    EXPECT_EQ(zo_XML_job_back(), 1);
    EXPECT_EQ(zo_XML_patients(), 2);
    EXPECT_EQ(zo_XML_assays(), 4);
    EXPECT_STREQ(zo_XML_patient(0)->cPatientID, "P0");
    EXPECT_STREQ(zo_XML_assay(0)->cAssay, "L0");
    // The back pointer has to lead to the patient record now in place.
    EXPECT_EQ(zo_XML_assay(0)->pPatient, zo_XML_patient(0));
    EXPECT_STREQ(zo_XML_assay(1)->cID, "Chosen");
    EXPECT_EQ(zo_XML_job_back(), 1); // nothing set aside: the job as it is
    EXPECT_EQ(zo_XML_patients(), 2);
    // without a job the unknown patient stays
    zo_razerir_reset();
    zo_XML_single();
    EXPECT_EQ(zo_XML_job_back(), 0);
    EXPECT_EQ(zo_XML_patients(), 1);
    EXPECT_STREQ(zo_XML_patient(0)->cPatientID, "Unknown Patient");
}

} // namespace
