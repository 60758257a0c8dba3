// SPDX-License-Identifier: MIT

#include "tool/catalogue/catalogue.h"

#include <cstdio>
#include <cstring>

#include "port/check.h"
#include "port/text.h"
#include "tool/text/messages.h"

namespace d88 {

// The sector range is set whether or not the disk could be selected, so the image is left with
// file geometry either way, and only the selection decides the result.
bool SelectEntryDisk(D88Image* image, const CatalogueEntry& entry) {
  const bool selected = image->SelectDisk(entry.disk);
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  return selected;
}

// The name fills kCatalogueNameSize columns, and the numbers print as hex of at least two digits:
// a ten-sector file has length 10240 bytes, which prints as SIZE:2800.
void WriteListingFields(TextOut* out, const CatalogueEntry& entry) {
  out->PaddedName(entry.name, kCatalogueNameSize,
                  TextOut::Controls::kShownOnTerminal);
  out->Format(
      "  DISK:%02x TRK:%02x SEC:%02x SIZE:%02x",
      static_cast<unsigned>(entry.disk), static_cast<unsigned>(entry.track),
      static_cast<unsigned>(entry.sector), static_cast<unsigned>(entry.length));
}

void WriteListingLine(TextOut* out, const CatalogueEntry& entry) {
  WriteListingFields(out, entry);
  out->Ascii("\n");
}

// The checks run cheapest first and the first one that fails decides, so "./x" reports kDotFirst
// rather than kSlash; the empty test comes first so that name[0] is never a terminator read as
// '.'. The host spelling is asked for last, and host_name only receives it.
NameProblem CheckFileName(const char* name) {
  if (name[0] == '\0') return NameProblem::kEmpty;
  if (name[0] == '.') return NameProblem::kDotFirst;
  if (std::strchr(name, '/') != nullptr) return NameProblem::kSlash;
  char host_name[port::kMaxHostFileName];
  return port::HostFileName(name, host_name) ? NameProblem::kNone
                                             : NameProblem::kHost;
}

// kNone has no message of its own and shares kProblemEmpty's, as does any value outside the enum,
// so a caller that wants no words for kNone must test for it first, as NameProblemText does.
MessageId NameProblemMessage(NameProblem problem) {
  switch (problem) {
    case NameProblem::kNone:
    case NameProblem::kEmpty:
      break;
    case NameProblem::kDotFirst:
      return MessageId::kProblemDotFirst;
    case NameProblem::kSlash:
      return MessageId::kProblemSlash;
    case NameProblem::kHost:
      return MessageId::kProblemHost;
  }
  return MessageId::kProblemEmpty;
}

const char* NameProblemText(NameProblem problem) {
  return problem == NameProblem::kNone
             ? ""
             : MessageForm(NameProblemMessage(problem), Language::kEnglish);
}

// A total of zero or less returns at once with nothing read and buffer untouched.
RunOutcome ReadRun(D88Image* image, int32_t track, int32_t c, int32_t h,
                   int32_t r, int32_t n, uint8_t* buffer, int32_t total) {
  if (total <= 0) return {RunEnd::kEmpty, 0};
  RunStop stop;
  const int32_t bytes =
      image->ReadSectors(track, c, h, r, n, buffer, total, &stop);
  // Only a run that gave every byte asked for is complete; bytes counts whole pieces only.
  if (bytes == total) return {RunEnd::kComplete, bytes};
  // An earlier, longer entry must not show through where this run stops;
  // the sector it stopped at keeps what it gave.
  const int32_t kept = bytes + stop.last_got;
  // Say total is 2048, the first sector read whole and the second gave 300 bytes: bytes is 1024,
  // last_got is 300, kept is 1324, and the last 724 bytes are zeroed.
  std::memset(buffer + kept, 0, static_cast<size_t>(total - kept));
  // Where the run stopped says why.
  switch (stop.end) {
    // kFound means the sector was there but held fewer bytes than its piece.
    case LookupEnd::kFound:
      return {RunEnd::kSectorShort, bytes};
    case LookupEnd::kNoTrack:
      return {RunEnd::kNoTrack, bytes};
    case LookupEnd::kCutShort:
      return {RunEnd::kCutShort, bytes};
    case LookupEnd::kReadError:
      return {RunEnd::kReadError, bytes};
    case LookupEnd::kNotFound:
    case LookupEnd::kCountZero:
      break;
  }
  // kNotFound, kCountZero and any other lookup end all count as a missing sector.
  return {RunEnd::kSectorMissing, bytes};
}

// first is true when no whole piece was read, which picks the "first sector" wording for the three
// ends that have one.
MessageId StopReasonMessage(const RunOutcome& run) {
  const bool first = run.bytes_read == 0;
  switch (run.end) {
    case RunEnd::kNoDisk:
      return MessageId::kStopNoDisk;
    case RunEnd::kNoTrack:
      return MessageId::kStopNoTrack;
    case RunEnd::kSectorMissing:
      return first ? MessageId::kStopFirstNotFound : MessageId::kStopNotFound;
    case RunEnd::kCutShort:
      return first ? MessageId::kStopFirstCutShort : MessageId::kStopCutShort;
    case RunEnd::kSectorShort:
      return first ? MessageId::kStopFirstShort : MessageId::kStopShort;
    case RunEnd::kReadError:
      return MessageId::kStopReadError;
    case RunEnd::kEmpty:
      return MessageId::kStopEmpty;
    case RunEnd::kComplete:
      break;
  }
  // kComplete, and any value outside the enum, gives the complete wording.
  return MessageId::kStopComplete;
}

const char* StopReason(const RunOutcome& run) {
  return MessageForm(StopReasonMessage(run), Language::kEnglish);
}

// The range is set before the failure test, as in SelectEntryDisk. When the disk is missing the
// whole buffer is zeroed, and since the outcome is kNoDisk, JudgeCatalogue calls it neither rather
// than empty.
RunOutcome ReadCatalogueOf(D88Image* image, int32_t disk, uint8_t* catalogue) {
  const bool selected = image->SelectDisk(disk);
  image->SetSectorRange(kFirstFileSector, kLastFileSector);
  if (!selected) {
    std::memset(catalogue, 0, kCatalogueSize);
    return {RunEnd::kNoDisk, 0};
  }
  // Track 1 gives cylinder 0 and head 1; with N 3 and 2048 bytes the run covers sectors 1 and 2.
  return ReadRun(image, kCatalogueTrack, kCatalogueTrack / 2,
                 kCatalogueTrack % 2, kFirstFileSector, kFileSizeCode,
                 catalogue, kCatalogueSize);
}

}  // namespace d88
