// SPDX-License-Identifier: MIT

// The port layer on this host: reasons as values, image files read at
// positions (streams copied only as far as reads reach), temporary files
// put in place, several at once with backups, all or none, whole files
// written in place, renames that never replace, and file identities.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "port/file.h"
#include "port/output_file.h"
#include "port/random_access_file.h"
#include "port/replacement.h"
#include "port/status.h"
#include "port/temporary_file.h"
#include "port/windows_name.h"
#include "tests/test_support.h"

namespace port {
namespace {

using d88test::Bytes;
using d88test::TempDir;

std::string Reason(const Status& status) {
  char text[256];
  return DescribeReason(status, text, sizeof text);
}

// Judged alike on every host, so that each can say which names Windows
// refuses.
TEST(WindowsNameTest, WhatWindowsKeepsOrChangesIsRefused) {
  const struct {
    const char* name;  // code page 932
    bool taken;
  } cases[] = {
      {"HELLO.TXT", true},
      {"\x83\x5C\x83\x7C", true},  // ソポ: 5C and 7C as second bytes
      {"CONSOLE", true},
      {"COM10", true},
      {"NULL.TXT", true},
      {"", false},
      {"A<B", false},
      {"A:B", false},
      {"A\\B", false},
      {"A|B", false},
      {"A?", false},
      {"A*", false},
      {"A\"B", false},
      {"A\x01", false},
      {"A\x7F", false},  // DEL, a control too
      {"END.", false},
      {"END ", false},
      {"con", false},
      {"Con.txt", false},
      {"COM1", false},
      {"lpt9.d88", false},
      {"CONIN$", false},
      {"CONOUT$.X", false},
      {"\x83", false},  // a lead byte alone does not decode
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsTakesName(c.name), c.taken) << c.name;
  }
}

TEST(StatusTest, CarriesTheOperationAndTheSystemsReason) {
  EXPECT_TRUE(Status().ok());
  EXPECT_EQ(Reason(Status()), "");
  const Status missing = Status::FromErrno(Operation::kOpen, ENOENT);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.operation(), Operation::kOpen);
  EXPECT_EQ(Reason(missing), "No such file or directory");
  EXPECT_EQ(missing.As(Operation::kCopy).operation(), Operation::kCopy);
  EXPECT_EQ(Reason(missing.As(Operation::kCopy)), Reason(missing));
  // This layer's own reasons are the programs' messages to word.
  EXPECT_EQ(Reason(Status::Own(Operation::kOpen, OwnReason::kIsDevice)), "");
  // A reason longer than the room is cut, still terminated.
  char small[8];
  EXPECT_EQ(std::string(DescribeReason(missing, small, sizeof small)),
            "No such");
}

class RandomAccessFileTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    const std::string path = dir_.File("image");
    EXPECT_TRUE(d88test::WriteBytes(path, bytes));
    return path;
  }

  // Reads size bytes at offset, expecting success; returns what came.
  Bytes Read(int64_t offset, int32_t size) {
    Bytes bytes(static_cast<size_t>(size), 0xEE);
    int32_t got = -1;
    EXPECT_TRUE(file_.ReadAt(offset, bytes.data(), size, &got).ok());
    bytes.resize(static_cast<size_t>(got));
    return bytes;
  }

  TempDir dir_;
  RandomAccessFile file_;
};

Bytes Counting(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  return bytes;
}

TEST_F(RandomAccessFileTest, ReadsAtPositionsAndStopsWhereTheFileEnds) {
  const Bytes bytes = Counting(1000);
  ASSERT_TRUE(file_.Open(Write(bytes).c_str()).ok());
  EXPECT_EQ(Read(10, 4), Bytes(bytes.begin() + 10, bytes.begin() + 14));
  EXPECT_EQ(Read(998, 4), Bytes(bytes.begin() + 998, bytes.end()));
  EXPECT_EQ(Read(5000, 4), Bytes());
  EXPECT_EQ(Read(0, 0), Bytes());
}

