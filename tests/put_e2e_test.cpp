// SPDX-License-Identifier: MIT

// Runs the built d88put on images made in code, after d88extract has
// written their files into a folder and the test has edited some: exit
// status, the exact lines on stdout and stderr, the image's bytes, and what
// d88extract reads from the image afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

constexpr uint8_t kFill = 0xE5;  // a formatter's fill: free sectors

Bytes Filled(size_t size, uint8_t value) { return Bytes(size, value); }

// Bytes that differ from every sector pattern.
Bytes Edited(size_t size, int seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed) * 13 + 1);
  }
  return bytes;
}

// Adds sectors 1 to 5 of track, each 1024 bytes of fill.
void AddFreeTrack(DiskBuilder* disk, int track) {
  for (int r = 1; r <= 5; ++r) {
    disk->AddSector(track, track / 2, track % 2, r, 3, Filled(1024, kFill));
  }
}

const std::vector<Entry> kEntries = {
    {"SAME", 0, 2, 1, 2}, {"SHRINK", 0, 2, 3, 3}, {"GROW", 0, 3, 1, 1},
    {"HOLE", 0, 5, 1, 3}, {"BFILE", 1, 0, 1, 2},
};

// Disk A: the catalogue on track 1 (sectors 3 to 5 zero, so free), SAME and
// SHRINK filling track 2, GROW on sector 1 of track 3 with four free
// sectors after it, HOLE on track 5 whose sector 2 is missing. Disk B:
// BFILE on track 0 and free tracks 1 to 9: 45 free sectors.
struct Disks {
  DiskBuilder a{"A"};
  DiskBuilder b{"B"};
  explicit Disks(const std::vector<Entry>& entries = kEntries) {
    AddCatalogueTrack(&a, CatalogueBytes(entries));
    a.AddFileTrack(2, 0);
    a.AddSector(3, 1, 1, 1, 3, SectorPattern(0, 3, 1));
    for (int r = 2; r <= 5; ++r)
      a.AddSector(3, 1, 1, r, 3, Filled(1024, kFill));
    for (int r : {1, 3, 4, 5})
      a.AddSector(5, 2, 1, r, 3, SectorPattern(0, 5, r));
    b.AddFileTrack(0, 1);
    for (int t = 1; t <= 9; ++t) AddFreeTrack(&b, t);
  }
  Bytes Image() const { return Concat({a.Build(), b.Build()}); }
};

// What the folder holds, by name.
using Folder = std::map<std::string, Bytes>;

Folder ReadFolder(const std::string& path) {
  Folder folder;
  for (const std::string& name : ListDir(path)) {
    folder[name] = ReadBytes(path + "/" + name);
  }
  return folder;
}

Bytes Padded(Bytes bytes) {
  bytes.resize((bytes.size() + 1023) / 1024 * 1024, 0);
  return bytes;
}

int64_t ModificationTime(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
         info.st_mtim.tv_nsec;
}

