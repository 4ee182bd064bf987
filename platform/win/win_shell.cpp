// win_shell.cpp - the desktop handler of documents (see win_shell.h). The
// handler runs in a grandchild in a session of its own: the child exits at
// once and is reaped here, so no zombie stays and the handler is never
// waited for. Whether the exec succeeded comes back through a pipe that
// the exec closes (close-on-exec): no bytes read means started, an errno
// read means the program could not be run.

#include "platform/win/win_shell.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

WIN_SHELL_LAUNCHER s_launcher = nullptr;

int xdg_open(const char* document) {
    return win_shell_spawn_detached("xdg-open", document);
}

} // namespace

int win_shell_spawn_detached(const char* program, const char* document) {
    if (!program || !document) return 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 0;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (child == 0) {
        // only async-signal-safe calls from here on
        close(fds[0]);
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            char* const argv[] = {const_cast<char*>(program), const_cast<char*>(document), nullptr};
            execvp(program, argv);
            int e = errno;
            (void)!write(fds[1], &e, sizeof e);
            _exit(127);
        }
        if (grandchild < 0) {
            int e = errno;
            (void)!write(fds[1], &e, sizeof e);
        }
        _exit(0);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t n;
    while ((n = read(fds[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return n == 0 ? 1 : 0;
}

WIN_SHELL_LAUNCHER win_shell_set_launcher(WIN_SHELL_LAUNCHER launcher) {
    WIN_SHELL_LAUNCHER old = s_launcher;
    s_launcher = launcher;
    return old;
}

intptr_t ShellExecuteA(void*, const char*, const char* file, const char*, const char*, int) {
    struct stat st;
    if (!file || !file[0] || stat(file, &st) != 0) return WIN_SHELL_FILE_NOT_FOUND;
    const int started = (s_launcher ? s_launcher : xdg_open)(file);
    return started ? WIN_SHELL_STARTED : WIN_SHELL_NO_ASSOCIATION;
}
