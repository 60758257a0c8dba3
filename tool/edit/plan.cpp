// SPDX-License-Identifier: MIT

#include "tool/edit/plan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tool/catalogue/track.h"
#include "tool/edit/names.h"
#include "tool/extract/extraction.h"

namespace d88 {

namespace {

int32_t SectorsFor(int64_t size) {
  return static_cast<int32_t>((size + kFileSectorSize - 1) / kFileSectorSize);
}

bool IsImage(const port::FileIdentity& identity, const EditRequest& request) {
  for (int32_t i = 0; i < request.image_count; ++i) {
    if (request.images[i] == identity) return true;
  }
  return false;
}

// The host file an entry's name gives in the current folder; false when
// d88extract writes none for it.
bool EntryHostName(const char* name,
                   char (&host_name)[port::kMaxHostFileName]) {
  return IsSafeFileName(name) && port::HostFileName(name, host_name);
}

// Why a file that could not be read cannot go into the image.
Refusal RefusalOfRead(const port::Status& reason) {
  return reason.Is(port::Status::Source::kOwn,
                   static_cast<uint32_t>(port::OwnReason::kNotRegularFile))
             ? Refusal::kNotRegular
             : Refusal::kCannotRead;
}

// Reads the host file name into buffer (room for kMaxPutFileSize + 1
// bytes) for edit, setting its size and sectors. Returns false, with the
// refusal set, when the file cannot go into an entry.
bool ReadFileOf(PlannedEdit* edit, const char* name, uint8_t* buffer) {
  int32_t got = 0;
  port::FileInfo info;
  info.size = 0;
  edit->reason = ReadHostFile(name, buffer, kMaxPutFileSize + 1, &got, &info);
  edit->file_size = info.size;
  if (!edit->reason.ok()) {
    edit->refusal = RefusalOfRead(edit->reason);
    return false;
  }
  if (got > kMaxPutFileSize) {
    // Only so much was read: the size is the one the system gives.
    edit->refusal = Refusal::kTooLarge;
    return false;
  }
  edit->file_size = got;
  edit->sectors = SectorsFor(got);
  if (got == 0) edit->refusal = Refusal::kEmpty;
  return got > 0;
}

}  // namespace

uint64_t DigestOf(const uint8_t* bytes, int32_t size) {
  auto word_at = [bytes](int32_t i) {
    const uint8_t* p = bytes + i;
    return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 |
           uint64_t{p[3]} << 24 | uint64_t{p[4]} << 32 | uint64_t{p[5]} << 40 |
           uint64_t{p[6]} << 48 | uint64_t{p[7]} << 56;
  };
  auto mix = [](uint64_t lane, uint64_t word) {
    lane = (lane ^ word) * 0xFF51AFD7ED558CCDu;
    return lane ^ (lane >> 29);
  };
  // Four lanes that do not wait for one another: a file is hashed three
  // times a run, and one chain of multiplies would take four times as long.
  uint64_t lanes[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu,
                       0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
  int32_t i = 0;
  for (; i + 32 <= size; i += 32) {
    for (int32_t k = 0; k < 4; ++k) {
      lanes[k] = mix(lanes[k], word_at(i + 8 * k));
    }
  }
  for (; i + 8 <= size; i += 8) lanes[0] = mix(lanes[0], word_at(i));
  // A record's data may end inside a word.
  if (i < size) {
    uint64_t tail = 0;
    for (int32_t k = 0; i + k < size; ++k) {
      tail |= uint64_t{bytes[i + k]} << (8 * k);
    }
    lanes[1] = mix(lanes[1], tail);
  }
  uint64_t digest = static_cast<uint64_t>(size);
  for (uint64_t lane : lanes) digest = mix(digest, lane);
  return digest;
}

port::Status ReadHostFile(const char* name, uint8_t* buffer, int32_t size,
                          int32_t* got, port::FileInfo* info) {
  *got = 0;
  port::FileInfo own;
  if (info == nullptr) info = &own;
  port::Status status = port::GetFileInfo(name, info);
  if (!status.ok()) return status.As(port::Operation::kOpen);
  if (!info->regular) {
    return port::Status::Own(port::Operation::kOpen,
                             port::OwnReason::kNotRegularFile);
  }
  port::File file;
  port::FileKind kind = port::FileKind::kPositional;
  status = file.OpenForReading(name, &kind);
  if (!status.ok()) return status;
  // As much as the file holds: in one read where it holds no more than its
  // size said. One that grew since reads as far as size goes.
  const int32_t wanted = info->size >= 0 && info->size < size
                             ? static_cast<int32_t>(info->size)
                             : size;
  return file.ReadAt(0, buffer, wanted, got);
}

EditList::AddResult EditList::Add(EditAction action, const char* argument) {
  if (count_ == kMaxEdits) return AddResult::kFull;
  Edit edit = {action, nullptr, nullptr};
  if (action == EditAction::kDelete) {
    edit.entry = argument;
  } else if (action == EditAction::kAdd) {
    edit.name = argument;
  } else {
    // A new name never holds a '/': 0x2F is no byte of a double-byte code
    // page 932 character, nor inside a UTF-8 sequence. An old name may.
    const char* slash = std::strrchr(argument, '/');
    if (slash == nullptr) return AddResult::kNoSlash;
    const int32_t size = static_cast<int32_t>(slash - argument);
    if (size + 1 > kPoolSize - used_) return AddResult::kFull;
    std::memcpy(pool_ + used_, argument, static_cast<size_t>(size));
    pool_[used_ + size] = '\0';
    edit.entry = pool_ + used_;
    edit.name = slash + 1;
    used_ += size + 1;
  }
  edits_[count_++] = edit;
  return AddResult::kAdded;
}

bool EditPlan::Writes(int32_t file) const {
  for (int32_t i = 0; i < write_count_; ++i) {
    if (writes_[i].file == file) return true;
  }
  return false;
}

PlannedEdit* EditPlan::NewEdit(EditAction action, int32_t index,
                               const char* argument) {
  PlannedEdit* edit = &edits_[edit_count_++];
  *edit = PlannedEdit();
  edit->action = action;
  edit->index = index;
  edit->argument = argument;
  edit->other = PlaceSet::kNone;
  edit->made = edit_count_;
  if (index >= 0) {
    std::memcpy(edit->old_bytes, CatalogueEntryBytes(catalogue_, index),
                kCatalogueEntrySize);
  }
  return edit;
}

void EditPlan::AddWrite(const SectorPlace& place, WriteSource source,
                        int32_t edit, int32_t piece) {
  if (write_count_ == kMaxWrites) {
    // More writes than any plan makes: only a layout no plan can serve.
    unsafe_ = true;
    return;
  }
  const int32_t size = source == WriteSource::kCatalogueEntry
                           ? kCatalogueEntrySize
                       : source == WriteSource::kSectorData ? place.length
                                                            : kFileSectorSize;
  writes_[write_count_++] = {place.offset,
                             place.file,
                             size,
                             source,
                             static_cast<int16_t>(edit),
                             static_cast<int16_t>(piece)};
}

FreeSpace* EditPlan::Space(D88Image* image) {
  if (!space_found_) {
    // Disk A and Disk B, which files move to, and every disk an entry is
    // on, where runs grow.
    bool disks[kMaxDisks] = {true, true};
    for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
      const uint8_t disk = CatalogueEntryBytes(catalogue_, i)[kEntryDiskOffset];
      if (entries_[i].in_use && disk < kMaxDisks) disks[disk] = true;
    }
    space_.Find(image, disks, covered_);
    space_found_ = true;
  }
  return &space_;
}

void EditPlan::PlanDeletesAndRenames() {
  int32_t matches[kCatalogueEntryCount];
  for (int32_t e = 0; e < request_->edit_count; ++e) {
    const Edit& asked = request_->edits[e];
    if (asked.action == EditAction::kAdd) continue;
    const EditAction action = asked.action;
    int32_t count = 0;
    const EntryLookup lookup =
        FindEntries(asked.entry, catalogue_, matches, &count);
    if (lookup != EntryLookup::kFound) {
      PlannedEdit* refused = NewEdit(action, -1, asked.entry);
      refused->refusal =
          lookup == EntryLookup::kEmpty      ? Refusal::kEntryEmpty
          : lookup == EntryLookup::kNoNumber ? Refusal::kEntryNoNumber
          : lookup == EntryLookup::kUnused   ? Refusal::kEntryUnused
                                             : Refusal::kEntryNotFound;
      continue;
    }
    if (action == EditAction::kDelete) {
      // A name deletes every entry it names; an entry named twice goes once.
      for (int32_t m = 0; m < count; ++m) {
        EntryState& state = entries_[matches[m]];
        if (state.deleted) continue;
        state.deleted = true;
        NewEdit(action, matches[m], asked.entry);
      }
      continue;
    }
    if (count > 1) {
      PlannedEdit* refused = NewEdit(action, -1, asked.entry);
      refused->refusal = Refusal::kEntryAmbiguous;
      refused->other = count;
      continue;
    }
    PlannedEdit* rename = NewEdit(action, matches[0], asked.name);
    EntryState& state = entries_[matches[0]];
    if (state.renamed_by >= 0) {
      rename->refusal = Refusal::kRenamedTwice;
    } else {
      state.renamed_by = rename->made;
    }
  }
  // Whatever the order they were given in.
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& rename = edits_[i];
    if (rename.action == EditAction::kRename && rename.index >= 0 &&
        rename.refusal == Refusal::kNone && entries_[rename.index].deleted) {
      rename.refusal = Refusal::kDeletedToo;
    }
  }
}

