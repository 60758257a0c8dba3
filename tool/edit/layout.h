// SPDX-License-Identifier: MIT

// Whether an image's layout lets an edit write into it at all: a write into
// one sector's data must never change what another track, or a disk header,
// reads. Disks that no disk drive could produce (tracks sharing records,
// walks running past their disk or file) are refused before anything is
// planned.

#ifndef TOOL_EDIT_LAYOUT_H_
#define TOOL_EDIT_LAYOUT_H_

#include <cstdint>

#include "d88/d88image.h"

namespace d88 {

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

// Checks layouts, with room of its own for a map of every walk and disk
// header: about 340 KB, give it static storage.
class LayoutCheck {
 public:
  LayoutCheck() = default;
  LayoutCheck(const LayoutCheck&) = delete;
  LayoutCheck& operator=(const LayoutCheck&) = delete;

  // Maps the bytes of every track walk of the disks marked in disks (64
  // flags) and says what is wrong, if anything. A walk that two track
  // entries (or two disks that repeat one another) start at is one walk,
  // which must stay inside every disk it belongs to.
  LayoutProblem Check(D88Image* image, const bool* disks);

 private:
  // A walk or a disk header in the map.
  struct Span {
    int64_t start;
    int64_t limit;  // for a walk: where its disk ends
    int32_t file;
    int32_t disk;
    int32_t track;  // -1 for a disk header
  };

  Span spans_[kMaxDisks * (kTrackCount + 1)];
};

}  // namespace d88

#endif  // TOOL_EDIT_LAYOUT_H_
