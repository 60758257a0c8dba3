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

// Decodes the character that starts text, which ends with a zero byte, into
// *code_point and returns the bytes it takes (at least 1): U+FFFD for a
// sequence that is no UTF-8 (a byte that cannot lead, a sequence cut short,
// an overlong form, a surrogate, a code point past U+10FFFF), which takes
// the bytes up to where it breaks off.
inline int32_t DecodeUtf8(const uint8_t* text, uint32_t* code_point) {
  const uint8_t lead = text[0];
  const int32_t trail = lead < 0x80    ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                                       : 1;
  uint32_t c = trail == 0 ? lead : lead & (0x3Fu >> trail);
  bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4);
  int32_t used = 1;
  for (int32_t k = 0; valid && k < trail; ++k) {
    valid = (text[used] & 0xC0) == 0x80;
    if (valid) c = (c << 6) | (text[used++] & 0x3Fu);
  }
  const uint32_t least = trail == 3 ? 0x10000 : trail == 2 ? 0x800 : 0;
  *code_point =
      valid && c >= least && c < 0x110000 && (c < 0xD800 || c > 0xDFFF)
          ? c
          : 0xFFFD;
  return used;
}

// True when code_point is a Unicode scalar value, which UTF-8 can spell.
inline bool IsScalarValue(uint32_t code_point) {
  return code_point < 0x110000 && (code_point < 0xD800 || code_point > 0xDFFF);
}

}  // namespace port

#endif  // PORT_UTF8_H_
