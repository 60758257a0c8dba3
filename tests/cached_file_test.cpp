// SPDX-License-Identifier: MIT

#include "d88/cached_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/test_support.h"

namespace d88 {
namespace {

using d88test::Bytes;

constexpr int32_t kBlock = FileCache::kBlockSize;

// Each byte mixes its position and the seed: i * 7 runs through all 256 values every 256
// positions, and i / 251 shifts that run every 251 bytes, so bytes read from the wrong offset or
// the wrong file differ. For example, i = 300 with seed 1 gives 2100 + 1 + 1 = 2102, and 2102 &
// 0xFF = 54.
Bytes Pattern(size_t size, int seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(
        (i * 7 + i / 251 + static_cast<size_t>(seed)) & 0xFF);
  }
  return bytes;
}

class CachedFileTest : public ::testing::Test {
 protected:
  // Writes bytes to a new file name on each call and opens file on it (the fixture's own file_
  // when null) through the shared cache. contents_ keeps only the bytes opened last, and Expected
  // reads those, so a test compares with the file it opened most recently.
  void OpenBytes(const Bytes& bytes, CachedFile* file = nullptr) {
    if (file == nullptr) file = file_.get();
    const std::string path = dir_.File("f" + std::to_string(files_++));
    contents_ = bytes;
    ASSERT_TRUE(d88test::WriteBytes(path, bytes));
    ASSERT_TRUE(file->Open(path.c_str(), cache_.get()).ok());
  }

  // The header the file's bytes hold at offset.
  RecordHeader Expected(int64_t offset) const {
    // Requires offset + 16 to lie within contents_, the header size the tests below assume.
    return DecodeRecordHeader(contents_.data() + offset);
  }

  d88test::TempDir dir_;
  int files_ = 0;
  // Members are destroyed in reverse order, so file_ goes before the cache it reads through.
  std::unique_ptr<FileCache> cache_ = std::make_unique<FileCache>();
  std::unique_ptr<CachedFile> file_ = std::make_unique<CachedFile>();
  Bytes contents_;
};

bool operator==(const RecordHeader& a, const RecordHeader& b) {
  return a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n &&
         a.count == b.count && a.length == b.length;
}

TEST_F(CachedFileTest, HeadersNearBlockEdgesAndTheEndOfFile) {
  const int64_t size = 2 * kBlock + 40;
  OpenBytes(Pattern(size, 1));
  // Around the block edge: kBlock - 16 ends exactly at it, kBlock - 15 crosses it by one byte, and
  // kBlock - 1 leaves 15 bytes in the next block.
  const int64_t offsets[] = {0,          kBlock - 16, kBlock - 15,
                             kBlock - 1, kBlock,      2 * kBlock - 8};
  // Close together (read by blocks) and far apart (read alone), twice each:
  // the second time from what was kept.
  for (int64_t step : {int64_t{16}, int64_t{1} << 20, int64_t{16}}) {
    for (int64_t offset : offsets) {
      RecordHeader header;
      ASSERT_TRUE(file_->ReadRecordHeader(offset, step, &header)) << offset;
      EXPECT_TRUE(header == Expected(offset)) << offset << " " << step;
    }
  }
  // A header is read only when all 16 of its bytes lie in the file, so size - 16 is the last
  // offset that succeeds, whatever the step.
  for (int64_t offset = size - 20; offset <= size + 1; ++offset) {
    for (int64_t step : {int64_t{0}, int64_t{1} << 20}) {
      RecordHeader header;
      EXPECT_EQ(file_->ReadRecordHeader(offset, step, &header),
                offset + 16 <= size)
          << offset;
    }
  }
  RecordHeader header;
  EXPECT_FALSE(file_->ReadRecordHeader(-1, 0, &header));
}

TEST_F(CachedFileTest, ReadCopiesAcrossBlocksAndStopsAtTheEnd) {
  const int64_t size = 3 * kBlock + 5;
  OpenBytes(Pattern(size, 2));
  Bytes dest(size + 100, 0xEE);
  // Asking for size bytes from offset 10 yields size - 10: the read stops at the end and leaves
  // the next byte at 0xEE.
  EXPECT_EQ(file_->Read(10, dest.data(), static_cast<int32_t>(size)),
            size - 10);
  EXPECT_TRUE(
      std::equal(contents_.begin() + 10, contents_.end(), dest.begin()));
  EXPECT_EQ(dest[size - 10], 0xEE);
  // A read at the end, past it or at a negative offset copies nothing.
  EXPECT_EQ(file_->Read(size, dest.data(), 1), 0);
  EXPECT_EQ(file_->Read(size + 5 * kBlock, dest.data(), 1), 0);
  EXPECT_EQ(file_->Read(-1, dest.data(), 1), 0);
}

TEST_F(CachedFileTest, StaysExactWhenTheFileOutgrowsTheCache) {
  // The file has seven blocks more than FileCache::kBlockCount, and each pass starts one byte
  // later, so headers fall at other places within blocks on the second pass.
  const int64_t size = (FileCache::kBlockCount + 7) * int64_t{kBlock};
  OpenBytes(Pattern(size, 3));
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t offset = pass; offset + 16 <= size; offset += 4099) {
      RecordHeader header;
      ASSERT_TRUE(file_->ReadRecordHeader(offset, 4099, &header));
      ASSERT_TRUE(header == Expected(offset)) << offset;
      uint8_t byte = 0;
      ASSERT_EQ(file_->Read(offset + 15, &byte, 1), 1);
      ASSERT_EQ(byte, contents_[offset + 15]) << offset;
    }
  }
}

// Bytes read through file_ sit in the shared cache. The other file, and file_ reopened, must still
// read their own bytes at the same offsets.
TEST_F(CachedFileTest, FilesSharingACacheNeverSeeEachOthersBytes) {
  OpenBytes(Pattern(100, 4));
  uint8_t byte = 0;
  RecordHeader header;
  ASSERT_EQ(file_->Read(50, &byte, 1), 1);
  ASSERT_TRUE(file_->ReadRecordHeader(20, 1 << 20, &header));
  // Another file open at the same time, and the first one reopened on
  // other bytes.
  CachedFile other;
  OpenBytes(Pattern(100, 5), &other);
  ASSERT_EQ(other.Read(50, &byte, 1), 1);
  EXPECT_EQ(byte, contents_[50]);
  ASSERT_TRUE(other.ReadRecordHeader(20, 1 << 20, &header));
  EXPECT_TRUE(header == Expected(20));
  OpenBytes(Pattern(100, 6));
  ASSERT_EQ(file_->Read(50, &byte, 1), 1);
  EXPECT_EQ(byte, contents_[50]);
  ASSERT_TRUE(file_->ReadRecordHeader(20, 1 << 20, &header));
  EXPECT_TRUE(header == Expected(20));
  // A failed Open leaves the file closed, and a later Read then copies nothing.
  EXPECT_FALSE(file_->Open(dir_.File("missing").c_str(), cache_.get()).ok());
  EXPECT_FALSE(file_->IsOpen());
  EXPECT_EQ(file_->Read(50, &byte, 1), 0);
}

}  // namespace
}  // namespace d88
