// SPDX-License-Identifier: MIT

#include "tool/edit/new_image.h"

#include <cstring>

#include "port/file.h"
#include "port/held_file.h"
#include "port/replacement.h"
#include "port/status.h"
#include "port/temporary_file.h"
#include "port/text.h"
#include "tool/edit/blank_image.h"

namespace d88 {

namespace {

// A name of more host bytes than this is too long however it is spelled:
// no character of code page 932 takes more than four bytes in any host
// spelling.
constexpr size_t kMaxNameText = 4 * kDiskNameSize;

// The folder part of path, its last separator left out: "." for a bare
// name. Requires room for kMaxPath bytes at folder.
void FolderOf(const char* path, char* folder) {
  size_t length = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (port::IsPathSeparator(path[i])) length = i == 0 ? 1 : i;
  }
  if (length == 0) {
    std::strcpy(folder, ".");
    return;
  }
  std::memcpy(folder, path, length);
  folder[length] = '\0';
}

// The steps of one run, each saying what went wrong. Holds a copy of each
// file and what puts them in place, about 0.5 MB: give it static storage.
class ImageMaker {
 public:
  ImageMaker() = default;
  ImageMaker(const ImageMaker&) = delete;
  ImageMaker& operator=(const ImageMaker&) = delete;

  // Makes the image options describe, saying what went wrong through
  // messages. Returns the exit status.
  int Run(const NewOptions& options, const Messages& messages);

 private:
  // Spells --name into both disks. False, having said why, when it cannot
  // be a disk name.
  bool SpellName();

  // Finds where each file goes: a path that names nothing is made there;
  // one that names a file is refused without --force, and otherwise the
  // file it finally names is replaced, so that a symbolic link stays one,
  // held and locked against other runs until then. False, having said why,
  // for a file that cannot be made or replaced, one another run is
  // editing, or both paths naming one file.
  bool FindTargets();

  // Writes each file under a temporary name, synced and closed. False,
  // having said why, when one cannot be; nothing is then in place.
  bool WriteFiles();

  // True when every file to be replaced is still the one held, unchanged,
  // and nothing took the name of one to be made; false, having said which,
  // otherwise.
  bool NothingChanged();

  // Puts every file in place, Disk B's file first: all of them, or none.
  // False, having said why, when one cannot be.
  bool PutInPlace();

  // True when the two targets name one file, made already or not.
  bool SameFile();

  void SayCannotWrite(int32_t file, const port::Status& status) const {
    messages_->Say(MessageId::kNewCannotWrite,
                   {MessageArg::User(options_->images[file]),
                    MessageArg::Failure(status)});
  }