void EditPlan::CheckNewNames() {
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& rename = edits_[i];
    if (rename.action != EditAction::kRename || rename.index < 0 ||
        rename.refusal != Refusal::kNone) {
      continue;
    }
    char cp932[kCatalogueNameSize + 1];
    rename.refusal = CheckNewName(rename.argument, cp932);
    if (rename.refusal == Refusal::kNone) {
      std::memcpy(entries_[rename.index].final_name, cp932, sizeof cp932);
    }
  }
  // Judged once every rename is known, so that two renames can swap names.
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& rename = edits_[i];
    if (rename.action != EditAction::kRename || rename.index < 0 ||
        rename.refusal != Refusal::kNone) {
      continue;
    }
    for (int32_t j = 0; j < kCatalogueEntryCount; ++j) {
      const EntryState& other = entries_[j];
      char host_name[port::kMaxHostFileName];
      if (j == rename.index || !other.in_use || other.deleted ||
          !EntryHostName(other.final_name, host_name)) {
        continue;
      }
      if (port::SameHostName(host_name, rename.argument)) {
        rename.refusal = Refusal::kNameTaken;
        rename.other = j;
        break;
      }
    }
  }
}

void EditPlan::FindFolderFiles(const EditRequest& request) {
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    EntryState& state = entries_[i];
    if (!state.in_use) continue;
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
    state.has_file = EntryHostName(entry.name, state.host_name);
    if (!state.has_file || state.deleted) continue;
    port::FileInfo info;
    const port::Status found = port::GetFileInfo(state.host_name, &info);
    const bool selected = request.selection == nullptr ||
                          !request.selection->IsActive() ||
                          request.selection->Selects(entry.name);
    if (found.ok()) {
      state.file_present = true;
      state.identity = info.identity;
    } else if (selected && !port::IsNotFound(found)) {
      // Neither there nor absent: what it is cannot be told.
      PlannedEdit* refused = NewEdit(EditAction::kPut, i, nullptr);
      std::strcpy(refused->host_name, state.host_name);
      refused->refusal = Refusal::kCannotRead;
      refused->reason = found.As(port::Operation::kOpen);
    }
  }
}

