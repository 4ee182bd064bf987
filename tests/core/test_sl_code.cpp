// The trace log and the out-log: a golden trace from a fixture match file,
// the match-file grammar over a table of lines, triggers, the cost of a
// trace call that is off, threads, and the out-log's paths.

#include "core/sl_code.h"

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// masked: the log with the clock column of every >>, <<, W: and E: line
// replaced by '#'.
std::string masked(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.size() > at + 2) {
            std::string marker = line.substr(at, 2);
            size_t colon = line.find(": ", at + 2);
            if ((marker == ">>" || marker == "<<" || marker == "W:" || marker == "E:") &&
                colon != std::string::npos) {
                size_t digits = colon + 2, end = digits;
                while (end < line.size() && isdigit((unsigned char)line[end]))
                    end++;
                if (end > digits && line.compare(end, 2, ": ") == 0)
                    line.replace(digits, end - digits, "#");
            }
        }
        out += line + "\n";
    }
    return out;
}

// with_match_file: a fresh trace folder holding the match file text.
void with_match_file(const TempDir& dir, const std::string& text) {
    SlogReset();
    write_file(dir.file("slgmtch.txt"), text);
    SlogIni(dir.path().c_str());
}

std::string trace_log(const TempDir& dir) {
    std::string path = dir.file("slglog.txt");
    return std::filesystem::exists(path) ? read_file(path) : "";
}

} // namespace

TEST(Trace, GoldenLogFromTheFixtureMatchFile) {
    TempDir dir;
    std::filesystem::copy_file(TARVEX_TEST_DATA "/trace/slgmtch.txt", dir.file("slgmtch.txt"));
    // an existing log is appended to
    write_file(dir.file("slglog.txt"), "earlier run\n");
    SlogIni(dir.path().c_str());
    EXPECT_EQ(g_bSlogOn.load(), 1);

    SLOG("zo_main", SLOG_ENTRY, "argc %d", 3);       // before the start trigger: dropped
    SLOG("zo_go", SLOG_ENTRY, "go");                 // start trigger fires, written
    SLOG("zo_main", SLOG_ENTRY, "argc %d", 3);       // excluded before the zo_* entry
    SLOG("zo_other", SLOG_ENTRY, "x=%d", 5);         // zo_* at level 2
    SLOG("zo_other", SLOG_DETAIL4, "detail");        // zo_* is levels 2-3 only
    SLOG("kx_main", SLOG_ENTRY, "ini");              // kx_* comes before !kx_main
    SLOG("io_read", SLOG_ENTRY, "file %s", "a.tvx"); // not written, still one deeper
    SLOG("io_read", SLOG_DETAIL4, "block %d", 7);    // the level-4-only entry
    SLOG("io_read", SLOG_EXIT, "OK");                // not written, one less deep
    SLOG("kx_main", SLOG_EXIT, "OK");
    SLOG("ui_panel", SLOG_ENTRY, "open");   // 2,5-5: level 2
    SLOG("ui_panel", SLOG_EXIT, "done");    // not level 3
    SLOG("ui_panel", SLOG_DETAIL5, "five"); // level 5
    SLOG("ui_panel", SLOG_DETAIL4, "four"); // not level 4
    SLOG("mh_alert", SLOG_WARNING, "warn %d", 1);
    SLOG("mh_alert", SLOG_ERROR, "BIG TROUBLE: %s", "no memory");
    SLOG("mh_alert", SLOG_DETAIL0, "zero");
    SLOG("zo_other", SLOG_EXIT, "OK");
    SLOG("mh_stop", SLOG_ENTRY, "first"); // stop trigger: first of two
    SLOG("zo_main", SLOG_EXIT, "done");
    SLOG("mh_stop", SLOG_ENTRY, "second"); // stop trigger fires, not written
    EXPECT_EQ(g_bSlogOn.load(), 0);
    EXPECT_FALSE(slog_wanted());
    SLOG("zo_other", SLOG_ENTRY, "after the stop");
    SlogME("zo_other", SLOG_ENTRY, "after the stop, called directly");
    // the end of tracing holds for every thread
    std::thread([] { SlogME("zo_other", SLOG_ENTRY, "another thread"); }).join();

    std::string log = trace_log(dir);
    EXPECT_EQ(masked(log), read_file(TARVEX_TEST_DATA "/trace/slglog.expected")) << log;
    // the clock column holds milliseconds since start
    EXPECT_NE(log.find(" >>zo_go: "), std::string::npos);
    long ms = std::stol(log.substr(log.find(" >>zo_go: ") + 10));
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 600000);
}

