// SPDX-License-Identifier: MIT

#include "tool/edit/put.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "port/file.h"
#include "port/text.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/check.h"
#include "tool/edit/layout.h"
#include "tool/edit/put_report.h"

namespace d88 {

namespace {

// The locale whose file names are spelled so.
MessageArg LocaleOf(Spelling spelling) {
  return MessageArg::Message(spelling == Spelling::kUtf8
                                 ? MessageId::kLocaleUtf8
                                 : MessageId::kLocaleC);
}

const char* DiskName(int32_t disk, char* text, size_t size) {
  if (disk == 0 || disk == 1) {
    std::snprintf(text, size, "%s", disk == 0 ? "A" : "B");
  } else {
    std::snprintf(text, size, "%d", disk);
  }
  return text;
}

// Fills resolved with the absolute path of path, whose last part need not
// exist: links are followed as far as there is something to follow.
port::Status ResolveOutput(const char* path, char* resolved, size_t size) {
  port::Status status = port::ResolvePath(path, resolved, size);
  if (status.ok() || !port::IsNotFound(status)) return status;
  // A new file: its folder must exist, and the name goes on it.
  const char* name = port::LastName(path);
  char folder[port::kMaxPath];
  const size_t folder_size = static_cast<size_t>(name - path);
  if (folder_size >= sizeof folder) {
    return port::Status::Own(port::Operation::kInspect,
                             port::OwnReason::kNoTemporaryName);
  }
  std::memcpy(folder, path, folder_size);
  folder[folder_size] = '\0';
  status = port::ResolvePath(folder_size == 0 ? "." : folder, resolved, size);
  if (!status.ok()) return status;
  const size_t used = std::strlen(resolved);
  const bool separated = used > 0 && port::IsPathSeparator(resolved[used - 1]);
  const char separator[2] = {port::PathSeparator(), '\0'};
  if (std::snprintf(resolved + used, size - used, "%s%s",
                    separated ? "" : separator,
                    name) >= static_cast<int>(size - used)) {
    return port::Status::Own(port::Operation::kInspect,
                             port::OwnReason::kNoTemporaryName);
  }
  return port::Status();
}

}  // namespace

// Checks the image files before anything is read: each a regular file,
// none given twice, and, where it is written in place, one this user may
// write. Returns false, having said why, when the run cannot start.
bool Put::CheckImageFiles() {
  const Messages& messages = *messages_;
  // Files past the 64th can hold no disk that the reader finds.
  file_count_ =
      options_->image_count < kMaxDisks ? options_->image_count : kMaxDisks;
  for (int32_t i = 0; i < file_count_; ++i) {
    ImageTarget& target = targets_[i];
    target.path = options_->images[i];
    target.in_place = true;
    target.output_exists = false;
    target.backup[0] = '\0';
    if (std::strcmp(target.path, "-") == 0) {
      messages.Say(MessageId::kPutNotAFile, {MessageArg::User(target.path)});
      return false;
    }
    port::Status status = port::GetFileInfo(target.path, &target.info);
    if (!status.ok()) {
      messages.Say(MessageId::kPutCannotOpen,
                   {MessageArg::User(target.path), MessageArg::Reason(status)});
      return false;
    }
    if (!target.info.regular) {
      messages.Say(MessageId::kPutNotAFile, {MessageArg::User(target.path)});
      return false;
    }
    status =
        port::ResolvePath(target.path, target.resolved, sizeof target.resolved);
    if (!status.ok()) {
      messages.Say(MessageId::kPutCannotWriteBack,
                   {MessageArg::User(target.path), MessageArg::Reason(status)});
      return false;
    }
    identities_[i] = target.info.identity;
    for (int32_t j = 0; j < i; ++j) {
      if (identities_[j] == target.info.identity) {
        messages.Say(MessageId::kPutSameImage,
                     {MessageArg::User(target.path),
                      MessageArg::User(targets_[j].path)});
        return false;
      }
    }
  }
  return true;
}

// Works out where each image file's new bytes go: in place, or the file of
// its -o. Returns false, having said why, when the run cannot start.
bool Put::CheckOutputs() {
  const Messages& messages = *messages_;
  if (options_->output_count > 0 &&
      options_->output_count != options_->image_count) {
    messages.Say(MessageId::kOutputCount,
                 {MessageArg::Number(options_->image_count),
                  MessageArg::Number(options_->output_count)});
    return false;
  }
  for (int32_t i = 0; i < file_count_; ++i) {
    ImageTarget& target = targets_[i];
    target.in_place = true;
    target.output_path = target.path;
    std::memcpy(target.output, target.resolved, sizeof target.output);
    if (options_->output_count == 0) continue;
    const char* output = options_->outputs[i];
    if (std::strcmp(output, "-") == 0) {
      messages.Say(MessageId::kOutputStandard);
      return false;
    }
    port::FileInfo info;
    port::Status status = port::GetFileInfo(output, &info);
    const bool exists = status.ok();
    if (exists && !info.regular) {
      status = port::Status::Own(port::Operation::kOpen,
                                 port::OwnReason::kNotRegularFile);
    } else if (port::IsNotFound(status)) {
      // A link to nothing is refused rather than replaced by a file, as
      // cp refuses to write through one.
      status = port::IsDanglingLink(output)
                   ? port::Status::Own(port::Operation::kOpen,
                                       port::OwnReason::kDanglingLink)
                   : port::Status();
    }
    // A file there that cannot be looked at is refused too: it could not
    // be kept as a backup.
    if (status.ok()) {
      status = ResolveOutput(output, target.output, sizeof target.output);
    }
    if (!status.ok()) {
      messages.Say(MessageId::kOutputCannotWrite,
                   {MessageArg::User(output), MessageArg::Reason(status)});
      return false;
    }
    target.output_path = output;
    target.output_exists = exists;
    target.output_info = info;
    target.in_place =
        target.output_exists && info.identity == target.info.identity;
    for (int32_t j = 0; j < file_count_ && target.output_exists; ++j) {
      if (j != i && info.identity == targets_[j].info.identity) {
        messages.Say(
            MessageId::kOutputIsImage,
            {MessageArg::User(output), MessageArg::User(targets_[j].path)});
        return false;
      }
    }
    for (int32_t j = 0; j < i; ++j) {
      if (port::SameHostName(targets_[j].output, target.output) ||
          (target.output_exists && targets_[j].output_exists &&
           targets_[j].output_info.identity == info.identity)) {
        messages.Say(MessageId::kOutputTwice, {MessageArg::User(output)});
        return false;
      }
    }
  }
  for (int32_t i = 0; i < file_count_; ++i) {
    const ImageTarget& target = targets_[i];
    // What is replaced must be writable: the image in place, or the file
    // of -o that is there already.
    if (!target.in_place && !target.output_exists) continue;
    const char* path = target.in_place ? target.path : target.output_path;
    const port::Status status = port::CheckWritable(path);
    if (status.Is(port::Status::Source::kOwn,
                  static_cast<uint32_t>(port::OwnReason::kReadOnly))) {
      messages.Say(MessageId::kPutReadOnly, {MessageArg::User(path)});
      return false;
    }
    if (!status.ok()) {
      messages.Say(MessageId::kPutCannotWriteBack,
                   {MessageArg::User(path), MessageArg::Reason(status)});
      return false;
    }
  }
  return true;
}

// With --backup, works out where each file that may be replaced goes, and
// refuses a backup that would take the place of another file of the run, or
// that cannot be replaced: all before anything is read. Returns false,
// having said why, when the run cannot start.
bool Put::CheckBackups() {
  if (!options_->backup) return true;
  const Messages& messages = *messages_;
  for (int32_t i = 0; i < file_count_; ++i) {
    ImageTarget& target = targets_[i];
    if (!target.in_place && !target.output_exists) continue;
    std::snprintf(target.backup_shown, sizeof target.backup_shown, "%s~",
                  target.output_path);
    if (std::snprintf(target.backup, sizeof target.backup, "%s~",
                      target.output) >=
        static_cast<int>(sizeof target.backup)) {
      messages.Say(
          MessageId::kBackupRefused,
          {MessageArg::User(target.backup_shown),
           MessageArg::Reason(port::PathTooLong(port::Operation::kRename))});
      return false;
    }
  }
  for (int32_t i = 0; i < file_count_; ++i) {
    const ImageTarget& target = targets_[i];
    if (target.backup[0] == '\0') continue;
    port::FileInfo info;
    port::Status status = port::GetFileInfo(target.backup, &info);
    const bool exists = status.ok();
    // The file the backup keeps, which it may be a further name of already.
    const port::FileIdentity& replaced =
        target.in_place ? target.info.identity : target.output_info.identity;
    auto names = [&](const char* path, bool there,
                     const port::FileIdentity& identity) {
      if (exists && identity == replaced) return false;
      return port::SameHostName(target.backup, path) ||
             (exists && there && info.identity == identity);
    };
    bool clash = false;
    for (int32_t j = 0; j < file_count_ && !clash; ++j) {
      const ImageTarget& other = targets_[j];
      clash = names(other.resolved, true, other.info.identity) ||
              names(other.output, other.output_exists,
                    other.output_info.identity) ||
              (j != i && other.backup[0] != '\0' &&
               port::SameHostName(target.backup, other.backup));
    }
    if (clash) {
      messages.Say(MessageId::kBackupClash,
                   {MessageArg::User(target.output_path),
                    MessageArg::User(target.backup_shown)});
      return false;
    }
    if (exists) {
      // Replaced as an image is: only where this user may write it, for a
      // rename would get past a read-only mark.
      status = info.kind == port::FileKind::kFolder
                   ? port::Status::Own(port::Operation::kRename,
                                       port::OwnReason::kIsFolder)
               : !info.regular
                   ? port::Status::Own(port::Operation::kRename,
                                       port::OwnReason::kNotRegularFile)
                   : port::CheckWritable(target.backup);
    } else if (port::IsNotFound(status)) {
      // A name too long for the host says so above, not as missing.
      status = port::Status();
    }
    if (!status.ok()) {
      messages.Say(
          MessageId::kBackupRefused,
          {MessageArg::User(target.backup_shown), MessageArg::Reason(status)});
      return false;
    }
  }
  return true;
}

// Holds every image file, and every file of -o that is there, for the rest
// of the run: locked against another run, unless the run only plans.
// Returns false, having said why, when the run cannot start.
bool Put::HoldFiles() {
  const port::HeldFile::Lock lock = options_->dry_run
                                        ? port::HeldFile::Lock::kNone
                                        : port::HeldFile::Lock::kExclusive;
  for (int32_t i = 0; i < file_count_; ++i) {
    ImageTarget& target = targets_[i];
    const char* path = target.path;
    port::Status status = target.image.Hold(target.resolved, lock);
    if (status.ok() && !options_->dry_run && !target.in_place &&
        target.output_exists) {
      path = target.output_path;
      status = target.held_output.Hold(target.output, lock);
    }
    // An older backup is replaced too, unless it is a further name of the
    // very file it keeps.
    port::FileInfo backup;
    target.backup_absent = false;
    if (status.ok() && !options_->dry_run && target.backup[0] != '\0') {
      const port::FileIdentity& replaced =
          target.in_place ? target.info.identity : target.output_info.identity;
      target.backup_absent = !port::GetFileInfo(target.backup, &backup).ok();
      if (!target.backup_absent && backup.identity != replaced) {
        path = target.backup_shown;
        status = target.held_backup.Hold(target.backup, lock);
      }
    }
    target.backup_held = target.held_backup.IsHeld();
    if (status.Is(port::Status::Source::kOwn,
                  static_cast<uint32_t>(port::OwnReason::kHeldElsewhere))) {
      messages_->Say(MessageId::kHeldElsewhere, {MessageArg::User(path)});
      return false;
    }
    if (!status.ok()) {
      messages_->Say(MessageId::kPutCannotOpen,
                     {MessageArg::User(path), MessageArg::Reason(status)});
      return false;
    }
    // What is read from now on is the file held.
    target.info = target.image.info();
    identities_[i] = target.info.identity;
    if (target.held_output.IsHeld()) {
      target.output_info = target.held_output.info();
    }
    for (int32_t j = 0; j < i; ++j) {
      if (identities_[j] == identities_[i]) {
        messages_->Say(MessageId::kPutSameImage,
                       {MessageArg::User(target.path),
                        MessageArg::User(targets_[j].path)});
        return false;
      }
    }
  }
  return true;
}

bool Put::OpenImages() {
  for (int32_t i = 0; i < file_count_; ++i) {
    port::File file;
    port::Status status = targets_[i].image.OpenCopy(&file);
    if (status.ok() &&
        !(i == 0 ? image_.OpenFile(&file) : image_.AddOpenFile(&file))) {
      status = image_.GetFailure();
    }
    if (status.ok()) continue;
    messages_->Say(
        MessageId::kPutCannotOpen,
        {MessageArg::User(targets_[i].path), MessageArg::Reason(status)});
    return false;
  }
  return true;
}

void Put::LetGoOfFiles() {
  image_.Close();
  for (int32_t i = 0; i < file_count_; ++i) {
    targets_[i].image.Close();
    targets_[i].held_output.Close();
    targets_[i].held_backup.Close();
  }
}

// Reads the catalogue and checks the disks the run may write. Returns
// false, having said why, when the run cannot start.
bool Put::CheckImage() {
  const Messages& messages = *messages_;
  if (image_.GetDiskCount() < 2) {
    messages.Say(MessageId::kPutTwoDisks);
    return false;
  }
  // Writing into what only looks like a catalogue would damage file data:
  // a catalogue is judged by its entries, not by whether it reads whole.
  const RunOutcome read = ReadCatalogue(&image_, catalogue_);
  CatalogueCheck& check = check_;
  checker_.Check(&image_, catalogue_, read, &check);
  const MessageId refusal = read.end != RunEnd::kComplete
                                ? MessageId::kPutNoCatalogue
                            : InWrongOrder(check) ? MessageId::kPutWrongOrder
                                                  : MessageId::kCount;
  if (refusal != MessageId::kCount) {
    messages.Say(refusal, {MessageArg::User(targets_[0].path)});
  }
  checker_.Say(&image_, check, options_->images, messages);
  if (refusal != MessageId::kCount) return false;
  // Disks A and B, every disk an entry reads and every disk a sector edit
  // writes.
  bool disks[kMaxDisks] = {true, true};
  for (int32_t i = 0; i < options_->sector_edit_count; ++i) {
    const int32_t disk = options_->sector_edits[i].disk;
    if (disk < image_.GetDiskCount()) disks[disk] = true;
  }
  for (int32_t i = 0; i < kCatalogueEntryCount; ++i) {
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, i), &entry);
    if (entry.length > 0 && entry.disk < image_.GetDiskCount()) {
      disks[entry.disk] = true;
    }
  }
  const LayoutProblem problem = layout_.Check(&image_, disks);
  char disk[16];
  char other[16];
  const char* path = problem.file >= 0 && problem.file < file_count_
                         ? targets_[problem.file].path
                         : targets_[0].path;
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
      return false;
    case LayoutFault::kPastDisk:
      messages.Say(MessageId::kPutPastDisk, {MessageArg::User(path), d, t});
      return false;
    case LayoutFault::kPastFile:
      messages.Say(MessageId::kPutPastFile, {MessageArg::User(path), d, t});
      return false;
    case LayoutFault::kIntoHeader:
      messages.Say(MessageId::kPutIntoHeader, {MessageArg::User(path), d, t});
      return false;
    case LayoutFault::kReadError:
      messages.Say(
          MessageId::kPutCannotRead,
          {MessageArg::User(path), MessageArg::Reason(image_.GetFailure())});
      return false;
  }
  if (options_->ignore_write_protect) return true;
  for (int32_t i = 0; i < kMaxDisks; ++i) {
    if (disks[i] && image_.SelectDisk(i) && image_.IsWriteProtected()) {
      messages.Say(MessageId::kPutWriteProtected,
                   {MessageArg::User(targets_[image_.GetDiskFile()].path),
                    MessageArg::User(DiskName(i, disk, sizeof disk))});
      return false;
    }
  }
  return true;
}