void EditPlan::TakeDigest(PlannedEdit* edit) {
  const int32_t size = static_cast<int32_t>(edit->file_size);
  if (edit->action != EditAction::kSector) {
    edit->padded = edit->sectors * kFileSectorSize;
  }
  const int32_t padded = edit->padded;
  std::memset(file_buffer_ + size, 0, static_cast<size_t>(padded - size));
  edit->digest = DigestOf(file_buffer_, padded);
}

bool EditPlan::BufferMatchesEntry(D88Image* image, const CatalogueEntry& entry,
                                  int32_t size) {
  const int32_t padded = SectorsFor(size) * kFileSectorSize;
  if (size <= 0 || padded != entry.length) return false;
  // The bytes extraction gives now: zeros wherever the run stops.
  PlanEntry(image, entry, run_buffer_);
  return std::memcmp(file_buffer_, run_buffer_, static_cast<size_t>(size)) ==
             0 &&
         IsAllZero(run_buffer_ + size, padded - size);
}

void EditPlan::CheckOtherSpellings(D88Image* image,
                                   const EditRequest& request) {
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const EntryState& state = entries_[i];
    if (!state.has_file || state.deleted) continue;
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
    if (request.selection != nullptr && request.selection->IsActive() &&
        !request.selection->Selects(entry.name)) {
      continue;
    }
    OtherSpelling others[kMaxOtherSpellings];
    const int32_t count =
        FindOtherSpellings(entry.name, state.host_name, others);
    for (int32_t k = 0; k < count; ++k) {
      const OtherSpelling& other = others[k];
      int32_t got = 0;
      port::FileInfo read;
      if (!ReadHostFile(other.host_name, file_buffer_, kMaxPutFileSize + 1,
                        &got, &read)
               .ok()) {
        continue;
      }
      if (!state.file_present) {
        // The edit the user made is there, under a name this locale does
        // not look for: putting nothing would lose it without a word.
        if (got <= kMaxPutFileSize && BufferMatchesEntry(image, entry, got)) {
          continue;
        }
        PlannedEdit* refused = NewEdit(EditAction::kPut, i, nullptr);
        std::strcpy(refused->host_name, other.host_name);
        refused->refusal = Refusal::kOtherSpelling;
        refused->other = static_cast<int32_t>(other.spelling);
        break;
      }
      // Both are there: this locale's is put; the other is said when it
      // differs.
      int32_t own = 0;
      port::FileInfo own_read;
      const bool same =
          ReadHostFile(state.host_name, run_buffer_, kMaxPutFileSize, &own,
                       &own_read)
              .ok() &&
          own_read.size == read.size && own == got &&
          std::memcmp(file_buffer_, run_buffer_, static_cast<size_t>(own)) == 0;
      if (same) continue;
      SpellingNote& note = notes_[note_count_++];
      note.index = i;
      note.spelling = other.spelling;
      std::strcpy(note.host_name, other.host_name);
    }
  }
}

