// The splash window: shown in the face and size of ini Splash, centred,
// and not at all when the entry is empty.

#include "core/zo_logo.h"

#include "core/sl_code.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/core/installation.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// shown: the trace line of the splash, after zo_logo_show in the current
// installation ("" when none was shown).
std::string shown(const TempDir& trace) {
    SlogReset();
    write_file(trace.file("slgmtch.txt"), "0-7 zo_logo_show\n");
    SlogIni(trace.path().c_str());
    zo_logo_show();
    SlogReset();
    std::string log = read_file(trace.file("slglog.txt"));
    size_t at = log.find(" at ");
    if (at == std::string::npos) return "";
    size_t start = log.rfind('<', at);
    return log.substr(start, log.find('\n', at) - start);
}

std::string expected(const char* face, int w, int h) {
    ND_RECT s{};
    ndvgm_screen_rect(&s);
    char line[256];
    std::snprintf(line, sizeof line, "<%s> at %d,%d size %dx%d", face, s.x + (s.w - w) / 2,
                  s.y + (s.h - h) / 2, w, h);
    return line;
}

void open_resources() {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
}

} // namespace

TEST(Splash, EmptyEntryShowsNothing) {
    open_resources();
    TempDir trace;
    // without an installation the entry is empty
    EXPECT_EQ(shown(trace), "");
    EXPECT_NE(read_file(trace.file("slglog.txt")).find("no splash"), std::string::npos);
}

TEST(Splash, FaceAndSizeOfTheEntry) {
    open_resources();
    TempDir trace;
    Installation inst;
    inst.set_write_dir("writeable");
    ASSERT_EQ(inst.setup(), 1);
    // "DejaVu Sans,400,300": a face of two words, then the size
    EXPECT_EQ(shown(trace), expected("DejaVu Sans", 400, 300));
}

TEST(Splash, FaceAloneKeepsTheWindowsOwnSize) {
    open_resources();
    TempDir trace;
    Installation inst;
    write_file(inst.file("tarvex7.ini"), "[ZO34]\nCompany=Lab\nHelpDir=help\nHomeDir=home/\n"
                                         "Splash=DejaVu Serif 320\nTitle=Tarvex Test\n"
                                         "WriteDir=writeable\n");
    ASSERT_EQ(inst.setup(), 1);
    // the resource's window is 400 x 300
    EXPECT_EQ(shown(trace), expected("DejaVu Serif", 320, 300));
}
