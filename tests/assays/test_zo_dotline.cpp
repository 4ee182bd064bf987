// The layout database's text sources: Create ElisaDB on fixture files read
// back with the independent reader, the refusals with their texts and line
// numbers (the database file then byte-identical), the dot count text, and
// Add Aliases.

#include "assays/zo_dotline.h"
#include "assays/zo_elisadb_match.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndtest.h"
#include "tests/assays/strip_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reading order of a line: maker, algorithm word, number of controls and their names, two sizes,
// number of blots, blot locations. The text mixes what the reader must accept: blank and indented
// comment lines, commas with and without spaces, and a CRLF end. The Mikrogen line states 12 blots
// but gives six locations, so the build has to take a differing count.
const std::string kConfig = "; strip configurations\n"
                            "AlphaDia, apddbcrl, 2, PC, NC, 1000, 60, 14, 10, 80, 150, 220, 290, "
                            "360, 430, 500, 570, 640, 710, 780, 850, 920\n"
                            "\n"
                            "  # Mikrogen strips\n"
                            "Mikrogen,mkgdbrct,2,K1,K2,800,40,12,5,50,90,130,170,210\r\n";
// The first line is a header. The second number of the dots field must equal the number of labels
// after it: "1 of 12" goes with A to L, 1/3 with three labels. The words come in upper case and in
// quotes to show that neither hinders the match with the configurations.
const std::string kCsv = "Id,Algorithm,Part,Assay,Layout,Dots,Labels\n"
                         "1,APDDBCRL,PN1,ANA 12,ABCDEF,\"1 of 12\",A,B,C,D,E,F,G,H,I,J,K,L\n"
                         "2,\"mkgdbrct\",M1,\"Borrelia IgG\",MKG-B,1/3,p100,VlsE,p41\n";

// blots: the blot lists of a database file as the independent reader sees
// them, one layout a line
std::string blots(const std::string& db) {
    // Python's join puts a newline between layouts and print adds the last one. A layout without
    // aliases still ends in " | ", which is why the expected texts have a blank before their
    // newline.
    return shell("/usr/bin/python3 -c 'import sys; sys.path.insert(0, \"" TARVEX_SOURCE_DIR
                 "/tests/assays\"); import layoutdb; t = layoutdb.read(open(sys.argv[1], "
                 "\"rb\").read()); print(\"\\n\".join(l[\"layout\"] + \": \" + \",\".join(l["
                 "\"blots\"]) + \" | \" + \",\".join(l[\"aliases\"]) for l in t[\"layouts\"]))' " +
                 db);
}

// The layout database is state shared by the whole process, so each test starts from a reset one
// and from fresh copies of both sources in its own directory.
class Dotline : public ::testing::Test {
  protected:
    void SetUp() override {
        zo_ElisaDB_reset();
        zo_layout_choices_reset();
        write_file(cfg, kConfig);
        write_file(csv, kCsv);
        ndtest_clear_alerts();
    }
    // The members are destroyed after TearDown, so the reset runs while the directory still
    // exists.
    void TearDown() override { zo_ElisaDB_reset(); }
    // build: Create on the files; the alerts it showed
    std::vector<std::string> build(int expect) {
        // The answer has to be queued before the build, because the alert asks for it inside that
        // call. The pending check below then shows that the refusal really used it up.
        if (!expect) ndtest_answer_alert(MH_OK); // a refusal shows one alert
        ndtest_clear_alerts();
        EXPECT_EQ(zo_ElisaDB_build(cfg.c_str(), csv.c_str(), db.c_str()), expect);
        std::vector<std::string> shown;
        for (const NdShownAlert& a : ndtest_alerts())
            shown.push_back(a.text);
        EXPECT_EQ(ndtest_pending(), 0);
        return shown;
    }
    // Members are initialised in the order of their declaration, so dir has to stay ahead of the
    // three paths made from it.
    TempDir dir;
    const std::string cfg = dir.file("dotlineconfig.ini"), csv = dir.file("dotlineCSV.csv"),
                      db = dir.file("layoutDB.bdb");
};

