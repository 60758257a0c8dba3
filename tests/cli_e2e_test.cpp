// SPDX-License-Identifier: MIT

// The everyday command line against the built programs: --help and
// --version, the language of their messages, files that are no image, choosing
// entries, the test, to-stdout, keep and quiet modes, and files that one run
// must not lose or plant.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// Several expectations differ on Windows hosts, so the tests branch on the tool setup's flag
// rather than on the compiler's target.
bool Windows() { return GetToolSetup().windows; }

// Japanese text as a program run with LC_CTYPE=C.UTF-8 writes it into a
// pipe: converted, except on Windows, where a pipe gets code page 932.
std::string Japanese(const std::string& utf8) {
  // On other hosts the UTF-8 text is expected byte for byte as given.
  return Windows() ? Lines(Cp932(utf8)) : utf8;
}

// Runs d88extract with no LC_ALL, LC_CTYPE=C.UTF-8 and the settings given.
RunResult RunIn(const std::vector<std::string>& settings,
                const std::vector<std::string>& args, const std::string& cwd) {
  RunOptions options;
  // An empty locale leaves LC_ALL unset, so LC_CTYPE below and the case's own settings decide the
  // language.
  options.locale = "";
  // LC_CTYPE comes first and the case's settings are appended, so a case can still set LC_ALL or
  // LC_MESSAGES, which outrank it.
  options.environment = {"LC_CTYPE=C.UTF-8"};
  options.environment.insert(options.environment.end(), settings.begin(),
                             settings.end());
  return RunTool("d88extract", args, cwd, options);
}