PlannedEdit* EditPlan::CompareFile(D88Image* image, int32_t index,
                                   const EditRequest& request) {
  const EntryState& state = entries_[index];
  PlannedEdit* edit = NewEdit(EditAction::kPut, index, nullptr);
  std::strcpy(edit->host_name, state.host_name);
  if (IsImage(state.identity, request)) {
    edit->refusal = Refusal::kIsImage;
    return edit;
  }
  if (!ReadFileOf(edit, state.host_name, file_buffer_)) return edit;
  CatalogueEntry old;
  DecodeCatalogueEntry(edit->old_bytes, &old);
  if (BufferMatchesEntry(image, old, static_cast<int32_t>(edit->file_size))) {
    --edit_count_;  // nothing differs
    return nullptr;
  }
  TakeDigest(edit);
  return edit;
}

void EditPlan::ComparePuts(D88Image* image, const EditRequest& request) {
  // Which entries d88extract takes with the selection: only their files are
  // compared. Where entries share a file, it belongs to the one d88extract
  // writes last: the last whose run gives anything, else the last of them.
  bool chosen[kCatalogueEntryCount];
  bool writer[kCatalogueEntryCount];
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const EntryState& state = entries_[i];
    chosen[i] = false;
    writer[i] = false;
    if (!state.file_present || state.deleted) continue;
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
    chosen[i] = request.selection == nullptr ||
                !request.selection->IsActive() ||
                request.selection->Selects(entry.name);
  }
  // Only where entries share a file does it matter which ones write.
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    for (int32_t j = 0; j < kCatalogueEntryCount && chosen[i]; ++j) {
      if (j == i || !chosen[j] ||
          entries_[j].identity != entries_[i].identity) {
        continue;
      }
      CatalogueEntry entry;
      DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
      writer[i] = PlanEntry(image, entry, run_buffer_).action == Action::kWrite;
      break;
    }
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    if (!chosen[i]) continue;
    bool owner = true;
    for (int32_t j = 0; j < kCatalogueEntryCount && owner; ++j) {
      if (j == i || !chosen[j] ||
          entries_[j].identity != entries_[i].identity) {
        continue;
      }
      if (writer[i] ? j > i && writer[j] : writer[j] || j > i) owner = false;
    }
    if (owner) CompareFile(image, i, request);
  }
}

void EditPlan::CheckAddedFile(const char* path, const EditRequest& request) {
  PlannedEdit* edit = NewEdit(EditAction::kAdd, -1, path);
  // The entry is named as the file is, whatever folder it is read from.
  const char* name = port::LastName(path);
  char cp932[kCatalogueNameSize + 1];
  edit->refusal = CheckNewName(name, cp932);
  if (edit->refusal != Refusal::kNone) return;
  port::FileInfo info;
  edit->reason = port::GetFileInfo(path, &info);
  if (!edit->reason.ok()) {
    edit->reason = edit->reason.As(port::Operation::kOpen);
    edit->refusal = Refusal::kCannotRead;
    return;
  }
  if (IsImage(info.identity, request)) {
    edit->refusal = Refusal::kIsImage;
    return;
  }
  for (int32_t j = 0; j < kCatalogueEntryCount; ++j) {
    const EntryState& state = entries_[j];
    // An entry that puts the file from the folder (by this name, or one the
    // host takes for it), or an earlier --add of it.
    if (state.file_present && !state.deleted &&
        state.identity == info.identity) {
      edit->refusal = Refusal::kFileTaken;
      return;
    }
    // An entry whose name after the run gives the same file.
    char host_name[port::kMaxHostFileName];
    if (state.in_use && !state.deleted &&
        EntryHostName(state.final_name, host_name) &&
        port::SameHostName(host_name, name)) {
      edit->refusal = Refusal::kNameTaken;
      edit->other = j;
      return;
    }
  }
  if (!ReadFileOf(edit, path, file_buffer_)) return;
  TakeDigest(edit);
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    EntryState& state = entries_[i];
    if (state.in_use) continue;
    edit->index = i;
    // Taken: the next --add goes on to the next unused entry, and its file
    // is this entry's now.
    state.in_use = true;
    state.file_present = true;
    state.identity = info.identity;
    std::memcpy(state.final_name, cp932, sizeof cp932);
    uint8_t* bytes = CatalogueEntryBytes(new_catalogue_, i);
    EncodeEntryName(cp932, std::strlen(cp932), bytes);
    return;
  }
  edit->refusal = Refusal::kNoFreeEntry;
}

