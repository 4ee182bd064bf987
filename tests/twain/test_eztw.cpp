// The TWAIN wrapper against the scanner library's test device: each
// acquisition's bitmap, read by an independent reader, holds exactly the
// pixels scanimage (the oracle) gives for the same settings, with their
// size and pixels per metre, through both transfers. Each oracle is first
// shown to differ from its own flip (and, in colour, from its red-blue
// swap), so a bitmap upside down or in the wrong colour order cannot pass.
// Then the settings read back, a setting not taken named with its option
// and value, the source list, and the failures: each leaves no bitmap and
// a reason, and the next acquisition works.

#include "platform/twain/eztw.h"
#include "platform/twain/eztw_sane.h"
#include "tests/support/test_util.h"
#include "tests/twain/test_device.h"
#include "tests/twain/twain_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using OPTIONS = std::vector<std::pair<std::string, std::string>>;

// The device options of the current case, set right after every open
// (the device keeps its options between opens, so each open starts from
// the defaults of the test configuration).
OPTIONS s_device;
const OPTIONS kDefaults = {
    {"mode", "Color"},      {"three-pass", "no"},
    {"mode", "Gray"},       {"depth", "8"},
    {"hand-scanner", "no"}, {"ppl-loss", "0"},
    {"read-limit", "no"},   {"read-return-value", "Default"},
    {"resolution", "75"},   {"source", "Flatbed"},
    {"tl-x", "0"},          {"tl-y", "0"},
    {"br-x", "80"},         {"br-y", "100"},
};

SANE_Status open_and_set(SANE_String_Const name, SANE_Handle* h) {
    SANE_Status st = eztw_sane_library()->open(name, h);
    if (st != SANE_STATUS_GOOD) return st;
    for (const OPTIONS* list : std::initializer_list<const OPTIONS*>{&kDefaults, &s_device})
        for (const auto& [option, value] : *list)
            set_device_option(*h, option, value);
    return st;
}

// read_fails_after: the read that fails once this many bytes were read
long s_read_left = -1;
SANE_Status read_failing(SANE_Handle h, SANE_Byte* data, SANE_Int max, SANE_Int* got) {
    if (s_read_left >= 0 && max > s_read_left) max = (SANE_Int)s_read_left;
    if (s_read_left == 0) {
        *got = 0;
        return SANE_STATUS_IO_ERROR;
    }
    SANE_Status st = eztw_sane_library()->read(h, data, max, got);
    if (s_read_left > 0 && st == SANE_STATUS_GOOD) s_read_left -= *got;
    return st;
}

class Wrapper : public ::testing::Test {
  protected:
    void SetUp() override {
        calls = *eztw_sane_library();
        calls.open = open_and_set;
        calls.read = read_failing;
        eztw_sane_set_calls(&calls);
        s_device.clear();
        s_read_left = -1;
        ASSERT_TRUE(g_test_device_kept) << dlerror();
        ASSERT_TRUE(TWAIN_IsAvailable());
    }
    void TearDown() override {
        eztw_close_source();
        eztw_sane_set_calls(nullptr);
    }
    EZTW_SANE_CALLS calls;
};

// ---------------------------------------------------------------------------
// Acquisitions against the oracle

struct ORACLE_CASE {
    const char* name;
    OPTIONS device;   // device options after the open
    int bits;         // eztw_set_bit_depth
    double dpi;       // eztw_set_resolution (-1: the device's 75)
    bool layout;      // a scan area in inches
    const char* args; // scanimage's options (the scan area is added)
};