bool Put::EnterFolder() {
  if (options_->folder == nullptr) return true;
  const port::Status entered = port::ChangeFolder(options_->folder);
  if (entered.ok()) return true;
  messages_->Say(
      MessageId::kPutCannotEnter,
      {MessageArg::User(options_->folder), MessageArg::Reason(entered)});
  return false;
}

void Put::SayRefusal(const PlannedEdit& edit) {
  if (edit.refusal == Refusal::kNone) return;
  CatalogueEntry old;
  DecodeCatalogueEntry(edit.old_bytes, &old);
  CatalogueEntry other;
  if (edit.other >= 0 && edit.other < kCatalogueEntryCount) {
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, edit.other), &other);
  } else {
    DecodeCatalogueEntry(edit.old_bytes, &other);
  }
  const MessageId refused =
      edit.action == EditAction::kAdd      ? MessageId::kCannotAdd
      : edit.action == EditAction::kDelete ? MessageId::kCannotDelete
      : edit.action == EditAction::kPut    ? MessageId::kCannotPut
                                           : MessageId::kCannotRename;
  // The file of a put or add, or a rename's new name, of which the message
  // says what the entry was called.
  const char* named = edit.action == EditAction::kRename   ? edit.argument
                      : edit.action == EditAction::kSector ? edit.sector->file
                                                           : edit.file();
  const MessageArg file =
      named[0] == '\0' ? MessageArg::Text("''") : MessageArg::User(named);
  const auto fill = [&](RefusalFiller filler) {
    switch (filler) {
      case RefusalFiller::kEnd:
        break;
      case RefusalFiller::kFile:
        return file;
      case RefusalFiller::kReason:
        return MessageArg::Reason(edit.reason);
      case RefusalFiller::kFileSize:
        return MessageArg::Number(edit.file_size);
      case RefusalFiller::kMaxFileSize:
        return MessageArg::Number(kMaxPutFileSize);
      case RefusalFiller::kLongestRun:
        return MessageArg::Number(int64_t{edit.longest_run} * kFileSectorSize);
      case RefusalFiller::kRefused:
        return MessageArg::Message(refused);
      case RefusalFiller::kRefusedName:
        return MessageArg::Message(edit.action == EditAction::kRename
                                       ? MessageId::kCannotRenameTo
                                       : refused);
      case RefusalFiller::kEntryName:
        return MessageArg::Name(old.name);
      case RefusalFiller::kEntry:
        return MessageArg::User(edit.argument);
      case RefusalFiller::kLastEntry:
        return MessageArg::Number(kCatalogueEntryCount - 1);
      case RefusalFiller::kIndex:
        return MessageArg::Number(edit.index);
      case RefusalFiller::kOther:
        return MessageArg::Number(edit.other);
      case RefusalFiller::kOtherName:
        return MessageArg::Name(other.name);
      case RefusalFiller::kLocale:
        return LocaleOf(static_cast<Spelling>(edit.other));
      case RefusalFiller::kPadded:
        return MessageArg::Number(edit.padded);
      case RefusalFiller::kSubject:
        return edit.action == EditAction::kPut ? file
                                               : MessageArg::Name(old.name);
    }
    return MessageArg::Text("");
  };
  const RefusalMessage& message = MessageOf(edit.refusal);
  const MessageArg args[kMaxRefusalFillers] = {
      fill(message.fillers[0]), fill(message.fillers[1]),
      fill(message.fillers[2]), fill(message.fillers[3]),
      fill(message.fillers[4])};
  size_t count = 0;
  while (count < std::size(message.fillers) &&
         message.fillers[count] != RefusalFiller::kEnd) {
    ++count;
  }
  messages_->Say(message.id, args, count);
}