TEST_F(RandomAccessFileTest, ARefusedOrMissingFileSaysWhy) {
  const struct {
    std::string path;
    Status status;
  } cases[] = {
      {dir_.File("missing"), Status::FromErrno(Operation::kOpen, ENOENT)},
      {dir_.path(), Status::Own(Operation::kOpen, OwnReason::kIsFolder)},
      {"/dev/zero", Status::Own(Operation::kOpen, OwnReason::kIsDevice)},
      {"/dev/null", Status::Own(Operation::kOpen, OwnReason::kIsDevice)},
  };
  for (const auto& c : cases) {
    const Status status = file_.Open(c.path.c_str());
    EXPECT_TRUE(status.Is(c.status.source(), c.status.code())) << c.path;
    EXPECT_EQ(status.operation(), Operation::kOpen) << c.path;
    EXPECT_FALSE(file_.IsOpen()) << c.path;
  }
}

// A FIFO fed by a child that writes bytes and stops: the file reads as the
// same bytes would from a file, and only as much is taken as reads need.
TEST_F(RandomAccessFileTest, AStreamReadsAsAFileOfTheSameBytes) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Zeros in the middle become a hole in the copy, and still read as zeros.
  Bytes bytes = Counting(300000);
  std::fill(bytes.begin() + 70000, bytes.begin() + 270000, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::FILE* out = std::fopen(fifo.c_str(), "wb");
    const bool wrote =
        out != nullptr &&
        std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    _exit(out != nullptr && std::fclose(out) == 0 && wrote ? 0 : 1);
  }
  ASSERT_TRUE(file_.Open(fifo.c_str()).ok());
  EXPECT_EQ(Read(100, 10), Bytes(bytes.begin() + 100, bytes.begin() + 110));
  EXPECT_EQ(Read(199990, 20),
            Bytes(bytes.begin() + 199990, bytes.begin() + 200010));
  EXPECT_EQ(Read(0, 50), Bytes(bytes.begin(), bytes.begin() + 50));
  EXPECT_EQ(Read(299990, 100), Bytes(bytes.begin() + 299990, bytes.end()));
  EXPECT_EQ(Read(400000, 10), Bytes());
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
}

TEST_F(RandomAccessFileTest, AReadErrorIsNoEndOfFile) {
  ASSERT_TRUE(file_.Open(Write(Counting(1000)).c_str()).ok());
  file_.FailReadsFromForTesting(500);
  uint8_t bytes[100];
  int32_t got = -1;
  Status status = file_.ReadAt(450, bytes, 100, &got);
  EXPECT_TRUE(status.Is(Status::Source::kErrno, EIO));
  EXPECT_EQ(status.operation(), Operation::kRead);
  EXPECT_EQ(got, 50);
  EXPECT_TRUE(file_.ReadAt(400, bytes, 100, &got).ok());
  EXPECT_EQ(got, 100);
  file_.FailReadsFromForTesting(-1);
  EXPECT_TRUE(file_.ReadAt(450, bytes, 100, &got).ok());
  EXPECT_EQ(got, 100);
}

// /proc/self/mem is a file whose first page fails to read, as a failing
// disk does.
TEST_F(RandomAccessFileTest, AFileThatFailsToReadSaysSo) {
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  ASSERT_TRUE(file_.Open("/proc/self/mem").ok());
  uint8_t bytes[16];
  int32_t got = -1;
  const Status status = file_.ReadAt(0, bytes, 16, &got);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.operation(), Operation::kRead);
  EXPECT_EQ(got, 0);
}

class OutputFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  d88test::CurrentFolder in_{dir_.path()};
};

class TemporaryFileTest : public OutputFileTest {};

// Creates *temporary beside target holding bytes, synced and closed: held.
void WriteHeld(TemporaryFile* temporary, const char* target,
               const Bytes& bytes) {
  ASSERT_TRUE(temporary->CreateBeside(target).ok()) << target;
  ASSERT_TRUE(temporary->file()
                  ->WriteAll(bytes.data(), static_cast<int32_t>(bytes.size()))
                  .ok());
  ASSERT_TRUE(temporary->Close(Sync::kYes).ok());
}

