// SPDX-License-Identifier: MIT

#include "tool/put.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/check.h"
#include "port/file.h"
#include "tool/catalogue.h"
#include "tool/program.h"
#include "tool/put_plan.h"

namespace d88 {

namespace {

// Both readers, of the images and of their copies, share one cache: what it
// keeps is keyed by the open file it came from.
ReaderCache cache;
// image reads the originals and copy_reader reads the copies. Because the cache is keyed by the
// open file, the two readers never mix their data.
D88Image image(&cache);
D88Image copy_reader(&cache);
PutPlan plan;

uint8_t catalogue[kCatalogueSize];
uint8_t copied_catalogue[kCatalogueSize];
// One byte larger than any allowed file. A host file that has grown past the limit then reads more
// bytes than planned, instead of being cut off at exactly the limit.
uint8_t file_data[kMaxPutFileSize + 1];
uint8_t old_run[kMaxPutFileSize];
uint8_t new_run[kMaxPutFileSize];
// Each chunk is 262144 bytes. Both the copy pass and the compare pass work one chunk at a time.
constexpr int32_t kChunk = 1 << 18;
uint8_t chunk[kChunk];
uint8_t copied_chunk[kChunk];
// The source bytes for a planned write that belongs to no entry.
const uint8_t kZeros[kFileSectorSize] = {};

// What the put knows of each image file.
struct ImageFile {
  const char* path;  // as given
  char resolved[port::kMaxPath];
  // RemoveCopies, ReplaceImages and Commit all decide whether a copy exists by testing
  // temporary[0].
  char temporary[port::kMaxPath];  // the copy; empty when there is none
  port::FileInfo info;
};
ImageFile files[kMaxDisks];
int32_t file_count = 0;

// A walk or a disk header in the layout map.
struct Span {
  int64_t start;
  // Span limits differ: for a header, limit is where the header ends; for a walk, it is where the
  // walk's disk ends.
  int64_t limit;  // for a walk: where its disk ends
  int32_t file;
  int32_t disk;
  int32_t track;  // -1 for a disk header
};
// Room for one header span plus kTrackCount walk spans for every disk.
Span spans[kMaxDisks * (kTrackCount + 1)];

// Disk 0 is named "A", disk 1 is named "B", and any other disk is named by its number, e.g. 5
// gives "5".
const char* DiskName(int32_t disk, char* text, size_t size) {
  if (disk == 0 || disk == 1) {
    std::snprintf(text, size, "%s", disk == 0 ? "A" : "B");
  } else {
    std::snprintf(text, size, "%d", disk);
  }
  return text;
}

bool IsAllZero(const uint8_t* bytes, int32_t size) {
  for (int32_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Removes every temporary copy made so far.
void RemoveCopies() {
  // The interrupt registration is cleared along with the file, so a later interruption removes
  // nothing.
  for (int32_t i = 0; i < file_count; ++i) {
    if (files[i].temporary[0] == '\0') continue;
    port::RemoveFile(files[i].temporary);
    port::RemoveOnInterrupt(i, nullptr);
    files[i].temporary[0] = '\0';
  }
}

// Reads the host file of a planned entry again: false, with a message, when
// it no longer holds as many bytes as planned.
bool ReadEntryFile(const PutEntry& entry, const Messages& messages) {
  int32_t got = 0;
  const port::Status status =
      ReadHostFile(entry.host_name, file_data, sizeof file_data, &got);
  // A failed read or any change in size since planning stops the put.
  if (!status.ok() || got != entry.file_size) {
    messages.Say(MessageId::kPutChangedMeanwhile,
                 {MessageArg::User(entry.host_name)});
    return false;
  }
  // Zero-fills the tail of the last sector. For example, with 2 sectors of 256 bytes, a 300-byte
  // file gets 212 zero bytes.
  std::memset(file_data + got, 0,
              static_cast<size_t>(entry.sectors * kFileSectorSize - got));
  return true;
}

// Copies image file `index` beside it and makes the planned writes into the
// copy. Returns 0, or the exit status after a message.
int WriteCopy(int32_t index, const Messages& messages) {
  ImageFile& file = files[index];
  port::File copy;
  port::Status status;
  // The counter is static, so each attempt and each image file in this process tries a new name.
  static uint32_t sequence = 0;
  // Created and named for removal with no interruption between the two.
  port::HoldInterruptions(true);
  // Up to 100 names are tried. Only an existing name leads to another try; any other failure stops
  // at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A name that does not fit in temporary is refused rather than cut short.
    if (std::snprintf(file.temporary, sizeof file.temporary,
                      "%s.d88put-%lu-%lu.tmp", file.resolved,
                      static_cast<unsigned long>(port::ProcessNumber()),
                      static_cast<unsigned long>(sequence++)) >=
        static_cast<int>(sizeof file.temporary)) {
      status = port::Status::Own(port::Operation::kCreate,
                                 port::OwnReason::kNoTemporaryName);
      break;
    }
    status = copy.CreateNew(file.temporary);
    if (!port::IsAlreadyExists(status)) break;
  }
  // If the name cannot be registered for removal, the new file is closed and deleted at once.
  if (status.ok() && !port::RemoveOnInterrupt(index, file.temporary)) {
    status = port::Status::Own(port::Operation::kCreate,
                               port::OwnReason::kNoTemporaryName);
    copy.Close();
    port::RemoveFile(file.temporary);
  }
  port::HoldInterruptions(false);
  if (!status.ok()) {
    // Cleared so that RemoveCopies does not try to delete a file this run never made.
    file.temporary[0] = '\0';
    messages.Say(MessageId::kPutCannotCopy,
                 {MessageArg::User(file.path), MessageArg::Failure(status)});
    return 1;
  }
  // The copy takes the permissions recorded from the original.
  status = copy.SetPermissionsOf(file.info);
  port::File original;
  port::FileKind kind = port::FileKind::kPositional;
  if (status.ok()) status = original.OpenForReading(file.resolved, &kind);
  // The planned writes go into each chunk of the copy as it passes, so
  // that every byte is written once. Zeros are not written: a sparse image
  // stays sparse, and reads the same.
  int32_t first = 0;    // the first write that may reach this chunk
  // Keeps the host file of one entry in file_data. Another read happens only when a write of a
  // different entry comes up.
  int32_t loaded = -1;  // the entry whose file is in file_data
  int64_t size = 0;
  while (status.ok()) {
    int32_t got = 0;
    status = original.ReadAt(size, chunk, kChunk, &got);
    if (!status.ok() || got == 0) break;
    const int64_t end = size + got;
    // This skip and the break below rely on the plan's writes being ordered by file, then by
    // offset. Writes of earlier files, and writes that end at or before this chunk's start, are
    // passed over for good.
    while (first < plan.write_count() &&
           (plan.write(first).file < index ||
            (plan.write(first).file == index &&
             plan.write(first).offset + plan.write(first).size <= size))) {
      ++first;
    }
    for (int32_t w = first; w < plan.write_count(); ++w) {
      const PlannedWrite& write = plan.write(w);
      if (write.file != index || write.offset >= end) break;
      const uint8_t* bytes = kZeros;
      // A write with an entry but no piece stores that entry's new catalogue bytes. A write with a
      // piece stores that sector of the entry's host file. A write with no entry stores zeros.
      if (write.entry >= 0 && write.piece < 0) {
        bytes = plan.entry(write.entry).new_bytes;
      } else if (write.entry >= 0) {
        if (loaded != write.entry &&
            !ReadEntryFile(plan.entry(write.entry), messages)) {
          // Commit removes every copy whenever this returns nonzero.
          return 2;
        }
        loaded = write.entry;
        bytes = file_data + write.piece * kFileSectorSize;
      }
      // A write may begin in the chunk before or end in the next one.
      const int64_t from = write.offset > size ? write.offset : size;
      const int64_t to =
          write.offset + write.size < end ? write.offset + write.size : end;
      std::memcpy(chunk + (from - size), bytes + (from - write.offset),
                  static_cast<size_t>(to - from));
    }
    // An all-zero chunk is not written; SetSize below still gives the copy its full length.
    if (!IsAllZero(chunk, got)) status = copy.WriteAllAt(size, chunk, got);
    size = end;
  }
  // Makes the copy's length equal the original's, even when the last chunks were skipped.
  if (status.ok()) status = copy.SetSize(size);
  original.Close();
  if (status.ok()) status = copy.Sync();
  // The close result counts only when no earlier step failed, so the first failure is the one
  // reported.
  const port::Status closed = copy.Close();
  if (status.ok()) status = closed;
  if (!status.ok()) {
    messages.Say(MessageId::kPutCannotCopy,
                 {MessageArg::User(file.path), MessageArg::Failure(status)});
    return 1;
  }
  return 0;
}

// Compares image file `index` with its copy: every byte that differs must
// lie inside a planned write. Returns false, with a message, when not.
bool CheckCopyBytes(int32_t index, const Messages& messages) {
  const ImageFile& file = files[index];
  port::File original;
  port::File copy;
  port::FileKind kind = port::FileKind::kPositional;
  port::Status status = original.OpenForReading(file.resolved, &kind);
  if (status.ok()) status = copy.OpenForReading(file.temporary, &kind);
  // The first planned write of this file that may reach the chunk.
  int32_t w = 0;
  while (w < plan.write_count() && plan.write(w).file < index) ++w;
  for (int64_t at = 0; status.ok();) {
    int32_t got = 0;
    int32_t copied = 0;
    status = original.ReadAt(at, chunk, kChunk, &got);
    if (status.ok()) status = copy.ReadAt(at, copied_chunk, kChunk, &copied);
    if (!status.ok()) break;
    // The two files read different amounts at the same offset, so their sizes differ.
    if (got != copied) {
      messages.Say(
          MessageId::kPutCheckFailed,
          {MessageArg::User(file.path), MessageArg::Text("its size changed")});
      return false;
    }
    // Both files ended together and every chunk matched.
    if (got == 0) return true;
    // Between the planned writes that reach into the chunk, the bytes must
    // be the same.
    int64_t same_from = at;
    const int64_t end = at + got;
    // For each write reaching into this chunk, the gap before it is compared, then same_from moves
    // past the write's end. After the last such write, the rest of the chunk is compared.
    for (;; ++w) {
      const bool in_chunk = w < plan.write_count() &&
                            plan.write(w).file == index &&
                            plan.write(w).offset < end;
      // If the write starts after same_from, the gap ends at the write's start. If the write
      // overlaps, the gap is empty. With no further write in the chunk, the gap runs to the
      // chunk's end.
      const int64_t same_to = in_chunk && plan.write(w).offset > same_from
                                  ? plan.write(w).offset
                                  : (in_chunk ? same_from : end);
      if (same_to > same_from &&
          std::memcmp(chunk + (same_from - at), copied_chunk + (same_from - at),
                      static_cast<size_t>(same_to - same_from)) != 0) {
        messages.Say(
            MessageId::kPutCheckFailed,
            {MessageArg::User(file.path),
             MessageArg::Text("a byte outside the planned sectors changed")});
        return false;
      }
      if (!in_chunk) break;
      const int64_t write_end = plan.write(w).offset + plan.write(w).size;
      if (write_end > same_from) same_from = write_end;
      // The loop breaks without advancing w, so a write that runs past this chunk is seen again at
      // the start of the next one.
      if (write_end > end) break;  // goes on in the next chunk
    }
    at += got;
  }
  // Reached only when a read or open failed.
  messages.Say(MessageId::kPutCannotCopy,
               {MessageArg::User(file.path), MessageArg::Failure(status)});
  return false;
}

// Reads the copies back with a fresh reader: the catalogue as planned,
// every changed entry as its padded file, every other entry as before.
bool CheckCopiesReadBack(const Messages& messages) {
  for (int32_t i = 0; i < file_count; ++i) {
    // A file with no copy is read as it is, so the fresh reader sees the full image as it will be
    // after replacing.
    const char* path =
        files[i].temporary[0] != '\0' ? files[i].temporary : files[i].resolved;
    const bool opened =
        i == 0 ? copy_reader.Open(path) : copy_reader.AddFile(path);
    if (!opened) {
      messages.Say(MessageId::kPutCannotCopy,
                   {MessageArg::User(files[i].path),
                    MessageArg::Failure(copy_reader.GetFailure())});
      return false;
    }
  }
  const char* what = nullptr;
  if (copy_reader.GetDiskCount() != image.GetDiskCount()) {
    what = "the disks changed";
  } else if (ReadCatalogue(&copy_reader, copied_catalogue).end !=
                 RunEnd::kComplete ||
             std::memcmp(copied_catalogue, plan.new_catalogue(),
                         kCatalogueSize) != 0) {
    what = "the catalogue differs";
  }
  int32_t next = 0;  // the next planned entry
  // Re-plans every entry of the new catalogue on the copies. The plan's entries must be ordered by
  // catalogue index for next to follow them.
  for (int32_t i = 0; what == nullptr && i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(plan.new_catalogue(), i), &entry);
    const ExtractionPlan now = PlanEntry(&copy_reader, entry, new_run);
    while (next < plan.entry_count() && plan.entry(next).index < i) ++next;
    if (next < plan.entry_count() && plan.entry(next).index == i) {
      const PutEntry& put = plan.entry(next);
      // Reads the host file again, which also catches a change made since the copy was written.
      if (!ReadEntryFile(put, messages)) return false;
      if (now.run.end != RunEnd::kComplete ||
          std::memcmp(new_run, file_data, static_cast<size_t>(entry.length)) !=
              0) {
        what = "a file put does not read back";
      }
      continue;
    }
    // An entry the put did not plan must give the same action, end, byte count and bytes on the
    // original image as on the copies.
    const ExtractionPlan before = PlanEntry(&image, entry, old_run);
    if (before.action != now.action || before.run.end != now.run.end ||
        before.run.bytes_read != now.run.bytes_read ||
        std::memcmp(old_run, new_run, static_cast<size_t>(entry.length)) != 0) {
      what = "another entry reads differently";
    }
  }
  // Releases the copies, so that they can be renamed.
  copy_reader.Open(nullptr);
  if (what == nullptr) return true;
  messages.Say(MessageId::kPutCheckFailed,
               {MessageArg::User(files[0].path), MessageArg::User(what)});
  return false;
}

// Renames every copy over its image, the file holding the catalogue (file 0,
// which holds Disk A) last, with interruptions held off.
int ReplaceImages(const Messages& messages) {
  int32_t replaced = -1;
  int status = 0;
  port::HoldInterruptions(true);
  for (int32_t n = 0; n < file_count && status == 0; ++n) {
    // For example, with 3 files the order is 1, 2, 0; with 1 file it is only 0.
    const int32_t i = (n + 1) % file_count;  // 1, 2, ..., then 0
    ImageFile& file = files[i];
    if (file.temporary[0] == '\0') continue;
    const port::Status renamed =
        port::RenameReplacing(file.temporary, file.resolved);
    if (!renamed.ok()) {
      messages.Say(MessageId::kPutCannotReplace,
                   {MessageArg::User(file.path), MessageArg::Reason(renamed)});
      // Names the last image already replaced and the one that failed. Setting status then ends
      // the loop.
      if (replaced >= 0) {
        messages.Say(MessageId::kPutPartlyReplaced,
                     {MessageArg::User(files[replaced].path),
                      MessageArg::User(file.path)});
      }
      status = 1;
      continue;
    }
    // Now the image itself: an interruption must leave it be.
    port::RemoveOnInterrupt(i, nullptr);
    file.temporary[0] = '\0';
    replaced = i;
  }
  // Removes whatever copies were not renamed; after full success there are none left.
  RemoveCopies();
  port::HoldInterruptions(false);
  for (int32_t i = 0; i < file_count; ++i) {
    // Syncs the folder of every image file after the renames.
    port::SyncFolderOf(files[i].resolved);
  }
  return status;
}

// One line per entry put: its listing line as d88extract now writes it,
// then what happened, e.g.
// "DATA1      DISK:01 TRK:10 SEC:03 SIZE:2800 moved from DISK:00 TRK:05
// SEC:01".
void WritePlanLines(TextOut* out) {
  for (int32_t e = 0; e < plan.entry_count(); ++e) {
    const PutEntry& put = plan.entry(e);
    CatalogueEntry entry;
    DecodeCatalogueEntry(put.new_bytes, &entry);
    out->PaddedName(entry.name, kCatalogueNameSize,
                    TextOut::Controls::kShownOnTerminal);
    // Disk, track, sector and length are printed as two-digit hex.
    out->Format("  DISK:%02x TRK:%02x SEC:%02x SIZE:%02x ",
                static_cast<unsigned>(entry.disk),
                static_cast<unsigned>(entry.track),
                static_cast<unsigned>(entry.sector),
                static_cast<unsigned>(entry.length));
    switch (put.action) {
      case PutAction::kNone:
      case PutAction::kInPlace:
        out->Ascii("in place\n");
        break;
      case PutAction::kExtended:
        out->Ascii("extended\n");
        break;
      case PutAction::kMoved:
        // Bytes 15, 12 and 13 of the old entry are printed as the disk, track and sector it was
        // moved from.
        out->Format("moved from DISK:%02x TRK:%02x SEC:%02x\n",
                    static_cast<unsigned>(put.old_bytes[15]),
                    static_cast<unsigned>(put.old_bytes[12]),
                    static_cast<unsigned>(put.old_bytes[13]));
        break;
      case PutAction::kAdded:
        out->Ascii("added\n");
        break;
    }
  }
}

// Checks the image files before anything is read: each a regular file this
// user may write, none given twice. Returns 0 or the exit status.
int CheckImageFiles(const PutOptions& options, const Messages& messages) {
  // Files past the 64th can hold no disk that the reader finds.
  file_count =
      options.image_count < kMaxDisks ? options.image_count : kMaxDisks;
  for (int32_t i = 0; i < file_count; ++i) {
    ImageFile& file = files[i];
    file.path = options.images[i];
    file.temporary[0] = '\0';
    // "-" names a stream, which cannot be copied and replaced as a file.
    if (std::strcmp(file.path, "-") == 0) {
      messages.Say(MessageId::kPutNotAFile, {MessageArg::User(file.path)});
      return 1;
    }
    port::Status status = port::GetFileInfo(file.path, &file.info);
    if (!status.ok()) {
      messages.Say(MessageId::kPutCannotOpen,
                   {MessageArg::User(file.path), MessageArg::Reason(status)});
      return 1;
    }
    if (!file.info.regular) {
      messages.Say(MessageId::kPutNotAFile, {MessageArg::User(file.path)});
      return 1;
    }
    status = port::CheckWritable(file.path);
    // A read-only file gets a message of its own; any other failure goes on to the general message
    // below.
    if (status.Is(port::Status::Source::kOwn,
                  static_cast<uint32_t>(port::OwnReason::kReadOnly))) {
      messages.Say(MessageId::kPutReadOnly, {MessageArg::User(file.path)});
      return 1;
    }
    if (status.ok()) {
      status =
          port::ResolvePath(file.path, file.resolved, sizeof file.resolved);
    }
    if (!status.ok()) {
      messages.Say(MessageId::kPutCannotWriteBack,
                   {MessageArg::User(file.path), MessageArg::Reason(status)});
      return 1;
    }
    // Compares file identities, so the same file given under two paths is caught.
    for (int32_t j = 0; j < i; ++j) {
      if (files[j].info.identity == file.info.identity) {
        messages.Say(
            MessageId::kPutSameImage,
            {MessageArg::User(file.path), MessageArg::User(files[j].path)});
        return 1;
      }
    }
  }
  return 0;
}

// Reads the catalogue and checks the disks the put may write. Returns 0 or
// the exit status.
int CheckImage(const PutOptions& options, const Messages& messages) {
  // The put requires both Disk A and Disk B.
  if (image.GetDiskCount() < 2) {
    messages.Say(MessageId::kPutTwoDisks);
    return 1;
  }
  if (ReadCatalogue(&image, catalogue).end != RunEnd::kComplete) {
    messages.Say(MessageId::kPutNoCatalogue, {MessageArg::User(files[0].path)});
    return 1;
  }
  // Disks A and B, and every disk an entry reads.
  bool disks[kMaxDisks] = {true, true};
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue, i), &entry);
    // Only entries that have a length and name an existing disk add that disk.
    if (entry.length > 0 && entry.disk < image.GetDiskCount()) {
      disks[entry.disk] = true;
    }
  }
  const LayoutProblem problem = CheckLayout(&image, disks);
  char disk[16];
  char other[16];
  // problem.file is -1 when nothing was found, so that case falls back to the first image's path.
  const char* path = problem.file >= 0 && problem.file < file_count
                         ? files[problem.file].path
                         : files[0].path;
  const auto d = MessageArg::User(DiskName(problem.disk, disk, sizeof disk));
  const auto t = MessageArg::Number(problem.track);
  switch (problem.fault) {
    case LayoutFault::kNone:
      break;
    case LayoutFault::kSharedRecords:
      messages.Say(
          MessageId::kPutSharedRecords,
          {MessageArg::User(path), d, t,
           MessageArg::User(DiskName(problem.other_disk, other, sizeof other)),
           MessageArg::Number(problem.other_track)});
      return 1;
    case LayoutFault::kPastDisk:
      messages.Say(MessageId::kPutPastDisk, {MessageArg::User(path), d, t});
      return 1;
    case LayoutFault::kPastFile:
      messages.Say(MessageId::kPutPastFile, {MessageArg::User(path), d, t});
      return 1;
    case LayoutFault::kIntoHeader:
      messages.Say(MessageId::kPutIntoHeader, {MessageArg::User(path), d, t});
      return 1;
    case LayoutFault::kReadError:
      messages.Say(
          MessageId::kPutCannotRead,
          {MessageArg::User(path), MessageArg::Reason(image.GetFailure())});
      return 1;
  }
  // With --ignore-write-protect, the layout is still checked but write protection is not.
  if (options.ignore_write_protect) return 0;
  for (int32_t i = 0; i < kMaxDisks; ++i) {
    // Disks that cannot be selected are passed over.
    if (disks[i] && image.SelectDisk(i) && image.IsWriteProtected()) {
      messages.Say(MessageId::kPutWriteProtected,
                   {MessageArg::User(files[image.GetDiskFile()].path),
                    MessageArg::User(DiskName(i, disk, sizeof disk))});
      return 1;
    }
  }
  return 0;
}

