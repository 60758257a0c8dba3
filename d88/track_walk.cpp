// SPDX-License-Identifier: MIT

#include "d88/track_walk.h"

#include <cstdint>

namespace d88 {

namespace {

// No track holds more records than a count can say, so no walk takes a
// record past this index.
constexpr int64_t kLastWalkIndex = kMaxTrackRecords - 1;

// A walk reads the block of headers closer together than this: the block
// serves at least four of them, and then every later walk through them,
// which passes them as a stretch. (Reading headers on their own, the file
// reads blocks only for headers closer still.)
constexpr int64_t kBlockWalkStep = FileCache::kBlockSize / 4;

bool IsFound(const uint32_t* found, int32_t r) {
  return (found[r >> 5] >> (r & 31)) & 1u;
}

// Two of 64 bits picked by value: a set that holds value has both.
uint64_t TwoBits(uint32_t value) {
  const uint32_t hash = value * 0x9E3779B1u;
  return (uint64_t{1} << (hash >> 26)) | (uint64_t{1} << ((hash >> 20) & 63));
}

uint64_t GroupBits(uint8_t c, uint8_t h, uint8_t n) {
  return TwoBits(c | static_cast<uint32_t>(h) << 8 |
                 static_cast<uint32_t>(n) << 16);
}

// One bit for each 1,024 walk indexes: a run of records with one count
// ends walks at a run of indexes, which TwoBits would fill.
uint64_t EndRangeBit(uint32_t index) { return uint64_t{1} << (index >> 10); }

bool Holds(uint64_t set, uint64_t bits) { return (set & bits) == bits; }

// Spreads (file key, offset) over the stretch sets.
uint32_t StretchSet(uint32_t file_key, int64_t offset) {
  return SetOfPlace(TrackWalks::kStretchSetBits, file_key, offset);
}

}  // namespace

TrackWalks::Table* TrackWalks::Acquire(uint32_t file_key, int64_t start,
                                       uint8_t c, uint8_t h, uint8_t n) {
  const uint32_t set = SetOfPlace(kSetBits, file_key, start,
                                  (static_cast<uint64_t>(c) << 24) ^
                                      (static_cast<uint64_t>(h) << 32) ^
                                      (static_cast<uint64_t>(n) << 16));
  uint16_t* ways = index_[set];
  int32_t victim_way = 0;
  uint64_t victim_use = UINT64_MAX;
  for (int32_t way = 0; way < kWays; ++way) {
    if (ways[way] == 0) {
      if (victim_use > 0) {
        victim_way = way;
        victim_use = 0;
      }
      continue;
    }
    Table& table = tables_[ways[way] - 1];
    if (table.file_key == file_key && table.start == start && table.c == c &&
        table.h == h && table.n == n) {
      table.last_use = ++uses_;
      return &table;
    }
    if (table.last_use < victim_use) {
      victim_way = way;
      victim_use = table.last_use;
    }
  }
  int32_t number = ways[victim_way] - 1;
  if (number < 0 && tables_used_ < kTableCount) number = tables_used_++;
  if (number < 0) {
    number = 0;
    for (int32_t i = 1; i < kTableCount; ++i) {
      if (tables_[i].last_use < tables_[number].last_use) number = i;
    }
    const uint16_t old_slot = tables_[number].slot;
    index_[old_slot / kWays][old_slot % kWays] = 0;
  }
  ways[victim_way] = static_cast<uint16_t>(number + 1);
  Table* table = &tables_[number];
  for (uint16_t& chunk : table->chunks) {
    if (chunk != 0) free_chunks_[free_chunk_count_++] = chunk - 1;
    chunk = 0;
  }
  table->file_key = file_key;
  table->c = c;
  table->h = h;
  table->n = n;
  table->walking = true;
  table->end = LookupEnd::kNotFound;
  table->slot = static_cast<uint16_t>(set * kWays + victim_way);
  table->start = start;
  table->cursor = start;
  table->index = 0;
  table->step = 0;
  table->last_use = ++uses_;
  for (uint32_t& bits : table->found) bits = 0;
  return table;
}

TrackWalks::Sector& TrackWalks::SectorOf(Table* table, int32_t r) {
  return chunks_[table->chunks[r / kChunkSectors] - 1][r % kChunkSectors];
}

void TrackWalks::End(Table* table, LookupEnd end) {
  table->walking = false;
  table->end = end;
}

bool TrackWalks::Take(Table* table, const RecordHeader& header) {
  // A count of 0 ends the walk before the ID is looked at.
  if (header.count == 0) {
    End(table, LookupEnd::kCountZero);
    return false;
  }
  if (header.c == table->c && header.h == table->h && header.n == table->n &&
      !IsFound(table->found, header.r)) {
    uint16_t& chunk = table->chunks[header.r / kChunkSectors];
    if (chunk == 0) {
      // Every table holds at most kChunksPerTable chunks, so there is
      // always one free.
      chunk = static_cast<uint16_t>(1 + (free_chunk_count_ > 0
                                             ? free_chunks_[--free_chunk_count_]
                                             : chunks_used_++));
    }
    table->found[header.r >> 5] |= 1u << (header.r & 31);
    SectorOf(table, header.r) = {table->cursor, header.length};
  }
  if (table->index == header.count - 1 || table->index == kLastWalkIndex) {
    End(table, LookupEnd::kNotFound);
    return false;
  }
  table->step = kRecordHeaderSize + header.length;
  table->cursor += table->step;
  ++table->index;
  return true;
}

bool TrackWalks::Step(CachedFile* file, Table* table) {
  RecordHeader header;
  if (!file->ReadRecordHeader(table->cursor, table->step, &header)) {
    // A read error may pass: the walk is not ended by it, only held up.
    if (!file->short_read_status().ok()) return false;
    End(table, LookupEnd::kCutShort);
    return true;
  }
  Take(table, header);
  return true;
}

const TrackWalks::Stretch* TrackWalks::FindStretch(uint32_t file_key,
                                                   int64_t first) const {
  for (const uint16_t number : stretch_index_[StretchSet(file_key, first)]) {
    if (number == 0) continue;
    const Stretch& stretch = stretches_[number - 1];
    if (stretch.file_key == file_key && stretch.first == first) {
      return &stretch;
    }
  }
  return nullptr;
}

const TrackWalks::Stretch& TrackWalks::KeepStretch(uint32_t file_key,
                                                   int64_t first,
                                                   const uint8_t* bytes,
                                                   int64_t base, int64_t end) {
  const uint32_t set = StretchSet(file_key, first);
  uint16_t* ways = stretch_index_[set];
  int32_t way = 0;
  while (way < kStretchWays && ways[way] != 0) ++way;
  if (way == kStretchWays) {
    way = next_stretch_way_[set];
    next_stretch_way_[set] = static_cast<uint8_t>((way + 1) % kStretchWays);
  }
  int32_t number = ways[way] - 1;
  if (number < 0 && stretches_used_ < kStretchCount) number = stretches_used_++;
  if (number < 0) {
    number = next_reused_stretch_;
    next_reused_stretch_ = (number + 1) % kStretchCount;
    const uint16_t old_slot = stretches_[number].slot;
    stretch_index_[old_slot / kStretchWays][old_slot % kStretchWays] = 0;
  }
  ways[way] = static_cast<uint16_t>(number + 1);
  Stretch& stretch = stretches_[number];
  stretch = Stretch();
  stretch.slot = static_cast<uint16_t>(set * kStretchWays + way);
  stretch.file_key = file_key;
  stretch.first = first;
  stretch.least_end = kMaxTrackRecords;
  int64_t at = first;
  int32_t records = 0;
  do {
    const RecordHeader header = DecodeRecordHeader(bytes + (at - base));
    if (header.count == 0) break;
    stretch.groups |= GroupBits(header.c, header.h, header.n);
    // Walks enter at index 1 or more: an end at 0 concerns none of them.
    const int32_t ends_at = header.count - 1 - records;
    if (ends_at >= 1) {
      const uint16_t index = static_cast<uint16_t>(ends_at);
      stretch.ends |= TwoBits(index);
      stretch.end_ranges |= EndRangeBit(index);
      if (index < stretch.least_end) stretch.least_end = index;
      if (index > stretch.greatest_end) stretch.greatest_end = index;
    }
    stretch.last_step =
        static_cast<uint32_t>(kRecordHeaderSize + header.length);
    at += stretch.last_step;
    ++records;
  } while (at <= end);
  stretch.next = at;
  stretch.records = static_cast<uint16_t>(records);
  return stretch;
}

bool TrackWalks::Pass(Table* table, const Stretch& stretch) {
  // A walk entering at index i ends at record j of the stretch when i + j
  // equals that record's count - 1, or at the bound.
  const uint32_t index = static_cast<uint32_t>(table->index);
  const bool may_end = index >= stretch.least_end &&
                       index <= stretch.greatest_end &&
                       Holds(stretch.ends, TwoBits(index)) &&
                       Holds(stretch.end_ranges, EndRangeBit(index));
  if (index == 0 || stretch.records == 0 || may_end ||
      index + stretch.records > kLastWalkIndex ||
      Holds(stretch.groups, GroupBits(table->c, table->h, table->n))) {
    return false;
  }
  table->cursor = stretch.next;
  table->index += stretch.records;
  table->step = stretch.last_step;
  return true;
}

bool TrackWalks::WalkBlock(CachedFile* file, Table* table, int32_t wanted) {
  // Headers far apart are read one at a time (the file keeps them), and so
  // is a walk's first, which the file may have kept from another walk.
  if (table->step == 0 || table->step >= kBlockWalkStep) return false;
  const int64_t block = table->cursor >> FileCache::kBlockBits;
  const int64_t base = block << FileCache::kBlockBits;
  if (table->cursor - base > FileCache::kBlockSize - kRecordHeaderSize) {
    return false;
  }
  // Where a record of an earlier block leads into this one, walks of other
  // groups and from other starts come through the same records. (Where a
  // walk starts, few others do.)
  const uint32_t key = file->GetKey();
  const bool entering = table->cursor - table->step < base;
  const Stretch* stretch = entering ? FindStretch(key, table->cursor) : nullptr;
  if (stretch != nullptr && Pass(table, *stretch)) return true;
  const uint8_t* bytes = nullptr;
  const int64_t end = base + file->GetBlock(block, &bytes) - kRecordHeaderSize;
  if (table->cursor > end) return false;
  if (entering && stretch == nullptr &&
      Pass(table, KeepStretch(key, table->cursor, bytes, base, end))) {
    return true;
  }
  do {
    const RecordHeader header =
        DecodeRecordHeader(bytes + (table->cursor - base));
    if (!Take(table, header)) break;
    if (header.r == wanted && IsFound(table->found, wanted)) break;
  } while (table->cursor <= end);
  return true;
}

SectorFind TrackWalks::Find(CachedFile* file, int64_t start, int32_t c,
                            int32_t h, int32_t r, int32_t n) {
  // ID bytes are 0 to 255: any other value matches no record, and the walk
  // ends as it would for any such ID. Where it ends does not depend on the
  // IDs a table collects, so any table of the start can tell.
  const bool can_match = ((c | h | r | n) & ~0xFF) == 0;
  Table* table = Acquire(file->GetKey(), start, static_cast<uint8_t>(c),
                         static_cast<uint8_t>(h), static_cast<uint8_t>(n));
  const int32_t wanted = can_match ? r : -1;
  while ((!can_match || !IsFound(table->found, wanted)) && table->walking) {
    if (!WalkBlock(file, table, wanted) && !Step(file, table)) {
      return {LookupEnd::kReadError, 0, 0};
    }
  }
  if (!can_match || !IsFound(table->found, wanted)) return {table->end, 0, 0};
  const Sector& sector = SectorOf(table, wanted);
  return {LookupEnd::kFound, sector.offset, sector.length};
}

}  // namespace d88
