// SPDX-License-Identifier: MIT

// Code page 932 as a POSIX host's iconv reads it, one character at a time:
// how the project's own table (port/cp932.h) is made (make_cp932_table.cpp)
// and checked (tests/text_wasi_test.cpp), and what every host's spellings
// are held to (tests/cp932_spelling_test.cpp). For programs that run on the
// build host, not for the tools themselves.

#ifndef PORT_CP932_ICONV_H_
#define PORT_CP932_ICONV_H_

#include <iconv.h>

#include <cstddef>
#include <cstdint>

namespace port {

// The one character that all size bytes (1 or 2) make through converter,
// opened from "CP932" to "UTF-32LE"; 0 when they make none or more than one.
inline uint32_t DecodeWithIconv(iconv_t converter, const uint8_t* bytes,
                                size_t size) {
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t in_left = size;
  uint8_t utf32[8];
  char* out = reinterpret_cast<char*>(utf32);
  size_t out_left = sizeof utf32;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &out, &out_left) ==
          static_cast<size_t>(-1) ||
      in_left != 0 || sizeof utf32 - out_left != 4) {
    return 0;
  }
  return static_cast<uint32_t>(utf32[0]) |
         static_cast<uint32_t>(utf32[1]) << 8 |
         static_cast<uint32_t>(utf32[2]) << 16 |
         static_cast<uint32_t>(utf32[3]) << 24;
}

}  // namespace port

#endif  // PORT_CP932_ICONV_H_