void SayRefusal(const PutEntry& entry, const Messages& messages) {
  const MessageArg file = MessageArg::User(entry.host_name);
  switch (entry.refusal) {
    case PutRefusal::kNone:
      return;
    case PutRefusal::kCannotRead:
      messages.Say(MessageId::kPutCannotRead,
                   {file, MessageArg::Reason(entry.reason)});
      return;
    case PutRefusal::kNotRegular:
      messages.Say(MessageId::kPutNotRegular, {file});
      return;
    case PutRefusal::kEmpty:
      messages.Say(MessageId::kPutEmpty, {file});
      return;
    case PutRefusal::kTooLarge:
      messages.Say(MessageId::kPutTooLarge,
                   {file, MessageArg::Number(entry.file_size),
                    MessageArg::Number(kMaxPutFileSize)});
      return;
    case PutRefusal::kIsImage:
      messages.Say(MessageId::kPutIsImage, {file});
      return;
    case PutRefusal::kNoRoom:
      messages.Say(
          MessageId::kPutNoRoom,
          {file, MessageArg::Number(entry.file_size),
           MessageArg::Number(int64_t{entry.longest_run} * kFileSectorSize)});
      return;
    case PutRefusal::kNameNotCp932:
      messages.Say(MessageId::kAddNotCp932, {file});
      return;
    case PutRefusal::kNameTooLong:
      messages.Say(MessageId::kAddTooLong, {file});
      return;
    case PutRefusal::kNameSpace:
      messages.Say(MessageId::kAddSpace, {file});
      return;
    case PutRefusal::kNameControl:
      messages.Say(MessageId::kAddControl, {file});
      return;
    case PutRefusal::kNameChanges:
      messages.Say(MessageId::kAddChanges, {file});
      return;
    case PutRefusal::kNameTaken:
      messages.Say(MessageId::kAddTaken, {file});
      return;
    case PutRefusal::kNoFreeEntry:
      messages.Say(MessageId::kAddNoEntry, {file});
      return;
  }
}

