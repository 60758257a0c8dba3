// SPDX-License-Identifier: MIT

// The README's examples against the programs: every block that the README
// marks as an example ("<!-- example -->" on the line before it) runs on the
// samples the build makes, with LANG=C.UTF-8, and must print what the README
// shows, so that the two cannot drift apart.
//
// In a block, a line "$ COMMAND" is run by sh in a scratch folder that holds
// the samples, with the programs on the PATH and standard error where
// standard output goes; the lines up to the next command are what it prints.
// A line "..." stands for any number of lines.
//
// The examples of each program's --help and of its manual page run too, as
// written, each group in a folder of its own that holds what they name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

using Lines = std::vector<std::string>;

Lines SplitLines(const std::string& text) {
  Lines lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

struct Command {
  size_t block;  // the line of its block's mark
  size_t line;   // in the README, from 1
  std::string command;
  Lines expected;
};

// The commands of the README's example blocks, each with what it prints.
std::vector<Command> Examples(const Lines& readme) {
  std::vector<Command> commands;
  for (size_t i = 0; i + 1 < readme.size(); ++i) {
    if (readme[i] != "<!-- example -->") continue;
    EXPECT_EQ(readme[i + 1], "```") << "line " << i + 2;
    for (size_t k = i + 2; k < readme.size() && readme[k] != "```"; ++k) {
      if (readme[k].compare(0, 2, "$ ") == 0) {
        commands.push_back({i + 1, k + 1, readme[k].substr(2), {}});
      } else if (commands.empty() || commands.back().line < i + 2) {
        ADD_FAILURE() << "line " << k + 1 << ": output before a command";
      } else {
        commands.back().expected.push_back(readme[k]);
      }
    }
  }
  return commands;
}

// True when actual, from line a on, is what expected shows from line e on.
bool Matches(const Lines& expected, size_t e, const Lines& actual, size_t a) {
  if (e == expected.size()) return a == actual.size();
  if (expected[e] == "...") {
    for (size_t skip = a; skip <= actual.size(); ++skip) {
      if (Matches(expected, e + 1, actual, skip)) return true;
    }
    return false;
  }
  return a < actual.size() && expected[e] == actual[a] &&
         Matches(expected, e + 1, actual, a + 1);
}

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ReadmeTest, EveryExampleRunsAsShown) {
  if (GetToolSetup().windows) {
    GTEST_SKIP() << "the examples are a POSIX shell's, in C.UTF-8";
  }
  const std::vector<Command> commands =
      Examples(SplitLines(ReadText(D88_README)));
  ASSERT_FALSE(commands.empty()) << "the README marks no example";
  const char* path = std::getenv("PATH");
  RunOptions options;
  options.locale = "";
  options.merge_stderr = true;
  options.environment = {"LANG=C.UTF-8", "PATH=" + GetToolSetup().dir + ":" +
                                             (path != nullptr ? path : "")};
  // Each block runs in a folder of its own, which holds the samples.
  std::unique_ptr<TempDir> dir;
  size_t block = 0;
  for (const Command& c : commands) {
    SCOPED_TRACE("README line " + std::to_string(c.line) + ": " + c.command);
    if (dir == nullptr || c.block != block) {
      block = c.block;
      dir = std::make_unique<TempDir>();
      for (const char* sample : {"sample.d88", "damaged.d88"}) {
        ASSERT_TRUE(
            WriteBytes(dir->File(sample),
                       ReadBytes(std::string(D88_SAMPLE_DIR) + "/" + sample)));
      }
    }
    const RunResult run =
        RunCommand({"sh", "-c", c.command}, dir->path(), options);
    EXPECT_TRUE(Matches(c.expected, 0, SplitLines(run.out), 0))
        << "shown:\n"
        << Joined(c.expected) << "printed:\n"
        << run.out;
  }
}

