// SPDX-License-Identifier: MIT

// Reading D88 floppy images: the disks in one or more files and their sectors
// by ID. d88/format.h describes the bytes.
//
// The reader finds the disks that lie back to back in each file, makes one of
// them the selected disk and reads its sectors. A sector is looked up by a
// walk over its track's records (d88/track_walk.h gives the rules); a run
// read steps from sector to sector and on to the next track the way a file
// laid out in consecutive sectors does. What the reader reads is kept in a
// ReaderCache that its owner provides.

#ifndef D88_D88IMAGE_H_
#define D88_D88IMAGE_H_

#include <cstdint>

#include "d88/cached_file.h"
#include "d88/format.h"
#include "d88/track_walk.h"

namespace d88 {

// Where a reader keeps what it has read: file blocks, record headers and
// track walks. About 6.8 MB: give it static storage, or allocate it
// value-initialized (`new ReaderCache()`). Whatever it keeps is keyed by the
// open file it came from, so nothing of one file is served for another, and
// nothing is kept across Open.
struct ReaderCache {
  FileCache files;
  TrackWalks walks;
};

static_assert(sizeof(ReaderCache) > 6750000 && sizeof(ReaderCache) < 6900000,
              "ReaderCache is about 6.8 MB");

// How a run read ended: how its last lookup ended and the bytes that lookup
// gave; kFound and 0 when the run asked for nothing.
struct RunStop {
  LookupEnd end;
  int32_t last_got;
};

// Where a sector's data lies: which image file (as GetDiskFile numbers
// them), the offset of its first data byte there, and the record's data
// length.
struct SectorPlace {
  int32_t file;
  int64_t offset;
  int32_t length;
};

// A record of a track as the walk finds it: its header, and where its data
// starts in the disk's file.
struct TrackRecordPlace {
  RecordHeader header;
  int64_t data_offset;
};

// The bytes a track's sector lookups walk over: from the first record header
// to the end of the last record that can be matched (the header alone of a
// record whose count of 0 ends the walk).
struct WalkExtent {
  int32_t file;     // as GetDiskFile numbers the image files
  int64_t start;    // offset of the first record header
  int64_t end;      // one past the walk's last byte
  LookupEnd ends;   // kNotFound or kCountZero for a walk that ends as counted;
                    // kCutShort when the file ends inside a record;
                    // kReadError
  bool past_limit;  // the walk went on past the limit it was measured to
};

// What the start of one image file holds: enough to tell a file that is no
// D88 image (compressed, or with a first size field no disk can have) from
// one that is.
struct FileStart {
  static constexpr int32_t kHeadSize = 16;
  int32_t bytes;            // bytes the file holds at its start, at most
                            // a disk header's worth
  uint8_t head[kHeadSize];  // its first bytes; zeros past `bytes`
  bool has_header;          // a whole disk header could be read
  int32_t first_size;       // that header's size field; 0 without one
  bool first_disk_fits;     // the file reaches as far as that size
                            // field says (true without a header)
};

// A reader is small and may live anywhere; its cache is not inside it.
class D88Image {
 public:
  // No file, no disks, sector range 1 to 16, nothing selected. Requires
  // cache to outlive the reader.
  explicit D88Image(ReaderCache* cache);
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;

  // With a path: closes any open files and clears the selection, opens path
  // for binary reading and finds the disks in it. Returns false only when
  // the file cannot be opened, or cannot be read where its disk headers lie
  // (the disk count then keeps its earlier value, a selection stays only if
  // no file was open, and GetFailure says why); true also when no disk is
  // found.
  // With a null path: closes the files and sets the disk count to 0; the
  // media type becomes -1 as on any close, and the rest of the selected
  // disk's fields stay as they were. Returns true.
  bool Open(const char* path);

  // Closes the files, as Open with a null path does.
  void Close() { Open(nullptr); }

  // Adds the disks of one more image file after those already found: the
  // file is scanned from its own start, its disks are numbered after the
  // earlier ones, 64 in all at most, and every read of its disks stays
  // inside it. Returns false, changing nothing, when the file cannot be
  // opened or read as Open says. After Open with a path, this is how further
  // image files join.
  bool AddFile(const char* path);

  // As Open and AddFile with a path, reading the file that file holds open
  // (a regular file, port/held_file.h) and leaving file closed: a run that
  // will replace the image reads the very file it holds.
  bool OpenFile(port::File* file);
  bool AddOpenFile(port::File* file);

