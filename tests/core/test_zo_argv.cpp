// The command line: the mode globals set by zo_parse_argv over a table of
// command lines, its traces, and the splitting of a raw command-line text.

#include "core/sl_code.h"
#include "core/zo_argv.h"
#include "platform/toolkit/ndcore.h"

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses words (argv[0] added) after start-up left the given ini mode.
struct Parse {
    // Owns the text that argv points into, so the pointers stay good only as long as this object
    // lives and the vector is not changed.
    std::vector<std::string> words;
    std::vector<char*> argv;
    // Plays start-up followed by the command line: the ini's values go into the globals, then the
    // words are parsed over them. The results stay in the globals, so a test reads them there
    // after building a Parse.
    Parse(std::vector<std::string> w, int ini_mode = SM_ALL, int zebra = 0, int elisa = 0,
          int nsf = 0)
        : words(std::move(w)) {
        // Set before the parse because the parser changes only what the words ask for: with SM_1D
        // here and "-mode" as the last word, the mode is still SM_1D afterwards.
        g_SingleMode = ini_mode;
        g_bZebra = zebra;
        g_bElisa = elisa;
        g_bNSF = nsf;
        // Globals outlive a test. Zeroing them here means a 1 or an offset found afterwards comes
        // from this parse and not from the one before.
        g_bPipe = g_bAutoTesk = g_bMaximize = g_bPicking = g_iTeskOffset = 0;
        // Text that no command line here names. It shows that the parser itself empties both
        // paths: without an "-image" the result must be "", not "left over".
        ndcore_strlcpy(g_cAutoImage, "left over", sizeof g_cAutoImage);
        ndcore_strlcpy(g_cXMLRazerir, "left over", sizeof g_cXMLRazerir);
        // Inserted before any pointer is taken: putting a word in front moves the others, and
        // pointers taken earlier would no longer point at them.
        words.insert(words.begin(), "tarvex");
        for (std::string& s : words)
            argv.push_back(s.data());
        // argv ends in a null pointer as main's does. It is not counted, since argc is taken from
        // words.size().
        argv.push_back(nullptr);
        // Holds for every command line built through Parse, those with unknown words or refused
        // arguments included: such words do not make the parser fail.
        EXPECT_EQ(zo_parse_argv((int)words.size(), argv.data()), 1);
    }
};

// Tracing set up with a match file that names nothing, so the parser's
// traces go nowhere and no folder outside the test is looked at.
void quiet_trace(const TempDir& dir) {
    write_file(dir.file("slgmtch.txt"), "");
    SlogIni(dir.path().c_str());
}

} // namespace