// The examples of program's --help, one per line after "Example:" or
// "Examples:", as one group.
std::vector<Lines> HelpExamples(const std::string& program) {
  const RunResult help = RunTool(program, {"--help"}, ".");
  Lines group;
  bool in_examples = false;
  for (const std::string& line : SplitLines(help.out)) {
    if (line.rfind("Example", 0) == 0) {
      in_examples = true;
    } else if (in_examples && line.rfind("  ", 0) == 0) {
      group.push_back(line.substr(2));
    }
  }
  return {group};
}

// The examples of program's manual page: each block between .nf and .fi of
// its EXAMPLES section is a group, in the words a shell reads.
std::vector<Lines> ManualExamples(const std::string& program) {
  std::vector<Lines> groups;
  bool in_section = false;
  bool in_block = false;
  for (std::string line : SplitLines(
           ReadText(std::string(D88_MANUAL_DIR) + "/" + program + ".1"))) {
    if (line.rfind(".SH", 0) == 0) in_section = line == ".SH EXAMPLES";
    if (!in_section) continue;
    if (line == ".nf") {
      in_block = true;
      groups.emplace_back();
    } else if (line == ".fi") {
      in_block = false;
    } else if (in_block) {
      for (const auto& [escape, plain] :
           {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(aq", "'"}}) {
        for (size_t at; (at = line.find(escape)) != std::string::npos;) {
          line.replace(at, escape.size(), plain);
        }
      }
      groups.back().push_back(line);
    }
  }
  return groups;
}

TEST(ReadmeTest, EveryHelpAndManualExampleRuns) {
  if (GetToolSetup().windows || GetToolSetup().wasi) {
    GTEST_SKIP() << "the examples are a POSIX shell's";
  }
  const Bytes both = ReadBytes(std::string(D88_SAMPLE_DIR) + "/sample.d88");
  ASSERT_GT(both.size(), 0x20u);
  const size_t disk_a = both[0x1C] | both[0x1D] << 8 | both[0x1E] << 16 |
                        static_cast<size_t>(both[0x1F]) << 24;
  ASSERT_LT(disk_a, both.size());
  const char* path = std::getenv("PATH");
  RunOptions options;
  options.merge_stderr = true;
  options.environment = {
      "PATH=" + GetToolSetup().dir + ":" + (path != nullptr ? path : ""),
      "EDITOR=sed -i 1s/^/edited/"};
  for (const char* program : {"d88extract", "d88info", "d88put", "d88new"}) {
    std::vector<Lines> groups = HelpExamples(program);
    for (const Lines& group : ManualExamples(program)) groups.push_back(group);
    for (const Lines& group : groups) {
      // What the examples name: the sample as one file and as its two
      // disks, gzipped, and files to add.
      TempDir dir;
      ASSERT_TRUE(WriteBytes(dir.File("both.d88"), both));
      ASSERT_TRUE(WriteBytes(dir.File("A.d88"),
                             Bytes(both.begin(), both.begin() + disk_a)));
      ASSERT_TRUE(WriteBytes(dir.File("B.d88"),
                             Bytes(both.begin() + disk_a, both.end())));
      ASSERT_EQ(mkdir(dir.File("files").c_str(), 0755), 0);
      for (const char* file :
           {"NOTES", "DATA", "PROG.BAS", "DATA.DAT", "files/NEW.TXT"}) {
        ASSERT_TRUE(WriteBytes(dir.File(file), Bytes(100, 'x')));
      }
      ASSERT_EQ(
          RunCommand({"sh", "-c", "gzip -c both.d88 > both.d88.gz"}, dir.path())
              .status,
          0);
      for (const std::string& command : group) {
        SCOPED_TRACE(std::string(program) + ": " + command);
        const RunResult run =
            RunCommand({"sh", "-c", command}, dir.path(), options);
        EXPECT_EQ(run.status, 0) << run.out;
      }
    }
  }
}

}  // namespace
}  // namespace d88test
