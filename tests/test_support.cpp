// SPDX-License-Identifier: MIT

#include "tests/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace d88test {

// Builds the template from TMPDIR, or /tmp when it is unset; mkdtemp replaces the trailing XXXXXX
// in place, so after success pattern holds the path of the folder it made, which path_ keeps.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr ? base : "/tmp") + "/d88test-XXXXXX";
  // Going on without a folder would write where no test should.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("d88test: cannot make a scratch folder");
    std::abort();
  }
  path_ = pattern;
}

// Every filesystem call reports into ignored rather than throwing, so a tree that cannot be walked
// or removed is left behind quietly instead of ending the process from a destructor.
TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them removable again.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // is_directory follows links but is_symlink does not, so a link to a folder is skipped and
    // only real folders in the tree get owner read, write and search added before remove_all
    // descends into them.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      std::filesystem::permissions(entry.path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const {
  return path_ + "/" + name;
}

// previous_ is taken in the initializer, before chdir, so the destructor can go back even when
// this chdir fails; that failure is a nonfatal expectation naming the folder.
CurrentFolder::CurrentFolder(const std::string& folder)
    : previous_(std::filesystem::current_path().string()) {
  EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
}

CurrentFolder::~CurrentFolder() {
  EXPECT_EQ(chdir(previous_.c_str()), 0) << previous_;
}

// Reads in 64 KiB chunks until fread yields nothing, so a read error partway keeps what came
// before it; a file that cannot be opened gives the same empty result as an empty file.
Bytes ReadBytes(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(file);
  return bytes;
}

// Bytes are copied unchanged, zeros and CR included; nothing is decoded.
std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// write leaves the position at the end, so rewind is needed before reading back; if no scratch
// stream can be made, write is never called and the result is empty.
std::string WrittenText(const std::function<void(std::FILE*)>& write) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "";
  write(file);
  std::rewind(file);
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
  }
  std::fclose(file);
  return text;
}