// Each row gives the ini's state, the words and the globals wanted afterwards. Together the rows
// fix that words match without case, that an option takes the next word as its argument even if
// that looks like an option, that an option lacking its argument changes nothing, and that 99 is
// the largest offset kept while 100 gives 0.
TEST(ParseArgv, ModesOptionsAndArguments) {
    TempDir dir;
    quiet_trace(dir);
    // Longer than the 256 characters an image path may have. The argument must still be consumed,
    // so that a "-max" after it is read as an option.
    const std::string long_path(300, 'p');
    struct Case {
        const char* what;
        std::vector<std::string> words;
        // The state before the parse; the numbers after it are the state wanted. In "ini zebra,
        // 2d" the flag goes from 1 to 0, because a mode on the command line ends the ini's zebra,
        // whereas "ini elisa, 2d" keeps its elisa flag at 1.
        int ini_mode, ini_zebra, ini_elisa;
        int mode, zebra, elisa, nsf, offset, maximize;
        const char* image;
    } cases[] = {
        {"no options", {}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 0, ""},
        {"capitals", {"-MODE", "BLOT", "-Max"}, SM_ALL, 0, 0, SM_BLOT, 0, 0, 0, 0, 1, ""},
        {"-image takes -max", {"-image", "-max"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 0, "-max"},
        {"-image as last word", {"-max", "-image"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 1, ""},
        {"-mode as last word", {"-mode"}, SM_1D, 0, 0, SM_1D, 0, 0, 0, 0, 0, ""},
        {"zebra then 2d",
         {"-mode", "zebra", "-mode", "2d"},
         SM_ALL,
         0,
         0,
         SM_COLONY,
         1,
         0,
         0,
         0,
         0,
         ""},
        {"ini zebra, 2d", {"-mode", "2d"}, SM_COLONY, 1, 0, SM_2D, 0, 0, 0, 0, 0, ""},
        {"ini zebra, colony", {"-mode", "colony"}, SM_COLONY, 1, 0, SM_COLONY, 1, 0, 0, 0, 0, ""},
        {"ini elisa, 2d", {"-mode", "2d"}, SM_BLOT, 0, 1, SM_2D, 0, 1, 0, 0, 0, ""},
        {"nsf over elisa over zebra",
         {"-mode", "nsf", "-mode", "elisa", "-mode", "zebra"},
         SM_ALL,
         0,
         0,
         SM_2D,
         1,
         1,
         1,
         0,
         0,
         ""},
        // the last mode is not colony, yet zebra named anywhere sets its flag again
        {"elisa over zebra",
         {"-mode", "Zebra", "-mode", "ELISA"},
         SM_ALL,
         0,
         0,
         SM_BLOT,
         1,
         1,
         0,
         0,
         0,
         ""},
        {"unknown mode word", {"-mode", "3d"}, SM_COLONY, 1, 0, SM_COLONY, 1, 0, 0, 0, 0, ""},
        {"offset 0", {"-offset", "0"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 0, ""},
        {"offset 99", {"-offset", "99"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 99, 0, ""},
        {"offset 100", {"-offset", "100"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 0, ""},
        {"offset not a number", {"-offset", "x"}, SM_ALL, 0, 0, SM_ALL, 0, 0, 0, 0, 0, ""},
        {"unknown words are skipped one by one",
         {"-foo", "bar", "-max", "-image", "gel.tvx"},
         SM_ALL,
         0,
         0,
         SM_ALL,
         0,
         0,
         0,
         0,
         1,
         "gel.tvx"},
        {"over-long argument consumed",
         {"-image", long_path, "-max"},
         SM_ALL,
         0,
         0,
         SM_ALL,
         0,
         0,
         0,
         0,
         1,
         ""},
        {"over-long argument keeps the earlier one",
         {"-image", "a.tvx", "-image", long_path},
         SM_ALL,
         0,
         0,
         SM_ALL,
         0,
         0,
         0,
         0,
         0,
         "a.tvx"},
        {"path with blanks from the shell",
         {"-image", "/data/my gels/gel 1.tvx"},
         SM_ALL,
         0,
         0,
         SM_ALL,
         0,
         0,
         0,
         0,
         0,
         "/data/my gels/gel 1.tvx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing reads p itself: its constructor does the work, and a new one for each row sets
        // the globals afresh.
        Parse p(c.words, c.ini_mode, c.ini_zebra, c.ini_elisa);
        EXPECT_EQ(g_SingleMode, c.mode);
        EXPECT_EQ(g_bZebra, c.zebra);
        EXPECT_EQ(g_bElisa, c.elisa);
        EXPECT_EQ(g_bNSF, c.nsf);
        EXPECT_EQ(g_iTeskOffset, c.offset);
        EXPECT_EQ(g_bMaximize, c.maximize);
        EXPECT_STREQ(g_cAutoImage, c.image);
        // No row has an "-xrazerir", so the text left over must have been emptied in each of them.
        EXPECT_STREQ(g_cXMLRazerir, "");
    }
}

// One long command line, so that an option taking a word too many or too few would upset those
// behind it: the 12 is read only if the words before it were paired rightly.
TEST(ParseArgv, FlagsAndPathOptions) {
    TempDir dir;
    quiet_trace(dir);
    std::string log = dir.file("run.log");
    Parse p({"-tesk", "-picking", "-colonyimager", "-run", "7", "-xdatabase", "db.mdb", "-xrazerir",
             "job.xml", "-log", log, "-offset", "12"});
    EXPECT_EQ(g_bAutoTesk, 1);
    EXPECT_EQ(g_bPicking, 1);
    EXPECT_EQ(g_bPipe, 1);
    EXPECT_EQ(g_bMaximize, 0);
    EXPECT_EQ(g_iTeskOffset, 12);
    EXPECT_EQ(g_SingleMode, SM_ALL);
    EXPECT_STREQ(g_cXMLRazerir, "job.xml");
    EXPECT_STREQ(g_cLogFile, log.c_str());
    // "-log" named the out-log
    OutLogLog("test", "hello");
    // The file gets the second argument and a line end; the "test" given first does not appear in
    // it.
    EXPECT_EQ(read_file(log), "hello\n");

    // an over-long "-log" name names no out-log, and the refusal is kept
    // for the run's end
    EXPECT_EQ(OutLogFailed(), 0);
    Parse q({"-log", std::string(300, 'n')});
    // The refusal also drops the name of the parse before: the global held the path of run.log and
    // is empty now, not a cut copy of the long name.
    EXPECT_STREQ(g_cLogFile, "");
    EXPECT_EQ(OutLogFailed(), 1);
}

// An image or job path longer than its global is refused whole and said
// on standard error with the option and its limit: an image's path the 256
// characters of the image path it becomes, a job's 259. Start-up reads the
// refusals back. Each parse starts without any.
TEST(ParseArgv, AnImageOrJobPathTooLongIsRefusedAloud) {
    TempDir dir;
    quiet_trace(dir);
    // Lengths on both sides of the two limits. 256 fits an image and 257 is the first refused; 259
    // fits a job but is refused as an image, which shows that the two limits are kept apart.
    const std::string image_fits(256, 'f'), image(257, 'i'), image_259(259, 'i'),
        image_260(260, 'i'), job_fits(259, 'g'), job(300, 'j');
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> refused; // option, path and limit, in order
        const char* image;
        const char* job;
    } cases[] = {
        {{"-image", image_fits, "-xrazerir", job_fits}, {}, image_fits.c_str(), job_fits.c_str()},
        {{"-image", image}, {"-image", image, "256"}, "", ""},
        {{"-image", image_259}, {"-image", image_259, "256"}, "", ""},
        {{"-image", image_260, "-xrazerir", job, "-max"},
         {"-image", image_260, "256", "-xrazerir", job, "259"},
         "",
         ""},
        {{"-XRAZERIR", job}, {"-xrazerir", job, "259"}, "", ""},
    };
    for (const auto& c : cases) {
        // Names the row by the length of its first path, as the path itself would fill the
        // message.
        SCOPED_TRACE(c.words[1].size());
        // The capture has to enclose the constructor, since the parser writes its refusals while
        // it runs.
        testing::internal::CaptureStderr();
        Parse p(c.words);
        const std::string said = testing::internal::GetCapturedStderr();
        std::vector<std::string> refused;
        std::string want_said;
        const char *option, *path;
        int limit = 0;
        // Refusals count from 0 and a result of 0 ends the list. With an image of 260 and a job of
        // 300 characters, n = 0 gives "-image", n = 1 "-xrazerir" and n = 2 stops.
        for (int n = 0; zo_argv_refused(n, &option, &path, &limit); n++) {
            refused.push_back(option);
            refused.push_back(path);
            refused.push_back(std::to_string(limit));
            // Built from the refusals read back, so the text on standard error must agree with
            // that list in number and order; c.refused then checks the list itself.
            want_said += std::string("tarvex: the ") + option + " path " + path +
                         " is refused: a path may hold at most " + std::to_string(limit) +
                         " characters\n";
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(said, want_said);
        // Refused whole means empty, not the first 256 characters: a cut path could name another
        // file.
        EXPECT_STREQ(g_cAutoImage, c.image);
        EXPECT_STREQ(g_cXMLRazerir, c.job);
    }
}

TEST(ParseArgv, TracesUnknownWordsRefusalsAndTheResult) {
    TempDir dir;
    // Names the parser, unlike the empty match file of quiet_trace, so its traces reach
    // slglog.txt.
    write_file(dir.file("slgmtch.txt"), "0-7 zo_parse_argv\n");
    SlogIni(dir.path().c_str());
    // One word for each trace looked for: "-foo" is unknown, 260 characters are over the image's
    // 256, and the mode and offset show in the closing line.
    Parse p({"-foo", "-image", std::string(260, 'p'), "-mode", "nsf", "-offset", "4"});
    std::string log = read_file(dir.file("slglog.txt"));
    // depth 1, then one blank per character of the name and one more
    EXPECT_NE(log.find(" 4:" + std::string(14, ' ') + "unknown option <-foo>\n"), std::string::npos)
        << log;
    // The prefix and the message are looked for separately, so the test does not fix how the two
    // are joined.
    EXPECT_NE(log.find("W:zo_parse_argv: "), std::string::npos) << log;
    EXPECT_NE(log.find("argument of -image longer than 256 characters ignored\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(": g_iTeskOffset 4, g_SingleMode 1, g_bZebra 0, g_bElisa 0, g_bNSF 1\n"),
              std::string::npos)
        << log;
}

// Only the blank separates words. A tab stays inside its word and quotes group nothing: the quoted
// name with a blank comes out as two words that keep their quote marks. A text without words still
// gives argc 1, for the program's own path.
TEST(CmdlineToArgv, SplitsAtBlanksOnly) {
    TempDir dir;
    quiet_trace(dir);
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"     ", {}},
        {"-max  -tesk", {"-max", "-tesk"}},
        {"  -image gel.tvx  ", {"-image", "gel.tvx"}},
        {"a\tb c", {"a\tb", "c"}},
        {"-image \"my gel.tvx\"", {"-image", "\"my", "gel.tvx\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A copy that may be written to, because the splitter cuts the words in place. It has to
        // outlive argv, which points into it.
        std::string text = c.line;
        int argc = -1;
        char** argv = nullptr;
        ASSERT_EQ(zo_cmdline_to_argv(text.data(), nullptr, &argc, &argv), 1);
        // Stops the test on a wrong count, as the checks below index argv by the number of words
        // wanted.
        ASSERT_EQ(argc, (int)c.words.size() + 1);
        EXPECT_STREQ(argv[0], ndcore_module_path());
        for (size_t i = 0; i < c.words.size(); i++)
            EXPECT_EQ(argv[i + 1], c.words[i]);
        EXPECT_EQ(argv[argc], nullptr);
        // the words are cut in place in the caller's text
        if (argc > 1) {
            EXPECT_GE(argv[1], text.data());
            EXPECT_LT(argv[1], text.data() + text.size());
        }
        // The caller frees the array alone; the words lie in text and go with it.
        ndcore_free(argv);
    }
}

// Of 130 words the first 126 are kept. With the program's path that makes argc 127, and the
// remaining 130 - 126 = 4 are reported in the trace while the call still returns 1.
TEST(CmdlineToArgv, KeepsAtMost126Words) {
    TempDir dir;
    write_file(dir.file("slgmtch.txt"), "6 zo_cmdline_to_argv\n");
    SlogIni(dir.path().c_str());
    std::string text;
    // Numbered words show which were kept: "w126" at index 126 means none was skipped or moved.
    for (int i = 1; i <= 130; i++)
        text += "w" + std::to_string(i) + " ";
    int argc = 0;
    char** argv = nullptr;
    ASSERT_EQ(zo_cmdline_to_argv(text.data(), nullptr, &argc, &argv), 1);
    EXPECT_EQ(argc, 127);
    EXPECT_STREQ(argv[126], "w126");
    EXPECT_EQ(argv[127], nullptr);
    ndcore_free(argv);
    EXPECT_NE(read_file(dir.file("slglog.txt")).find("4 words beyond the 126th ignored"),
              std::string::npos);
}

// The "-tesk" switch is found by the word walk that also starts Qt's
// offscreen platform before the application object exists.
TEST(CommandLine, TeskIsFoundByTheSharedWordWalk) {
    struct Case {
        std::vector<const char*> words;
        int tesk;
    } cases[] = {
        {{"tarvex", "-tesk"}, 1},
        {{"tarvex", "-TESK", "-max"}, 1},
        {{"tarvex", "-image", "-tesk"}, 0}, // the argument of -image
        {{"tarvex", "-log", "a.log", "-Tesk"}, 1},
        {{"tarvex", "-image"}, 0},
        {{"tarvex", "unknown", "-tesk"}, 1},
    };
    for (auto& c : cases) {
        // No null pointer is added here, so the walk must stop by the count it is given.
        std::vector<char*> argv;
        for (const char* w : c.words)
            argv.push_back((char*)w);
        // The walk must pass over arguments as the parser does: in "-image -tesk" the second word
        // is a path and the result is 0, while a word that is no option takes nothing with it.
        EXPECT_EQ(zo_argv_has((int)argv.size(), argv.data(), ZO_OPT_TESK), c.tesk)
            << c.words.back();
    }
}
