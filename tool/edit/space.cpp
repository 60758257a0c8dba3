// SPDX-License-Identifier: MIT

#include "tool/edit/space.h"

#include <algorithm>

namespace d88 {

namespace {

// Compares every byte with the first; a size of 0 or 1 gives true.
bool IsOneValue(const uint8_t* bytes, int32_t size) {
  for (int32_t i = 1; i < size; ++i) {
    if (bytes[i] != bytes[0]) return false;
  }
  return true;
}

}  // namespace

// The caller must already have selected the disk and set the sector range, as each caller in this
// file does. A sector found with fewer than 1,024 data bytes counts as missing.
bool LocateFileSector(D88Image* image, RunPosition p, SectorPlace* place) {
  return image->LocateSector(p.track, p.track / 2, p.track % 2, p.sector,
                             kFileSizeCode, place) == LookupEnd::kFound &&
         place->length >= kFileSectorSize;
}

// There is no bounds check: the caller keeps count_ under kCapacity. The set stays unsorted until
// Sort.
void PlaceSet::Add(const SectorPlace& place, int32_t owner) {
  members_[count_++] = {place.offset, place.file, owner};
}

// The order is file, then offset, then owner. The lower_bound in FirstReaching relies on the file
// and offset order, and Contains searches with this same comparison.
void PlaceSet::Sort() {
  std::sort(members_, members_ + count_, [](const Member& a, const Member& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.owner < b.owner;
  });
}

int32_t PlaceSet::FirstReaching(const SectorPlace& place) const {
  // Members overlapping [offset, offset + 1024) start after offset - 1024.
  const Member* first = std::lower_bound(
      members_, members_ + count_, place,
      [](const Member& m, const SectorPlace& p) {
        // A member can be skipped when it is in an earlier file, or when it ends at or before
        // place's first byte. For place at 5000, members at 3976 or below are skipped; one at 3977
        // covers bytes 3977 to 5000 and so overlaps.
        return m.file != p.file ? m.file < p.file
                                : m.offset <= p.offset - kFileSectorSize;
      });
  // This is count_ when no member can reach place.
  return static_cast<int32_t>(first - members_);
}

// Gives the first owner in sorted order that is not except. Later overlaps are still visited but
// ignored; since owners are entry indices or -1, except kNone lets any owner count.
int32_t PlaceSet::FindOverlap(const SectorPlace& place, int32_t except) const {
  int32_t found = kNone;
  ForEachOverlap(place, [&](const SectorPlace&, int32_t owner) {
    if (found == kNone && owner != except) found = owner;
  });
  return found;
}

// Only an exact file, offset and owner triple matches, so an overlapping sector at another offset
// does not count. This needs Sort to have run since the last Add.
bool PlaceSet::Contains(const SectorPlace& place, int32_t owner) const {
  const Member wanted = {place.offset, place.file, owner};
  return std::binary_search(members_, members_ + count_, wanted,
                            [](const Member& a, const Member& b) {
                              if (a.file != b.file) return a.file < b.file;
                              if (a.offset != b.offset)
                                return a.offset < b.offset;
                              return a.owner < b.owner;
                            });
}

void LocateCatalogueSectors(D88Image* image, SectorPlace (&sectors)[2],
                            bool (&found)[2]) {
  found[0] = found[1] = false;
  // If Disk A is absent, both found flags stay false.
  if (!image->SelectDisk(0)) return;
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  for (int32_t s = 0; s < 2; ++s) {
    found[s] = LocateFileSector(image, {kCatalogueTrack, kFirstFileSector + s},
                                &sectors[s]);
  }
}

void CollectCoveredSectors(D88Image* image, const uint8_t* catalogue,
                           PlaceSet* covered) {
  covered->Clear();
  SectorPlace sectors[2];
  bool found[2];
  LocateCatalogueSectors(image, sectors, found);
  for (int32_t s = 0; s < 2; ++s) {
    // The catalogue's sectors are owned by kCatalogue, so FindOverlap can tell them from entry
    // runs.
    if (found[s]) covered->Add(sectors[s], PlaceSet::kCatalogue);
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    // Entries of length 0 are skipped, as are entries on a disk the image lacks; they add nothing.
    if (entry.length == 0 || !image->SelectDisk(entry.disk)) continue;
    image->SetSectorRange(kFirstFileSector, kLastFileSector);
    RunPosition p = {entry.track, entry.sector};
    // The run's sector count is the length over 1,024: 3072 bytes gives 3 sectors.
    for (int32_t k = 0; k < entry.length / kFileSectorSize; ++k) {
      SectorPlace place;
      // The run is cut at the first missing or short sector, so only the bytes extraction would
      // read are added.
      if (!LocateFileSector(image, p, &place)) break;  // the run stops here
      covered->Add(place, i);
      p = NextRunPosition(p);
    }
  }
  // Sorting here lets every query search the set by binary search.
  covered->Sort();
}

int32_t FreeSpace::SlotIndex(int32_t disk, int32_t slot) const {
  if (disk < 0 || disk >= kMaxDisks || slot < 0 || slot >= kDiskSlots ||
      rows_[disk] == 0) {
    return -1;
  }
  // rows_ holds the row plus one, so for the second marked disk (rows_ 2), slot 7 gives 1 *
  // kDiskSlots + 7.
  return (rows_[disk] - 1) * kDiskSlots + slot;
}

void FreeSpace::Find(D88Image* image, const bool* disks,
                     const PlaceSet& covered) {
  // Every file sector found on the marked disks, free or not, by where it
  // lies: sectors that share bytes sort next to one another.
  Found* const found = found_;
  uint8_t* const sector = sector_;
  int32_t found_count = 0;
  row_count_ = 0;
  // rows_ is cleared for every disk, so an unmarked or absent disk keeps 0 and SlotIndex refuses
  // it.
  for (int32_t disk = 0; disk < kMaxDisks; ++disk) {
    rows_[disk] = 0;
    if (!disks[disk] || !image->SelectDisk(disk)) continue;
    image->SetSectorRange(kFirstFileSector, kLastFileSector);
    const int32_t row = row_count_++;
    rows_[disk] = row + 1;
    for (int32_t slot = 0; slot < kDiskSlots; ++slot) {
      const int32_t index = row * kDiskSlots + slot;
      sectors_[index] = kNoSector;
      taken_[index] = false;
      SectorPlace& place = places_[index];
      const RunPosition p = PositionOfSlot(slot);
      if (!LocateFileSector(image, p, &place)) continue;
      // Because && stops early, the sector is read only once it is known to be outside reserved
      // tracks and covered bytes.
      const bool candidate =
          !(disk == 0 && p.track < kReservedTracks) &&
          !covered.Overlaps(place) &&
          image->ReadSector(p.track, p.track / 2, p.track % 2, p.sector,
                            kFileSizeCode, sector,
                            kFileSectorSize) == kFileSectorSize &&
          IsOneValue(sector, kFileSectorSize);
      // Every located sector is recorded, candidate or not, so a non-candidate that overlaps a
      // candidate can still spoil its group below.
      found[found_count++] = {place.offset, place.file, index, candidate};
    }
  }
  // The index tie-break puts the lowest index first among sectors at one offset; that index
  // becomes the shared one.
  std::sort(found, found + found_count, [](const Found& a, const Found& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.index < b.index;
  });
  // Sectors whose bytes chain into one another form a group. A group is
  // free when all its members are candidates lying at one offset: one
  // sector reached through several disks, taken for all of them at once.
  for (int32_t first = 0; first < found_count;) {
    int32_t end = first + 1;
    int64_t reach = found[first].offset + kFileSectorSize;
    bool free = found[first].candidate;
    while (end < found_count && found[end].file == found[first].file &&
           found[end].offset < reach) {
      // The group grows while members start before reach. With offsets 0, 0 and 512, the third
      // starts before 1024 but at another offset, so the whole group is not free, and reach
      // becomes 1536.
      free = free && found[end].candidate &&
             found[end].offset == found[first].offset;
      reach = std::max(reach, found[end].offset + kFileSectorSize);
      ++end;
    }
    // Slots of a group that is not free keep the kNoSector set earlier. Slots of a free group
    // share one taken_ flag.
    for (int32_t i = first; free && i < end; ++i) {
      // The group's first member's index names the shared sector.
      sectors_[found[i].index] = found[first].index;
    }
    first = end;
  }
}

bool FreeSpace::IsFree(int32_t disk, int32_t slot) const {
  const int32_t index = SlotIndex(disk, slot);
  // Because taken_ is indexed by the shared sector, a sector taken through one disk reads as taken
  // through every disk that shares it.
  return index >= 0 && sectors_[index] != kNoSector && !taken_[sectors_[index]];
}

const SectorPlace& FreeSpace::Place(int32_t disk, int32_t slot) const {
  return places_[SlotIndex(disk, slot)];
}

// Nothing is checked here: an unfree slot would index with kNoSector or -1.
void FreeSpace::Take(int32_t disk, int32_t slot) {
  taken_[sectors_[SlotIndex(disk, slot)]] = true;
}

SpaceSummary FreeSpace::Summarize(int32_t disk) const {
  SpaceSummary summary = {0, 0};
  int32_t run = 0;
  for (int32_t slot = 0; slot < kDiskSlots; ++slot) {
    const bool free = IsFree(disk, slot);
    // Runs count consecutive free slots in slot order across track ends and restart at any slot
    // that is not free. The pattern free, free, used, free, free, free gives 5 free sectors and a
    // longest run of 3; an unmarked disk gives {0, 0}.
    run = free ? run + 1 : 0;
    summary.free_sectors += free;
    summary.longest_run = std::max(summary.longest_run, run);
  }
  return summary;
}

}  // namespace d88
