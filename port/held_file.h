// SPDX-License-Identifier: MIT

// A file that a run reads and will replace, held open for the whole run:
// locked against other runs that would edit it, read through the handle
// that holds it, and checked, before anything takes its name, to be still
// the file read and unchanged. The lock keeps out the programs that take
// it; a writer that takes none (an emulator, a copy) is caught by the
// check, which compares the file's identity, size and change stamp (a time
// that every change of its data moves, and no user can set back).

#ifndef PORT_HELD_FILE_H_
#define PORT_HELD_FILE_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {

class HeldFile {
 public:
  enum class Lock : uint8_t {
    kNone,       // only read: a run that writes nothing
    kExclusive,  // one run at a time
  };

  HeldFile() = default;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Closes any earlier file, then opens the regular file at path (fewer
  // than kMaxPath bytes) and takes the lock that lock says, making sure
  // that path still names the file locked: another run may put a new file
  // in its place between the open and the lock, so it tries a few times.
  // Fills info(). Returns the reason on failure, holding nothing: own
  // reason kHeldElsewhere where another run holds the lock or keeps
  // replacing the file, kNotRegularFile for anything but a regular file.
  Status Hold(const char* path, Lock lock);

  bool IsHeld() const { return file_.IsOpen(); }

  // What the file was when it was held.
  const FileInfo& info() const { return info_; }

  // The handle that holds it, to read at positions. Requires IsHeld().
  const File& file() const { return file_; }

  // Opens in *copy a further handle on the held file, for a reader of its
  // own, reading what this one reads. Requires IsHeld().
  Status OpenCopy(File* copy) const;

  // True when the file held is as it was when held: the same size and
  // change stamp. Requires IsHeld().
  bool Unchanged() const;

  // True when path names the file held, unchanged since it was held.
  bool IsAt(const char* path) const;

  // Closes the handle where a rename cannot take the name of a file held
  // open (Windows), ending the lock with it, so that the renames that
  // follow can; nothing elsewhere.
  void LetGoForRename();

  void Close() { file_.Close(); }

 private:
  File file_;
  FileInfo info_ = {};
  char path_[kMaxPath];  // as held, for hosts without further handles
};

}  // namespace port

#endif  // PORT_HELD_FILE_H_
