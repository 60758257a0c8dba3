// SPDX-License-Identifier: MIT

// A mutator that knows the D88 layout and the catalogue, shared by the
// harnesses (LLVMFuzzerCustomMutator and LLVMFuzzerCustomCrossOver are
// defined in image_mutator.cpp).
//
// It reads an input (fuzz/fuzz_input.h) as its image files' disks, tracks,
// records and catalogue entries and changes them as wholes: size fields,
// media and write-protect bytes, track table entries, record IDs, counts and
// data lengths, records added, removed and repeated, tracks and disks added,
// disks that alias others, entries and their names, runs made readable and
// free sectors made beside them, two files split and joined, and the edits a
// put makes. Images stay small: a track holds only the records something
// reads or a mutation placed there. Inputs it cannot read as disks, and some
// share of those it can, go to libFuzzer's own byte mutations; its
// cross-over swaps entries, tracks, disks and edits between two inputs.
//
// D88_FUZZ_PLAIN=1 in the environment turns it off: every mutation is then
// libFuzzer's own, cross-over included, for comparison.

#ifndef FUZZ_IMAGE_MUTATOR_H_
#define FUZZ_IMAGE_MUTATOR_H_

namespace d88fuzz {

// Whether the harness that links the mutator reads a framed input's edits,
// so that mutating them is worth a run. Each harness defines it.
extern const bool kHarnessTakesEdits;

}  // namespace d88fuzz

#endif  // FUZZ_IMAGE_MUTATOR_H_