const ORACLE_CASE kOracle[] = {
    {"grey 8", {}, 8, -1, false, "--mode Gray --depth 8"},
    {"grey 16", {}, 16, -1, false, "--mode Gray --depth 16"},
    {"colour 24", {}, 24, -1, false, "--mode Color --depth 8"},
    {"colour 48", {}, 48, -1, false, "--mode Color --depth 16"},
    {"300 dpi in inches", {}, 8, 300, true, "--mode Gray --depth 8 --resolution 300"},
    {"three-pass",
     {{"mode", "Color"}, {"three-pass", "yes"}},
     24,
     -1,
     false,
     "--mode Color --depth 8 --three-pass=yes"},
    {"hand-scanner",
     {{"hand-scanner", "yes"}},
     8,
     -1,
     false,
     "--mode Gray --depth 8 --hand-scanner=yes"},
    {"ppl-loss 7", {{"ppl-loss", "7"}}, 8, -1, false, "--mode Gray --depth 8 --ppl-loss=7"},
    {"read-limit 1 byte",
     {{"read-limit", "yes"}, {"read-limit-size", "1"}},
     8,
     -1,
     false,
     "--mode Gray --depth 8"},
};

TEST_F(Wrapper, BitmapsHoldTheOraclesPixels) {
    for (const ORACLE_CASE& c : kOracle) {
        SCOPED_TRACE(c.name);
        s_device = c.device;
        ASSERT_TRUE(eztw_open_source("test:0"));
        ASSERT_TRUE(eztw_set_bit_depth(c.bits));
        EXPECT_EQ(eztw_get_bit_depth(), c.bits);
        EXPECT_EQ(eztw_get_pixel_type(), c.bits >= 24 ? TWPT_RGB : TWPT_GRAY);
        ASSERT_TRUE(eztw_set_resolution(c.dpi));
        std::string args = c.args;
        if (c.layout) {
            ASSERT_TRUE(eztw_set_image_layout(0.5, 0.25, 1.5, 1.25));
            // the device rounds to whole millimetres: compare with what is in force
            double l, t, r, b;
            eztw_get_image_layout(&l, &t, &r, &b);
            EXPECT_NEAR(l, 0.5, 0.5 / 25.4);
            EXPECT_NEAR(b, 1.25, 0.5 / 25.4);
            char area[128];
            std::snprintf(area, sizeof area, " -l %g -t %g -x %g -y %g", l * 25.4, t * 25.4,
                          (r - l) * 25.4, (b - t) * 25.4);
            args += area;
        }
        IMAGE oracle;
        ASSERT_TRUE(read_pnm(scanimage(args), &oracle)) << args;
        ASSERT_NE(oracle, flipped(oracle)) << "the oracle cannot tell the row order";
        if (oracle.channels == 3) {
            ASSERT_NE(oracle, swapped(oracle)) << "nor the colour order";
        }
        const double dpi = c.dpi > 0 ? c.dpi : 75;
        for (int native : {1, 0}) {
            SCOPED_TRACE(native ? "native" : "memory");
            WIN_HGLOBAL dib =
                native ? eztw_acquire_native(nullptr, 0) : TWAIN_AcquireMemory(nullptr);
            ASSERT_NE(dib, nullptr) << eztw_last_error();
            EXPECT_STREQ(eztw_last_error(), "");
            BITMAP got;
            ASSERT_TRUE(read_bitmap(dib, &got));
            EXPECT_EQ(got.bits, c.bits);
            EXPECT_EQ(got.palette, c.bits == 8 ? 256 : 0);
            EXPECT_LT(got.height, 0) << "rows top-down";
            EXPECT_EQ(got.x_ppm, std::lround(dpi / 0.0254));
            EXPECT_EQ(got.y_ppm, got.x_ppm);
            EXPECT_EQ(got.image.width, oracle.width);
            EXPECT_EQ(got.image.height, oracle.height);
            EXPECT_TRUE(got.image == oracle) << "pixels differ from the oracle";
            eztw_free_native(dib);
        }
    }
}

