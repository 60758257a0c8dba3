// SPDX-License-Identifier: MIT

// The calls on files that the hosts with POSIX descriptors share: POSIX
// itself and WASI, whose C library offers the same calls on the descriptors
// its host hands out.

#include "port/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#include "port/check.h"
#include "port/file.h"
#include "port/temporary_file.h"

namespace port {

namespace {

// Reads errno at once, so it must be called before any other call that could change errno;
// AdoptDescriptor takes it before close.
Status Errno(Operation operation) {
  return Status::FromErrno(operation, errno);
}

// Block devices count as positional, like regular files. Anything not a folder, character device,
// regular file or block device, such as a FIFO or socket, is a stream.
FileKind KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
  if (S_ISCHR(info.st_mode)) return FileKind::kDevice;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
    return FileKind::kPositional;
  }
  return FileKind::kStream;
}

// Off in fuzzing builds, where thousands of runs a second must not each
// wait for the disk.
constexpr bool kSyncToDisk = D88_SYNC_TO_DISK != 0;

// Set by FailHardLinksForTesting.
bool fail_hard_links = false;

}  // namespace

namespace internal {

// The permission mask keeps the setuid, setgid and sticky bits too. read_only holds only when none
// of the three write bits (0222) is set. For example, 2 s and 5 ns give a stamp of 2000000005.
void FillInfo(const struct stat& stat_info, FileInfo* info) {
  info->kind = KindOf(stat_info);
  info->regular = S_ISREG(stat_info.st_mode);
  info->size = static_cast<int64_t>(stat_info.st_size);
  info->identity = {static_cast<uint64_t>(stat_info.st_dev),
                    static_cast<uint64_t>(stat_info.st_ino)};
  info->permissions = static_cast<uint32_t>(stat_info.st_mode & 07777);
  info->read_only = (stat_info.st_mode & 0222) == 0;
  info->owner = static_cast<uint32_t>(stat_info.st_uid);
  info->group = static_cast<uint32_t>(stat_info.st_gid);
  // Unsigned, so that no time can overflow: only equality counts.
  info->change_stamp = static_cast<int64_t>(
      static_cast<uint64_t>(stat_info.st_ctim.tv_sec) * 1000000000u +
      static_cast<uint64_t>(stat_info.st_ctim.tv_nsec));
}

// Takes ownership of fd. If fstat fails, fd is closed so nothing leaks, and *handle is left
// untouched.
Status AdoptDescriptor(int fd, intptr_t* handle, FileKind* kind) {
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const Status status = Errno(Operation::kOpen);
    close(fd);
    return status;
  }
  *kind = KindOf(info);
  *handle = fd;
  return Status();
}

}  // namespace internal

// Retries open after EINTR. O_CLOEXEC keeps the descriptor out of programs this process starts.
Status File::OpenForReading(const char* path, FileKind* kind) {
  Close();
  for (;;) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return internal::AdoptDescriptor(fd, &handle_, kind);
    if (errno != EINTR) return Errno(Operation::kOpen);
  }
}

// O_EXCL makes open fail with EEXIST, which IsAlreadyExists recognises, when anything has the
// name, a symbolic link included. The umask narrows 0666.
Status File::CreateNew(const char* path) {
  Close();
  for (;;) {
    const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      return Status();
    }
    if (errno != EINTR) return Errno(Operation::kCreate);
  }
}

// A result of 0 is the end of the file and is passed on as *got 0. Only EINTR is retried.
Status File::ReadSome(uint8_t* dest, int32_t size, int32_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t n =
        read(static_cast<int>(handle_), dest, static_cast<size_t>(size));
    if (n >= 0) {
      *got = static_cast<int32_t>(n);
      return Status();
    }
    if (errno != EINTR) return Errno(Operation::kRead);
  }
}

