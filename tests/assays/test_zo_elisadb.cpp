// The layout database: its file against an independent reader and writer
// (tests/assays/layoutdb.py), hostile files, the loading of the current
// layout, and a write that fails.

#include "assays/zo_elisadb.h"
#include "assays/zo_elisadb_match.h"
#include "core/kx_mem.h"
#include "core/mh_alert.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndtest.h"
#include "tests/assays/strip_install.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// Two configurations and three layouts: an AlphaDia kit of 12 blots on a
// configuration of 14 locations, a Mikrogen kit with 3 controls, and a
// layout whose word names no configuration. Texts over their fields (a
// 40-character part number, a 25-character blot name, "é" across the cut)
// come back cut.
const char* kTables = R"({"configs": [
 {"manufacturer": "AlphaDia", "algorithm": "apddbcrl", "controls": ["PC", "NC"],
  "strip_length": 1000, "spacing": 60,
  "locations": [10, 80, 150, 220, 290, 360, 430, 500, 570, 640, 710, 780, 850, 920]},
 {"manufacturer": "Mikrogen", "algorithm": "MKGDBRCT", "controls": ["K1", "K2", "K3"],
  "strip_length": 800, "spacing": 40, "locations": [5, 50, 90, 130, 170, 210]}],
 "layouts": [
 {"layout": "ABCDEF", "assay": "ANA 12", "algorithm": "APDDBCRL",
  "part_number": "PN-1234567890123456789012345678901234",
  "blots": ["PC", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "NC"],
  "aliases": ["abc", "ana-twelve"]},
 {"layout": "MKG-Borrelia", "assay": "Borrelia IgG", "algorithm": "mkgdbrct", "part_number": "M1",
  "blots": ["K1", "K2", "K3", "p100", "VlsE", "blot name of 25 chars ab"], "aliases": []},
 {"layout": "Orphan", "assay": "X", "algorithm": "imcdbrct", "part_number": "",
  "blots": ["a", "b"], "aliases": ["abcdefghijklmnopqrstuvwxyz0123é"]}]})";

std::vector<unsigned char> bytes(const std::string& path) {
    std::string s = read_file(path);
    return std::vector<unsigned char>(s.begin(), s.end());
}

class ElisaDB : public ::testing::Test {
  protected:
    void SetUp() override {
        zo_ElisaDB_reset();
        write_file(dir.file("tables.json"), kTables);
        shell(kLayoutDbPy + "write " + dir.file("tables.json") + " " + dir.file("a.bdb"));
    }
    void TearDown() override { zo_ElisaDB_reset(); }
    TempDir dir;
};

