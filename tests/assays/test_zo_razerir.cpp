// A RazeRir job's run on a temporary tree: its output folders, img folder,
// run name and output paths; the minute count against Python's datetime;
// the strip images' dates set with os.utime in a fixed time zone; the cut
// to TeskImages; the strip bookkeeping.

#include "assays/zo_elisadb.h"
#include "assays/zo_razerir.h"
#include "core/mh_alert.h"
#include "core/zo_msg.h"
#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "tests/assays/strip_install.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds the smallest job the tests need: one execution time, written day first, and one Assay
// group per strip. Strips are numbered from 1 in the file names, so strip index 0 is s1.jpg. The
// paths name a Windows host folder on purpose; the tests expect the images in the run's own img
// folder instead.
std::string strip_job(int strips) {
    std::string s = "<GROUP ID=\"RazeRir\"><GROUP ID=\"SessionInfo\"><PARAM ID=\"Execution\">3/12/"
                    "2017 14:05</PARAM></GROUP><GROUP TYPE=\"Instrument\" ID=\"I\"><GROUP "
                    "TYPE=\"Patient\" ID=\"P\">";
    for (int i = 1; i <= strips; i++)
        s += "<GROUP TYPE=\"Assay\" ID=\"K\"><GROUP TYPE=\"Results\"><GROUP><PARAM "
             "ID=\"ImgBlotStripPath\">C:\\Host\\img\\s" +
             std::to_string(i) + ".jpg</PARAM></GROUP></GROUP></GROUP>";
    return s + "</GROUP></GROUP></GROUP>";
}

// Each test gets a new install tree with the job folder Runs/R1/Out and, beside it, Runs/R1/img,
// where the strip images are looked for. The job and layout state is global, so it is reset before
// each test.
class RazeRirRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The execution time in the job carries no zone, while file times are absolute. Fixing the
        // zone to UTC makes the minute differences the same on every machine; tzset makes the C
        // library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        zo_razerir_reset();
        zo_ElisaDB_reset();
        fs::create_directories(job_folder());
        fs::create_directories(root() + "/Runs/R1/img");
        ini("");
        ASSERT_EQ(install.ok(), 1);
    }
    // Takes out the capture hook the date test installs, so that later tests do not write into its
    // list.
    void TearDown() override { mh_set_outlog(nullptr); }
    std::string root() const { return install.path(); }
    std::string job_folder() const { return root() + "/Runs/R1/Out"; }
    // ini: the three output folders (the XML one given, or quoted with a
    // Windows separator), then extra
    void ini(const std::string& extra, const std::string& xml = "") {
        // The three folders are spelled differently on purpose: quoted with a closing backslash,
        // with backslashes throughout, and with blanks around a folder name. All must come out as
        // plain res/xml, res/img and res/txt.
        write_file(
            install.writeable("tarvexw.ini"),
            "[ZO34]\nElisaXMLOutFolder=" + (xml.empty() ? "\"" + root() + "/res/xml\\\"" : xml) +
                "\n" + "ElisaImageOutFolder=" + root() + "\\res\\img\\\n" +
                "ElisaTextOutFolder= " + root() + "/res/ txt /\n" + extra);
    }
    // open: the job of strips strips at name, run with the ini's folders
    int open(const std::string& name, int strips) {
        // Writes the job, fetches the three output folders, parses the job and only then sets it.
        // The folder calls must succeed here, so a test of a folder that cannot be made has to
        // call zo_elisa_getOutPath itself. The result is that of zo_razerir_set_job alone.
        write_file(job_folder() + "/" + name, strip_job(strips));
        char xml[RAZERIR_PATH_SIZE], text[RAZERIR_PATH_SIZE], image[RAZERIR_PATH_SIZE];
        EXPECT_EQ(zo_elisa_getOutPath(73, xml), 0);
        EXPECT_EQ(zo_elisa_getOutPath(81, text), 0);
        EXPECT_EQ(zo_elisa_getOutPath(80, image), 0);
        EXPECT_EQ(xml_parseRazeRir((job_folder() + "/" + name).c_str()), 0);
        return zo_razerir_set_job((job_folder() + "/" + name).c_str(), xml, text, image);
    }
    StripInstall install;
};

