// SPDX-License-Identifier: MIT

#include "tool/put_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/check.h"

namespace d88 {

namespace {

// The host file as read, one byte more than any entry holds to tell a file
// that is too large, and the entry's bytes as extraction reads them.
uint8_t file_buffer[kMaxPutFileSize + 1];
uint8_t run_buffer[kMaxPutFileSize];

// Which host file each entry writes, where it has one in the folder.
struct HostFile {
  bool present;
  port::FileIdentity identity;
};
HostFile host_files[kCatalogueEntryCount];

bool IsAllZero(const uint8_t* bytes, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

bool IsImage(const port::FileIdentity& identity, const PutRequest& request) {
  for (int32_t i = 0; i < request.image_count; ++i) {
    if (request.images[i] == identity) return true;
  }
  return false;
}

int32_t SectorsFor(int64_t size) {
  return static_cast<int32_t>((size + kFileSectorSize - 1) / kFileSectorSize);
}

// The host file an entry's name gives in the current folder; false when
// d88extract writes none for it.
bool EntryHostName(const CatalogueEntry& entry,
                   char (&host_name)[port::kMaxHostFileName]) {
  return IsSafeFileName(entry.name) &&
         port::HostFileName(entry.name, host_name);
}

void SetPlace(PutEntry* entry, int32_t disk, RunPosition p) {
  entry->new_bytes[12] = static_cast<uint8_t>(p.track);
  entry->new_bytes[13] = static_cast<uint8_t>(p.sector);
  entry->new_bytes[15] = static_cast<uint8_t>(disk);
}

}  // namespace

port::Status ReadHostFile(const char* name, uint8_t* buffer, int32_t size,
                          int32_t* got, int64_t* length) {
  *got = 0;
  port::FileInfo info;
  port::Status status = port::GetFileInfo(name, &info);
  if (!status.ok()) return status.As(port::Operation::kOpen);
  if (length != nullptr) *length = info.size;
  if (!info.regular) {
    return port::Status::Own(port::Operation::kOpen,
                             port::OwnReason::kNotRegularFile);
  }
  port::File file;
  port::FileKind kind = port::FileKind::kPositional;
  status = file.OpenForReading(name, &kind);
  if (!status.ok()) return status;
  return file.ReadAt(0, buffer, size, got);
}

bool PutPlan::Writes(int32_t file) const {
  for (int32_t i = 0; i < write_count_; ++i) {
    if (writes_[i].file == file) return true;
  }
  return false;
}

void PutPlan::AddWrite(const SectorPlace& place, int32_t size, int32_t entry,
                       int32_t piece) {
  D88_CHECK(write_count_ < kMaxWrites);
  writes_[write_count_++] = {place.offset, place.file, size,
                             static_cast<int16_t>(entry),
                             static_cast<int16_t>(piece)};
}

namespace {

// Reads the host file name into file_buffer for entry, setting its size
// and sectors and *got. Returns false, with the refusal set, when the file
// cannot go into an entry.
bool ReadFileOf(PutEntry* entry, const char* name, int32_t* got) {
  entry->reason = ReadHostFile(name, file_buffer, sizeof file_buffer, got,
                               &entry->file_size);
  if (!entry->reason.ok()) {
    entry->refusal =
        entry->reason.Is(
            port::Status::Source::kOwn,
            static_cast<uint32_t>(port::OwnReason::kNotRegularFile))
            ? PutRefusal::kNotRegular
            : PutRefusal::kCannotRead;
    return false;
  }
  if (*got > kMaxPutFileSize) {
    // Only so much was read: the size is the one the system gives.
    entry->refusal = PutRefusal::kTooLarge;
    return false;
  }
  entry->file_size = *got;
  entry->sectors = SectorsFor(*got);
  if (*got == 0) entry->refusal = PutRefusal::kEmpty;
  return *got > 0;
}

}  // namespace

PutEntry* PutPlan::CompareFile(D88Image* image, int32_t index,
                               const char* host_name,
                               const PutRequest& request) {
  PutEntry* entry = &entries_[entry_count_];
  *entry = PutEntry();
  entry->index = index;
  std::strcpy(entry->host_name, host_name);
  std::memcpy(entry->old_bytes, CatalogueEntryBytes(new_catalogue_, index),
              kCatalogueEntrySize);
  std::memcpy(entry->new_bytes, entry->old_bytes, kCatalogueEntrySize);
  if (IsImage(host_files[index].identity, request)) {
    entry->refusal = PutRefusal::kIsImage;
    return entry;
  }
  int32_t got = 0;
  if (!ReadFileOf(entry, host_name, &got)) return entry;
  CatalogueEntry old;
  DecodeCatalogueEntry(entry->old_bytes, &old);
  const int32_t padded = entry->sectors * kFileSectorSize;
  if (padded == old.length) {
    // The bytes extraction gives now: zeros wherever the run stops.
    PlanEntry(image, old, run_buffer);
    if (std::memcmp(file_buffer, run_buffer, static_cast<size_t>(got)) == 0 &&
        IsAllZero(run_buffer + got, padded - got)) {
      return nullptr;
    }
  }
  return entry;
}

PutEntry* PutPlan::CheckAddedFile(const char* name, const PutRequest& request) {
  PutEntry* entry = &entries_[entry_count_];
  *entry = PutEntry();
  entry->index = -1;
  entry->action = PutAction::kAdded;
  std::snprintf(entry->host_name, sizeof entry->host_name, "%s", name);
  char cp932[256];
  if (!port::HostNameToCp932(name, cp932, sizeof cp932)) {
    entry->refusal = PutRefusal::kNameNotCp932;
    return entry;
  }
  const size_t length = std::strlen(cp932);
  if (length > static_cast<size_t>(kCatalogueNameSize)) {
    entry->refusal = PutRefusal::kNameTooLong;
    return entry;
  }
  for (size_t i = 0; i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(cp932[i]);
    if (byte == ' ') entry->refusal = PutRefusal::kNameSpace;
    if (byte < 0x20 || byte == 0x7F) entry->refusal = PutRefusal::kNameControl;
  }
  if (entry->refusal != PutRefusal::kNone) return entry;
  char host_name[port::kMaxHostFileName];
  if (!IsSafeFileName(cp932) || !port::HostFileName(cp932, host_name) ||
      std::strcmp(host_name, name) != 0) {
    entry->refusal = PutRefusal::kNameChanges;
    return entry;
  }
  port::FileInfo info;
  entry->reason = port::GetFileInfo(name, &info);
  if (!entry->reason.ok()) {
    entry->reason = entry->reason.As(port::Operation::kOpen);
    entry->refusal = PutRefusal::kCannotRead;
    return entry;
  }
  if (IsImage(info.identity, request)) {
    entry->refusal = PutRefusal::kIsImage;
    return entry;
  }
  // An entry that already writes the file (by this name, or one the host
  // takes for it), or an earlier --add of it.
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    if (host_files[i].present && host_files[i].identity == info.identity) {
      entry->refusal = PutRefusal::kNameTaken;
      return entry;
    }
  }
  int32_t got = 0;
  if (!ReadFileOf(entry, name, &got)) return entry;
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    uint8_t* bytes =
        new_catalogue_ + kCatalogueEntriesOffset + kCatalogueEntrySize * i;
    if (!IsAllZero(bytes, kCatalogueEntrySize)) continue;
    entry->index = i;
    std::memset(entry->new_bytes, ' ', kCatalogueNameSize);
    std::memcpy(entry->new_bytes, cp932, length);
    // Taken: the next --add goes on to the next unused entry.
    std::memcpy(bytes, entry->new_bytes, kCatalogueEntrySize);
    host_files[i] = {true, info.identity};
    return entry;
  }
  entry->refusal = PutRefusal::kNoFreeEntry;
  return entry;
}