TEST_F(Dotline, CreateJoinsTheControlsAndWritesTheDatabase) {
    EXPECT_TRUE(build(1).empty());
    // AlphaDia puts its first control before the labels and the second after them, 1 + 12 + 1 = 14
    // blots; Mikrogen puts both in front, 2 + 3 = 5.
    EXPECT_EQ(blots(db), "ABCDEF: PC,A,B,C,D,E,F,G,H,I,J,K,L,NC | \n"
                         "MKG-B: K1,K2,p100,VlsE,p41 | \n");
    // the database in use is the one written
    int n = 0;
    const ELISA_LAYOUT* l = zo_ElisaDB_layouts(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(l[0].iNumBlots, 14);
    // This compares addresses: a layout points into the configuration table. Index 1 also shows
    // that the blank line and the comment before Mikrogen took no entry.
    EXPECT_EQ(l[1].pLayConfig, &zo_ElisaDB_configs(nullptr)[1]);
    EXPECT_EQ(zo_ElisaDB_changed(), 0);
}

// Only a word repeated in the same spelling is a duplicate. The CSV's APDDBCRL is spelled exactly
// like the added third configuration, yet its layout gets the first one, so the search ignores
// case and stops at the first match.
TEST_F(Dotline, TheSameWordInAnotherCaseIsAcceptedAndTheFirstServes) {
    write_file(cfg, kConfig + "Other maker, APDDBCRL, 1, P, 500, 30, 3, 1, 2, 3\n");
    EXPECT_TRUE(build(1).empty());
    EXPECT_EQ(zo_ElisaDB_layouts(nullptr)[0].pLayConfig, &zo_ElisaDB_configs(nullptr)[0]);
}

// The bits of i choose which letters are capitals, e.g. i = 5 (bits 0 and 2) gives ApDdbcrl. Every
// word is thus a known one in a spelling of its own for up to 256 lines; equal spellings would be
// refused as duplicates before the number of configurations mattered.
std::string many_configs(int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        std::string word = "apddbcrl";
        for (int b = 0; b < 8; b++)
            if (i >> b & 1) word[b] = (char)std::toupper(word[b]);
        s += "M" + std::to_string(i) + ", " + word + ", 1, P, 100, 10, 1, 5\n";
    }
    return s;
}