class PutRun {
 public:
  // Writes the image files into root, extracts them into root/work and
  // keeps what was extracted.
  void Start(const std::vector<Bytes>& images, const RunOptions& options = {}) {
    images_.clear();
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string name =
          images.size() == 1
              ? "image.d88"
              : std::string(1, static_cast<char>('A' + i)) + ".d88";
      ASSERT_TRUE(WriteBytes(dir_.File(name), images[i]));
      images_.push_back(name);
    }
    ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    std::vector<std::string> args = {"-C", "work"};
    args.insert(args.end(), images_.begin(), images_.end());
    RunTool("d88extract", args, dir_.path(), options);
    extracted_ = ReadFolder(work_);
    for (const std::string& name : images_) {
      before_[name] = ReadBytes(dir_.File(name));
    }
  }

  RunResult Put(std::vector<std::string> args = {},
                const RunOptions& options = {}) {
    args.insert(args.begin(), {"-C", "work"});
    args.insert(args.end(), images_.begin(), images_.end());
    return RunTool("d88put", args, dir_.path(), InEnglish(options));
  }

  void Edit(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(WriteBytes(work_ + "/" + name, bytes));
  }

  // What d88extract reads from the images now, into a fresh folder.
  Folder ExtractAgain(const RunOptions& options = {}) {
    const std::string again = dir_.File("again-" + std::to_string(++runs_));
    mkdir(again.c_str(), 0755);
    std::vector<std::string> args = {"-C", again};
    args.insert(args.end(), images_.begin(), images_.end());
    RunTool("d88extract", args, dir_.path(), options);
    Folder folder = ReadFolder(again);
    return folder;
  }

  // Every file of the folder comes back padded; the rest as first extracted.
  void ExpectRoundTrip(const RunOptions& options = {}) {
    Folder expected = extracted_;
    for (const auto& [name, bytes] : ReadFolder(work_)) {
      if (!bytes.empty()) expected[name] = Padded(bytes);
    }
    EXPECT_EQ(ExtractAgain(options), expected);
  }

  void ExpectImagesUnchanged() {
    for (const std::string& name : images_) {
      EXPECT_EQ(ReadBytes(dir_.File(name)), before_[name]) << name;
    }
  }

  // True when root holds only the images, work and earlier extractions.
  bool NoTemporaryFile() const {
    for (const std::string& name : ListDir(dir_.path())) {
      if (name.find(".tmp") != std::string::npos) return false;
    }
    return true;
  }

  TempDir dir_;
  const std::string work_ = dir_.File("work");
  std::vector<std::string> images_;
  Folder extracted_;
  std::map<std::string, Bytes> before_;
  int runs_ = 0;
};

class PutTest : public ::testing::Test, public PutRun {};

// --- What goes where
// ----------------------------------------------------------

