// SPDX-License-Identifier: MIT

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "port/file.h"
#include "port/file_descriptor.h"

namespace port {

namespace {

Status Errno(Operation operation) {
  return Status::FromErrno(operation, errno);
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