TEST_F(ElisaDB, RoundTripsAgainstTheIndependentReaderAndWriter) {
    ASSERT_EQ(zo_ElisaDB_read(dir.file("a.bdb").c_str()), 0);
    int nc = 0, nl = 0;
    LAY_CONFIG* c = zo_ElisaDB_configs(&nc);
    ELISA_LAYOUT* l = zo_ElisaDB_layouts(&nl);
    ASSERT_EQ(nc, 2);
    ASSERT_EQ(nl, 3);
    EXPECT_STREQ(c[1].cControls[2], "K3");
    EXPECT_EQ(c[0].iNumBlots, 14);
    EXPECT_EQ(c[0].iLocations[13], 920);
    EXPECT_STREQ(l[0].cPartNumber, "PN-123456789012345678901234567"); // 30 characters
    EXPECT_STREQ(l[1].cBlots[5], "blot name of 25 char");             // 20 characters
    EXPECT_STREQ(l[2].cAliases[0], "abcdefghijklmnopqrstuvwxyz0123"); // "é" not split
    // words match without regard to case; the orphan has no configuration
    EXPECT_EQ(l[0].pLayConfig, &c[0]);
    EXPECT_EQ(l[1].pLayConfig, &c[1]);
    EXPECT_EQ(l[2].pLayConfig, nullptr);

    // written back, the file is the independent writer's byte for byte
    ASSERT_EQ(zo_ElisaDB_write(dir.file("b.bdb").c_str()), 0);
    EXPECT_EQ(bytes(dir.file("b.bdb")), bytes(dir.file("a.bdb")));
    EXPECT_EQ(std::to_string(bytes(dir.file("b.bdb")).size()) + "\n",
              shell(kLayoutDbPy + "size " + dir.file("tables.json")));
    EXPECT_EQ(zo_ElisaDB_size(c, nc, l, nl), (long long)bytes(dir.file("b.bdb")).size());
    int status = -1;
    const std::string back = shell(kLayoutDbPy + "read " + dir.file("b.bdb"), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(back.find("\"MKGDBRCT\""), std::string::npos);
}

TEST_F(ElisaDB, AnEmptyFileHasNoLayoutsAndAMissingOneIsNoDatabase) {
    write_file(dir.file("empty.bdb"), "");
    EXPECT_EQ(zo_ElisaDB_init(dir.file("empty.bdb").c_str()), 0);
    EXPECT_EQ(zo_ElisaDB_init(dir.file("none.bdb").c_str()), 0);
    EXPECT_STREQ(zo_ElisaDB_path(), dir.file("none.bdb").c_str());
    EXPECT_EQ(zo_ElisaDB_init(dir.file("a.bdb").c_str()), 3);
    EXPECT_GT(zo_ElisaDB_read(dir.file("none.bdb").c_str()), 0); // the file error
}

// put32: the int32 at offset of data replaced by v
std::vector<unsigned char> put32(std::vector<unsigned char> data, size_t offset, int32_t v) {
    for (int i = 0; i < 4; i++)
        data[offset + i] = (unsigned char)((uint32_t)v >> (8 * i));
    return data;
}

TEST_F(ElisaDB, HostileFilesAreRefusedAndChangeNothing) {
    const std::vector<unsigned char> good = bytes(dir.file("a.bdb"));
    // offsets of the counts in the fixture
    const size_t nc = 4, controls0 = 8 + 62, locations0 = controls0 + 4 + 2 * 21 + 8;
    const size_t config1 = locations0 + 4 + 14 * 4;
    const size_t nl = config1 + 62 + 4 + 3 * 21 + 8 + 4 + 6 * 4;
    const size_t blots0 = nl + 4 + 124, aliases0 = blots0 + 4 + 12 * 21;
    ASSERT_EQ(zo_ElisaDB_read(dir.file("a.bdb").c_str()), 0);
    struct {
        const char* what;
        std::vector<unsigned char> data;
    } rows[] = {
        {"no configuration", put32(good, nc, 0)},
        {"21 configurations", put32(good, nc, 21)},
        {"a negative count", put32(good, nc, -1)},
        {"6 controls", put32(good, controls0, 6)},
        {"31 locations", put32(good, locations0, 31)},
        {"no layout", put32(good, nl, 0)},
        {"201 layouts", put32(good, nl, 201)},
        {"31 blot names", put32(good, blots0, 31)},
        {"21 aliases", put32(good, aliases0, 21)},
        {"aliases past the end", put32(good, aliases0, 20)},
        {"a huge count", put32(good, blots0, INT32_MAX)},
    };
    for (auto& r : rows) {
        write_file(dir.file("bad.bdb"), std::string(r.data.begin(), r.data.end()));
        EXPECT_EQ(zo_ElisaDB_read(dir.file("bad.bdb").c_str()), ELISADB_BAD_FILE) << r.what;
    }
    // every truncation but the empty file
    for (size_t n = 1; n < good.size(); n++) {
        int configs = -1, layouts = -1;
        std::vector<LAY_CONFIG> c(LAY_MAX_CONFIGS);
        std::vector<ELISA_LAYOUT> l(LAY_MAX_LAYOUTS);
        ASSERT_EQ(
            zo_ElisaDB_decode(good.data(), (long long)n, c.data(), &configs, l.data(), &layouts),
            ELISADB_BAD_FILE)
            << n;
        EXPECT_EQ(configs + layouts, 0);
    }
    int n = 0;
    zo_ElisaDB_layouts(&n);
    EXPECT_EQ(n, 3); // the tables read first are still there
    EXPECT_EQ(zo_ElisaDB_init(dir.file("bad.bdb").c_str()), -1);

    // a text field without its NUL is cut inside its field
    std::vector<unsigned char> full = good;
    std::memset(&full[8], 'x', 31);
    write_file(dir.file("nonul.bdb"), std::string(full.begin(), full.end()));
    ASSERT_EQ(zo_ElisaDB_read(dir.file("nonul.bdb").c_str()), 0);
    EXPECT_EQ(std::string(zo_ElisaDB_configs(nullptr)[0].cManufacturer), std::string(30, 'x'));
}

TEST_F(ElisaDB, LoadingTheCurrentLayout) {
    ASSERT_EQ(zo_ElisaDB_read(dir.file("a.bdb").c_str()), 0);
    // AlphaDia: 12 blots take locations 2..13 of 14; the first and last are controls
    ASSERT_EQ(zo_elisa_matchlayout("abcdef", 1), 0);
    const CURR_LAYOUT* cur = zo_elisa_current_layout();
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(zo_elisa_racktype(), ELISA_APD);
    EXPECT_STREQ(cur->cManufacturer, "AlphaDia");
    EXPECT_EQ(cur->iStripLength, 1000);
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(zo_elisa_blot_location(i), 150 + 70 * i) << i;
        EXPECT_STREQ(cur->blots[i].cType, i == 0 || i == 11 ? "Control" : "Antigen") << i;
    }
    char name[8];
    EXPECT_STREQ(zo_elisa_blot_name(1, name, sizeof name), "A");
    EXPECT_EQ(zo_elisa_blot_location(12), -1);
    EXPECT_STREQ(zo_elisa_blot_name(-1, name, sizeof name), "");
    // Mikrogen: its three controls come first
    ASSERT_EQ(zo_elisa_matchlayout("MKG-BORRELIA", 1), 1);
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(zo_elisa_current_layout()->blots[i].cType, i < 3 ? "Control" : "Antigen");
    char type[16], blot[32];
    zo_type_and_name(1, 2, type, sizeof type, blot, sizeof blot);
    EXPECT_STREQ(type, "Control");
    EXPECT_STREQ(blot, "K3");
    zo_type_and_name(2, 0, type, sizeof type, blot, sizeof blot);
    EXPECT_STREQ(type, "Unknown");

    // refused: a layout without its configuration, and an AlphaDia layout
    // longer than its configuration: no current layout at all
    struct {
        int layout;
        int locations;
    } refused[] = {{2, 14}, {0, 11}};
    for (auto& r : refused) {
        zo_ElisaDB_configs(nullptr)[0].iNumBlots = r.locations;
        EXPECT_EQ(dotline_loadcurrent(&zo_ElisaDB_layouts(nullptr)[r.layout]), -1);
        EXPECT_EQ(zo_elisa_current_layout(), nullptr);
        EXPECT_EQ(zo_elisa_racktype(), 0);
        EXPECT_EQ(zo_elisa_blot_location(0), -1);
        EXPECT_STREQ(zo_elisa_blot_name(0, name, sizeof name), "");
    }
    EXPECT_EQ(zo_elisa_matchlayout("ABCDEF", 1), -1);
    EXPECT_EQ(zo_elisa_matchlayout("ABCDEF", 0), 0); // still known without loading
}

