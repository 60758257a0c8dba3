// SPDX-License-Identifier: MIT

#include "port/temporary_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace port {

namespace {
bool slot_used[kInterruptSlots];
}

Status TemporaryFile::CreateBeside(const char* target) {
  Discard();
  const char* slash = std::strrchr(target, '/');
  const int folder =
      slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
  static uint32_t sequence = 0;
  Status status = Status::Own(Operation::kCreate, OwnReason::kNoTemporaryName);
  HoldInterruptions(true);
  int slot = 0;
  while (slot < kInterruptSlots && slot_used[slot]) ++slot;
  if (slot == kInterruptSlots) {
    HoldInterruptions(false);
    return status;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (std::snprintf(path_, sizeof path_, "%.*s.d88-%lu-%lu.tmp", folder,
                      target, static_cast<unsigned long>(ProcessNumber()),
                      static_cast<unsigned long>(sequence++)) >=
        static_cast<int>(sizeof path_)) {
      status = Status::FromErrno(Operation::kCreate, ENAMETOOLONG);
      break;
    }
    status = file_.CreateNew(path_);
    if (!IsAlreadyExists(status)) break;
  }
  if (status.ok()) {
    RemoveOnInterrupt(slot, path_);
    slot_used[slot] = true;
    slot_ = slot;
  }
  HoldInterruptions(false);
  return status;
}

Status TemporaryFile::Close(Sync sync) {
  Status status = sync == Sync::kYes ? file_.Sync() : Status();
  const Status closed = file_.Close();
  return status.ok() ? closed : status;
}

Status TemporaryFile::PutInPlace(const char* target, Placement placement) {
  const Status status = placement == Placement::kReplace
                            ? RenameReplacing(path_, target)
                            : RenameWithoutReplacing(path_, target);
  if (status.ok()) {
    RemoveOnInterrupt(slot_, nullptr);
    slot_used[slot_] = false;
    slot_ = -1;
  }
  return status;
}

Status TemporaryFile::PutInPlaceKeepingBackup(const char* target,
                                              const char* backup) {
  (void)backup;
  return PutInPlace(target, Placement::kReplace);
}

void TemporaryFile::Discard() {
  if (slot_ < 0) return;
  file_.Close();
  RemoveFile(path_);
  RemoveOnInterrupt(slot_, nullptr);
  slot_used[slot_] = false;
  slot_ = -1;
}

}  // namespace port
