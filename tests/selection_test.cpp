// SPDX-License-Identifier: MIT

// Wildcards matched over characters, and the entries that patterns choose,
// with patterns and names as the C locale spells them (code page 932).

#include "tool/catalogue/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/text.h"
#include "tests/test_support.h"

namespace d88 {
namespace {

std::vector<uint32_t> Characters(const std::string& utf8) {
  std::vector<uint32_t> characters(64);
  // The test runs in the C locale: text decodes as code page 932.
  const std::string cp932 = d88test::Cp932(utf8);
  const int32_t size =
      port::DecodeHostText(cp932.c_str(), characters.data(),
                           static_cast<int32_t>(characters.size()));
  characters.resize(static_cast<size_t>(size < 0 ? 0 : size));
  return characters;
}

TEST(WildcardTest, MatchesCharactersAsTheShellDoes) {
  const struct {
    std::string pattern;
    std::string text;
    bool match;
  } cases[] = {
      {"", "", true},
      {"", "A", false},
      {"ABC", "ABC", true},
      {"ABC", "abc", false},  // case counts
      {"AB", "ABC", false},
      {"*", "", true},
      {"*", "ANY.TXT", true},
      {"*.TXT", "HELLO.TXT", true},
      {"*.TXT", "HELLO.TXT.BAK", false},
      {"*.*", "NOEXT", false},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxxCx", false},
      {"A**C", "AC", true},
      {"*AB", "AAB", true},  // a '*' gives back what it took
      {"?", "A", true},
      {"?", "", false},
      {"??", "A", false},
      {"?", "デ", true},  // a double-byte character is one
      {"??", "デ", false},
      {"デ*", "データ", true},
      {"*タ", "データ", true},
      {"デ?タ", "データ", true},
      {"[ABC]", "B", true},
      {"[ABC]", "D", false},
      {"[A-C]X", "BX", true},
      {"[!A-C]", "B", false},
      {"[^A-C]", "D", true},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[ア-ン]", "カ", true},
      {"[ア-ン]", "A", false},
      {"[AB", "[AB", true},  // never closed: a plain '['
      {"[AB", "A", false},
      {"\\*", "*", true},
      {"\\*", "A", false},
      {"\\?", "?", true},
      {"[\\]]", "]", true},
      {"A\\", "A\\", true},  // a '\' at the end is itself
  };
  for (const auto& c : cases) {
    const std::vector<uint32_t> pattern = Characters(c.pattern);
    const std::vector<uint32_t> text = Characters(c.text);
    EXPECT_EQ(
        WildcardMatch(pattern.data(), static_cast<int32_t>(pattern.size()),
                      text.data(), static_cast<int32_t>(text.size())),
        c.match)
        << c.pattern << " ~ " << c.text;
  }
}

TEST(SelectionTest, OnlyAndExclude) {
  const struct {
    std::vector<std::string> only;
    std::vector<std::string> exclude;
    std::string chosen;  // of the names below, one letter each
  } cases[] = {
      {{}, {}, "HLDNB"},
      {{"*.TXT"}, {}, "HL"},
      {{"*.TXT", "N*"}, {}, "HLN"},
      {{}, {"*.TXT"}, "DNB"},
      {{"*.TXT"}, {"L*"}, "H"},
      {{"デ*"}, {}, "D"},
      {{"*"}, {}, "HLDNB"},  // a name that does not decode matches '*' only
      {{"?"}, {}, ""},
      {{"*"}, {"*"}, ""},
  };
  // HELLO.TXT, LONG.TXT, データ, NOTES, and a lone lead byte.
  const char* names[] = {"HELLO.TXT", "LONG.TXT", "\x83\x66\x81\x5B\x83\x5E",
                         "NOTES", "\x83"};
  const char letters[] = "HLDNB";
  for (const auto& c : cases) {
    Selection selection;
    for (const std::string& pattern : c.only)
      ASSERT_TRUE(selection.Add(d88test::Cp932(pattern).c_str(), false));
    for (const std::string& pattern : c.exclude)
      ASSERT_TRUE(selection.Add(d88test::Cp932(pattern).c_str(), true));
    std::string chosen;
    for (size_t i = 0; i < std::size(names); ++i) {
      if (selection.Selects(names[i])) chosen += letters[i];
    }
    EXPECT_EQ(chosen, c.chosen);
  }
}

TEST(SelectionTest, PatternsBeyondRoomAreRefused) {
  Selection selection;
  for (int32_t i = 0; i < Selection::kMaxPatterns; ++i)
    ASSERT_TRUE(selection.Add("*", false));
  EXPECT_FALSE(selection.Add("*", true));
  EXPECT_TRUE(selection.Selects("A"));
}

}  // namespace
}  // namespace d88
