// SPDX-License-Identifier: MIT

#include "tool/text/text_out.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "port/console.h"
#include "port/text.h"
#include "tests/test_support.h"

namespace d88 {
namespace {

std::vector<uint32_t> Decode(const std::string& text) {
  std::vector<uint32_t> code_points;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t size = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < size;) {
    uint32_t code_point = 0;
    const int32_t used = port::DecodeCp932(bytes + at, size - at, &code_point);
    EXPECT_TRUE(used == 1 || used == 2);
    code_points.push_back(code_point);
    at += used;
  }
  return code_points;
}

TEST(DecodeCp932Test, EachByteThatDoesNotDecodeIsOneReplacement) {
  const struct {
    std::string bytes;
    std::vector<uint32_t> code_points;
  } cases[] = {
      {"\x83\x66\x81\x5B\x83\x5E", {0x30C7, 0x30FC, 0x30BF}},  // データ
      {"\\~A", {0x5C, 0x7E, 0x41}},
      {"\x83\x5C\x83\x7C", {0x30BD, 0x30DD}},  // ソポ: 5C and 7C as trail
      {"\xB1\xDF", {0xFF71, 0xFF9F}},          // half-width katakana
      {"\x87\x40\xFA\x40", {0x2460, 0x2170}},  // NEC and IBM extensions
      {"\x01\x1F\x7F", {0x01, 0x1F, 0x7F}},
      {"\x80\xA0\xFD\xFE\xFF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"A\x83", {0x41, 0xFFFD}},         // a lead byte at the end
      {"\x83 B", {0xFFFD, 0x20, 0x42}},  // a lead byte and no trail
      {"\x85\x40", {0xFFFD, 0x40}},      // a pair the code page lacks
      {"\x81\xAD", {0xFFFD, 0xFF6D}},    // the trail alone is a character
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.code_points);
}

std::string Written(const std::function<void(TextOut*)>& write) {
  return d88test::WrittenText([&](std::FILE* file) {
    TextOut out(file);
    write(&out);
    EXPECT_TRUE(out.ok());
  });
}

// Without a locale of its own (the C locale), text goes out as its bytes.
TEST(TextOutTest, BytesOutsideAConvertingLocale) {
  EXPECT_EQ(Written([](TextOut* out) {
              out->PaddedName("\x83\x66\x81\x5B", 9,
                              TextOut::Controls::kShownOnTerminal);
              out->Ascii("|");
            }),
            "\x83\x66\x81\x5B     |");
  EXPECT_EQ(Written([](TextOut* out) {
              out->PaddedName("ABCDEFGHI", 9, TextOut::Controls::kKept);
              out->Format("|%02x", 10);
            }),
            "ABCDEFGHI|0a");
  // Not a terminal: controls stay, unless shown everywhere.
  EXPECT_EQ(Written([](TextOut* out) {
              out->Cp932(
                  "\x01"
                  "A\x1B",
                  TextOut::Controls::kShownOnTerminal);
              out->Cp932(
                  "\x01"
                  "A\x1B\x7F",
                  TextOut::Controls::kShownEverywhere);
              out->User("/x/\xE3\x83\x87");
            }),
            "\x01"
            "A\x1B?A??"
            "/x/\xE3\x83\x87");
  // Shown everywhere, a byte that forms no character is '?' too: the lone
  // lead bytes 0x9B and 0x9D, and 0x80; a whole character stays.
  EXPECT_EQ(Written([](TextOut* out) {
              out->Cp932(
                  "\x9B"
                  "2J\x9D"
                  "0\x80\x83\x66",
                  TextOut::Controls::kShownEverywhere);
            }),
            "?2J?0?\x83\x66");
  // Text in both spellings: the code page 932 bytes.
  EXPECT_EQ(
      Written([](TextOut* out) { out->Spelled("\x83\x66?", 3, "デé", 5); }),
      "\x83\x66?");
}

// In a UTF-8 locale code page 932 text is converted, controls and bytes
// that form no character shown as '?' and U+FFFD where asked; text in both
// spellings is its UTF-8 one. The locale is the process's own, so the test
// runs in a child process of its own.
TEST(TextOutTest, ConvertedInAUtf8Locale) {
  EXPECT_EXIT(
      {
        setenv("LC_ALL", "C.UTF-8", 1);
        port::SetUpText();
        port::SetUpConsole();
        const std::string text = d88test::WrittenText([](std::FILE* file) {
          TextOut out(file);
          out.PaddedName("\x83\x66\x81\x5B\x83\x5E", 9,
                         TextOut::Controls::kKept);
          out.Ascii("|");
          out.Cp932("\x01X\x80", TextOut::Controls::kShownEverywhere);
          out.Cp932("\x01X\x80", TextOut::Controls::kKept);
          out.Spelled("\x83\x66?", 3, "デé", 5);
          if (!out.ok()) std::_Exit(2);
        });
        std::_Exit(text == "データ   |?X\xEF\xBF\xBD\x01X\xEF\xBF\xBDデé" ? 0
                                                                          : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A write that fails is reported with its own reason, never an errno left
// over from an earlier call.
TEST(TextOutTest, KeepsTheReasonOfTheFirstFailedWrite) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  TextOut out(full);
  errno = EPIPE;
  out.Ascii("listed");
  EXPECT_TRUE(out.ok());
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(out.status().Is(port::Status::Source::kErrno, ENOSPC));
  EXPECT_FALSE(port::IsReaderGone(out.status()));
  std::fclose(full);
}

}  // namespace
}  // namespace d88