struct PutCase {
  const char* what;
  std::function<void(PutRun*)> edit;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST_F(PutTest, EachKindOfPut) {
  const PutCase cases[] = {
      {"same size",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 1)); },
       {},
       0,
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n",
       ""},
      {"smaller",
       [](PutRun* t) { t->Edit("SHRINK", Edited(1500, 2)); },
       {},
       0,
       "SHRINK     DISK:00 TRK:02 SEC:03 SIZE:800 in place\n",
       ""},
      {"larger, in place",
       [](PutRun* t) { t->Edit("GROW", Edited(3000, 3)); },
       {},
       0,
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n",
       ""},
      {"larger, moved on its disk",
       [](PutRun* t) { t->Edit("SAME", Edited(2500, 4)); },
       {},
       0,
       "SAME       DISK:00 TRK:01 SEC:03 SIZE:c00 moved from DISK:00 TRK:02 "
       "SEC:01\n",
       ""},
      {"larger, moved to the other disk",
       [](PutRun* t) { t->Edit("GROW", Edited(9000, 5)); },
       {},
       0,
       "GROW       DISK:01 TRK:01 SEC:01 SIZE:2400 moved from DISK:00 TRK:03 "
       "SEC:01\n",
       ""},
      {"own run has a missing sector",
       [](PutRun* t) { t->Edit("HOLE", Edited(3072, 6)); },
       {},
       0,
       "HOLE       DISK:00 TRK:01 SEC:03 SIZE:c00 moved from DISK:00 TRK:05 "
       "SEC:01\n",
       ""},
      {"several, in catalogue order",
       [](PutRun* t) {
         t->Edit("BFILE", Edited(100, 7));
         t->Edit("SAME", Edited(3000, 8));
       },
       {},
       0,
       "SAME       DISK:00 TRK:01 SEC:03 SIZE:c00 moved from DISK:00 TRK:02 "
       "SEC:01\n"
       "BFILE      DISK:01 TRK:00 SEC:01 SIZE:400 in place\n",
       ""},
      {"--add",
       [](PutRun* t) { t->Edit("NEW.TXT", Edited(3000, 9)); },
       {"--add", "NEW.TXT"},
       0,
       "NEW.TXT    DISK:00 TRK:01 SEC:03 SIZE:c00 added\n",
       ""},
      {"no room",
       [](PutRun* t) { t->Edit("GROW", Edited(261120, 10)); },
       {},
       2,
       "",
       "d88put: GROW: no room for 261120 bytes; the longest free run is 46080 "
       "bytes\nd88put: 1 file(s) refused; nothing written\n"},
      {"an empty file",
       [](PutRun* t) { t->Edit("SAME", Bytes()); },
       {},
       2,
       "",
       "d88put: SAME: empty; an entry is never emptied\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"too large by a byte",
       [](PutRun* t) { t->Edit("SAME", Edited(261121, 11)); },
       {},
       2,
       "",
       "d88put: SAME: 261121 bytes, more than the 261120 an entry holds\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"far too large",
       [](PutRun* t) { t->Edit("GROW", Edited(1000000, 11)); },
       {},
       2,
       "",
       "d88put: GROW: 1000000 bytes, more than the 261120 an entry holds\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"one refused, none written",
       [](PutRun* t) {
         t->Edit("SAME", Edited(2048, 12));
         t->Edit("SHRINK", Bytes());
       },
       {},
       2,
       "",
       "d88put: SHRINK: empty; an entry is never emptied\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"dry run",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 13)); },
       {"-n"},
       0,
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n",
       ""},
      {"--add of a name an entry has",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 14)); },
       {"--add=SAME"},
       2,
       "",
       "d88put: SAME: cannot add: an entry already has this file\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"--add of a name with a space",
       [](PutRun* t) { t->Edit("A B", Edited(10, 15)); },
       {"--add", "A B"},
       2,
       "",
       "d88put: A B: cannot add: the name holds a space\n"
       "d88put: 1 file(s) refused; nothing written\n"},
      {"--add of a long name",
       [](PutRun* t) { t->Edit("TENLETTERS", Edited(10, 16)); },
       {"--add", "TENLETTERS"},
       2,
       "",
       "d88put: TENLETTERS: cannot add: the name is longer than 9 bytes in "
       "Shift_JIS\nd88put: 1 file(s) refused; nothing written\n"},
      {"--add of a missing file",
       [](PutRun*) {},
       {"--add", "NONE"},
       2,
       "",
       "d88put: NONE: cannot read: No such file or directory\n"
       "d88put: 1 file(s) refused; nothing written\n"},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.what);
    PutRun t;
    t.Start({Disks().Image()});
    c.edit(&t);
    const bool dry = !c.args.empty() && c.args[0] == "-n";
    const int64_t modified = ModificationTime(t.dir_.File("image.d88"));
    const RunResult run = t.Put(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, Lines(c.out));
    std::string err = c.err;
    const size_t reason = err.find("No such file or directory");
    if (GetToolSetup().windows && reason != std::string::npos) {
      err.replace(reason, 25, "File not found");  // the system's words
    }
    EXPECT_EQ(run.err, Lines(err));
    EXPECT_TRUE(t.NoTemporaryFile());
    if (c.status != 0 || dry) {
      t.ExpectImagesUnchanged();
      EXPECT_EQ(ModificationTime(t.dir_.File("image.d88")), modified);
    } else {
      t.ExpectRoundTrip();
    }
  }
}