TEST_F(ElisaDB, AFailedWriteLeavesTheOldFileAsItWas) {
    ASSERT_EQ(zo_ElisaDB_read(dir.file("a.bdb").c_str()), 0);
    zo_ElisaDB_layouts(nullptr)[0].iNumAliases = 3; // something to write
    const std::vector<unsigned char> old = bytes(dir.file("a.bdb"));
    auto leftovers = [&] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.path().filename().string().rfind("tvx", 0) == 0;
        return n;
    };
    // no memory for the block (the memory alert answered)
    ndtest_answer_alert(MH_OK);
    ndcore_fail_alloc_after(0);
    EXPECT_EQ(zo_ElisaDB_write(dir.file("a.bdb").c_str()), ELISADB_NO_MEMORY);
    ndcore_fail_alloc_after(-1);
    // a full disk: writes stop after 100 bytes
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_EQ(zo_ElisaDB_write(dir.file("a.bdb").c_str()), ELISADB_SHORT_WRITE);
    setrlimit(RLIMIT_FSIZE, &saved);
    // the name is taken by a folder: no rename
    std::filesystem::create_directories(dir.file("taken.bdb/x"));
    EXPECT_EQ(zo_ElisaDB_write(dir.file("taken.bdb").c_str()), ELISADB_NO_FILE_OBJECT);
    EXPECT_EQ(bytes(dir.file("a.bdb")), old);
    EXPECT_EQ(leftovers(), 0);
    // and the shut-down's write keeps its flag for a later try
    zo_ElisaDB_init(dir.file("taken.bdb").c_str());
    zo_ElisaDB_set_changed(1);
    zo_ElisaDB_fini();
    EXPECT_EQ(zo_ElisaDB_changed(), 1);
}

