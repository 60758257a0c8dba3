// SPDX-License-Identifier: MIT

// The port layer on this host: reasons as values, image files read at
// positions (streams copied only as far as reads reach), whole files
// written in place, renames that never replace, and file identities.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/file.h"
#include "port/output_file.h"
#include "port/random_access_file.h"
#include "port/status.h"
#include "tests/test_support.h"

namespace port {
namespace {

using d88test::Bytes;
using d88test::TempDir;

std::string Reason(const Status& status) {
  char text[256];
  return DescribeReason(status, text, sizeof text);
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
  EXPECT_EQ(Reason(Status::Own(Operation::kOpen, OwnReason::kIsDevice)),
            "Is a terminal or device, not a file");
  EXPECT_STREQ(OperationName(Operation::kCopy), "make a temporary copy");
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

}  // namespace
}  // namespace port
