// SPDX-License-Identifier: MIT

// Reading the catalogue of a two-disk image and the runs of its entries
// (tool/catalogue/format.h gives the bytes), listing an entry, and the
// names its file may take on this host.

#ifndef TOOL_CATALOGUE_CATALOGUE_H_
#define TOOL_CATALOGUE_CATALOGUE_H_

#include <cstdint>
#include <cstdio>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "port/text.h"
#include "tool/catalogue/format.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

// Selects the entry's disk and the file geometry, ready for its sectors.
// Returns false when the image has no such disk.
bool SelectEntryDisk(D88Image* image, const CatalogueEntry& entry);

// Writes the entry's listing line, e.g.
// "DATA1      DISK:01 TRK:10 SEC:03 SIZE:2800\n".
void WriteListingLine(TextOut* out, const CatalogueEntry& entry);

// Writes the listing line without its line end, for a line that says more.
void WriteListingFields(TextOut* out, const CatalogueEntry& entry);

// Why a name cannot be a file of the current folder on this host.
enum class NameProblem : uint8_t {
  kNone,
  kEmpty,
  kDotFirst,  // "." and "..", and hidden files such as ".profile", which
              // an image has no business planting
  kSlash,     // it would lead into another folder
  kHost,      // the host cannot spell it, or keeps it for itself
};
NameProblem CheckFileName(const char* name);

// The message that words problem, e.g. "begins with '.'".
MessageId NameProblemMessage(NameProblem problem);

// The English words for problem, as d88info's report gives them.
const char* NameProblemText(NameProblem problem);

// True when name can only mean a plain file in the current folder here.
inline bool IsSafeFileName(const char* name) {
  return CheckFileName(name) == NameProblem::kNone;
}

// How reading a run ends.
enum class RunEnd {
  kComplete,       // every piece was read
  kEmpty,          // the run asks for no bytes
  kNoDisk,         // the image has no disk of the entry's index
  kNoTrack,        // the run reached a track that is absent
  kSectorMissing,  // a sector of the run is not found
  kCutShort,       // the file ends before a sector of the run does
  kSectorShort,    // a sector holds fewer bytes than its piece
  kReadError,      // the image could not be read where the run needed it
};

struct RunOutcome {
  RunEnd end;
  int32_t bytes_read;  // bytes of the whole pieces read before the run ended
};

// Reads total bytes as a run from (track, c, h, r, n) on the selected disk
// into buffer, which it first zeroes: bytes the run does not read stay zero,
// while a short sector's own bytes are kept. Never reports kNoDisk. Requires
// room for total bytes in buffer.
RunOutcome ReadRun(D88Image* image, int32_t track, int32_t c, int32_t h,
                   int32_t r, int32_t n, uint8_t* buffer, int32_t total);

// The message that says why a run read less than it asked for, e.g. "first
// sector not found"; "complete" when it did not.
MessageId StopReasonMessage(const RunOutcome& run);

// Its English words, as d88info's report gives them.
const char* StopReason(const RunOutcome& run);

// Selects disk and reads what would be its catalogue, were it Disk A, into
// catalogue, which must hold kCatalogueSize bytes. Bytes that are not read
// are zero; a short sector's own bytes are kept. Reports kNoDisk when the
// image has no such disk.
RunOutcome ReadCatalogueOf(D88Image* image, int32_t disk, uint8_t* catalogue);

// Selects Disk A and reads its catalogue, as ReadCatalogueOf does.
inline RunOutcome ReadCatalogue(D88Image* image, uint8_t* catalogue) {
  return ReadCatalogueOf(image, 0, catalogue);
}

}  // namespace d88

#endif  // TOOL_CATALOGUE_CATALOGUE_H_
