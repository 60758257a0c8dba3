// SPDX-License-Identifier: MIT

// What a track holds: its records, as the reader walks them, listed as
// d88info lists them and as every program says what track 1 of Disk A
// holds where the catalogue cannot be read.

#ifndef TOOL_CATALOGUE_TRACK_H_
#define TOOL_CATALOGUE_TRACK_H_

#include <cstddef>
#include <cstdint>

#include "d88/d88image.h"

namespace d88 {

// A track may hold up to 65,535 records; a listing stops after this many
// rather than flood the report, and says so.
constexpr int32_t kMaxListedRecords = 256;

// One record of a track, as the walk meets it.
struct TrackRecord {
  uint8_t c, h, r, n;
  int32_t length;  // its data length field
};

// The records of one track, up to kMaxListedRecords of them.
struct TrackReport {
  bool disk_readable;  // false: the disk cannot be selected; nothing below
  bool present;        // the disk's track table has the track
  int32_t count;       // records listed
  bool more;           // the track holds more than were listed
  TrackRecord records[kMaxListedRecords];
};

// The records of one disk's present tracks, a track at a time, in track
// order; each track's records in the order the reader walks them, up to
// kMaxListedRecords.
class TrackRecords {
 public:
  // Selects disk on image. Requires image to outlive the walk, and no
  // other use of image while the walk lasts.
  TrackRecords(D88Image* image, int32_t disk);

  // True when the disk could be selected.
  bool disk_readable() const { return selected_; }

  // Lists the next present track. Returns false when none is left, or when
  // the disk cannot be selected.
  bool Next();

  // The track Next listed last.
  int32_t track() const { return track_; }

  // Records listed on that track, 0 to kMaxListedRecords.
  int32_t count() const;

  // True when the track holds more records than were listed.
  bool more() const { return listed_ > kMaxListedRecords; }

  // Record i of the track. Requires 0 <= i < count().
  TrackRecord record(int32_t i) const;

 private:
  D88Image* image_;
  bool selected_;
  int32_t next_;  // the track to look at next
  int32_t track_;
  int32_t listed_;  // kMaxListedRecords + 1 when the track holds more
  // One record more than is listed, to know whether there are more.
  uint8_t ids_[4 * (kMaxListedRecords + 1)];
  int32_t lengths_[kMaxListedRecords + 1];
};

// Fills track with the records of track of disk, as TrackRecords lists
// them. Leaves some disk selected.
void ReportTrack(D88Image* image, int32_t disk, int32_t track,
                 TrackReport* report);

// Fills track with the records of track 1 of Disk A, where the catalogue
// lies. Leaves Disk A selected when it can be.
void ReportCatalogueTrack(D88Image* image, TrackReport* track);

// The room DescribeRecordRanges needs for kMaxListedRecords records.
constexpr size_t kRecordRangesRoom = 48 * kMaxListedRecords + 1;

// Writes into text (room bytes, zero-terminated, cut to fit) the count
// records as d88info lists a track: records that share C, H, N and data
// length are one run, "  C00 H01 R01-05 N3 1024" followed by unit (code
// page 932 text such as " bytes"), their sector numbers counting up by one
// as a range and listed apart otherwise ("R01,0e,0b"). Requires unit to be
// at most 16 bytes.
void DescribeRecordRanges(const TrackRecord* records, int32_t count,
                          const char* unit, char* text, size_t room);

// Reads a number from text up to a byte of ends (or its end), in decimal
// or in hexadecimal after "0x", as the programs take disks, tracks and
// sectors: no larger than max, at least one digit. Sets *value and *next,
// the byte that ended it. Returns false for anything else.
bool ReadNumber(const char* text, const char* ends, int32_t max, int32_t* value,
                const char** next);

}  // namespace d88

#endif  // TOOL_CATALOGUE_TRACK_H_
