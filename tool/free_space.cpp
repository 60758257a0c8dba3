// SPDX-License-Identifier: MIT

#include "tool/free_space.h"

#include <algorithm>

namespace d88 {

namespace {

uint8_t sector_buffer[kFileSectorSize];

// Sorts (file, offset) by value: the places of one disk's slots.
struct SlotOrder {
  int64_t offset;
  int32_t file;
  int32_t slot;
};
// Filled by FindFreeSectors with the slots that pass every check, then sorted by file and offset
// to find neighbours whose bytes overlap.
SlotOrder slot_order[DiskSpace::kSlots];

// True when all size bytes equal the first one; a size of 1 or less is always true.
bool IsOneValue(const uint8_t* bytes, int32_t size) {
  for (int32_t i = 1; i < size; ++i) {
    if (bytes[i] != bytes[0]) return false;
  }
  return true;
}

}  // namespace

bool LocateFileSector(D88Image* image, RunPosition p, SectorPlace* place) {
  // A sector found with fewer than kFileSectorSize bytes is treated as not there.
  return image->LocateSector(p.track, p.track / 2, p.track % 2, p.sector,
                             kFileSizeCode, place) == LookupEnd::kFound &&
         place->length >= kFileSectorSize;
}

void PlaceSet::Add(const SectorPlace& place, int32_t owner) {
  members_[count_++] = {place.offset, place.file, owner};
}

// Orders by file, then by offset, the order the binary search in Overlaps expects; members added
// after Sort are outside that order.
void PlaceSet::Sort() {
  std::sort(members_, members_ + count_, [](const Member& a, const Member& b) {
    return a.file != b.file ? a.file < b.file : a.offset < b.offset;
  });
}

// except names an owner whose places do not count, so a caller can ignore one entry's own sectors.
bool PlaceSet::Overlaps(const SectorPlace& place, int32_t except) const {
  // Members overlapping [offset, offset + 1024) start after offset - 1024.
  const Member* first = std::lower_bound(
      members_, members_ + count_, place,
      [](const Member& m, const SectorPlace& p) {
        // For a place at offset 5000, the search passes members of the same file at offsets up to
        // 3976 and starts at the first one above; the loop then stops at 6024.
        return m.file != p.file ? m.file < p.file
                                : m.offset <= p.offset - kFileSectorSize;
      });
  for (const Member* m = first;
       m < members_ + count_ && m->file == place.file &&
       m->offset < place.offset + kFileSectorSize;
       ++m) {
    if (m->owner != except) return true;
  }
  return false;
}

void CollectCoveredSectors(D88Image* image, const uint8_t* catalogue,
                           PlaceSet* covered) {
  covered->Clear();
  SectorPlace place;
  // Disk 0's two sectors from kFirstFileSector on its catalogue track are marked as owned by the
  // catalogue.
  if (image->SelectDisk(0)) {
    for (int32_t r = kFirstFileSector; r < kFirstFileSector + 2; ++r) {
      if (LocateFileSector(image, {kCatalogueTrack, r}, &place)) {
        covered->Add(place, PlaceSet::kCatalogue);
      }
    }
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    if (entry.length == 0 || !image->SelectDisk(entry.disk)) continue;
    RunPosition p = {entry.track, entry.sector};
    // Only whole sectors are counted: a length of 2500 adds 2 sectors, and the last partial sector
    // is not added.
    for (int32_t k = 0; k < entry.length / kFileSectorSize; ++k) {
      if (!LocateFileSector(image, p, &place)) break;  // the run stops here
      covered->Add(place, i);
      p = NextRunPosition(p);
    }
  }
  // Sorting last readies the set for the binary search in Overlaps.
  covered->Sort();
}

bool FindFreeSectors(D88Image* image, int32_t disk, const PlaceSet& covered,
                     DiskSpace* space) {
  space->disk = disk;
  // Cleared first, so a disk that cannot be selected leaves no slot marked free.
  std::fill(space->free, space->free + DiskSpace::kSlots, false);
  if (!image->SelectDisk(disk)) return false;
  int32_t found = 0;
  for (int32_t slot = 0; slot < DiskSpace::kSlots; ++slot) {
    SectorPlace& place = space->places[slot];
    // A slot is free only if it exists, shares no bytes with a catalogue or entry sector, reads
    // whole, and holds one byte value throughout.
    if (!LocateFileSector(image, DiskSpace::PositionOf(slot), &place) ||
        covered.Overlaps(place)) {
      continue;
    }
    const RunPosition p = DiskSpace::PositionOf(slot);
    if (image->ReadSector(p.track, p.track / 2, p.track % 2, p.sector,
                          kFileSizeCode, sector_buffer,
                          kFileSectorSize) != kFileSectorSize ||
        !IsOneValue(sector_buffer, kFileSectorSize)) {
      continue;
    }
    space->free[slot] = true;
    slot_order[found++] = {place.offset, place.file, slot};
  }
  // Slots whose bytes overlap are not free: writing one changes the other.
  std::sort(slot_order, slot_order + found,
            [](const SlotOrder& a, const SlotOrder& b) {
              return a.file != b.file ? a.file < b.file : a.offset < b.offset;
            });
  // Neighbours in file order that are closer than one sector share bytes, so both are dropped:
  // slots at 8000 and 8512 in one file are 512 apart, and neither is free.
  for (int32_t i = 1; i < found; ++i) {
    const SlotOrder& a = slot_order[i - 1];
    const SlotOrder& b = slot_order[i];
    if (a.file == b.file && b.offset - a.offset < kFileSectorSize) {
      space->free[a.slot] = false;
      space->free[b.slot] = false;
    }
  }
  return true;
}

SpaceSummary SummarizeSpace(const DiskSpace& space) {
  SpaceSummary summary = {0, 0};
  int32_t run = 0;
  for (int32_t slot = 0; slot < DiskSpace::kSlots; ++slot) {
    // run counts consecutive free slots and is reset by any slot that is not free; each bool adds
    // as 0 or 1.
    run = space.free[slot] ? run + 1 : 0;
    summary.free_sectors += space.free[slot];
    summary.longest_run = std::max(summary.longest_run, run);
  }
  return summary;
}

}  // namespace d88