TEST_F(TemporaryFileTest, MadeBesideItsTargetAndPutInPlace) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  TemporaryFile temporary;
  EXPECT_FALSE(temporary.IsHeld());
  ASSERT_TRUE(temporary.CreateBeside("sub/OUT").ok());
  EXPECT_TRUE(temporary.IsHeld());
  // In the target's folder, under a name that no entry's file can have.
  const std::string path = temporary.path();
  EXPECT_EQ(path.rfind("sub/.d88-", 0), 0u) << path;
  EXPECT_GT(path.size(), std::string("sub/").size() + 9);
  EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
  // Written and read at positions, with a new file's permissions.
  const Bytes bytes = Counting(3000);
  ASSERT_TRUE(temporary.file()->WriteAllAt(0, bytes.data(), 3000).ok());
  Bytes back(100);
  int32_t got = 0;
  ASSERT_TRUE(temporary.file()->ReadAt(1000, back.data(), 100, &got).ok());
  EXPECT_EQ(back, Bytes(bytes.begin() + 1000, bytes.begin() + 1100));
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
  ASSERT_TRUE(temporary.Close(Sync::kYes).ok());
  EXPECT_TRUE(temporary.IsHeld());
  ASSERT_TRUE(temporary.PutInPlace("sub/OUT", Placement::kReplace).ok());
  EXPECT_FALSE(temporary.IsHeld());
  EXPECT_STREQ(temporary.path(), "");
  EXPECT_EQ(d88test::ReadBytes(dir_.File("sub/OUT")), bytes);
  EXPECT_EQ(d88test::ListDir(dir_.File("sub")),
            std::vector<std::string>{"OUT"});
  // A bare name is in the current folder; a file still open is closed
  // before it takes its name.
  ASSERT_TRUE(temporary.CreateBeside("OUT").ok());
  EXPECT_EQ(std::string(temporary.path()).find('/'), std::string::npos);
  ASSERT_TRUE(temporary.file()->WriteAll(bytes.data(), 10).ok());
  ASSERT_TRUE(temporary.PutInPlace("OUT", Placement::kKeep).ok());
  EXPECT_EQ(d88test::ReadBytes(dir_.File("OUT")),
            Bytes(bytes.begin(), bytes.begin() + 10));
}

TEST_F(TemporaryFileTest, KeepingRefusesAndWhatIsHeldIsDiscarded) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("OUT"), {1}));
  TemporaryFile temporary;
  WriteHeld(&temporary, "OUT", {2});
  EXPECT_TRUE(IsAlreadyExists(temporary.PutInPlace("OUT", Placement::kKeep)));
  EXPECT_TRUE(temporary.IsHeld());
  EXPECT_EQ(d88test::ListDir(dir_.path()).size(), 2u);
  temporary.Discard();
  EXPECT_FALSE(temporary.IsHeld());
  temporary.Discard();  // nothing held: nothing to do
  {
    // Discarded as they go, open or closed.
    TemporaryFile open;
    TemporaryFile closed;
    ASSERT_TRUE(open.CreateBeside("A").ok());
    WriteHeld(&closed, "B", {3});
  }
  EXPECT_EQ(d88test::ListDir(dir_.path()), std::vector<std::string>{"OUT"});
  EXPECT_EQ(d88test::ReadBytes(dir_.File("OUT")), Bytes{1});
}

// More files held at once than d88put holds, each in a slot of its own;
// slots freed are taken again.
TEST_F(TemporaryFileTest, AsManyHeldAtOnceAsThereAreSlots) {
  std::unique_ptr<TemporaryFile[]> files(new TemporaryFile[kInterruptSlots]);
  for (int i = 0; i < kInterruptSlots; ++i) {
    ASSERT_TRUE(files[i].CreateBeside("OUT").ok()) << i;
  }
  EXPECT_GT(kInterruptSlots, 2 * 64);
  EXPECT_EQ(d88test::ListDir(dir_.path()).size(),
            static_cast<size_t>(kInterruptSlots));
  TemporaryFile more;
  EXPECT_TRUE(more.CreateBeside("OUT").Is(
      Status::Source::kOwn,
      static_cast<uint32_t>(OwnReason::kTooManyTemporaryFiles)));
  EXPECT_FALSE(more.IsHeld());
  for (int i = 0; i < kInterruptSlots; i += 2) files[i].Discard();
  for (int i = 0; i < kInterruptSlots; i += 2) {
    ASSERT_TRUE(files[i].CreateBeside("OUT").ok()) << i;
  }
  files.reset();
  EXPECT_TRUE(d88test::ListDir(dir_.path()).empty());
}

