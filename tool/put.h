// SPDX-License-Identifier: MIT

// d88put's work: files of a folder written back into their catalogue entries
// (tool/put_plan.h says where), all or nothing.
//
// Every image file that changes is copied to a temporary file beside it,
// the planned sectors and catalogue bytes are written into the copy, the
// copy is synced to disk and checked against the original: the only bytes
// that differ lie inside the planned writes, and a fresh reader of the
// copies extracts every changed entry as its file and every other entry as
// before. Only then is each copy renamed over its image, the file without
// the catalogue first and the one holding it last, with interruptions held
// off meanwhile. Whatever fails or interrupts the run before, no image is
// touched and no temporary file remains; after SIGKILL, only a temporary
// file may remain.

#ifndef TOOL_PUT_H_
#define TOOL_PUT_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/messages.h"
#include "tool/selection.h"
#include "tool/text_out.h"

namespace d88 {

struct PutOptions {
  char* const* images;  // image paths, counted from where the program started
  int32_t image_count;
  const char* folder;        // where the files are; null for the current folder
  const char* const* added;  // --add names
  int32_t added_count;
  // The entries whose files are compared, as d88extract chooses them; null
  // for every entry. The others stay as they are.
  const Selection* selection;
  bool dry_run;               // plan and say so, change nothing
  bool ignore_write_protect;  // write disks marked write-protected
};

// What a track walk check found wrong with an image: walks that share bytes
// with another walk or a disk header, or run past their disk or file.
enum class LayoutFault : uint8_t {
  kNone,
  kSharedRecords,
  kPastDisk,
  kPastFile,
  kIntoHeader,
  kReadError,
};

struct LayoutProblem {
  LayoutFault fault;
  int32_t file;  // the image file, as D88Image::GetDiskFile numbers them
  int32_t disk, track;
  int32_t other_disk, other_track;  // for kSharedRecords
};

// Maps the bytes of every track walk of the disks marked in disks (64
// flags) and says what is wrong, if anything: a write into one walk's data
// must never change what another track, or a disk header, reads.
LayoutProblem CheckLayout(D88Image* image, const bool* disks);

// Puts the files of options.folder back into the images, writing one line
// per entry put to out and what went wrong to messages. Returns the exit
// status: 0 when every differing file was put (or none differed), 1 when the
// run could not start, 2 when a file was refused or the check failed and
// nothing changed. Requires port::SetUpFileWriting and the text set-up to have
// run; the current folder is left at options.folder.
int RunPut(const PutOptions& options, TextOut* out, const Messages& messages);

}  // namespace d88

#endif  // TOOL_PUT_H_