TEST_F(PutTest, OnlyAndExcludeChooseTheEntries) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> put;  // the entries whose files go back
    std::string out;
  } cases[] = {
      {{"--only", "S*"},
       {"SAME", "SHRINK"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"
       "SHRINK     DISK:00 TRK:02 SEC:03 SIZE:800 in place\n"},
      {{"--only=SAME", "--only=G?OW"},
       {"SAME", "GROW"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n"},
      {{"--exclude", "S*"},
       {"GROW"},
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n"},
      {{"--only", "S*", "--exclude", "SHRINK"},
       {"SAME"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"},
      {{"--only", "NONE"}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    PutRun t;
    t.Start({Disks().Image()});
    const Folder edits = {{"SAME", Edited(2048, 1)},
                          {"SHRINK", Edited(1500, 2)},
                          {"GROW", Edited(3000, 3)}};
    for (const auto& [name, bytes] : edits) t.Edit(name, bytes);
    const RunResult run = t.Put(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Lines(c.out));
    // The entries left out read as before, their edited files untouched.
    Folder expected = t.extracted_;
    for (const std::string& name : c.put)
      expected[name] = Padded(edits.at(name));
    EXPECT_EQ(t.ExtractAgain(), expected);
    if (c.put.empty()) t.ExpectImagesUnchanged();
  }
}

TEST_F(PutTest, MessagesInTheCLocaleAreJapanese) {
  Start({Disks().Image()});
  Edit("SAME", Bytes());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // UTF-8
  } cases[] = {
      {{"-C", "work", "image.d88"},
       2,
       "d88put: SAME: 空のファイルです. エントリを空にはしません.\n"
       "d88put: 1 個のファイルを受け付けませんでした. "
       "何も書き込んでいません.\n"},
      {{"-C", "work"},
       1,
       "Usage: d88put [OPTION]... IMAGE...\n"
       "詳しくは 'd88put --help' を実行してください.\n"},
      {{"--help=1", "image.d88"},
       1,
       "d88put: オプション --help=1 は値をとりません.\n"
       "Usage: d88put [OPTION]... IMAGE...\n"
       "詳しくは 'd88put --help' を実行してください.\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTool("d88put", c.args, dir_.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, Lines(Cp932(c.err)));
  }
  ExpectImagesUnchanged();
}

TEST_F(PutTest, UnchangedFolderWritesNothing) {
  Start({Disks().Image()});
  // Files no entry names are left alone.
  Edit("OTHER", Edited(100, 1));
  const int64_t modified = ModificationTime(dir_.File("image.d88"));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  ExpectImagesUnchanged();
  EXPECT_EQ(ModificationTime(dir_.File("image.d88")), modified);
  // An absent file changes nothing either.
  ASSERT_EQ(unlink((work_ + "/SAME").c_str()), 0);
  EXPECT_EQ(Put().status, 0);
  ExpectImagesUnchanged();
}

TEST_F(PutTest, GivenUpSectorsAreEmptied) {
  Start({Disks().Image()});
  Edit("SHRINK", Edited(1024, 1));
  ASSERT_EQ(Put().status, 0);
  // SHRINK gave up sectors 4 and 5 of track 2: they are zeros now, and so
  // free for a later put.
  Edit("SAME", Edited(3000, 2));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            Lines("SAME       DISK:00 TRK:01 SEC:03 SIZE:c00 moved from "
                  "DISK:00 TRK:02 SEC:01\n"));
  Edit("GROW", Edited(2048, 3));
  EXPECT_EQ(Put().out, Lines("GROW       DISK:00 TRK:03 SEC:01 SIZE:800 "
                             "extended\n"));
  // SAME's old sectors 1 and 2 of track 2 were emptied: the first free run.
  Edit("NEW", Edited(2048, 4));
  EXPECT_EQ(Put({"--add", "NEW"}).out,
            Lines("NEW        DISK:00 TRK:02 SEC:01 SIZE:800 added\n"));
  ExpectRoundTrip();
}

TEST_F(PutTest, TwoImageFilesOfWhichOneChanges) {
  const Disks disks;
  for (const char* changed : {"B.d88", "A.d88"}) {
    SCOPED_TRACE(changed);
    PutRun t;
    t.Start({disks.a.Build(), disks.b.Build()});
    t.Edit(changed[0] == 'B' ? "BFILE" : "SAME", Edited(2048, 1));
    const std::string other = changed[0] == 'B' ? "A.d88" : "B.d88";
    const int64_t modified = ModificationTime(t.dir_.File(other));
    const RunResult run = t.Put();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(t.dir_.File(other)), t.before_[other]);
    EXPECT_EQ(ModificationTime(t.dir_.File(other)), modified);
    EXPECT_NE(ReadBytes(t.dir_.File(changed)), t.before_[changed]);
    EXPECT_TRUE(t.NoTemporaryFile());
    t.ExpectRoundTrip();
  }
  // A move from Disk A to Disk B changes both files.
  PutRun t;
  t.Start({disks.a.Build(), disks.b.Build()});
  t.Edit("GROW", Edited(9000, 2));
  EXPECT_EQ(t.Put().status, 0);
  EXPECT_NE(ReadBytes(t.dir_.File("A.d88")), t.before_["A.d88"]);
  EXPECT_NE(ReadBytes(t.dir_.File("B.d88")), t.before_["B.d88"]);
  t.ExpectRoundTrip();
}

TEST_F(PutTest, ANameTwoEntriesShareBelongsToTheLaterOne) {
  std::vector<Entry> entries = kEntries;
  entries.push_back({"SAME", 1, 0, 1, 1});  // BFILE's first sector too
  Start({Disks(entries).Image()});
  Edit("SAME", Edited(1024, 1));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0) << run.err;
  // The later entry shares its sector with BFILE, so it moves; the earlier
  // SAME is left alone.
  EXPECT_EQ(run.out,
            Lines("SAME       DISK:01 TRK:01 SEC:01 SIZE:400 moved from "
                  "DISK:01 TRK:00 SEC:01\n"));
  Folder expected = extracted_;
  expected["SAME"] = Edited(1024, 1);
  EXPECT_EQ(ExtractAgain(), expected);
}

TEST_F(PutTest, WriteProtectedDisk) {
  Disks disks;
  Bytes b = disks.b.Build();
  b[0x1A] = 0x10;
  Start({disks.a.Build(), b});
  Edit("SAME", Edited(2048, 1));
  RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: B.d88: disk B is marked write-protected; "
                           "nothing written (--ignore-write-protect writes it "
                           "anyway)\n"));
  ExpectImagesUnchanged();
  run = Put({"--ignore-write-protect"});
  EXPECT_EQ(run.status, 0);
  ExpectRoundTrip();
}

TEST_F(PutTest, TracksThatShareRecordsAreRefused) {
  Disks disks;
  // Track 7 of Disk A starts at track 2's second record.
  Bytes a = disks.a.Build();
  const uint32_t track2 = a[0x20 + 8] | a[0x20 + 9] << 8 | a[0x20 + 10] << 16;
  const uint32_t track7 = track2 + 16 + 1024;
  for (int i = 0; i < 4; ++i)
    a[0x20 + 28 + i] = static_cast<uint8_t>(track7 >> (8 * i));
  Start({Concat({a, disks.b.Build()})});
  Edit("SAME", Edited(2048, 1));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: disk A track 2 shares records "
                           "with disk A track 7; nothing written\n"));
  ExpectImagesUnchanged();
}

