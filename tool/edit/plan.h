// SPDX-License-Identifier: MIT

// The edit engine's plan: every change a run makes to an image, checked
// against the image as it was before any of them, and the bytes each one
// writes. tool/edit/commit.h carries a plan out.
//
// A run makes four kinds of edit, any number of each:
//
//   put      a file of the folder whose bytes differ from what d88extract
//            gives for its entry goes back into that entry; the folder's
//            files are matched by the names the entries have before the run
//   add      a file named with --add becomes a new entry, in the first
//            entry that was unused before the run
//   delete   an entry's 16 bytes become zero and its run's sectors are
//            emptied
//   rename   an entry gets a new name; its data, run and bytes 9 to 11 stay
//
// An entry can be renamed and have its file put in one run. A deleted
// entry's file is not put, and it cannot also be renamed. New names (of
// renames and adds) are judged against the names every entry has after the
// run, so that two renames can swap names.
//
// Where a put's data goes, in catalogue order:
//
//   in place   the first sectors of its own run, which no other entry's run
//              shares; the sectors it gives up are emptied;
//   extended   its whole run is its own and the sectors that follow it are
//              free;
//   moved      the first free run long enough, in run order, on its own
//              disk, then on the other of Disk A and Disk B; its old
//              sectors are emptied;
//   added      the first free run long enough, on Disk A, then Disk B.
//
// Sectors that another entry's run or the catalogue also covers are never
// written or emptied for an entry, so that every other entry reads as
// before; sectors given up are not reused within one run. A sector is
// emptied only once every entry whose run holds it gives it up.

#ifndef TOOL_EDIT_PLAN_H_
#define TOOL_EDIT_PLAN_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "port/text.h"
#include "tool/catalogue/catalogue.h"
#include "tool/catalogue/format.h"
#include "tool/catalogue/selection.h"
#include "tool/edit/names.h"
#include "tool/edit/refusal.h"
#include "tool/edit/space.h"

namespace d88 {

// The most bytes an entry can hold, and so the largest file that goes back.
constexpr int32_t kMaxPutFileSize = kMaxEntrySectors * kFileSectorSize;

// What an edit does to an entry.
enum class EditAction : uint8_t {
  kPut,     // its file goes back: action says where
  kAdd,     // a new entry for a file
  kDelete,  // the entry goes
  kRename,  // the entry gets a new name
  kSector,  // a record's data becomes a file's bytes, whatever holds it
};

// One edit of the command line, as given: never a put, which the folder's
// files ask for.
struct Edit {
  EditAction action;
  const char* entry;  // kDelete, kRename: ENTRY, a name or "#N"
  const char* name;   // kAdd: the file; kRename: the new name
};

// The edits of a command line, in order, with room for the ENTRY part of
// each --rename=ENTRY/NEW.
class EditList {
 public:
  static constexpr int32_t kMaxEdits = 1024;

  EditList() = default;
  EditList(const EditList&) = delete;
  EditList& operator=(const EditList&) = delete;

  enum class AddResult : uint8_t { kAdded, kFull, kNoSlash };

  // Adds an edit of argument, which for a rename is split at its last '/'
  // into ENTRY and the new name. Returns kFull when the edit does not fit,
  // kNoSlash for a rename with no '/'. Requires argument to outlive the
  // list.
  AddResult Add(EditAction action, const char* argument);

  // Forgets every edit, for another command line.
  void Clear() {
    count_ = 0;
    used_ = 0;
  }

  int32_t count() const { return count_; }
  const Edit* edits() const { return edits_; }

