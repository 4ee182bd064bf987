// devices.ini: the trimmers, then fixture files (tests/acquisition/data)
// read as start-up reads them, with what every getter answers after; and
// the source a camera keeps.

#include "acquisition/p11_dev.h"
#include "acquisition/tvx_models.h"
#include "tests/acquisition/acq_util.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// One input with what each trimmer makes of it; the two work on separate copies, so neither sees
// the other's result.
struct TrimCase {
    const char* in;
    const char* spaces_out;
    const char* quotes_out;
};

// Inner blanks and quotes stay; only the ends go.
const TrimCase kTrims[] = {
    {"   A   ", "A", "   A   "},
    {"\"\"A\"\"", "\"\"A\"\"", "A"},
    {"\t\r\n x y \r\n", "x y", "\t\r\n x y \r\n"},
    {"\"a \"b\"\"", "\"a \"b\"\"", "a \"b"},
    {"", "", ""},
    {"   ", "", "   "},
    {"\"\"\"", "\"\"\"", ""},
};

// The trimmers change their argument, hence the copies; an input must fit 64 bytes with its
// terminator. p11TrimQuotes also returns the length left: ""A"" gives 1.
TEST(P11Dev, TrimsEndsInPlace) {
    for (const TrimCase& c : kTrims) {
        char a[64];
        std::strcpy(a, c.in);
        p11TrimWhiteSpace(a);
        EXPECT_STREQ(a, c.spaces_out) << "<" << c.in << ">";
        char b[64];
        std::strcpy(b, c.in);
        EXPECT_EQ(p11TrimQuotes(b), static_cast<long>(std::strlen(c.quotes_out)));
        EXPECT_STREQ(b, c.quotes_out) << "<" << c.in << ">";
    }
    p11TrimWhiteSpace(nullptr);
    EXPECT_EQ(p11TrimQuotes(nullptr), 0);
}

// ---------------------------------------------------------------------------
// devices.ini

struct DEVICES_CASE {
    const char* file;
    // 0 does not mean that a device was found: camera_not_a_model.ini gives 0 with both counts 0.
    // In the rows with 1, both counts and both outputs are 0.
    int result;                 // of p11ReadDevicesIni
    int cameras, scanners;      // the counts after
    int colour, auto_calibrate; // its outputs
    // Null skips the second reading, as for files where no single device is of interest.
    const char* device;         // the device whose keys p11GetDeviceFromIni reads again
    int kind;                   //   its kind
    // Tells apart the reasons that result folds into 1, such as P11_BAD_CALSTRIP and P11_NO_NAME.
    int code;                   //   and the code it gives
};