// pread leaves the descriptor's position unchanged, which is why this method can be const.
Status File::ReadSomeAt(int64_t offset, uint8_t* dest, int32_t size,
                        int32_t* got) const {
  *got = 0;
  for (;;) {
    const ssize_t n =
        pread(static_cast<int>(handle_), dest, static_cast<size_t>(size),
              static_cast<off_t>(offset));
    if (n >= 0) {
      *got = static_cast<int32_t>(n);
      return Status();
    }
    if (errno != EINTR) return Errno(Operation::kRead);
  }
}

Status File::WriteSome(const uint8_t* data, int32_t size, int32_t* wrote) {
  *wrote = 0;
  for (;;) {
    const ssize_t n =
        write(static_cast<int>(handle_), data, static_cast<size_t>(size));
    if (n > 0) {
      *wrote = static_cast<int32_t>(n);
      return Status();
    }
    // A write that takes nothing and says no more would never end.
    if (n == 0) return Status::FromErrno(Operation::kWrite, EIO);
    if (errno != EINTR) return Errno(Operation::kWrite);
  }
}

// Returns EIO when nothing is written, for the same reason as WriteSome.
Status File::WriteSomeAt(int64_t offset, const uint8_t* data, int32_t size,
                         int32_t* wrote) {
  *wrote = 0;
  for (;;) {
    const ssize_t n =
        pwrite(static_cast<int>(handle_), data, static_cast<size_t>(size),
               static_cast<off_t>(offset));
    if (n > 0) {
      *wrote = static_cast<int32_t>(n);
      return Status();
    }
    if (n == 0) return Status::FromErrno(Operation::kWrite, EIO);
    if (errno != EINTR) return Errno(Operation::kWrite);
  }
}

Status File::GetInfo(FileInfo* info) const {
  struct stat stat_info;
  if (fstat(static_cast<int>(handle_), &stat_info) != 0) {
    return Errno(Operation::kInspect);
  }
  internal::FillInfo(stat_info, info);
  return Status();
}

// The checks use fstat on the opened descriptor, so they judge the file actually opened, whatever
// path names by then. A file that is not regular is refused before any lock is taken. Every
// failure closes fd, and since Close ran first, the File is then left with no file. O_NONBLOCK has
// no effect on reads of a regular file.
Status File::OpenForReplacing(const char* path, bool lock, FileInfo* info) {
  Close();
  int fd = -1;
  // Non-blocking, so that a FIFO put at path meanwhile cannot hold the run
  // up; it is refused below, as anything but a regular file is.
  do {
    fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Errno(Operation::kOpen);
  struct stat stat_info;
  Status status;
  if (fstat(fd, &stat_info) != 0) {
    status = Errno(Operation::kOpen);
  } else if (!S_ISREG(stat_info.st_mode)) {
    status = Status::Own(Operation::kOpen, OwnReason::kNotRegularFile);
  } else if (lock) {
    status = internal::LockDescriptor(fd);
  }
  if (!status.ok()) {
    close(fd);
    return status;
  }
  internal::FillInfo(stat_info, info);
  handle_ = fd;
  return Status();
}

// Uses the same device and inode pair as FillInfo, so it matches GetFileIdentity and GetInfo. A
// failure is reported as kOpen.
Status File::GetIdentity(FileIdentity* identity) const {
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) {
    return Errno(Operation::kOpen);
  }
  *identity = {static_cast<uint64_t>(info.st_dev),
               static_cast<uint64_t>(info.st_ino)};
  return Status();
}

// The handle is cleared before close, so a second Close returns success without touching the
// descriptor.
Status File::Close() {
  if (handle_ == kNoHandle) return Status();
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  // The descriptor is gone whatever close says, also after EINTR: it is
  // never closed twice.
  return close(fd) == 0 || errno == EINTR ? Status() : Errno(Operation::kClose);
}

// rename replaces an existing file at to in one step.
Status RenameReplacing(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? Status() : Errno(Operation::kRename);
}

