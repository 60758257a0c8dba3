// SPDX-License-Identifier: MIT

// d88put's run: the images and the folder checked, the edits planned
// (tool/edit/plan.h), said, and carried out (tool/edit/commit.h), all or
// nothing.

#ifndef TOOL_EDIT_PUT_H_
#define TOOL_EDIT_PUT_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue/check.h"
#include "tool/catalogue/selection.h"
#include "tool/cli/program.h"
#include "tool/edit/commit.h"
#include "tool/edit/layout.h"
#include "tool/edit/plan.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

struct PutOptions {
  static constexpr int32_t kMaxSectorEdits = 64;

  char* const* images;  // image paths, counted from where the program started
  int32_t image_count;
  const char* folder;  // where the files are; null for the current folder
  const EditList* edits = nullptr;  // --add, --delete, --rename; null: none
  // --sector: each record's data replaced with a file's bytes, its path as
  // given; the run makes the paths absolute before entering the folder.
  SectorEdit* sector_edits = nullptr;
  int32_t sector_edit_count = 0;
  bool pad = false;  // --pad: a short file of --sector is zero-filled
  // The entries whose files are compared, as d88extract chooses them; null
  // for every entry. The others stay as they are.
  const Selection* selection = nullptr;
  // -o: where each image file's new bytes go, one per image file, counted
  // from where the program started; none: each image in place.
  const char* const* outputs = nullptr;
  int32_t output_count = 0;
  bool backup = false;                // keep each file replaced as NAME~
  bool dry_run = false;               // plan and say so, change nothing
  bool quiet = false;                 // no lines, and no notice that
                                      // nothing is to be written
  bool ignore_write_protect = false;  // write disks marked write-protected
  // Write the report of the run as one JSON document (tool/edit/put_report.h)
  // instead of the lines; requires the messages to keep a MessageLog.
  bool json = false;
};

// How a run of d88put ended.
enum class PutOutcome : uint8_t {
  kDone,          // every change was made, or none was needed
  kNotStarted,    // the images, the outputs, the backups or the folder would
                  // not do; nothing was planned or written
  kRefused,       // an edit was refused; nothing was written
  kNotAsPlanned,  // the new image did not check, or a file changed during
                  // the run; nothing was written
  kNotWritten,    // a copy could not be written or put in place; every file
                  // is as it was
};

// The exit status of a run that ended so: 0 for kDone; 1 when the run
// could not start or write; 2 when an edit was refused or nothing was
// written for what changed.
int ExitStatusOf(PutOutcome outcome);

// One run of d88put, its steps as methods. About 12 MB with its reader's
// cache: give it static storage.
class Put {
 public:
  Put() : image_(&cache_), commit_(&cache_) {}
  Put(const Put&) = delete;
  Put& operator=(const Put&) = delete;

  // Puts the files of options.folder and the edits into the images,
  // writing one line per change to out (or, with options.json, the JSON
  // report) and what went wrong to messages. Requires port::SetUpFileWriting
  // and the text set-up to have run; the current folder is left at
  // options.folder.
  PutOutcome Run(const PutOptions& options, TextOut* out,
                 const Messages& messages);

  // Where messages keep what the run says, for the JSON report.
  MessageLog* log() { return &said_; }

 private:
  // The steps before the plan: each false, having said why, when the run
  // cannot start.
  bool CheckImageFiles();
  bool CheckOutputs();
  bool CheckBackups();
  bool HoldFiles();
  bool OpenImages();
  bool CheckImage();
  bool EnterFolder();
  PutOutcome CheckAndCarry();
  PutOutcome Carry();
  void SayRefusal(const PlannedEdit& edit);
  void SayNothingToWrite();
  void WriteSectorLine(const PlannedEdit& edit);
  // Makes the paths of sector edits absolute: they count from where the
  // program started, as -o does.
  void ResolveSectorFiles();
  void WriteLines();
  void LetGoOfFiles();

  const PutOptions* options_ = nullptr;
  TextOut* out_ = nullptr;
  const Messages* messages_ = nullptr;
  ReaderCache cache_;
  D88Image image_;
  EditPlan plan_;
  EditCommit commit_;
  int32_t file_count_ = 0;
  bool planned_ = false;  // plan_ holds this run's plan
  bool written_ = false;  // the images were replaced, or -o written
  ImageTarget targets_[kMaxDisks];
  port::FileIdentity identities_[kMaxDisks];
  uint8_t catalogue_[kCatalogueSize];
  CatalogueChecker checker_;
  CatalogueCheck check_;
  LayoutCheck layout_;
  MessageLog said_;
  char sector_paths_[PutOptions::kMaxSectorEdits][port::kMaxPath];
};

// Runs d88put once with options, writing through program. Returns the exit
// status (ExitStatusOf), 2 also where the lines could not be written.
int RunPut(const PutOptions& options, Program* program);

}  // namespace d88

#endif  // TOOL_EDIT_PUT_H_