DiskSpace* PutPlan::SpaceOf(D88Image* image, int32_t disk) {
  if (disk < 0 || disk >= image->GetDiskCount()) return nullptr;
  if (!space_found_[disk]) {
    FindFreeSectors(image, disk, covered_, &spaces_[disk]);
    space_found_[disk] = true;
  }
  return &spaces_[disk];
}

void PutPlan::GiveUp(D88Image* image, const PutEntry& entry, int32_t from) {
  CatalogueEntry old;
  DecodeCatalogueEntry(entry.old_bytes, &old);
  if (!SelectEntryDisk(image, old)) return;
  RunPosition p = {old.track, old.sector};
  for (int32_t j = 0; j < old.length / kFileSectorSize; ++j) {
    SectorPlace place;
    if (!LocateFileSector(image, p, &place)) return;  // the run stops here
    if (j >= from && !covered_.Overlaps(place, entry.index)) {
      AddWrite(place, kFileSectorSize, -1, 0);
    }
    p = NextRunPosition(p);
  }
}

bool PutPlan::PlaceInOwnRun(D88Image* image, PutEntry* entry) {
  CatalogueEntry old;
  DecodeCatalogueEntry(entry->old_bytes, &old);
  const int32_t own = old.length / kFileSectorSize;
  if (own == 0) return false;
  if (!SelectEntryDisk(image, old)) return false;
  // The sectors of the own run that the entry alone holds, up to the first
  // that it cannot take.
  static SectorPlace places[kMaxEntrySectors];
  int32_t usable = 0;
  RunPosition p = {old.track, old.sector};
  for (; usable < own; ++usable) {
    if (!LocateFileSector(image, p, &places[usable]) ||
        covered_.Overlaps(places[usable], entry->index)) {
      break;
    }
    p = NextRunPosition(p);
  }
  const int32_t wanted = entry->sectors;
  if (wanted <= own) {
    if (usable < wanted) return false;
    entry->action = PutAction::kInPlace;
  } else {
    if (usable < own) return false;
    // p is the position after the run; the sectors from there on must be
    // free, each a file sector of the disk.
    DiskSpace* space = SpaceOf(image, old.disk);
    int32_t slots[kMaxEntrySectors];
    for (int32_t j = own; j < wanted; ++j) {
      const int32_t slot = DiskSpace::SlotOf(p);
      if (slot < 0 || !space->free[slot]) return false;
      slots[j] = slot;
      p = NextRunPosition(p);
    }
    for (int32_t j = own; j < wanted; ++j) {
      space->free[slots[j]] = false;
      places[j] = space->places[slots[j]];
    }
    entry->action = PutAction::kExtended;
  }
  const int32_t slot = static_cast<int32_t>(entry - entries_);
  for (int32_t j = 0; j < wanted; ++j) {
    AddWrite(places[j], kFileSectorSize, slot, j);
  }
  if (wanted < own) GiveUp(image, *entry, wanted);
  return true;
}