void EditPlan::CheckAdds(const EditRequest& request) {
  for (int32_t e = 0; e < request.edit_count; ++e) {
    const Edit& asked = request.edits[e];
    if (asked.action == EditAction::kAdd) CheckAddedFile(asked.name, request);
  }
}

void EditPlan::GiveUp(D88Image* image, int32_t index, int32_t from) {
  CatalogueEntry old;
  DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, index), &old);
  if (!SelectEntryDisk(image, old)) return;
  RunPosition p = {old.track, old.sector};
  for (int32_t j = 0; j < old.length / kFileSectorSize; ++j) {
    SectorPlace place;
    if (!LocateFileSector(image, p, &place)) return;  // the run stops here
    if (j >= from) given_up_.Add(place, index);
    p = NextRunPosition(p);
  }
}

void EditPlan::EmptyGivenUpSectors() {
  given_up_.Sort();
  // given_up_ holds each sector given up, once per entry that gave it up,
  // sorted by place: a sector is emptied once, when every entry whose run
  // holds it gave up that very sector and the catalogue does not hold it.
  SectorPlace last = {-1, -1, 0};
  given_up_.ForEachMember([&](const SectorPlace& place, int32_t) {
    if (place.file == last.file && place.offset == last.offset) return;
    last = place;
    bool all_given_up = true;
    covered_.ForEachOverlap(
        place, [&](const SectorPlace& other, int32_t owner) {
          if (owner == PlaceSet::kCatalogue || other.offset != place.offset ||
              !given_up_.Contains(place, owner)) {
            all_given_up = false;
          }
        });
    if (all_given_up) AddWrite(place, WriteSource::kZeros, -1, 0);
  });
}

bool EditPlan::PlaceInOwnRun(D88Image* image, PlannedEdit* edit) {
  CatalogueEntry old;
  DecodeCatalogueEntry(edit->old_bytes, &old);
  const int32_t own = old.length / kFileSectorSize;
  if (own == 0 || !SelectEntryDisk(image, old)) return false;
  // The sectors of the own run that the entry alone holds, up to the first
  // that it cannot take.
  SectorPlace* const places = own_run_;
  int32_t usable = 0;
  RunPosition p = {old.track, old.sector};
  for (; usable < own; ++usable) {
    if (!LocateFileSector(image, p, &places[usable])) break;
    const int32_t sharer = covered_.FindOverlap(places[usable], edit->index);
    if (sharer != PlaceSet::kNone) {
      edit->other = sharer;
      break;
    }
    p = NextRunPosition(p);
  }
  const int32_t wanted = edit->sectors;
  if (wanted <= own) {
    if (usable < wanted) return false;
    edit->destination = Destination::kInPlace;
  } else {
    if (usable < own) return false;
    // p is the position after the run; the sectors from there on must be
    // free, each a file sector of the disk.
    FreeSpace* space = Space(image);
    int32_t slots[kMaxEntrySectors];
    for (int32_t j = own; j < wanted; ++j) {
      const int32_t slot = SlotOf(p);
      if (slot < 0 || !space->IsFree(old.disk, slot)) return false;
      slots[j] = slot;
      p = NextRunPosition(p);
    }
    for (int32_t j = own; j < wanted; ++j) {
      places[j] = space->Place(old.disk, slots[j]);
      space->Take(old.disk, slots[j]);
    }
    edit->destination = Destination::kExtended;
  }
  const int32_t slot = static_cast<int32_t>(edit - edits_);
  for (int32_t j = 0; j < wanted; ++j) {
    AddWrite(places[j], WriteSource::kFileSector, slot, j);
  }
  if (wanted < own) GiveUp(image, edit->index, wanted);
  return true;
}

