// SPDX-License-Identifier: MIT

// d88info's report as text, for people.

#ifndef TOOL_REPORT_TEXT_REPORT_H_
#define TOOL_REPORT_TEXT_REPORT_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue/track.h"
#include "tool/report/report.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

// Writes reports as text, with room of its own for a track's records: about
// 14 KB.
class TextReport {
 public:
  TextReport() = default;
  TextReport(const TextReport&) = delete;
  TextReport& operator=(const TextReport&) = delete;

  // Writes report to out: the files when there are several, one line per
  // disk (a run of disks that repeat one header as one line), then the
  // catalogue entries in use with their verdicts; with request.tracks, also
  // one line per present track listing its records, read from image.
  // Its words are in language, its figures as in English. Requires image to
  // be the one report was built from.
  void Write(const ImageReport& report, D88Image* image, Language language,
             TextOut* out);

 private:
  void WriteFiles();
  void WriteDisks();
  void WriteDiskSize(const DiskReport& disk);
  void WriteCatalogue();
  void WriteCatalogueTrack(const TrackReport& track);
  void WriteFreeSpace();
  void WriteTracks(D88Image* image);
  // Writes each run of records that share C, H, N and data length as
  // "  C00 H01 R01-05 N3 1024 bytes" (DescribeRecordRanges).
  void WriteRecordRanges(const TrackRecord* records, int32_t count);

  const ImageReport* report_ = nullptr;
  TextOut* out_ = nullptr;
  const Messages* words_ = nullptr;  // for the run of Write
  char ranges_[kRecordRangesRoom];
  TrackRecord listed_[kMaxListedRecords];
};

}  // namespace d88

#endif  // TOOL_REPORT_TEXT_REPORT_H_