// A path too long is said to be that, never "no free temporary name",
// which is kept for 100 names in a row taken.
TEST_F(TemporaryFileTest, AFailureSaysItsOwnReason) {
  const struct {
    const char* what;
    std::string target;
    int error;
  } cases[] = {
      {"folder longer than a path", std::string(kMaxPath, 'a') + "/OUT",
       ENAMETOOLONG},
      {"no room left for the name", std::string(kMaxPath - 8, 'b') + "/OUT",
       ENAMETOOLONG},
      {"a folder name too long", std::string(300, 'c') + "/OUT", ENAMETOOLONG},
      {"no such folder", "missing/OUT", ENOENT},
  };
  for (const auto& c : cases) {
    TemporaryFile temporary;
    const Status status = temporary.CreateBeside(c.target.c_str());
    EXPECT_TRUE(
        status.Is(Status::Source::kErrno, static_cast<uint32_t>(c.error)))
        << c.what << ": " << Reason(status);
    EXPECT_EQ(status.operation(), Operation::kCreate) << c.what;
    EXPECT_FALSE(temporary.IsHeld()) << c.what;
  }
  // The next 100 names, taken: each temporary name counts up by one.
  TemporaryFile temporary;
  ASSERT_TRUE(temporary.CreateBeside("OUT").ok());
  const std::string path = temporary.path();
  const size_t dash = path.rfind('-');
  const unsigned long next = std::stoul(path.substr(dash + 1)) + 1;
  temporary.Discard();
  for (unsigned long n = next; n < next + 100; ++n) {
    ASSERT_TRUE(d88test::WriteBytes(
        dir_.File(path.substr(0, dash + 1) + std::to_string(n) + ".tmp"), {}));
  }
  EXPECT_TRUE(temporary.CreateBeside("OUT").Is(
      Status::Source::kOwn,
      static_cast<uint32_t>(OwnReason::kNoTemporaryName)));
  EXPECT_FALSE(temporary.IsHeld());
  EXPECT_TRUE(temporary.CreateBeside("OUT").ok());
}

class ReplacementTest : public OutputFileTest {
 protected:
  // The files of the folder and what each holds.
  std::vector<std::pair<std::string, Bytes>> Contents() const {
    std::vector<std::pair<std::string, Bytes>> contents;
    for (const std::string& name : d88test::ListDir(dir_.path())) {
      contents.push_back({name, d88test::ReadBytes(dir_.File(name))});
    }
    return contents;
  }
};

// The old file is kept as the backup, replacing an older one, whether the
// file system links it there or it is copied, permissions and all; nothing
// else is left.
TEST_F(ReplacementTest, ABackupKeepsTheOldFile) {
  // Over two of the copy's chunks, zeros between them.
  Bytes large = Counting(200000);
  std::fill(large.begin() + 60000, large.begin() + 140000, 0);
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "linked" : "copied");
    d88test::TempDir dir;
    d88test::CurrentFolder in(dir.path());
    FailHardLinksForTesting(!links);
    ASSERT_TRUE(d88test::WriteBytes(dir.File("IMG"), large));
    ASSERT_EQ(chmod("IMG", 0640), 0);
    for (int round = 0; round < 2; ++round) {
      const Bytes next = Counting(static_cast<size_t>(10 + round));
      const Bytes before = d88test::ReadBytes(dir.File("IMG"));
      FileIdentity old_file, backup;
      ASSERT_TRUE(GetFileIdentity("IMG", &old_file).ok());
      TemporaryFile temporary;
      WriteHeld(&temporary, "IMG", next);
      Replacement replacement;
      ASSERT_TRUE(replacement.Add(&temporary, "IMG", Placement::kReplace,
                                  "IMG~"));
      Replacement::Failure failure;
      ASSERT_TRUE(replacement.Prepare(&failure).ok());
      ASSERT_TRUE(replacement.Commit(&failure).ok());
      replacement.Finish();
      EXPECT_FALSE(temporary.IsHeld());
      EXPECT_EQ(d88test::ReadBytes(dir.File("IMG")), next);
      EXPECT_EQ(d88test::ReadBytes(dir.File("IMG~")), before);
      ASSERT_TRUE(GetFileIdentity("IMG~", &backup).ok());
      EXPECT_EQ(backup == old_file, links);
      EXPECT_EQ(d88test::ListDir(dir.path()),
                (std::vector<std::string>{"IMG", "IMG~"}));
      FileInfo info;
      ASSERT_TRUE(GetFileInfo("IMG~", &info).ok());
      if (round == 0) {
        EXPECT_EQ(info.permissions, 0640u);
      }
    }
  }
  FailHardLinksForTesting(false);
}

