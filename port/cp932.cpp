// SPDX-License-Identifier: MIT

#include "port/cp932.h"

namespace port {

namespace {

#include "port/cp932_table.inc"

// The code point of the pair lead, trail; 0 where the code page has none.
uint32_t DecodePair(uint8_t lead, uint8_t trail) {
  if (trail < 0x40 || trail > 0xFC) return 0;
  const int row = lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + (0xA0 - 0x81);
  return kCp932Pairs[row][trail - 0x40];
}

}  // namespace

int32_t DecodeCp932ByTable(const uint8_t* text, int32_t size,
                           uint32_t* code_point) {
  *code_point = 0xFFFD;
  const uint8_t first = text[0];
  // Undecodable on every host, as on POSIX and Windows.
  if (first == 0x80 || first == 0xA0 || first >= 0xFD) return 1;
  if (first < 0x80) {
    *code_point = first;
    return 1;
  }
  if (first >= 0xA1 && first <= 0xDF) {
    *code_point = kCp932Single[first - 0xA1];
    return 1;
  }
  // A lead byte, alone at the end or with a second byte the code page does
  // not pair it with, decodes to nothing.
  const uint32_t pair = size >= 2 ? DecodePair(first, text[1]) : 0;
  if (pair == 0) return 1;
  *code_point = pair;
  return 2;
}

int32_t SpellCp932ByTable(uint32_t code_point, char* out, size_t room) {
  if (code_point < 0x80) {
    if (room < 1) return 0;
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  for (int byte = 0xA1; byte < 0xE0; ++byte) {
    if (kCp932Single[byte - 0xA1] != code_point) continue;
    if (room < 1) return 0;
    out[0] = static_cast<char>(byte);
    return 1;
  }
  // In byte order, every copy of a character lies after the code it
  // repeats, but the NEC-selected copies (leads 0xED and 0xEE), which lie
  // before the IBM extensions they repeat: the first code outside their
  // rows is the one Windows writes.
  for (int row = 0; row < kCp932LeadCount; ++row) {
    const int lead = row < 0xA0 - 0x81 ? 0x81 + row : 0xE0 + row - (0xA0 - 0x81);
    if (lead == 0xED || lead == 0xEE) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (kCp932Pairs[row][trail - 0x40] != code_point) continue;
      if (room < 2) return 0;
      out[0] = static_cast<char>(lead);
      out[1] = static_cast<char>(trail);
      return 2;
    }
  }
  return 0;
}

}  // namespace port