  // Why the latest Open or AddFile failed, or why the latest read of a
  // sector or header that fell short did: success where the file simply
  // ends.
  const port::Status& GetFailure() const { return failure_; }

  // Fills *start with what the start of image file `file` holds (0 for the
  // one opened with Open, then in the order AddFile added them). Returns
  // false when no such file was scanned, or it came after 64 others.
  bool GetFileStart(int32_t file, FileStart* start) const;

  // Makes every read that reaches offset of a file fail, as a failing disk
  // does, for the files open now and those opened later; -1 turns it off.
  // For tests.
  void FailReadsFromForTesting(int64_t offset);

  // Number of disks found by the last scan, 0 to 64.
  int32_t GetDiskCount() const { return disk_count_; }

  // Loads the header of disk `index` and makes it the selected disk. Returns
  // false with nothing changed when no file is open; false with the selection
  // cleared when index is not below the disk count or the header cannot be
  // read.
  bool SelectDisk(int32_t index);

  // Sets the sector numbers at which a run read starts each further track
  // (first) and after which it moves to the next track (last). Unchecked.
  void SetSectorRange(int32_t first, int32_t last) {
    first_sector_ = first;
    last_sector_ = last;
  }

  // The selected disk's name, zero-terminated, at most 16 bytes; empty when
  // nothing is selected.
  const char* GetDiskName() const { return disk_name_; }

  // The selected disk's media type byte, 0 to 255; -1 when nothing is
  // selected.
  int32_t GetMediaType() const { return media_type_; }

  // Offset of the selected disk's header in its file: 0 in a new reader, -1
  // once a selection has been cleared.
  int32_t GetDiskOffset() const { return disk_offset_; }

  // The selected disk's size field; 0 when nothing is selected.
  int32_t GetDiskSize() const { return disk_size_; }

  // True when the selected disk's file reaches as far as its size field
  // says, or when that field is below a header's size, or when the file
  // cannot be read there (a read error says nothing of its end). False when
  // nothing is selected.
  bool DoesSelectedDiskFit();

  // Which image file holds the selected disk: 0 for the one opened with
  // Open, then 1, 2, ... in the order AddFile added them; -1 when nothing is
  // selected.
  int32_t GetDiskFile() const;

  // The offset of track's first record in the selected disk's file; -1 when
  // no file is open or the track is absent.
  int64_t GetTrackStart(int32_t track) const {
    int64_t position = -1;
    return FindTrack(track, &position) ? position : -1;
  }

  // True when the selected disk's header marks it write-protected.
  bool IsWriteProtected() const { return write_protected_; }

  // True when track is 0 to 163 and its table entry in the selected disk is
  // above 0 and not above the disk size.
  bool IsTrackPresent(int32_t track) const;

  // Walks track for the first record whose ID is (c, h, r, n) and copies up
  // to capacity bytes of its data into dest. Returns the number of bytes
  // copied: the smaller of the record's data length and capacity; 0 when no
  // file is open, the track is absent, the walk ends without a match or the
  // data is cut short by the end of the file. If end is not null, it
  // receives how the lookup ended. Requires room for capacity bytes in dest.
  int32_t ReadSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                     uint8_t* dest, int32_t capacity, LookupEnd* end = nullptr);