// Turns a getter that fills a buffer into a string, so that paths can be compared directly; an
// unset path reads as "".
std::string path(void (*get)(char*, size_t)) {
    char buf[RAZERIR_PATH_SIZE];
    get(buf, sizeof buf);
    return buf;
}

TEST_F(RazeRirRun, FoldersAndNamesOfARun) {
    ASSERT_EQ(open("RazeRir0815.xml", 1), 0);
    EXPECT_TRUE(fs::is_directory(root() + "/res/xml"));
    EXPECT_TRUE(fs::is_directory(root() + "/res/img"));
    EXPECT_TRUE(fs::is_directory(root() + "/res/txt"));
    EXPECT_EQ(std::string(zo_razerir_folder()), job_folder() + "/");
    EXPECT_EQ(std::string(zo_razerir_imgroot()), root() + "/Runs/R1/img/");
    EXPECT_EQ(path(zo_razerir_tvxpath), root() + "/res/img/0815.tvx");
    EXPECT_EQ(path(zo_razerir_txtpath), root() + "/res/txt/0815.txt");
    EXPECT_EQ(path(zo_razerir_xmlpath), root() + "/res/xml/zo0815.xml");
    // The ending is matched with regard to case: .XML is not taken off and stays in the run name.
    ASSERT_EQ(open("RazeRir0815.XML", 1), 0);
    EXPECT_EQ(path(zo_razerir_tvxpath), root() + "/res/img/0815.XML.tvx");

    // The run name is what follows the seven characters of RazeRir, less the ending. A name too
    // short to hold the prefix gives an empty run, and RazeRir12.xml.bak loses only its last four
    // characters.
    struct {
        const char* name;
        const char* run;
    } names[] = {{"RazeRir0815.xml", "0815"}, {"RazeRir.xml", ""}, {"Raze.xml", ""},
                 {"RazeRirX", "X"},           {"short", ""},       {"RazeRir12.xml.bak", "12.xml"}};
    for (auto& n : names) {
        char run[64];
        zo_razerir_run_name(n.name, run, sizeof run);
        EXPECT_STREQ(run, n.run) << n.name;
    }
    // The walk cuts the path at a folder named Out, in either case, or Host, and puts img there:
    // /a/Host/R1/Out/ is cut at Host and gives /a/img/, not /a/Host/R1/img/. Without such a folder
    // img is appended. Quotes and blanks around folder names go, and backslashes become slashes.
    struct {
        std::string folder, img;
    } walks[] = {{"D:\\Runs\\R1\\Out\\", "D:/Runs/R1/img/"},
                 {"/a/\"Runs\"/ R1 /out/sub/", "/a/Runs/R1/img/"},
                 {"/a/Host/R1/Out/", "/a/img/"},
                 {"/a/b/", "/a/b/img/"},
                 {"", "img/"}};
    for (auto& w : walks) {
        char img[128];
        zo_razerir_img_walk(w.folder.c_str(), img, sizeof img);
        EXPECT_EQ(std::string(img), w.img) << w.folder;
    }
    // entry 71 cut back to its longest existing part
    char start[256];
    zo_razerir_longest_folder((root() + "\\Runs\\R1\\nothere\\deeper").c_str(), start,
                              sizeof start);
    EXPECT_EQ(std::string(start), root() + "/Runs/R1/");

    // no img folder: 3; an output folder that cannot be made: 18
    fs::remove(root() + "/Runs/R1/img");
    // The earlier job in this test had set the paths; a refused job must leave them empty rather
    // than keep the old ones. The error text names the folder that was looked for.
    EXPECT_EQ(open("RazeRir0815.xml", 1), ELISA_NO_IMG_FOLDER);
    EXPECT_EQ(path(zo_razerir_tvxpath), "");
    char said[512];
    ASSERT_EQ(zo_elisa_error_text(ELISA_NO_IMG_FOLDER, said, sizeof said), 1);
    EXPECT_EQ(std::string(said), "Cannot find the 'img' Folder <" + root() + "/Runs/R1/img/>");
    // A plain file stands where a parent folder would have to be, so sub cannot be created below
    // it.
    write_file(root() + "/a_file", "");
    ini("", root() + "/a_file/sub/");
    char folder[RAZERIR_PATH_SIZE];
    EXPECT_EQ(zo_elisa_getOutPath(73, folder), ELISA_OUT_FOLDER);
}

