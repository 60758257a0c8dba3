// SPDX-License-Identifier: MIT

// What every host shares of its text: text the user gives, spelled in code
// page 932 by the project's own table (port/cp932.h) and read back by the
// host's own decoding (DecodeCp932), so that every host spells a character
// alike and a spelling always reads back as the character it spells.

#include "port/text.h"

#include <cstring>

#include "port/check.h"
#include "port/cp932.h"

namespace port {

int32_t SpellCp932(uint32_t code_point, char* out) {
  const int32_t size = SpellCp932ByTable(code_point, out, 2);
  // The code must read back as the character on this host too.
  uint32_t back = 0;
  if (size == 0 ||
      DecodeCp932(reinterpret_cast<const uint8_t*>(out), size, &back) != size ||
      back != code_point) {
    return 0;
  }
  return size;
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