// One line per change: the entry's listing line as d88extract now writes
// it (a deleted entry's as it was), then what happened, e.g.
// "DATA1      DISK:01 TRK:10 SEC:03 SIZE:2800 moved from DISK:00 TRK:05
// SEC:01". A dry run also shows each refused edit, ending in "refused".
// With --json, the report says it all instead.
void Put::WriteLines() {
  if (options_->json || options_->quiet) return;
  for (int32_t e = 0; e < plan_.edit_count(); ++e) {
    const PlannedEdit& edit = plan_.edit(e);
    if (edit.refusal != Refusal::kNone && !options_->dry_run) continue;
    CatalogueEntry old;
    DecodeCatalogueEntry(edit.old_bytes, &old);
    CatalogueEntry now;
    DecodeCatalogueEntry(edit.new_bytes, &now);
    if (edit.action == EditAction::kSector) {
      WriteSectorLine(edit);
      continue;
    }
    if (edit.refusal != Refusal::kNone) {
      if (edit.index >= 0 && edit.action != EditAction::kAdd) {
        WriteListingFields(out_, old);
      } else {
        out_->User(edit.action == EditAction::kAdd ? edit.file()
                                                   : edit.argument);
        out_->Ascii(edit.action == EditAction::kAdd ? "  (new entry)"
                                                    : "  (no entry)");
      }
    } else {
      WriteListingFields(out_, edit.action == EditAction::kDelete ? old : now);
    }
    out_->Ascii(" ");
    out_->Ascii(OutcomeWord(edit));
    if (edit.refusal == Refusal::kNone && edit.action == EditAction::kRename) {
      out_->Ascii(" from ");
      out_->Cp932(old.name, TextOut::Controls::kShownOnTerminal);
    } else if (edit.refusal == Refusal::kNone &&
               edit.destination == Destination::kMoved) {
      out_->Format(
          " from DISK:%02x TRK:%02x SEC:%02x", static_cast<unsigned>(old.disk),
          static_cast<unsigned>(old.track), static_cast<unsigned>(old.sector));
    }
    out_->Ascii("\n");
  }
}