bool EditPlan::PlaceInFreeRun(D88Image* image, PlannedEdit* edit) {
  CatalogueEntry old;
  DecodeCatalogueEntry(edit->old_bytes, &old);
  // Its own disk first, then the other one of Disk A and Disk B.
  const int32_t disks[3] = {old.disk, old.disk == 0 ? 1 : 0, 1};
  const int32_t disk_count = old.disk >= 2 ? 3 : 2;
  const int32_t wanted = edit->sectors;
  FreeSpace* space = Space(image);
  int32_t longest = 0;
  for (int32_t d = 0; d < disk_count; ++d) {
    int32_t run = 0;
    for (int32_t slot = 0; slot < kDiskSlots; ++slot) {
      run = space->IsFree(disks[d], slot) ? run + 1 : 0;
      longest = std::max(longest, run);
      if (run < wanted) continue;
      const int32_t first = slot - wanted + 1;
      const int32_t index = static_cast<int32_t>(edit - edits_);
      for (int32_t j = 0; j < wanted; ++j) {
        AddWrite(space->Place(disks[d], first + j), WriteSource::kFileSector,
                 index, j);
        space->Take(disks[d], first + j);
      }
      const RunPosition start = PositionOfSlot(first);
      EncodeEntryPlace(disks[d], start.track, start.sector,
                       CatalogueEntryBytes(new_catalogue_, edit->index));
      if (edit->action == EditAction::kAdd) {
        edit->destination = Destination::kAdded;
      } else {
        edit->destination = Destination::kMoved;
        GiveUp(image, edit->index, 0);
      }
      return true;
    }
  }
  edit->refusal = edit->other == PlaceSet::kCatalogue
                      ? Refusal::kNoRoomCatalogue
                  : edit->other >= 0 ? Refusal::kNoRoomShared
                                     : Refusal::kNoRoom;
  edit->longest_run = longest;
  return false;
}

void EditPlan::Place(D88Image* image, PlannedEdit* edit) {
  if (edit->action == EditAction::kAdd || !PlaceInOwnRun(image, edit)) {
    if (!PlaceInFreeRun(image, edit)) return;
  }
  EncodeEntrySize(edit->sectors,
                  CatalogueEntryBytes(new_catalogue_, edit->index));
}

void EditPlan::WriteCatalogueEntries(D88Image* image) {
  // Every entry's 16 bytes lie in the first or second catalogue sector.
  SectorPlace sectors[2];
  bool found[2];
  LocateCatalogueSectors(image, sectors, found);
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* now = CatalogueEntryBytes(new_catalogue_, i);
    if (std::memcmp(now, CatalogueEntryBytes(catalogue_, i),
                    kCatalogueEntrySize) == 0) {
      continue;
    }
    const int32_t at = kCatalogueEntriesOffset + kCatalogueEntrySize * i;
    const int32_t s = at / kFileSectorSize;
    if (!found[s]) {
      // The catalogue was read whole, so its sectors are there.
      unsafe_ = true;
      continue;
    }
    SectorPlace place = sectors[s];
    place.offset += at % kFileSectorSize;
    AddWrite(place, WriteSource::kCatalogueEntry, -1, i);
  }
}

