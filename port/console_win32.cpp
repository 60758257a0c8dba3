// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/console.h"
#include "port/text.h"
#include "port/utf16_win32.h"
#include "port/utf8.h"

namespace port {

namespace {

bool stdout_console = false;
bool stderr_console = false;

// Room for a line of text in UTF-16.
wchar_t wide_text[kMaxWideText];

HANDLE ConsoleOf(std::FILE* stream) {
  if (stream == stdout && stdout_console)
    return GetStdHandle(STD_OUTPUT_HANDLE);
  if (stream == stderr && stderr_console) return GetStdHandle(STD_ERROR_HANDLE);
  return nullptr;
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  // _isatty is also true for NUL, which is no console.
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// A failed call of the C library: the system's own code where the library
// kept one, else its errno. Both are cleared before each call, so neither
// is left over from an earlier one.
Status CrtFailed() {
  if (_doserrno != 0) {
    return Status::FromSystem(Operation::kWrite,
                              static_cast<uint32_t>(_doserrno));
  }
  return Status::FromErrno(Operation::kWrite, errno != 0 ? errno : EIO);
}

void ClearCrtError() {
  errno = 0;
  _doserrno = 0;
}

// Writes count UTF-16 units to the console behind stream, after what the C
// stream holds, so that the order stays.
Status WriteConsole(std::FILE* stream, HANDLE console, const wchar_t* text,
                    int count) {
  ClearCrtError();
  if (std::fflush(stream) != 0) return CrtFailed();
  while (count > 0) {
    DWORD wrote = 0;
    if (!WriteConsoleW(console, text, static_cast<DWORD>(count), &wrote,
                       nullptr)) {
      return Status::FromSystem(Operation::kWrite, GetLastError());
    }
    if (wrote == 0) {
      return Status::FromSystem(Operation::kWrite, ERROR_WRITE_FAULT);
    }
    text += wrote;
    count -= static_cast<int>(wrote);
  }
  return Status();
}

}  // namespace

void ReopenClosedStandardStreams(bool* stdout_closed) {
  // Windows hands out no lowest free number that a file could take in place
  // of a closed stream; a missing standard output makes the writes fail.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  *stdout_closed = out == nullptr || out == INVALID_HANDLE_VALUE;
}

bool HasOwnConsoleWindow() {
  // Wine gives a program started from a Unix terminal a console of its own,
  // whose only process it is, as if it had been double-clicked: there the
  // count tells nothing.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll != nullptr &&
      GetProcAddress(ntdll, "wine_get_version") != nullptr) {
    return false;
  }
  // 0 with no console at all (every stream redirected), 2 or more in a
  // console someone typed the command into.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

void SetUpConsole() {
  stdout_console = IsConsole(STD_OUTPUT_HANDLE);
  stderr_console = IsConsole(STD_ERROR_HANDLE);
}

// A write to a closed pipe already fails with an error here.
void KeepRunningWhenOutputCloses() {}

TextStream GetTextStream(std::FILE* stream) {
  const bool console = ConsoleOf(stream) != nullptr;
  return {console, console};
}

Status WriteBytes(std::FILE* stream, const char* bytes, size_t size) {
  ClearCrtError();
  return std::fwrite(bytes, 1, size, stream) == size ? Status() : CrtFailed();
}

Status WriteCodePoints(std::FILE* stream, const uint32_t* code_points,
                       int32_t count) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    return Status::FromSystem(Operation::kWrite, ERROR_INVALID_HANDLE);
  }
  wchar_t buffer[256];
  int used = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (used > 250) {
      const Status status = WriteConsole(stream, console, buffer, used);
      if (!status.ok()) return status;
      used = 0;
    }
    const uint32_t c = code_points[i];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      buffer[used++] = L'?';
    } else if (c > 0xFFFF) {
      buffer[used++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      buffer[used++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      buffer[used++] = static_cast<wchar_t>(c);
    }
  }
  return WriteConsole(stream, console, buffer, used);
}

Status WriteUserText(std::FILE* stream, const char* text) {
  const int units =
      Utf8ToWide(text, std::strlen(text), wide_text, kMaxWideText);
  if (units < 0) {
    return Status::FromSystem(Operation::kWrite, ERROR_INSUFFICIENT_BUFFER);
  }
  const HANDLE console = ConsoleOf(stream);
  if (console != nullptr)
    return WriteConsole(stream, console, wide_text, units);
  if (units == 0) return Status();
  // Written to a file or pipe, the text goes in the code page that the
  // rest of the output uses, spelled as names are; '?' stands for a
  // character it has no code for. Each byte of the text (fewer than
  // kMaxWideText) takes at most two.
  static char bytes[2 * kMaxWideText];
  size_t size = 0;
  for (const uint8_t* at = reinterpret_cast<const uint8_t*>(text); *at != 0;) {
    uint32_t code_point = 0;
    at += DecodeUtf8(at, &code_point);
    const int32_t spelled = SpellCp932(code_point, bytes + size);
    if (spelled == 0) bytes[size++] = '?';
    size += static_cast<size_t>(spelled);
  }
  return WriteBytes(stream, bytes, size);
}

Status WriteUtf8(std::FILE* stream, const char* text, size_t size) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) return WriteBytes(stream, text, size);
  const int units = Utf8ToWide(text, size, wide_text, kMaxWideText);
  if (units < 0) {
    return Status::FromSystem(Operation::kWrite, ERROR_INSUFFICIENT_BUFFER);
  }
  return WriteConsole(stream, console, wide_text, units);
}

Status SetBinaryOutput(std::FILE* stream) {
  ClearCrtError();
  if (std::fflush(stream) != 0) return CrtFailed();
  ClearCrtError();
  return _setmode(_fileno(stream), _O_BINARY) != -1 ? Status() : CrtFailed();
}

Status FlushStream(std::FILE* stream) {
  ClearCrtError();
  return std::fflush(stream) == 0 ? Status() : CrtFailed();
}

// The C library reports a write to a pipe whose reader has gone as EINVAL,
// keeping the system's own code: the pipe is being closed, is broken or is
// no longer connected, by the system and its version.
bool IsReaderGone(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_NO_DATA) ||
         status.Is(Status::Source::kSystem, ERROR_BROKEN_PIPE) ||
         status.Is(Status::Source::kSystem, ERROR_PIPE_NOT_CONNECTED) ||
         status.Is(Status::Source::kErrno, EPIPE);
}

}  // namespace port
