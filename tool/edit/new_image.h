// SPDX-License-Identifier: MIT

// d88new's work: a blank two-disk image (tool/edit/blank_image.h) made as one
// file holding Disk A and Disk B, or as one file per disk, each written
// whole under a temporary name beside it and put in place only when every
// file is complete.

#ifndef TOOL_EDIT_NEW_IMAGE_H_
#define TOOL_EDIT_NEW_IMAGE_H_

#include <cstdint>

#include "tool/cli/program.h"
#include "tool/text/messages.h"

namespace d88 {

struct NewOptions {
  uint8_t media_type = 0;
  int32_t tracks = 0;             // kMinBlankTracks to kMaxBlankTracks
  const char* name = nullptr;     // as the host spells arguments; null: none
  bool force = false;             // replace files of the images' names
  char* const* images = nullptr;  // Disk A's file, then Disk B's if apart
  int32_t image_count = 0;        // 1 or 2
};

// Makes the image options describe: checks the name and that no file has
// an image's name (unless options.force: then each file there is held and
// locked against other runs), before anything is written; then writes every
// file under a temporary name beside it, synced, and only then, once no
// file held has changed, puts them in place, Disk B's file first: without
// force, never over a file that appeared meanwhile; where one cannot be put
// in place, the other is put back. Says what went wrong through program's
// messages. Returns the exit status: 0 when the image was made, 1
// otherwise.
int RunNew(const NewOptions& options, Program* program);

}  // namespace d88

#endif  // TOOL_EDIT_NEW_IMAGE_H_
