// SPDX-License-Identifier: MIT

// Runs the built d88new: the bytes of each image it makes, the options at
// their limits, names in each locale, files that are there already, and
// what d88info, d88extract and d88put make of a new image.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// Both disks of a blank image: Disk A with the empty catalogue, Disk B.
Bytes BlankImage(uint8_t media_type, int tracks, const std::string& name = "") {
  return Concat({FormattedDisk(name, media_type, tracks, true),
                 FormattedDisk(name, media_type, tracks, false)});
}

// Each test gets a fresh TempDir, and the tool runs with it as its working folder, so every
// relative image name in the arguments lands there and Files() sees all the tool left behind.
class NewTest : public ::testing::Test {
 protected:
  // Defaults to InEnglish() so messages compare as English text; MessagesInTheCLocaleAreJapanese
  // passes a plain RunOptions() to get the tool's own default wording.
  RunResult New(const std::vector<std::string>& args,
                const RunOptions& options = InEnglish()) {
    return RunTool("d88new", args, dir_.path(), options);
  }

  Bytes Read(const std::string& name) const {
    return ReadBytes(dir_.File(name));
  }

  // Used after runs to prove nothing extra was made, such as a leftover temporary file or the
  // first image of a refused pair.
  std::vector<std::string> Files() const { return ListDir(dir_.path()); }

  TempDir dir_;
};

// Each row gives the arguments, the media byte and the track count expected in the header. With no
// options the image is 2D with 80 tracks, and 2DD alone gives 0x10 with 160. --tracks wins over
// the media default in either order, "0040" reads as 40, and "--tracks 164" shows the value may
// come as its own argument.
TEST_F(NewTest, EachMediaAndTrackCount) {
  const struct {
    std::vector<std::string> args;
    uint8_t media_type;
    int tracks;
  } cases[] = {
      {{}, 0x00, 80},
      {{"--media=2D"}, 0x00, 80},
      {{"--media=2DD"}, 0x10, 160},
      {{"--tracks=3"}, 0x00, 3},
      {{"--tracks", "164"}, 0x00, 164},
      {{"--tracks=100", "--media=2DD"}, 0x10, 100},
      {{"--media=2DD", "--tracks=0040"}, 0x10, 40},
  };
  for (const auto& c : cases) {
    // A TempDir of its own per case, not the fixture's, so the listing check below sees only this
    // case's image.
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.push_back("image.d88");
    SCOPED_TRACE(::testing::PrintToString(args));
    const RunResult run = RunTool("d88new", args, dir.path(), InEnglish());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.File("image.d88")),
              BlankImage(c.media_type, c.tracks));
    // No temporary file is left.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"image.d88"});
  }
}

