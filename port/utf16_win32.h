// SPDX-License-Identifier: MIT

// UTF-16, which every Windows call with a W takes, from the UTF-8 in which
// the program carries paths and text. For the Windows sources only.

#ifndef PORT_UTF16_WIN32_H_
#define PORT_UTF16_WIN32_H_

#include <windows.h>

#include <cstddef>

namespace port {

// The longest command line Windows passes, in UTF-16 units; room enough for
// any path.
constexpr int kMaxWideText = 32768;

// Fills wide (room units) with UTF-8 text of size bytes, zero-terminated.
// Bytes that are not UTF-8 become U+FFFD. Returns the units written, or -1
// when the text does not fit.
inline int Utf8ToWide(const char* text, size_t size, wchar_t* wide, int room) {
  if (size == 0) {
    wide[0] = L'\0';
    return 0;
  }
  if (size >= static_cast<size_t>(room)) return -1;
  const int units = MultiByteToWideChar(CP_UTF8, 0, text,
                                        static_cast<int>(size), wide, room - 1);
  if (units <= 0) return -1;
  wide[units] = L'\0';
  return units;
}

}  // namespace port

#endif  // PORT_UTF16_WIN32_H_
