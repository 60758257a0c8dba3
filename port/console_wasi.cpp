// SPDX-License-Identifier: MIT

// The standard streams on WASI that differ from POSIX; console_stdio.cpp
// writes to them.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "port/console.h"

namespace port {

void ReopenClosedStandardStreams(bool* stdout_closed) {
  // WASI has no null device to open, and its host numbers the descriptors
  // it hands out: a standard stream it did not hand over stays missing, and
  // writes to it fail.
  *stdout_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
}

// WASI has no signals: a write to a stream whose reader has gone fails with
// EPIPE, and the program goes on.
void KeepRunningWhenOutputCloses() {}

bool HasOwnConsoleWindow() { return false; }

}  // namespace port
