// SPDX-License-Identifier: MIT

// UTF-8, the same on every host.

#ifndef PORT_UTF8_H_
#define PORT_UTF8_H_

#include <cstdint>

namespace port {

// The most bytes one code point takes.
constexpr int32_t kMaxUtf8Bytes = 4;

// Writes code_point in UTF-8 at out, which has room for kMaxUtf8Bytes, and
// returns the bytes written. Requires code_point to be a Unicode scalar
// value (below 0x110000, no surrogate).
inline int32_t EncodeUtf8(uint32_t code_point, char* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code_point >> 18));
  out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

// True when code_point is a Unicode scalar value, which UTF-8 can spell.
inline bool IsScalarValue(uint32_t code_point) {
  return code_point < 0x110000 && (code_point < 0xD800 || code_point > 0xDFFF);
}

}  // namespace port

#endif  // PORT_UTF8_H_
