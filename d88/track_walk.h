// SPDX-License-Identifier: MIT

// Sector lookups by track walk, with what each walk found kept for later.
//
// A lookup walks the records from a track's first one: it ends at a record
// whose count is 0 (before that record's ID is looked at), at the first
// record with the wanted ID, at the record whose index in the walk equals
// its own count - 1, after the record of index 65,534, or where the file
// ends. It is not confined to its track.
//
// No track can hold more records than a count can say, 65,535, so no walk
// takes more, whatever the counts say: a sector that only a longer walk
// would reach is not found. Without that bound, a walk whose counts never
// stop it would run on to the end of the file, once for every walk start and
// group of IDs, and a crafted image of a gigabyte would keep the reader busy
// for hours. No disk can produce such a walk, so no sound image reads
// differently.
//
// Walking from the first record for every lookup costs up to 65,535 records
// per sector, for every sector of every file, however far apart the records
// lie. So instead a walk is kept: for each walk start and each group of IDs
// sharing C, H and N, a table of the first record of every R met so far and
// how far the walk got. A lookup answers from the table, or walks on from
// where the table stopped until it meets the R or the walk ends. Each record of
// a walk is then visited once per group however often its track is asked.
// Results cannot change: the image's bytes do not change during a run, the
// first match is the one kept, and a walk's end counts from its own start, so
// tables are never shared between walks that start at different records of one
// chain.
//
// Walks from different records of one chain, and walks for other groups
// of IDs, still go through the same records. Where a walk enters a 64 KiB
// block of the file from a record of an earlier block, what the records
// from there to the block's last whole header hold is kept as a stretch:
// how many there are, where the next one starts, and, in small sets of bits
// that may say "perhaps" but never wrongly "no", their groups of IDs and
// which index a walk must have at the stretch's first record for one of
// their counts to end it. Nothing in it depends on where a walk started. A
// later walk entering there passes the whole stretch at once when none of
// its records can end that walk or belong to its group; otherwise it takes
// the records one by one, straight from the cached block. A walk through
// 65,535 records of 16 bytes that match nothing thus costs a few dozen
// steps, not 65,535, once the chain's stretches are kept.

#ifndef D88_TRACK_WALK_H_
#define D88_TRACK_WALK_H_

#include <cstdint>

#include "d88/cached_file.h"

namespace d88 {

// How a sector lookup ended.
enum class LookupEnd : uint8_t {
  kFound,      // the record was found and its data read
  kNoTrack,    // no file is open, or the track is not usable
  kNotFound,   // the walk reached the record whose index is its count - 1,
               // or its 65,535th
  kCountZero,  // a record with a count of 0 ended the walk
  kCutShort,   // the file ends inside a record header or the data wanted
  kReadError,  // the file could not be read there; a later lookup tries again
};

// Where a lookup found its record: the record's header offset and data
// length when end is kFound.
struct SectorFind {
  LookupEnd end;
  int64_t offset;
  int32_t length;
};

// The kept walks of one reader, and the stretches of records they passed.
// Large (about 3.1 MB, 2 MiB of it first records of kept walks): give it
// static storage, or allocate it value-initialized (`new TrackWalks()`).
// All zero bytes keep no walk. Walks and stretches take storage in order,
// so that a run touches only as much of it as it uses.
class TrackWalks {
 public:
  static constexpr int32_t kTableCount = 512;
  static constexpr int32_t kSetBits = 8;
  static constexpr int32_t kWays = 4;
  static constexpr int32_t kChunkSectors = 32;
  static constexpr int32_t kChunksPerTable = 256 / kChunkSectors;
  static constexpr int32_t kChunkCount = kTableCount * kChunksPerTable;
  static constexpr int32_t kStretchCount = 1 << 14;
  static constexpr int32_t kStretchSetBits = 12;
  static constexpr int32_t kStretchWays = 4;

  TrackWalks() = default;
  TrackWalks(const TrackWalks&) = delete;
  TrackWalks& operator=(const TrackWalks&) = delete;

  // Finds the first record with ID (c, h, r, n) on the walk that starts at
  // offset start of file. Never returns kNoTrack. Requires an open file
  // whose bytes do not change while it is open.
  SectorFind Find(CachedFile* file, int64_t start, int32_t c, int32_t h,
                  int32_t r, int32_t n);

 private:
  // Aligned alike on every host, as are the structures below, so that the
  // size of the whole holds everywhere.
  struct alignas(8) Sector {
    int64_t offset;  // of the record header
    uint16_t length;
  };

