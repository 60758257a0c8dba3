// SPDX-License-Identifier: MIT

// The deep shapes a fuzzing benchmark counts, recognised from a run's image
// files and a put's output. Off unless D88_FUZZ_SHAPES names a counter file,
// so that ordinary runs pay nothing. The file holds one 64-bit counter per
// Shape in the host's byte order (`od -An -t u8` reads it), mapped into
// every process that names it, libFuzzer's -fork children too; a count
// stays counted when a run crashes.

#ifndef FUZZ_SHAPES_H_
#define FUZZ_SHAPES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace d88fuzz {

enum class Shape : int {
  kRuns,            // every run counted
  kSharedDisks,     // two disks share bytes, and an entry reads from each
  kWholeCatalogue,  // every entry in use reads whole (one at least)
  kSpanningRun,     // an entry's run reads into a second track
  kPutMoved,        // a put moved a file ("moved from ...")
  kPutExtended,     // a put extended a run ("extended")
  kCount,
};

class ShapeCounter {
 public:
  // This process's counter; null when D88_FUZZ_SHAPES is not set.
  static ShapeCounter* Get();

  // Counts a run and the shapes its image files (as the reader takes them:
  // the first file's disks, then the second's) reach.
  void CountRun(const std::vector<Bytes>& images);

  // Counts the shapes a put's output lines show.
  void CountPutOutput(const char* text, size_t size);

 private:
  explicit ShapeCounter(uint64_t* counts) : counts_(counts) {}
  void Add(Shape shape);

  uint64_t* counts_;
};

}  // namespace d88fuzz

#endif  // FUZZ_SHAPES_H_