TEST_F(Wrapper, TheDefaultAreaAt75DpiAndAColourOnlyMask) {
    ASSERT_TRUE(eztw_open_source("test:1"));
    EXPECT_STREQ(eztw_source_open(), "test:1");
    // a grey source is refused where only colour is taken
    EXPECT_EQ(eztw_acquire_native(nullptr, 1u << TWPT_RGB), nullptr);
    EXPECT_NE(std::string(eztw_last_error()).find("test:1: "), std::string::npos);
    WIN_HGLOBAL dib = eztw_acquire_native(nullptr, 1u << TWPT_GRAY);
    ASSERT_NE(dib, nullptr);
    BITMAP got;
    ASSERT_TRUE(read_bitmap(dib, &got));
    EXPECT_EQ(got.width, 236);
    EXPECT_EQ(got.height, -295);
    eztw_free_native(dib);
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Wrapper, AFailedTransferKeepsItsReasonAndLeavesTheSourceUsable) {
    const EZTW_SANE_CALLS* lib = eztw_sane_library();
    struct {
        const char* value;
        SANE_Status status;
    } statuses[] = {{"SANE_STATUS_IO_ERROR", SANE_STATUS_IO_ERROR},
                    {"SANE_STATUS_JAMMED", SANE_STATUS_JAMMED},
                    {"SANE_STATUS_COVER_OPEN", SANE_STATUS_COVER_OPEN},
                    {"SANE_STATUS_NO_DOCS", SANE_STATUS_NO_DOCS}};
    for (const auto& s : statuses) {
        SCOPED_TRACE(s.value);
        s_device = {{"read-return-value", s.value}};
        ASSERT_TRUE(eztw_open_source("test:0"));
        EXPECT_EQ(eztw_acquire_native(nullptr, 0), nullptr);
        EXPECT_EQ(std::string(eztw_last_error()),
                  std::string("test:0: ") + lib->strstatus(s.status));
    }
    // a read that fails part way, at the start and in a line
    for (long after : {0L, 1000L, 35000L}) {
        SCOPED_TRACE(after);
        s_device.clear();
        s_read_left = after;
        ASSERT_TRUE(eztw_open_source("test:0"));
        EXPECT_EQ(TWAIN_AcquireMemory(nullptr), nullptr);
        EXPECT_EQ(std::string(eztw_last_error()),
                  std::string("test:0: ") + lib->strstatus(SANE_STATUS_IO_ERROR));
    }
    // the source opens and scans again
    s_read_left = -1;
    s_device.clear();
    ASSERT_TRUE(eztw_open_source("test:0"));
    WIN_HGLOBAL dib = TWAIN_AcquireMemory(nullptr);
    EXPECT_NE(dib, nullptr);
    EXPECT_STREQ(eztw_last_error(), "");
    eztw_free_native(dib);
    // a source that is not there
    EXPECT_FALSE(eztw_open_source("test:9"));
    EXPECT_EQ(eztw_source_open(), nullptr);
    EXPECT_EQ(std::string(eztw_last_error()).rfind("test:9: ", 0), 0u) << eztw_last_error();
    EXPECT_EQ(eztw_acquire_native(nullptr, 0), nullptr);
    EXPECT_NE(eztw_last_error()[0], 0);
}

int s_idle_calls = 0;

TEST_F(Wrapper, ASlowTransferLetsTheWindowsRepaint) {
    // three buffers of the default area, each 80 ms late
    s_device = {{"read-delay", "yes"}, {"read-delay-duration", "80000"}};
    eztw_set_idle_hook([] { s_idle_calls++; });
    ASSERT_TRUE(eztw_open_source("test:0"));
    WIN_HGLOBAL dib = TWAIN_AcquireMemory(nullptr);
    eztw_set_idle_hook(nullptr);
    ASSERT_NE(dib, nullptr);
    EXPECT_GE(s_idle_calls, 1);
    eztw_free_native(dib);
}

TEST_F(Wrapper, ACancelAtTheDeviceLeavesNoReason) {
    s_device = {{"read-return-value", "SANE_STATUS_CANCELLED"}};
    ASSERT_TRUE(eztw_open_source("test:0"));
    EXPECT_EQ(eztw_acquire_native(nullptr, 0), nullptr);
    EXPECT_STREQ(eztw_last_error(), "");
}

