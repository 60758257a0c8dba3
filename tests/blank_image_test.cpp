// SPDX-License-Identifier: MIT

// The bytes of blank disks: header fields, track table, records and fill,
// for each media and the track counts at both ends, held both to the
// fields themselves and to the same disk laid out by the test's own image
// builder.

#include "tool/edit/blank_image.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/image_builder.h"

namespace d88 {
namespace {

using d88test::Bytes;

int32_t Le16(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

int64_t Le32(const Bytes& bytes, size_t at) {
  return static_cast<int64_t>(static_cast<uint32_t>(Le16(bytes, at)) |
                              static_cast<uint32_t>(Le16(bytes, at + 2)) << 16);
}

// The disk's bytes as the writer hands them over, and how many pieces.
Bytes Written(const BlankDisk& disk, int* pieces = nullptr) {
  static BlankDiskWriter writer;
  Bytes bytes;
  int count = 0;
  const port::Status status =
      writer.Write(disk, [&](const uint8_t* data, int32_t size) {
        bytes.insert(bytes.end(), data, data + size);
        ++count;
        return port::Status();
      });
  EXPECT_TRUE(status.ok());
  if (pieces != nullptr) *pieces = count;
  return bytes;
}

BlankDisk Disk(const MediaKind& media, int32_t tracks, bool catalogue,
               const std::string& name = "") {
  BlankDisk disk;
  disk.media_type = media.type;
  disk.tracks = tracks;
  disk.catalogue = catalogue;
  std::memcpy(disk.name, name.data(), name.size());
  return disk;
}

// The same disk from the test's image builder.
Bytes Built(const BlankDisk& disk, const std::string& name) {
  return d88test::FormattedDisk(name, disk.media_type, disk.tracks,
                                disk.catalogue);
}

TEST(BlankImageTest, MediaByName) {
  EXPECT_EQ(&DefaultBlankMedia(), FindBlankMedia("2D"));
  // A kind no blank disk is made of is refused as a name never heard of.
  for (const char* name : {"", "2d", "2HD", "2DD ", "1D"}) {
    EXPECT_EQ(FindBlankMedia(name), nullptr) << name;
  }
}

TEST(BlankImageTest, EveryMediaAndTrackCount) {
  const struct {
    const MediaKind& media;
    int32_t tracks;
  } cases[] = {
      {*FindBlankMedia("2D"), 80},
      {*FindBlankMedia("2DD"), 160},
      {*FindBlankMedia("2D"), kMinBlankTracks},
      {*FindBlankMedia("2DD"), kMaxBlankTracks},
  };
  for (const auto& c : cases) {
    for (const bool catalogue : {true, false}) {
      SCOPED_TRACE(std::string(c.media.name) + " " + std::to_string(c.tracks) +
                   (catalogue ? " Disk A" : " Disk B"));
      const BlankDisk disk = Disk(c.media, c.tracks, catalogue);
      int pieces = 0;
      const Bytes bytes = Written(disk, &pieces);
      // The header, then one piece per track.
      EXPECT_EQ(pieces, 1 + c.tracks);
      const int64_t size = 688 + int64_t{c.tracks} * 5 * (16 + 1024);
      ASSERT_EQ(static_cast<int64_t>(bytes.size()), size);
      EXPECT_EQ(BlankDiskSize(c.tracks), size);
      // Header: no name, not write-protected, the media, the size, and
      // every track right after the one before; nothing else.
      EXPECT_EQ(bytes[0x1B], c.media.type);
      EXPECT_EQ(Le32(bytes, 0x1C), size);
      for (size_t at = 0; at < 0x1B; ++at) EXPECT_EQ(bytes[at], 0) << at;
      for (int t = 0; t < 164; ++t) {
        EXPECT_EQ(Le32(bytes, 0x20 + 4 * t), t < c.tracks ? 688 + t * 5200 : 0)
            << "track " << t;
      }
      // The first record of the last track, byte by byte.
      const int last = c.tracks - 1;
      const size_t record = 688 + static_cast<size_t>(last) * 5200;
      // C, H, R, N, the count 5, zeros, and the data length 1024.
      Bytes id = {0, 0, 1, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04};
      id[0] = static_cast<uint8_t>(last / 2);
      id[1] = static_cast<uint8_t>(last % 2);
      EXPECT_EQ(Bytes(bytes.begin() + record, bytes.begin() + record + 16), id);
      EXPECT_EQ(Bytes(bytes.begin() + record + 16,
                      bytes.begin() + record + 16 + 1024),
                Bytes(1024, 0xE5));
      // Track 1's first two sectors hold the catalogue on Disk A: zeros.
      const size_t catalogue_data = 688 + 5200 + 16;
      EXPECT_EQ(bytes[catalogue_data], catalogue ? 0x00 : 0xE5);
      EXPECT_EQ(bytes[catalogue_data + 1040 + 1023], catalogue ? 0x00 : 0xE5);
      EXPECT_EQ(bytes[catalogue_data + 2 * 1040], 0xE5);  // sector 3
      // And the whole of it, as the image builder lays it out.
      EXPECT_EQ(bytes, Built(disk, ""));
    }
  }
}

TEST(BlankImageTest, TheNameFillsTheFirstSixteenBytes) {
  const std::string japanese = "\x83\x65\x83\x58\x83\x67";  // テスト
  for (const std::string& name :
       {std::string("WORK"), japanese, std::string("ABCDEFGHIJKLMNOP")}) {
    SCOPED_TRACE(name);
    const BlankDisk disk = Disk(DefaultBlankMedia(), 3, true, name);
    const Bytes bytes = Written(disk);
    Bytes field(16, 0);
    std::copy(name.begin(), name.end(), field.begin());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16), field);
    EXPECT_EQ(bytes[16], 0);  // no terminator after all sixteen
    EXPECT_EQ(bytes, Built(disk, name));
  }
}

// The first failure of the sink is the result, and nothing more is handed
// over after it.
TEST(BlankImageTest, ASinkThatFailsStopsTheWrite) {
  BlankDiskWriter writer;
  for (const int failing : {1, 2, 4}) {
    int calls = 0;
    const port::Status status = writer.Write(
        Disk(DefaultBlankMedia(), 3, false), [&](const uint8_t*, int32_t) {
          return ++calls == failing
                     ? port::Status::FromErrno(port::Operation::kWrite, ENOSPC)
                     : port::Status();
        });
    EXPECT_EQ(calls, failing);
    EXPECT_TRUE(status.Is(port::Status::Source::kErrno, ENOSPC)) << failing;
  }
}

}  // namespace
}  // namespace d88