bool PutPlan::PlaceInFreeRun(D88Image* image, PutEntry* entry) {
  CatalogueEntry old;
  DecodeCatalogueEntry(entry->old_bytes, &old);
  // Its own disk first, then the other one of Disk A and Disk B.
  int32_t disks[3] = {old.disk, old.disk == 0 ? 1 : 0, 1};
  const int32_t disk_count = old.disk >= 2 ? 3 : 2;
  const int32_t wanted = entry->sectors;
  int32_t longest = 0;
  for (int32_t d = 0; d < disk_count; ++d) {
    DiskSpace* space = SpaceOf(image, disks[d]);
    if (space == nullptr) continue;
    int32_t run = 0;
    for (int32_t slot = 0; slot < DiskSpace::kSlots; ++slot) {
      run = space->free[slot] ? run + 1 : 0;
      longest = std::max(longest, run);
      if (run < wanted) continue;
      const int32_t first = slot - wanted + 1;
      const int32_t index = static_cast<int32_t>(entry - entries_);
      for (int32_t j = 0; j < wanted; ++j) {
        space->free[first + j] = false;
        AddWrite(space->places[first + j], kFileSectorSize, index, j);
      }
      SetPlace(entry, disks[d], DiskSpace::PositionOf(first));
      if (entry->action != PutAction::kAdded) {
        entry->action = PutAction::kMoved;
        GiveUp(image, *entry, 0);
      }
      return true;
    }
  }
  entry->refusal = PutRefusal::kNoRoom;
  entry->longest_run = longest;
  return false;
}

void PutPlan::Place(D88Image* image, PutEntry* entry) {
  if (entry->action == PutAction::kAdded || !PlaceInOwnRun(image, entry)) {
    if (!PlaceInFreeRun(image, entry)) return;
  }
  entry->new_bytes[14] = static_cast<uint8_t>(entry->sectors);
  std::memcpy(new_catalogue_ + kCatalogueEntriesOffset +
                  kCatalogueEntrySize * entry->index,
              entry->new_bytes, kCatalogueEntrySize);
  if (std::memcmp(entry->new_bytes, entry->old_bytes, kCatalogueEntrySize) ==
      0) {
    return;
  }
  // The entry's 16 bytes lie in the first or second catalogue sector.
  const int32_t at =
      kCatalogueEntriesOffset + kCatalogueEntrySize * entry->index;
  SectorPlace place;
  image->SelectDisk(0);
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  D88_CHECK(LocateFileSector(
      image, {kCatalogueTrack, kFirstFileSector + at / kFileSectorSize},
      &place));
  place.offset += at % kFileSectorSize;
  AddWrite(place, kCatalogueEntrySize, static_cast<int32_t>(entry - entries_),
           -1);
}

