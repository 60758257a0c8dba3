// SPDX-License-Identifier: MIT

// Carrying an edit plan out, all or nothing.
//
// Every image file that changes, or that is to be written elsewhere, is
// copied to a temporary file beside where it goes, the planned bytes are
// written into the copy, the copy is synced to the disk and checked: the
// only bytes that differ from the image lie inside the planned writes, and a
// fresh reader of the copies reads the catalogue as planned, every file put
// as it was written and every other entry as before. Last, every file the
// run read must still be as it was read, and every path it replaces must
// still name the file it read: another writer may have changed them
// meanwhile. Only then is each copy put in place, the file holding Disk A
// last, with interruptions held off; a backup, where asked for, keeps the
// file each one replaces; where one rename fails, those done are put back.
// Whatever fails or interrupts the run before, no file is touched and no
// temporary file remains; after SIGKILL, only a temporary file may remain.

#ifndef TOOL_EDIT_COMMIT_H_
#define TOOL_EDIT_COMMIT_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/held_file.h"
#include "port/replacement.h"
#include "port/temporary_file.h"
#include "tool/edit/plan.h"
#include "tool/text/messages.h"

namespace d88 {

// One image file of a run: the file read, and where its new bytes go.
struct ImageTarget {
  const char* path;               // as given, for messages
  char resolved[port::kMaxPath];  // the file read, every link followed
  port::FileInfo info;            // of the file read, as it was held
  port::HeldFile image;           // the file read, held for the whole run
  // Where the new bytes go: the image itself, or the file of -o.
  const char* output_path;      // as given, for messages
  char output[port::kMaxPath];  // every link of it followed
  bool in_place;                // output is the image itself
  bool output_exists;           // and a file is there already
  port::FileInfo output_info;   // of that file
  port::HeldFile held_output;   // that file, held, where it is not in place
  // With --backup, where the file replaced goes: output with "~" added;
  // "" for none.
  char backup[port::kMaxPath];
  char backup_shown[port::kMaxPath];  // as the user names it, for messages
  port::HeldFile held_backup;         // the older backup there, held
  bool backup_held;                   // and it is
  bool backup_absent;                 // nothing had the backup's name
};

// How carrying a plan out ended.
enum class CommitOutcome : uint8_t {
  kDone,          // every copy is in place
  kNotWritten,    // a copy could not be written or put in place; said
  kNotAsPlanned,  // a copy did not check, or a file changed during the run;
                  // said
};

class EditCommit {
 public:
  // Reads the copies back through a reader of its own, which keeps what it
  // reads in cache: that of the image's reader may serve, since what a
  // cache keeps is keyed by the open file it came from. Requires cache to
  // outlive the commit.
  explicit EditCommit(ReaderCache* cache) : copy_reader_(cache) {}
  EditCommit(const EditCommit&) = delete;
  EditCommit& operator=(const EditCommit&) = delete;

  // Carries plan out on the count image files of image (numbered as
  // image numbers them), each written where its target says: an image in
  // place only when the plan writes into it, the file of -o always, keeping
  // the file replaced as the target's backup where it names one. Closes
  // image's files, and lets go of the targets' held files where the host
  // must (port::HeldFile::LetGoForRename), before anything is put in place.
  // Whatever does not end kDone leaves every file as it was, having said
  // why. Requires a plan with no refusal that is not unsafe, made from
  // image, whose files are read through the targets' held files, and the
  // current folder to be the one the plan read the files from.
  CommitOutcome Run(const EditPlan& plan, D88Image* image, ImageTarget* targets,
                    int32_t count, const Messages& messages);

 private:
  CommitOutcome WriteCopy(int32_t index);
  bool LoadFile(int32_t edit);
  bool StillAsRead(int32_t edit);
  bool CheckCopyBytes(int32_t index);
  bool CheckCopiesReadBack();
  bool NothingChanged();
  CommitOutcome PutCopiesInPlace();
  void DiscardCopies();

  const EditPlan* plan_ = nullptr;
  D88Image* image_ = nullptr;
  ImageTarget* targets_ = nullptr;
  int32_t count_ = 0;
  const Messages* messages_ = nullptr;
  D88Image copy_reader_;
  port::TemporaryFile copies_[kMaxDisks];
  port::Replacement replacement_;
  int32_t order_[kMaxDisks];  // the image file of each copy put in place
  // What each put's file was as it went into the copies, so that the check
  // tells a file changed meanwhile from a copy that reads wrong.
  port::FileInfo read_as_[EditPlan::kMaxPlannedEdits];
  int32_t loaded_ = -1;  // the edit whose file is in file_data_
  uint8_t file_data_[kMaxPutFileSize + 1];
  // Room to copy and compare in: a chunk of the image and of its copy, an
  // entry's run before and after, the catalogue as the copy reads it.
  static constexpr int32_t kCommitChunk = 1 << 18;
  uint8_t chunk_[kCommitChunk];
  uint8_t copied_chunk_[kCommitChunk];
  uint8_t old_run_[kMaxPutFileSize];
  uint8_t new_run_[kMaxPutFileSize];
  uint8_t copied_catalogue_[kCatalogueSize];
};

}  // namespace d88

#endif  // TOOL_EDIT_COMMIT_H_
