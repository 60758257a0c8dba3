// SPDX-License-Identifier: MIT

// Prints how this host spells each character in code page 932 when it names
// an entry (port::HostNameToCp932): every code point of the BMP, given in
// UTF-8 as a UTF-8 locale (and Windows, in any locale) gives names. One line
// for each that has a spelling, in order: the code point and the spelling's
// bytes in hexadecimal ("9AD9 FB FC"). Built for every host, so that the
// tests can hold each host's list to the native one
// (tests/cp932_spelling_test.cpp).

#include <cstdio>

#include "port/text.h"
#include "port/utf8.h"

int main() {
  port::SetUpText();
  if (!port::ConvertsText()) {
    std::fprintf(stderr, "cp932_spellings: run in a UTF-8 locale\n");
    return 2;
  }
  for (uint32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (!port::IsScalarValue(code_point)) continue;
    char name[port::kMaxUtf8Bytes + 1];
    name[port::EncodeUtf8(code_point, name)] = '\0';
    char spelled[4];
    if (!port::HostNameToCp932(name, spelled, sizeof spelled)) continue;
    std::printf("%04X", static_cast<unsigned>(code_point));
    for (const char* byte = spelled; *byte != '\0'; ++byte) {
      std::printf(" %02X", static_cast<unsigned>(static_cast<uint8_t>(*byte)));
    }
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