const DEVICES_CASE kDevices[] = {
    {"two_cameras.ini", 1, 0, 0, 0, 0, nullptr, 0, 0},
    {"camera_lower_case.ini", 0, 1, 0, 1, 0, "TVX910", P11_CAMERA, P11_OK},
    {"camera_unknown.ini", 0, 0, 1, 0, 0, "TVX9100", P11_SCANNER, P11_OK},
    {"camera_not_a_model.ini", 0, 0, 0, 0, 0, nullptr, 0, 0},
    {"camera_grey_model.ini", 0, 1, 0, 0, 0, "TVX920", P11_CAMERA, P11_OK},
    {"camera_and_scanner.ini", 0, 1, 1, 1, 0, "MICROTEK", P11_SCANNER, P11_OK},
    {"scanner_calibrates.ini", 0, 0, 1, 0, 1, "TVX9100", P11_SCANNER, P11_OK},
    {"scanner_autocal_No.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_AUTOCALIBRATE},
    {"scanner_image_area_only.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_CALSTRIP},
    {"scanner_strip_reversed.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_CALSTRIP},
    {"scanner_strip_negative.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_CALSTRIP},
    {"scanner_strip_three.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_CALSTRIP},
    {"scanner_area_overflow.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_IMAGEAREA},
    {"scanner_hide_bad.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_BAD_HIDEGUI},
    {"scanner_no_name.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_NO_NAME},
    {"scanner_no_source.ini", 1, 0, 0, 0, 0, "TVX9100", P11_SCANNER, P11_NO_DATASOURCE},
};

// The buffer starts as "stale", so an expected "" proves that the getter wrote an empty text and
// did not just leave the buffer alone.
std::string text(int (*getter)(int, char*, long), int kind) {
    char out[300] = "stale";
    getter(kind, out, sizeof out);
    return out;
}

// The sevens mark an untouched array: four of them coming back mean that the getter wrote nothing.
std::array<int, 4> dims(int kind, int which) {
    std::array<int, 4> d = {7, 7, 7, 7};
    p11DevInfoGetDims(kind, which, d.data());
    return d;
}

class Devices : public ::testing::Test {
  protected:
    // Replaces devices.ini in the installation and reads it, so one test can go through several
    // configurations in turn.
    void read(const std::string& file) {
        write_file(inst.writeable() + "devices.ini",
                   read_file(std::string(TARVEX_TEST_DATA) + "/" + file));
        // 5 is a value no row expects, so an output that the reading leaves unset fails the
        // comparison.
        colour = auto_calibrate = 5;
        result = p11ReadDevicesIni(&auto_calibrate, &colour);
    }
    KitInstall inst;
    int result = -1, colour = 0, auto_calibrate = 0;
};

// All rows share one installation, so each also checks that the devices of the row before are
// gone: camera_unknown.ini leaves one scanner, and camera_not_a_model.ini after it must bring the
// count back to 0.
TEST_F(Devices, FixtureFilesGiveTheirCodesAndCounts) {
    for (const DEVICES_CASE& c : kDevices) {
        SCOPED_TRACE(c.file);
        read(c.file);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(p11DevInfoGetCount(P11_CAMERA), c.cameras);
        EXPECT_EQ(p11DevInfoGetCount(P11_SCANNER), c.scanners);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(auto_calibrate, c.auto_calibrate);
        if (c.device) {
            EXPECT_EQ(p11GetDeviceFromIni(c.device, c.kind), c.code);
        }
    }
}

TEST_F(Devices, TheGettersAnswerForTheConfiguredDevices) {
    read("camera_and_scanner.ini");
    ASSERT_EQ(result, 0);
    char short_name[32];
    EXPECT_STREQ(p11DevInfoGetShortName(P11_CAMERA, short_name, sizeof short_name), "Gel Cam");
    EXPECT_EQ(text(p11DevInfoGetAccessName, P11_SCANNER), "MICROTEK");
    EXPECT_EQ(text(p11DevInfoGetTwainDS, P11_CAMERA), "test:0");
    EXPECT_EQ(text(p11DevInfoGetAutoCalTestImage, P11_CAMERA), "/images/cam.bmp");
    EXPECT_EQ(text(p11DevInfoGetAutoCalTestImage, P11_SCANNER), "") << "not a test device";
    EXPECT_EQ(ZO11TestCamera(), 1);
    EXPECT_EQ(ZO11TestScanner(), 0);
    // A configured scanner without calibration answers with -1 in all four places, which differs
    // from the untouched sevens of a device that is not configured.
    EXPECT_EQ(dims(P11_SCANNER, 0), (std::array<int, 4>{-1, -1, -1, -1})) << "no calibration";
    EXPECT_STREQ(GetTvxCameraSource(), "test:0");
    // a cut output stays terminated
    char tiny[4];
    // Four bytes hold three characters and the terminator.
    EXPECT_STREQ(p11DevInfoGetShortName(P11_SCANNER, tiny, sizeof tiny), "Fla");

    // The second file has to replace the first completely: the camera read above must no longer
    // answer in the checks that follow.
    read("scanner_calibrates.ini");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(dims(P11_SCANNER, 0), (std::array<int, 4>{0, 0, 0, 0})) << "four zeros are a strip";
    EXPECT_EQ(dims(P11_SCANNER, 1), (std::array<int, 4>{1, 2, 30, 40}));
    EXPECT_EQ(text(p11DevInfoGetAutoCalTestImage, P11_SCANNER), "/images/wedge.bmp");
    EXPECT_EQ(ZO11TestScanner(), 1);
    // no camera: the answer is "test", and nothing else is given
    int test = 0;
    // The return value 0 says that there is no camera, yet test is still written; it starts at 0
    // so that the 1 can only come from the call.
    EXPECT_EQ(p11DevInfoGetIsTest(P11_CAMERA, &test), 0);
    EXPECT_EQ(test, 1);
    // With no device the two kinds of getter differ: the rectangle stays as the caller filled it,
    // while the text is set to empty.
    EXPECT_EQ(dims(P11_CAMERA, 1), (std::array<int, 4>{7, 7, 7, 7}));
    EXPECT_EQ(text(p11DevInfoGetTwainDS, P11_CAMERA), "");
}

// KitInstall writes no devices.ini, so this reads a missing file. That counts as success with
// nothing configured, and both outputs are still set to 0, which the sum checks in one go.
TEST_F(Devices, WithoutAFileNothingIsConfigured) {
    colour = auto_calibrate = 5;
    EXPECT_EQ(p11ReadDevicesIni(&auto_calibrate, &colour), 0);
    EXPECT_EQ(colour + auto_calibrate, 0);
    int test = 0;
    EXPECT_EQ(p11DevInfoGetIsTest(P11_SCANNER, &test), 0);
    EXPECT_EQ(test, 1);
    EXPECT_EQ(ZO11TestScanner(), 1);
    EXPECT_EQ(dims(P11_SCANNER, 0), (std::array<int, 4>{7, 7, 7, 7}));
}

// The source has 49 characters and colons of its own; both ways of asking for it must give it back
// uncut.
TEST_F(Devices, ACameraKeepsItsWholeSourceName) {
    // a longer name than 40 characters, as the scanner library names devices
    const std::string source = "net:lab-server.example.org:genesys:libusb:001:004";
    write_file(inst.writeable() + "devices.ini", "[ZO34]\nCamera=TVX910\nTVX910_Name=Cam\n"
                                                 "TVX910_DataSource=" +
                                                     source + "\n");
    // Both outputs may be null when the caller does not need them.
    ASSERT_EQ(p11ReadDevicesIni(nullptr, nullptr), 0);
    EXPECT_EQ(GetTvxCameraSource(), source);
    EXPECT_EQ(text(p11DevInfoGetTwainDS, P11_CAMERA), source);
}

// The count is the number of commas plus one, so empty places count too: "A," gives 2 and ",,"
// gives 3. A text that is empty or all blanks gives 0. Each text is copied to a 32-byte array
// first, which a new row must fit.
TEST(DeviceNames, CountsNamesBetweenCommas) {
    struct {
        const char* text;
        int count;
    } rows[] = {{"", 0}, {"  ", 0}, {"TVX910", 1}, {" TVX910 , TVX920 ", 2}, {"A,", 2}, {",,", 3}};
    for (const auto& r : rows) {
        char t[32];
        std::strcpy(t, r.text);
        EXPECT_EQ(p11CountDevices(t), r.count) << "<" << r.text << ">";
    }
}

} // namespace