int ExitStatusOf(PutOutcome outcome) {
  switch (outcome) {
    case PutOutcome::kDone:
      break;
    case PutOutcome::kNotStarted:
    case PutOutcome::kNotWritten:
      return 1;
    case PutOutcome::kRefused:
    case PutOutcome::kNotAsPlanned:
      return 2;
  }
  return 0;
}

PutOutcome Put::Run(const PutOptions& options, TextOut* out,
                    const Messages& messages) {
  options_ = &options;
  out_ = out;
  messages_ = &messages;
  planned_ = false;
  written_ = false;
  const PutOutcome outcome = CheckAndCarry();
  if (options.json) {
    const PutRun run = {options.images,  options.image_count,
                        options.dry_run, ExitStatusOf(outcome),
                        written_,        planned_ ? &plan_ : nullptr,
                        messages.log()};
    WritePutReport(run, out);
  }
  return outcome;
}

// Checks the files and the images, and carries the edits out.
PutOutcome Put::CheckAndCarry() {
  ResolveSectorFiles();
  const bool started = CheckImageFiles() && CheckOutputs() && CheckBackups() &&
                       HoldFiles() && OpenImages() && CheckImage() &&
                       EnterFolder();
  const PutOutcome outcome = started ? Carry() : PutOutcome::kNotStarted;
  LetGoOfFiles();
  return outcome;
}

