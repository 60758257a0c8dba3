// SPDX-License-Identifier: MIT

#include "port/windows_name.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "port/text.h"

namespace port {

namespace {

// Judged on the characters, never the bytes: 0x5C and 0x7C are also second
// bytes of double-byte characters (ソ is 83 5C, ポ is 83 7C).
bool Reserved(uint32_t c) {
  return c < 0x20 || c == 0x7F || c == 0xFFFD ||
         (c < 0x80 &&
          std::strchr("<>:\"\\|?*", static_cast<int>(c)) != nullptr);
}

// base, the name's part before its first '.', in upper case: a device?
bool IsDeviceName(const char* base) {
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (std::strcmp(base, device) == 0) return true;
  }
  return std::strlen(base) == 4 &&
         (std::strncmp(base, "COM", 3) == 0 ||
          std::strncmp(base, "LPT", 3) == 0) &&
         base[3] >= '0' && base[3] <= '9';
}

}  // namespace

bool WindowsTakesName(const char* name) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(name);
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  if (length == 0) return false;
  // Room for the longest device name and one more character, which tells a
  // longer base from it.
  char base[9] = {};
  int32_t base_length = 0;
  bool in_base = true;
  uint32_t last = 0;
  for (int32_t at = 0; at < length;) {
    uint32_t c = 0;
    at += DecodeCp932(text + at, length - at, &c);
    if (Reserved(c)) return false;
    if (c == '.') in_base = false;
    if (in_base && base_length < 8) {
      base[base_length++] = c >= 'a' && c <= 'z'
                                ? static_cast<char>(c - 'a' + 'A')
                            : c < 0x80 ? static_cast<char>(c)
                                       : '_';
    }
    last = c;
  }
  return last != '.' && last != ' ' && !IsDeviceName(base);
}

}  // namespace port
