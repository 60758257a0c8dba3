// SPDX-License-Identifier: MIT

// The WebAssembly build's text (port/text_wasi.cpp), tried on this host: its
// code page 932 table decodes every byte and pair as this host's iconv does,
// and names and text are spelled in UTF-8 as on a POSIX host in a UTF-8
// locale, or left as they are in the C locale.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "port/cp932_iconv.h"
#include "port/text.h"

namespace port {
namespace {

TEST(TextWasiTest, EveryByteAndPairDecodesAsTheHostsIconvDoes) {
  const iconv_t converter = iconv_open("UTF-32LE", "CP932");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  int32_t pairs = 0;
  for (int first = 0; first < 256; ++first) {
    const uint8_t lone[1] = {static_cast<uint8_t>(first)};
    // Undecodable on every host whatever the converter says; ASCII as such.
    const bool refused = first == 0x80 || first == 0xA0 || first >= 0xFD;
    const uint32_t single = refused ? 0
                            : first < 0x80
                                ? static_cast<uint32_t>(first)
                                : DecodeWithIconv(converter, lone, 1);
    const bool alone = first < 0x80 || single != 0;  // a character by itself
    uint32_t code_point = 0;
    EXPECT_EQ(DecodeCp932(lone, 1, &code_point), 1);
    EXPECT_EQ(code_point, alone ? single : 0xFFFDu) << first;
    for (int second = 0; second < 256; ++second) {
      const uint8_t text[2] = {static_cast<uint8_t>(first),
                               static_cast<uint8_t>(second)};
      const uint32_t pair =
          refused || alone ? 0 : DecodeWithIconv(converter, text, 2);
      pairs += pair != 0;
      const uint32_t expected = alone ? single : pair != 0 ? pair : 0xFFFD;
      const int32_t used = DecodeCp932(text, 2, &code_point);
      ASSERT_EQ(used, pair != 0 ? 2 : 1) << first << " " << second;
      ASSERT_EQ(code_point, expected) << first << " " << second;
    }
  }
  iconv_close(converter);
  // JIS X 0208 alone has 6,879 characters: the table is no empty one.
  EXPECT_GT(pairs, 6879);
}

// Sets the locale's character type, as the environment of a run would.
void UseLocale(const char* locale) {
  setenv("LC_ALL", locale, 1);
  SetUpText();
}

std::string Spelled(const std::vector<uint32_t>& code_points, size_t room,
                    int32_t* used) {
  char out[64];
  const size_t size =
      SpellText(code_points.data(), static_cast<int32_t>(code_points.size()),
                out, room, used);
  return std::string(out, size);
}

TEST(TextWasiTest, TextIsUtf8InAUtf8LocaleAndAsciiElsewhere) {
  const std::vector<uint32_t> text = {0x30C7, 0x41, 0xD800, 0x110000, 0x1F600};
  int32_t used = 0;
  UseLocale("C.UTF-8");
  EXPECT_TRUE(ConvertsText());
  EXPECT_EQ(Spelled(text, 64, &used), "デA??\xF0\x9F\x98\x80");
  EXPECT_EQ(used, 5);
  // What does not fit waits for the next call, never cut in two.
  EXPECT_EQ(Spelled(text, 4, &used), "デA");
  EXPECT_EQ(used, 2);
  EXPECT_EQ(Spelled(text, 2, &used), "");
  EXPECT_EQ(used, 0);
  UseLocale("C");
  EXPECT_FALSE(ConvertsText());
  EXPECT_EQ(Spelled(text, 64, &used), "?A???");
  EXPECT_EQ(used, 5);
}

TEST(TextWasiTest, NamesAreUtf8InAUtf8LocaleAndBytesElsewhere) {
  const struct {
    const char* locale;
    const char* name;
    const char* host_name;  // null: refused
  } cases[] = {
      {"C.UTF-8", "HELLO.TXT", "HELLO.TXT"},
      {"C.UTF-8", "\x83\x66\x81\x5B\x83\x5E", "データ"},
      {"C.UTF-8", "\x8A\xBF\x8E\x9A\x87\x40\xB6", "漢字①ｶ"},
      {"C.UTF-8", "WAVE\x81\x60", "WAVE～"},
      {"C.UTF-8", "BEL\x07", "BEL\x07"},
      {"C.UTF-8", "\x83\xFF\x41", nullptr},  // does not decode
      {"C.UTF-8", "A\x80", nullptr},
      {"C.UTF-8", "\x83", nullptr},
      {"C", "\x83\x66\x81\x5B\x83\x5E", "\x83\x66\x81\x5B\x83\x5E"},
      {"C", "\x83\xFF\x41", "\x83\xFF\x41"},
  };
  for (const auto& c : cases) {
    UseLocale(c.locale);
    char host_name[kMaxHostFileName];
    const bool named = HostFileName(c.name, host_name);
    EXPECT_EQ(named, c.host_name != nullptr) << c.locale << " " << c.name;
    if (named && c.host_name != nullptr) {
      EXPECT_STREQ(host_name, c.host_name);
    }
  }
  UseLocale("C");
}

// Names given by the user go back to code page 932: the bytes in the C
// locale, every character the table has in UTF-8.
TEST(TextWasiTest, HostNamesSpelledInCodePage932) {
  const struct {
    const char* locale;
    std::string host_name;
    bool spelled;
    std::string cp932;
  } cases[] = {
      {"C.UTF-8", "NOTES.TXT", true, "NOTES.TXT"},
      {"C.UTF-8", "データ", true, "\x83\x66\x81\x5B\x83\x5E"},
      {"C.UTF-8", "ｱｲｳ", true, "\xB1\xB2\xB3"},
      {"C.UTF-8", "€", false, ""},         // no code page 932 character
      {"C.UTF-8", "\xE3\x83", false, ""},  // UTF-8 cut short
      {"C", "\x83\x66\x80", true, "\x83\x66\x80"},
  };
  for (const auto& c : cases) {
    UseLocale(c.locale);
    char cp932[64];
    EXPECT_EQ(HostNameToCp932(c.host_name.c_str(), cp932, sizeof cp932),
              c.spelled)
        << c.host_name;
    if (c.spelled) {
      EXPECT_EQ(std::string(cp932), c.cp932) << c.host_name;
    }
  }
  UseLocale("C.UTF-8");
  char small[3];
  EXPECT_FALSE(HostNameToCp932("データ", small, sizeof small));
  UseLocale("C");
}

}  // namespace
}  // namespace port
