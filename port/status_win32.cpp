// SPDX-License-Identifier: MIT

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "port/status.h"

namespace port {

const char* DescribeReason(const Status& status, char* text, size_t size) {
  // Cleared first, so the early returns for success and own reasons leave "".
  text[0] = '\0';
  switch (status.source()) {
    case Status::Source::kNone:
    case Status::Source::kOwn:
      return text;
    case Status::Source::kErrno:
      std::snprintf(text, size, "%s",
                    std::strerror(static_cast<int>(status.code())));
      return text;
    case Status::Source::kSystem:
      break;
  }
  wchar_t words[256];
  const DWORD units =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, status.code(), 0, words, 256, nullptr);
  // System messages end in a line break and sometimes a full stop.
  DWORD end = units;
  while (end > 0 && (words[end - 1] == L'\r' || words[end - 1] == L'\n' ||
                     words[end - 1] == L'.' || words[end - 1] == L' ')) {
    --end;
  }
  // One byte is kept back for the terminator. A conversion that fails, or would overflow text,
  // returns 0.
  const int bytes =
      end == 0 || size < 2
          ? 0
          : WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(end), text,
                                static_cast<int>(size - 1), nullptr, nullptr);
  if (bytes > 0) {
    text[bytes] = '\0';
  } else {
    // Without words the number stands instead, e.g. code 5 gives "error 5", cut to fit.
    std::snprintf(text, size, "error %lu",
                  static_cast<unsigned long>(status.code()));
  }
  return text;
}

}  // namespace port
