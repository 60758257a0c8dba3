// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "port/check.h"
#include "port/file.h"
#include "port/file_descriptor.h"

namespace port {

namespace {

Status Errno(Operation operation) {
  return Status::FromErrno(operation, errno);
}

// The files an interruption removes, kept ready for the signal handler.
char interrupt_paths[kInterruptSlots][kMaxPath];
volatile sig_atomic_t interrupt_path_set[kInterruptSlots] = {};

// How many holds of HoldInterruptions are open.
int hold_depth = 0;

// Off in fuzzing builds, where thousands of runs a second must not each
// wait for the disk.
constexpr bool kSyncToDisk = D88_SYNC_TO_DISK != 0;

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
  for (int slot = 0; slot < kInterruptSlots; ++slot) {
    if (interrupt_path_set[slot]) unlink(interrupt_paths[slot]);
  }
  signal(signal_number, SIG_DFL);
  // Delivered once this handler returns, with the default action.
  raise(signal_number);
}

}  // namespace

Status File::OpenStandardInput(FileKind* kind) {
  Close();
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Errno(Operation::kOpen);
  return internal::AdoptDescriptor(fd, &handle_, kind);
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

uint32_t ProcessNumber() { return static_cast<uint32_t>(getpid()); }

void Wait(int32_t milliseconds) {
  struct timespec time = {milliseconds / 1000,
                          static_cast<long>(milliseconds % 1000) * 1000000};
  nanosleep(&time, nullptr);
}

namespace internal {

// flock rather than fcntl's locks, which end when the process closes any
// descriptor of the file, however it got it.
Status LockDescriptor(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Status();
    if (errno != EINTR) return Errno(Operation::kOpen);
  }
}

}  // namespace internal

Status File::Duplicate(File* copy) const {
  copy->Close();
  const int fd = fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Errno(Operation::kOpen);
  copy->handle_ = fd;
  return Status();
}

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
  D88_CHECK(hold || hold_depth > 0);
  hold_depth += hold ? 1 : -1;
  // Only the outermost hold blocks the signals, and only its release lets
  // them through.
  if (hold_depth != (hold ? 1 : 0)) return;
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaddset(&signals, signal_number);
  }
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

bool RemoveOnInterrupt(int slot, const char* path) {
  interrupt_path_set[slot] = 0;
  if (path == nullptr) return true;
  const size_t length = std::strlen(path);
  if (length >= kMaxPath) return false;
  std::memcpy(interrupt_paths[slot], path, length + 1);
  interrupt_path_set[slot] = 1;
  return true;
}

Status File::SetPermissionsOf(const FileInfo& info) {
  const int fd = static_cast<int>(handle_);
  struct stat own;
  if (fstat(fd, &own) != 0) return Errno(Operation::kPermissions);
  // The owner and group first: changing them may clear set-ID bits, which
  // the mode then puts back. Only the superuser may give a file away, and a
  // group only its members: where that is refused the file stays this
  // user's, as any file the user writes.
  if (own.st_uid != info.owner || own.st_gid != info.group) {
    (void)!fchown(fd, static_cast<uid_t>(info.owner),
                  static_cast<gid_t>(info.group));
  }
  return fchmod(fd, static_cast<mode_t>(info.permissions)) == 0
             ? Status()
             : Errno(Operation::kPermissions);
}

Status CheckWritable(const char* path) {
  FileInfo info;
  const Status status = GetFileInfo(path, &info);
  if (!status.ok()) return status;
  if (info.read_only)
    return Status::Own(Operation::kOpen, OwnReason::kReadOnly);
  if (access(path, W_OK) != 0) return Errno(Operation::kOpen);
  return CheckReplaceable(path);
}

namespace internal {

Status CheckOwnerMayReplace(const char* path, const FileInfo& info) {
  // The folder the name lies in, which a rename changes.
  char folder[kMaxPath];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else {
    const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length >= sizeof folder) {
      return Status::FromErrno(Operation::kInspect, ENAMETOOLONG);
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
  }
  struct stat holder;
  if (stat(folder, &holder) != 0) return Errno(Operation::kInspect);
  // A sticky folder (/tmp) lets a name be taken over only by the owner of
  // the file or of the folder; the superuser may anyway.
  const uid_t user = geteuid();
  if ((holder.st_mode & S_ISVTX) != 0 && user != 0 && info.owner != user &&
      holder.st_uid != user) {
    return Status::Own(Operation::kRename, OwnReason::kStickyFolder);
  }
  return Status();
}

}  // namespace internal

Status ResolvePath(const char* path, char* resolved, size_t size) {
  char full[PATH_MAX];
  if (realpath(path, full) == nullptr) return Errno(Operation::kInspect);
  if (std::strlen(full) >= size) {
    return Status::FromErrno(Operation::kInspect, ENAMETOOLONG);
  }
  std::strcpy(resolved, full);
  return Status();
}

Status SyncFolderOf(const char* path) {
  if (!kSyncToDisk) return Status();
  char folder[kMaxPath];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else if (slash == path) {
    std::strcpy(folder, "/");
  } else {
    const size_t length = static_cast<size_t>(slash - path);
    if (length >= sizeof folder) {
      return Status::FromErrno(Operation::kSync, ENAMETOOLONG);
    }
    std::memcpy(folder, path, length);
    folder[length] = '\0';
  }
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Errno(Operation::kSync);
  const Status status = fsync(fd) == 0 ? Status() : Errno(Operation::kSync);
  close(fd);
  return status;
}

}  // namespace port