// The first non-empty variable of LC_ALL, LC_MESSAGES and LANG decides: an English or other
// foreign locale gives English, while ja, C and POSIX give Japanese. For example,
// LC_MESSAGES=ja_JP.UTF-8 with LANG=en_US.UTF-8 gives Japanese, because LC_MESSAGES is read before
// LANG.
TEST(LanguageE2eTest, TheFirstSetVariableNamesTheLanguage) {
  const std::string japanese = Japanese("ファイルをオープンできません.\n");
  // Only this prefix of the English message is compared; what follows "cannot open: " is left
  // unchecked.
  const std::string english = "d88extract: missing.d88: cannot open: ";
  const struct {
    std::vector<std::string> settings;
    bool english;
  } cases[] = {
      {{"LC_MESSAGES=en_US.UTF-8"}, true},
      {{"LANG=en_GB.UTF-8"}, true},
      {{"LANG=de_DE"}, true},
      {{"LANG=ja_JP.UTF-8"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=POSIX"}, false},
      {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=en_US.UTF-8"}, false},
      {{"LC_MESSAGES=en_US.UTF-8", "LANG=ja_JP.UTF-8"}, true},
      {{"LC_MESSAGES=", "LANG=en_US.UTF-8"}, true},  // empty is unset
      {{"LC_ALL=C.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, false},
      {{"LANGUAGE=en", "LANG=C"}, false},  // LANGUAGE is not read
      // Nothing set: the C locale, or on Windows its own interface
      // language, which the stand-in gives under Wine.
      {{}, Windows()},
      {{"D88_TEST_UI_LANGUAGE=ja"}, false},
      {{"D88_TEST_UI_LANGUAGE=ja", "LANG=en_US.UTF-8"}, true},
  };
  // The directory stays empty, so missing.d88 never exists and every case fails at opening it.
  TempDir dir;
  for (const auto& c : cases) {
    std::string trace;
    // The trace lists the case's settings so that a failing case can be told from the others in
    // the output.
    for (const std::string& setting : c.settings) trace += setting + " ";
    SCOPED_TRACE(trace);
    const RunResult run = RunIn(c.settings, {"missing.d88"}, dir.path());
    EXPECT_EQ(run.status, 1);
    if (c.english) {
      // An rfind from position 0 that returns 0 is a starts-with test.
      EXPECT_EQ(run.err.rfind(english, 0), 0u) << run.err;
    } else {
      // The Japanese message is compared whole, so any extra warning line would fail the case.
      EXPECT_EQ(run.err, japanese);
    }
  }
}

// --help, anywhere on the command line, and --version answer on standard
// output and touch nothing: no image is needed or opened.
TEST(ProgramsE2eTest, HelpAndVersion) {
  const struct {
    std::string program;
    std::string usage;  // the line the help opens with
  } programs[] = {
      {"d88extract", "Usage: d88extract [OPTION]... IMAGE...\n"},
      {"d88info", "Usage: d88info [--tracks] [--json] IMAGE...\n"},
      {"d88put", "Usage: d88put [OPTION]... IMAGE...\n"},
      {"d88new", "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"},
  };
  TempDir dir;
  for (const auto& p : programs) {
    // The second list puts -h after an operand, which shows that help is recognised anywhere on
    // the line and still opens no image.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"x.d88", "-h"}, {"--version"}}) {
      // The last argument names the option that decides what the case expects.
      SCOPED_TRACE(p.program + " " + args.back());
      const RunResult run = RunTool(p.program, args, dir.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      if (args.back() == "--version") {
        EXPECT_EQ(run.out, Lines(p.program + " 1.0.0\n"));
        continue;
      }
      // Help must open with the program's usage line and must mention both --help and --version
      // somewhere in its text.
      EXPECT_EQ(run.out.rfind(Lines(p.usage), 0), 0u) << run.out;
      for (const char* option : {"--help", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
      }
    }
  }
  // After twelve runs, four programs with three argument lists each, nothing may have been created
  // in the directory.
  EXPECT_TRUE(ListDir(dir.path()).empty());
}

// Wrong usage in English: what was wrong on a line of its own, then the line
// --help opens with and where to look.
TEST(LanguageE2eTest, WrongUsageInEnglishNamesTheOption) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string named;  // "" for none
  } cases[] = {
      {"d88extract", {}, ""},
      {"d88extract", {"-x", "a.d88"}, "d88extract: unknown option '-x'"},
      {"d88extract", {"a.d88", "-C"}, "d88extract: option '-C' needs a value"},
      {"d88extract",
       {"--test=1", "a.d88"},
       "d88extract: option '--test=1' takes no value"},
      {"d88extract",
       {"-t", "-O", "a.d88"},
       "d88extract: -t cannot be used with -O"},
      {"d88info", {}, ""},
      {"d88info", {"--bogus", "a.d88"}, "d88info: unknown option '--bogus'"},
      {"d88info",
       {"--json=1", "a.d88"},
       "d88info: option '--json=1' takes no value"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.named);
    RunOptions options;
    options.locale = "";
    // LC_MESSAGES=en forces English so that the option's name can be matched word for word.
    options.environment = {"LC_CTYPE=C.UTF-8", "LC_MESSAGES=en"};
    const RunResult run = RunTool(c.program, c.args, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    // Wrong usage writes nothing to standard output: the named error, the usage line and the hint
    // all go to standard error.
    EXPECT_EQ(run.out, "");
    const std::string usage =
        c.program == "d88info" ? "Usage: d88info [--tracks] [--json] IMAGE...\n"
                               : "Usage: d88extract [OPTION]... IMAGE...\n";
    // For example, {"-x", "a.d88"} must give "d88extract: unknown option '-x'", then the usage
    // line, then "Try 'd88extract --help' for more information."; when no arguments are given, the
    // first line is left out.
    EXPECT_EQ(run.err,
              Lines((c.named.empty() ? "" : c.named + "\n") + usage + "Try '" +
                    c.program + " --help' for more information.\n"));
  }
}

TEST(LanguageE2eTest, ALocaleThatCannotBeLoadedIsSaidOnce) {
  // The test is skipped on Windows, where no locale is loaded.
  if (Windows()) GTEST_SKIP() << "Windows loads no locale";
  TempDir dir;
  RunOptions options;
  options.locale = "";
  // en_ZZ names no installed locale, so loading it fails: one warning must come before the usual
  // English error.
  options.environment = {"LANG=en_ZZ.UTF-8"};
  RunResult run = RunTool("d88extract", {"missing.d88"}, dir.path(), options);
  EXPECT_EQ(run.err.rfind("d88extract: warning: locale 'en_ZZ.UTF-8' cannot "
                          "be loaded; names and text stay Shift_JIS bytes\n"
                          "d88extract: missing.d88: cannot open: ",
                          0),
            0u)
      << run.err;
  // Whatever language the name asks for, English: without the locale the
  // terminal's code set is unknown, and only ASCII reads right on any.
  options.environment = {"LC_ALL=ja_ZZ.UTF-8"};
  // Even though this name asks for Japanese, the error that follows the warning must be in
  // English.
  run = RunTool("d88info", {"missing.d88"}, dir.path(), options);
  EXPECT_EQ(run.err.rfind("d88info: warning: locale 'ja_ZZ.UTF-8' cannot be "
                          "loaded; names and text stay Shift_JIS bytes\n"
                          "d88info: missing.d88: cannot open: ",
                          0),
            0u)
      << run.err;
  // A locale of code page 932 loses nothing.
  options.environment = {"LANG=ja_ZZ.SJIS"};
  run = RunTool("d88extract", {"missing.d88"}, dir.path(), options);
  // Whole-string equality here also shows that no warning was written for this locale.
  EXPECT_EQ(run.err, Cp932("ファイルをオープンできません.\n"));
}

// Without the locale, a name in a message is escaped rather than written as
// Shift_JIS bytes a terminal of another code set would garble; the listing
// keeps its bytes, and so does the C locale everywhere.
TEST(LanguageE2eTest, NamesInMessagesAreEscapedWithoutTheLocale) {
  if (Windows()) GTEST_SKIP() << "Windows loads no locale";
  const std::string name = Cp932("テスト");  // 83 65 83 58 83 67
  DiskBuilder a("A");
  // The entry points at track 9, which the disk never gets, so reading it fails and the error
  // message names the file.
  AddCatalogueTrack(&a, CatalogueBytes({{name, 0, 9, 1, 1}}));
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("image.d88"),
                         Concat({a.Build(), DiskBuilder("B").Build()})));
  // Six name bytes padded to eleven columns, one sector of 0x400 bytes.
  const std::string listed = name + "     DISK:00 TRK:09 SEC:01 SIZE:400";
  RunOptions options;
  options.locale = "";
  options.environment = {"LANG=en_ZZ.UTF-8"};
  RunResult run = RunTool("d88extract", {"image.d88"}, dir.path(), options);
  EXPECT_EQ(run.out.rfind(listed, 0), 0u);
  // In the message the name is written as \x escapes, and its raw bytes must not appear anywhere
  // on standard error.
  EXPECT_NE(run.err.find("d88extract: \\x83\\x65\\x83\\x58\\x83\\x67: "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(name), std::string::npos) << run.err;
  // With RunTool's default options the raw Shift_JIS name is expected on standard error as well as
  // in the listing.
  run = RunTool("d88extract", {"image.d88"}, dir.path());
  EXPECT_EQ(run.out.rfind(listed, 0), 0u);
  EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
}

// Files that are no image get a warning first, in English only: the
// Japanese output stays as it always was.
TEST(NotAnImageTest, WhatAFileLooksLike) {
  const Bytes disk = DiskBuilder().Build();
  // The four bytes at 0x1C are the first disk's size field, written little-endian, in an image of
  // two default disks of 688 bytes each.
  auto with_size = [&](uint32_t size) {
    Bytes image = Concat({disk, disk});
    for (int i = 0; i < 4; ++i)
      image[0x1C + i] = static_cast<uint8_t>(size >> (8 * i));
    return image;
  };
  // The result is 2000 bytes with the magic at the front and zeros after it.
  auto starting = [](const std::string& magic) {
    Bytes bytes(2000, 0);
    std::copy(magic.begin(), magic.end(), bytes.begin());
    return bytes;
  };
  // 0xFC87BB0D has its top bit set, and its warning calls it smaller than the 688-byte header, so
  // the field is compared as a signed value. A size of 5000 is larger than the 1376-byte file. A
  // disk named "BZh9" gives no warning, because the whole bzip2 magic is needed. 100 zero bytes
  // also give no warning.
  const struct {
    Bytes file;
    std::string warning;  // "" for none
  } cases[] = {
      {starting("\x1F\x8B\x08"),
       "x.d88: gzip data, not a D88 image (unpack it first)"},
      {Bytes{0x1F, 0x8B},
       "x.d88: gzip data, not a D88 image (unpack it first)"},
      {starting("PK\x03\x04"),
       "x.d88: zip data, not a D88 image (unpack it first)"},
      {starting(std::string("7z\xBC\xAF\x27\x1C", 6)),
       "x.d88: 7z data, not a D88 image (unpack it first)"},
      {starting("BZh91AY&SY"),
       "x.d88: bzip2 data, not a D88 image (unpack it first)"},
      {starting(std::string("\xFD"
                            "7zXZ\0",
                            6)),
       "x.d88: xz data, not a D88 image (unpack it first)"},
      {with_size(0xFC87BB0D),
       "x.d88: not a D88 image: its first disk's size field, 0xfc87bb0d, is "
       "smaller than a disk header (688 bytes)"},
      {with_size(0),
       "x.d88: not a D88 image: its first disk's size field, 0, is smaller "
       "than a disk header (688 bytes)"},
      {with_size(5000),
       "x.d88: not a D88 image: its first disk's size field, 5000 bytes, "
       "reaches past the end of the file"},
      // No block magic: a disk's name may begin so.
      {Concat({DiskBuilder("BZh9").Build(), disk}), ""},
      {Concat({disk, disk}), ""},
      {Bytes(100, 0), ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    ASSERT_TRUE(WriteBytes(dir.File("x.d88"), c.file));
    // The English run with -t must put the warning first.
    RunResult run = RunIn({"LANG=en_US.UTF-8"}, {"-t", "x.d88"}, dir.path());
    const std::string warning = Lines(
        c.warning.empty() ? "" : "d88extract: warning: " + c.warning + "\n");
    EXPECT_EQ(run.err.substr(0, warning.size()), warning) << run.err;
    // No second warning may follow the first one.
    EXPECT_EQ(run.err.find("warning", warning.size()), std::string::npos);
    // The default run, which is Japanese, must write no warning at all.
    run = RunTool("d88extract", {"x.d88"}, dir.path());
    EXPECT_EQ(run.err.find("warning"), std::string::npos);
  }
}

// --- Choosing entries, and what is done with them ---------------------------

// Entries: ONE and TWO read whole, PART stops early, GONE reads nothing,
// .hide is refused; a second ONE.TXT follows.
Bytes ModeImage() {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({{"ONE.TXT", 0, 2, 1, 1},
                                        {"TWO.BIN", 0, 2, 2, 2},
                                        {"PART", 0, 3, 1, 3},
                                        {"GONE", 0, 9, 1, 1},
                                        {".hide", 0, 2, 1, 1}}));
  // Track 2 is filled, so ONE.TXT and TWO.BIN read whole. Track 3 gets only R 1 of PART's three
  // sectors, and track 9 is never added, so GONE reads nothing.
  a.AddFileTrack(2, 0);
  a.AddSector(3, 1, 1, 1, 3, SectorPattern(0, 3, 1));
  return Concat({a.Build(), DiskBuilder("B").Build()});
}

std::string Line(const std::string& name, int track, int sector, int size) {
  char text[64];
  // The name is left-justified in nine columns, and track, sector and size are printed in hex. For
  // example, Line("PART", 3, 1, 0xc00) gives "PART" plus five spaces, two more spaces, then
  // "DISK:00 TRK:03 SEC:01 SIZE:c00".
  std::snprintf(text, sizeof text,
                "%-9s  DISK:00 TRK:%02x SEC:%02x SIZE:%02x\n", name.c_str(),
                track, sector, size);
  return text;
}

TEST(ModeTest, EachModeAndSelection) {
  const std::string one = Line("ONE.TXT", 2, 1, 0x400);
  const std::string two = Line("TWO.BIN", 2, 2, 0x800);
  const std::string part = Line("PART", 3, 1, 0xc00);
  const std::string gone = Line("GONE", 9, 1, 0x400);
  const std::string hide = Line(".hide", 2, 1, 0x400);
  std::string empty;
  // The listing shows every remaining slot of the catalogue, indices 5 to 117, as an empty entry
  // line.
  for (int i = 5; i < 118; ++i) empty += kEmptyEntryLine + "\n";
  const std::string all_messages = Cp932(
      "PART: ファイルの一部を読み込めません.\n"
      "GONE: ファイルを読み込めません.\n"
      ".hide: ファイル名が正しくありません.\n");
  const Bytes one_bytes = FileContents(0, 2, 1, 1);
  const Bytes two_bytes = FileContents(0, 2, 2, 2);
  // A partial read yields the one sector found, padded with zeros to PART's three sectors: 3 ×
  // 1024 = 3072 bytes.
  Bytes part_bytes = SectorPattern(0, 3, 1);
  part_bytes.resize(3072, 0);
  // Status 2 means some entry failed or was refused, and only ONE.TXT, TWO.BIN and PART leave a
  // file. Repeated --only options add to each other, and --exclude then removes names. "?O*" needs
  // O as the second character, so of all the names only GONE matches it. With -O, .hide is written
  // too: its sector is ONE.TXT's, which is why one_bytes appears twice.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // the listing, or the bytes with -O
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      {{},
       2,
       one + two + part + gone + hide + empty,
       all_messages,
       {"ONE.TXT", "PART", "TWO.BIN"}},
      {{"-t"}, 2, one + two + part + gone + hide + empty, all_messages, {}},
      {{"-q"}, 2, "", all_messages, {"ONE.TXT", "PART", "TWO.BIN"}},
      {{"--only=*.TXT"}, 0, one, "", {"ONE.TXT"}},
      {{"--only", "*.TXT", "--only=T*"},
       0,
       one + two,
       "",
       {"ONE.TXT", "TWO.BIN"}},
      // Empty entries are named "", which "*.*" does not match.
      {{"--exclude=*.*"},
       2,
       part + gone + empty,
       Cp932("PART: ファイルの一部を読み込めません.\n"
             "GONE: ファイルを読み込めません.\n"),
       {"PART"}},
      {{"--only=?O*", "--exclude=*.BIN"},
       2,
       gone,
       Cp932("GONE: ファイルを読み込めません.\n"),
       {}},
      {{"-t", "-q", "--only=[OT]*"}, 0, "", "", {}},
      // Every chosen entry goes to standard output, a refused name too.
      {{"-O", "--only=*.*"},
       0,
       std::string(one_bytes.begin(), one_bytes.end()) +
           std::string(two_bytes.begin(), two_bytes.end()) +
           std::string(one_bytes.begin(), one_bytes.end()),
       "",
       {}},
      {{"--to-stdout", "--only=[.P]*"},
       2,
       std::string(part_bytes.begin(), part_bytes.end()) +
           std::string(one_bytes.begin(), one_bytes.end()),
       Cp932("PART: ファイルの一部を読み込めません.\n"),
       {}},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& arg : c.args) trace += arg + " ";
    SCOPED_TRACE(trace);
    Workspace ws;
    const RunResult run = ws.Run("d88extract", ModeImage(), c.args);
    EXPECT_EQ(run.status, c.status);
    // The raw bytes written by -O are compared as they are, and only the text listing goes through
    // Lines.
    const bool bytes =
        c.args.size() > 0 && (c.args[0] == "-O" || c.args[0] == "--to-stdout");
    EXPECT_EQ(run.out, bytes ? c.out : Lines(c.out));
    EXPECT_EQ(run.err, Lines(c.err));
    EXPECT_EQ(ws.Files(), c.files);
    // No run may create or change anything outside its working directory.
    EXPECT_TRUE(ws.NothingOutsideWork());
  }
}

TEST(ModeTest, KeepOldFilesNeverReplacesWhatWasThere) {
  DiskBuilder a("A");
  // The two NEW entries read sectors 2 and 3 of track 2, so the later one can be told apart by its
  // contents.
  AddCatalogueTrack(
      &a, CatalogueBytes(
              {{"OLD", 0, 2, 1, 1}, {"NEW", 0, 2, 2, 1}, {"NEW", 0, 2, 3, 1}}));
  a.AddFileTrack(2, 0);
  const Bytes image = Concat({a.Build(), DiskBuilder("B").Build()});
  for (const char* mode : {"-k", "--keep-old-files"}) {
    for (const bool testing : {false, true}) {
      Workspace ws;
      const Bytes old = {'o', 'l', 'd'};
      // OLD exists before the run, so keeping old files must refuse it, report the refusal and
      // exit 2, with -t or without.
      ASSERT_TRUE(WriteBytes(ws.work() + "/OLD", old));
      std::vector<std::string> args = {mode};
      if (testing) args.push_back("-t");
      const RunResult run = ws.Run("d88extract", image, args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err,
                Lines(Cp932("OLD: 既にあるファイルは置き換えません.\n")));
      EXPECT_EQ(ws.Output("OLD"), old);
      // The run's own file of the name is replaced: the later entry's.
      if (!testing) {
        // Only a file that was already there is kept: the run's first NEW is replaced by the
        // second.
        EXPECT_EQ(ws.Output("NEW"), FileContents(0, 2, 3, 1));
      }
    }
  }
}

// Names whose bytes differ but which give one file here: the later file
// replaces the earlier, as for one name, but it is said.
TEST(CollisionTest, NamesThatGiveOneFile) {
  // Bytes after a NUL are not part of the file name, so the first pair collides on every host. The
  // case pair collides only on Windows. Identical names are an ordinary replacement and give no
  // message.
  const struct {
    std::string first, second;
    bool c_locale, utf8, windows;  // whether they collide there
  } cases[] = {
      {std::string("AB\0X", 4), std::string("AB\0Y", 4), true, true, true},
      {"\x87\x90", "\x81\xE0", false, true, true},  // both are U+2252
      {"case", "CASE", false, false, true},
      {"SAME", "SAME", false, false, false},  // one name: no word
  };
  for (const auto& c : cases) {
    for (const char* locale : {"C", "C.UTF-8"}) {
      for (const bool testing : {false, true}) {
        SCOPED_TRACE(c.second + " " + locale + (testing ? " -t" : ""));
        DiskBuilder a("A");
        AddCatalogueTrack(&a, CatalogueBytes({{c.first, 0, 2, 1, 1},
                                              {c.second, 0, 2, 2, 1}}));
        a.AddFileTrack(2, 0);
        Workspace ws;
        RunOptions options;
        options.locale = locale;
        const bool utf8 = ConvertsText(options);
        // Windows' column wins over the others; otherwise the column depends on whether this run
        // converts names to UTF-8.
        const bool collide = Windows() ? c.windows : utf8 ? c.utf8 : c.c_locale;
        const RunResult run =
            ws.Run("d88extract", Concat({a.Build(), DiskBuilder().Build()}),
                   testing ? std::vector<std::string>{"-t"}
                           : std::vector<std::string>{},
                   options);
        // Names are cut at their first NUL, as the messages show them.
        const std::string second = c.second.substr(0, c.second.find('\0'));
        const std::string first = c.first.substr(0, c.first.find('\0'));
        EXPECT_EQ(run.status, collide ? 2 : 0);
        // The message is checked only where names are not converted, so that the Shift_JIS bytes
        // of both names can be matched.
        if (collide && !utf8) {
          EXPECT_EQ(run.err,
                    Lines(second + Cp932(": エントリ 0 (") + first +
                          Cp932(") と同じファイルになるため、そのファイルを"
                                "置き換えました.\n")));
        }
        if (!collide) {
          EXPECT_EQ(run.err, "");
        }
        if (!testing && collide) {
          ASSERT_EQ(ws.Files().size(), 1u);
          // The single file must hold the second entry's sector, R 2 of track 2.
          EXPECT_EQ(ws.Output(ws.Files()[0]), FileContents(0, 2, 2, 1));
        }
        // d88info says the same.
        const std::string info =
            ws.Run("d88info", Concat({a.Build(), DiskBuilder().Build()}), {},
                   options)
                .out;
        // d88info reports entry 0 as replaced whenever the names collide or are identical, but it
        // adds the note that both names give one file only for a true collision.
        const bool replaced = collide || c.first == c.second;
        EXPECT_EQ(
            info.find("   400    replaced by entry 1") != std::string::npos,
            replaced)
            << info;
        EXPECT_EQ(info.find("   400    ok; replaces the file of entry 0: both "
                            "names give one file here") != std::string::npos,
                  collide)
            << info;
      }
    }
  }
}

TEST(CollisionTest, TheImageBeingReadIsNeverReplaced) {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({{"GAME.D88", 0, 2, 1, 1},
                                        {"LINK.D88", 0, 2, 2, 1},
                                        {"OTHER", 0, 2, 3, 1}}));
  a.AddFileTrack(2, 0);
  const Bytes image = Concat({a.Build(), DiskBuilder().Build()});
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir.File("GAME.D88"), image));
  // A hard link gives the image a second name. The link is only tried off Windows and may fail; if
  // it works, LINK.D88 must be refused as well.
  const bool linked = !Windows() && link(dir.File("GAME.D88").c_str(),
                                         dir.File("LINK.D88").c_str()) == 0;
  for (const char* mode : {"-k", "-t", "-q"}) {
    SCOPED_TRACE(mode);
    // Every mode refuses the entry named after the image and exits 2. The image's bytes must still
    // be the same afterwards.
    const RunResult run = RunTool("d88extract", {mode, "GAME.D88"}, dir.path());
    EXPECT_EQ(run.status, 2);
    std::string err = Cp932(
        "GAME.D88: 読み込み中のイメージ GAME.D88 を置き"
        "換えることになるため、書き込みません.\n");
    if (linked) {
      err += Cp932(
          "LINK.D88: 読み込み中のイメージ LINK.D88 を置き換える"
          "ことになるため、書き込みません.\n");
    }
    EXPECT_EQ(run.err, Lines(err));
    EXPECT_EQ(ReadBytes(dir.File("GAME.D88")), image);
  }
  // OTHER comes from the runs without -t, so it must exist and hold sector 3.
  EXPECT_EQ(ReadBytes(dir.File("OTHER")), FileContents(0, 2, 3, 1));
  // d88info, run where d88extract was, says so.
  const std::string info = RunTool("d88info", {"GAME.D88"}, dir.path()).out;
  const std::string refused =
      "   400    refused: its file would replace an image being read";
  // The row gives the entry's name, disk 00, track 02 and sector 01, followed by the refusal.
  EXPECT_NE(info.find("GAME.D88   00    02   01" + refused), std::string::npos)
      << info;
  EXPECT_EQ(
      info.find("LINK.D88   00    02   02" + refused) != std::string::npos,
      linked)
      << info;
}

