// SPDX-License-Identifier: MIT

#include "port/replacement.h"

namespace port {

bool Replacement::Add(TemporaryFile* file, const char* target,
                      Placement placement, const char* backup) {
  if (count_ == kMaxFiles) return false;
  items_[count_++] = {file,  target, placement, backup, false,
                      false, {},     false,     false};
  return true;
}

Status Replacement::Prepare(Failure* failure) {
  int32_t backups_left = 0;
  for (int32_t i = 0; i < count_; ++i) {
    if (items_[i].backup != nullptr) ++backups_left;
  }
  Status status;
  for (int32_t i = 0; i < count_ && status.ok(); ++i) {
    Item& item = items_[i];
    FileInfo info;
    item.had_target = GetFileInfo(item.target, &info).ok();
    status = GetFileIdentity(item.file->path(), &item.identity);
    // The old file is needed as the backup, and to put the target back
    // where a later step fails; one rename alone fails whole.
    if (status.ok() && item.had_target &&
        item.placement == Placement::kReplace &&
        (count_ > 1 || item.backup != nullptr)) {
      status = old_files_[i].KeepBeside(item.target);
    }
    *failure = {i, false, true};
    if (item.backup == nullptr) continue;
    --backups_left;
    item.had_backup = GetFileInfo(item.backup, &info).ok();
    // The last backup replaced is the last step of all: its older backup
    // is never put back.
    if (status.ok() && item.had_backup && backups_left > 0) {
      status = older_backups_[i].KeepBeside(item.backup);
      failure->at_backup = true;
    }
  }
  if (status.ok()) *failure = Failure();
  if (!status.ok()) {
    for (int32_t i = 0; i < count_; ++i) {
      old_files_[i].Discard();
      older_backups_[i].Discard();
    }
  }
  return status;
}

Status Replacement::Commit(Failure* failure) {
  *failure = Failure();
  placed_before_failure_ = 0;
  Status status;
  HoldInterruptions(true);
  for (int32_t i = 0; i < count_ && status.ok(); ++i) {
    Item& item = items_[i];
    status = item.file->PutInPlace(item.target, item.placement);
    if (status.ok()) {
      item.placed = true;
      ++placed_before_failure_;
    } else {
      failure->file = i;
    }
  }
  for (int32_t i = 0; i < count_ && status.ok(); ++i) {
    Item& item = items_[i];
    if (item.backup == nullptr || !old_files_[i].IsHeld()) continue;
    // A backup that is a further name of the old file already stays one,
    // and the kept name goes with the rest.
    status = RenameReplacing(old_files_[i].path(), item.backup);
    if (status.ok()) {
      item.backed_up = true;
    } else {
      *failure = {i, true, true};
    }
  }
  if (!status.ok()) failure->put_back = PutBack();
  HoldInterruptions(false);
  if (status.ok()) {
    for (int32_t i = 0; i < count_; ++i) {
      SyncFolderOf(items_[i].target);
      if (items_[i].backed_up) SyncFolderOf(items_[i].backup);
    }
  }
  return status;
}

bool Replacement::PutBack() {
  bool whole = true;
  // The backups were the last steps: each gives the old file its target's
  // name again, and the older backup its own.
  for (int32_t i = count_ - 1; i >= 0; --i) {
    Item& item = items_[i];
    if (!item.backed_up) continue;
    Status status = RenameReplacing(item.backup, item.target);
    if (status.ok()) {
      item.backed_up = false;
      item.placed = false;
      if (older_backups_[i].IsHeld()) {
        status = RenameReplacing(older_backups_[i].path(), item.backup);
      }
    }
    whole = whole && status.ok();
  }
  for (int32_t i = count_ - 1; i >= 0; --i) {
    Item& item = items_[i];
    if (!item.placed) continue;
    // A file that appeared at the target meanwhile was replaced, and
    // cannot come back.
    bool back = false;
    FileIdentity now;
    if (old_files_[i].IsHeld()) {
      back = RenameReplacing(old_files_[i].path(), item.target).ok();
    } else if (!item.had_target) {
      // Nothing had the name: the new file goes, unless another took the
      // name meanwhile.
      back = !GetFileIdentity(item.target, &now).ok() || now != item.identity ||
             RemoveFile(item.target).ok();
    }
    if (back) item.placed = false;
    whole = whole && back;
  }
  if (!whole) keep_kept_ = true;
  return whole;
}

void Replacement::Finish() {
  for (int32_t i = 0; i < count_; ++i) {
    if (keep_kept_) {
      // Where putting back failed, a kept name may be all that is left of
      // an old file.
      old_files_[i].Abandon();
      older_backups_[i].Abandon();
    } else {
      old_files_[i].Discard();
      older_backups_[i].Discard();
    }
  }
  count_ = 0;
  keep_kept_ = false;
}

}  // namespace port