TEST_F(PutTest, WalksPastTheirDiskOrFileAreRefused) {
  Disks disks;
  Bytes a = disks.a.Build();
  // Disk A's size field cuts its last track short.
  const uint32_t size = static_cast<uint32_t>(a.size() - 100);
  for (int i = 0; i < 4; ++i)
    a[0x1C + i] = static_cast<uint8_t>(size >> (8 * i));
  Start({a, disks.b.Build()});
  Edit("SAME", Edited(2048, 1));
  RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: A.d88: disk A track 5 runs past the end of "
                           "its disk; nothing written\n"));
  // Disk B's file ends inside its last record.
  PutRun t;
  Bytes b = disks.b.Build();
  b.resize(b.size() - 10);
  t.Start({disks.a.Build(), b});
  run = t.Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: B.d88: disk B track 9 runs past the end of "
                           "the file; nothing written\n"));
}

// A file that is neither there nor absent is refused, never taken for absent.
TEST_F(PutTest, AFileThatCannotBeLookedAtIsRefused) {
  if (GetToolSetup().windows) GTEST_SKIP() << "no symbolic links made here";
  Start({Disks().Image()});
  ASSERT_EQ(unlink((work_ + "/SAME").c_str()), 0);
  ASSERT_EQ(symlink("SAME", (work_ + "/SAME").c_str()), 0);  // a loop
  const RunResult run = Put();
  EXPECT_EQ(run.status, 2);
  // The system's words for the loop.
  const std::string loop = GetToolSetup().wasi
                               ? "Symbolic link loop"
                               : "Too many levels of symbolic links";
  EXPECT_EQ(run.err, "d88put: SAME: cannot read: " + loop +
                         "\nd88put: 1 file(s) refused; nothing written\n");
  ExpectImagesUnchanged();
}