// Plans the edits, says them and carries them out.
PutOutcome Put::Carry() {
  const PutOptions& options = *options_;
  const Messages& messages = *messages_;
  EditRequest request;
  if (options.edits != nullptr) {
    request.edits = options.edits->edits();
    request.edit_count = options.edits->count();
  }
  request.images = identities_;
  request.image_count = file_count_;
  request.selection = options.selection;
  request.sector_edits = options.sector_edits;
  request.sector_edit_count = options.sector_edit_count;
  request.pad = options.pad;
  plan_.Make(&image_, catalogue_, request);
  planned_ = true;
  for (int32_t i = 0; i < plan_.note_count(); ++i) {
    const SpellingNote& note = plan_.note(i);
    CatalogueEntry entry;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, note.index), &entry);
    char host_name[port::kMaxHostFileName];
    port::HostFileName(entry.name, host_name);
    messages.Say(
        MessageId::kPutOtherSpellingToo,
        {MessageArg::User(note.host_name), MessageArg::Name(entry.name),
         LocaleOf(note.spelling), MessageArg::User(host_name)});
  }
  // A pattern that matches nothing means the edit meant is not there.
  const bool patterns_match =
      options.selection == nullptr ||
      SayUnmatchedPatterns(*options.selection, catalogue_, nullptr) == 0;
  if (plan_.refused_count() > 0 || !patterns_match) {
    if (options.dry_run) WriteLines();
    out_->Flush();
    int32_t refused = plan_.refused_count();
    if (!patterns_match) {
      refused +=
          SayUnmatchedPatterns(*options.selection, catalogue_, &messages);
    }
    MessageLog* log = messages.log();
    for (int32_t e = 0; e < plan_.edit_count(); ++e) {
      if (log != nullptr) log->set_subject(e);
      SayRefusal(plan_.edit(e));
    }
    if (log != nullptr) log->set_subject(-1);
    messages.Say(MessageId::kPutNothingWritten, {MessageArg::Number(refused)});
    return PutOutcome::kRefused;
  }
  if (plan_.unsafe()) {
    messages.Say(MessageId::kPutUnsafeLayout,
                 {MessageArg::User(targets_[0].path)});
    return PutOutcome::kNotStarted;
  }
  bool writes_elsewhere = false;
  for (int32_t i = 0; i < file_count_; ++i) {
    if (!targets_[i].in_place) writes_elsewhere = true;
  }
  if (plan_.edit_count() == 0 && !writes_elsewhere) {
    SayNothingToWrite();
    return PutOutcome::kDone;
  }
  if (options.dry_run) {
    WriteLines();
    return PutOutcome::kDone;
  }
  switch (commit_.Run(plan_, &image_, targets_, file_count_, messages)) {
    case CommitOutcome::kDone:
      break;
    case CommitOutcome::kNotWritten:
      return PutOutcome::kNotWritten;
    case CommitOutcome::kNotAsPlanned:
      return PutOutcome::kNotAsPlanned;
  }
  written_ = true;
  WriteLines();
  return PutOutcome::kDone;
}

