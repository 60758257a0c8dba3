// SPDX-License-Identifier: MIT

#include "tool/edit/commit.h"

#include <cstdio>
#include <cstring>

#include "tool/catalogue/catalogue.h"
#include "tool/extract/extraction.h"

namespace d88 {

namespace {

const uint8_t kZeros[kFileSectorSize] = {};

}  // namespace

void EditCommit::DiscardCopies() {
  for (int32_t i = 0; i < count_; ++i) copies_[i].Discard();
}

// Reads the host file of a planned put into file_data_, padded with zeros
// to whole sectors: false, with a message, when it no longer holds the
// bytes the plan read.
bool EditCommit::LoadFile(int32_t edit) {
  if (loaded_ == edit) return true;
  const PlannedEdit& put = plan_->edit(edit);
  int32_t got = 0;
  port::FileInfo info;
  const port::Status status =
      ReadHostFile(put.file(), file_data_, sizeof file_data_, &got, &info);
  const int32_t padded = put.padded;
  bool same = status.ok() && got == put.file_size;
  if (same) {
    std::memset(file_data_ + got, 0, static_cast<size_t>(padded - got));
    // The same bytes as the plan read: two readings that agree.
    same = DigestOf(file_data_, padded) == put.digest;
    read_as_[edit] = info;
  }
  if (!same) {
    loaded_ = -1;
    messages_->Say(MessageId::kPutChangedMeanwhile,
                   {MessageArg::User(put.file())});
    return false;
  }
  loaded_ = edit;
  return true;
}

// True when the host file of a planned put is still the one read into the
// copies: the same file, of the same size, unchanged since (by the stamp
// every write changes). Otherwise false, with a message.
bool EditCommit::StillAsRead(int32_t edit) {
  const PlannedEdit& put = plan_->edit(edit);
  const port::FileInfo& read = read_as_[edit];
  port::FileInfo now;
  if (port::GetFileInfo(put.file(), &now).ok() &&
      now.identity == read.identity && now.size == read.size &&
      now.change_stamp == read.change_stamp) {
    return true;
  }
  messages_->Say(MessageId::kPutChangedMeanwhile,
                 {MessageArg::User(put.file())});
  return false;
}

CommitOutcome EditCommit::WriteCopy(int32_t index) {
  const ImageTarget& target = targets_[index];
  port::TemporaryFile& copy = copies_[index];
  port::Status status = copy.CreateBeside(target.output);
  if (status.ok()) {
    // In place, the image keeps its own bits; a file of -o keeps those it
    // has, or gets a new file's.
    if (target.in_place) {
      status = copy.file()->SetPermissionsOf(target.info);
    } else if (target.output_exists) {
      status = copy.file()->SetPermissionsOf(target.output_info);
    }
  }
  const port::File& original = target.image.file();
  // The planned writes go into each chunk of the copy as it passes, so
  // that every byte is written once. Zeros are not written: a sparse image
  // stays sparse, and reads the same.
  int32_t first = 0;  // the first write that may reach this chunk
  int64_t size = 0;
  while (status.ok()) {
    int32_t got = 0;
    status = original.ReadAt(size, chunk_, kCommitChunk, &got);
    if (!status.ok() || got == 0) break;
    const int64_t end = size + got;
    while (first < plan_->write_count() &&
           (plan_->write(first).file < index ||
            (plan_->write(first).file == index &&
             plan_->write(first).offset + plan_->write(first).size <= size))) {
      ++first;
    }
    for (int32_t w = first; w < plan_->write_count(); ++w) {
      const PlannedWrite& write = plan_->write(w);
      if (write.file != index || write.offset >= end) break;
      const uint8_t* bytes = kZeros;
      if (write.source == WriteSource::kCatalogueEntry) {
        bytes = CatalogueEntryBytes(plan_->new_catalogue(), write.piece);
      } else if (write.source == WriteSource::kFileSector ||
                 write.source == WriteSource::kSectorData) {
        if (!LoadFile(write.edit)) return CommitOutcome::kNotAsPlanned;
        bytes = file_data_ + write.piece * kFileSectorSize;
      }
      // A write may begin in the chunk before or end in the next one.
      const int64_t from = write.offset > size ? write.offset : size;
      const int64_t to =
          write.offset + write.size < end ? write.offset + write.size : end;
      std::memcpy(chunk_ + (from - size), bytes + (from - write.offset),
                  static_cast<size_t>(to - from));
    }
    if (!IsAllZero(chunk_, got))
      status = copy.file()->WriteAllAt(size, chunk_, got);
    size = end;
  }
  if (status.ok()) status = copy.file()->SetSize(size);
  if (copy.IsHeld()) {
    const port::Status closed = copy.Close(port::Sync::kYes);
    if (status.ok()) status = closed;
  }
  if (!status.ok()) {
    messages_->Say(
        MessageId::kPutCannotCopy,
        {MessageArg::User(target.output_path), MessageArg::Failure(status)});
    return CommitOutcome::kNotWritten;
  }
  return CommitOutcome::kDone;
}

// Compares image file `index` with its copy: every byte that differs must
// lie inside a planned write. Returns false, with a message, when not.
bool EditCommit::CheckCopyBytes(int32_t index) {
  const ImageTarget& target = targets_[index];
  const port::File& original = target.image.file();
  port::File copy;
  port::FileKind kind = port::FileKind::kPositional;
  port::Status status = copy.OpenForReading(copies_[index].path(), &kind);
  // The first planned write of this file that may reach the chunk.
  int32_t w = 0;
  while (w < plan_->write_count() && plan_->write(w).file < index) ++w;
  for (int64_t at = 0; status.ok();) {
    int32_t got = 0;
    int32_t copied = 0;
    status = original.ReadAt(at, chunk_, kCommitChunk, &got);
    if (status.ok())
      status = copy.ReadAt(at, copied_chunk_, kCommitChunk, &copied);
    if (!status.ok()) break;
    if (got != copied) {
      messages_->Say(MessageId::kPutCheckFailed,
                     {MessageArg::User(target.output_path),
                      MessageArg::Message(MessageId::kCheckSize)});
      return false;
    }
    if (got == 0) return true;
    // Between the planned writes that reach into the chunk, the bytes must
    // be the same.
    int64_t same_from = at;
    const int64_t end = at + got;
    for (;; ++w) {
      const bool in_chunk = w < plan_->write_count() &&
                            plan_->write(w).file == index &&
                            plan_->write(w).offset < end;
      const int64_t same_to = in_chunk && plan_->write(w).offset > same_from
                                  ? plan_->write(w).offset
                                  : (in_chunk ? same_from : end);
      if (same_to > same_from &&
          std::memcmp(chunk_ + (same_from - at),
                      copied_chunk_ + (same_from - at),
                      static_cast<size_t>(same_to - same_from)) != 0) {
        messages_->Say(MessageId::kPutCheckFailed,
                       {MessageArg::User(target.output_path),
                        MessageArg::Message(MessageId::kCheckOutside)});
        return false;
      }
      if (!in_chunk) break;
      const int64_t write_end = plan_->write(w).offset + plan_->write(w).size;
      if (write_end > same_from) same_from = write_end;
      if (write_end > end) break;  // goes on in the next chunk
    }
    at += got;
  }
  messages_->Say(
      MessageId::kPutCannotCopy,
      {MessageArg::User(target.output_path), MessageArg::Failure(status)});
  return false;
}

// Reads the copies back with a fresh reader: the catalogue as planned,
// every file put as it was written, every other entry as before.
bool EditCommit::CheckCopiesReadBack() {
  for (int32_t i = 0; i < count_; ++i) {
    // A file not copied reads as the one held.
    port::File file;
    port::Status status;
    if (copies_[i].IsHeld()) {
      port::FileKind kind = port::FileKind::kPositional;
      status = file.OpenForReading(copies_[i].path(), &kind);
    } else {
      status = targets_[i].image.OpenCopy(&file);
    }
    if (status.ok() && !(i == 0 ? copy_reader_.OpenFile(&file)
                                : copy_reader_.AddOpenFile(&file))) {
      status = copy_reader_.GetFailure();
    }
    if (!status.ok()) {
      copy_reader_.Close();
      messages_->Say(MessageId::kPutCannotCopy,
                     {MessageArg::User(targets_[i].output_path),
                      MessageArg::Failure(status)});
      return false;
    }
  }
  MessageId what = MessageId::kCount;  // none
  if (copy_reader_.GetDiskCount() != image_->GetDiskCount()) {
    what = MessageId::kCheckDisks;
  } else if (ReadCatalogue(&copy_reader_, copied_catalogue_).end !=
                 RunEnd::kComplete ||
             std::memcmp(copied_catalogue_, plan_->new_catalogue(),
                         kCatalogueSize) != 0) {
    what = MessageId::kCheckCatalogue;
  }
  // Which edit put each entry's file, if one did.
  int32_t put_by[kCatalogueEntryCount];
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) put_by[i] = -1;
  for (int32_t e = 0; e < plan_->edit_count(); ++e) {
    const PlannedEdit& edit = plan_->edit(e);
    if (edit.action == EditAction::kPut || edit.action == EditAction::kAdd) {
      put_by[edit.index] = e;
    }
  }
  bool changed = false;  // a file changed meanwhile, and said so
  for (int32_t i = 0;
       what == MessageId::kCount && !changed && i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(plan_->new_catalogue(), i),
                         &entry);
    const ExtractionPlan now = PlanEntry(&copy_reader_, entry, new_run_);
    const int32_t e = put_by[i];
    if (e >= 0) {
      // A file edited since it went into the copy is said to be, before
      // the copy is judged against what was written.
      if (!StillAsRead(e)) {
        changed = true;
        continue;
      }
      if (now.run.end != RunEnd::kComplete ||
          DigestOf(new_run_, entry.length) != plan_->edit(e).digest) {
        what = MessageId::kCheckFilePut;
      }
      continue;
    }
    // Read from the image as it was; a renamed entry's run and data are
    // the same under its new name. A sector edit in its run changes its
    // bytes, which the comparison of the copy holds to the planned writes.
    const ExtractionPlan before = PlanEntry(image_, entry, old_run_);
    if (before.action != now.action || before.run.end != now.run.end ||
        before.run.bytes_read != now.run.bytes_read ||
        (!plan_->SectorEdited(i) &&
         std::memcmp(old_run_, new_run_, static_cast<size_t>(entry.length)) !=
             0)) {
      what = MessageId::kCheckOtherEntry;
    }
  }
  copy_reader_.Close();
  if (changed) return false;
  if (what != MessageId::kCount) {
    messages_->Say(
        MessageId::kPutCheckFailed,
        {MessageArg::User(targets_[0].output_path), MessageArg::Message(what)});
    return false;
  }
  return true;
}

