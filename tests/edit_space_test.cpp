// SPDX-License-Identifier: MIT

#include "tool/edit/space.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/test_support.h"
#include "tool/catalogue/catalogue.h"

namespace d88 {
namespace {

using d88test::Bytes;
using d88test::DiskBuilder;

TEST(PlaceSetTest, OverlapsByBytesAndOwner) {
  auto set = std::make_unique<PlaceSet>();
  set->Add({0, 5000, 1024}, 3);
  set->Add({0, 1000, 1024}, PlaceSet::kCatalogue);
  set->Add({1, 5000, 1024}, 4);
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

// A reader of image, kept open for a test.
class Reader {
 public:
  explicit Reader(const Bytes& image) {
    EXPECT_TRUE(d88test::WriteBytes(dir_.File("image"), image));
    EXPECT_TRUE(reader_.Open(dir_.File("image").c_str()));
  }
  D88Image* get() { return &reader_; }

 private:
  d88test::TempDir dir_;
  std::unique_ptr<ReaderCache> cache_ = std::make_unique<ReaderCache>();
  D88Image reader_{cache_.get()};
};

// The free space of disks 0, 1 and 2 of an image whose catalogue reads whole.
std::unique_ptr<FreeSpace> FindFreeSpace(D88Image* image) {
  uint8_t catalogue[kCatalogueSize];
  EXPECT_EQ(ReadCatalogue(image, catalogue).end, RunEnd::kComplete);
  auto covered = std::make_unique<PlaceSet>();
  CollectCoveredSectors(image, catalogue, covered.get());
  auto space = std::make_unique<FreeSpace>();
  const bool disks[kMaxDisks] = {true, true, true};
  space->Find(image, disks, *covered);
  return space;
}

std::vector<int32_t> FreeSlots(const FreeSpace& space, int32_t disk) {
  std::vector<int32_t> free;
  for (int32_t slot = 0; slot < kDiskSlots; ++slot) {
    if (space.IsFree(disk, slot)) free.push_back(slot);
  }
  return free;
}

TEST(FreeSpaceTest, OnlySectorsOfOneValueThatNoRunHoldsPastTrackOneOfDiskA) {
  // Track 0: a loader's zeroed table. Track 1: the catalogue, then zeros.
  // Track 2: R1 a file's, R2 zeros, R3 0xE5, R4 a loader's bytes, R5 short.
  DiskBuilder a("A");
  for (int r = 1; r <= 5; ++r) a.AddSector(0, 0, 0, r, 3, Bytes(1024, 0));
  d88test::AddCatalogueTrack(&a,
                             d88test::CatalogueBytes({{"FILE", 0, 2, 1, 1}}));
  a.AddSector(2, 1, 0, 1, 3, d88test::SectorPattern(0, 2, 1))
      .AddSector(2, 1, 0, 2, 3, Bytes(1024, 0))
      .AddSector(2, 1, 0, 3, 3, Bytes(1024, 0xE5))
      .AddSector(2, 1, 0, 4, 3, d88test::SectorPattern(0, 2, 4))
      .AddSector(2, 1, 0, 5, 3, Bytes(256, 0));
  for (int r = 1; r <= 5; ++r) a.AddSector(4, 2, 0, r, 3, Bytes(1024, 0xFF));
  // Disk B's tracks 0 and 1 are free like any other.
  DiskBuilder b("B");
  for (int r = 1; r <= 5; ++r) b.AddSector(1, 0, 1, r, 3, Bytes(1024, 0xE5));
  Reader reader(d88test::Concat({a.Build(), b.Build()}));
  const std::unique_ptr<FreeSpace> space = FindFreeSpace(reader.get());
  // Track 2 R2 and R3, track 4 R1 to R5.
  EXPECT_EQ(FreeSlots(*space, 0),
            (std::vector<int32_t>{11, 12, 20, 21, 22, 23, 24}));
  EXPECT_EQ(FreeSlots(*space, 1), (std::vector<int32_t>{5, 6, 7, 8, 9}));
  SpaceSummary summary = space->Summarize(0);
  EXPECT_EQ(summary.free_sectors, 7);
  EXPECT_EQ(summary.longest_run, 5);
  EXPECT_TRUE(FreeSlots(*space, 2).empty());  // no such disk
  space->Take(0, 22);
  summary = space->Summarize(0);
  EXPECT_EQ(summary.free_sectors, 6);
  EXPECT_EQ(summary.longest_run, 2);
}

TEST(FreeSpaceTest, ASectorTakenThroughOneDiskIsTakenThroughEvery) {
  // One file whose Disk B size field is minus Disk A's size: disk 2 is
  // Disk A again, and its free sectors are Disk A's.
  DiskBuilder a("A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes({}));
  for (int r = 1; r <= 5; ++r) a.AddSector(2, 1, 0, r, 3, Bytes(1024, 0xE5));
  const Bytes disk_a = a.Build();
  DiskBuilder b("B");
  b.SetSizeField(static_cast<uint32_t>(-static_cast<int32_t>(disk_a.size())));
  Reader reader(d88test::Concat({disk_a, b.Build()}));
  ASSERT_GE(reader.get()->GetDiskCount(), 3);
  const std::unique_ptr<FreeSpace> space = FindFreeSpace(reader.get());
  const std::vector<int32_t> track_2 = {10, 11, 12, 13, 14};
  EXPECT_EQ(FreeSlots(*space, 0), track_2);
  EXPECT_EQ(FreeSlots(*space, 2), track_2);
  space->Take(2, 12);
  EXPECT_FALSE(space->IsFree(0, 12));
  EXPECT_TRUE(space->IsFree(0, 13));
  EXPECT_EQ(space->Summarize(0).free_sectors, 4);
}

TEST(FreeSpaceTest, RunPositionsStepAsARunRead) {
  EXPECT_EQ(NextRunPosition({2, 4}).sector, 5);
  EXPECT_EQ(NextRunPosition({2, 5}).track, 3);
  EXPECT_EQ(NextRunPosition({2, 5}).sector, 1);
  EXPECT_EQ(SlotOf({0, 1}), 0);
  EXPECT_EQ(SlotOf({163, 5}), kDiskSlots - 1);
  EXPECT_EQ(SlotOf({2, 0}), -1);
  EXPECT_EQ(SlotOf({2, 6}), -1);
  EXPECT_EQ(SlotOf({164, 1}), -1);
  for (int32_t slot = 0; slot < kDiskSlots; ++slot) {
    const RunPosition p = PositionOfSlot(slot);
    EXPECT_EQ(SlotOf(p), slot);
    if (slot > 0) {
      const RunPosition before = PositionOfSlot(slot - 1);
      EXPECT_EQ(NextRunPosition(before).track, p.track);
      EXPECT_EQ(NextRunPosition(before).sector, p.sector);
    }
  }
}

}  // namespace
}  // namespace d88
