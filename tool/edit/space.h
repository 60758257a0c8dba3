// SPDX-License-Identifier: MIT

// Where the catalogue's files lie, and which sectors hold none of them: the
// edit engine's map of an image, which d88info shows as free space.
//
// An entry's run is the sectors extraction reads for it: from its disk,
// track and sector, sectors up to 5, then sectors 1 to 5 of the next track,
// as many as its size says, up to the first one that is missing or holds
// fewer than 1,024 bytes. Whether a sector is in a run, free or taken is
// judged by where its bytes lie in the image files, never by disk, track and
// sector number: disks can repeat one another and tracks can point into each
// other, and a sector taken through one disk is taken through every disk
// that shares its bytes.
//
// A sector is free when it is found by its ID with at least 1,024 data
// bytes, its bytes lie in no entry's run, no catalogue sector and nowhere on
// Disk A's tracks 0 and 1 (the loader's and the catalogue's track), and all
// 1,024 of them hold one value (a formatter's fill, or a sector emptied by
// an earlier edit). A sector holding anything else may be data the catalogue
// does not describe, a loader or a program, and is never free.

#ifndef TOOL_EDIT_SPACE_H_
#define TOOL_EDIT_SPACE_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue/format.h"

namespace d88 {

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

// Every file sector of a disk in run order, track 0 sector 1 to track 163
// sector 5, numbered from 0.
constexpr int32_t kDiskSlots = kTrackCount * kLastFileSector;

inline RunPosition PositionOfSlot(int32_t slot) {
  return {slot / kLastFileSector, slot % kLastFileSector + 1};
}

// The slot of p, or -1 when p is no file sector of a disk.
inline int32_t SlotOf(RunPosition p) {
  if (p.track < 0 || p.track >= kTrackCount || p.sector < kFirstFileSector ||
      p.sector > kLastFileSector) {
    return -1;
  }
  return p.track * kLastFileSector + p.sector - 1;
}

// The tracks of Disk A that never hold a free sector: 0, the loader's, and
// 1, the catalogue's. Files already there still change in place.
constexpr int32_t kReservedTracks = 2;

// Looks the file sector at p up on the selected disk: fills *place and
// returns true when it is found with at least 1,024 data bytes, all in the
// file.
bool LocateFileSector(D88Image* image, RunPosition p, SectorPlace* place);

// Selects Disk A and looks its two catalogue sectors up as LocateFileSector
// does: found[s] says whether sectors[s] was filled.
void LocateCatalogueSectors(D88Image* image, SectorPlace (&sectors)[2],
                            bool (&found)[2]);

// Sectors of the image by where their first 1,024 data bytes lie, each with
// the entry it belongs to, answering which of them a sector's bytes overlap.
class PlaceSet {
 public:
  // Room for every sector of every entry's run, and the catalogue's two.
  static constexpr int32_t kCapacity =
      kCatalogueEntryCount * kMaxEntrySectors + 2;
  // The owner of the catalogue's sectors.
  static constexpr int32_t kCatalogue = -1;
  // No owner: FindOverlap's answer when nothing overlaps, and Overlaps'
  // except when any owner counts.
  static constexpr int32_t kNone = -2;

  PlaceSet() = default;
  PlaceSet(const PlaceSet&) = delete;
  PlaceSet& operator=(const PlaceSet&) = delete;

  void Clear() { count_ = 0; }

  // Adds place for owner (an entry index, or kCatalogue). Requires room,
  // which kCapacity guarantees for runs and the catalogue.
  void Add(const SectorPlace& place, int32_t owner);

  // Sorts what was added; required before the queries after an Add.
  void Sort();

  // The owner of the first sector whose bytes overlap the 1,024 at place,
  // other than except; kNone when there is none.
  int32_t FindOverlap(const SectorPlace& place, int32_t except = kNone) const;

  // True when FindOverlap finds an owner.
  bool Overlaps(const SectorPlace& place, int32_t except = kNone) const {
    return FindOverlap(place, except) != kNone;
  }

  // True when place was added, at that very offset, for owner.
  bool Contains(const SectorPlace& place, int32_t owner) const;

  // Calls visit(place, owner) for every sector added, in order of place.
  template <typename Visit>
  void ForEachMember(Visit visit) const {
    for (int32_t i = 0; i < count_; ++i) {
      visit(SectorPlace{members_[i].file, members_[i].offset, kFileSectorSize},
            members_[i].owner);
    }
  }

  // Calls visit(place, owner) for every sector added whose bytes overlap
  // the 1,024 at place, in order of place.
  template <typename Visit>
  void ForEachOverlap(const SectorPlace& place, Visit visit) const {
    for (int32_t i = FirstReaching(place);
         i < count_ && members_[i].file == place.file &&
         members_[i].offset < place.offset + kFileSectorSize;
         ++i) {
      visit(SectorPlace{members_[i].file, members_[i].offset, kFileSectorSize},
            members_[i].owner);
    }
  }

 private:
  // The first member that may overlap place.
  int32_t FirstReaching(const SectorPlace& place) const;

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

// How much room a disk has: its free sectors and the longest run of free
// sectors in run order.
struct SpaceSummary {
  int32_t free_sectors;
  int32_t longest_run;
};

// The free sectors of the disks an edit may write, as one map across them:
// a sector taken through one disk is taken through every disk that shares
// its bytes. About 1.3 MB: keep it out of small stacks.
class FreeSpace {
 public:
  FreeSpace() = default;
  FreeSpace(const FreeSpace&) = delete;
  FreeSpace& operator=(const FreeSpace&) = delete;

  // Finds the free sectors of the disks marked in disks (kMaxDisks flags),
  // judged against covered; disks the image lacks have none. A sector whose
  // bytes partly overlap those of another file sector of these disks is
  // never free: a write for one would change the other.
  void Find(D88Image* image, const bool* disks, const PlaceSet& covered);

  // True when the sector at slot of disk is free and not yet taken.
  bool IsFree(int32_t disk, int32_t slot) const;

  // Where the sector at slot of disk lies. Requires IsFree(disk, slot).
  const SectorPlace& Place(int32_t disk, int32_t slot) const;

  // Takes the free sector at slot of disk, and with it every slot of every
  // disk that shares its bytes. Requires IsFree(disk, slot).
  void Take(int32_t disk, int32_t slot);

  // The free sectors of disk and its longest run of them, as they are now.
  SpaceSummary Summarize(int32_t disk) const;

 private:
  static constexpr int32_t kNoSector = -1;

  int32_t SlotIndex(int32_t disk, int32_t slot) const;

  // For each disk, its row in the tables below plus one; 0 for a disk not
  // marked.
  int32_t rows_[kMaxDisks] = {};
  int32_t row_count_ = 0;
  // For each row and slot: the free sector it is (an index into taken_),
  // or kNoSector, and where it lies.
  int32_t sectors_[kMaxDisks * kDiskSlots];
  SectorPlace places_[kMaxDisks * kDiskSlots];
  bool taken_[kMaxDisks * kDiskSlots];
  // Room for Find: every file sector found, by where it lies, and one
  // sector's bytes.
  struct Found {
    int64_t offset;
    int32_t file;
    int32_t index;  // row * kDiskSlots + slot
    bool candidate;
  };
  Found found_[kMaxDisks * kDiskSlots];
  uint8_t sector_[kFileSectorSize];
};

}  // namespace d88

#endif  // TOOL_EDIT_SPACE_H_