  // Walks from start for IDs (c, h, *, n); found[r / 32] bit r % 32 tells
  // which R have their first record kept, in entry r % 32 of the chunk
  // that chunks[r / 32] names. Chunks are taken as they are needed, so that
  // a walk that meets few R keeps a few hundred bytes, not four kilobytes.
  struct alignas(8) Table {
    uint32_t file_key;
    uint8_t c, h, n;
    bool walking;  // false once the walk has ended, as end says
    LookupEnd end;
    uint16_t slot;  // where the index points at it: set * kWays + way
    int64_t start;
    int64_t cursor;  // offset of the next record to walk
    int64_t index;   // its index in the walk
    int64_t step;    // how far it lies from the record before it
    uint64_t last_use;
    uint32_t found[8];
    uint16_t chunks[kChunksPerTable];  // chunk number + 1; 0 = none yet
  };

  // What the records from one header on hold, up to the last one whose
  // header lies whole in the same block or the first with a count of 0
  // (which ends every walk there), as far as a walk through them cares.
  // Kept where walks enter a block from an earlier one, so that a later
  // walk through the same records, for other IDs or from another start,
  // passes them at once when none of them can end it or match its IDs.
  struct alignas(8) Stretch {
    int64_t first;  // offset of the first header
    int64_t next;   // offset of the header after the last one
    // Which walks the records may match or end, in sets of 64 bits that
    // hold a value when its bits are set. Of record i: TwoBits of its C, H
    // and N; where end = count - 1 - i is 1 or more, the index at which it
    // ends a walk that enters the stretch, TwoBits of end, bit end / 1024
    // and the least and greatest end.
    uint64_t groups;
    uint64_t ends;
    uint64_t end_ranges;
    uint16_t least_end;
    uint16_t greatest_end;
    uint16_t records;
    uint16_t slot;  // where the index points at it: set * kStretchWays + way
    uint32_t file_key;
    uint32_t last_step;  // from the last header to next
  };

  // Returns the table of the walk, starting it afresh if it is not kept.
  // A fresh walk takes a table never used before while there are some, so
  // that a run touches only as much memory as it has walks; then the least
  // recently used one of its set, or of all.
  Table* Acquire(uint32_t file_key, int64_t start, uint8_t c, uint8_t h,
                 uint8_t n);

  // Ends table's walk, as end says.
  static void End(Table* table, LookupEnd end);

  // Takes the record at table's cursor, whose header is header, into the
  // walk: keeps it if it is the first of its R in the walk's group, then
  // ends the walk there or moves the cursor on. Returns false when the walk
  // ends.
  bool Take(Table* table, const RecordHeader& header);

  // Walks the next record of table's walk. Returns false, leaving the walk
  // where it was, when the record cannot be read for a read error.
  bool Step(CachedFile* file, Table* table);

  // Walks table's walk on through the headers that lie whole in the block
  // of its cursor, until the walk ends, meets R wanted (-1: none) or leaves
  // the block: at once where a kept stretch allows. Returns false, having
  // walked nothing, where the next header is to be read on its own: it is
  // the walk's first, lies far from the one before, across two blocks, or
  // past the end of the file or of what a read error left of the block.
  bool WalkBlock(CachedFile* file, Table* table, int32_t wanted);

  // The kept stretch of file_key from the header at first, or null.
  const Stretch* FindStretch(uint32_t file_key, int64_t first) const;

  // Keeps and returns the stretch from the header at first, whose block's
  // bytes from offset base are at bytes; end is the offset of the last
  // header that lies whole in them. Requires first <= end.
  const Stretch& KeepStretch(uint32_t file_key, int64_t first,
                             const uint8_t* bytes, int64_t base, int64_t end);

  // Moves table's walk past stretch and returns true when none of its
  // records can end the walk or match its IDs; false, changing nothing,
  // when one might.
  static bool Pass(Table* table, const Stretch& stretch);

  // The kept record of R r of table, which must have one.
  Sector& SectorOf(Table* table, int32_t r);

  uint64_t uses_;
  int32_t tables_used_;
  int32_t chunks_used_;
  int32_t free_chunk_count_;
  uint16_t index_[1 << kSetBits][kWays];  // table number + 1; 0 = none
  Table tables_[kTableCount];
  Sector chunks_[kChunkCount][kChunkSectors];
  uint16_t free_chunks_[kChunkCount];
  // Stretches are taken in order, as tables are, then reused round.
  int32_t stretches_used_;
  int32_t next_reused_stretch_;
  uint16_t stretch_index_[1 << kStretchSetBits][kStretchWays];  // number + 1
  uint8_t next_stretch_way_[1 << kStretchSetBits];
  Stretch stretches_[kStretchCount];
};

static_assert(sizeof(TrackWalks) > 3000000 && sizeof(TrackWalks) < 3200000,
              "TrackWalks is about 3.1 MB");

}  // namespace d88

#endif  // D88_TRACK_WALK_H_
