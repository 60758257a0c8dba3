// SPDX-License-Identifier: MIT

#include "port/held_file.h"

#include <cstring>

namespace port {

namespace {

// Tries before a path that keeps naming a new file counts as another run's
// doing.
constexpr int kTries = 5;

// Identity alone misses an in-place write; size and change stamp catch it.
bool SameState(const FileInfo& a, const FileInfo& b) {
  return a.identity == b.identity && a.size == b.size &&
         a.change_stamp == b.change_stamp;
}

}  // namespace

Status HeldFile::Hold(const char* path, Lock lock) {
  Close();
  const size_t length = std::strlen(path);
  // path_ keeps the terminating byte as well, so a path of exactly sizeof path_ bytes is refused.
  if (length >= sizeof path_) return PathTooLong(Operation::kOpen);
  std::memcpy(path_, path, length + 1);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    Status status =
        file_.OpenForReplacing(path, lock == Lock::kExclusive, &info_);
    // A lock held by another run ends the attempts at once: retrying could not help.
    if (IsLockedElsewhere(status)) {
      return Status::Own(Operation::kOpen, OwnReason::kHeldElsewhere);
    }
    if (!status.ok()) return status;
    FileInfo now;
    status = GetFileInfo(path, &now);
    // The path still names the file just opened and locked, so info_ describes what will be read.
    if (status.ok() && now.identity == info_.identity) return Status();
    file_.Close();
    // Another file now has the name, or none does, so the loop tries again; any other failure to
    // look at the path ends it.
    if (!status.ok() && !IsNotFound(status)) return status;
  }
  return Status::Own(Operation::kOpen, OwnReason::kHeldElsewhere);
}

Status HeldFile::OpenCopy(File* copy) const {
  Status status = file_.Duplicate(copy);
  if (!IsNotSupported(status)) return status;
  // No further handles on this host (WASI): the path again, which only
  // this run can have changed.
  FileKind kind = FileKind::kPositional;
  status = copy->OpenForReading(path_, &kind);
  FileIdentity identity;
  if (status.ok()) status = copy->GetIdentity(&identity);
  // Reopened by path, the name may by now belong to a different file, which must not be read as
  // the held one.
  if (status.ok() && identity != info_.identity) {
    copy->Close();
    status = Status::Own(Operation::kOpen, OwnReason::kHeldElsewhere);
  }
  return status;
}

bool HeldFile::Unchanged() const {
  FileInfo now;
  return file_.GetInfo(&now).ok() && SameState(now, info_);
}

bool HeldFile::IsAt(const char* path) const {
  FileInfo now;
  return GetFileInfo(path, &now).ok() && SameState(now, info_);
}

void HeldFile::LetGoForRename() {
  if (!RenameReplacesOpenFiles()) file_.Close();
}

}  // namespace port
