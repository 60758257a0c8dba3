// SPDX-License-Identifier: MIT

// New files put in place of several paths at once, all or none: every file
// takes its target's name, and a backup keeps the old file where asked;
// where one step fails, the steps done are put back, so that every target
// and every backup is as it was before. The files are written first, each
// under a temporary name beside its target (port/temporary_file.h).
//
// Before the first rename, a further name of every file that a rename will
// take over is kept beside it (a hard link; a copy where the file system
// has none), as far as putting back may need it. The targets are then
// renamed in the order given, the backups last, with interruptions held
// off; an older backup is replaced only once every target is in place.
// Only SIGKILL or a power cut between two renames can leave some targets
// new and others old, or a kept name behind.

#ifndef PORT_REPLACEMENT_H_
#define PORT_REPLACEMENT_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"
#include "port/temporary_file.h"

namespace port {

class Replacement {
 public:
  // As many as d88put writes image files.
  static constexpr int32_t kMaxFiles = 64;

  Replacement() = default;
  ~Replacement() { Finish(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Adds file, held and closed, to take the name target: replacing what is
  // there, or, with Placement::kKeep, only where nothing has the name. With
  // a backup path, the file that target names before keeps that name,
  // replacing an older file of it. The paths must outlive the replacement.
  // Returns false, adding nothing, when kMaxFiles are added.
  bool Add(TemporaryFile* file, const char* target, Placement placement,
           const char* backup);

  // Where a step failed.
  struct Failure {
    int32_t file = -1;       // in the order added
    bool at_backup = false;  // the step concerned the file's backup
    bool put_back = true;    // every step done before was put back
  };

  // Keeps a further name of each file that the renames will take over and
  // that putting back may need. Returns the first failure, with nothing
  // renamed and nothing kept, and fills *failure. Requires
  // SetUpFileWriting to have run.
  Status Prepare(Failure* failure);

  // Puts every file in place, in the order added, then keeps the backups,
  // with interruptions held off, and makes the new names last on the disk.
  // Returns success; or the first step's failure, after putting back every
  // step done, with *failure filled: put_back is false only where putting
  // back failed too, which leaves the further names of old files beside
  // their targets. Requires Prepare to have succeeded.
  Status Commit(Failure* failure);

  // How many files had the name of their target when the step that failed
  // came: the first that many in the order added (all of them where a
  // backup's step failed), put back since unless failure.put_back is
  // false.
  int32_t placed_before_failure() const { return placed_before_failure_; }

  // Removes the further names kept, but where Commit could not put back;
  // forgets every file added. Nothing when nothing was added.
  void Finish();

 private:
  struct Item {
    TemporaryFile* file;
    const char* target;
    Placement placement;
    const char* backup;
    bool had_target;        // a file had the name target before
    bool had_backup;        // and one the name backup
    FileIdentity identity;  // of the new file
    bool placed;            // it has the name target
    bool backed_up;         // the old file has the name backup
  };

  // The steps done, put back in reverse order. Returns false when one
  // cannot be.
  bool PutBack();

  Item items_[kMaxFiles];
  // A further name of each item's old file, and of its older backup.
  TemporaryFile old_files_[kMaxFiles];
  TemporaryFile older_backups_[kMaxFiles];
  int32_t count_ = 0;
  int32_t placed_before_failure_ = 0;
  bool keep_kept_ = false;  // putting back failed: nothing kept is removed
};

}  // namespace port

#endif  // PORT_REPLACEMENT_H_
