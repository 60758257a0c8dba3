// SPDX-License-Identifier: MIT

// Whether what track 1 of a disk holds can be a catalogue, judged by its
// entries rather than by whether its two sectors read: Disk B is often
// formatted like Disk A, so disks given in the wrong order read a "whole"
// catalogue of file data. Also whether a disk is an MS-DOS disk, whose first
// sector says so plainly. d88extract, d88info and d88put judge alike and say
// alike what they found.

#ifndef TOOL_CATALOGUE_CHECK_H_
#define TOOL_CATALOGUE_CHECK_H_

#include <cstdint>

#include "d88/d88image.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/format.h"
#include "tool/catalogue/track.h"
#include "tool/text/messages.h"

namespace d88 {

// What a disk's catalogue bytes look like.
enum class CatalogueLook : uint8_t {
  kEmpty,      // read whole, and all 118 entries unused: a fresh or emptied
               // catalogue, no sign of one elsewhere
  kPlausible,  // an entry in use, and every entry in use names a disk the
               // image has, a track below 164, a sector from 1 to 5 and a
               // size from 1; names are not judged
  kNeither,
};

// Judges catalogue, kCatalogueSize bytes as ReadCatalogue filled them (read
// as the outcome read says), for an image of disk_count disks. A catalogue
// that could not be read whole is never empty: its zeros were not read.
CatalogueLook JudgeCatalogue(const uint8_t* catalogue, const RunOutcome& read,
                             int32_t disk_count);

// True when disk's first sector (track 0, C 0, H 0, R 1, of any size) holds
// an MS-DOS BIOS parameter block: a jump, then a sector size from 128 to
// 4096 bytes and a power of two, a power of two of sectors per cluster, at
// least one reserved sector and one or two FATs. Leaves some disk selected.
bool HasBiosParameterBlock(D88Image* image, int32_t disk);

// What Disk A's track 1 holds, and where a catalogue lies if not there.
struct CatalogueCheck {
  RunOutcome read;     // how Disk A's catalogue read
  CatalogueLook look;  // what it looks like
  bool ms_dos;         // Disk A's first sector holds a BIOS parameter block
  // Where Disk A's catalogue is neither empty nor plausible: the disk whose
  // catalogue is plausible, the first disk of another image file, or Disk B
  // where one file holds every disk; -1 when none is.
  int32_t other_disk;
  int32_t other_file;  // the image file of other_disk, or -1
};

// True when the disks seem to be in the wrong order.
inline bool InWrongOrder(const CatalogueCheck& check) {
  return check.other_disk >= 0;
}

// Says, where the language says it, that the disks seem to be in the wrong
// order and which order would work. paths are the image files as given.
void SayWrongOrder(const CatalogueCheck& check, const char* const* paths,
                   const Messages& messages);

// Judges what track 1 of Disk A holds and says what it found, with room of
// its own to read other disks' catalogues in and list a track's records:
// about 16 KB.
class CatalogueChecker {
 public:
  CatalogueChecker() = default;
  CatalogueChecker(const CatalogueChecker&) = delete;
  CatalogueChecker& operator=(const CatalogueChecker&) = delete;

  // Fills check for the open image, whose Disk A's catalogue is catalogue
  // (as ReadCatalogue filled it, the outcome read). Requires at least two
  // disks. Reads other disks' catalogues; leaves some disk selected.
  void Check(D88Image* image, const uint8_t* catalogue, const RunOutcome& read,
             CatalogueCheck* check);

  // Says, where the language says it and once each: the wrong order, that
  // Disk A is an MS-DOS disk, and, when Disk A's catalogue cannot be read
  // whole or is neither empty nor plausible, what the catalogue needs and
  // what track 1 of Disk A holds. Leaves some disk selected.
  void Say(D88Image* image, const CatalogueCheck& check,
           const char* const* paths, const Messages& messages);

 private:
  uint8_t other_catalogue_[kCatalogueSize];
  TrackReport track_;
  char ranges_[kRecordRangesRoom];
};

}  // namespace d88

#endif  // TOOL_CATALOGUE_CHECK_H_