// A job whose composite image, text or result document would lie at a
// path longer than a path may be (256 characters) is refused, the path
// named as the pickers name one: cut, the composite was written, and the
// host's document too, under another name.
TEST_F(RazeRirRun, AnOutputPathTooLongRefusesTheJob) {
    ASSERT_TRUE(ndres_open("zo", TARVEX_SOURCE_DIR "/resources/zo.dat"));
    // The composite's path without its run name. Subtracting it from the wanted length gives the
    // number of r's that makes the path exactly that long, so the root must be short enough to
    // keep base under 254.
    const size_t base = root().size() + std::string("/res/img/.tvx").size();
    // The document's path is two characters longer than the composite's because of its zo prefix.
    // At 254 it is exactly 256 and still fits; at 256 only the document is too long, at 258, and
    // is named; from 257 on the composite is too long itself and is named first.
    const struct {
        size_t tvx;   // the length of the composite's path
        bool refused; // and then the path named
        std::string named_ext;
    } cases[] = {{254, false, ""}, {256, true, ".xml"}, {257, true, ".tvx"}, {270, true, ".tvx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tvx);
        const std::string run(c.tvx - base, 'r');
        const int r = open("RazeRir" + run + ".xml", 1);
        if (!c.refused) {
            EXPECT_EQ(r, ELISA_OK);
            EXPECT_EQ(path(zo_razerir_tvxpath), root() + "/res/img/" + run + ".tvx");
            EXPECT_EQ(path(zo_razerir_xmlpath), root() + "/res/xml/zo" + run + ".xml");
            continue;
        }
        EXPECT_EQ(r, ELISA_NAME_TOO_LONG);
        // All three paths are empty after a refusal, even where only the document's was too long.
        for (auto get : {zo_razerir_tvxpath, zo_razerir_txtpath, zo_razerir_xmlpath})
            EXPECT_EQ(path(get), "");
        const std::string named = c.named_ext == ".xml" ? root() + "/res/xml/zo" + run + ".xml"
                                                        : root() + "/res/img/" + run + ".tvx";
        char want[1024], said[1024];
        std::snprintf(want, sizeof want, zo_msg(ZO_MSG_NAME_TOO_LONG), named.c_str(), 256);
        ASSERT_EQ(zo_elisa_error_text(ELISA_NAME_TOO_LONG, said, sizeof said), 1);
        EXPECT_STREQ(said, want);
    }
}

TEST_F(RazeRirRun, MinuteCountsAgreeWithPythonsCalendar) {
    // Minutes are counted from 1 January 2015, 00:00. Up to 3 December 2017 there are 365 + 366 +
    // 336 = 1067 days, or 1536480 minutes, and 14:05 adds 845.
    EXPECT_EQ(zo_minutes(2017, 12, 3, 14, 5), 1537325);
    EXPECT_EQ(zo_execution_time("3/12/2017 14:05"), 1);
    EXPECT_EQ(zo_minutes(2015, 1, 1, 0, 0), 0);
    // A fixed seed gives the same 300 dates on every run.
    std::mt19937 rng(44);
    std::ostringstream in;
    std::vector<int32_t> ours;
    for (int i = 0; i < 300; i++) {
        // Years run from 2015 to 2099, so the plain rule of four below is enough for leap years;
        // 2100 would break it.
        const int y = 2015 + (int)(rng() % 85), m = 1 + (int)(rng() % 12);
        const int days[] = {31, (y % 4 == 0) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int d = 1 + (int)(rng() % days[m - 1]), h = (int)(rng() % 24), mi = (int)(rng() % 60);
        in << y << " " << m << " " << d << " " << h << " " << mi << "\n";
        ours.push_back(zo_minutes(y, m, d, h, mi));
    }
    write_file(install.file("times.txt"), in.str());
    const std::string out = shell(
        "/usr/bin/python3 -c 'import sys, datetime\nfor l in open(sys.argv[1]):\n y, m, d, h, mi "
        "= map(int, l.split())\n print((datetime.datetime(y, m, d, h, mi) - "
        "datetime.datetime(2015, 1, 1)) // datetime.timedelta(minutes=1))' " +
        install.file("times.txt"));
    std::istringstream theirs(out);
    for (int32_t v : ours) {
        // No date from 2015 on gives -1, so if Python's output ends early the comparison fails
        // instead of passing on a stale value.
        long long t = -1;
        theirs >> t;
        EXPECT_EQ(v, t);
    }
    // A missing time, day 32 and month 13 are all refused; 3/13/2017 would be a valid date if the
    // month came first.
    for (const char* bad : {"", "3/12/2017", "32/12/2017 14:05", "3/13/2017 14:05", "x"})
        EXPECT_EQ(zo_execution_time(bad), 0) << bad;
}

std::vector<std::string> s_outlog;
// The out-log hook is a plain function without a context argument, so the lines go to a global
// list. The first argument is ignored and a line is cut at 1023 characters.
void capture(const char*, const char* format, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    s_outlog.push_back(line);
}

TEST_F(RazeRirRun, StripDatesAgainstTheExecutionTime) {
    // set: the strips' times, minutes after 3/12/2017 14:05 UTC
    auto set = [&](std::vector<int> minutes) {
        for (size_t i = 0; i < minutes.size(); i++) {
            const std::string f = root() + "/Runs/R1/img/s" + std::to_string(i + 1) + ".jpg";
            write_file(f, "jpeg");
            // timegm reads the tuple as UTC, in step with the zone set in SetUp, so an offset of 0
            // is exactly the job's execution time.
            shell("/usr/bin/python3 -c 'import os, sys, calendar; t = calendar.timegm((2017, 12, "
                  "3, 14, 5, 0)) + 60 * int(sys.argv[2]); os.utime(sys.argv[1], (t, t))' " +
                  f + " " + std::to_string(minutes[i]));
        }
    };
    const char* newer = "Some image strips are newer than the RazeRir.xml file.\nPlease ensure "
                        "you have loaded the correct RazeRir.xml file.";
    const char* older = "Some image strips are older than the RazeRir.xml file.\nPlease ensure "
                        "you have loaded the correct RazeRir.xml file.";
    const char* both = "Some image strips are newer than the RazeRir.xml file.\nSome image strips "
                       "are older than the RazeRir.xml file.\nPlease ensure you have loaded the "
                       "correct RazeRir.xml file.";
    // Without ini entries a strip may be up to 10 minutes newer or 120 older, limits included: 10
    // and -120 pass, 11 and -121 do not. With the override on, the warning is followed by a
    // question, and its answer decides the result.
    struct {
        const char* what;
        std::vector<int> minutes;
        std::string extra_ini;
        std::vector<int> answers;
        int result;
        std::vector<std::string> alerts;
    } rows[] = {
        {"exactly TooNew", {10, -120}, "", {}, 1, {}},
        {"a minute newer", {11, 0}, "", {MH_OK}, 0, {newer}},
        {"a minute older", {0, -121}, "", {MH_OK}, 0, {older}},
        {"both", {11, -121}, "", {MH_OK}, 0, {both}},
        {"wider limits", {30, -200}, "ElisaTooNew=30\nElisaTooOld=200\n", {}, 1, {}},
        {"override, continue",
         {11, 0},
         "ElisaOverride=YES\n",
         {MH_OK, MH_CONTINUE},
         1,
         {newer, "Continue processing this file?"}},
        {"override, cancel",
         {11, 0},
         "ElisaOverride=yes\n",
         {MH_OK, MH_CANCEL},
         0,
         {newer, "Continue processing this file?"}},
    };
    for (auto& r : rows) {
        ini(r.extra_ini);
        ASSERT_EQ(open("RazeRir0815.xml", 2), 0);
        set(r.minutes);
        for (int a : r.answers)
            ndtest_answer_alert(a);
        ndtest_clear_alerts();
        EXPECT_EQ(zo_elisa_check_filedates(), r.result) << r.what;
        std::vector<std::string> shown;
        for (auto& a : ndtest_alerts())
            shown.push_back(a.text);
        EXPECT_EQ(shown, r.alerts) << r.what;
        // The image time is kept on the same minute scale as zo_minutes, and is set even when the
        // check fails: 11 minutes late gives 1537336.
        EXPECT_EQ(zo_XML_assay(0)->iImageTime, 1537325 + r.minutes[0]) << r.what;
    }
    // a missing strip: no alert, a line in the out-log
    ini("");
    // The rows above wrote only s1.jpg and s2.jpg, so the third strip of this job has no image.
    ASSERT_EQ(open("RazeRir0815.xml", 3), 0);
    s_outlog.clear();
    mh_set_outlog(capture);
    ndtest_clear_alerts();
    EXPECT_EQ(zo_elisa_check_filedates(), 0);
    EXPECT_TRUE(ndtest_alerts().empty());
    EXPECT_EQ(s_outlog, std::vector<std::string>{"Image '" + root() +
                                                 "/Runs/R1/img/s3.jpg' does not exist. Cannot "
                                                 "continue"});
    // no readable execution time: not checked
    zo_execution_time("soon");
    // s3.jpg is still missing, so a result of 1 shows that the files are not looked at without an
    // execution time.
    EXPECT_EQ(zo_elisa_check_filedates(), 1);
}

TEST_F(RazeRirRun, TeskImagesAndTheStripBookkeeping) {
    // TeskImages can only lower the number of strips: absent or 0 keeps all three, and 5 is more
    // than the job has. The image count and the assay count must agree.
    struct {
        const char* ini;
        int images;
    } rows[] = {{"", 3}, {"TeskImages=0\n", 3}, {"TeskImages=2\n", 2}, {"TeskImages=5\n", 3}};
    for (auto& r : rows) {
        ini(r.ini);
        ASSERT_EQ(open("RazeRir0815.xml", 3), 0);
        EXPECT_EQ(zo_razerir_numimages(), r.images) << r.ini;
        EXPECT_EQ(zo_XML_assays(), r.images) << r.ini;
    }
    ini("");
    ASSERT_EQ(open("RazeRir0815.xml", 3), 0);
    char p[RAZERIR_PATH_SIZE], n[RAZERIR_PATH_SIZE];
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int dots = -1;
    zo_razerir_imagepath("test", 1, p, sizeof p, n, sizeof n, &dots);
    EXPECT_EQ(std::string(p), root() + "/Runs/R1/img/s2.jpg");
    EXPECT_STREQ(n, "s2.jpg");
    EXPECT_EQ(dots, 0);
    EXPECT_EQ(zo_elisa_layout_found(), 0); // no layout database
    // Indices count from 0, so 3 is one past the last strip; the path comes back empty instead of
    // keeping that of s2.jpg.
    zo_razerir_imagepath("test", 3, p, sizeof p, n, sizeof n, &dots);
    EXPECT_STREQ(p, "");
    // Indices outside the job's strips must be ignored by the calls that store and answered with 0
    // and an empty path by those that read.
    for (int bad : {-1, 50, 3 + 100}) {
        zo_elisa_dasalready_bump(bad);
        zo_elisa_dasalready_save(bad, "x", "y");
        zo_elisa_dasalready_savedots(bad, 9);
        EXPECT_EQ(zo_elisa_dasalready(bad), 0);
        EXPECT_EQ(zo_elisa_dasalready_info(bad, p, sizeof p, n, sizeof n, &dots), 0);
        EXPECT_STREQ(p, "");
    }
    EXPECT_EQ(zo_elisa_dasalready_info(1, p, sizeof p, n, sizeof n, &dots), 0);
    zo_elisa_dasalready_save(1, "/out/s2.tvx", "s2.tvx");
    zo_elisa_dasalready_savedots(1, 14);
    // Saving a strip's output and dots makes its record readable but does not count as a run; only
    // the bump below raises the count.
    EXPECT_EQ(zo_elisa_dasalready(1), 0);
    EXPECT_EQ(zo_elisa_dasalready_info(1, p, sizeof p, n, sizeof n, &dots), 1);
    EXPECT_STREQ(p, "/out/s2.tvx");
    EXPECT_STREQ(n, "s2.tvx");
    EXPECT_EQ(dots, 14);
    zo_elisa_dasalready_bump(1);
    EXPECT_EQ(zo_elisa_dasalready(1), 1);
}

} // namespace
