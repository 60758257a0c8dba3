// SPDX-License-Identifier: MIT

// The standard streams on the hosts whose C library writes bytes to them as
// they are (POSIX, WASI): terminals told apart, and text written in the
// spelling port/text.h makes.

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "port/console.h"
#include "port/text.h"

namespace port {

namespace {

bool stdout_terminal = false;
bool stderr_terminal = false;

// The stdio calls set errno only when they fail, and not always then: it
// is cleared first, so that a reason left over from an earlier call is
// never taken for this one's.
Status Failed() {
  return Status::FromErrno(Operation::kWrite, errno != 0 ? errno : EIO);
}

}  // namespace

void SetUpConsole() {
  stdout_terminal = isatty(STDOUT_FILENO) == 1;
  stderr_terminal = isatty(STDERR_FILENO) == 1;
}

TextStream GetTextStream(std::FILE* stream) {
  const bool terminal = stream == stdout   ? stdout_terminal
                        : stream == stderr ? stderr_terminal
                                           : isatty(fileno(stream)) == 1;
  return {ConvertsText(), terminal};
}

Status WriteBytes(std::FILE* stream, const char* bytes, size_t size) {
  errno = 0;
  return std::fwrite(bytes, 1, size, stream) == size ? Status() : Failed();
}

Status WriteCodePoints(std::FILE* stream, const uint32_t* code_points,
                       int32_t count) {
  char spelled[1024];
  while (count > 0) {
    int32_t used = 0;
    const size_t size =
        SpellText(code_points, count, spelled, sizeof spelled, &used);
    const Status status = WriteBytes(stream, spelled, size);
    if (!status.ok()) return status;
    code_points += used;
    count -= used;
  }
  return Status();
}

Status WriteUserText(std::FILE* stream, const char* text) {
  errno = 0;
  return std::fputs(text, stream) >= 0 ? Status() : Failed();
}

Status WriteUtf8(std::FILE* stream, const char* text, size_t size) {
  return WriteBytes(stream, text, size);
}

// Text and binary streams are one here.
Status SetBinaryOutput(std::FILE*) { return Status(); }

Status FlushStream(std::FILE* stream) {
  errno = 0;
  return std::fflush(stream) == 0 ? Status() : Failed();
}

bool IsReaderGone(const Status& status) {
  return status.Is(Status::Source::kErrno, EPIPE);
}

}  // namespace port