TEST_F(NewTest, OneFilePerDisk) {
  const RunResult run = New({"--media=2DD", "A.d88", "B.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("A.d88"), FormattedDisk("", 0x10, 160, true));
  EXPECT_EQ(Read("B.d88"), FormattedDisk("", 0x10, 160, false));
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.d88", "B.d88"}));
}

// Every bad call exits 1, writes nothing to stdout and makes no file. stderr holds one line naming
// the fault, then the two usage lines. The last two rows, no image and three images, get the usage
// lines alone. Counts of 2 and 165 fall just outside 3 to 164. The 20-digit count must be refused,
// not wrapped into range. An empty value, a sign and the letter O in "8O" are refused too.
TEST_F(NewTest, WrongUsageWritesNothing) {
  const std::string usage =
      "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"
      "Try 'd88new --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    std::string first;  // the line before the usage lines
  } cases[] = {
      {{"--tracks=2", "x.d88"},
       "d88new: --tracks=2: not a track count from 3 to 164\n"},
      {{"--tracks=165", "x.d88"},
       "d88new: --tracks=165: not a track count from 3 to 164\n"},
      {{"--tracks=99999999999999999999", "x.d88"},
       "d88new: --tracks=99999999999999999999: not a track count from 3 to "
       "164\n"},
      {{"--tracks=", "x.d88"},
       "d88new: --tracks=: not a track count from 3 "
       "to 164\n"},
      {{"--tracks=+80", "x.d88"},
       "d88new: --tracks=+80: not a track count from 3 to 164\n"},
      {{"--tracks=8O", "x.d88"},
       "d88new: --tracks=8O: not a track count from 3 to 164\n"},
      {{"--media=2HD", "x.d88"}, "d88new: --media=2HD: not 2D or 2DD\n"},
      {{"--media=2dd", "x.d88"}, "d88new: --media=2dd: not 2D or 2DD\n"},
      {{"--bogus", "x.d88"}, "d88new: unknown option '--bogus'\n"},
      {{"--force=yes", "x.d88"},
       "d88new: option '--force=yes' takes no value\n"},
      {{"x.d88", "--media"}, "d88new: option '--media' needs a value\n"},
      {{}, ""},
      {{"a.d88", "b.d88", "c.d88"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult run = New(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Lines(c.first + usage));
    EXPECT_TRUE(Files().empty());
  }
}

// The name is stored in Shift_JIS and may take at most 16 bytes. "テスト" is 3 characters of 2 bytes,
// so 6 bytes; three of it make 9 characters, 18 bytes, one character too many. "€" has no
// Shift_JIS spelling at all.
TEST_F(NewTest, NamesInEachLocale) {
  const bool windows = GetToolSetup().windows;
  const std::string test_cp932 = "\x83\x65\x83\x58\x83\x67";  // テスト
  const struct {
    const char* locale;
    std::string name;
    std::string spelled;  // empty: refused with this message
    std::string err;
  } cases[] = {
      {"C", "WORK", "WORK", ""},
      {"C", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", ""},
      {"C", "ABCDEFGHIJKLMNOPQ", "",
       "d88new: --name=ABCDEFGHIJKLMNOPQ: the name is longer than 16 bytes "
       "in Shift_JIS\n"},
      {"C.UTF-8", "テスト", test_cp932, ""},
      // Eight characters of two bytes each fill the name; nine do not.
      {"C.UTF-8", "テストテストテスト", "",
       "d88new: --name=テストテストテスト: the name is longer than 16 bytes "
       "in Shift_JIS\n"},
      {"C.UTF-8", "€", "",
       "d88new: --name=€: the name has no Shift_JIS spelling\n"},
      // The C locale takes the bytes as they are; Windows' command line is
      // Unicode whatever the locale.
      {"C", "テスト", windows ? test_cp932 : "テスト", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.name));
    TempDir dir;
    RunOptions options;
    options.locale = c.locale;
    const RunResult run = RunTool("d88new", {"--name=" + c.name, "x.d88"},
                                  dir.path(), InEnglish(options));
    // An empty spelling marks a refusal. The test then checks the exit status, part of the message
    // and that no image was made.
    if (c.spelled.empty()) {
      EXPECT_EQ(run.status, 1);
      // Windows writes messages to a pipe in Shift_JIS, '?' for what it
      // cannot spell.
      if (!windows) {
        EXPECT_EQ(run.err, c.err);
      }
      // ": the name " is plain ASCII, so it survives even where the whole message cannot be
      // compared.
      EXPECT_NE(run.err.find(": the name "), std::string::npos) << run.err;
      EXPECT_TRUE(ListDir(dir.path()).empty());
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("x.d88")), BlankImage(0x00, 80, c.spelled));
  }
}

// The existing-file check runs over every named image before any is written. A clash on the second
// name therefore leaves the first unmade too.
TEST_F(NewTest, AFileThatIsThereIsKeptUnlessForced) {
  ASSERT_TRUE(WriteBytes(dir_.File("B.d88"), {1, 2, 3}));
  RunResult run = New({"A.d88", "B.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88new: B.d88: already exists; nothing written "
                           "(--force replaces it)\n"));
  // Neither file is written: the check comes first.
  EXPECT_EQ(Files(), std::vector<std::string>{"B.d88"});
  EXPECT_EQ(Read("B.d88"), (Bytes{1, 2, 3}));
  run = New({"--force", "A.d88", "B.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("A.d88"), FormattedDisk("", 0x00, 80, true));
  EXPECT_EQ(Read("B.d88"), FormattedDisk("", 0x00, 80, false));
  // Once more, over both, as one file: B.d88 is left alone.
  run = New({"--force", "--tracks=3", "A.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("A.d88"), BlankImage(0x00, 3));
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.d88", "B.d88"}));
  // Without --force, an image there already is refused whatever it holds.
  run = New({"A.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Read("A.d88"), BlankImage(0x00, 3));
}

// With --force, the new image is written through the link into real/t.d88. The link itself stays a
// link, and real/ holds nothing but t.d88 afterwards, so no temporary file remains there.
TEST_F(NewTest, ASymbolicLinkStaysALink) {
  if (GetToolSetup().windows) GTEST_SKIP() << "no symbolic links made here";
  ASSERT_EQ(mkdir(dir_.File("real").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(dir_.File("real/t.d88"), {1}));
  ASSERT_EQ(symlink("real/t.d88", dir_.File("x.d88").c_str()), 0);
  const RunResult run = New({"--force", "--tracks=3", "x.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info;
  ASSERT_EQ(lstat(dir_.File("x.d88").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Read("real/t.d88"), BlankImage(0x00, 3));
  EXPECT_EQ(ListDir(dir_.File("real")), std::vector<std::string>{"t.d88"});
}

// After each failing case the folder must hold only "sub", still empty. So neither image of a pair
// may be made when the other fails.
TEST_F(NewTest, FilesThatCannotBeMade) {
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0755), 0);
  const bool windows = GetToolSetup().windows;
  const std::string missing =
      windows ? "Path not found" : "No such file or directory";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"nowhere/x.d88"},
       "d88new: nowhere/x.d88: cannot make the image: cannot create: " +
           missing + "\n"},
      {{"x.d88", "nowhere/y.d88"},
       "d88new: nowhere/y.d88: cannot make the image: cannot create: " +
           missing + "\n"},
      {{"x.d88", "./x.d88"},
       "d88new: x.d88 and ./x.d88 are the same file; nothing written\n"},
      {{"sub/../x.d88", "x.d88"},
       "d88new: sub/../x.d88 and x.d88 are the same file; nothing written\n"},
  };
  // In the "same file" cases x.d88 does not exist yet, so the two paths are matched before any
  // file is made.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const RunResult run = New(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Lines(c.err));
    EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
    EXPECT_TRUE(ListDir(dir_.File("sub")).empty());
  }
  // A folder is no file to replace, even with --force.
  const RunResult folder = New({"--force", "sub"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, Lines("d88new: sub: cannot make the image: cannot "
                              "create: Not a regular file\n"));
  EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
  // Both paths of one file that is there, even with --force.
  ASSERT_TRUE(WriteBytes(dir_.File("x.d88"), {1}));
  // With x.d88 present, its two spellings are still one file. --force does not lift that, and the
  // old byte stays.
  const RunResult run = New({"--force", "x.d88", "sub/../x.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Read("x.d88"), Bytes{1});
}

// The expected text is written here in UTF-8 and passed through Cp932, since the tool writes
// Shift_JIS in this locale.
TEST_F(NewTest, MessagesInTheCLocaleAreJapanese) {
  ASSERT_TRUE(WriteBytes(dir_.File("x.d88"), {1}));
  const struct {
    std::vector<std::string> args;
    std::string err;  // UTF-8
  } cases[] = {
      {{"x.d88"},
       "d88new: x.d88: 既にあります. 何も書き込んでいません (--force "
       "で置き換えます).\n"},
      {{},
       "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"
       "詳しくは 'd88new --help' を実行してください.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = New(c.args, RunOptions());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Lines(Cp932(c.err)));
  }
}

// d88info, d88extract and d88put take a new image as any other, and d88put
// fills it.
TEST_F(NewTest, TheOtherProgramsTakeANewImage) {
  // A new image must read as an ordinary image in the other tools. d88info sees both disks, and
  // all 118 catalogue entries are unused.
  ASSERT_EQ(New({"blank.d88"}).status, 0);
  RunResult run = RunTool("d88info", {"blank.d88"}, dir_.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(Lines("2 disks (offsets and sizes in decimal "
                               "bytes)\n")),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(Lines("0 of 118 entries in use, 118 unused\n")),
            std::string::npos)
      << run.out;
  // Every entry is listed, all of them empty; none has a file to write.
  ASSERT_EQ(mkdir(dir_.File("out").c_str(), 0755), 0);
  run = RunTool("d88extract", {"-C", "out", "blank.d88"}, dir_.path());
  EXPECT_EQ(run.status, 0);
  std::string listing;
  // d88extract lists each of the 118 entries, one kEmptyEntryLine each, and writes no file.
  for (int i = 0; i < 118; ++i) listing += kEmptyEntryLine + "\n";
  EXPECT_EQ(run.out, Lines(listing));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(ListDir(dir_.File("out")).empty());
  // Two files added, and extracted back as they were, padded.
  Bytes notes(1500);
  for (size_t i = 0; i < notes.size(); ++i) notes[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(WriteBytes(dir_.File("NOTES"), notes));
  ASSERT_TRUE(WriteBytes(dir_.File("HELLO"), {'h', 'i', '\n'}));
  // Both --add forms are accepted, the separate value and "--add=". The files are placed in the
  // order given, NOTES first.
  run = RunTool("d88put", {"--add", "NOTES", "--add=HELLO", "blank.d88"},
                dir_.path(), InEnglish());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Lines("NOTES      DISK:00 TRK:02 SEC:01 SIZE:800 added\n"
                           "HELLO      DISK:00 TRK:02 SEC:03 SIZE:400 "
                           "added\n"));
  ASSERT_EQ(mkdir(dir_.File("again").c_str(), 0755), 0);
  run = RunTool("d88extract", {"-q", "-C", "again", "blank.d88"}, dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // Extraction gives back whole allocated sizes, zero-padded. NOTES's 1500 bytes return as 2048
  // and HELLO's 3 as 1024. The SIZE fields 800 and 400 above are these lengths in hexadecimal.
  notes.resize(2048, 0);
  Bytes hello = {'h', 'i', '\n'};
  hello.resize(1024, 0);
  EXPECT_EQ(ReadBytes(dir_.File("again/NOTES")), notes);
  EXPECT_EQ(ReadBytes(dir_.File("again/HELLO")), hello);
  // Only the two added files come back; no other entry is extracted.
  EXPECT_EQ(ListDir(dir_.File("again")),
            (std::vector<std::string>{"HELLO", "NOTES"}));
}

}  // namespace
}  // namespace d88test