TEST(Trace, MatchFileGrammar) {
    TempDir dir;
    struct Case {
        const char* match;
        const char* name;
        const char* levels; // the levels written, as digits
    } cases[] = {
        {"3 nm\n", "nm", "34567"},
        {"2,5-5 nm\n", "nm", "25"},
        {"2,3 nm\n", "nm", "234567"},
        {"0-7 nm\n", "nm", "01234567"},
        {"2- nm\n", "nm", "234567"},
        {"2 - 4 nm\n", "nm", "234"},
        {"1,3,5-6 nm\n", "nm", "1356"},
        {"5-9 nm\n", "nm", "567"},
        {"8 nm\n9-9 nm\n", "nm", ""},
        {" \t4-4 nm\n", "nm", "4"},
        {"3\n2-\n", "nm", ""},
        {"2-3 nm\n", "nmx", ""},
        {"2-3 nm*\n", "nmx", "23"},
        {"2-3 nm*\n", "nm", "23"},
        {"2-3 n*\n", "nm", "23"},
        {"0-7 *\n", "anything", "01234567"},
        {"0-7 nm more words\n", "nm", "01234567"},
        {"! nm\n0-7 nm\n", "nm", ""},
        {"!nm*\n0-7 nm\n", "nm", ""},
        {"0-7 nm\n!nm\n", "nm", "01234567"},
        {"!\n0-7 nm\n", "nm", "01234567"},
        {"4-4 other\n# 0-7 nm\n", "nm", ""},
        {"0-7 nm\r\n", "nm", "01234567"},
        {"\r\n2-3 x\r\n0-1 nm\r\n", "nm", "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        with_match_file(dir, c.match);
        std::filesystem::remove(dir.file("slglog.txt"));
        for (int level = 0; level <= 7; level++)
            SLOG(c.name, level, "L%d", level);
        std::string log = trace_log(dir), got;
        for (int level = 0; level <= 7; level++)
            if (log.find("L" + std::to_string(level) + "\n") != std::string::npos)
                got += (char)('0' + level);
        EXPECT_EQ(got, c.levels) << log;
    }
}

// Only the first 500 entries count; the rest of the file is not read.
TEST(Trace, MatchTableHoldsFiveHundredEntries) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 500; i++)
        text += "!skip" + std::to_string(i) + "\n";
    with_match_file(dir, text + "0-7 nm\n");
    SLOG("nm", SLOG_DETAIL4, "not written");
    EXPECT_EQ(trace_log(dir), "");
    with_match_file(dir, text.substr(text.find('\n') + 1) + "0-7 nm\n");
    SLOG("nm", SLOG_DETAIL4, "written");
    EXPECT_NE(trace_log(dir).find("written"), std::string::npos);
}

