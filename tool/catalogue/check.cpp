// SPDX-License-Identifier: MIT

#include "tool/catalogue/check.h"

#include "tool/catalogue/track.h"

namespace d88 {

namespace {

// Zero and negatives are excluded; 512 & 511 is 0, while 384 & 383 is 256.
bool IsPowerOfTwo(int32_t value) {
  return value > 0 && (value & (value - 1)) == 0;
}

// The first disk of each image file after the first, or Disk B where one
// file holds every disk: where Disk A's catalogue lies when the disks were
// given in the wrong order. Calls found(disk, file) for each, in order,
// until it returns true.
template <typename Found>
void ForEachOtherFirstDisk(D88Image* image, Found found) {
  const int32_t count = image->GetDiskCount();
  int32_t last_file = 0;
  bool one_file = true;
  // Disk 0 is never offered, and last_file starting at 0 passes over every disk still in file 0:
  // with disks 0 and 1 in file 0 and disks 2 and 3 in file 1, only found(2, 1) is called.
  for (int32_t disk = 1; disk < count; ++disk) {
    if (!image->SelectDisk(disk)) continue;
    const int32_t file = image->GetDiskFile();
    if (file == last_file) continue;
    one_file = false;
    last_file = file;
    if (found(disk, file)) return;
  }
  // When no disk lay in another file, Disk B of file 0 is tried once, and what found returns no
  // longer matters.
  if (one_file) found(1, 0);
}

}  // namespace

// One entry in use that fails a bound makes the whole catalogue neither; a size byte of 0 gives
// length 0, below kFileSectorSize, and so fails. Unused entries are not judged.
CatalogueLook JudgeCatalogue(const uint8_t* catalogue, const RunOutcome& read,
                             int32_t disk_count) {
  bool in_use = false;
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    const uint8_t* bytes = CatalogueEntryBytes(catalogue, i);
    if (!IsEntryInUse(bytes)) continue;
    in_use = true;
    CatalogueEntry entry;
    DecodeCatalogueEntry(bytes, &entry);
    if (entry.disk >= disk_count || entry.track >= kTrackCount ||
        entry.sector < kFirstFileSector || entry.sector > kLastFileSector ||
        entry.length < kFileSectorSize) {
      return CatalogueLook::kNeither;
    }
  }
  if (in_use) return CatalogueLook::kPlausible;
  // All entries unused counts as empty only when the read was complete, since zeros filled in
  // after a failed read were never read.
  return read.end == RunEnd::kComplete ? CatalogueLook::kEmpty
                                       : CatalogueLook::kNeither;
}

bool HasBiosParameterBlock(D88Image* image, int32_t disk) {
  if (!image->SelectDisk(disk)) return false;
  // The first record of track 0 with the ID C 0, H 0, R 1 says its size.
  uint8_t ids[4 * (kMaxListedRecords + 1)];
  // GetTrackSectorIds returns bytes, four per ID (C, H, R, N), so dividing by 4 gives the count.
  const int32_t listed =
      image->GetTrackSectorIds(0, ids, static_cast<int32_t>(sizeof ids)) / 4;
  for (int32_t i = 0; i < listed; ++i) {
    const uint8_t* id = ids + 4 * i;
    // Only the first ID listed as C 0, H 0, R 1 is judged; its N is passed to the read as the
    // size.
    if (id[0] != 0 || id[1] != 0 || id[2] != 1) continue;
    uint8_t boot[32];
    if (image->ReadSector(0, 0, 0, 1, id[3], boot,
                          static_cast<int32_t>(sizeof boot)) <
        static_cast<int32_t>(sizeof boot)) {
      return false;
    }
    // A short jump EB xx 90 or a near jump E9.
    const bool jump = (boot[0] == 0xEB && boot[2] == 0x90) || boot[0] == 0xE9;
    // The BIOS parameter block fields are little-endian: bytes 00 02 give 512, byte 13 is sectors
    // per cluster, bytes 14 and 15 are reserved sectors and byte 16 is the FAT count.
    const int32_t sector_size = boot[11] | boot[12] << 8;
    const int32_t reserved = boot[14] | boot[15] << 8;
    return jump && IsPowerOfTwo(sector_size) && sector_size >= 128 &&
           sector_size <= 4096 && IsPowerOfTwo(boot[13]) && reserved >= 1 &&
           (boot[16] == 1 || boot[16] == 2);
  }
  return false;
}

