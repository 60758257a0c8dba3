// SPDX-License-Identifier: MIT

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "port/arguments.h"
#include "port/utf16_win32.h"

namespace port {

namespace {

// Arguments in UTF-8: each UTF-16 unit takes at most 3 bytes, a pair of
// surrogates 4, and each argument a terminating zero.
char argument_bytes[4 * kMaxWideText];
char* argument_list[kMaxWideText / 2 + 1];

}  // namespace

void GetArguments(int* argc, char*** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return;
  char* out = argument_bytes;
  char* const end = argument_bytes + sizeof argument_bytes;
  int taken = 0;
  for (; taken < count && taken < kMaxWideText / 2; ++taken) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide[taken], -1, out,
                            static_cast<int>(end - out), nullptr, nullptr);
    if (bytes <= 0) break;
    argument_list[taken] = out;
    out += bytes;
  }
  LocalFree(wide);
  argument_list[taken] = nullptr;
  *argc = taken;
  *argv = argument_list;
}

}  // namespace port
