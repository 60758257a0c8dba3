// SPDX-License-Identifier: MIT

// Files on WASI. A WASI module has the descriptors its host hands out
// (file_descriptor.cpp) but no processes, signals, temporary folder or
// duplicated descriptors: what needs one of those is refused or has
// nothing to do.

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "port/file.h"

namespace port {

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
  if (link(from, to) != 0) return Status::FromErrno(Operation::kRename, errno);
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

// WASI delivers no signals: a run its host stops ends at once, with nothing
// run on the way out, and a write past a size limit fails as any write does.
void SetUpFileWriting() {}

void HoldInterruptions(bool) {}

bool RemoveOnInterrupt(const char*) { return true; }

}  // namespace port
