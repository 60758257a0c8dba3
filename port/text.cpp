// SPDX-License-Identifier: MIT

// What every host shares of its text: text the user gives, spelled in code
// page 932 by turning the host's own decoding (DecodeCp932) round, so that a
// spelling always reads back as the character it spells and every host
// spells a character alike.

#include "port/text.h"

#include <algorithm>
#include <cstring>

#include "port/check.h"

namespace port {

namespace {

// Lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, second bytes 0x40 to 0xFC.
constexpr int32_t kPairCount = ((0xA0 - 0x81) + (0xFD - 0xE0)) * (0xFD - 0x40);
// Room for every single byte from 0x80 and every pair.
constexpr int32_t kMaxCodes = 0x80 + kPairCount;

// Every code of a character beyond ASCII, as code point << 16 | code (every
// character of code page 932 lies in the BMP), sorted: a character's codes
// in byte order. Listed on first use; -1 before.
uint32_t codes[kMaxCodes];
int32_t code_count = -1;

bool IsLeadByte(int byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

void ListCodes() {
  if (code_count >= 0) return;
  code_count = 0;
  const auto add = [](uint32_t code_point, int code) {
    if (code_point == 0xFFFD || code_point > 0xFFFF) return;
    codes[code_count++] = code_point << 16 | static_cast<uint32_t>(code);
  };
  for (int first = 0x80; first <= 0xFF; ++first) {
    uint8_t text[2] = {static_cast<uint8_t>(first), 0};
    uint32_t code_point = 0;
    if (DecodeCp932(text, 1, &code_point) == 1) add(code_point, first);
    if (!IsLeadByte(first)) continue;
    for (int second = 0x40; second <= 0xFC; ++second) {
      text[1] = static_cast<uint8_t>(second);
      if (DecodeCp932(text, 2, &code_point) == 2) {
        add(code_point, first << 8 | second);
      }
    }
  }
  std::sort(codes, codes + code_count);
}

}  // namespace

int32_t SpellCp932(uint32_t code_point, char* out) {
  // Every host decodes the single bytes below 0x80 as ASCII.
  if (code_point < 0x80) {
    out[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point > 0xFFFF) return 0;
  ListCodes();
  // Every copy lies after the code it repeats but the NEC-selected ones,
  // which lie before the IBM extensions they repeat: the first code in
  // byte order outside their rows is the one to write.
  const uint32_t* const begin = codes;
  const uint32_t* const end = codes + code_count;
  for (const uint32_t* at = std::lower_bound(begin, end, code_point << 16);
       at != end && *at >> 16 == code_point; ++at) {
    const uint32_t code = *at & 0xFFFF;
    if (code >> 8 == 0xED || code >> 8 == 0xEE) continue;
    if (code <= 0xFF) {
      out[0] = static_cast<char>(code);
      return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
  }
  return 0;
}

bool HostNameToCp932(const char* host_name, char* cp932, size_t room) {
  const size_t length = std::strlen(host_name);
  if (!ConvertsText()) {
    if (length >= room) return false;
    std::memcpy(cp932, host_name, length + 1);
    return true;
  }
  // Every character takes at least one byte: more than room - 1 never fit.
  uint32_t code_points[256];
  D88_CHECK(room <= sizeof code_points / sizeof code_points[0]);
  if (room == 0) return false;
  const int32_t count =
      DecodeHostText(host_name, code_points, static_cast<int32_t>(room - 1));
  if (count < 0) return false;
  size_t used = 0;
  for (int32_t i = 0; i < count; ++i) {
    // U+FFFD also stands for host text that does not decode; code page 932
    // has no code for it either way.
    char code[2];
    const size_t size = static_cast<size_t>(SpellCp932(code_points[i], code));
    if (size == 0 || room - 1 - used < size) return false;
    std::memcpy(cp932 + used, code, size);
    used += size;
  }
  cp932[used] = '\0';
  return true;
}

}  // namespace port