 private:
  static constexpr int32_t kPoolSize = 1 << 16;
  Edit edits_[kMaxEdits];
  int32_t count_ = 0;
  char pool_[kPoolSize];  // the ENTRY parts of renames
  int32_t used_ = 0;
};

// What the plan needs to know besides the image.
// One --sector of the command line: the record, named by its sector number
// R or by its index on the track, and the file whose bytes become its data.
struct SectorEdit {
  const char* argument;  // as given: DISK:TRACK:SECTOR=FILE
  int32_t disk;
  int32_t track;
  int32_t sector;       // R, or -1 where index names the record
  int32_t index;        // the record's index on the track, or -1
  const char* file;     // FILE as given
  const char* path;     // the file, made absolute before the run changes
                        // folder; null when it cannot be found
  port::Status reason;  // why path is null
};

// Reads "DISK:TRACK:SECTOR=FILE" or "DISK:TRACK:@INDEX=FILE" (numbers in
// decimal, or hexadecimal after "0x") into *edit, its path FILE as given.
// Returns false for anything else.
bool ParseSectorEdit(const char* text, SectorEdit* edit);

struct EditRequest {
  const Edit* edits = nullptr;
  int32_t edit_count = 0;
  const SectorEdit* sector_edits = nullptr;
  int32_t sector_edit_count = 0;
  bool pad = false;  // a sector edit's short file is filled with zeros
  // Every image file, which no file of the folder may be.
  const port::FileIdentity* images = nullptr;
  int32_t image_count = 0;
  // The entries whose files are compared, as d88extract chooses them; null
  // for every entry. The others keep their bytes and sectors.
  const Selection* selection = nullptr;
};

// Where a put's data goes.
enum class Destination : uint8_t { kNone, kInPlace, kExtended, kMoved, kAdded };

// One change of the plan, or one refusal.
struct PlannedEdit {
  EditAction action;
  int32_t index;         // the entry, 0 to 117; -1 when none is known
  const char* argument;  // the ENTRY, new name or file as given; null for a
                         // put
  char host_name[port::kMaxHostFileName];  // a put's folder file
  Destination destination;
  Refusal refusal;
  port::Status reason;  // for kCannotRead
  int64_t file_size;    // bytes of a put's or add's file
  int32_t sectors;      // its sectors: the entry's new size byte
  uint64_t digest;      // of its bytes padded to whole sectors (DigestOf)
  int32_t longest_run;  // for kNoRoom*: the longest free run, in sectors
  int32_t other;        // a put: the entry sharing its run, or
                        // PlaceSet::kCatalogue; kNameTaken: the entry of
                        // the same file; kEntryAmbiguous: how many;
                        // kOtherSpelling: the Spelling; otherwise
                        // PlaceSet::kNone
  uint8_t old_bytes[kCatalogueEntrySize];
  uint8_t new_bytes[kCatalogueEntrySize];
  int32_t made;    // how many edits the plan made before this one
  int32_t padded;  // the bytes written from the file, zeros after it
  // A sector edit's record: where it is, and its data in the image file.
  const SectorEdit* sector;
  int32_t record;  // its index on the track
  SectorPlace place;

  // The file a put, add or sector edit reads: a put's folder file, the path
  // given to --add, or a sector edit's file.
  const char* file() const {
    return action == EditAction::kAdd      ? argument
           : action == EditAction::kSector ? sector->path
                                           : host_name;
  }
};

// An entry whose file the folder holds both by this locale's name and by
// another locale's, the two differing: the file by this locale's name is
// put.
struct SpellingNote {
  int32_t index;  // the entry
  Spelling spelling;
  char host_name[port::kMaxHostFileName];  // the name by the other locale
};

// What a planned write writes.
enum class WriteSource : uint8_t {
  kZeros,           // a sector emptied
  kFileSector,      // sector `piece` of edit `edit`'s file, zero-padded
  kCatalogueEntry,  // the 16 bytes of entry `piece` of the new catalogue
  kSectorData,      // the file of sector edit `edit`, zero-padded
};

// A write the plan makes into one image file.
struct PlannedWrite {
  int64_t offset;
  int32_t file;  // as D88Image::GetDiskFile numbers the image files
  int32_t size;  // kFileSectorSize, or kCatalogueEntrySize
  WriteSource source;
  int16_t edit;
  int16_t piece;
};

class EditPlan {
 public:
  static constexpr int32_t kMaxPlannedEdits =
      2 * kCatalogueEntryCount + EditList::kMaxEdits;
  static constexpr int32_t kMaxWrites =
      2 * kCatalogueEntryCount * kMaxEntrySectors + kCatalogueEntryCount;

  EditPlan() = default;
  EditPlan(const EditPlan&) = delete;
  EditPlan& operator=(const EditPlan&) = delete;

  // Plans request against image, whose catalogue (2,048 bytes read whole)
  // is catalogue, with the files of the current folder: every file that
  // differs from its entry, and every edit of the request. Requires an image
  // with at least two disks whose track walks share no bytes (LayoutCheck in
  // tool/edit/layout.h).
  void Make(D88Image* image, const uint8_t* catalogue,
            const EditRequest& request);

  // The changes and refusals, in catalogue order (an entry's put before its
  // rename); refused edits with no entry last. A plan with a refusal plans
  // no writes.
  int32_t edit_count() const { return edit_count_; }
  const PlannedEdit& edit(int32_t i) const { return edits_[i]; }

  int32_t refused_count() const { return refused_count_; }

  // The entries whose files the folder holds by two names that differ.
  int32_t note_count() const { return note_count_; }
  const SpellingNote& note(int32_t i) const { return notes_[i]; }

  // True when two planned writes overlap: disks that share bytes in a way
  // no plan can write safely. Nothing may then be written.
  bool unsafe() const { return unsafe_; }

  // The writes, sorted by file and offset; none overlap unless unsafe().
  int32_t write_count() const { return write_count_; }
  const PlannedWrite& write(int32_t i) const { return writes_[i]; }

