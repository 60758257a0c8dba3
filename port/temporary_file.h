// SPDX-License-Identifier: MIT

// Files written under a temporary name beside their target and put in place
// only once complete, so that no reader ever sees a file half written, and
// a failure or an interruption leaves what had the name as it was and no
// temporary file behind. Every file the programs write whole goes this way:
// extracted files, images put back, new images.
//
// Temporary names begin with '.', which no entry name that d88extract
// writes may, and end in ".tmp": FOLDER/.d88-PID-N.tmp. Each file held is
// named for removal on interruption in a slot of its own, which the
// facility finds and frees itself.

#ifndef PORT_TEMPORARY_FILE_H_
#define PORT_TEMPORARY_FILE_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {

// What becomes of a file that already has the name.
enum class Placement : uint8_t {
  kReplace,  // it is replaced
  kKeep,     // it stays, also when it appears while the file is written:
             // putting in place fails with a status IsAlreadyExists
             // recognises
};

// Whether a file's data must reach the disk before it takes its name.
enum class Sync : uint8_t {
  kNo,   // as safe as any file the system has just written: extracted files
  kYes,  // on the disk first, so that a power cut never leaves the name on
         // an empty or half-written file: images
};

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() { Discard(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates a new, empty file under a fresh name in the folder of target (a
  // path in the form GetArguments gives; a bare name means the current
  // folder), open for writing and reading at positions, with the
  // permissions a new file gets (0666 less the umask on POSIX), and names
  // it for removal on interruption in a slot of its own, with no
  // interruption possible between the two. Returns the reason on failure,
  // holding nothing: a path too long for the host is that (ENAMETOOLONG,
  // or longer than kMaxPath), "no free temporary name" only when 100 names
  // in a row are taken, "too many temporary files" when every slot is in
  // use. Requires nothing to be held, and SetUpFileWriting to have run.
  Status CreateBeside(const char* target);

  // True from a successful CreateBeside until the file is put in place or
  // discarded.
  bool IsHeld() const { return slot_ >= 0; }

  // The open file, from CreateBeside until Close. Requires IsHeld().
  File* file() { return &file_; }

  // The temporary path; "" when nothing is held.
  const char* path() const { return IsHeld() ? path_ : ""; }

  // Syncs the data to the disk when sync says so, then closes the file; it
  // keeps its temporary name and stays held, to be removed on interruption.
  // Returns the first step that failed; the file is closed either way.
  // Requires IsHeld().
  Status Close(Sync sync);

  // Renames the file to target: replacing what is there (kReplace), or only
  // where nothing has that name (kKeep; then a status IsAlreadyExists
  // recognises says that something has). A file still open is closed
  // first, unsynced. On success the file is no longer held; on failure it
  // stays held, for the caller to Discard. The new name reaches the disk
  // with SyncFolderOf(target). Requires IsHeld().
  Status PutInPlace(const char* target, Placement placement);

  // Gives the file at existing a further name beside it, held as this
  // object's and removed on interruption or Discard, so that the file
  // outlives a rename that takes the name existing: where the file system
  // has no hard links (vfat, exFAT), a copy of it instead, synced to the
  // disk, with its permissions as far as the file system keeps them. The
  // held file is closed. Returns the reason on failure, holding nothing.
  // Requires nothing to be held.
  Status KeepBeside(const char* existing);

  // Closes the file if open, removes it and frees its slot; nothing when
  // nothing is held.
  void Discard();

  // Closes the file if open and frees its slot, leaving it where it is: for
  // a file that must outlive the run.
  void Abandon();

 private:
  // How a fresh name is taken.
  enum class Take : uint8_t {
    kCreate,  // a new, empty file of that name, opened
    kLink,    // a second name for the file at existing
  };

  // Takes a fresh name beside target into path_, as take says, and names
  // it for removal in a free slot, all with interruptions held.
  Status TakeName(const char* target, Take take, const char* existing);

  // Forgets the name: frees its slot. The file must be gone or in place.
  void Release();

  File file_;
  int slot_ = -1;
  // Left as it is until a name is taken: a program holds many, in static
  // storage, and pages never touched cost nothing.
  char path_[kMaxPath];
};

// Host: makes every hard link the facility tries fail as on a file system
// that has none (vfat, exFAT), so that tests reach the copy that stands in
// for one; false restores them.
void FailHardLinksForTesting(bool fail);

}  // namespace port

#endif  // PORT_TEMPORARY_FILE_H_