// A backup that is already a further name of the old file stays one; a
// target that is not there has nothing to keep.
TEST_F(ReplacementTest, ABackupOfALinkOrOfNothing) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("IMG"), {1}));
  ASSERT_EQ(link("IMG", "IMG~"), 0);
  TemporaryFile first, second;
  WriteHeld(&first, "IMG", {2});
  WriteHeld(&second, "NEW", {3});
  Replacement replacement;
  replacement.Add(&first, "IMG", Placement::kReplace, "IMG~");
  replacement.Add(&second, "NEW", Placement::kKeep, "NEW~");
  Replacement::Failure failure;
  ASSERT_TRUE(replacement.Prepare(&failure).ok());
  ASSERT_TRUE(replacement.Commit(&failure).ok());
  replacement.Finish();
  EXPECT_EQ(Contents(), (std::vector<std::pair<std::string, Bytes>>{
                            {"IMG", {2}}, {"IMG~", {1}}, {"NEW", {3}}}));
}

// Where a step fails, every step done is put back: the targets and the
// backups are as they were, the older backups too, and nothing else is
// left; with or without hard links.
TEST_F(ReplacementTest, AFailedStepPutsEveryStepBack) {
  struct Case {
    const char* what;
    const char* second_target;
    const char* second_backup;
  } cases[] = {
      // The second target appeared meanwhile, and is kept.
      {"target", "TAKEN", nullptr},
      // The second backup cannot be made: its folder is missing.
      {"backup", "B", "missing/B~"},
  };
  for (const Case& c : cases) {
    for (const bool links : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (links ? " linked" : " copied"));
      d88test::TempDir dir;
      d88test::CurrentFolder in(dir.path());
      FailHardLinksForTesting(!links);
      ASSERT_TRUE(d88test::WriteBytes(dir.File("A"), {1}));
      ASSERT_TRUE(d88test::WriteBytes(dir.File("A~"), {2}));
      ASSERT_TRUE(d88test::WriteBytes(dir.File("B"), {3}));
      ASSERT_TRUE(d88test::WriteBytes(dir.File("TAKEN"), {4}));
      const std::vector<std::string> names = d88test::ListDir(dir.path());
      std::vector<Bytes> before;
      for (const std::string& name : names) {
        before.push_back(d88test::ReadBytes(dir.File(name)));
      }
      TemporaryFile first, second;
      WriteHeld(&first, "A", {5});
      WriteHeld(&second, c.second_target, {6});
      Replacement replacement;
      replacement.Add(&first, "A", Placement::kReplace, "A~");
      replacement.Add(&second, c.second_target,
                      c.second_backup == nullptr ? Placement::kKeep
                                                 : Placement::kReplace,
                      c.second_backup);
      Replacement::Failure failure;
      ASSERT_TRUE(replacement.Prepare(&failure).ok());
      EXPECT_FALSE(replacement.Commit(&failure).ok());
      EXPECT_EQ(failure.file, 1);
      EXPECT_EQ(failure.at_backup, c.second_backup != nullptr);
      EXPECT_TRUE(failure.put_back);
      EXPECT_EQ(replacement.placed_before_failure(),
                c.second_backup != nullptr ? 2 : 1);
      replacement.Finish();
      first.Discard();
      second.Discard();
      EXPECT_EQ(d88test::ListDir(dir.path()), names);
      for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(d88test::ReadBytes(dir.File(names[i])), before[i])
            << names[i];
      }
    }
  }
  FailHardLinksForTesting(false);
}

