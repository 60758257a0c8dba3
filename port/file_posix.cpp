// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "port/file.h"

namespace port {

namespace {

Status Errno(Operation operation) {
  return Status::FromErrno(operation, errno);
}

FileKind KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
  if (S_ISCHR(info.st_mode)) return FileKind::kDevice;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) {
    return FileKind::kPositional;
  }
  return FileKind::kStream;
}

// Takes fd as the file's handle once its kind is known.
Status Adopt(int fd, intptr_t* handle, FileKind* kind) {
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

// The file an interruption removes, kept ready for the signal handler.
char interrupt_path[256];
volatile sig_atomic_t interrupt_path_set = 0;

// rename that fails where to exists; -1 with EINVAL (or ENOSYS) where the
// host or its file system has no such rename.
int RenameNoReplace(const char* from, const char* to) {
#if D88_HAVE_RENAMEAT2
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

extern "C" void RemoveAndReraise(int signal_number) {
  // Only calls that are safe in a signal handler: unlink, signal, raise.
  if (interrupt_path_set) unlink(interrupt_path);
  signal(signal_number, SIG_DFL);
  // Delivered once this handler returns, with the default action.
  raise(signal_number);
}

}  // namespace

Status File::OpenForReading(const char* path, FileKind* kind) {
  Close();
  for (;;) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) return Adopt(fd, &handle_, kind);
    if (errno != EINTR) return Errno(Operation::kOpen);
  }
}

Status File::OpenStandardInput(FileKind* kind) {
  Close();
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Errno(Operation::kOpen);
  return Adopt(fd, &handle_, kind);
}

Status File::CreateNew(const char* path) {
  Close();
  for (;;) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      return Status();
    }
    if (errno != EINTR) return Errno(Operation::kCreate);
  }
}

Status File::CreateTemporary() {
  Close();
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
  char path[4096];
  if (std::snprintf(path, sizeof path, "%s/d88extract-XXXXXX", folder) >=
      static_cast<int>(sizeof path)) {
    return Status::FromErrno(Operation::kCreate, ENAMETOOLONG);
  }
  const int fd = mkstemp(path);
  if (fd < 0) return Errno(Operation::kCreate);
  // Gone from the folder at once: nothing is left behind, whatever happens.
  unlink(path);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  handle_ = fd;
  return Status();
}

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

Status File::GetIdentity(FileIdentity* identity) const {
  struct stat info;
  if (fstat(static_cast<int>(handle_), &info) != 0) {
    return Errno(Operation::kOpen);
  }
  *identity = {static_cast<uint64_t>(info.st_dev),
               static_cast<uint64_t>(info.st_ino)};
  return Status();
}

Status File::Close() {
  if (handle_ == kNoHandle) return Status();
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  // The descriptor is gone whatever close says, also after EINTR: it is
  // never closed twice.
  return close(fd) == 0 || errno == EINTR ? Status() : Errno(Operation::kClose);
}

Status RenameReplacing(const char* from, const char* to) {
  return std::rename(from, to) == 0 ? Status() : Errno(Operation::kRename);
}

Status RenameWithoutReplacing(const char* from, const char* to) {
  if (RenameNoReplace(from, to) == 0) return Status();
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return Errno(Operation::kRename);
  }
  // The file system cannot rename so: a second name that fails where one
  // exists, then the first removed, does the same in two steps.
  if (link(from, to) != 0) return Errno(Operation::kRename);
  unlink(from);
  return Status();
}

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

bool IsAlreadyExists(const Status& status) {
  return status.Is(Status::Source::kErrno, EEXIST);
}

uint32_t ProcessNumber() { return static_cast<uint32_t>(getpid()); }

void SetUpFileWriting() {
  // A file-size limit then fails the write with EFBIG instead of killing the
  // process with the temporary file still there.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndReraise;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal the caller chose to ignore (nohup, a shell's background job)
    // stays ignored.
    if (sigaction(signal_number, nullptr, &old) == 0 &&
        old.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

void HoldInterruptions(bool hold) {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&signals, signal_number);
  }
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

bool RemoveOnInterrupt(const char* path) {
  interrupt_path_set = 0;
  if (path == nullptr) return true;
  const size_t length = std::strlen(path);
  if (length >= sizeof interrupt_path) return false;
  std::memcpy(interrupt_path, path, length + 1);
  interrupt_path_set = 1;
  return true;
}

}  // namespace port