// Sorting removes readdir's arbitrary order, so results can be compared with a literal list, as
// NothingOutsideWork does.
std::vector<std::string> ListDir(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Each message ends with a period and "\n"; those that follow an entry's name start with ": ".
const std::string kCannotOpenMessage =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.\n";
const std::string kTwoDisksMessage =
    "Disk A\x82\xC6"
    "Disk B\x82\xAA\x98\x41\x8C\x8B\x82\xB5\x82\xBD\x83\x43\x83\x81\x81\x5B"
    "\x83\x57\x82\xF0\x8E\x67\x97\x70\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
    "\x82\xA2.\n";
const std::string kRefusedNameMessage =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x90\xB3\x82\xB5\x82\xAD"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1.\n";
const std::string kWriteFailedMessage =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1.\n";
// "カタログを読み込めません."
const std::string kUnreadableCatalogueMessage =
    "\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1.\n";
// "ファイルを読み込めません."
const std::string kUnreadableFileMessage =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1.\n";
// "ファイルの一部を読み込めません."
const std::string kPartialFileMessage =
    ": \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x88\xEA\x95\x94\x82\xF0"
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1.\n";
const std::string kCannotOpenMessageUtf8 = "ファイルをオープンできません.\n";
const std::string kTwoDisksMessageUtf8 =
    "Disk AとDisk Bが連結したイメージを使用してください.\n";
const std::string kRefusedNameMessageUtf8 = ": ファイル名が正しくありません.\n";
const std::string kWriteFailedMessageUtf8 = ": ファイルを書き込めません.\n";
// A blank name field of spaces, then disk, track, sector and size each as two zero digits.
const std::string kEmptyEntryLine = "           DISK:00 TRK:00 SEC:00 SIZE:00";

// root_ is declared before work_, so it is built first and root_.File already has a path here. If
// mkdir fails, the child's chdir into work fails later and the run ends with status 126.
Workspace::Workspace() : work_(root_.File("work")) {
  mkdir(work_.c_str(), 0755);
}

// The image is rewritten on every call while files in work pile up across calls. A failed write
// records a test failure and returns a RunResult with status -1. The image path goes after the
// caller's args and is relative to work.
RunResult Workspace::Run(const std::string& program, const Bytes& image,
                         const std::vector<std::string>& args,
                         const RunOptions& options) {
  if (!WriteBytes(root_.File("image.d88"), image)) {
    ADD_FAILURE() << "cannot write " << root_.File("image.d88");
    return RunResult();
  }
  std::vector<std::string> all = args;
  all.push_back("../image.d88");
  return RunTool(program, all, work_, options);
}

Bytes Workspace::Output(const std::string& name) const {
  return ReadBytes(work_ + "/" + name);
}

// ListDir's sorted names equal this list only when root holds exactly these two; anything a
// program wrote beside them, or a missing one, gives false.
bool Workspace::NothingOutsideWork() const {
  return ListDir(root_.path()) == std::vector<std::string>{"image.d88", "work"};
}

// The lambda runs once, on the first call, and its result lasts for the process, so D88_TOOL_*
// changed later has no effect.
const ToolSetup& GetToolSetup() {
  static const ToolSetup setup = [] {
    ToolSetup s;
    auto env = [](const char* name, const char* fallback) {
      const char* value = std::getenv(name);
      return std::string(value != nullptr ? value : fallback);
    };
    s.runner = env("D88_TOOL_RUNNER", "");
    s.dir = env("D88_TOOL_DIR", D88_DEFAULT_TOOL_DIR);
    // Only the exact value "1" turns a flag on. With both flags set, windows wins and the suffix
    // is ".exe".
    s.windows = env("D88_TOOL_WINDOWS", "0") == "1";
    s.wasi = env("D88_TOOL_WASI", "0") == "1";
    s.suffix = s.windows ? ".exe" : s.wasi ? ".wasm" : "";
    return s;
  }();
  return setup;
}

// For example, dir "/b" with a Windows build gives "/b/d88extract.exe".
std::string ToolPath(const std::string& program) {
  const ToolSetup& setup = GetToolSetup();
  return setup.dir + "/" + program + setup.suffix;
}

// A Windows build never converts, and neither does the C locale; any other locale, the empty one
// included, counts as converting.
bool ConvertsText(const RunOptions& options) {
  return !GetToolSetup().windows && options.locale != "C";
}

namespace {

// word quoted for a POSIX shell.
std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char ch : word) {
    // Each quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    if (ch == '\'') {
      quoted += "'\\''";
    } else {
      quoted += ch;
    }
  }
  return quoted + "'";
}

}  // namespace

// The character type moves to LC_CTYPE and locale is cleared, so RunCommand unsets LC_ALL, which
// would otherwise override LC_MESSAGES. A Windows build is skipped here because RunCommand gives
// it C.UTF-8 as LC_CTYPE when locale is empty.
RunOptions InEnglish(RunOptions options) {
  if (!options.locale.empty() && !GetToolSetup().windows) {
    options.environment.push_back("LC_CTYPE=" + options.locale);
  }
  options.locale.clear();
  options.environment.push_back("LC_MESSAGES=en");
  return options;
}

// Order is wrapper, then runner, then program and args, so a wrapper starts the runner that starts
// the program.
RunResult RunTool(const std::string& program,
                  const std::vector<std::string>& args, const std::string& cwd,
                  const RunOptions& options) {
  const ToolSetup& setup = GetToolSetup();
  std::vector<std::string> words = options.wrapper;
  if (!setup.runner.empty()) words.push_back(setup.runner);
  words.push_back(options.tool_path.empty() ? ToolPath(program)
                                            : options.tool_path);
  words.insert(words.end(), args.begin(), args.end());
  return RunCommand(words, cwd, options);
}