void PutPlan::Make(D88Image* image, const uint8_t* catalogue,
                   const PutRequest& request) {
  entry_count_ = 0;
  refused_count_ = 0;
  write_count_ = 0;
  std::fill(space_found_, space_found_ + kMaxDisks, false);
  std::memcpy(new_catalogue_, catalogue, kCatalogueSize);
  CollectCoveredSectors(image, catalogue, &covered_);

  // Which file each entry writes, and which entries d88extract takes with
  // the same selection: only their files are compared, though every entry
  // keeps its file from --add.
  int32_t writer[kCatalogueEntryCount];
  bool chosen[kCatalogueEntryCount];
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    host_files[i].present = false;
    writer[i] = 0;
    chosen[i] = false;
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    char host_name[port::kMaxHostFileName];
    port::FileInfo info;
    if (!EntryHostName(entry, host_name)) continue;
    const bool selected = request.selection == nullptr ||
                          !request.selection->IsActive() ||
                          request.selection->Selects(entry.name);
    const port::Status found = port::GetFileInfo(host_name, &info);
    if (found.ok()) {
      host_files[i] = {true, info.identity};
      chosen[i] = selected;
    } else if (selected && !port::IsNotFound(found)) {
      // Neither there nor absent: what it is cannot be told.
      PutEntry* refused = &entries_[entry_count_++];
      *refused = PutEntry();
      refused->index = i;
      std::strcpy(refused->host_name, host_name);
      refused->refusal = PutRefusal::kCannotRead;
      refused->reason = found.As(port::Operation::kOpen);
    }
  }
  // Only where entries share a file does it matter which ones d88extract
  // writes.
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    for (int32_t j = 0; j < kCatalogueEntryCount && chosen[i]; ++j) {
      if (j == i || !chosen[j] ||
          host_files[j].identity != host_files[i].identity) {
        continue;
      }
      CatalogueEntry entry;
      DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
      writer[i] = PlanEntry(image, entry, run_buffer).action == Action::kWrite;
      break;
    }
  }
  // Where entries share a file, it belongs to the one d88extract writes
  // last: the last whose run gives anything, else the last of them.
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    if (!chosen[i]) continue;
    bool owner = true;
    for (int32_t j = 0; j < kCatalogueEntryCount && owner; ++j) {
      if (j == i || !chosen[j] ||
          host_files[j].identity != host_files[i].identity) {
        continue;
      }
      if (writer[i] ? j > i && writer[j] : writer[j] || j > i) owner = false;
    }
    if (!owner) continue;
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    char host_name[port::kMaxHostFileName];
    EntryHostName(entry, host_name);
    if (CompareFile(image, i, host_name, request) != nullptr) ++entry_count_;
  }
  for (int32_t i = 0; i < request.added_count; ++i) {
    CheckAddedFile(request.added[i], request);
    ++entry_count_;
  }
  // Planned in catalogue order, refused --add files (with no entry) last.
  std::stable_sort(entries_, entries_ + entry_count_,
                   [](const PutEntry& a, const PutEntry& b) {
                     return static_cast<uint32_t>(a.index) <
                            static_cast<uint32_t>(b.index);
                   });
  for (int32_t i = 0; i < entry_count_; ++i) {
    if (entries_[i].refusal == PutRefusal::kNone) Place(image, &entries_[i]);
    if (entries_[i].refusal != PutRefusal::kNone) ++refused_count_;
  }
  std::sort(writes_, writes_ + write_count_,
            [](const PlannedWrite& a, const PlannedWrite& b) {
              return a.file != b.file ? a.file < b.file : a.offset < b.offset;
            });
  for (int32_t i = 1; i < write_count_; ++i) {
    D88_CHECK(writes_[i].file != writes_[i - 1].file ||
              writes_[i].offset >= writes_[i - 1].offset + writes_[i - 1].size);
  }
}

}  // namespace d88