// --- Image files -------------------------------------------------------------

std::vector<std::string> TooManyPatterns() {
  std::vector<std::string> args(65, "--only=*");
  args.push_back("image.d88");
  return args;
}

TEST_F(PutTest, ImagesThatCannotBeWrittenBack) {
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-C", "work", "-"},
       "d88put: -: cannot write back: not a regular file (standard input, a "
       "pipe or a device)\n"},
      {{"-C", "work", "work"},
       "d88put: work: cannot write back: not a regular file (standard input, "
       "a pipe or a device)\n"},
      {{"-C", "work", "image.d88", "image.d88"},
       "d88put: image.d88: cannot write back: the same file as image.d88\n"},
      {{"-C", "work", "missing.d88"}, ""},
      {{"-C", "nowhere", "image.d88"}, ""},
      {{"--bogus", "image.d88"}, ""},
      {{"-C", "work"}, ""},
      {TooManyPatterns(), "d88put: too many patterns (at most 64)\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTool("d88put", c.args, dir_.path(), InEnglish());
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, Lines(c.err));
    }
    EXPECT_EQ(run.err.rfind("d88put: ", 0) == 0 ||
                  run.err.rfind("Usage: d88put", 0) == 0,
              true)
        << run.err;
  }
  ExpectImagesUnchanged();
}

TEST_F(PutTest, FewerThanTwoDisks) {
  Start({Disks().a.Build()});
  const RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            Lines("d88put: fewer than two disks: give one file holding "
                  "Disk A and Disk B, or one file per disk\n"));
}

TEST_F(PutTest, ASymbolicLinkStaysALink) {
  Start({Disks().Image()});
  const std::string real = dir_.File("real");
  ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
  ASSERT_EQ(rename(dir_.File("image.d88").c_str(), (real + "/t.d88").c_str()),
            0);
  ASSERT_EQ(symlink("real/t.d88", dir_.File("image.d88").c_str()), 0);
  Edit("SAME", Edited(2048, 1));
  EXPECT_EQ(Put().status, 0);
  struct stat info;
  ASSERT_EQ(lstat(dir_.File("image.d88").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ListDir(real), std::vector<std::string>{"t.d88"});
  ExpectRoundTrip();
}

TEST_F(PutTest, PermissionsStayAndAHardLinkIsSeparated) {
  if (GetToolSetup().windows) GTEST_SKIP() << "POSIX permissions";
  Start({Disks().Image()});
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0640), 0);
  ASSERT_EQ(link(dir_.File("image.d88").c_str(), dir_.File("link").c_str()), 0);
  Edit("SAME", Edited(2048, 1));
  EXPECT_EQ(Put().status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("image.d88").c_str(), &info), 0);
  // A WASI module's files have no permissions of their own to keep.
  if (!GetToolSetup().wasi) {
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
  EXPECT_EQ(info.st_nlink, 1u);
  EXPECT_EQ(ReadBytes(dir_.File("link")), before_["image.d88"]);
}

// A read-only image is refused, also to the superuser; one that this user
// may not write, too.
TEST_F(PutTest, ReadOnlyImages) {
  if (GetToolSetup().wasi) {
    GTEST_SKIP() << "a WASI module sees no permissions, so no read-only file";
  }
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0444), 0);
  RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: cannot write back: the file is "
                           "read-only\n"));
  ExpectImagesUnchanged();
  if (GetToolSetup().windows) return;
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs the superuser";
  // Owned by root and writable by root only: nobody may not write it.
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(work_.c_str(), 0777), 0);
  ASSERT_EQ(chmod((work_ + "/SAME").c_str(), 0666), 0);
  // A copy of the program that nobody can reach, wherever it was built.
  RunOptions as_nobody;
  as_nobody.user = "nobody";
  as_nobody.tool_path = dir_.File("d88put");
  ASSERT_TRUE(WriteBytes(as_nobody.tool_path, ReadBytes(ToolPath("d88put"))));
  ASSERT_EQ(chmod(as_nobody.tool_path.c_str(), 0755), 0);
  run = Put({}, as_nobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: cannot write back: Permission "
                           "denied\n"));
  ExpectImagesUnchanged();
}