// ---------------------------------------------------------------------------
// Settings

const SANE_Option_Descriptor* descriptor(SANE_Handle h, SANE_Int i) {
    return eztw_sane_library()->get_option_descriptor(h, i);
}

// The option to refuse, by name ("" none).
std::string s_refuse;
SANE_Status control_refusing(SANE_Handle h, SANE_Int option, SANE_Action action, void* value,
                             SANE_Int* info) {
    const SANE_Option_Descriptor* d = descriptor(h, option);
    if (action == SANE_ACTION_SET_VALUE && d && d->name && s_refuse == d->name)
        return SANE_STATUS_INVAL;
    return eztw_sane_library()->control_option(h, option, action, value, info);
}

TEST_F(Wrapper, SettingsReadBackWhatIsInForce) {
    calls.control_option = control_refusing;
    ASSERT_TRUE(eztw_open_source("test:0"));
    EXPECT_EQ(eztw_get_pixel_type(), TWPT_GRAY);
    EXPECT_EQ(eztw_get_bit_depth(), 8);
    EXPECT_TRUE(eztw_set_bit_depth(24));
    EXPECT_EQ(eztw_get_pixel_type(), TWPT_RGB);
    EXPECT_TRUE(eztw_set_pixel_type(TWPT_GRAY));
    EXPECT_EQ(eztw_get_bit_depth(), 8);
    EXPECT_FALSE(eztw_set_bit_depth(12));
    EXPECT_TRUE(eztw_set_planar_chunky(0));
    EXPECT_FALSE(eztw_set_planar_chunky(1));
    EXPECT_EQ(eztw_get_planar_chunky(), 0);
    EXPECT_TRUE(eztw_set_pixel_flavor(0));
    EXPECT_FALSE(eztw_set_pixel_flavor(1));
    EXPECT_TRUE(eztw_set_units(0));
    EXPECT_FALSE(eztw_set_units(1));
    // the bed: 200 mm each way
    EXPECT_NEAR(eztw_get_cap_current(ICAP_PHYSICALWIDTH, 0), 200 / 25.4, 1e-9);
    EXPECT_NEAR(eztw_get_cap_current(ICAP_PHYSICALHEIGHT, 0), 200 / 25.4, 1e-9);
    // a flatbed and a feeder, no transparency unit
    EXPECT_TRUE(eztw_set_light_path(0));
    EXPECT_TRUE(eztw_cap_is(ICAP_LIGHTPATH, 0));
    EXPECT_FALSE(eztw_set_light_path(1));
    EXPECT_FALSE(eztw_set_cap_one_value(ICAP_LIGHTPATH, TWTY_UINT16, 1));
    // settings the device lacks: the default, or nothing set
    EXPECT_EQ(eztw_get_cap_current(ICAP_BRIGHTNESS, -7), -7);
    EXPECT_FALSE(eztw_set_brightness(10));
    EXPECT_EQ(eztw_get_cap_current(ICAP_LIGHTSOURCE, 3), 3);
    EXPECT_FALSE(eztw_set_cap_one_value(ICAP_LIGHTSOURCE, TWTY_UINT16, 1));
    // no exposure setting: the device keeps its own
    EXPECT_TRUE(eztw_set_cap_fix32(ICAP_EXPOSURETIME, 0.13));
    EXPECT_EQ(eztw_get_cap_current(ICAP_EXPOSURETIME, -1), -1);
    EXPECT_TRUE(eztw_set_cap_one_value(ICAP_LAMPSTATE, TWTY_BOOL, 1));
    EXPECT_FALSE(eztw_set_cap_one_value(ICAP_LAMPSTATE, TWTY_BOOL, 0));
    // a refused setting
    EXPECT_TRUE(eztw_set_resolution(150));
    s_refuse = "resolution";
    EXPECT_FALSE(eztw_set_resolution(300));
    EXPECT_TRUE(eztw_set_resolution(-1.0)) << "the source's own";
    s_refuse = "";
    // the scan area as opened comes back
    double l, t, r, b;
    ASSERT_TRUE(eztw_set_image_layout(1, 1, 2, 2));
    eztw_reset_image_layout();
    eztw_get_image_layout(&l, &t, &r, &b);
    EXPECT_EQ(std::vector<double>({l, t, r, b}),
              std::vector<double>({0, 0, 80 / 25.4, 100 / 25.4}));
}

