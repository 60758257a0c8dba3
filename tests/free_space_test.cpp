// SPDX-License-Identifier: MIT

#include "tool/free_space.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/test_support.h"

namespace d88 {
namespace {

using d88test::Bytes;
using d88test::DiskBuilder;

// Each place is a byte span of one file: {0, 5000, 1024} covers bytes 5000 to 6023 of file 0. A
// query overlaps when it shares a byte in the same file with a span whose owner is not except. So
// offset 3977 overlaps (it ends at 5000), 3976 does not (it ends at 4999), and a catalogue span
// counts against any owner but itself.
TEST(PlaceSetTest, OverlapsByBytesAndOwner) {
  auto set = std::make_unique<PlaceSet>();
  set->Add({0, 5000, 1024}, 3);
  set->Add({0, 1000, 1024}, PlaceSet::kCatalogue);
  set->Add({1, 5000, 1024}, 4);
  // All spans are added before the one Sort, and every query comes after it.
  set->Sort();
  const struct {
    SectorPlace place;
    int32_t except;
    bool overlaps;
  } cases[] = {
      {{0, 5000, 1024}, PlaceSet::kNone, true},
      {{0, 5000, 1024}, 3, false},  // its own
      {{0, 3977, 1024}, PlaceSet::kNone, true},
      {{0, 3976, 1024}, PlaceSet::kNone, false},  // ends where it starts
      {{0, 6023, 1024}, PlaceSet::kNone, true},
      {{0, 6024, 1024}, PlaceSet::kNone, false},
      {{0, 1500, 1024}, 3, true},  // the catalogue's
      {{1, 5100, 1024}, 3, true},
      {{1, 5100, 1024}, 4, false},
      {{2, 5000, 1024}, PlaceSet::kNone, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(set->Overlaps(c.place, c.except), c.overlaps)
        << c.place.file << " " << c.place.offset << " " << c.except;
  }
}

// FILE's one-kilobyte run covers track 2 R1, and the catalogue covers track 1 R1 and R2. R4 holds
// a pattern rather than one value, R5 is shorter than 1024, and the second disk adds nothing, so
// only the zero, 0xE5 and 0xFF sectors listed below count as free.
TEST(FreeSpaceTest, OnlySectorsOfOneValueThatNoRunHolds) {
  // Track 2: R1 a file's, R2 zeros, R3 0xE5, R4 a loader's bytes, R5 short.
  DiskBuilder a("A");
  d88test::AddCatalogueTrack(&a,
                             d88test::CatalogueBytes({{"FILE", 0, 2, 1, 1}}));
  a.AddSector(2, 1, 0, 1, 3, d88test::SectorPattern(0, 2, 1))
      .AddSector(2, 1, 0, 2, 3, Bytes(1024, 0))
      .AddSector(2, 1, 0, 3, 3, Bytes(1024, 0xE5))
      .AddSector(2, 1, 0, 4, 3, d88test::SectorPattern(0, 2, 4))
      .AddSector(2, 1, 0, 5, 3, Bytes(256, 0));
  for (int r = 1; r <= 5; ++r) a.AddSector(4, 2, 0, r, 3, Bytes(1024, 0xFF));
  const Bytes image = d88test::Concat({a.Build(), DiskBuilder("B").Build()});
  d88test::TempDir dir;
  ASSERT_TRUE(d88test::WriteBytes(dir.File("image"), image));
  auto cache = std::make_unique<ReaderCache>();
  D88Image reader(cache.get());
  ASSERT_TRUE(reader.Open(dir.File("image").c_str()));
  uint8_t catalogue[kCatalogueSize];
  ASSERT_EQ(ReadCatalogue(&reader, catalogue).end, RunEnd::kComplete);
  auto covered = std::make_unique<PlaceSet>();
  CollectCoveredSectors(&reader, catalogue, covered.get());
  auto space = std::make_unique<DiskSpace>();
  // Disk 0 is Disk A, the only disk here with tracks.
  ASSERT_TRUE(FindFreeSectors(&reader, 0, *covered, space.get()));
  std::vector<int32_t> free;
  // A slot is track * 5 + sector - 1. Track 1 R3 gives 7, and track 4 R1 gives 20; slot 10, track
  // 2 R1, is FILE's and breaks the runs into 3, 2 and 5.
  for (int32_t slot = 0; slot < DiskSpace::kSlots; ++slot) {
    if (space->free[slot]) free.push_back(slot);
  }
  // Track 1 R3 to R5 (zeros beside the catalogue), track 2 R2 and R3,
  // track 4 R1 to R5.
  EXPECT_EQ(free, (std::vector<int32_t>{7, 8, 9, 11, 12, 20, 21, 22, 23, 24}));
  const SpaceSummary summary = SummarizeSpace(*space);
  EXPECT_EQ(summary.free_sectors, 10);
  EXPECT_EQ(summary.longest_run, 5);
  // Only disks 0 and 1 exist, so this call fails and leaves no slot free.
  EXPECT_FALSE(FindFreeSectors(&reader, 2, *covered, space.get()));
  EXPECT_EQ(SummarizeSpace(*space).free_sectors, 0);
}

TEST(FreeSpaceTest, RunPositionsStepAsARunRead) {
  EXPECT_EQ(NextRunPosition({2, 4}).sector, 5);
  EXPECT_EQ(NextRunPosition({2, 5}).track, 3);
  EXPECT_EQ(NextRunPosition({2, 5}).sector, 1);
  // {163, 5} is 163 * 5 + 4 = 819, the last of 820 slots; sectors 0 and 6 and track 164 lie
  // outside and give -1.
  EXPECT_EQ(DiskSpace::SlotOf({0, 1}), 0);
  EXPECT_EQ(DiskSpace::SlotOf({163, 5}), DiskSpace::kSlots - 1);
  EXPECT_EQ(DiskSpace::SlotOf({2, 0}), -1);
  EXPECT_EQ(DiskSpace::SlotOf({2, 6}), -1);
  EXPECT_EQ(DiskSpace::SlotOf({164, 1}), -1);
  // PositionOf must undo SlotOf, and consecutive slots must follow the order in which a run reads
  // its sectors.
  for (int32_t slot = 0; slot < DiskSpace::kSlots; ++slot) {
    const RunPosition p = DiskSpace::PositionOf(slot);
    EXPECT_EQ(DiskSpace::SlotOf(p), slot);
    if (slot > 0) {
      const RunPosition before = DiskSpace::PositionOf(slot - 1);
      EXPECT_EQ(NextRunPosition(before).track, p.track);
      EXPECT_EQ(NextRunPosition(before).sector, p.sector);
    }
  }
}

}  // namespace
}  // namespace d88