void EditPlan::Make(D88Image* image, const uint8_t* catalogue,
                    const EditRequest& request) {
  catalogue_ = catalogue;
  request_ = &request;
  edit_count_ = 0;
  refused_count_ = 0;
  note_count_ = 0;
  write_count_ = 0;
  unsafe_ = false;
  space_found_ = false;
  std::memcpy(new_catalogue_, catalogue, kCatalogueSize);
  for (bool& edited : sector_edited_) edited = false;
  patched_[0] = patched_[1] = false;
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    EntryState& state = entries_[i];
    state = EntryState();
    state.renamed_by = -1;
    const uint8_t* bytes = CatalogueEntryBytes(catalogue, i);
    state.in_use = IsEntryInUse(bytes);
    CatalogueEntry entry;
    DecodeCatalogueEntry(bytes, &entry);
    std::memcpy(state.final_name, entry.name, sizeof state.final_name);
  }
  CollectCoveredSectors(image, catalogue, &covered_);
  given_up_.Clear();

  PlanDeletesAndRenames();
  CheckNewNames();
  FindFolderFiles(request);
  CheckOtherSpellings(image, request);
  ComparePuts(image, request);
  CheckAdds(request);
  CheckSectorEdits(image, request);

  // In catalogue order, an entry's put before its rename; refusals with no
  // entry last.
  // Otherwise in the order they were made: each edit's place in that order
  // breaks every tie, so that a sort that allocates nothing keeps it.
  std::sort(edits_, edits_ + edit_count_,
            [](const PlannedEdit& a, const PlannedEdit& b) {
              const uint32_t ai = static_cast<uint32_t>(a.index);
              const uint32_t bi = static_cast<uint32_t>(b.index);
              if (ai != bi) return ai < bi;
              const bool a_put = a.action == EditAction::kPut;
              const bool b_put = b.action == EditAction::kPut;
              if (a_put != b_put) return a_put;
              return a.made < b.made;
            });
  // Renames and deletes first, so that a put's place lands on the new name.
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& edit = edits_[i];
    if (edit.refusal != Refusal::kNone) continue;
    uint8_t* bytes = CatalogueEntryBytes(new_catalogue_, edit.index);
    if (edit.action == EditAction::kDelete) {
      std::memset(bytes, 0, kCatalogueEntrySize);
      GiveUp(image, edit.index, 0);
    } else if (edit.action == EditAction::kRename) {
      const char* name = entries_[edit.index].final_name;
      EncodeEntryName(name, std::strlen(name), bytes);
    }
  }
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& edit = edits_[i];
    if (edit.refusal != Refusal::kNone) continue;
    if (edit.action == EditAction::kPut || edit.action == EditAction::kAdd) {
      Place(image, &edit);
    } else if (edit.action == EditAction::kSector) {
      AddWrite(edit.place, WriteSource::kSectorData, i, 0);
    }
  }
  for (int32_t i = 0; i < edit_count_; ++i) {
    PlannedEdit& edit = edits_[i];
    if (edit.refusal != Refusal::kNone) ++refused_count_;
    if (edit.index >= 0) {
      std::memcpy(edit.new_bytes,
                  CatalogueEntryBytes(new_catalogue_, edit.index),
                  kCatalogueEntrySize);
    }
  }
  if (refused_count_ > 0) return;
  EmptyGivenUpSectors();
  WriteCatalogueEntries(image);
  CheckSectorWrites();
  if (refused_count_ > 0) {
    write_count_ = 0;
    return;
  }
  for (int32_t s = 0; s < 2; ++s) {
    if (!patched_[s]) continue;
    std::memcpy(new_catalogue_ + s * kFileSectorSize,
                catalogue_patch_ + s * kFileSectorSize, kFileSectorSize);
  }
  std::sort(writes_, writes_ + write_count_,
            [](const PlannedWrite& a, const PlannedWrite& b) {
              return a.file != b.file ? a.file < b.file : a.offset < b.offset;
            });
  for (int32_t i = 1; i < write_count_; ++i) {
    if (writes_[i].file == writes_[i - 1].file &&
        writes_[i].offset < writes_[i - 1].offset + writes_[i - 1].size) {
      unsafe_ = true;
    }
  }
  RefuseWritesIntoRuns();
}

void EditPlan::RefuseWritesIntoRuns() {
  // The entries whose new bytes are checked as what the run puts; every
  // other entry in use must read as before.
  bool put[kCatalogueEntryCount] = {};
  for (int32_t e = 0; e < edit_count_; ++e) {
    const PlannedEdit& edit = edits_[e];
    if (edit.action == EditAction::kPut || edit.action == EditAction::kAdd) {
      put[edit.index] = true;
    }
  }
  for (int32_t w = 0; w < write_count_; ++w) {
    const PlannedWrite& write = writes_[w];
    const SectorPlace place = {write.file, write.offset, write.size};
    covered_.ForEachOverlap(
        place, [&](const SectorPlace& sector, int32_t owner) {
          if (write.source == WriteSource::kSectorData || owner < 0 ||
              put[owner] || entries_[owner].deleted ||
              sector.offset >= write.offset + write.size ||
              sector.offset + kFileSectorSize <= write.offset) {
            return;
          }
          // Sectors of other runs are never written for an entry: only a
          // catalogue entry can lie in a run, where the run holds the
          // catalogue's sectors.
          if (write.source != WriteSource::kCatalogueEntry) {
            unsafe_ = true;
            return;
          }
          for (int32_t e = 0; e < edit_count_; ++e) {
            PlannedEdit& edit = edits_[e];
            if (edit.index != write.piece || edit.refusal != Refusal::kNone) {
              continue;
            }
            edit.refusal = Refusal::kCatalogueInRun;
            edit.other = owner;
            ++refused_count_;
          }
        });
  }
  if (refused_count_ > 0) write_count_ = 0;
}

bool ParseSectorEdit(const char* text, SectorEdit* edit) {
  *edit = SectorEdit();
  edit->argument = text;
  const char* at = text;
  if (!ReadNumber(at, ":", kMaxDisks - 1, &edit->disk, &at) || *at != ':' ||
      !ReadNumber(at + 1, ":", kTrackCount - 1, &edit->track, &at) ||
      *at != ':') {
    return false;
  }
  ++at;
  edit->sector = -1;
  edit->index = -1;
  const bool by_index = *at == '@';
  if (!ReadNumber(at + (by_index ? 1 : 0), "=",
                  by_index ? kMaxTrackRecords - 1 : 255,
                  by_index ? &edit->index : &edit->sector, &at) ||
      *at != '=' || at[1] == '\0') {
    return false;
  }
  edit->file = at + 1;
  edit->path = edit->file;
  return true;
}