// "DISK:00 TRK:01 SEC:01 record 0, 1024 bytes replaced, in the catalogue":
// the record, and the catalogue or the entry whose run holds it.
void Put::WriteSectorLine(const PlannedEdit& edit) {
  const SectorEdit& asked = *edit.sector;
  out_->Format("DISK:%02x TRK:%02x", static_cast<unsigned>(asked.disk),
               static_cast<unsigned>(asked.track));
  if (edit.record >= 0) {
    out_->Format(" record %d, %d bytes ", edit.record, edit.padded);
  } else {
    out_->Ascii(" ");
  }
  out_->Ascii(OutcomeWord(edit));
  if (edit.refusal == Refusal::kNone && edit.other == PlaceSet::kCatalogue) {
    out_->Ascii(", in the catalogue");
  } else if (edit.refusal == Refusal::kNone && edit.other >= 0) {
    CatalogueEntry owner;
    DecodeCatalogueEntry(CatalogueEntryBytes(catalogue_, edit.other), &owner);
    out_->Format(", in the run of entry %d (", edit.other);
    out_->Cp932(owner.name, TextOut::Controls::kShownOnTerminal);
    out_->Ascii(")");
  }
  out_->Ascii("\n");
}

void Put::ResolveSectorFiles() {
  for (int32_t i = 0; i < options_->sector_edit_count; ++i) {
    SectorEdit& edit = options_->sector_edits[i];
    if (i >= PutOptions::kMaxSectorEdits) {
      edit.path = nullptr;
      continue;
    }
    edit.reason =
        port::ResolvePath(edit.file, sector_paths_[i], port::kMaxPath);
    edit.path = edit.reason.ok() ? sector_paths_[i] : nullptr;
  }
}

// A run that writes nothing and was asked for no edit says so, naming the
// folder: a forgotten -C looks like this. The JSON report says it itself.
void Put::SayNothingToWrite() {
  if (options_->json || options_->quiet) return;
  char current[port::kMaxPath];
  const char* folder = options_->folder;
  if (folder == nullptr) {
    folder =
        port::ResolvePath(".", current, sizeof current).ok() ? current : ".";
  }
  out_->Flush();
  messages_->Say(MessageId::kPutNothingToWrite, {MessageArg::User(folder)});
}

int RunPut(const PutOptions& options, Program* program) {
  static Put put;
  if (options.json) program->messages.KeepIn(put.log());
  return program->Finish(
      ExitStatusOf(put.Run(options, &program->out, program->messages)));
}

}  // namespace d88
