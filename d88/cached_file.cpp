// SPDX-License-Identifier: MIT

#include "d88/cached_file.h"

#include <cstring>

namespace d88 {

namespace {

// Spreads (serial, offset) over the header sets.
uint32_t HeaderSet(uint32_t serial, int64_t offset) {
  return SetOfPlace(FileCache::kHeaderSetBits, serial, offset);
}

}  // namespace

uint32_t FileCache::NewSerial() {
  // Zero marks an empty slot, so it is never handed out; after four billion
  // opens the numbers come round again, long after any slot was refilled.
  if (++last_serial_ == 0) ++last_serial_;
  return last_serial_;
}

port::Status CachedFile::Open(const char* path, FileCache* cache) {
  Close();
  const port::Status status = file_.Open(path);
  if (status.ok()) Begin(cache);
  return status;
}

void CachedFile::Adopt(port::File* file, FileCache* cache) {
  Close();
  file_.Adopt(file);
  Begin(cache);
}

void CachedFile::Begin(FileCache* cache) {
  cache_ = cache;
  serial_ = cache->NewSerial();
  blocks_loaded_ = 0;
  short_read_ = port::Status();
}

void CachedFile::Close() {
  file_.Close();
  serial_ = 0;
}

uint32_t CachedFile::BlockSet(int64_t index) const {
  constexpr int32_t kSets = FileCache::kBlockCount / FileCache::kBlockWays;
  return static_cast<uint32_t>(index + 17 * static_cast<int64_t>(serial_)) &
         (kSets - 1);
}

const FileCache::Block* CachedFile::FindBlock(int64_t index) {
  const uint32_t set = BlockSet(index);
  FileCache::Block* ways = cache_->blocks_[set];
  for (int32_t way = 0; way < FileCache::kBlockWays; ++way) {
    if (ways[way].serial == serial_ && ways[way].index == index) {
      cache_->next_block_victim_[set] = static_cast<uint8_t>(way ^ 1);
      return &ways[way];
    }
  }
  return nullptr;
}

void CachedFile::Fill(FileCache::Block* block, int64_t index) {
  ++blocks_loaded_;
  block->index = index;
  const port::Status status =
      file_.ReadAt(index << FileCache::kBlockBits, block->bytes,
                   FileCache::kBlockSize, &block->length);
  // Served to this read only: the next one tries the file again.
  block->serial = status.ok() ? serial_ : 0;
  if (!status.ok()) short_read_ = status;
}

const FileCache::Block& CachedFile::LoadBlock(int64_t index) {
  const FileCache::Block* found = FindBlock(index);
  if (found != nullptr) return *found;
  const uint32_t set = BlockSet(index);
  const uint8_t way = cache_->next_block_victim_[set];
  cache_->next_block_victim_[set] = static_cast<uint8_t>(way ^ 1);
  FileCache::Block& block = cache_->blocks_[set][way];
  Fill(&block, index);
  return block;
}

int32_t CachedFile::GetBlock(int64_t index, const uint8_t** bytes) {
  const FileCache::Block& block = LoadBlock(index);
  *bytes = block.bytes;
  return block.length;
}

int32_t CachedFile::Read(int64_t offset, uint8_t* dest, int32_t size) {
  if (!IsOpen() || offset < 0) return 0;
  int32_t done = 0;
  while (done < size) {
    const int64_t position = offset + done;
    const FileCache::Block& block =
        LoadBlock(position >> FileCache::kBlockBits);
    const int32_t start =
        static_cast<int32_t>(position & (FileCache::kBlockSize - 1));
    const bool whole = block.length == FileCache::kBlockSize;
    if (!whole && block.serial == serial_) short_read_ = port::Status();
    if (start >= block.length) break;
    int32_t take = block.length - start;
    if (take > size - done) take = size - done;
    std::memcpy(dest + done, block.bytes + start, static_cast<size_t>(take));
    done += take;
    if (!whole) break;  // the file ends here, or cannot be read on
  }
  return done;
}

bool CachedFile::ReadRecordHeader(int64_t offset, int64_t step,
                                  RecordHeader* header) {
  if (!IsOpen() || offset < 0) return false;
  const int64_t index = offset >> FileCache::kBlockBits;
  const int32_t start =
      static_cast<int32_t>(offset & (FileCache::kBlockSize - 1));
  const bool in_one_block = start <= FileCache::kBlockSize - kRecordHeaderSize;
  if (in_one_block) {
    const FileCache::Block* block = FindBlock(index);
    if (block != nullptr) {
      if (block->length - start < kRecordHeaderSize) {
        short_read_ = port::Status();  // the file ends here
        return false;
      }
      *header = DecodeRecordHeader(block->bytes + start);
      return true;
    }
  }
  const uint32_t set = HeaderSet(serial_, offset);
  FileCache::HeaderSlot* slots = cache_->headers_[set];
  for (int32_t way = 0; way < FileCache::kHeaderWays; ++way) {
    if (slots[way].serial == serial_ && slots[way].offset == offset) {
      *header = slots[way].header;
      return true;
    }
  }
  // Headers read with their block are kept only once this file has read
  // more blocks than the cache holds: until then the blocks keep them.
  bool keep = true;
  uint8_t bytes[kRecordHeaderSize];
  if (step < FileCache::kDenseStep && in_one_block) {
    const FileCache::Block& block = LoadBlock(index);
    if (block.length - start < kRecordHeaderSize) {
      // A block kept is short only where the file ends; one that is not was
      // cut short by the read error its loading kept.
      if (block.serial == serial_) short_read_ = port::Status();
      return false;
    }
    std::memcpy(bytes, block.bytes + start, sizeof bytes);
    keep = blocks_loaded_ > FileCache::kBlockCount;
  } else {
    int32_t got = 0;
    short_read_ = file_.ReadAt(offset, bytes, kRecordHeaderSize, &got);
    if (got < kRecordHeaderSize) return false;
  }
  *header = DecodeRecordHeader(bytes);
  if (keep) {
    const uint8_t way = cache_->next_victim_[set];
    cache_->next_victim_[set] =
        static_cast<uint8_t>((way + 1) % FileCache::kHeaderWays);
    slots[way].serial = serial_;
    slots[way].offset = offset;
    slots[way].header = *header;
  }
  return true;
}

}  // namespace d88