void EditPlan::CheckSectorEdits(D88Image* image, const EditRequest& request) {
  for (int32_t i = 0; i < request.sector_edit_count; ++i) {
    CheckSectorEdit(image, request.sector_edits[i], request.pad);
  }
}

void EditPlan::CheckSectorEdit(D88Image* image, const SectorEdit& asked,
                               bool pad) {
  PlannedEdit* edit = NewEdit(EditAction::kSector, -1, asked.argument);
  edit->sector = &asked;
  edit->record = -1;
  // The record: by its index, or the one record of the track with that R.
  TrackRecordPlace found;
  int32_t matches = 0;
  if (asked.disk < image->GetDiskCount() && image->SelectDisk(asked.disk)) {
    if (asked.index >= 0) {
      if (image->GetTrackRecords(asked.track, asked.index, &found, 1) == 1) {
        edit->record = asked.index;
        matches = 1;
      }
    } else {
      image->WalkTrackRecords(
          asked.track, [&](int32_t index, const TrackRecordPlace& record) {
            if (record.header.r == asked.sector && matches++ == 0) {
              found = record;
              edit->record = index;
            }
            return true;
          });
    }
  }
  if (matches != 1) {
    edit->refusal =
        matches == 0 ? Refusal::kSectorNotFound : Refusal::kSectorAmbiguous;
    edit->other = matches;
    return;
  }
  edit->place = {image->GetDiskFile(), found.data_offset, found.header.length};
  edit->padded = found.header.length;
  if (asked.path == nullptr) {
    edit->refusal = Refusal::kCannotRead;
    edit->reason = asked.reason;
    return;
  }
  int32_t got = 0;
  port::FileInfo info;
  edit->reason =
      ReadHostFile(asked.path, file_buffer_, edit->padded + 1, &got, &info);
  if (!edit->reason.ok()) {
    edit->refusal = RefusalOfRead(edit->reason);
    return;
  }
  edit->file_size = info.size >= 0 ? info.size : got;
  if (edit->file_size > edit->padded) {
    edit->refusal = Refusal::kSectorTooLong;
    return;
  }
  if (edit->file_size < edit->padded && !pad) {
    edit->refusal = Refusal::kSectorShort;
    return;
  }
  TakeDigest(edit);
  // Catalogue sectors change the catalogue the run leaves: its first 1,024
  // bytes of data in each.
  if (asked.disk != 0) return;
  SectorPlace sectors[2];
  bool located[2];
  LocateCatalogueSectors(image, sectors, located);
  for (int32_t s = 0; s < 2; ++s) {
    if (located[s] && sectors[s].file == edit->place.file &&
        sectors[s].offset == edit->place.offset) {
      std::memset(catalogue_patch_ + s * kFileSectorSize, 0, kFileSectorSize);
      std::memcpy(catalogue_patch_ + s * kFileSectorSize, file_buffer_,
                  static_cast<size_t>(edit->padded < kFileSectorSize
                                          ? edit->padded
                                          : kFileSectorSize));
      patched_[s] = true;
    }
  }
}

void EditPlan::CheckSectorWrites() {
  for (int32_t w = 0; w < write_count_; ++w) {
    const PlannedWrite& write = writes_[w];
    if (write.source != WriteSource::kSectorData) continue;
    PlannedEdit& edit = edits_[write.edit];
    for (int32_t o = 0; o < write_count_; ++o) {
      const PlannedWrite& other = writes_[o];
      if (o == w || other.file != write.file ||
          other.offset >= write.offset + write.size ||
          write.offset >= other.offset + other.size) {
        continue;
      }
      edit.refusal = Refusal::kSectorConflict;
      ++refused_count_;
      break;
    }
    if (edit.refusal != Refusal::kNone) continue;
    // The runs it reaches into read otherwise, on purpose.
    const SectorPlace place = {write.file, write.offset, write.size};
    covered_.ForEachOverlap(
        place, [&](const SectorPlace& sector, int32_t owner) {
          if (sector.offset >= write.offset + write.size ||
              sector.offset + kFileSectorSize <= write.offset) {
            return;
          }
          if (edit.other == PlaceSet::kNone) edit.other = owner;
          if (owner >= 0) sector_edited_[owner] = true;
        });
  }
}

}  // namespace d88