// A setting answered as taken that changes nothing (the option named in
// s_refuse), and the option "source" shown under another name.
SANE_Status control_ignoring(SANE_Handle h, SANE_Int option, SANE_Action action, void* value,
                             SANE_Int* info) {
    const SANE_Option_Descriptor* d = descriptor(h, option);
    if (action == SANE_ACTION_SET_VALUE && d && d->name && s_refuse == d->name)
        return SANE_STATUS_GOOD;
    return eztw_sane_library()->control_option(h, option, action, value, info);
}
SANE_Option_Descriptor s_renamed;
const SANE_Option_Descriptor* descriptor_without_source(SANE_Handle h, SANE_Int i) {
    const SANE_Option_Descriptor* d = descriptor(h, i);
    if (!d || !d->name || std::string(d->name) != "source") return d;
    s_renamed = *d;
    s_renamed.name = "other-source";
    return &s_renamed;
}

TEST_F(Wrapper, ASettingNotTakenIsNamedWithItsOptionAndValue) {
    ASSERT_TRUE(eztw_open_source("test:0"));
    EXPECT_EQ(eztw_light_paths(), EZTW_REFLECTIVE) << "a flatbed and a feeder";
    EXPECT_TRUE(eztw_set_light_path(0));
    EXPECT_STREQ(eztw_refusal(), "") << "every setting taken";
    // only the first refusal is kept, until it is cleared
    EXPECT_FALSE(eztw_set_light_path(1));
    EXPECT_FALSE(eztw_set_brightness(10));
    EXPECT_STREQ(eztw_refusal(), "SANE option \"source\" = a transparency unit: the source "
                                 "offers only \"Flatbed\", \"Automatic Document Feeder\"");
    eztw_clear_refusal();
    EXPECT_FALSE(eztw_set_brightness(10));
    EXPECT_STREQ(eztw_refusal(), "SANE option \"brightness\" = 10: the source has no such option");
    calls.control_option = control_refusing;
    s_refuse = "resolution";
    eztw_clear_refusal();
    EXPECT_FALSE(eztw_set_resolution(300));
    EXPECT_STREQ(eztw_refusal(), "SANE option \"resolution\" = 300: refused (Invalid argument)");
    // answered as taken, but the device keeps what it had
    calls.control_option = control_ignoring;
    s_refuse = "depth";
    eztw_clear_refusal();
    EXPECT_FALSE(eztw_set_bit_depth(16));
    EXPECT_STREQ(eztw_refusal(), "SANE option \"depth\" = 16: the source keeps 8");
    s_refuse = "";
    // a device without a choice of light source has its one, reflective
    calls.get_option_descriptor = descriptor_without_source;
    ASSERT_TRUE(eztw_open_source("test:0"));
    EXPECT_STREQ(eztw_refusal(), "") << "a new source starts clean";
    EXPECT_EQ(eztw_light_paths(), EZTW_REFLECTIVE);
    EXPECT_TRUE(eztw_set_light_path(0));
    EXPECT_FALSE(eztw_set_light_path(1));
    eztw_close_source();
    EXPECT_EQ(eztw_light_paths(), 0) << "no source open";
}

// ---------------------------------------------------------------------------
// Sources

std::string s_long_name(300, 'n');
SANE_Device s_named[3];
const SANE_Device* s_list[4];
SANE_Status devices_with_a_long_name(const SANE_Device*** list, SANE_Bool) {
    s_named[0] = {"test:0", "v", "m", "t"};
    s_named[1] = {s_long_name.c_str(), "v", "m", "t"};
    s_named[2] = {"test:1", "v", "m", "t"};
    for (int i = 0; i < 3; i++)
        s_list[i] = &s_named[i];
    s_list[3] = nullptr;
    *list = s_list;
    return SANE_STATUS_GOOD;
}

