// SPDX-License-Identifier: MIT

// Files on WASI. A WASI module has the descriptors its host hands out
// (file_descriptor.cpp) but no processes, signals, temporary folder or
// duplicated descriptors: what needs one of those is refused or has
// nothing to do.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "port/file.h"
#include "port/file_descriptor.h"

namespace port {

namespace {

Status Errno(Operation operation) {
  return Status::FromErrno(operation, errno);
}

// Symbolic links followed in one path before it counts as a loop, as on
// Linux.
constexpr int kMaxLinks = 40;

// The path resolved so far ("" is the root), what is left of it to walk,
// and the target of a link met on the way.
char walked[kMaxPath];
char pending[kMaxPath];
char link_target[kMaxPath];

// Sets pending to first, then second; false when that does not fit.
bool SetPending(const char* first, size_t first_length, const char* second) {
  const size_t second_length = std::strlen(second);
  if (first_length + second_length >= kMaxPath) return false;
  // second may lie in pending itself, after where first goes.
  std::memmove(pending + first_length, second, second_length + 1);
  std::memmove(pending, first, first_length);
  return true;
}

}  // namespace

Status File::OpenStandardInput(FileKind*) {
  // Without dup, standard input cannot be had as a file of its own.
  Close();
  return Status::FromErrno(Operation::kOpen, ENOTSUP);
}

Status File::CreateTemporary() {
  // No temporary folder is handed to a module, nor a way to make a file
  // with a name no one else can take.
  Close();
  return Status::FromErrno(Operation::kCreate, ENOTSUP);
}

Status RenameWithoutReplacing(const char* from, const char* to) {
  // WASI has no rename that refuses to replace: a second name that fails
  // where one exists, then the first removed, does the same in two steps.
  // Not every host refuses that link, though (the browser's shim replaces
  // what has the name), so a name already there is refused first: a module
  // is one thread, and nothing else runs in its host's files meanwhile.
  struct stat info;
  if (lstat(to, &info) == 0) {
    return Status::FromErrno(Operation::kRename, EEXIST);
  }
  if (errno != ENOENT) return Errno(Operation::kRename);
  if (link(from, to) != 0) return Errno(Operation::kRename);
  unlink(from);
  return Status();
}

uint32_t ProcessNumber() {
  // No process ids: a random number keeps two runs in one folder apart as
  // well, and the names are made to fail where they exist anyway.
  static uint32_t number = 0;
  static bool drawn = false;
  if (!drawn) {
    drawn = true;
    if (getentropy(&number, sizeof number) != 0) number = 0;
  }
  return number;
}

void Wait(int32_t milliseconds) {
  struct timespec time = {milliseconds / 1000,
                          static_cast<long>(milliseconds % 1000) * 1000000};
  nanosleep(&time, nullptr);
}

// WASI delivers no signals: a run its host stops ends at once, with nothing
// run on the way out, and a write past a size limit fails as any write does.
void SetUpFileWriting() {}

void HoldInterruptions(bool) {}

bool RemoveOnInterrupt(int, const char*) { return true; }

// A module's files have no permissions of their own to keep or to check.
Status File::SetPermissionsOf(const FileInfo&) { return Status(); }

Status CheckWritable(const char* path) { return CheckReplaceable(path); }

// No folder keeps a name from being taken over by its owner's files alone.
Status internal::CheckOwnerMayReplace(const char*, const FileInfo&) {
  return Status();
}

namespace internal {

// One program runs at a time in a module's host files: no other run can
// edit an image meanwhile.
Status LockDescriptor(int) { return Status(); }

}  // namespace internal

// Without dup, a further handle on an open file cannot be had.
Status File::Duplicate(File* copy) const {
  copy->Close();
  return Status::FromErrno(Operation::kOpen, ENOTSUP);
}

// The C library offers no realpath: the path is walked name by name from the
// current folder or the root, "." and ".." taken as they come and every
// symbolic link replaced by its target.
Status ResolvePath(const char* path, char* resolved, size_t size) {
  walked[0] = '\0';
  bool fits = true;
  if (path[0] == '/') {
    fits = SetPending("", 0, path);
  } else {
    if (getcwd(link_target, sizeof link_target) == nullptr) {
      return Errno(Operation::kInspect);
    }
    const size_t length = std::strlen(link_target);
    if (length + 1 < kMaxPath) {
      link_target[length] = '/';
      link_target[length + 1] = '\0';
    }
    fits = length + 1 < kMaxPath && SetPending(link_target, length + 1, path);
  }
  int links = 0;
  for (size_t at = 0; fits;) {
    while (pending[at] == '/') ++at;
    if (pending[at] == '\0') break;
    size_t end = at;
    while (pending[end] != '\0' && pending[end] != '/') ++end;
    const size_t length = end - at;
    const size_t base = std::strlen(walked);
    if (length == 1 && pending[at] == '.') {
      at = end;
      continue;
    }
    if (length == 2 && pending[at] == '.' && pending[at + 1] == '.') {
      char* slash = std::strrchr(walked, '/');
      if (slash != nullptr) *slash = '\0';
      at = end;
      continue;
    }
    if (base + 1 + length >= kMaxPath) {
      fits = false;
      break;
    }
    walked[base] = '/';
    std::memcpy(walked + base + 1, pending + at, length);
    walked[base + 1 + length] = '\0';
    const ssize_t got = readlink(walked, link_target, sizeof link_target);
    if (got < 0) {
      // EINVAL: a name that is no link, taken as it is; so is every name
      // where the host has no links at all (the browser's shim says
      // ENOTSUP).
      if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS) {
        return Errno(Operation::kInspect);
      }
      at = end;
      continue;
    }
    if (++links > kMaxLinks) {
      return Status::FromErrno(Operation::kInspect, ELOOP);
    }
    const size_t target_length = static_cast<size_t>(got);
    if (target_length >= sizeof link_target) {
      fits = false;
      break;
    }
    // The link's target takes the place of its name; an absolute one starts
    // again from the root.
    walked[link_target[0] == '/' ? 0 : base] = '\0';
    fits = SetPending(link_target, target_length, pending + end);
    at = 0;
  }
  if (walked[0] == '\0') std::strcpy(walked, "/");
  if (!fits || std::strlen(walked) >= size) {
    return Status::FromErrno(Operation::kInspect, ENAMETOOLONG);
  }
  std::strcpy(resolved, walked);
  return Status();
}

// The host decides when a module's writes reach the disk.
Status SyncFolderOf(const char*) { return Status(); }

}  // namespace port