// An interruption removes every file held, open or closed, and none that
// was put in place.
TEST_F(TemporaryFileTest, AnInterruptionRemovesWhatIsHeld) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetUpFileWriting();
    TemporaryFile placed;
    TemporaryFile open;
    TemporaryFile closed;
    const bool made = placed.CreateBeside("PLACED").ok() &&
                      placed.PutInPlace("PLACED", Placement::kKeep).ok() &&
                      open.CreateBeside("OPEN").ok() &&
                      closed.CreateBeside("CLOSED").ok() &&
                      closed.Close(Sync::kNo).ok();
    if (made) raise(SIGTERM);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(d88test::ListDir(dir_.path()), std::vector<std::string>{"PLACED"});
}

TEST_F(OutputFileTest, WritesWholeAndReplacesOnlyOnceComplete) {
  const Bytes first = Counting(5000);
  ASSERT_TRUE(WriteWholeFile("OUT", first.data(), 5000).ok());
  EXPECT_EQ(d88test::ReadBytes(dir_.File("OUT")), first);
  const Bytes second = Counting(7);
  ASSERT_TRUE(WriteWholeFile("OUT", second.data(), 7).ok());
  EXPECT_EQ(d88test::ReadBytes(dir_.File("OUT")), second);
  EXPECT_EQ(d88test::ListDir(dir_.path()), std::vector<std::string>{"OUT"});
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  const Bytes old = Counting(10);
  ASSERT_TRUE(WriteWholeFile("OUT", old.data(), 10).ok());
  // A folder in the way makes the rename fail after the data is written.
  ASSERT_EQ(mkdir(dir_.File("DIR").c_str(), 0700), 0);
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("DIR/x"), old));
  const Status status = WriteWholeFile("DIR", old.data(), 10);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.operation(), Operation::kRename);
  EXPECT_EQ(d88test::ReadBytes(dir_.File("OUT")), old);
  EXPECT_EQ(d88test::ListDir(dir_.path()),
            (std::vector<std::string>{"DIR", "OUT"}));
}

TEST_F(OutputFileTest, RenameWithoutReplacingKeepsWhatIsThere) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("a"), {1}));
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("b"), {2}));
  const Status status = RenameWithoutReplacing("a", "b");
  EXPECT_TRUE(IsAlreadyExists(status));
  EXPECT_EQ(d88test::ReadBytes(dir_.File("b")), Bytes{2});
  EXPECT_EQ(d88test::ReadBytes(dir_.File("a")), Bytes{1});
  ASSERT_TRUE(RenameWithoutReplacing("a", "c").ok());
  EXPECT_EQ(d88test::ListDir(dir_.path()),
            (std::vector<std::string>{"b", "c"}));
}

TEST_F(OutputFileTest, IdentitiesTellFilesApartWhateverTheirNames) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("a"), {1}));
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("b"), {1}));
  ASSERT_EQ(symlink("a", dir_.File("link").c_str()), 0);
  FileIdentity a, b, link;
  ASSERT_TRUE(GetFileIdentity("a", &a).ok());
  ASSERT_TRUE(GetFileIdentity("b", &b).ok());
  ASSERT_TRUE(GetFileIdentity("link", &link).ok());
  EXPECT_EQ(a, link);
  EXPECT_NE(a, b);
  File file;
  FileKind kind;
  ASSERT_TRUE(file.OpenForReading("a", &kind).ok());
  FileIdentity opened;
  ASSERT_TRUE(file.GetIdentity(&opened).ok());
  EXPECT_EQ(opened, a);
  EXPECT_EQ(GetFileIdentity("missing", &a).operation(), Operation::kOpen);
}

