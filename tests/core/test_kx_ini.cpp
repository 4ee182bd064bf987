// The ini configuration on a fixture installation: the read-only file with
// CRLF line ends, comments, quotes and duplicates; the writeable and device
// files; the writer checked by an independent reader (Python configparser).

#include "core/io_temp.h"
#include "core/kx_ini.h"
#include "core/kx_valok.h"
#include "tests/core/installation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Got {
    int result, is_int, value;
    std::string text;
};

Got get(int code) {
    Got g{0, -9, -9, ""};
    char text[KX_INI_TEXT_SIZE] = "junk";
    g.result = kx_get_inientry(code, &g.is_int, &g.value, text);
    g.text = text;
    return g;
}

Got getdev(int code, int camera) {
    Got g{0, -9, -9, ""};
    char text[KX_INI_TEXT_SIZE] = "junk";
    g.result = kx_get_deventry(code, camera, &g.is_int, &g.value, text);
    g.text = text;
    return g;
}

} // namespace

TEST(Ini, RequiredEntriesAreReadAndCopied) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    // WriteDir without a trailing separator gets one; the section and key
    // names match without case, the duplicate and the comment are ignored
    EXPECT_STREQ(kx_writeable_path(), "writeable/");
    EXPECT_STREQ(g_szWriteablePath, "writeable/");
    EXPECT_STREQ(io_temp_dir(), "writeable/");
    Got w = get(INI_WRITEDIR);
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.text, "writeable/");
    EXPECT_EQ(get(INI_COMPANY).text, "Example Lab"); // trimmed, quotes dropped
    EXPECT_EQ(get(INI_SPLASH).text, "DejaVu Sans,400,300");
    EXPECT_EQ(get(INI_HELPDIR).text, "help/");
    EXPECT_EQ(get(INI_HOMEDIR).text, "home/");
    EXPECT_EQ(get(INI_USER).text, ""); // a table entry that is not required

    // a second set-up copies again rather than appending to the first value
    ASSERT_EQ(inst.setup(), 1);
    EXPECT_EQ(get(INI_WRITEDIR).text, "writeable/");
    EXPECT_EQ(get(INI_HELPDIR).text, "help/");
}

TEST(Ini, WriteDirCases) {
    Installation inst;
    struct Case {
        std::string write_dir;
        int ok;
        std::string folder;
    };
    // with its '/' and a 12-character name such as "zo_init1.prf", the
    // longest WriteDir that fits a 259-character path is 247 characters
    const std::string too_long(247, 'd'), longest(246, 'd');
    const Case cases[] = {
        {"writeable", 1, "writeable/"},
        {"writeable/", 1, "writeable/"},
        {"writeable\\", 1, "writeable/"}, // a Windows-style trailing separator
        {"w", 0, ""},                     // one character fails the start
        {"", 0, ""},                      // missing required entry
        {too_long, 0, ""},
        {longest, 1, longest + "/"},
        {std::string(255, 'd'), 0, ""}, // no room for its separator in 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("WriteDir <" + c.write_dir + ">");
        inst.set_write_dir(c.write_dir);
        EXPECT_EQ(inst.setup(), c.ok);
        EXPECT_EQ(std::string(g_szWriteablePath), c.folder);
        if (c.ok) {
            EXPECT_EQ(std::string(kx_writeable_path()), c.folder);
        }
    }
}

TEST(Ini, MissingReadOnlyFileOrRequiredEntryFails) {
    Installation inst;
    fs::remove(inst.file("tarvex7.ini"));
    EXPECT_EQ(inst.setup(), 0);
    write_file(inst.file("tarvex7.ini"), "[ZO34]\nCompany=Lab\nHelpDir=help\nHomeDir=home\n"
                                         "Splash=x\nWriteDir=w/\n"); // no Title
    EXPECT_EQ(inst.setup(), 0);
    write_file(inst.file("tarvex7.ini"), "[ZO35]\nCompany=Lab\nHelpDir=help\nHomeDir=home\n"
                                         "Splash=x\nTitle=t\nWriteDir=w/\n"); // other section
    EXPECT_EQ(inst.setup(), 0);
    write_file(inst.file("tarvex7.ini"), "[ZO34]\nCompany=Lab\nHelpDir=h\nHomeDir=home\n"
                                         "Splash=x\nTitle=t\nWriteDir=w/\n"); // HelpDir too short
    EXPECT_EQ(inst.setup(), 0);
}