  const NewOptions* options_ = nullptr;
  const Messages* messages_ = nullptr;
  BlankDisk disks_[2];
  BlankDiskWriter writer_;
  char targets_[2][port::kMaxPath];
  char folders_[2][port::kMaxPath];  // of the targets, for SameFile
  bool replaces_[2] = {};            // a file is there, with --force
  port::HeldFile replaced_[2];       // and held
  port::TemporaryFile files_[2];
  port::Replacement replacement_;
};

bool ImageMaker::SpellName() {
  for (int32_t d = 0; d < 2; ++d) {
    disks_[d].media_type = options_->media_type;
    disks_[d].tracks = options_->tracks;
    disks_[d].catalogue = d == 0;
  }
  if (options_->name == nullptr) return true;
  // Code page 932 takes at most two bytes for each byte of the host's
  // spelling: a name that fails to fit here has no spelling at all.
  char spelled[2 * kMaxNameText + 1];
  const MessageArg name = MessageArg::User(options_->name);
  if (std::strlen(options_->name) > kMaxNameText) {
    messages_->Say(MessageId::kNewNameTooLong, {name});
    return false;
  }
  if (!port::HostNameToCp932(options_->name, spelled, sizeof spelled)) {
    messages_->Say(MessageId::kNewBadName, {name});
    return false;
  }
  const size_t length = std::strlen(spelled);
  if (length > static_cast<size_t>(kDiskNameSize)) {
    messages_->Say(MessageId::kNewNameTooLong, {name});
    return false;
  }
  for (BlankDisk& disk : disks_) std::memcpy(disk.name, spelled, length);
  return true;
}

bool ImageMaker::FindTargets() {
  for (int32_t i = 0; i < options_->image_count; ++i) {
    const char* path = options_->images[i];
    replaces_[i] = false;
    port::FileInfo info;
    port::Status status = port::GetFileInfo(path, &info);
    if (status.ok() && !options_->force) {
      messages_->Say(MessageId::kNewExists, {MessageArg::User(path)});
      return false;
    }
    if (status.ok() && !info.regular) {
      // A folder or a device is never replaced by an image.
      status = port::Status::Own(port::Operation::kCreate,
                                 port::OwnReason::kNotRegularFile);
    } else if (status.ok()) {
      status = port::ResolvePath(path, targets_[i], sizeof targets_[i]);
      if (status.ok()) status = port::CheckReplaceable(targets_[i]);
      if (status.ok()) {
        status =
            replaced_[i].Hold(targets_[i], port::HeldFile::Lock::kExclusive);
      }
      replaces_[i] = status.ok();
    } else if (port::IsNotFound(status)) {
      status = std::strlen(path) < sizeof targets_[i]
                   ? port::Status()
                   : port::PathTooLong(port::Operation::kCreate);
      if (status.ok()) std::strcpy(targets_[i], path);
    }
    if (status.Is(port::Status::Source::kOwn,
                  static_cast<uint32_t>(port::OwnReason::kHeldElsewhere))) {
      messages_->Say(MessageId::kHeldElsewhere, {MessageArg::User(path)});
      return false;
    }
    if (!status.ok()) {
      SayCannotWrite(i, status);
      return false;
    }
  }
  if (options_->image_count == 2 && SameFile()) {
    messages_->Say(MessageId::kNewSameFile,
                   {MessageArg::User(options_->images[0]),
                    MessageArg::User(options_->images[1])});
    return false;
  }
  return true;
}

bool ImageMaker::SameFile() {
  port::FileIdentity first, second;
  if (port::GetFileIdentity(targets_[0], &first).ok() &&
      port::GetFileIdentity(targets_[1], &second).ok()) {
    return first == second;
  }
  // One is still to be made: the same name in the same folder.
  FolderOf(targets_[0], folders_[0]);
  FolderOf(targets_[1], folders_[1]);
  return port::GetFileIdentity(folders_[0], &first).ok() &&
         port::GetFileIdentity(folders_[1], &second).ok() && first == second &&
         port::SameHostName(port::LastName(targets_[0]),
                            port::LastName(targets_[1]));
}

bool ImageMaker::WriteFiles() {
  for (int32_t i = 0; i < options_->image_count; ++i) {
    port::TemporaryFile& file = files_[i];
    port::Status status = file.CreateBeside(targets_[i]);
    // One file holds both disks; two hold one each.
    const int32_t first = i;
    const int32_t last = options_->image_count == 1 ? 1 : i;
    for (int32_t d = first; status.ok() && d <= last; ++d) {
      status =
          writer_.Write(disks_[d], [&](const uint8_t* bytes, int32_t size) {
            return file.file()->WriteAll(bytes, size);
          });
    }
    if (status.ok()) status = file.Close(port::Sync::kYes);
    if (!status.ok()) {
      SayCannotWrite(i, status);
      return false;
    }
  }
  return true;
}

bool ImageMaker::NothingChanged() {
  for (int32_t i = 0; i < options_->image_count; ++i) {
    if (replaces_[i] && !replaced_[i].Unchanged()) {
      messages_->Say(MessageId::kChangedDuringRun,
                     {MessageArg::User(options_->images[i])});
      return false;
    }
  }
  for (port::HeldFile& file : replaced_) file.LetGoForRename();
  for (int32_t i = 0; i < options_->image_count; ++i) {
    // A file to be made is checked as it takes its name, by a rename that
    // replaces nothing.
    if (replaces_[i] && !replaced_[i].IsAt(targets_[i])) {
      messages_->Say(MessageId::kChangedDuringRun,
                     {MessageArg::User(options_->images[i])});
      return false;
    }
  }
  return true;
}

bool ImageMaker::PutInPlace() {
  // Disk A's file, which holds the catalogue, last.
  for (int32_t i = options_->image_count - 1; i >= 0; --i) {
    replacement_.Add(
        &files_[i], targets_[i],
        replaces_[i] ? port::Placement::kReplace : port::Placement::kKeep,
        nullptr);
  }
  port::Replacement::Failure failure;
  port::Status status = replacement_.Prepare(&failure);
  if (status.ok()) status = replacement_.Commit(&failure);
  const int32_t placed = replacement_.placed_before_failure();
  replacement_.Finish();
  if (status.ok()) return true;
  const int32_t failed = options_->image_count - 1 - failure.file;
  const MessageArg path = MessageArg::User(options_->images[failed]);
  if (port::IsAlreadyExists(status)) {
    // Made meanwhile: without --force it is kept, as any file is; with it,
    // it is no file the user saw.
    messages_->Say(
        options_->force ? MessageId::kChangedDuringRun : MessageId::kNewExists,
        {path});
  } else if (port::IsInUseElsewhere(status)) {
    messages_->Say(MessageId::kInUseElsewhere, {path});
  } else {
    SayCannotWrite(failed, status);
  }
  for (int32_t k = 0; k < placed; ++k) {
    const MessageArg made =
        MessageArg::User(options_->images[options_->image_count - 1 - k]);
    if (failure.put_back) {
      messages_->Say(MessageId::kPutBack, {made});
    } else {
      messages_->Say(MessageId::kNewPartlyMade, {made, path});
    }
  }
  return false;
}

int ImageMaker::Run(const NewOptions& options, const Messages& messages) {
  options_ = &options;
  messages_ = &messages;
  for (port::HeldFile& file : replaced_) file.Close();
  bool made = SpellName() && FindTargets() && WriteFiles();
  if (made) {
    port::PauseForTesting("checked");
    made = NothingChanged() && PutInPlace();
  }
  for (port::TemporaryFile& file : files_) file.Discard();
  for (port::HeldFile& file : replaced_) file.Close();
  return made ? 0 : 1;
}

}  // namespace

int RunNew(const NewOptions& options, Program* program) {
  static ImageMaker maker;
  return maker.Run(options, program->messages);
}

}  // namespace d88