// Every row must fail for its own reason alone, so the other source of the pair is kept valid.
TEST_F(Dotline, RefusalsShowTheirTextAndLeaveTheDatabaseAsItWas) {
    const std::string labels12 = ",A,B,C,D,E,F,G,H,I,J,K,L";
    std::string labels31;
    for (int i = 0; i < 31; i++)
        labels31 += ",b" + std::to_string(i);
    const std::string head = "Id,Algorithm,Part,Assay,Layout,Dots,Labels\n";
    // Line numbers in the alerts count the header, comments and blank lines. Adjacent commas act
    // as one: without its part number the row has "1 of 12" read as the layout and A as the dots,
    // which holds no number. In the last row the substr keeps b0 to b28, 29 labels that match
    // their count, and only the two controls make it 31.
    struct {
        const char* what;
        std::string config, csv, alert;
    } rows[] = {
        {"unknown word", "Maker, abcdefgh, 1, P, 1, 1, 1, 1\n", kCsv,
         "Unknown Algorithm <abcdefgh> in configuration <Maker>. Cannot continue"},
        {"repeated word", kConfig + "Again, mkgdbrct, 1, P, 1, 1, 1, 1\n", kCsv,
         "Duplicate Algorithm <mkgdbrct> in configuration <Again>. Cannot continue"},
        {"five controls", "M, imcdbrct, 5, a, b, c, d, e, 1, 1, 1, 1\n", kCsv,
         "Bad # of control blots <5> in configuration <M>. Cannot continue"},
        {"30 blots", "M, imcdbrct, 1, a, 100, 10, 30, 1\n", kCsv,
         "Bad # of blots <30> in configuration <M>. Cannot continue"},
        {"31 locations", "M, imcdbrct, 1, a, 100, 10, 3" + labels31 + "\n", kCsv,
         "Too many blot locations in configuration <M>. Cannot continue"},
        {"21 configurations", many_configs(21), kCsv,
         "Too many configurations in <" + cfg + ">. Cannot continue"},
        {"comments only", "; nothing\n#\n", kCsv,
         "There are no configurations in <" + cfg + ">. Cannot continue"},
        {"empty configuration", "", kCsv,
         "The configuration file <" + cfg + "> is empty. Cannot continue"},
        {"bad word, line 3", kConfig, head + "; note\n1,zzz,P,A,L,1 of 1,a\n",
         "Bad Algorithm on CSV file line 3"},
        {"empty part number shifts the fields", kConfig,
         head + "1,apddbcrl,,ANA,ABC,1 of 12" + labels12 + "\n",
         "Bad # of dots on CSV file line 2"},
        {"one number only", kConfig, head + "1,apddbcrl,P,A,L,12" + labels12 + "\n",
         "Bad # of dots on CSV file line 2"},
        {"a label missing", kConfig, head + "\n1,apddbcrl,P,A,L,1 of 12,A,B\n",
         "Missing or extra Blot label on CSV file line 3"},
        {"31 labels", kConfig, head + "1,apddbcrl,P,A,L,1 of 12" + labels31 + "\n",
         "Too many Blot labels on CSV file line 2"},
        {"header only", kConfig, head, "There are no layouts in <" + csv + ">. Cannot continue"},
        {"empty CSV", kConfig, "", "The CSV file <" + csv + "> is empty. Cannot continue"},
        {"no configuration of its word", kConfig, head + "1,imcdbrct,P,A,IMC-1,1 of 2,a,b\n",
         "Cannot match Algorithm for Layout <IMC-1>"},
        {"29 dots and two AlphaDia controls", kConfig,
         head + "1,apddbcrl,P,A,Big,1 of 29" + labels31.substr(0, labels31.find(",b29")) + "\n",
         "Too many blots with controls for Layout <Big>"},
    };
    // The file need not be a real database: a refused build has to leave even this text alone.
    write_file(db, "the old database");
    for (auto& r : rows) {
        write_file(cfg, r.config);
        write_file(csv, r.csv);
        EXPECT_EQ(build(0), std::vector<std::string>{r.alert}) << r.what;
        EXPECT_EQ(read_file(db), "the old database") << r.what;
    }
    // A missing file has a text different from that of an empty one, which a row above covers.
    std::filesystem::remove(cfg);
    EXPECT_EQ(build(0), std::vector<std::string>{"The Elisa configuration file <" + cfg +
                                                 "> does not exist. Cannot continue"});
}

// The count is the second run of digits, whatever stands between the runs; a third run is ignored
// and fewer than two give -1. Leading zeros stay decimal: "007-08" is 8.
TEST_F(Dotline, TheDotCountIsTheSecondNumber) {
    struct {
        const char* text;
        int dots;
    } rows[] = {{"1 of 12", 12}, {"1/3", 3}, {"x1y12z", 12}, {"12", -1},   {"", -1},
                {"none", -1},    {"1 ", -1}, {"1 2 3", 2},   {"007-08", 8}};
    for (auto& r : rows)
        EXPECT_EQ(elisa_dots(r.text), r.dots) << r.text;
}