// True when every file the run read is as it was read, and every path it
// replaces still names the file it read (or, for a new file of -o,
// nothing): the last step before the renames. Otherwise false, having said
// which file changed.
bool EditCommit::NothingChanged() {
  for (int32_t i = 0; i < count_; ++i) {
    const ImageTarget& target = targets_[i];
    const char* changed = nullptr;
    if (!target.image.Unchanged()) {
      changed = target.path;
    } else if (target.held_output.IsHeld() && !target.held_output.Unchanged()) {
      changed = target.output_path;
    } else if (target.held_backup.IsHeld() && !target.held_backup.Unchanged()) {
      changed = target.backup_shown;
    }
    if (changed != nullptr) {
      messages_->Say(MessageId::kChangedDuringRun, {MessageArg::User(changed)});
      return false;
    }
  }
  for (int32_t e = 0; e < plan_->edit_count(); ++e) {
    const EditAction action = plan_->edit(e).action;
    if ((action == EditAction::kPut || action == EditAction::kAdd) &&
        !StillAsRead(e)) {
      return false;
    }
  }
  for (int32_t i = 0; i < count_; ++i) {
    targets_[i].image.LetGoForRename();
    targets_[i].held_output.LetGoForRename();
    targets_[i].held_backup.LetGoForRename();
  }
  for (int32_t i = 0; i < count_; ++i) {
    const ImageTarget& target = targets_[i];
    if (!copies_[i].IsHeld()) continue;
    port::FileInfo info;
    const bool same =
        target.in_place ? target.image.IsAt(target.output)
        : target.output_exists
            ? target.held_output.IsAt(target.output)
            : port::IsNotFound(port::GetFileInfo(target.output, &info));
    // The older backup as it was held, or still nothing of its name.
    const bool same_backup =
        target.backup_held ? target.held_backup.IsAt(target.backup)
        : target.backup_absent
            ? port::IsNotFound(port::GetFileInfo(target.backup, &info))
            : true;
    if (!same || !same_backup) {
      messages_->Say(
          MessageId::kChangedDuringRun,
          {MessageArg::User(same ? target.backup_shown : target.output_path)});
      return false;
    }
  }
  return true;
}

