// SPDX-License-Identifier: MIT

#include "tool/edit/layout.h"

#include <algorithm>

namespace d88 {

// Header spans are made for every disk that selects, even ones not marked, so walks of marked
// disks are also checked against headers of unmarked ones.
LayoutProblem LayoutCheck::Check(D88Image* image, const bool* disks) {
  LayoutProblem problem = {LayoutFault::kNone, -1, -1, -1, -1, -1};
  Span* const spans = spans_;
  int32_t count = 0;
  for (int32_t d = 0; d < image->GetDiskCount(); ++d) {
    if (!image->SelectDisk(d)) continue;
    const int32_t file = image->GetDiskFile();
    const int64_t offset = image->GetDiskOffset();
    spans[count++] = {offset, offset + kDiskHeaderSize, file, d, -1};
    if (!disks[d]) continue;
    for (int32_t t = 0; t < kTrackCount; ++t) {
      const int64_t start = image->GetTrackStart(t);
      if (start >= 0) {
        spans[count++] = {start, offset + image->GetDiskSize(), file, d, t};
      }
    }
  }
  // By place; a walk that two track entries (or disks) start at is one
  // walk, which must stay inside every disk it belongs to.
  std::sort(spans, spans + count, [](const Span& a, const Span& b) {
    if (a.file != b.file) return a.file < b.file;
    if (a.start != b.start) return a.start < b.start;
    return (a.track < 0) > (b.track < 0);  // headers first
  });
  // Highest header end seen so far in this file; since headers sort first at equal starts, a walk
  // starting at or inside any earlier header is caught.
  int64_t headers_end = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Span& span = spans[i];
    if (i == 0 || spans[i - 1].file != span.file) headers_end = 0;
    if (span.track < 0) {
      headers_end = std::max(headers_end, span.limit);
      continue;
    }
    // Set before the checks, so any returned fault names this walk.
    problem.file = span.file;
    problem.disk = span.disk;
    problem.track = span.track;
    if (span.start < headers_end) {
      problem.fault = LayoutFault::kIntoHeader;
      return problem;
    }
    // Every entry of the group must fit its own disk, so the tightest disk end bounds the walk.
    int64_t disk_end = span.limit;
    int32_t next = i + 1;
    while (next < count && spans[next].file == span.file &&
           spans[next].start == span.start && spans[next].track >= 0) {
      disk_end = std::min(disk_end, spans[next].limit);
      ++next;
    }
    const bool next_in_file = next < count && spans[next].file == span.file;
    // The walk may run only up to the next span in the file: with a walk at 1000, the next span at
    // 1200 and the disk ending at 5000, the limit is 1200.
    const int64_t limit =
        next_in_file ? std::min(disk_end, spans[next].start) : disk_end;
    // MeasureWalk reads the selected disk, and the map loop left the last one selected.
    image->SelectDisk(span.disk);
    WalkExtent extent;
    image->MeasureWalk(span.track, limit, &extent);
    if (extent.past_limit) {
      // Past the limit but within the disk means the limit was the next span's start, so
      // spans[next] exists.
      if (extent.end > disk_end) {
        problem.fault = LayoutFault::kPastDisk;
      } else if (spans[next].track < 0) {
        problem.fault = LayoutFault::kIntoHeader;
      } else {
        problem.fault = LayoutFault::kSharedRecords;
        problem.other_disk = spans[next].disk;
        problem.other_track = spans[next].track;
      }
      return problem;
    }
    if (extent.ends == LookupEnd::kCutShort) {
      problem.fault = LayoutFault::kPastFile;
      return problem;
    }
    if (extent.ends == LookupEnd::kReadError) {
      problem.fault = LayoutFault::kReadError;
      return problem;
    }
    // Skips the rest of the group, already measured as one walk.
    i = next - 1;
  }
  problem.fault = LayoutFault::kNone;
  return problem;
}

}  // namespace d88
