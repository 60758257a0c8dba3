// SPDX-License-Identifier: MIT

#include "tool/catalogue/catalogue.h"
#include "tool/extract/extraction.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88 {
namespace {

// Lays out a 16-byte entry and decodes it: name_field fills at most bytes 0 to 11 and the rest
// stay zero, then track, sector, size and disk take bytes 12 to 15.
CatalogueEntry Decode(const std::string& name_field, uint8_t disk = 0,
                      uint8_t track = 0, uint8_t sector = 0, uint8_t size = 0) {
  uint8_t bytes[16] = {};
  for (size_t i = 0; i < name_field.size() && i < 12; ++i) {
    bytes[i] = static_cast<uint8_t>(name_field[i]);
  }
  bytes[12] = track;
  bytes[13] = sector;
  bytes[14] = size;
  bytes[15] = disk;
  CatalogueEntry entry;
  DecodeCatalogueEntry(bytes, &entry);
  return entry;
}

// The text that WriteListingLine writes for entry.
std::string Listing(const CatalogueEntry& entry) {
  return d88test::WrittenText([&](std::FILE* file) {
    TextOut out(file);
    WriteListingLine(&out, entry);
  });
}

TEST(CatalogueTest, NameEndsAtTheFirstSpaceOrZeroWithinNineBytes) {
  // A leading space leaves the name empty, and double-byte and control bytes pass through
  // unchanged.
  const struct {
    std::string field;
    std::string name;
  } cases[] = {
      {std::string(12, '\0'), ""},
      {"AB CD     ", "AB"},
      {"ABCDEFGHIXYZ", "ABCDEFGHI"},  // bytes 9 to 11 are not part of it
      {std::string("AB\0CD    ", 9), "AB"},
      {" ABC     ", ""},
      {"\x83\x66\x81\x5B\x83\x5E   ", "\x83\x66\x81\x5B\x83\x5E"},
      {"\x01\xFF.       ", "\x01\xFF."},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.field).name, c.name);
}

TEST(CatalogueTest, FieldsComeFromTheirBytes) {
  const CatalogueEntry entry = Decode("X", 1, 0x10, 3, 0xFF);
  EXPECT_EQ(entry.disk, 1);
  EXPECT_EQ(entry.track, 0x10);
  EXPECT_EQ(entry.sector, 3);
  // The size byte counts 1024-byte units: 0xFF × 1024 = 261120.
  EXPECT_EQ(entry.length, 261120);
}

TEST(CatalogueTest, ListingLineFormat) {
  // The name is padded to eleven columns, and DISK, TRK and SEC are two hex digits each.
  EXPECT_EQ(Listing(Decode("")), "           DISK:00 TRK:00 SEC:00 SIZE:00\n");
  // SIZE is the length in bytes in hex, with at least two digits: 0x0A × 1024 = 10240 = 0x2800.
  EXPECT_EQ(Listing(Decode("DATA1    ", 1, 0x10, 3, 0x0A)),
            "DATA1      DISK:01 TRK:10 SEC:03 SIZE:2800\n");
  EXPECT_EQ(Listing(Decode("ABCDEFGHI", 0xFF, 0xA4, 0xFF, 0xFF)),
            "ABCDEFGHI  DISK:ff TRK:a4 SEC:ff SIZE:3fc00\n");
  // A double-byte character counts as two of the nine columns.
  EXPECT_EQ(Listing(Decode("\x83\x66\x81\x5B ", 2, 4, 1, 1)),
            "\x83\x66\x81\x5B       DISK:02 TRK:04 SEC:01 SIZE:400\n");
}

// Only a single name inside one folder passes: an empty name, any slash and any leading dot fail,
// while a double-byte character whose second byte is 0x5C passes, and so do control bytes.
TEST(CatalogueTest, SafeNamesAreSingleFileNames) {
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"", false},     {".", false},       {"..", false},
      {"/", false},    {"a/b", false},     {"/etc", false},
      {"../x", false}, {"...", false},     {".hidden", false},
      {"A.B", true},   {"\x83\x5C", true}, {"\x01\x7F", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSafeFileName(c.name), c.safe) << c.name;
}

// The plan of a run, and ExtractFile carrying it out, skip included, with
// what it says of each file.
TEST(CatalogueTest, ExtractFileWritesTheRunFromSkipOn) {
  d88test::DiskBuilder disk;
  disk.AddFileTrack(2, 7);
  d88test::TempDir dir;
  ASSERT_TRUE(d88test::WriteBytes(dir.File("image.d88"), disk.Build()));
  auto cache = std::make_unique<ReaderCache>();
  D88Image image(cache.get());
  ASSERT_TRUE(image.Open(dir.File("image.d88").c_str()));
  ASSERT_TRUE(image.SelectDisk(0));
  image.SetSectorRange(1, 5);
  const std::string said = d88test::WrittenText([&](std::FILE* sink) {
    // The extracted files are written into dir while this object lives, which is why the checks
    // below look there.
    d88test::CurrentFolder in(dir.path());
    TextOut listing(sink);
    // The listing and the messages share one sink, so said holds everything either writes, in the
    // order it was written.
    TextOut message_out(sink);
    const Messages messages(&message_out, Language::kJapanese, "d88extract");
    const ExtractionOutput out = {&listing, &messages};
    const struct {
      const char* name;
      int32_t r, skip, length;
      ExtractResult result;
    } cases[] = {
        {"PART", 4, 1000, 3000, ExtractResult::kWrittenPartly},  // on track 3
        {"WHOLE", 1, 100, 924, ExtractResult::kWritten},
        {"NONE", 9, 0, 1, ExtractResult::kUnreadable},
        {"..", 1, 0, 1, ExtractResult::kRefusedName},
        {"EMPTY", 1, 0, 0, ExtractResult::kNothing},
        {"HUGE", 1, 1, kExtractionBufferSize, ExtractResult::kRefused},
        {"NEGATIVE", 1, -1, 10, ExtractResult::kRefused},
    };
    // Only the record, the skip and the length vary between cases; a length of
    // kExtractionBufferSize or a negative skip is refused.
    for (const auto& c : cases) {
      EXPECT_EQ(
          ExtractFile(&image, out, c.name, 2, 1, 0, c.r, 3, c.skip, c.length),
          c.result)
          << c.name;
    }
  });
  // Only the partial, unreadable and refused-name cases write anything to said; the written, empty
  // and refused cases stay silent.
  EXPECT_EQ(said, "PART" + d88test::kPartialFileMessage + "NONE" +
                      d88test::kUnreadableFileMessage + ".." +
                      d88test::kRefusedNameMessage);
  const d88test::Bytes run = d88test::FileContents(7, 2, 4, 2);
  d88test::Bytes part(run.begin() + 1000, run.end());
  // PART holds the run's bytes from 1000 on, padded with zeros to the 3000 bytes asked for.
  part.resize(3000, 0);  // zeros where the run stopped
  EXPECT_EQ(d88test::ReadBytes(dir.File("PART")), part);
  const d88test::Bytes sector = d88test::SectorPattern(7, 2, 1);
  // 100 + 924 = 1024: WHOLE holds the first sector from byte 100 to its end.
  EXPECT_EQ(d88test::ReadBytes(dir.File("WHOLE")),
            d88test::Bytes(sector.begin() + 100, sector.end()));
  // Only PART and WHOLE were created beside the image; the unreadable, empty and refused cases
  // leave no file.
  EXPECT_EQ(d88test::ListDir(dir.path()),
            (std::vector<std::string>{"PART", "WHOLE", "image.d88"}));
}

}  // namespace
}  // namespace d88