void CatalogueChecker::Check(D88Image* image, const uint8_t* catalogue,
                             const RunOutcome& read, CatalogueCheck* check) {
  const int32_t disk_count = image->GetDiskCount();
  check->read = read;
  check->look = JudgeCatalogue(catalogue, read, disk_count);
  // The MS-DOS test covers Disk A whatever its catalogue looks like.
  check->ms_dos = HasBiosParameterBlock(image, 0);
  // Both are reset before the early return, so an empty or plausible catalogue always leaves them
  // -1.
  check->other_disk = -1;
  check->other_file = -1;
  if (check->look != CatalogueLook::kNeither) return;
  // The first offered disk whose catalogue is plausible wins; one that is only empty does not
  // count. Each try overwrites other_catalogue_.
  ForEachOtherFirstDisk(image, [&](int32_t disk, int32_t file) {
    const RunOutcome other = ReadCatalogueOf(image, disk, other_catalogue_);
    if (JudgeCatalogue(other_catalogue_, other, disk_count) !=
        CatalogueLook::kPlausible) {
      return false;
    }
    check->other_disk = disk;
    check->other_file = file;
    return true;
  });
}

void SayWrongOrder(const CatalogueCheck& check, const char* const* paths,
                   const Messages& messages) {
  if (!InWrongOrder(check)) return;
  const MessageArg first = MessageArg::User(paths[0]);
  // other_file 0 means one image file holds every disk, so there is no second path to name.
  if (check.other_file > 0) {
    messages.Say(MessageId::kWrongOrderFiles,
                 {first, MessageArg::User(paths[check.other_file])});
  } else {
    messages.Say(MessageId::kWrongOrderOneFile, {first});
  }
}

void CatalogueChecker::Say(D88Image* image, const CatalogueCheck& check,
                           const char* const* paths, const Messages& messages) {
  SayWrongOrder(check, paths, messages);
  if (check.ms_dos) {
    messages.Say(MessageId::kFatDisk, {MessageArg::User(paths[0])});
  }
  const bool whole = check.read.end == RunEnd::kComplete;
  // Nothing more is said when the catalogue read whole and looks empty or plausible, or when the
  // language has no kCatalogueNeeds.
  if ((whole && check.look != CatalogueLook::kNeither) ||
      !messages.Says(MessageId::kCatalogueNeeds)) {
    return;
  }
  // Not plausible is only said of a catalogue that read whole; a short read is explained by the
  // track report that follows.
  if (whole) messages.Say(MessageId::kCatalogueNotPlausible);
  messages.Say(MessageId::kCatalogueNeeds);
  TrackReport& track = track_;
  ReportCatalogueTrack(image, &track);
  if (!track.disk_readable) {
    messages.Say(MessageId::kTrackDiskUnreadable);
  } else if (!track.present) {
    messages.Say(MessageId::kTrackAbsent);
  } else if (track.count == 0) {
    messages.Say(MessageId::kTrackNoRecord);
  } else {
    // The unit word comes in the messages' own language, and ranges_ holds the text until Say uses
    // it.
    DescribeRecordRanges(
        track.records, track.count,
        MessageForm(MessageId::kBytesUnit, messages.language()), ranges_,
        sizeof ranges_);
    messages.Say(
        track.more ? MessageId::kTrackManyRecords : MessageId::kTrackRecords,
        {MessageArg::Number(track.count), MessageArg::Cp932(ranges_)});
  }
}

}  // namespace d88
