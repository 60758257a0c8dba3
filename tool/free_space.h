// SPDX-License-Identifier: MIT

// Where the catalogue's files lie, and which sectors hold none of them.
//
// An entry's run is the sectors extraction reads for it: from its disk,
// track and sector, sectors up to 5, then sectors 1 to 5 of the next track,
// as many as its size says, up to the first one that is missing or holds
// fewer than 1,024 bytes. Whether a sector is in a run is judged by where its
// bytes lie in the image files, never by disk, track and sector number:
// disks can repeat one another and tracks can point into each other.
//
// A sector is free when it is found by its ID with at least 1,024 data
// bytes, its bytes lie in no entry's run and in no catalogue sector, and all
// 1,024 of them hold one value (a formatter's fill, or a sector emptied by an
// earlier put). A sector holding anything else may be data the catalogue does
// not describe, a loader or a program, and is never free.

#ifndef TOOL_FREE_SPACE_H_
#define TOOL_FREE_SPACE_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue.h"

namespace d88 {

// The most sectors an entry can hold: a size byte of 255.
constexpr int32_t kMaxEntrySectors = 255;

// One sector of a run: its track and sector number R. Its cylinder and head
// follow from the track: track / 2 and track % 2.
struct RunPosition {
  int32_t track;
  int32_t sector;
};

// The position after p in a run: the next sector, or sector 1 of the next
// track after sector 5, as a run read steps.
inline RunPosition NextRunPosition(RunPosition p) {
  if (p.sector == kLastFileSector) return {p.track + 1, kFirstFileSector};
  return {p.track, p.sector + 1};
}

// Looks the file sector at p up on the selected disk: fills *place and
// returns true when it is found with at least 1,024 data bytes, all in the
// file.
bool LocateFileSector(D88Image* image, RunPosition p, SectorPlace* place);

// Sectors of the image by where their first 1,024 data bytes lie, each with
// the entry it belongs to, answering which of them a sector's bytes overlap.
class PlaceSet {
 public:
  // Room for every sector of every entry's run, and the catalogue's two.
  static constexpr int32_t kCapacity =
      kCatalogueEntryCount * kMaxEntrySectors + 2;
  // The owner of the catalogue's sectors.
  static constexpr int32_t kCatalogue = -1;

  PlaceSet() = default;
  PlaceSet(const PlaceSet&) = delete;
  PlaceSet& operator=(const PlaceSet&) = delete;

  void Clear() { count_ = 0; }

  // Adds place for owner (an entry index, or kCatalogue). Requires room,
  // which kCapacity guarantees for runs and the catalogue.
  void Add(const SectorPlace& place, int32_t owner);

  // Sorts what was added; required before Overlaps after an Add.
  void Sort();

  // True when the 1,024 bytes at place overlap those of a sector added for
  // an owner other than except (kNone for any owner).
  static constexpr int32_t kNone = -2;
  bool Overlaps(const SectorPlace& place, int32_t except = kNone) const;

 private:
  struct Member {
    int64_t offset;
    int32_t file;
    int32_t owner;
  };
  int32_t count_ = 0;
  Member members_[kCapacity];
};

// Adds to *covered the sectors of the catalogue (owner kCatalogue) and of
// every entry's run in catalogue (2,048 bytes), then sorts it.
void CollectCoveredSectors(D88Image* image, const uint8_t* catalogue,
                           PlaceSet* covered);

// Where a run of sectors of one disk can go: every file sector of the disk
// in run order (track 0 sector 1 to track 163 sector 5), whether it is free
// and where it lies.
struct DiskSpace {
  static constexpr int32_t kSlots = kTrackCount * kLastFileSector;

  int32_t disk;
  bool free[kSlots];
  SectorPlace places[kSlots];

  static RunPosition PositionOf(int32_t slot) {
    return {slot / kLastFileSector, slot % kLastFileSector + 1};
  }
  // The slot of p, or -1 when p is no file sector of a disk.
  static int32_t SlotOf(RunPosition p) {
    if (p.track < 0 || p.track >= kTrackCount || p.sector < kFirstFileSector ||
        p.sector > kLastFileSector) {
      return -1;
    }
    return p.track * kLastFileSector + p.sector - 1;
  }
};

// Fills *space with the free sectors of disk, judged against covered. A
// sector whose bytes two slots of the disk reach is never free: a write for
// one would change the other. Returns false when the image has no such
// disk, with nothing free.
bool FindFreeSectors(D88Image* image, int32_t disk, const PlaceSet& covered,
                     DiskSpace* space);

// How much room a disk has: its free sectors and the longest run of free
// sectors in run order.
struct SpaceSummary {
  int32_t free_sectors;
  int32_t longest_run;
};
SpaceSummary SummarizeSpace(const DiskSpace& space);

}  // namespace d88

#endif  // TOOL_FREE_SPACE_H_