TEST_F(Dotline, AliasesAreAddedToTheLayoutsTheyName) {
    ASSERT_EQ(build(1).size(), 0u);
    // Twenty aliases, m0 to m19, fill the layout, so the last line of the file finds no place
    // left.
    std::string full = "MKG-B";
    for (int i = 0; i < 20; i++)
        full += ",m" + std::to_string(i);
    write_file(dir.file("aliases.csv"), full +
                                            "\n"
                                            "abcdef, X1, ABCDEF, X1, , 123456789012345678901234\n"
                                            "; a comment\n"
                                            "Nowhere, Z\n"
                                            "x1, x1\n"
                                            "mkg-b, one more\n");
    ndtest_clear_alerts();
    // The result counts the lines that name a layout, not the aliases added: MKG-B, abcdef, x1 and
    // mkg-b make 4, though the last adds nothing. Nowhere and the comment do not count.
    EXPECT_EQ(dotline_alias_process(dir.file("aliases.csv").c_str()), 4);
    EXPECT_TRUE(ndtest_alerts().empty());
    const ELISA_LAYOUT* l = zo_ElisaDB_layouts(nullptr);
    // Of the six entries on the abcdef line only two are kept: the layout's own name, the repeated
    // X1 and the empty one are skipped. The x1 line adds the third.
    ASSERT_EQ(l[0].iNumAliases, 3);
    EXPECT_STREQ(l[0].cAliases[0], "X1");
    EXPECT_STREQ(l[0].cAliases[1], "12345678901234567890"); // 20 characters
    EXPECT_STREQ(l[0].cAliases[2], "x1"); // matched by alias, added in another case
    EXPECT_EQ(l[1].iNumAliases, 20);      // full: "one more" dropped
    EXPECT_STREQ(l[1].cAliases[19], "m19");
    EXPECT_EQ(zo_ElisaDB_changed(), 1);

    // The results tell the two refusals apart: 0 for a missing file, -1 for an empty one.
    struct {
        std::string file, alert;
        int result;
    } refused[] = {
        {dir.file("none.csv"),
         "The Alias CSV file <" + dir.file("none.csv") + "> does not exist. No aliases were added.",
         0},
        {dir.file("empty.csv"),
         "The Alias CSV file <" + dir.file("empty.csv") + "> is empty. No aliases were added.", -1},
    };
    write_file(dir.file("empty.csv"), "");
    for (auto& r : refused) {
        ndtest_answer_alert(MH_OK);
        ndtest_clear_alerts();
        EXPECT_EQ(dotline_alias_process(r.file.c_str()), r.result);
        ASSERT_EQ(ndtest_alerts().size(), 1u);
        EXPECT_EQ(ndtest_alerts()[0].text, r.alert);
    }
}

TEST_F(Dotline, AliasesThenAFailedCreateKeepTheOldLayoutsAndTheNewAliases) {
    ASSERT_EQ(build(1).size(), 0u);
    zo_ElisaDB_init(db.c_str());
    write_file(dir.file("aliases.csv"), "ABCDEF, ana\n");
    ASSERT_EQ(dotline_alias_process(dir.file("aliases.csv").c_str()), 1);
    // Taken after the aliases were added, which so far exist only in memory. The comparison below
    // therefore also shows that the failed Create does not write them out.
    const std::string before = read_file(db);
    // The dots field "12" has a single number, so the build is refused at the CSV, after a valid
    // configuration file.
    write_file(csv, "header\n1,apddbcrl,P,A,L,12,a\n");
    EXPECT_EQ(build(0).size(), 1u);
    EXPECT_EQ(read_file(db), before);
    int n = 0;
    const ELISA_LAYOUT* l = zo_ElisaDB_layouts(&n);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(l[0].cAliases[0], "ana");
    // the shut-down writes them, and the next start reads them
    zo_ElisaDB_fini();
    EXPECT_EQ(blots(db), "ABCDEF: PC,A,B,C,D,E,F,G,H,I,J,K,L,NC | ana\n"
                         "MKG-B: K1,K2,p100,VlsE,p41 | \n");
    // The result is the number of layouts read back.
    EXPECT_EQ(zo_ElisaDB_init(db.c_str()), 2);
}

} // namespace