  // Reads total bytes as a run of sectors of 128 << n bytes starting at
  // (track, c, h, r): after the last sector of the range the run goes on at
  // the first sector of the next track, whose head flips from 0 to 1, or from
  // 1 to 0 with the cylinder one up. Returns the bytes of the whole pieces
  // read before the first sector that is missing or shorter than its piece
  // (that sector's bytes are still copied into dest). Returns 0 for total <= 0
  // or n outside 0 to 23. If stop is not null, it receives how the last
  // lookup of the run ended. Requires room for total bytes in dest.
  int32_t ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                      uint8_t* dest, int32_t total, RunStop* stop = nullptr);

  // Looks the sector up as ReadSector does, without reading its data, and
  // fills *place on success. Returns how the lookup ended: kFound only when
  // all of the record's data lies in the file, kCutShort when the file ends
  // inside it.
  LookupEnd LocateSector(int32_t track, int32_t c, int32_t h, int32_t r,
                         int32_t n, SectorPlace* place);

  // Walks track's records as a lookup that matches nothing does (ending
  // where the counts say, at a count of 0, after 65,535 records, or where
  // the file ends) and fills *extent with the bytes the walk covers. The walk
  // stops early, with past_limit set, at the first record that reaches past
  // limit (an offset in the disk's file), so that a walk running on into other
  // tracks costs no more than the bytes up to the limit. Returns false when no
  // file is open or the track is absent.
  bool MeasureWalk(int32_t track, int64_t limit, WalkExtent* extent);

  // Lists the IDs of the records of track in walk order, 4 bytes each (C, H,
  // R, N), as many whole entries as capacity holds. Unlike a sector lookup it
  // passes over records whose count is 0; like one, it ends at the record
  // whose index is its count - 1, after 65,535 records whatever the counts
  // say, or where the file ends. Returns the bytes stored; 0 when no file is
  // open or the track is absent. If data_lengths is not null, the data
  // length of the record listed at dest[4i] goes to data_lengths[i].
  // Requires room for capacity bytes in dest and capacity / 4 values in
  // data_lengths.
  int32_t GetTrackSectorIds(int32_t track, uint8_t* dest, int32_t capacity,
                            int32_t* data_lengths = nullptr);

  // Walks track as GetTrackSectorIds does and fills records (room for
  // capacity) with the records from walk index first on, whole headers and
  // where their data starts. Returns how many it filled; 0 when no file is
  // open, the track is absent or the walk ends before first.
  int32_t GetTrackRecords(int32_t track, int32_t first,
                          TrackRecordPlace* records, int32_t capacity);

  // Walks track as GetTrackSectorIds does and calls visit(index, record)
  // for each record in walk order, with its whole header and where its data
  // starts, until visit returns false. Returns the records visited; 0 when
  // no file is open or the track is absent.
  template <typename Visit>
  int32_t WalkTrackRecords(int32_t track, Visit visit) {
    int64_t position = 0;
    if (!FindTrack(track, &position)) return 0;
    int64_t step = 0;
    for (int32_t i = 0; i < kMaxTrackRecords; ++i) {
      RecordHeader header;
      if (!ReadWalkHeader(position, step, &header)) return i;
      if (!visit(i, TrackRecordPlace{header, position + kRecordHeaderSize}) ||
          i == header.count - 1) {
        return i + 1;
      }
      step = kRecordHeaderSize + header.length;
      position += step;
    }
    return kMaxTrackRecords;
  }

  // Reads up to size bytes at offset of the selected disk's file into dest.
  // Returns the bytes read: fewer where the file ends or cannot be read
  // (GetFailure says why), 0 when nothing is selected.
  int32_t ReadDiskFile(int64_t offset, uint8_t* dest, int32_t size);

 private:
  void ClearSelection();
  void CloseFiles();

  // Finds the disks of the file just opened in files_[0], in place of any
  // found before.
  bool ScanFirstFile();

  // Finds the disks of the file just opened in files_[slot], slot up to
  // kMaxDisks (the disks are all found), and keeps it if it holds any.
  // Returns false, keeping no disk of it, when a header cannot be read for
  // a read error.
  bool ScanFile(int32_t slot, CachedFile* file);

  // True when file holds a byte at end - 1, or cannot be read there; true
  // for end <= 0.
  static bool Reaches(CachedFile* file, int64_t end);

  // Reads the record header at position of the selected disk's file, step
  // bytes after the one before; false, with the failure kept, where the
  // file ends or cannot be read.
  bool ReadWalkHeader(int64_t position, int64_t step, RecordHeader* header);

  // Sets *position to the file offset of track's first record; false when
  // no file is open or the track is absent.
  bool FindTrack(int32_t track, int64_t* position) const;

  ReaderCache* cache_;
  port::Status failure_;
  int64_t fail_reads_from_ = -1;
  // The files that hold disks; an image's only file is kept even without.
  CachedFile files_[kMaxDisks];
  bool opened_;
  int32_t file_count_;
  int32_t slots_used_;
  int32_t disk_count_;
  int32_t first_sector_;
  int32_t last_sector_;
  int32_t disk_offsets_[kMaxDisks];  // in the disk's own file
  uint8_t disk_slots_[kMaxDisks];
  int32_t file_numbers_[kMaxDisks];   // of the file in each slot
  FileStart file_starts_[kMaxDisks];  // of the first files, by number
  int32_t disk_size_;
  int32_t disk_offset_;
  int32_t selected_slot_;
  int32_t track_offsets_[kTrackCount];
  int32_t media_type_;
  bool write_protected_;
  char disk_name_[kDiskNameSize + 1];
};

}  // namespace d88

#endif  // D88_D88IMAGE_H_