TEST_F(ElisaDB, TheShutDownWritesOnlyAChangedDatabase) {
    const std::vector<unsigned char> original = bytes(dir.file("a.bdb"));
    ASSERT_EQ(zo_ElisaDB_init(dir.file("a.bdb").c_str()), 3);
    write_file(dir.file("a.bdb"), "untouched");
    zo_ElisaDB_fini();
    EXPECT_EQ(read_file(dir.file("a.bdb")), "untouched");
    zo_ElisaDB_set_changed(1);
    zo_ElisaDB_fini();
    EXPECT_EQ(bytes(dir.file("a.bdb")), original);
    EXPECT_EQ(zo_ElisaDB_changed(), 0);
}

} // namespace

// Matching a RazeRir name, the alternate-layout list and the strip labels.

#include "assays/zo_razerir.h"
#include "tests/assays/strip_tables.h"

namespace {

TEST(LayoutMatch, NamesAliasesOrderAndLines) {
    zo_ElisaDB_reset();
    zo_layout_choices_reset();
    strip_tables({strip_layout("First", "A1", "apddbcrl", 14, {"shared"}),
                  strip_layout("shared", "A2", "mkgdbrct", 11), // 8 antigens
                  strip_layout("abcdef", "Assay nine", "MKGDBRCT", 12),
                  strip_layout("Zeta", "Z", "apddbcrl", 14),
                  strip_layout("alpha", "Q", "apddbcrl", 14),
                  strip_layout("NoConfig", "N", "imcdbrct", 4),
                  strip_layout("TooLong", "T", "apddbcrl", 18)});
    // case is ignored; an earlier layout's alias wins over a later name
    EXPECT_EQ(zo_elisa_matchlayout("FIRST", 0), 0);
    EXPECT_EQ(zo_elisa_matchlayout("Shared", 1), 0);
    EXPECT_STREQ(zo_elisa_current_layout()->cLayout, "First");
    EXPECT_EQ(zo_elisa_matchlayout("none", 1), -1);
    EXPECT_EQ(zo_elisa_racktype(), 0);
    char cell[32];
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 3, nullptr, 0), "04");
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 11, nullptr, 0), "12");
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 3, "", 1), "");
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 3, nullptr, 1), "04");
    zo_elisa_matchlayout("zeta", 1);
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 3, nullptr, 0), "b3");
    EXPECT_STREQ(zo_elisa_cell_name(cell, sizeof cell, 14, nullptr, 0), "15");

    // the list: 8 antigens before 9 and 12; equal counts by name, case
    // ignored; layouts that cannot be loaded left out
    int n = 0;
    LAYOUT_CHOICE* const* list = zo_layout_choices(&n);
    std::vector<std::string> order;
    for (int i = 0; i < n; i++)
        order.push_back(list[i]->cLayout);
    EXPECT_EQ(order, (std::vector<std::string>{"shared", "abcdef", "alpha", "First", "Zeta"}));
    EXPECT_EQ(std::string(list[1]->cText),
              "     9   abcdef              " + std::string(19, ' ') + "Assay nine          ");
    struct {
        int antigens;
        const char* name;
        int gap;
    } lines[] = {
        {12, "First", 5},       {10, "abcdefg", 17},     {3, "abcdefgh", 15},
        {3, "abcdefghi", 13},   {3, "abcdefghij", 11},   {3, "abcdefghijk", 9},
        {3, "abcdefghijkl", 7}, {3, "abcdefghijklm", 5}, {3, "abcdefghijklmnopqrstuvw", 5}};
    for (auto& l : lines) {
        char out[300];
        zo_layout_choice_text(l.antigens, l.name, "As", out, sizeof out);
        std::string name = std::string(l.name).substr(0, 20);
        EXPECT_EQ(std::string(out), std::string(l.antigens >= 10 ? "   " : "     ") +
                                        std::to_string(l.antigens) + "   " + name +
                                        std::string(20 - name.size(), ' ') +
                                        std::string(l.gap, ' ') + "As" + std::string(18, ' '))
            << l.name;
    }

    // labels without a job: the current layout, or none
    char layout[64], patient[64];
    EXPECT_EQ(zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient), 14);
    EXPECT_STREQ(layout, "Zeta");
    EXPECT_STREQ(patient, "Unknown Patient");
    zo_elisa_unload_current();
    EXPECT_EQ(zo_elisa_layout_data(layout, sizeof layout, patient, sizeof patient), 0);
    EXPECT_STREQ(layout, "Unknown Layout");
    zo_ElisaDB_reset();
}

} // namespace