// words is taken by value: argv points into these strings, which must live until execvp, and the
// terminal case replaces them with one script command carrying the quoted original.
RunResult RunCommand(std::vector<std::string> words, const std::string& cwd,
                     const RunOptions& options) {
  const ToolSetup& setup = GetToolSetup();
  if (options.terminal) {
    // script(1) gives the program a pseudo-terminal and copies what it
    // shows to script's own output.
    std::string command;
    for (const std::string& word : words) command += ShellQuoted(word) + " ";
    // -e passes on the program's exit status, -q drops script's own start and end notes, and the
    // typescript goes to /dev/null so only the copy on stdout is kept.
    words = {"script", "-qec", command, "/dev/null"};
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A Windows build gets C.UTF-8 for any non-empty locale; an empty locale stays empty for every
  // build.
  const std::string locale =
      setup.windows && !options.locale.empty() ? "C.UTF-8" : options.locale;

  // The stream files live in their own scratch folder, removed on return after both are read back.
  TempDir streams;
  const std::string out_path = streams.File("out");
  const std::string err_path = streams.File("err");
  RunResult result;
  int input[2] = {-1, -1};
  // Without an input pipe nothing is started and result keeps status -1.
  if (options.input != nullptr && pipe(input) != 0) return result;
  const pid_t pid = fork();
  // In the child, a failure to set up streams, enter cwd or switch user exits 126 and a failed
  // exec exits 127; _exit skips the test process's exit handlers and its buffered output.
  if (pid == 0) {
    const std::string& stdout_path =
        options.stdout_path.empty() ? out_path : options.stdout_path;
    const int out =
        open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in =
        options.input != nullptr ? input[0] : open("/dev/null", O_RDONLY);
    int gone[2] = {-1, -1};
    if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    // The read end is closed at once, so the program's writes to stdout find no reader.
    if (options.reader_gone && pipe(gone) != 0) _exit(126);
    if (options.reader_gone) close(gone[0]);
    // The child's copy of the write end must go, or stdin would never see end of file after the
    // parent closes its own.
    if (input[1] >= 0) close(input[1]);
    dup2(in, 0);
    dup2(options.reader_gone ? gone[1] : out, 1);
    // fd 1 is set first, so a merged stderr follows stdout into the file or the dead pipe.
    dup2(options.merge_stderr ? 1 : err, 2);
    if (options.stdout_closed) close(1);
    if (options.file_size_limit >= 0) {
      // A native build sets itself up to fail a write past the limit; a
      // Windows program under Wine knows nothing of the signal that would
      // otherwise end it.
      if (setup.windows) signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                            static_cast<rlim_t>(options.file_size_limit)};
      // Soft and hard limits are equal, so the program cannot raise its own.
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Groups and gid are changed before uid, since after setuid the process may no longer change
    // them.
    if (!options.user.empty()) {
      const passwd* user = getpwnam(options.user.c_str());
      if (user == nullptr || setgroups(0, nullptr) != 0 ||
          setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) {
        _exit(126);
      }
    }
    if (locale.empty()) {
      for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
        unsetenv(name);
      }
      if (setup.windows) setenv("LC_CTYPE", "C.UTF-8", 1);
    } else {
      setenv("LC_ALL", locale.c_str(), 1);
    }
    // Settings apply after the locale, so one here overrides it; the value is everything after the
    // first '=', so "A=b=c" sets A to "b=c".
    for (const std::string& setting : options.environment) {
      const size_t equals = setting.find('=');
      setenv(setting.substr(0, equals).c_str(),
             setting.substr(equals + 1).c_str(), 1);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (options.input != nullptr) {
    // A program that ends before it reads its input must not end the test.
    signal(SIGPIPE, SIG_IGN);
    close(input[0]);
    // The program reads its input before it writes anything that could
    // fill a pipe, so all of it can be written first.
    const Bytes& bytes = *options.input;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t wrote =
          write(input[1], bytes.data() + done, bytes.size() - done);
      // A write error, such as a broken pipe once the program has ended, stops the feeding and the
      // rest is dropped.
      if (wrote <= 0) break;
      done += static_cast<size_t>(wrote);
    }
    close(input[1]);
  }
  int status = 0;
  // pid > 0 skips waiting after a failed fork; status stays -1 then, and signal stays 0 for a
  // program that exited.
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  // Read only after waiting, so both files are complete; with stdout_path set, out_path is never
  // created and out is empty.
  result.out = ReadText(out_path);
  result.err = ReadText(err_path);
  return result;
}

namespace {

// text from the code set from in the code set to; "" when it does not
// convert.
std::string Converted(const std::string& text, const char* to,
                      const char* from) {
  // iconv needs writable input pointers, hence the copy in. out allows three bytes per input byte
  // plus 8; if that runs short, iconv returns -1 and the result is empty, as for an empty text.
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = text;
  std::string out(text.size() * 3 + 8, '\0');
  char* in_at = in.data();
  size_t in_left = in.size();
  char* out_at = out.data();
  size_t out_left = out.size();
  const size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1)) return "";
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::string Cp932(const std::string& utf8) {
  return Converted(utf8, "CP932", "UTF-8");
}

std::string Utf8(const std::string& cp932) {
  return Converted(cp932, "UTF-8", "CP932");
}

// A last line without "\n" is dropped and only a CR just before the LF is removed: "a\r\nb\nc"
// gives {"a", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
  }
  return lines;
}

