// SPDX-License-Identifier: MIT

// Files written under a temporary name beside where they go, then put in
// place: removed on interruption until then.

#ifndef PORT_TEMPORARY_FILE_H_
#define PORT_TEMPORARY_FILE_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {

// What becomes of a file that already has the name.
enum class Placement : uint8_t {
  kReplace,  // it is replaced
  kKeep,     // it stays, and putting in place fails
};

// Whether a file's data must reach the disk before it takes its name.
enum class Sync : uint8_t { kNo, kYes };

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  Status CreateBeside(const char* target);
  bool IsHeld() const { return slot_ >= 0; }
  File* file() { return &file_; }
  const char* path() const { return path_; }
  Status Close(Sync sync);
  Status PutInPlace(const char* target, Placement placement);
  Status PutInPlaceKeepingBackup(const char* target, const char* backup);
  void Discard();

 private:
  File file_;
  int slot_ = -1;
  char path_[kMaxPath];
};

}  // namespace port

#endif  // PORT_TEMPORARY_FILE_H_
