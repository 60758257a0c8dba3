// SPDX-License-Identifier: MIT

// The report of d88info: the disks of an image, what the extraction does with
// each catalogue entry and why, and optionally every track's records; as text
// for people (tool/report/text_report.h) or as one JSON document for scripts
// (tool/report/json_report.h).
//
// The report is gathered once into an ImageReport and then written in either
// form, so that the two cannot disagree. The tracks' records are not part of
// it: 64 disks of 164 tracks of up to 256 listed records would not fit in
// fixed storage, so both forms read them a track at a time through
// TrackRecords (tool/catalogue/track.h).

#ifndef TOOL_REPORT_REPORT_H_
#define TOOL_REPORT_REPORT_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/check.h"
#include "tool/catalogue/format.h"
#include "tool/catalogue/track.h"
#include "tool/edit/space.h"
#include "tool/extract/extraction.h"
#include "tool/image/image_files.h"
#include "tool/text/messages.h"

namespace d88 {

// What the report covers.
struct ReportRequest {
  const char* const* paths;  // the image files, in the order they were opened
  int32_t path_count;
  bool tracks;  // also every present track's records
  // The identities of the image files, which no entry's file may replace
  // (GetImageIdentities); none: no entry is found to replace one.
  const port::FileIdentity* images = nullptr;
  int32_t image_count = 0;
};

// What an image file looks like, by its start (CheckImageFile).
struct FileReport {
  NotAnImage kind;
  int32_t first_size;  // its first header's size field; 0 without a header
};

// Why a disk's size field cannot be right.
enum class SizeProblem : uint8_t {
  kNone,
  kBelowHeader,  // smaller than a disk header: no disk is
  kPastEnd,      // the disk would reach past the end of its file
};

// One disk, as its header says.
struct DiskReport {
  int32_t index;
  bool readable;   // false when its header can no longer be read; the fields
                   // below are then zero
  int32_t file;    // which image file holds it, an index into the paths
  int32_t offset;  // of its header, in its file
  int32_t size;    // its size field, read as a signed number
  SizeProblem size_problem;
  int32_t media_type;
  bool write_protected;          // its header marks it so
  char name[kDiskNameSize + 1];  // zero-terminated code page 932 bytes
  int32_t track_count;           // present tracks
  uint8_t tracks[kTrackCount];   // the present track numbers, ascending
  // Disk A and Disk B, once the catalogue is read whole: how many sectors
  // are free for d88put (tool/edit/space.h) and the longest run of them;
  // -1 for other disks, and when the catalogue is not read whole.
  int32_t free_sectors;
  int32_t longest_free_run;
};

// A catalogue entry in use, and what the extraction does with it.
struct EntryReport {
  int32_t index;  // in the catalogue, 0 to 117
  CatalogueEntry entry;
  ExtractionPlan plan;
  // Files that one run writes over one another, as d88extract would in the
  // current folder; -1 where there is none.
  int32_t replaced_by = -1;  // the later entry whose file replaces this one's
  int32_t replaces = -1;     // the earlier entry whose file this one's replaces
  bool collision = false;    // it replaces a file although the names differ:
                             // both give one file on this host
  bool replaces_image = false;  // refused: its file would be an image read
};

// Everything the report says except the tracks' records. About 24 KB: keep
// it out of small stacks.
struct ImageReport {
  ReportRequest request;
  int32_t file_count;           // files judged: the first kMaxDisks
  FileReport files[kMaxDisks];  // in the order of request.paths
  int32_t disk_count;
  DiskReport disks[kMaxDisks];  // the first disk_count are filled
  bool has_catalogue;  // false with fewer than two disks; then no entries
  RunOutcome catalogue;
  // Track 1 of Disk A, where the catalogue lies, when the catalogue could
  // not be read whole; else not filled.
  TrackReport catalogue_track;
  // What Disk A's catalogue looks like and where one lies if not there;
  // filled when has_catalogue.
  CatalogueCheck check;
  int32_t entry_count;  // entries in use: not all 16 bytes zero
  EntryReport entries[kCatalogueEntryCount];  // the first entry_count are
                                              // filled, in catalogue order
};

// Gathers reports, with room of its own to read and plan in: about 1 MB,
// give it static storage.
class ReportBuilder {
 public:
  ReportBuilder() = default;
  ReportBuilder(const ReportBuilder&) = delete;
  ReportBuilder& operator=(const ReportBuilder&) = delete;

  // Fills report from image, which may be open or not (then it has no
  // disks): every disk, and with two disks or more the catalogue and every
  // entry in use with its plan. Reads the image and leaves some disk
  // selected. Requires request.paths to outlive report.
  void Build(D88Image* image, const ReportRequest& request,
             ImageReport* report);

 private:
  void ReportCatalogue(D88Image* image, ImageReport* report);
  void ReportFileTargets(ImageReport* report);

  uint8_t catalogue_[kCatalogueSize];
  uint8_t entry_run_[kMaxEntrySectors * kFileSectorSize];  // being planned
  RunFiles files_;
  CatalogueChecker checker_;
  PlaceSet covered_;
  FreeSpace space_;
};

// The usual meaning of a media type byte: "2D", "2DD", "2HD" or "unknown".
const char* MediaTypeName(int32_t media_type);

// The verdict on an entry without its numbers and reason: "ok", "partial",
// "nothing", "refused name", "refused image" or "replaced".
const char* VerdictWord(const EntryReport& in_use);

// Why the verdict is what it is, in English; null for "ok" and "replaced".
const char* VerdictReason(const EntryReport& in_use);

// Writes with words, in their language, what the extraction does with an
// entry: "ok", "partial N/M bytes (why)", "nothing (why)", "refused name
// (why)", "refused: its file would replace an image being read" or "replaced
// by entry N"; a file that replaces an earlier entry's file of another name
// adds "; replaces the file of entry N: both names give one file here".
void WriteVerdict(const EntryReport& in_use, const Messages& words);

// The words for a size field's problem; kCount for none.
MessageId SizeProblemMessage(SizeProblem problem);

// The same in English; "" for none.
const char* SizeProblemText(SizeProblem problem);

// Writes with words what a file that looks like file.kind is, e.g. "gzip
// data, not a D88 image (unpack it first)" or "not a D88 image: its first
// disk's size field, 0xfc87b00d, is smaller than a disk header (688
// bytes)". Returns false, having written nothing, for kNone.
bool WriteNonImage(const FileReport& file, const Messages& words);

}  // namespace d88

#endif  // TOOL_REPORT_REPORT_H_
