// report_files.h - what the object report tests share: the pair a writer
// hands back read and deleted, the header's date and time masked, and a
// manifest entry for object_check.py.
#pragma once

#include "../../support/test_util.h"
#include "core/io_temp.h"
#include "core/kx_mem.h"
#include "platform/toolkit/ndcore.h"
#include "platform/toolkit/ndres.h"
#include "reports/zo_rfmt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

// ObjectReportTest: a fresh format state, the temporary folder of its own
// and the resource file; every report file must be gone at the end.
class ObjectReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zo_rep_format_reset();
        io_set_temp_dir((dir.path() + "/").c_str());
        ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat");
    }
    void TearDown() override {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            ADD_FAILURE() << "left behind: " << e.path();
    }
    TempDir dir;
};

struct Files {
    int rc = 0;
    std::string text, xml;
    bool made = false; // a text name came back
};

// take: reads the two files of a report and deletes them.
inline Files take(int rc, char* t, char* x) {
    Files out;
    out.rc = rc;
    out.made = t != nullptr;
    if (t) out.text = read_file(t);
    if (x) out.xml = read_file(x);
    if (t) ndcore_file_delete(t);
    if (x) ndcore_file_delete(x);
    kx_free(t);
    kx_free(x);
    return out;
}

// masked: the text with the date and time of the headers replaced.
inline std::string masked(const std::string& s) {
    std::string r = std::regex_replace(s, std::regex("(Date: +|Time: +)[^\n]*"), "$1*");
    return std::regex_replace(r, std::regex(">[^<]*</(date|time)>"), ">*</$1>");
}

// expect_golden: text with its date and time masked equals the golden
// file (TARVEX_WRITE_GOLDEN set: the file is written first).
inline void expect_golden(const std::string& text, const std::string& golden) {
    if (std::getenv("TARVEX_WRITE_GOLDEN"))
        write_file(TARVEX_SOURCE_DIR "/tests/reports/data/" + golden, masked(text));
    EXPECT_EQ(masked(text), read_file(TARVEX_TEST_DATA "/" + golden));
}

// CheckEntry: one export for object_check.py.
struct CheckEntry {
    std::string what, kind, csv, xml, fixture;
    int delim, comma, table, headings, selected, key, ascending, limit;
    long total, after, reported;
    int individual = 1, pi_decimals = 2, mw_decimals = 1;
};

inline std::string check_json(const CheckEntry& e) {
    const char* d = e.delim == 1 ? " " : e.delim == 2 ? "\\t" : e.delim == 3 ? "|" : ",";
    char rec[2048];
    std::snprintf(rec, sizeof rec,
                  "{\"what\": \"%s\", \"kind\": \"%s\", \"csv\": \"%s\", \"xml\": \"%s\", "
                  "\"fixture\": \"%s\", \"delim\": \"%s\", \"comma\": %d, \"table\": %d, "
                  "\"headings\": %d, \"selected\": %d, \"key\": %d, \"ascending\": %d, "
                  "\"limit\": %d, \"total\": %ld, \"after\": %ld, \"reported\": %ld, "
                  "\"individual\": %d, \"pi_decimals\": %d, \"mw_decimals\": %d}",
                  e.what.c_str(), e.kind.c_str(), e.csv.c_str(), e.xml.c_str(), e.fixture.c_str(),
                  d, e.comma, e.table, e.headings, e.selected, e.key, e.ascending, e.limit, e.total,
                  e.after, e.reported, e.individual, e.pi_decimals, e.mw_decimals);
    return rec;
}

// add_export: the export's two files written where the entry names them,
// and the entry appended to entries.
inline void add_export(std::string& entries, const CheckEntry& e, const Files& f) {
    write_file(e.csv, f.text);
    write_file(e.xml, f.xml);
    entries += (entries.empty() ? "" : ", ") + check_json(e);
}

// run_check: object_check.py over the entries (written as a manifest into
// folder); its output.
inline std::string run_check(const std::string& folder, const std::string& entries, int* status) {
    write_file(folder + "/manifest.json", "[" + entries + "]");
    std::string said;
    *status = run_command("cd '" + folder +
                              "' && /usr/bin/python3 '" TARVEX_SOURCE_DIR
                              "/tests/reports/info/object_check.py' manifest.json 2>&1",
                          &said);
    return said;
}
