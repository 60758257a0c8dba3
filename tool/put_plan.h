// SPDX-License-Identifier: MIT

// The plan of a put: which files of a folder go back into which catalogue
// entries, and where their sectors go.
//
// The host file of an entry is the one d88extract writes for it. A file goes
// back only when it differs from the entry's bytes as extraction reads them
// (the file zero-padded to whole sectors). Entries are planned in catalogue
// order, against the image as it was:
//
//   in place   the file fits the first sectors of its own run, which no
//              other entry's run shares; the sectors it gives up are
//              emptied;
//   extended   its whole run is its own and the sectors that follow it are
//              free;
//   moved      to the first free run long enough, in run order, on its own
//              disk, then on the other; its old sectors are emptied;
//   added      a file named with --add, in the first unused entry, on the
//              first free run long enough.
//
// Sectors that another entry's run or the catalogue also covers are never
// written or emptied for an entry, so that every other entry reads as
// before; sectors given up are not reused within one put.

#ifndef TOOL_PUT_PLAN_H_
#define TOOL_PUT_PLAN_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "port/text.h"
#include "tool/catalogue.h"
#include "tool/free_space.h"
#include "tool/selection.h"

namespace d88 {

// The most bytes an entry can hold, and so the largest file that goes back.
constexpr int32_t kMaxPutFileSize = kMaxEntrySectors * kFileSectorSize;

// The most files --add can name in one put.
constexpr int32_t kMaxAddedFiles = kCatalogueEntryCount;

enum class PutAction : uint8_t {
  kNone,  // the entry stays as it is
  kInPlace,
  kExtended,
  kMoved,
  kAdded,
};

// Why a file cannot go back. Any refusal means nothing is written.
enum class PutRefusal : uint8_t {
  kNone,
  kCannotRead,    // the file cannot be opened or read: reason says why
  kNotRegular,    // a folder, device or pipe
  kEmpty,         // an entry is never emptied
  kTooLarge,      // more than kMaxPutFileSize bytes
  kIsImage,       // the file is one of the images being written
  kNoRoom,        // no free run long enough: longest_run says what there is
  kNameNotCp932,  // --add: the name has no code page 932 spelling
  kNameTooLong,   // --add: more than 9 bytes in code page 932
  kNameSpace,     // --add: a space would end the name
  kNameControl,   // --add: a control character
  kNameChanges,   // --add: d88extract would write it under another name
  kNameTaken,     // --add: an entry already writes this file
  kNoFreeEntry,   // --add: every entry is in use
};

// One entry a put changes or refuses.
struct PutEntry {
  int32_t index;                           // in the catalogue
  char host_name[port::kMaxHostFileName];  // the file in the folder
  PutAction action;
  PutRefusal refusal;
  port::Status reason;  // for kCannotRead
  int64_t file_size;    // bytes
  int32_t sectors;      // the entry's new size byte
  int32_t longest_run;  // for kNoRoom: the longest free run, in sectors
  uint8_t old_bytes[kCatalogueEntrySize];
  uint8_t new_bytes[kCatalogueEntrySize];
};

// A write the plan makes into one image file.
struct PlannedWrite {
  int64_t offset;
  int32_t file;   // as D88Image::GetDiskFile numbers the image files
  int32_t size;   // kFileSectorSize, or kCatalogueEntrySize
  int16_t entry;  // index into PutPlan's entries whose bytes go here; -1
                  // for a sector emptied (zeros)
  int16_t piece;  // which sector of the entry's file; -1 for its catalogue
                  // bytes
};

// What the plan needs to know of the images and the folder.
struct PutRequest {
  const char* const* added;  // --add names, as given
  int32_t added_count;
  const port::FileIdentity* images;  // of every image file
  int32_t image_count;
  // The entries whose files are compared, as d88extract chooses them; null
  // for every entry. The others keep their bytes and sectors.
  const Selection* selection = nullptr;
};

class PutPlan {
 public:
  static constexpr int32_t kMaxWrites =
      2 * kCatalogueEntryCount * kMaxEntrySectors + kCatalogueEntryCount;

  PutPlan() = default;
  PutPlan(const PutPlan&) = delete;
  PutPlan& operator=(const PutPlan&) = delete;

  // Compares the files of the current folder with the entries of catalogue
  // (2,048 bytes read whole from image) and plans every file that differs,
  // and every file of request.added. Requires an image with at least two
  // disks whose track walks share no bytes (CheckLayout in tool/put.h).
  void Make(D88Image* image, const uint8_t* catalogue,
            const PutRequest& request);

  // The entries the put changes or refuses, in catalogue order.
  int32_t entry_count() const { return entry_count_; }
  const PutEntry& entry(int32_t i) const { return entries_[i]; }

  int32_t refused_count() const { return refused_count_; }

  // The writes, sorted by file and offset; none overlap.
  int32_t write_count() const { return write_count_; }
  const PlannedWrite& write(int32_t i) const { return writes_[i]; }

  // True when some write goes into image file `file`.
  bool Writes(int32_t file) const;

  // The catalogue as the put leaves it.
  const uint8_t* new_catalogue() const { return new_catalogue_; }

 private:
  // Adds to the plan the entry at index whose host file is host_name and
  // compares the file; returns the entry, or null when nothing differs.
  PutEntry* CompareFile(D88Image* image, int32_t index, const char* host_name,
                        const PutRequest& request);
  PutEntry* CheckAddedFile(const char* name, const PutRequest& request);
  void Place(D88Image* image, PutEntry* entry);
  bool PlaceInOwnRun(D88Image* image, PutEntry* entry);
  bool PlaceInFreeRun(D88Image* image, PutEntry* entry);
  DiskSpace* SpaceOf(D88Image* image, int32_t disk);
  void AddWrite(const SectorPlace& place, int32_t size, int32_t entry,
                int32_t piece);
  // Empties the sectors of the entry's old run from position `from` on,
  // except those another entry's run or the catalogue covers.
  void GiveUp(D88Image* image, const PutEntry& entry, int32_t from);

  int32_t entry_count_ = 0;
  int32_t refused_count_ = 0;
  int32_t write_count_ = 0;
  PutEntry entries_[kCatalogueEntryCount + kMaxAddedFiles];
  PlannedWrite writes_[kMaxWrites];
  PlaceSet covered_;
  DiskSpace spaces_[kMaxDisks];
  bool space_found_[kMaxDisks];
  uint8_t new_catalogue_[kCatalogueSize];
};

// Reads up to size bytes of the host file name in the current folder into
// buffer: *got is the file's length as far as size reaches, and *length (if
// not null) its whole length. Refuses what is not a regular file.
port::Status ReadHostFile(const char* name, uint8_t* buffer, int32_t size,
                          int32_t* got, int64_t* length = nullptr);

}  // namespace d88

#endif  // TOOL_PUT_PLAN_H_
