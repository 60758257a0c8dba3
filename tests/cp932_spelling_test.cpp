// SPDX-License-Identifier: MIT

// Names the user gives are spelled in code page 932 alike on every host:
// what cp932_spellings prints, natively, under Wine or under Node's WASI
// (D88_TOOL_*), is held character by character to what this host's C
// library writes where that reads back as the same character, which for
// the characters with two or three codes is what Windows writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "port/cp932_iconv.h"
#include "tests/test_support.h"

namespace d88test {
namespace {

// Code point -> its spelling's bytes in hexadecimal ("FB FC").
using Spellings = std::map<uint32_t, std::string>;

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", i > 0 ? " " : "", bytes[i]);
    hex += byte;
  }
  return hex;
}

// Every character of the BMP that this host's iconv writes in code page
// 932 as a code that it reads back as the same character.
Spellings WrittenByIconv() {
  const iconv_t to_cp932 = iconv_open("CP932", "UTF-32LE");
  const iconv_t from_cp932 = iconv_open("UTF-32LE", "CP932");
  const iconv_t none = reinterpret_cast<iconv_t>(-1);
  Spellings spellings;
  EXPECT_NE(to_cp932, none);
  EXPECT_NE(from_cp932, none);
  if (to_cp932 == none || from_cp932 == none) return spellings;
  for (uint32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    uint8_t utf32[4];
    for (int i = 0; i < 4; ++i) {
      utf32[i] = static_cast<uint8_t>(code_point >> (8 * i));
    }
    char* in = reinterpret_cast<char*>(utf32);
    size_t in_left = sizeof utf32;
    uint8_t code[4];
    char* out = reinterpret_cast<char*>(code);
    size_t out_left = sizeof code;
    iconv(to_cp932, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to_cp932, &in, &in_left, &out, &out_left) ==
        static_cast<size_t>(-1)) {
      continue;
    }
    const size_t size = sizeof code - out_left;
    if (port::DecodeWithIconv(from_cp932, code, size) == code_point) {
      spellings[code_point] = Hex(code, size);
    }
  }
  iconv_close(to_cp932);
  iconv_close(from_cp932);
  return spellings;
}

// What cp932_spellings of the build under test prints, read back.
Spellings Listed() {
  TempDir folder;
  RunOptions options;
  options.locale = "C.UTF-8";
  const RunResult run = RunTool("cp932_spellings", {}, folder.path(), options);
  EXPECT_EQ(run.status, 0) << run.err;
  Spellings spellings;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    unsigned code_point = 0;
    int taken = 0;
    if (std::sscanf(line.c_str(), "%X %n", &code_point, &taken) != 1 ||
        taken == 0) {
      ADD_FAILURE() << "cannot read the line " << line;
      continue;
    }
    spellings[code_point] = line.substr(static_cast<size_t>(taken));
  }
  return spellings;
}

TEST(Cp932SpellingTest, OneCodeForEachCharacterThatReadsBackAsIt) {
  const Spellings spellings = WrittenByIconv();
  const struct {
    uint32_t code_point;
    const char* spelled;  // empty: none
  } cases[] = {
      // IBM extensions, never their NEC-selected copies (0xED, 0xEE)
      {0x9AD9, "FB FC"},  // 髙, not EE E0
      {0x7E8A, "FA 5C"},  // 纊, not ED 40
      {0xFA11, "FA B1"},  // 﨑
      {0x5F45, "FA 67"},  // 彅
      {0x2170, "FA 40"},  // ⅰ
      {0xFF07, "FA 56"},  // ＇
      // NEC row 13 before the IBM extensions
      {0x2160, "87 54"},  // Ⅰ
      {0x2116, "87 82"},  // №
      {0x3231, "87 8A"},  // ㈱
      // JIS X 0208 before NEC row 13 and the IBM extensions
      {0x2235, "81 E6"},  // ∵
      {0xFFE2, "81 CA"},  // ￢
      {0x2252, "81 E0"},  // ≒
      // Characters whose code reads back as another: none
      {0x301C, ""},       // 〜: 81 60 is ～
      {0xFF5E, "81 60"},  // ～
      {0x2016, ""},       // ‖: 81 61 is ∥
      {0x2212, ""},       // −: 81 7C is －
      {0x2014, ""},       // —: 81 5C is ―
      {0x2015, "81 5C"},  // ―
      {0x00A5, ""},       // ¥: 5C is '\'
      {0x203E, ""},       // ‾: 7E is '~'
      {0x00A2, ""},       // ¢: 81 91 is ￠
      {0x005C, "5C"},
      {0xFF61, "A1"},     // ｡
      {0xE000, "F0 40"},  // the first character of the user-defined area
      {0x20AC, ""},       // €
  };
  for (const auto& c : cases) {
    const auto found = spellings.find(c.code_point);
    EXPECT_EQ(found != spellings.end() ? found->second : "", c.spelled)
        << std::hex << c.code_point;
  }
}

TEST(Cp932SpellingTest, EveryCharacterAsOnThisHost) {
  const Spellings expected = WrittenByIconv();
  const Spellings listed = Listed();
  // The first few differences say more than a list of thousands.
  std::string differences;
  int shown = 0;
  for (uint32_t code_point = 1; code_point <= 0xFFFF && shown < 20;
       ++code_point) {
    const auto want = expected.find(code_point);
    const auto got = listed.find(code_point);
    const std::string wanted = want != expected.end() ? want->second : "none";
    const std::string spelled = got != listed.end() ? got->second : "none";
    if (wanted == spelled) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code_point));
    differences +=
        std::string(hex) + ": " + spelled + " (" + wanted + " here)\n";
    ++shown;
  }
  EXPECT_EQ(differences, "");
}

}  // namespace
}  // namespace d88test