TEST_F(OutputFileTest, WhatAPathNames) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("a"), Counting(300)));
  ASSERT_EQ(chmod("a", 0640), 0);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(symlink("../a", "sub/link"), 0);
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const struct {
    const char* path;
    FileKind kind;
    bool regular;
  } cases[] = {
      {"a", FileKind::kPositional, true},
      {"sub/link", FileKind::kPositional, true},
      {"sub", FileKind::kFolder, false},
      {"fifo", FileKind::kStream, false},  // looked at, never waited on
      {"/dev/null", FileKind::kDevice, false},
  };
  for (const auto& c : cases) {
    FileInfo info;
    ASSERT_TRUE(GetFileInfo(c.path, &info).ok()) << c.path;
    EXPECT_EQ(info.kind, c.kind) << c.path;
    EXPECT_EQ(info.regular, c.regular) << c.path;
  }
  FileInfo info;
  ASSERT_TRUE(GetFileInfo("sub/link", &info).ok());
  EXPECT_EQ(info.size, 300);
  EXPECT_EQ(info.permissions, 0640u);
  EXPECT_FALSE(info.read_only);
  FileIdentity a;
  ASSERT_TRUE(GetFileIdentity("a", &a).ok());
  EXPECT_EQ(info.identity, a);
  EXPECT_EQ(GetFileInfo("missing", &info).operation(), Operation::kInspect);

  // The link resolves to the file it names, absolute.
  char resolved[kMaxPath];
  ASSERT_TRUE(ResolvePath("sub/link", resolved, sizeof resolved).ok());
  char expected[kMaxPath];
  ASSERT_NE(realpath(dir_.File("a").c_str(), expected), nullptr);
  EXPECT_STREQ(resolved, expected);
  char small[4];
  EXPECT_FALSE(ResolvePath("sub/link", small, sizeof small).ok());
}

// A file with no write bit is refused also to the superuser.
TEST_F(OutputFileTest, WritableOnlyWhenItsPermissionsSaySo) {
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("a"), {1}));
  EXPECT_TRUE(CheckWritable("a").ok());
  ASSERT_EQ(chmod("a", 0444), 0);
  EXPECT_TRUE(CheckWritable("a").Is(
      Status::Source::kOwn, static_cast<uint32_t>(OwnReason::kReadOnly)));
  EXPECT_FALSE(CheckWritable("missing").ok());
}

TEST_F(OutputFileTest, SizesPermissionsAndSync) {
  FileInfo model;
  ASSERT_TRUE(d88test::WriteBytes(dir_.File("model"), {1}));
  ASSERT_EQ(chmod("model", 0604), 0);
  ASSERT_TRUE(GetFileInfo("model", &model).ok());
  File file;
  ASSERT_TRUE(file.CreateNew("new").ok());
  ASSERT_TRUE(file.SetPermissionsOf(model).ok());
  const Bytes bytes = Counting(10);
  ASSERT_TRUE(file.WriteAllAt(100, bytes.data(), 10).ok());
  // Grown with zeros past what was written, then cut.
  ASSERT_TRUE(file.SetSize(200).ok());
  ASSERT_TRUE(file.Sync().ok());
  ASSERT_TRUE(file.Close().ok());
  Bytes expected(200, 0);
  std::copy(bytes.begin(), bytes.end(), expected.begin() + 100);
  EXPECT_EQ(d88test::ReadBytes(dir_.File("new")), expected);
  FileInfo info;
  ASSERT_TRUE(GetFileInfo("new", &info).ok());
  EXPECT_EQ(info.permissions, 0604u);
  ASSERT_TRUE(file.OpenForReading("new", &info.kind).ok());
  file.Close();
  EXPECT_TRUE(SyncFolderOf(dir_.File("new").c_str()).ok());
  EXPECT_TRUE(SyncFolderOf("new").ok());
}

// An interruption removes every file named for removal, and only those.
TEST_F(OutputFileTest, AnInterruptionRemovesTheNamedFiles) {
  for (const char* name : {"one", "two", "kept"}) {
    ASSERT_TRUE(d88test::WriteBytes(dir_.File(name), {1}));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetUpFileWriting();
    RemoveOnInterrupt(0, "one");
    RemoveOnInterrupt(kInterruptSlots - 1, "two");
    RemoveOnInterrupt(1, "kept");
    RemoveOnInterrupt(1, nullptr);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(d88test::ListDir(dir_.path()), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace port