// Puts every copy in place, the file holding the catalogue (file 0, which
// holds Disk A) last: all of them, or none.
CommitOutcome EditCommit::PutCopiesInPlace() {
  int32_t count = 0;
  for (int32_t n = 0; n < count_; ++n) {
    const int32_t i = (n + 1) % count_;  // 1, 2, ..., then 0
    const ImageTarget& target = targets_[i];
    if (!copies_[i].IsHeld()) continue;
    // A file of -o that was not there takes its name only where nothing
    // took it meanwhile.
    const bool replaces = target.in_place || target.output_exists;
    replacement_.Add(
        &copies_[i], target.output,
        replaces ? port::Placement::kReplace : port::Placement::kKeep,
        replaces && target.backup[0] != '\0' ? target.backup : nullptr);
    order_[count++] = i;
  }
  port::Replacement::Failure failure;
  port::Status status = replacement_.Prepare(&failure);
  if (status.ok()) status = replacement_.Commit(&failure);
  if (!status.ok()) {
    const ImageTarget& target = targets_[order_[failure.file]];
    const char* path =
        failure.at_backup ? target.backup_shown : target.output_path;
    if (port::IsInUseElsewhere(status)) {
      messages_->Say(MessageId::kInUseElsewhere, {MessageArg::User(path)});
    } else {
      messages_->Say(MessageId::kPutCannotReplace,
                     {MessageArg::User(path), MessageArg::Reason(status)});
    }
    const int32_t placed = replacement_.placed_before_failure();
    for (int32_t k = 0; k < placed; ++k) {
      const char* done = targets_[order_[k]].output_path;
      if (failure.put_back) {
        messages_->Say(MessageId::kPutBack, {MessageArg::User(done)});
      } else {
        messages_->Say(MessageId::kPutPartlyReplaced,
                       {MessageArg::User(done), MessageArg::User(path)});
      }
    }
  }
  replacement_.Finish();
  DiscardCopies();
  return status.ok() ? CommitOutcome::kDone : CommitOutcome::kNotWritten;
}

CommitOutcome EditCommit::Run(const EditPlan& plan, D88Image* image,
                              ImageTarget* targets, int32_t count,
                              const Messages& messages) {
  plan_ = &plan;
  image_ = image;
  targets_ = targets;
  count_ = count;
  messages_ = &messages;
  loaded_ = -1;
  for (int32_t i = 0; i < count; ++i) {
    if (targets[i].in_place && !plan.Writes(i)) continue;
    const CommitOutcome written = WriteCopy(i);
    if (written != CommitOutcome::kDone) {
      DiscardCopies();
      return written;
    }
  }
  bool checked = true;
  for (int32_t i = 0; checked && i < count; ++i) {
    if (copies_[i].IsHeld()) checked = CheckCopyBytes(i);
  }
  if (checked) checked = CheckCopiesReadBack();
  // Windows replaces no file that is still open.
  image->Close();
  if (checked) {
    port::PauseForTesting("checked");
    checked = NothingChanged();
  }
  if (!checked) {
    DiscardCopies();
    return CommitOutcome::kNotAsPlanned;
  }
  return PutCopiesInPlace();
}

}  // namespace d88