  // True when some write goes into image file `file`.
  bool Writes(int32_t file) const;

  // The catalogue as the run leaves it.
  const uint8_t* new_catalogue() const { return new_catalogue_; }

  // True when a sector edit writes into the run of entry index: its bytes
  // may change, though nothing else of it does.
  bool SectorEdited(int32_t index) const { return sector_edited_[index]; }

 private:
  PlannedEdit* NewEdit(EditAction action, int32_t index, const char* argument);
  void FindFolderFiles(const EditRequest& request);
  void CheckOtherSpellings(D88Image* image, const EditRequest& request);
  bool BufferMatchesEntry(D88Image* image, const CatalogueEntry& entry,
                          int32_t size);
  void PlanDeletesAndRenames();
  void CheckNewNames();
  void ComparePuts(D88Image* image, const EditRequest& request);
  void CheckAdds(const EditRequest& request);
  PlannedEdit* CompareFile(D88Image* image, int32_t index,
                           const EditRequest& request);
  void CheckAddedFile(const char* path, const EditRequest& request);
  void CheckSectorEdits(D88Image* image, const EditRequest& request);
  void CheckSectorEdit(D88Image* image, const SectorEdit& asked, bool pad);
  // Refuses sector edits whose record another write of the run reaches,
  // and notes whose runs and which catalogue sectors they change.
  void CheckSectorWrites();
  // Sets edit's digest from its file in file_buffer_.
  void TakeDigest(PlannedEdit* edit);
  void Place(D88Image* image, PlannedEdit* edit);
  bool PlaceInOwnRun(D88Image* image, PlannedEdit* edit);
  bool PlaceInFreeRun(D88Image* image, PlannedEdit* edit);
  void AddWrite(const SectorPlace& place, WriteSource source, int32_t edit,
                int32_t piece);
  // Gives up the sectors of entry index's old run from position `from` on.
  void GiveUp(D88Image* image, int32_t index, int32_t from);
  void EmptyGivenUpSectors();
  void WriteCatalogueEntries(D88Image* image);
  // Refuses the edits whose writes would change what an entry the run does
  // not put reads, as the check of the written image would find.
  void RefuseWritesIntoRuns();
  FreeSpace* Space(D88Image* image);

  // What is known of each entry before the run.
  struct EntryState {
    bool in_use;
    bool has_file;  // d88extract writes a file for it here
    char host_name[port::kMaxHostFileName];
    bool file_present;  // and the folder holds that file
    port::FileIdentity identity;
    bool deleted;
    int32_t renamed_by;  // the edit that renames it (its made), or -1
    // Its name after the run, in code page 932.
    char final_name[kCatalogueNameSize + 1];
  };

  const uint8_t* catalogue_ = nullptr;
  const EditRequest* request_ = nullptr;
  int32_t edit_count_ = 0;
  int32_t refused_count_ = 0;
  int32_t note_count_ = 0;
  int32_t write_count_ = 0;
  bool unsafe_ = false;
  bool space_found_ = false;
  EntryState entries_[kCatalogueEntryCount];
  SpellingNote notes_[kMaxOtherSpellings * kCatalogueEntryCount];
  PlannedEdit edits_[kMaxPlannedEdits];
  PlannedWrite writes_[kMaxWrites];
  PlaceSet covered_;
  // Sectors of old runs given up by their entries, each with its owner.
  PlaceSet given_up_;
  FreeSpace space_;
  uint8_t new_catalogue_[kCatalogueSize];
  bool sector_edited_[kCatalogueEntryCount];
  // The catalogue's two sectors as sector edits leave them.
  bool patched_[2];
  uint8_t catalogue_patch_[kCatalogueSize];
  // The host file as read, one byte more than any entry holds to tell a
  // file that is too large, and an entry's bytes as extraction reads them.
  uint8_t file_buffer_[kMaxPutFileSize + 1];
  uint8_t run_buffer_[kMaxPutFileSize];
  // Where the sectors of the run of the put being placed lie.
  SectorPlace own_run_[kMaxEntrySectors];
};

// A digest of the size bytes at bytes: what the plan
// read of a file and what the commit reads of it again must agree. (A
// multiply-and-xorshift hash: it tells a changed file from its earlier
// reading and guards against no adversary.)
uint64_t DigestOf(const uint8_t* bytes, int32_t size);

// Reads up to size bytes of the host file name in the current folder into
// buffer: *got is the file's length as far as size reaches, and *info (if
// not null) what the file was as it was opened, its whole length included.
// Refuses what is not a regular file.
port::Status ReadHostFile(const char* name, uint8_t* buffer, int32_t size,
                          int32_t* got, port::FileInfo* info = nullptr);

}  // namespace d88

#endif  // TOOL_EDIT_PLAN_H_