// --- Names in each locale
// -----------------------------------------------------

TEST_F(PutTest, NamesAsEachLocaleSpellsThem) {
  const std::string japanese = "\x83\x66\x81\x5B\x83\x5E";  // データ
  const std::string undecodable =
      "A\x80"
      "B";
  std::vector<Entry> entries = kEntries;
  entries.push_back({japanese, 1, 0, 1, 1});
  entries.push_back({undecodable, 1, 0, 2, 1});
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    RunOptions options;
    options.locale = locale;
    // Windows names files in Unicode, and writes the Shift_JIS bytes to a
    // pipe whatever the locale.
    const bool windows = GetToolSetup().windows;
    const bool converted = windows || std::string(locale) != "C";
    const bool shown_converted = !windows && converted;
    PutRun t;
    // The entries share BFILE's sectors, so every put moves them, to the
    // first free sectors of their own disk.
    t.Start({Disks(entries).Image()}, options);
    const std::string japanese_file = converted ? "データ" : japanese;
    t.Edit(japanese_file, Edited(1024, 1));
    t.Edit(undecodable, Edited(1024, 2));
    const RunResult run = t.Put({}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string moved_from = " moved from DISK:01 TRK:00 SEC:01\n";
    std::string out = (shown_converted ? "データ" : japanese) +
                      "     DISK:01 TRK:01 SEC:01 SIZE:400" + moved_from;
    // Only the C locale can spell the name that does not decode.
    if (!converted) {
      out += undecodable +
             "        DISK:01 TRK:01 SEC:02 SIZE:400 moved "
             "from DISK:01 TRK:00 SEC:02\n";
    }
    EXPECT_EQ(run.out, Lines(out));
    Folder expected = t.extracted_;
    expected[japanese_file] = Edited(1024, 1);
    if (!converted) expected[undecodable] = Edited(1024, 2);
    EXPECT_EQ(t.ExtractAgain(options), expected);
  }
}

TEST_F(PutTest, AddedJapaneseName) {
  RunOptions options;
  options.locale = "C.UTF-8";
  Start({Disks().Image()}, options);
  Edit("日本", Edited(500, 1));
  const RunResult run = Put({"--add", "日本"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  // Windows writes the Shift_JIS bytes to a pipe.
  const std::string shown =
      GetToolSetup().windows ? "\x93\xFA\x96\x7B" : "日本";
  EXPECT_EQ(run.out,
            Lines(shown + "       DISK:00 TRK:01 SEC:03 SIZE:400 added\n"));
  ExpectRoundTrip(options);
  // A name with no Shift_JIS spelling cannot be added.
  Edit("€", Edited(10, 2));
  const RunResult euro = Put({"--add", "€"}, options);
  EXPECT_EQ(euro.status, 2);
  // The name itself is '?' where the message goes out in Shift_JIS.
  EXPECT_NE(euro.err.find(": cannot add: the name has no Shift_JIS spelling"),
            std::string::npos)
      << euro.err;
}

TEST_F(PutTest, JapaneseImagePath) {
  RunOptions options;
  options.locale = "C.UTF-8";
  Start({Disks().Image()}, options);
  ASSERT_EQ(
      rename(dir_.File("image.d88").c_str(), dir_.File("画像.d88").c_str()), 0);
  images_ = {"画像.d88"};
  before_["画像.d88"] = before_["image.d88"];
  Edit("SAME", Edited(2048, 1));
  const RunResult run = Put({}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectRoundTrip(options);
  EXPECT_TRUE(NoTemporaryFile());
}

}  // namespace
}  // namespace d88test