// Writes a copy of each file that has planned writes, checks every copy byte for byte and then by
// reading it back, and only then replaces the images. Any failure before replacing removes all
// copies and leaves the images as they were.
int Commit(const Messages& messages) {
  for (int32_t i = 0; i < file_count; ++i) {
    // A file with no planned writes gets no copy, and its temporary name stays empty.
    if (!plan.Writes(i)) continue;
    const int status = WriteCopy(i, messages);
    if (status != 0) {
      RemoveCopies();
      return status;
    }
  }
  bool checked = true;
  for (int32_t i = 0; checked && i < file_count; ++i) {
    if (files[i].temporary[0] != '\0') checked = CheckCopyBytes(i, messages);
  }
  if (checked) checked = CheckCopiesReadBack(messages);
  // Windows replaces no file that is still open.
  image.Open(nullptr);
  if (!checked) {
    RemoveCopies();
    return 2;
  }
  return ReplaceImages(messages);
}

}  // namespace

LayoutProblem CheckLayout(D88Image* image, const bool* disks) {
  // All places start at -1, and stay -1 when no fault is found.
  LayoutProblem problem = {LayoutFault::kNone, -1, -1, -1, -1, -1};
  int32_t count = 0;
  for (int32_t d = 0; d < image->GetDiskCount(); ++d) {
    if (!image->SelectDisk(d)) continue;
    const int32_t file = image->GetDiskFile();
    const int64_t offset = image->GetDiskOffset();
    // Every disk contributes its header span, even when the put will not write to it.
    spans[count++] = {offset, offset + kDiskHeaderSize, file, d, -1};
    // Walks are measured only for the disks in disks.
    if (!disks[d]) continue;
    for (int32_t t = 0; t < kTrackCount; ++t) {
      const int64_t start = image->GetTrackStart(t);
      if (start >= 0) {
        spans[count++] = {start, offset + image->GetDiskSize(), file, d, t};
      }
    }
  }
  // By place; a walk that two track entries (or disks) start at is one
  // walk, which must stay inside every disk it belongs to.
  std::sort(spans, spans + count, [](const Span& a, const Span& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.start != b.start) return a.start < b.start;
    // At the same offset, a header sorts before a walk, so a walk starting there is found inside
    // that header.
    return (a.track < 0) > (b.track < 0);  // headers first
  });
  int64_t headers_end = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Span& span = spans[i];
    // headers_end covers only the current file and restarts at each new file.
    if (i == 0 || spans[i - 1].file != span.file) headers_end = 0;
    if (span.track < 0) {
      headers_end = std::max(headers_end, span.limit);
      continue;
    }
    problem.file = span.file;
    problem.disk = span.disk;
    problem.track = span.track;
    if (span.start < headers_end) {
      problem.fault = LayoutFault::kIntoHeader;
      return problem;
    }
    int64_t disk_end = span.limit;
    int32_t next = i + 1;
    // Walks of several tracks or disks that share a start are measured once, bounded by the
    // smallest end of any disk they belong to.
    while (next < count && spans[next].file == span.file &&
           spans[next].start == span.start && spans[next].track >= 0) {
      disk_end = std::min(disk_end, spans[next].limit);
      ++next;
    }
    const bool next_in_file = next < count && spans[next].file == span.file;
    // A walk must also stop before the next span in the same file begins.
    const int64_t limit =
        next_in_file ? std::min(disk_end, spans[next].start) : disk_end;
    image->SelectDisk(span.disk);
    WalkExtent extent;
    image->MeasureWalk(span.track, limit, &extent);
    if (extent.past_limit) {
      // Past the limit, a walk is classed by what it ran into: beyond its disk's end, into a
      // header, or into another disk's track records.
      if (extent.end > disk_end) {
        problem.fault = LayoutFault::kPastDisk;
      } else if (spans[next].track < 0) {
        problem.fault = LayoutFault::kIntoHeader;
      } else {
        problem.fault = LayoutFault::kSharedRecords;
        problem.other_disk = spans[next].disk;
        problem.other_track = spans[next].track;
      }
      return problem;
    }
    if (extent.ends == LookupEnd::kCutShort) {
      problem.fault = LayoutFault::kPastFile;
      return problem;
    }
    if (extent.ends == LookupEnd::kReadError) {
      problem.fault = LayoutFault::kReadError;
      return problem;
    }
    // Skips the walks merged with this one.
    i = next - 1;
  }
  problem.fault = LayoutFault::kNone;
  return problem;
}

