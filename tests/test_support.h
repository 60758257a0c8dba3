// SPDX-License-Identifier: MIT

// Helpers shared by the tests: scratch folders, whole-file reads and runs of
// the built programs.

#ifndef TESTS_TEST_SUPPORT_H_
#define TESTS_TEST_SUPPORT_H_

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/image_builder.h"

namespace d88test {

// A fresh folder under the system's temporary folder, removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Makes folder the current one until destruction, which returns to the
// folder that was current before. A failure of either fails the test.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string previous_;
};

// The whole content of path; empty when it cannot be read.
Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);

// What write puts into a scratch stream, read back whole.
std::string WrittenText(const std::function<void(std::FILE*)>& write);

// Names in folder, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& folder);

struct RunResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// How the programs under test are started: by default the native builds;
// D88_TOOL_DIR and D88_TOOL_RUNNER (say, "wine") in the environment, with
// D88_TOOL_WINDOWS=1 for a Windows build or D88_TOOL_WASI=1 for the
// WebAssembly one (run by tests/wasi_run.mjs), point the same tests at
// another build.
struct ToolSetup {
  std::string runner;  // empty: start the program itself
  std::string dir;
  std::string suffix;
  bool windows = false;  // a Windows build: text streams end lines with CR LF
  bool wasi = false;     // the WebAssembly build, run by a WASI runner
};
const ToolSetup& GetToolSetup();

// How RunTool starts a program.
struct RunOptions {
  // LC_ALL for the program. A Windows build always gets C.UTF-8, which Wine
  // needs to pass on arguments that are not ASCII; its output to a file or
  // pipe is the same in every locale. Empty: LC_ALL, LC_CTYPE, LC_MESSAGES
  // and LANG are unset but for what environment sets, and a Windows build
  // gets C.UTF-8 as LC_CTYPE.
  std::string locale = "C";
  bool reader_gone = false;      // stdout is a pipe that nobody reads any more
  bool terminal = false;         // stdout and stderr are one pseudo-terminal,
                                 // whose output lands in RunResult::out
  bool stdout_closed = false;    // the program starts without a stdout
  std::string stdout_path;       // stdout goes to this file instead
  const Bytes* input = nullptr;  // fed to stdin through a pipe; else
                                 // stdin is /dev/null
  int64_t file_size_limit = -1;  // the most bytes a file may grow to
  // A command the program runs under, its path and arguments appended: say,
  // strace, or a shell that pipes a file into it.
  std::vector<std::string> wrapper;
  std::vector<std::string> environment;  // more "NAME=VALUE" settings
  std::string user;  // run as this user (needs the superuser); empty: as is
  std::string tool_path;      // the program to run instead of ToolPath(program)
  bool merge_stderr = false;  // stderr goes where stdout goes
};

// The full path of program (e.g. "d88extract") under test.
std::string ToolPath(const std::string& program);

// Runs program with args in folder cwd, with argv[0] its full path.
RunResult RunTool(const std::string& program,
                  const std::vector<std::string>& args, const std::string& cwd,
                  const RunOptions& options = {});

// options with the messages in English and the character type of
// options.locale (a Windows build keeps C.UTF-8).
RunOptions InEnglish(RunOptions options = {});

// Runs the command words (words[0] found on PATH) as RunTool runs a program.
RunResult RunCommand(std::vector<std::string> words, const std::string& cwd,
                     const RunOptions& options = {});

// True when the program converts its text for the locale of options: a
// native build in a UTF-8 locale.
bool ConvertsText(const RunOptions& options);

// A scratch root holding image.d88 and the folder "work" that programs run
// in, so that anything written outside "work" shows.
class Workspace {
 public:
  Workspace();

  const std::string& root() const { return root_.path(); }
  const std::string& work() const { return work_; }

  // Writes image as root/image.d88 and runs program on "../image.d88", after
  // args, in work.
  RunResult Run(const std::string& program, const Bytes& image,
                const std::vector<std::string>& args = {},
                const RunOptions& options = {});

  // Names in work, sorted; the content of work/name.
  std::vector<std::string> Files() const { return ListDir(work_); }
  Bytes Output(const std::string& name) const;

  // True when root holds nothing but image.d88 and work.
  bool NothingOutsideWork() const;

 private:
  TempDir root_;
  std::string work_;
};

// The messages of d88extract, in Shift_JIS, each ending in "\n".
extern const std::string kCannotOpenMessage;
extern const std::string kTwoDisksMessage;
extern const std::string kUnreadableCatalogueMessage;
// These follow the entry's name.
extern const std::string kRefusedNameMessage;
extern const std::string kWriteFailedMessage;
extern const std::string kUnreadableFileMessage;
extern const std::string kPartialFileMessage;
// The same four as a UTF-8 locale spells them.
extern const std::string kCannotOpenMessageUtf8;
extern const std::string kTwoDisksMessageUtf8;
extern const std::string kRefusedNameMessageUtf8;
extern const std::string kWriteFailedMessageUtf8;
// The listing line of an all-zero entry, without its line end.
extern const std::string kEmptyEntryLine;

// UTF-8 text in code page 932, as the C locale writes the tools' Japanese
// texts.
std::string Cp932(const std::string& utf8);

// Code page 932 text in UTF-8.
std::string Utf8(const std::string& cp932);

// The lines of text, each ended by "\r\n" or "\n", without their ends.
std::vector<std::string> SplitLines(const std::string& text);

// text with every "\n" turned into the host's line end.
std::string Lines(const std::string& text);

// True when python3 can be started, to parse a JSON report with a parser
// that owes nothing to the one that wrote it.
bool HavePython();

// What a Python script prints from the JSON document at json_path (the
// script finds the path in sys.argv[1]), or "python3 failed: " and what it
// said. Requires HavePython().
std::string PythonOn(const std::string& json_path, const std::string& script);

// Disk A and Disk B with a catalogue entry for every verdict of d88info, in
// this order: OK (ok), GAP (partial, track absent), SHORTTAIL (partial,
// short sector), EMPTY, FAR (disk out of range), NOTRACK, NOSECTOR,
// SHORT1ST (first sector short), ".." (refused name), B (ok) and CUTEND
// (partial, the file ends inside its second sector).
Bytes EveryVerdictImage();

}  // namespace d88test

#endif  // TESTS_TEST_SUPPORT_H_