TEST(Ini, WriteableEntries) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    struct Case {
        int code, result, is_int, value;
        const char* text;
    };
    const Case cases[] = {
        {INI_COLONYTHRESH, 0, 1, 2, ""},             // present but empty: the default
        {INI_ZEBRABLACK, 1, 1, 0, ""},               // a word: atoi gives 0
        {INI_ELISATOOOLD, 1, 1, 90, ""},             // blanks around '=' trimmed
        {INI_DEFAULTRESOLUTION, 0, 1, 85, ""},       // commented out: the default
        {INI_APPTITLE, 1, 0, 0, "  Quoted Title  "}, // the quotes keep the blanks
        {INI_PHOTOPRINTER, 0, 0, 0, "sheet"},        // only in another section
        {INI_LOCALE, 0, 0, 0, "US"},
        {INI_WRITEDIR, 1, 0, -1, "writeable/"}, // a table entry
        {70, -1, 0, 0, ""},                     // not assigned
        {82, -1, 0, 0, ""},
        {-1, -1, 0, 0, ""},
        {INI_CAMERA, -1, 0, 0, ""},   // device entry
        {INI_EZT_XRES, -1, 0, 0, ""}, // TWAIN entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        Got g = get(c.code);
        EXPECT_EQ(g.result, c.result);
        EXPECT_EQ(g.is_int, c.is_int);
        EXPECT_EQ(g.value, c.value);
        EXPECT_EQ(g.text, c.text);
    }
    // nothing is cached: a change to the file is seen at the next read
    write_file(inst.writeable() + "tarvexw.ini", "[ZO34]\nColonyThresh=7\n");
    EXPECT_EQ(get(INI_COLONYTHRESH).value, 7);
}

TEST(Ini, TableIsComplete) {
    int rows = 0;
    for (int code = -2; code < 90; code++) {
        const INI_ENTRY* e = kx_find_inientry(code);
        if (!e) continue;
        rows++;
        EXPECT_EQ(e->code, code);
        EXPECT_GT(std::string(e->key).size(), 0u);
    }
    EXPECT_EQ(rows, 81); // 0 to 81 without 70
    EXPECT_EQ(kx_find_inientry(70), nullptr);
    EXPECT_STREQ(kx_find_inientry(INI_GUILANGUAGE)->key, "GUILanguage");
    EXPECT_STREQ(kx_find_inientry(INI_ELISATEXTOUTFOLDER)->key, "ElisaTextOutFolder");
}

TEST(Ini, PutEntries) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    EXPECT_EQ(kx_put_inientry(INI_LOCALE, 0, "DE"), -1);        // not changeable
    EXPECT_EQ(kx_put_inientry(INI_EZT_XRES, 200, nullptr), -1); // TWAIN entry
    EXPECT_EQ(kx_put_inientry(70, 1, nullptr), -1);
    EXPECT_EQ(kx_put_inientry(INI_DEFAULTRESOLUTION, 120, nullptr), 1);
    Got g = get(INI_DEFAULTRESOLUTION);
    EXPECT_EQ(g.result, 1);
    EXPECT_EQ(g.value, 120);
    EXPECT_EQ(kx_put_inientry(INI_PHOTOPRINTER, 0, "roll"), 1);
    EXPECT_EQ(get(INI_PHOTOPRINTER).text, "roll");
    // a value that cannot be one profile line is refused, the file kept
    EXPECT_EQ(kx_put_inientry(INI_PHOTOPRINTER, 0, "two\nlines"), -1);
    EXPECT_EQ(get(INI_PHOTOPRINTER).text, "roll");

    // a write that fails is reported
    fs::remove_all(inst.writeable());
    EXPECT_EQ(kx_put_inientry(INI_DEFAULTRESOLUTION, 99, nullptr), -1);
}

TEST(Ini, PutBeforeSetupFails) {
    EXPECT_EQ(kx_put_inientry(INI_DEFAULTRESOLUTION, 99, nullptr), -1);
}

