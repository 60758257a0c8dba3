// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "port/console.h"

namespace port {

void ReopenClosedStandardStreams(bool* stdout_closed) {
  *stdout_closed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) *stdout_closed = true;
    // The lowest free descriptor is the one that was closed.
    open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

void KeepRunningWhenOutputCloses() { signal(SIGPIPE, SIG_IGN); }

bool HasOwnConsoleWindow() { return false; }

}  // namespace port