int RunPut(const PutOptions& options, TextOut* out, const Messages& messages) {
  // Checks the files, opens the image, checks its layout, enters the folder, and only then makes
  // the plan.
  int status = CheckImageFiles(options, messages);
  if (status != 0) return status;
  for (int32_t i = 0; i < file_count; ++i) {
    if (i == 0 ? image.Open(files[i].resolved)
               : image.AddFile(files[i].resolved)) {
      continue;
    }
    messages.Say(MessageId::kPutCannotOpen,
                 {MessageArg::User(files[i].path),
                  MessageArg::Reason(image.GetFailure())});
    image.Open(nullptr);
    return 1;
  }
  status = CheckImage(options, messages);
  if (status == 0 && options.folder != nullptr) {
    const port::Status entered = port::ChangeFolder(options.folder);
    if (!entered.ok()) {
      messages.Say(
          MessageId::kPutCannotEnter,
          {MessageArg::User(options.folder), MessageArg::Reason(entered)});
      status = 1;
    }
  }
  if (status != 0) {
    image.Open(nullptr);
    return status;
  }
  port::FileIdentity identities[kMaxDisks];
  for (int32_t i = 0; i < file_count; ++i)
    identities[i] = files[i].info.identity;
  plan.Make(&image, catalogue,
            {options.added, options.added_count, identities, file_count,
             options.selection});
  // Any refusal means nothing is written: every refusal is said, then a summary, and the exit
  // status is 2.
  if (plan.refused_count() > 0) {
    for (int32_t e = 0; e < plan.entry_count(); ++e) {
      SayRefusal(plan.entry(e), messages);
    }
    messages.Say(MessageId::kPutNothingWritten,
                 {MessageArg::Number(plan.refused_count())});
    image.Open(nullptr);
    return 2;
  }
  // With nothing planned, or with --dry-run, the plan lines are written and nothing is touched.
  if (plan.entry_count() == 0 || options.dry_run) {
    image.Open(nullptr);
    WritePlanLines(out);
    return 0;
  }
  status = Commit(messages);
  // The plan lines are written only after every image has been replaced.
  if (status == 0) WritePlanLines(out);
  return status;
}

}  // namespace d88