TEST(Trace, Triggers) {
    TempDir dir;
    struct Case {
        const char* match;
        std::vector<const char*> calls; // level-4 traces, the name is the message
        const char* written;
    } cases[] = {
        {"start go 2\n0-7 *\n", {"a", "go", "a", "go", "a"}, "go a "},
        {"start x\nstart go\n0-7 *\n", {"a", "x", "a", "go", "a"}, "go a "},
        {"stop halt 2\n0-7 *\n", {"a", "halt", "a", "halt", "a"}, "a halt a "},
        {"stop halt 0\n0-7 *\n", {"a", "halt", "a"}, "a "},
        {"stop halt\n0-7 *\n", {"a", "halt", "a"}, "a "},
        {"Start go\nstop\nstopper a\n0-7 *\n", {"a", "go", "a"}, "a go a "},
        {"start go\nstop halt\n0-7 *\n", {"halt", "go", "a", "halt", "a"}, "go a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.match);
        with_match_file(dir, c.match);
        std::filesystem::remove(dir.file("slglog.txt"));
        for (const char* name : c.calls)
            SLOG(name, SLOG_DETAIL4, "%s", name);
        std::istringstream log(trace_log(dir));
        std::string line, got;
        while (std::getline(log, line))
            got += line.substr(line.rfind(' ') + 1) + " ";
        EXPECT_EQ(got, c.written);
    }
}

TEST(Trace, StartAndStopLinesAloneLeaveTracingOff) {
    TempDir dir;
    write_file(dir.file("slgmtch.txt"), "start zo_main\nstop zo_main 2\n");
    SlogIni(dir.path().c_str());
    EXPECT_EQ(g_bSlogRead.load(), 1);
    EXPECT_EQ(g_bSlogOn.load(), 0);
    EXPECT_FALSE(slog_wanted());
    SlogME("zo_main", SLOG_ENTRY, "called directly");
    SlogME("zo_main", SLOG_ENTRY, "called directly");
    EXPECT_FALSE(std::filesystem::exists(dir.file("slglog.txt")));
}

TEST(Trace, ArgumentsAreNotEvaluatedWhenOff) {
    TempDir dir;
    int evaluated = 0;
    auto argument = [&] { return ++evaluated; };
    // a match file without entries: tracing is off
    with_match_file(dir, "# nothing\n");
    SLOG("zo_main", SLOG_ENTRY, "%d", argument());
    SLOG("zo_main", SLOG_DETAIL4, "%d %d", argument(), argument());
    EXPECT_EQ(evaluated, 0);
    // on: the same call evaluates its arguments once
    with_match_file(dir, "0-7 zo_main\n");
    SLOG("zo_main", SLOG_ENTRY, "%d", argument());
    EXPECT_EQ(evaluated, 1);
    EXPECT_NE(trace_log(dir).find(">>zo_main: "), std::string::npos);
}

// With no match file in the trace folder, the first trace call looks in
// "SLOG" below the current folder; when that holds none either, no later
// call reaches the writer.
TEST(Trace, FallsBackToSlogBelowTheCurrentFolder) {
    TempDir dir;
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    SlogIni(dir.file("no such folder").c_str());
    EXPECT_EQ(g_bSlogRead.load(), 0);
    EXPECT_TRUE(slog_wanted());
    std::filesystem::create_directory(dir.file("SLOG"));
    write_file(dir.file("SLOG/slgmtch.txt"), "4 zo_main\n");
    SLOG("zo_main", SLOG_DETAIL4, "found");
    EXPECT_NE(read_file(dir.file("SLOG/slglog.txt")).find("found"), std::string::npos);

    SlogReset();
    std::filesystem::remove_all(dir.file("SLOG"));
    SlogIni(dir.file("no such folder").c_str());
    int evaluated = 0;
    SLOG("zo_main", SLOG_DETAIL4, "%d", ++evaluated);
    SLOG("zo_main", SLOG_DETAIL4, "%d", ++evaluated);
    EXPECT_EQ(evaluated, 1); // only the first call got through
    EXPECT_FALSE(slog_wanted());
    std::filesystem::current_path(cwd);
}

TEST(Trace, LongNamesAndMessagesAreCut) {
    TempDir dir;
    with_match_file(dir, "0-7 n*\n");
    std::string name(200, 'n'), message(1000, 'm');
    SLOG(name.c_str(), SLOG_ENTRY, "%s", message.c_str());
    SLOG(name.c_str(), SLOG_DETAIL4, "%s", message.c_str());
    std::istringstream log(trace_log(dir));
    std::string entry, detail;
    ASSERT_TRUE(std::getline(log, entry));
    ASSERT_TRUE(std::getline(log, detail));
    EXPECT_EQ(entry.size() + 1, 512u); // with its line end
    EXPECT_EQ(entry.substr(0, 3 + 127), " >>" + std::string(127, 'n'));
    EXPECT_EQ(detail.size() + 1, 512u);
    EXPECT_EQ(detail.substr(0, 3 + 127 + 2), " 4:" + std::string(128, ' ') + "m");
}

TEST(Trace, UnopenableTraceFileEndsTracing) {
    TempDir dir;
    with_match_file(dir, "0-7 zo_main\n");
    std::filesystem::create_directory(dir.file("slglog.txt")); // a folder in its place
    SLOG("zo_main", SLOG_ENTRY, "lost");
    EXPECT_EQ(g_bSlogOn.load(), 0);
    EXPECT_FALSE(slog_wanted());
}

// Lines of two threads are serialised, none is lost and none is torn.
TEST(Trace, ThreadsWriteWholeLines) {
    TempDir dir;
    with_match_file(dir, "4 worker*\n");
    auto work = [](const char* name) {
        for (int i = 0; i < 500; i++)
            SLOG(name, SLOG_DETAIL4, "line %d", i);
    };
    std::thread a(work, "worker_a"), b(work, "worker_b");
    a.join();
    b.join();
    std::istringstream log(trace_log(dir));
    std::string line;
    std::multiset<std::string> seen;
    while (std::getline(log, line)) {
        ASSERT_EQ(line.substr(0, 12), "4:         l") << line;
        seen.insert(line.substr(11));
    }
    EXPECT_EQ(seen.size(), 1000u);
    for (int i = 0; i < 500; i++)
        EXPECT_EQ(seen.count("line " + std::to_string(i)), 2u);
}

TEST(Trace, Md5OfTheMatchTable) {
    TempDir dir;
    // before any match file, the empty table is what it should be
    EXPECT_EQ(SlogMD5("at start"), 1);
    with_match_file(dir, "0-7 SlogMD5\n0-7 zo_*\n");
    EXPECT_EQ(SlogMD5("check"), 1);
    std::string log = trace_log(dir);
    EXPECT_NE(log.find(">>SlogMD5: "), std::string::npos);
    EXPECT_NE(log.find(": check\n"), std::string::npos);
    EXPECT_NE(log.find(": s_sSlog is the same, TRUE\n"), std::string::npos) << log;
}

TEST(Trace, DefaultFolderIsBelowHome) {
    const char* home = getenv("HOME");
    std::string saved = home ? home : "";
    char out[512];
    setenv("HOME", "/home/tech", 1);
    EXPECT_STREQ(slog_default_folder(out, sizeof out), "/home/tech/Tarvex/Densoria");
    EXPECT_STREQ(slog_default_folder(out, 10), ""); // does not fit: not cut
    unsetenv("HOME");
    EXPECT_STREQ(slog_default_folder(out, sizeof out), "");
    if (home) setenv("HOME", saved.c_str(), 1);
}

// ---------------------------------------------------------------------------
// Out-log

TEST(OutLog, AbsolutePathIsUsedAsGivenAndAppended) {
    TempDir trace, elsewhere;
    with_match_file(trace, "# nothing\n");
    std::string path = elsewhere.file("run.log");
    write_file(path, "from an earlier run\n");
    OutLogIni(path.c_str());
    OutLogLog("zo_main", "image %d of %d", 1, 3);
    OutLogLog("zo_main", "%s", "done");
    EXPECT_EQ(read_file(path), "from an earlier run\nimage 1 of 3\ndone\n");
    EXPECT_EQ(OutLogFailed(), 0);
    EXPECT_FALSE(std::filesystem::exists(trace.file("run.log")));
}

// A default installation: no match file in the trace folder, so the trace
// folder becomes "SLOG" below the current folder, which does not exist yet.
TEST(OutLog, RelativeNameOnADefaultInstallationMakesItsFolder) {
    TempDir dir;
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    SlogIni(dir.file("Tarvex/Densoria").c_str());
    SLOG("zo_main", SLOG_ENTRY, "argc %d", 3);
    OutLogIni("run.log");
    OutLogLog("zo_main", "Colony Tesk preferences require manual intervention. Cannot continue.");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(read_file(dir.file("SLOG/run.log")),
              "Colony Tesk preferences require manual intervention. Cannot continue.\n");
}

TEST(OutLog, UnopenableOutLogGoesToStandardError) {
    TempDir dir;
    with_match_file(dir, "0-7 OutLogLog\n");
    write_file(dir.file("plain file"), "x");
    std::string path = dir.file("plain file/run.log");
    OutLogIni(path.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(OutLogFailed(), 0);
    OutLogLog("zo_main", "line %d", 1);
    OutLogLog("zo_main", "line %d", 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "line 1\nline 2\n");
    EXPECT_EQ(OutLogFailed(), 1) << "the lines did not reach the out-log";
    EXPECT_NE(trace_log(dir).find("<<OutLogLog: "), std::string::npos);
    EXPECT_NE(trace_log(dir).find(": can't open logfile\n"), std::string::npos);
}

TEST(OutLog, RefusedNamesKeepTheOutLogAsItWas) {
    TempDir dir;
    with_match_file(dir, "0-7 OutLog*\n");
    // no out-log named yet: nothing is written anywhere
    testing::internal::CaptureStderr();
    OutLogLog("zo_main", "nowhere");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    OutLogIni("");
    std::string kept = dir.file("kept.log");
    OutLogIni(kept.c_str());
    OutLogIni(("/" + std::string(255, 'x')).c_str()); // 256 characters
    OutLogIni(std::string(250, 'y').c_str());         // too long below the trace folder
    OutLogLog("zo_main", "still here");
    EXPECT_EQ(read_file(kept), "still here\n");

    std::string log = trace_log(dir);
    EXPECT_NE(log.find(": blank log file\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": no blank names!!\n"), std::string::npos) << log;
    EXPECT_NE(log.find("E:OutLogIni: "), std::string::npos) << log;
}

TEST(OutLog, AnOutLogWhoseOnlyNameWasRefusedLosesNoLine) {
    TempDir dir;
    with_match_file(dir, "# nothing\n");
    OutLogIni(("/" + std::string(300, 'x')).c_str());
    testing::internal::CaptureStderr();
    OutLogLog("zo_main", "Image '%s' does not exist. Cannot continue", "plate02");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Image 'plate02' does not exist. Cannot continue\n");
    EXPECT_EQ(OutLogFailed(), 1);
}

TEST(OutLog, LongLinesAreCutTo512Characters) {
    TempDir dir;
    std::string path = dir.file("run.log");
    OutLogIni(path.c_str());
    OutLogLog("zo_main", "%s", std::string(600, 'z').c_str());
    EXPECT_EQ(read_file(path), std::string(512, 'z') + "\n");
}