std::vector<std::string> sources() {
    std::vector<std::string> names;
    char name[EZTW_NAME_SIZE];
    if (!eztw_get_source_list()) return {"no list"};
    while (eztw_get_next_source(name))
        names.push_back(name);
    return names;
}

std::vector<std::string> s_traced;

TEST_F(Wrapper, TheSourcesAreListedAndTooLongNamesLeftOut) {
    EXPECT_EQ(sources(), (std::vector<std::string>{"test:0", "test:1"}));
    calls.get_devices = devices_with_a_long_name;
    eztw_set_trace_hook([](const char* text) { s_traced.push_back(text); });
    EXPECT_EQ(sources(), (std::vector<std::string>{"test:0", "test:1"}));
    eztw_set_trace_hook(nullptr);
    ASSERT_EQ(s_traced.size(), 1u);
    EXPECT_NE(s_traced[0].find("300 bytes left out"), std::string::npos) << s_traced[0];
}

TEST(WrapperConfiguration, AnEmptyConfigurationListsNoSource) {
    TempDir dir;
    write_file(dir.file("dll.conf"), "");
    setenv("SANE_CONFIG_DIR", dir.path().c_str(), 1);
    ASSERT_TRUE(TWAIN_IsAvailable());
    ASSERT_TRUE(eztw_get_source_list());
    char name[EZTW_NAME_SIZE];
    EXPECT_FALSE(eztw_get_next_source(name));
}

// The library's session: started by the first question, ended only when
// the program asks (never by an exit handler, when the backends' own
// statics may already be gone), and only when it started.
int s_inits = 0, s_exits = 0;
SANE_Status s_init_status = SANE_STATUS_GOOD;
SANE_Status counted_init(SANE_Int* version, SANE_Auth_Callback) {
    s_inits++;
    if (version) *version = 0;
    return s_init_status;
}
void counted_exit() {
    s_exits++;
}

TEST(WrapperSession, TheLibraryEndsWhenAskedAndOnlyWhenItStarted) {
    EZTW_SANE_CALLS calls = *eztw_sane_library();
    calls.init = counted_init;
    calls.exit = counted_exit;
    eztw_sane_set_calls(&calls);
    EXPECT_EQ(eztw_shutdown(), 0); // never started: nothing to end
    EXPECT_EQ(s_exits, 0);
    ASSERT_TRUE(TWAIN_IsAvailable());
    ASSERT_TRUE(TWAIN_IsAvailable());
    EXPECT_EQ(s_inits, 1);
    EXPECT_EQ(eztw_shutdown(), 1);
    EXPECT_EQ(eztw_shutdown(), 0);
    EXPECT_EQ(s_exits, 1);
    // asked again, it starts afresh
    ASSERT_TRUE(TWAIN_IsAvailable());
    EXPECT_EQ(s_inits, 2);
    EXPECT_EQ(eztw_shutdown(), 1);
    // a library that failed to start is not ended
    s_init_status = SANE_STATUS_IO_ERROR;
    EXPECT_FALSE(TWAIN_IsAvailable());
    EXPECT_EQ(eztw_shutdown(), 0);
    EXPECT_EQ(s_exits, 2);
    eztw_sane_set_calls(nullptr);
}

void exit_at_process_end() {
    std::_Exit(3);
}

TEST(WrapperSession, TheProcessEndDoesNotEndTheLibrary) {
    EXPECT_EXIT(
        {
            static EZTW_SANE_CALLS calls = *eztw_sane_library();
            calls.init = counted_init;
            calls.exit = exit_at_process_end;
            eztw_sane_set_calls(&calls);
            if (!TWAIN_IsAvailable()) std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
