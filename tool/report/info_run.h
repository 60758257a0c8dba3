// SPDX-License-Identifier: MIT

// d88info's run: the images opened, the report built and written as text or
// as JSON, and the disk order said where it seems wrong.

#ifndef TOOL_REPORT_INFO_RUN_H_
#define TOOL_REPORT_INFO_RUN_H_

#include <cstdint>

#include "d88/format.h"
#include "tool/cli/program.h"
#include "tool/report/dump.h"

namespace d88 {

struct InfoOptions {
  // Every track of two disks in one run.
  static constexpr int32_t kMaxDumps = 2 * kTrackCount;

  bool tracks = false;  // also every present track's records
  bool json = false;    // one JSON document instead of text
  // --dump and --dump-entry: the bytes of these records instead of the
  // report.
  DumpRange dumps[kMaxDumps];
  int32_t dump_count = 0;
  const char* dump_entries[kMaxDumps];
  int32_t dump_entry_count = 0;
  char* const* images = nullptr;
  int32_t image_count = 0;
};

// Reports on the images as options say, writing through program. Returns
// the exit status: 0 when the report was written, 1 when an image cannot be
// opened or an entry to dump is not found, 2 when the report could not be
// written.
int RunInfo(const InfoOptions& options, Program* program);

}  // namespace d88

#endif  // TOOL_REPORT_INFO_RUN_H_
