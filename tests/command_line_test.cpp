// SPDX-License-Identifier: MIT

#include "tool/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace d88 {
namespace {

// Each option has an id, a long name, a short letter ('\0' for none) and whether it takes a value.
constexpr OptionSpec kOptions[] = {
    {1, "help", 'h', false},
    {2, "directory", 'C', true},
    {3, "json", '\0', false},
};

// Each option met as "id=value" ("id" alone without a value), "bad=ARG"
// where parsing stops, then the operands as "+OPERAND".
std::vector<std::string> Parse(std::vector<std::string> words) {
  // argv[0] is the program's name and is not parsed, so a placeholder takes its place.
  words.insert(words.begin(), "program");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The 3 is the number of entries in kOptions.
  CommandLine line(static_cast<int>(argv.size()), argv.data(), kOptions, 3);
  std::vector<std::string> seen;
  for (;;) {
    const char* value = nullptr;
    const int id = line.Next(&value);
    if (id == CommandLine::kEnd) break;
    // On kBad the value holds the word that failed, and the helper stops there so that no operand
    // is listed after it.
    if (id == CommandLine::kBad) {
      seen.push_back("bad=" + std::string(value));
      return seen;
    }
    seen.push_back(std::to_string(id) +
                   (value != nullptr ? "=" + std::string(value) : ""));
  }
  // Operands are read only after Next has returned kEnd, in the order they were given.
  for (int i = 0; i < line.operand_count(); ++i)
    seen.push_back("+" + std::string(line.operands()[i]));
  return seen;
}

// "-" is an operand. The first "--" ends the options, and any later "--" is an operand. Long names
// must be written in full. A value given to an option that takes none is bad. Short options cannot
// be bundled, and a value that is missing at the end of the line is bad.
TEST(CommandLineTest, OptionsInAnyPositionAndOperandsInOrder) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> seen;
  } cases[] = {
      {{"a", "-C", "d", "b"}, {"2=d", "+a", "+b"}},
      {{"-Cd", "a", "--directory=e", "--directory", "f"},
       {"2=d", "2=e", "2=f", "+a"}},
      {{"--directory="}, {"2="}},
      {{"a", "--json", "-h", "-", "b"}, {"3", "1", "+a", "+-", "+b"}},
      {{"--", "-h", "--json", "a"}, {"+-h", "+--json", "+a"}},
      {{"a", "--", "--"}, {"+a", "+--"}},
      {{"--jso"}, {"bad=--jso"}},  // no abbreviations
      {{"--json=1"}, {"bad=--json=1"}},
      {{"-hC", "d"}, {"bad=-hC"}},  // no bundling
      {{"a", "-C"}, {"bad=-C"}},
      {{"-x"}, {"bad=-x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.words), c.seen);
}

}  // namespace
}  // namespace d88