TEST(Ini, WrittenFileReadsBackWithConfigparser) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    const std::string ini = inst.writeable() + "tarvexw.ini";
    const std::string before = read_file(ini);
    ASSERT_EQ(kx_put_inientry(INI_DEFAULTRESOLUTION, 120, nullptr), 1);
    ASSERT_EQ(kx_put_inientry(INI_DEFAULTSCALING, -4, nullptr), 1);
    ASSERT_EQ(kx_put_inientry(INI_FRACTIONSREPORTTITLE, 0, "Lab 3; run 5 = 50% done"), 1);
    ASSERT_EQ(kx_put_inientry(INI_DEFAULTSCALING, -2, nullptr), 1); // replaced, not added

    // every line that was not written is kept as it was
    const std::string after = read_file(ini);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()), "DefaultResolution=120\nDefaultScaling=-2\n"
                                           "FractionsReportTitle=Lab 3; run 5 = 50% done\n");

    const std::string out = inst.file("values.txt");
    const std::string cmd =
        "/usr/bin/python3 -c \"import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1])\n"
        "s=c['ZO34']\n"
        "print(s['defaultresolution'],s['DefaultScaling'],s['FractionsReportTitle'],"
        "c['Printing']['PhotoPrinter'],sep='|')\" '" +
        ini + "' > '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read_file(out), "120|-2|Lab 3; run 5 = 50% done|roll\n");
}

TEST(Ini, PutCreatesFileAndSection) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    const std::string ini = inst.writeable() + "tarvexw.ini";
    fs::remove(ini);
    ASSERT_EQ(kx_put_inientry(INI_ZEBRABLACK, 140, nullptr), 1);
    EXPECT_EQ(read_file(ini), "[ZO34]\nZebraBlack=140\n");
    write_file(ini, "[Other]\r\nx=1");
    ASSERT_EQ(kx_put_inientry(INI_ZEBRABLACK, 141, nullptr), 1);
    EXPECT_EQ(read_file(ini), "[Other]\r\nx=1\r\n[ZO34]\r\nZebraBlack=141\r\n");
    // no temporary file is left beside it
    int files = 0;
    for (auto& e : fs::directory_iterator(inst.writeable()))
        files += e.path().filename().string().rfind("tarvexw.ini", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(Ini, DeviceEntries) {
    Installation inst;
    ASSERT_EQ(inst.setup(), 1);
    Got cam = getdev(INI_CAMERA, 1);
    EXPECT_EQ(cam.result, 1);
    EXPECT_EQ(cam.text, "CAM1");
    EXPECT_EQ(cam.value, 0);
    EXPECT_EQ(getdev(INI_SCANNER, 0).text, "SCAN9");
    // the key is the kept name, '_' and the entry's key
    Got show = getdev(INI_SHOWGUIPARAMS, 1);
    EXPECT_EQ(show.result, 1);
    EXPECT_EQ(show.text, "yes");
    EXPECT_EQ(getdev(INI_SHOWGUIPARAMS, 0).text, "no");
    Got depth = getdev(INI_BITDEPTH, 1);
    EXPECT_EQ(depth.result, 1);
    EXPECT_EQ(depth.is_int, 1);
    EXPECT_EQ(depth.value, 16);
    Got sdepth = getdev(INI_BITDEPTH, 0); // not there for the scanner: default
    EXPECT_EQ(sdepth.result, 0);
    EXPECT_EQ(sdepth.value, 8);
    EXPECT_EQ(getdev(INI_TESTIMAGE, 1).result, 0);
    EXPECT_EQ(getdev(INI_LOCALE, 1).result, -1); // not a device entry
    EXPECT_EQ(getdev(INI_EZT_NAME, 1).result, -1);
    EXPECT_EQ(getdev(70, 1).result, -1);
}

TEST(Ini, Valok) {
    struct Case {
        const char* text;
        int ok;
    };
    const Case cases[] = {
        {"12", 1}, {"  -3.5", 1}, {"\t7", 1},   {"1.", 1}, {".5", 1},  {"-.5", 1}, {"-5", 1},
        {"0", 1},  {"-.", 0},     {"1.2.3", 0}, {"5-", 0}, {"12 ", 0}, {"", 0},    {"   ", 0},
        {"-", 0},  {".", 0},      {"1e5", 0},   {"+1", 0}, {"--1", 0}, {"1,5", 0}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx_valok(c.text), c.ok) << (c.text ? c.text : "(null)");
}