// On a Windows build "a\nb" becomes "a\r\nb"; a "\r\n" already there becomes "\r\r\n".
std::string Lines(const std::string& text) {
  if (!GetToolSetup().windows) return text;
  std::string converted;
  for (char ch : text) {
    if (ch == '\n') converted += '\r';
    converted += ch;
  }
  return converted;
}

bool HavePython() {
  // The probe runs once per process and its answer is kept.
  static const bool have = std::system("python3 -c '' >/dev/null 2>&1") == 0;
  return have;
}

// stderr joins stdout, so on a nonzero exit the returned text carries Python's error after the
// prefix.
std::string PythonOn(const std::string& json_path, const std::string& script) {
  const std::string command =
      "python3 -c '" + script + "' '" + json_path + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
    out.append(chunk, got);
  return pclose(pipe) == 0 ? out : "python3 failed: " + out;
}

Bytes EveryVerdictImage() {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({
                            {"OK", 0, 2, 1, 2},
                            {"GAP", 0, 2, 4, 4},        // track 3 is absent
                            {"SHORTTAIL", 0, 4, 1, 3},  // R 2 holds 100 bytes
                            {"EMPTY", 0, 2, 1, 0},
                            {"FAR", 2, 2, 1, 1},
                            {"NOTRACK", 1, 9, 1, 1},
                            {"NOSECTOR", 0, 2, 6, 1},
                            {"SHORT1ST", 0, 4, 2, 1},
                            {"..", 0, 2, 1, 1},
                            {"B", 1, 0, 1, 1},
                            {"CUTEND", 1, 1, 1, 2},  // the file ends in R 2
                        }));
  a.AddFileTrack(2, 0);
  a.AddSector(4, 2, 0, 1, 3, Bytes(1024, 1))
      .AddSector(4, 2, 0, 2, 3, Bytes(100, 2));
  DiskBuilder b("B");
  b.AddFileTrack(0, 1);
  b.AddSector(1, 0, 1, 1, 3, Bytes(1024, 3))
      .AddSector(1, 0, 1, 2, 3, Bytes(1024, 4));
  Bytes image = Concat({a.Build(), b.Build()});
  // Taking 100 bytes off the joined image shortens its end, which is b's part since it comes last
  // in Concat's list.
  image.resize(image.size() - 100);
  return image;
}

}  // namespace d88test
