// The desktop handler of documents: the shell's codes for a missing
// document, a handler that cannot be started and one that was, and the
// detached start itself with real programs.

#include "platform/win/win_shell.h"

#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

std::string s_last;
int s_result = 1;
int launcher(const char* document) {
    s_last = document;
    return s_result;
}

TEST(WinShell, CodesForMissingStartedAndUnstartableDocuments) {
    TempDir dir;
    const std::string doc = dir.file("guide.chm");
    write_file(doc, "x");
    win_shell_set_launcher(launcher);
    struct {
        const char* file;
        int launcher_result;
        intptr_t code;
        bool asked;
    } rows[] = {
        {nullptr, 1, WIN_SHELL_FILE_NOT_FOUND, false},
        {"", 1, WIN_SHELL_FILE_NOT_FOUND, false},
        {"/no/such/folder/guide.chm", 1, WIN_SHELL_FILE_NOT_FOUND, false},
        {doc.c_str(), 0, WIN_SHELL_NO_ASSOCIATION, true},
        {doc.c_str(), 1, WIN_SHELL_STARTED, true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.file ? r.file : "(null)");
        s_last.clear();
        s_result = r.launcher_result;
        EXPECT_EQ(ShellExecuteA(nullptr, nullptr, r.file, nullptr, nullptr, 1), r.code);
        EXPECT_EQ(s_last, r.asked ? doc : "");
    }
    EXPECT_GT(WIN_SHELL_STARTED, 32);
    EXPECT_LT(WIN_SHELL_NO_ASSOCIATION, 33);
    EXPECT_EQ(win_shell_set_launcher(nullptr), launcher);
}

TEST(WinShell, TheHandlerStartsDetachedAndAMissingOneIsReported) {
    TempDir dir;
    const std::string mark = dir.file("started");
    // a viewer that waits for the test's word before it finishes: had the
    // call waited for it, it would have finished (after ten seconds) first
    const std::string script = dir.file("viewer.sh");
    write_file(script, "#!/bin/sh\ni=0\nwhile [ ! -e \"$1.go\" ] && [ $i -lt 200 ]; do sleep 0.05; "
                       "i=$((i+1)); done\n: > \"$1\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    EXPECT_EQ(win_shell_spawn_detached(script.c_str(), mark.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(mark));
    write_file(mark + ".go", "");
    for (int i = 0; i < 200 && !std::filesystem::exists(mark); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(mark));

    EXPECT_EQ(win_shell_spawn_detached(dir.file("no-such-viewer").c_str(), mark.c_str()), 0);
    EXPECT_EQ(win_shell_spawn_detached("tarvex-no-such-program-on-path", mark.c_str()), 0);
}

} // namespace