// The test switch fails with EPERM, which IsNoHardLink recognises, just as vfat does.
Status LinkFile(const char* existing, const char* link_path) {
  if (fail_hard_links) return Status::FromErrno(Operation::kLink, EPERM);
  return link(existing, link_path) == 0 ? Status() : Errno(Operation::kLink);
}

void FailHardLinksForTesting(bool fail) { fail_hard_links = fail; }

// EXDEV covers links across file systems and EMLINK covers a file at its link limit.
bool IsNoHardLink(const Status& status) {
  // vfat and exFAT say EPERM.
  for (const int error : {EPERM, ENOTSUP, EOPNOTSUPP, EXDEV, EMLINK, ENOSYS}) {
    if (status.Is(Status::Source::kErrno, static_cast<uint32_t>(error))) {
      return true;
    }
  }
  return false;
}

// stat follows symbolic links, so a link and its target give one identity.
Status GetFileIdentity(const char* path, FileIdentity* identity) {
  struct stat info;
  if (stat(path, &info) != 0) return Errno(Operation::kOpen);
  *identity = {static_cast<uint64_t>(info.st_dev),
               static_cast<uint64_t>(info.st_ino)};
  return Status();
}

Status RemoveFile(const char* path) {
  return unlink(path) == 0 ? Status() : Errno(Operation::kRemove);
}

Status ChangeFolder(const char* path) {
  return chdir(path) == 0 ? Status() : Errno(Operation::kChangeFolder);
}

// The umask narrows 0777. An existing name fails with EEXIST.
Status MakeFolder(const char* path) {
  return mkdir(path, 0777) == 0 ? Status() : Errno(Operation::kMakeFolder);
}

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

bool IsAlreadyExists(const Status& status) {
  return status.Is(Status::Source::kErrno, EEXIST);
}

// Retries fsync after EINTR. Any other error returns with kSync.
Status File::Sync() {
  if (!kSyncToDisk) return Status();
  for (;;) {
    if (fsync(static_cast<int>(handle_)) == 0) return Status();
    if (errno != EINTR) return Errno(Operation::kSync);
  }
}

// Extending fills with zeros. A failure is reported as kWrite.
Status File::SetSize(int64_t size) {
  for (;;) {
    if (ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0) {
      return Status();
    }
    if (errno != EINTR) return Errno(Operation::kWrite);
  }
}

// stat only inspects and never opens, which is why a FIFO at path cannot make this wait.
Status GetFileInfo(const char* path, FileInfo* info) {
  struct stat stat_info;
  if (stat(path, &stat_info) != 0) return Errno(Operation::kInspect);
  internal::FillInfo(stat_info, info);
  return Status();
}

// lstat sees the link itself and stat follows it. Only ENOENT from stat counts as dangling, so any
// other failure, such as EACCES or ELOOP, gives false.
bool IsDanglingLink(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0 && S_ISLNK(info.st_mode) &&
         stat(path, &info) != 0 && errno == ENOENT;
}

// Both codes are tested because a system may give EWOULDBLOCK and EAGAIN different values.
bool IsLockedElsewhere(const Status& status) {
  return status.Is(Status::Source::kErrno, EWOULDBLOCK) ||
         status.Is(Status::Source::kErrno, EAGAIN);
}

bool IsNotSupported(const Status& status) {
  return status.Is(Status::Source::kErrno, ENOTSUP) ||
         status.Is(Status::Source::kErrno, EOPNOTSUPP) ||
         status.Is(Status::Source::kErrno, ENOSYS);
}

// Nothing keeps a name from being taken over while a descriptor is open.
bool IsInUseElsewhere(const Status&) { return false; }

bool RenameReplacesOpenFiles() { return true; }

// ENOTDIR comes when a folder part of the path names a file, so nothing of the name exists.
bool IsNotFound(const Status& status) {
  return status.Is(Status::Source::kErrno, ENOENT) ||
         status.Is(Status::Source::kErrno, ENOTDIR);
}

Status PathTooLong(Operation operation) {
  return Status::FromErrno(operation, ENAMETOOLONG);
}

}  // namespace port
