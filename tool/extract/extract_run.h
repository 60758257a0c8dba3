// SPDX-License-Identifier: MIT

// d88extract's run: the images opened and checked, the catalogue listed and
// its files extracted, into a folder of the user's or, in a window of its
// own, into one made beside the first image.

#ifndef TOOL_EXTRACT_EXTRACT_RUN_H_
#define TOOL_EXTRACT_EXTRACT_RUN_H_

#include <cstdint>

#include "tool/catalogue/selection.h"
#include "tool/cli/program.h"
#include "tool/extract/extraction.h"

namespace d88 {

struct ExtractOptions {
  Mode mode = Mode::kExtract;
  bool list = true;              // write the listing
  bool keep_old_files = false;   // never replace a file that was there
  const char* folder = nullptr;  // -C; null: the current folder
  Selection selection;           // --only and --exclude
  char* const* images = nullptr;
  int32_t image_count = 0;
  // Started from Explorer, or by images dropped on it: a console window of
  // its own, which closes the moment the program ends (HasOwnWindow).
  bool own_window = false;
};

// True when the program has a console window of its own. The environment
// variable D88EXTRACT_TEST_OWN_WINDOW=1 stands for such a start on any host:
// a hook for tests.
bool HasOwnWindow();

// Keeps a window of its own open until the user has read it: up to Enter,
// or the end of the input.
void WaitForEnter(Program* program);

// Extracts as options say, writing through program. Returns the exit
// status: 0 when every entry with a size was extracted whole and the
// listing written, 1 when the run could not start, 2 when something was
// lost or kept.
int RunExtract(const ExtractOptions& options, Program* program);

}  // namespace d88

#endif  // TOOL_EXTRACT_EXTRACT_RUN_H_
