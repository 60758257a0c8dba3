// SPDX-License-Identifier: MIT

// Writes the project's own code page 932 table (port/cp932.h), as C++
// source, from the iconv of the host that runs it: the same converter the
// POSIX build decodes with, asked about every byte and byte pair one
// character at a time, so that every build reads every name alike. The table
// is kept in the tree, port/cp932_table.inc, and written anew only where a
// host's iconv is found to read otherwise (the target cp932_table).
// Usage: make_cp932_table OUTPUT

#include <cstdint>
#include <cstdio>

#include "port/cp932_iconv.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s OUTPUT\n", argv[0]);
    return 1;
  }
  const iconv_t converter = iconv_open("UTF-32LE", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "%s: the host's iconv has no CP932\n", argv[0]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// SPDX-License-Identifier: MIT\n\n"
               "// Written by make_cp932_table from a POSIX host's iconv: the "
               "project's own\n// code page 932 table (port/cp932.h). 0 marks "
               "bytes that do not decode.\n\n"
               "// Lead bytes 0x81 to 0x9F, then 0xE0 to 0xFC.\n"
               "constexpr int kCp932LeadCount = %d;\n\n",
               (0xA0 - 0x81) + (0xFD - 0xE0));
  // Single bytes 0xA1 to 0xDF: half-width katakana.
  std::fprintf(out, "constexpr uint16_t kCp932Single[0xE0 - 0xA1] = {");
  for (int byte = 0xA1; byte < 0xE0; ++byte) {
    const uint8_t bytes[1] = {static_cast<uint8_t>(byte)};
    std::fprintf(
        out, "%s0x%04X,", (byte - 0xA1) % 8 == 0 ? "\n    " : " ",
        static_cast<unsigned>(port::DecodeWithIconv(converter, bytes, 1)));
  }
  std::fprintf(out, "\n};\n\n");
  // Pairs: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, second bytes 0x40 to
  // 0xFC, every one of them asked about.
  std::fprintf(out,
               "constexpr uint16_t kCp932Pairs[kCp932LeadCount][0xFD - 0x40] = "
               "{");
  bool fits = true;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead < 0xE0) continue;
    std::fprintf(out, "\n    {  // 0x%02X", lead);
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const uint8_t bytes[2] = {static_cast<uint8_t>(lead),
                                static_cast<uint8_t>(trail)};
      const uint32_t code_point = port::DecodeWithIconv(converter, bytes, 2);
      fits = fits && code_point <= 0xFFFF;
      std::fprintf(out, "%s0x%04X,",
                   (trail - 0x40) % 8 == 0 ? "\n        " : " ",
                   static_cast<unsigned>(code_point));
    }
    std::fprintf(out, "\n    },");
  }
  std::fprintf(out, "\n};\n");
  iconv_close(converter);
  if (!fits) {
    std::fprintf(stderr, "%s: a character lies outside the BMP\n", argv[0]);
    return 1;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
