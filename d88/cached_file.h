// SPDX-License-Identifier: MIT

// Image files read through a fixed cache that the files' owner provides.
//
// Walking a track reads one 16-byte record header after another and may run
// through tens of thousands of records for one sector. Where records lie
// close together, whole 64 KiB blocks of the file serve their headers, and
// the cache keeps up to 8 blocks; where each header lies in a block of its
// own, a 16-byte read fetches just the header. A header read on its own is
// kept, so that a later walk over the same records costs no file access;
// one that ReadRecordHeader takes from a block is kept as well once the
// file has read more blocks than the cache holds, when its block may not
// stay. Headers taken straight from a block's bytes (GetBlock) are not.

#ifndef D88_CACHED_FILE_H_
#define D88_CACHED_FILE_H_

#include <cstdint>

#include "d88/format.h"
#include "port/random_access_file.h"
#include "port/status.h"

namespace d88 {

// Spreads a place in an open file (the file's key, an offset, and any
// further bits of a key) over 2^bits sets, for the caches that keep things
// by place: the top bits of the key times the 64-bit golden ratio
// (Fibonacci hashing). Requires 0 < bits < 32.
inline uint32_t SetOfPlace(int32_t bits, uint32_t file_key, int64_t offset,
                           uint64_t more = 0) {
  const uint64_t key = static_cast<uint64_t>(offset) ^
                       (static_cast<uint64_t>(file_key) << 40) ^ more;
  return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// Storage for the blocks and record headers of any number of files. Files
// opened through one cache never see each other's bytes, also when one is
// closed and another opened. It is large (about 3.7 MB, 512 KiB of it
// blocks): give it static storage, or allocate it value-initialized
// (`new FileCache()`). All zero bytes are an empty cache, so that pages the
// run never touches cost nothing.
class FileCache {
 public:
  static constexpr int32_t kBlockBits = 16;
  static constexpr int32_t kBlockSize = 1 << kBlockBits;
  // Few: walks pass kept stretches of records without their blocks, and
  // read again, from the host's own cache of the file, what a crafted image
  // makes them walk twice; a sound image is read front to back. More blocks
  // would mostly hold what no walk comes back to, and each block a run
  // fills costs it 64 KiB of fresh memory, which a short run feels.
  static constexpr int32_t kBlockCount = 8;
  // Two blocks may share a slot number, and the one used less lately gives
  // way: a block read again and again (the catalogue's) stays while a pass
  // over the rest of the file goes through the other way.
  static constexpr int32_t kBlockWays = 2;
  static_assert(kBlockWays == 2, "the victim of a set is its other way");
  static constexpr int32_t kHeaderSetBits = 15;
  static constexpr int32_t kHeaderWays = 4;
  // Headers closer together than this share a block often enough that
  // reading the whole block pays off.
  static constexpr int64_t kDenseStep = 4096;

  FileCache() = default;
  FileCache(const FileCache&) = delete;
  FileCache& operator=(const FileCache&) = delete;

 private:
  friend class CachedFile;

  struct Block {
    uint32_t serial;  // of the file it belongs to; 0 marks an empty slot
    int32_t length;   // bytes it holds: short only at the end of the file
    int64_t index;
    uint8_t bytes[kBlockSize];
  };

  // Aligned alike on every host, so that the size below holds everywhere.
  struct alignas(8) HeaderSlot {
    uint32_t serial;  // 0 marks an empty slot
    RecordHeader header;
    int64_t offset;
  };

  // A number that no file opened through this cache had before.
  uint32_t NewSerial();

  uint32_t last_serial_;
  Block blocks_[kBlockCount / kBlockWays][kBlockWays];
  uint8_t next_block_victim_[kBlockCount / kBlockWays];
  HeaderSlot headers_[1 << kHeaderSetBits][kHeaderWays];
  uint8_t next_victim_[1 << kHeaderSetBits];
};

static_assert(sizeof(FileCache) > 3650000 && sizeof(FileCache) < 3750000,
              "FileCache is about 3.7 MB");

// One image file, read at absolute positions through a FileCache.
class CachedFile {
 public:
  CachedFile() = default;
  CachedFile(const CachedFile&) = delete;
  CachedFile& operator=(const CachedFile&) = delete;

  // Closes any earlier file, then opens path for reading through cache.
  // Returns why, with no file open, when the file cannot be opened.
  // Requires cache to outlive the open file.
  port::Status Open(const char* path, FileCache* cache);

  // As Open, reading the file that file holds open (a regular file) and
  // leaving file closed.
  void Adopt(port::File* file, FileCache* cache);

  // Closes the file if one is open; what the cache holds of it is never
  // served again.
  void Close();

  bool IsOpen() const { return file_.IsOpen(); }

  // A number that tells this open file from every other one opened through
  // the same cache, closed ones included; 0 with no file open.
  uint32_t GetKey() const { return serial_; }

  // Copies up to size bytes found at offset into dest. Returns how many were
  // copied: fewer than size only where the file ends or cannot be read
  // (short_read_status() tells which), 0 with no file open or a negative
  // offset. Requires size >= 0.
  int32_t Read(int64_t offset, uint8_t* dest, int32_t size);

  // Fills *header with the record header at offset. step is how far that
  // header lies from the one the caller read before it (0 for a first one):
  // for headers close together the whole block around them is read, for
  // headers far apart just the header. Returns false when fewer than 16
  // bytes remain at offset or no file is open.
  bool ReadRecordHeader(int64_t offset, int64_t step, RecordHeader* header);

  // Why the latest Read or ReadRecordHeader that fell short did: success
  // where the file ends, else the read error. What a read error cut short is
  // never kept, so a passing error does not outlast the read that met it.
  const port::Status& short_read_status() const { return short_read_; }

  // Makes every read of the file that reaches offset fail, as a failing
  // disk does; -1 turns it off. For tests.
  void FailReadsFromForTesting(int64_t offset) {
    file_.FailReadsFromForTesting(offset);
  }

  // Sets *bytes to the bytes of block `index` of the file (the
  // FileCache::kBlockSize bytes from offset index << FileCache::kBlockBits),
  // reading the block into the cache if it is not there, and returns how
  // many it holds: fewer only where the file ends, or where a read error cut
  // the block short (such a block is not kept: the next call reads again).
  // The bytes stay valid until the next call on a file of the same cache.
  // Requires an open file and index >= 0.
  int32_t GetBlock(int64_t index, const uint8_t** bytes);

 private:
  // Starts reading a file just opened through cache, with nothing of it
  // read yet.
  void Begin(FileCache* cache);

  // The set of slots that block `index` of this file goes in.
  uint32_t BlockSet(int64_t index) const;

  // Returns block `index` of this file where the cache holds it, else
  // nullptr. A block found is the last its set gives up.
  const FileCache::Block* FindBlock(int64_t index);

  // Returns the cached block `index` of this file, loading it if need be.
  const FileCache::Block& LoadBlock(int64_t index);

  // Reads into block; a block that a read error cut short is not kept.
  void Fill(FileCache::Block* block, int64_t index);

  port::RandomAccessFile file_;
  port::Status short_read_;
  FileCache* cache_ = nullptr;
  uint32_t serial_ = 0;
  int64_t blocks_loaded_ = 0;
};

}  // namespace d88

#endif  // D88_CACHED_FILE_H_