TEST(CollisionTest, NamesThatWouldHideAFileAreRefused) {
  DiskBuilder a("A");
  // All four entries share one sector, so only the names decide the result; "..." is refused like
  // any other name that begins with '.'.
  AddCatalogueTrack(&a, CatalogueBytes({{".bashrc", 0, 2, 1, 1},
                                        {".profile", 0, 2, 1, 1},
                                        {"...", 0, 2, 1, 1},
                                        {"VISIBLE", 0, 2, 1, 1}}));
  a.AddFileTrack(2, 0);
  Workspace ws;
  RunOptions utf8;
  utf8.locale = "C.UTF-8";
  const RunResult run = ws.Run(
      "d88extract", Concat({a.Build(), DiskBuilder().Build()}), {}, utf8);
  EXPECT_EQ(run.status, 2);
  // Only VISIBLE is written, and the three refusals make the status 2.
  EXPECT_EQ(ws.Files(), std::vector<std::string>{"VISIBLE"});
  RunOptions english;
  english.locale = "";
  english.environment = {"LC_CTYPE=C.UTF-8", "LC_MESSAGES=en"};
  // With -t in English each refusal names its reason, in catalogue order.
  const RunResult said =
      ws.Run("d88extract", Concat({a.Build(), DiskBuilder().Build()}), {"-t"},
             english);
  EXPECT_EQ(said.err,
            Lines("d88extract: .bashrc: name refused: begins with '.'\n"
                  "d88extract: .profile: name refused: begins with '.'\n"
                  "d88extract: ...: name refused: begins with '.'\n"));
}

}  // namespace
}  // namespace d88test
