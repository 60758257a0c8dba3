// SPDX-License-Identifier: MIT

// TemporaryFile, on the host calls of port/file.h.

#include "port/temporary_file.h"

#include <cstdio>
#include <cstring>

#include "port/bytes.h"
#include "port/check.h"
#include "port/file.h"

namespace port {

namespace {

// Which interruption slots a held file names.
bool slot_taken[kInterruptSlots] = {};

// Counts up through the run, so that a name taken by a file of this run is
// never tried twice.
uint32_t sequence = 0;

// Taken from the last slot down, clear of the low slots that callers who
// name their own slot use.
int FreeSlot() {
  for (int slot = kInterruptSlots - 1; slot >= 0; --slot) {
    if (!slot_taken[slot]) return slot;
  }
  return -1;
}

// How many bytes of target name its folder, its last separator included: 0
// for a bare name.
size_t FolderLength(const char* target) {
  size_t length = 0;
  for (size_t i = 0; target[i] != '\0'; ++i) {
    if (IsPathSeparator(target[i])) length = i + 1;
  }
  return length;
}

constexpr int32_t kCopyChunk = 1 << 16;
uint8_t copy_chunk[kCopyChunk];

}  // namespace

Status TemporaryFile::TakeName(const char* target, Take take,
                               const char* existing) {
  D88_CHECK(slot_ < 0);
  const size_t folder = FolderLength(target);
  Status status;
  // Taken and named for removal with no interruption between the two.
  HoldInterruptions(true);
  const int slot = FreeSlot();
  if (slot < 0) {
    status = Status::Own(Operation::kCreate, OwnReason::kTooManyTemporaryFiles);
  } else if (folder >= kMaxPath) {
    status = PathTooLong(Operation::kCreate);
  } else {
    std::memcpy(path_, target, folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int written =
          std::snprintf(path_ + folder, kMaxPath - folder, ".d88-%lu-%lu.tmp",
                        static_cast<unsigned long>(ProcessNumber()),
                        static_cast<unsigned long>(sequence++));
      if (written < 0 || static_cast<size_t>(written) >= kMaxPath - folder) {
        status = PathTooLong(Operation::kCreate);
        break;
      }
      status = take == Take::kCreate ? file_.CreateNew(path_)
                                     : LinkFile(existing, path_);
      if (!IsAlreadyExists(status)) break;
    }
    if (IsAlreadyExists(status)) {
      status = Status::Own(Operation::kCreate, OwnReason::kNoTemporaryName);
    }
  }
  if (status.ok() && !RemoveOnInterrupt(slot, path_)) {
    // The host cannot keep the name ready for its handler.
    file_.Close();
    RemoveFile(path_);
    status = PathTooLong(Operation::kCreate);
  }
  if (status.ok()) {
    slot_taken[slot] = true;
    slot_ = slot;
  } else {
    path_[0] = '\0';
  }
  HoldInterruptions(false);
  return status;
}

Status TemporaryFile::CreateBeside(const char* target) {
  return TakeName(target, Take::kCreate, nullptr);
}

void TemporaryFile::Release() {
  RemoveOnInterrupt(slot_, nullptr);
  slot_taken[slot_] = false;
  slot_ = -1;
  path_[0] = '\0';
}

Status TemporaryFile::Close(Sync sync) {
  D88_CHECK(slot_ >= 0);
  if (!file_.IsOpen()) return Status();
  const Status synced = sync == Sync::kYes ? file_.Sync() : Status();
  const Status closed = file_.Close();
  return synced.ok() ? closed : synced;
}

Status TemporaryFile::PutInPlace(const char* target, Placement placement) {
  D88_CHECK(slot_ >= 0);
  Status status = file_.Close();
  if (status.ok()) {
    status = placement == Placement::kReplace
                 ? RenameReplacing(path_, target)
                 : RenameWithoutReplacing(path_, target);
  }
  if (status.ok()) Release();
  return status;
}

void TemporaryFile::Discard() {
  if (slot_ < 0) return;
  file_.Close();
  // Removed before it is forgotten: an interruption in between finds it
  // gone, never left behind.
  RemoveFile(path_);
  Release();
}

void TemporaryFile::Abandon() {
  if (slot_ < 0) return;
  file_.Close();
  Release();
}

Status TemporaryFile::KeepBeside(const char* existing) {
  Status status = TakeName(existing, Take::kLink, existing);
  if (!IsNoHardLink(status)) return status;
  // No second name here: a copy, which lasts as well.
  File original;
  FileKind kind = FileKind::kPositional;
  FileInfo info;
  status = original.OpenForReading(existing, &kind);
  if (status.ok()) status = original.GetInfo(&info);
  if (status.ok()) status = CreateBeside(existing);
  // As far as the file system keeps permissions at all: vfat keeps few, and
  // a kept file is no worse for lacking them.
  if (status.ok()) (void)file_.SetPermissionsOf(info);
  int64_t size = 0;
  while (status.ok()) {
    int32_t got = 0;
    status = original.ReadAt(size, copy_chunk, kCopyChunk, &got);
    if (!status.ok() || got == 0) break;
    // Zeros are not written: a sparse image stays sparse.
    if (!IsAllZero(copy_chunk, got)) {
      status = file_.WriteAllAt(size, copy_chunk, got);
    }
    size += got;
  }
  if (status.ok()) status = file_.SetSize(size);
  if (status.ok()) status = Close(Sync::kYes);
  if (!status.ok()) Discard();
  return status;
}

}  // namespace port
