// SPDX-License-Identifier: MIT

#include "tool/new_image.h"

#include <cstring>

#include "port/file.h"
#include "port/status.h"
#include "port/temporary_file.h"
#include "port/text.h"
#include "tool/blank_image.h"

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

// The name path ends in, after its folder.
const char* LastName(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (port::IsPathSeparator(*at)) name = at + 1;
  }
  return name;
}

// The steps of one run, each saying what went wrong.
class ImageMaker {
 public:
  ImageMaker(const NewOptions& options, const Messages& messages)
      : options_(options), messages_(messages) {}

  // Spells --name into both disks. False, having said why, when it cannot
  // be a disk name.
  bool SpellName();

  // Finds where each file goes: a path that names nothing is made there;
  // one that names a file is refused without --force, and otherwise the
  // file it finally names is replaced, so that a symbolic link stays one.
  // False, having said why, for a file that cannot be made or both paths
  // naming one file.
  bool FindTargets();

  // Writes each file under a temporary name, synced and closed. False,
  // having said why, when one cannot be; nothing is then in place.
  bool WriteFiles();

  // Puts every file in place, Disk B's file first. False, having said why,
  // when one cannot be.
  bool PutInPlace();

 private:
  // True when the two targets name one file, made already or not.
  bool SameFile();

  void SayCannotWrite(int32_t file, const port::Status& status) const {
    messages_.Say(
        MessageId::kNewCannotWrite,
        {MessageArg::User(options_.images[file]), MessageArg::Failure(status)});
  }

  const NewOptions& options_;
  const Messages& messages_;
  BlankDisk disks_[2];
  BlankDiskWriter writer_;
  char targets_[2][port::kMaxPath];
  char folders_[2][port::kMaxPath];  // of the targets, for SameFile
  port::TemporaryFile files_[2];
};

bool ImageMaker::SpellName() {
  for (int32_t d = 0; d < 2; ++d) {
    disks_[d].media_type = options_.media_type;
    disks_[d].tracks = options_.tracks;
    disks_[d].catalogue = d == 0;
  }
  if (options_.name == nullptr) return true;
  // Code page 932 takes at most two bytes for each byte of the host's
  // spelling: a name that fails to fit here has no spelling at all.
  char spelled[2 * kMaxNameText + 1];
  const MessageArg name = MessageArg::User(options_.name);
  if (std::strlen(options_.name) > kMaxNameText) {
    messages_.Say(MessageId::kNewNameTooLong, {name});
    return false;
  }
  if (!port::HostNameToCp932(options_.name, spelled, sizeof spelled)) {
    messages_.Say(MessageId::kNewBadName, {name});
    return false;
  }
  const size_t length = std::strlen(spelled);
  if (length > static_cast<size_t>(kDiskNameSize)) {
    messages_.Say(MessageId::kNewNameTooLong, {name});
    return false;
  }
  for (BlankDisk& disk : disks_) std::memcpy(disk.name, spelled, length);
  return true;
}

bool ImageMaker::FindTargets() {
  for (int32_t i = 0; i < options_.image_count; ++i) {
    const char* path = options_.images[i];
    port::FileInfo info;
    port::Status status = port::GetFileInfo(path, &info);
    if (status.ok() && !options_.force) {
      messages_.Say(MessageId::kNewExists, {MessageArg::User(path)});
      return false;
    }
    if (status.ok() && !info.regular) {
      // A folder or a device is never replaced by an image.
      status = port::Status::Own(port::Operation::kCreate,
                                 port::OwnReason::kNotRegularFile);
    } else if (status.ok()) {
      status = port::ResolvePath(path, targets_[i], sizeof targets_[i]);
    } else if (port::IsNotFound(status)) {
      status = std::strlen(path) < sizeof targets_[i]
                   ? port::Status()
                   : port::PathTooLong(port::Operation::kCreate);
      if (status.ok()) std::strcpy(targets_[i], path);
    }
    if (!status.ok()) {
      SayCannotWrite(i, status);
      return false;
    }
  }
  if (options_.image_count == 2 && SameFile()) {
    messages_.Say(MessageId::kNewSameFile,
                  {MessageArg::User(options_.images[0]),
                   MessageArg::User(options_.images[1])});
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
         port::SameHostName(LastName(targets_[0]), LastName(targets_[1]));
}

bool ImageMaker::WriteFiles() {
  for (int32_t i = 0; i < options_.image_count; ++i) {
    port::TemporaryFile& file = files_[i];
    port::Status status = file.CreateBeside(targets_[i]);
    // One file holds both disks; two hold one each.
    const int32_t first = i;
    const int32_t last = options_.image_count == 1 ? 1 : i;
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

bool ImageMaker::PutInPlace() {
  const port::Placement placement =
      options_.force ? port::Placement::kReplace : port::Placement::kKeep;
  int32_t made = -1;
  // Disk A's file, which holds the catalogue, last.
  for (int32_t i = options_.image_count - 1; i >= 0; --i) {
    const port::Status status = files_[i].PutInPlace(targets_[i], placement);
    if (status.ok()) {
      made = i;
      continue;
    }
    if (!options_.force && port::IsAlreadyExists(status)) {
      messages_.Say(MessageId::kNewExists,
                    {MessageArg::User(options_.images[i])});
    } else {
      SayCannotWrite(i, status);
    }
    if (made >= 0) {
      messages_.Say(MessageId::kNewPartlyMade,
                    {MessageArg::User(options_.images[made]),
                     MessageArg::User(options_.images[i])});
    }
    return false;
  }
  // The new names on the disk too; the files are in place whatever this
  // says.
  for (int32_t i = 0; i < options_.image_count; ++i) {
    port::SyncFolderOf(targets_[i]);
  }
  return true;
}

}  // namespace

int RunNew(const NewOptions& options, const Messages& messages) {
  ImageMaker run(options, messages);
  const bool made = run.SpellName() && run.FindTargets() && run.WriteFiles() &&
                    run.PutInPlace();
  return made ? 0 : 1;
}

}  // namespace d88
