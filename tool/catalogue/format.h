// SPDX-License-Identifier: MIT

// The file catalogue of a two-disk image: the one description of its bytes
// and of where a file's sectors lie, for the programs that read it and the
// edit engine that writes it.
//
// Disk A holds the catalogue at track 1 (cylinder 0, head 1), sectors 1 and
// 2. Both disks use 1024-byte sectors (N = 3) numbered 1 to 5 on every track,
// track t lying on cylinder t / 2 and head t % 2. A file fills consecutive
// sectors from its first one, on to the next track after sector 5.
//
//   catalogue bytes 0 to 159     not used
//   catalogue bytes 160 to 2047  118 entries of 16 bytes:
//     0   9 bytes   name, padded with spaces; it ends at the first space
//     9   3 bytes   not used
//     12  1 byte    track of the first sector
//     13  1 byte    sector number R of the first sector
//     14  1 byte    length in units of 1024 bytes
//     15  1 byte    disk: 0 for Disk A, 1 for Disk B
//
// There is no end marker: every one of the 118 entries counts. An entry
// whose 16 bytes are all zero is unused; that is what a blank disk holds and
// what deleting an entry leaves.

#ifndef TOOL_CATALOGUE_FORMAT_H_
#define TOOL_CATALOGUE_FORMAT_H_

#include <cstdint>
#include <cstring>

#include "port/bytes.h"

namespace d88 {

constexpr int32_t kCatalogueSize = 2048;
constexpr int32_t kCatalogueEntryCount = 118;
constexpr int32_t kCatalogueEntriesOffset = 160;
constexpr int32_t kCatalogueEntrySize = 16;
constexpr int32_t kCatalogueNameSize = 9;
constexpr int32_t kCatalogueTrack = 1;
constexpr int32_t kFileSectorSize = 1024;
constexpr int32_t kFileSizeCode = 3;
constexpr int32_t kFirstFileSector = 1;
constexpr int32_t kLastFileSector = 5;

// Byte positions inside an entry.
constexpr int32_t kEntryNameOffset = 0;
constexpr int32_t kEntryTrackOffset = 12;
constexpr int32_t kEntrySectorOffset = 13;
constexpr int32_t kEntrySizeOffset = 14;
constexpr int32_t kEntryDiskOffset = 15;

// The longest run an entry can describe: a size byte of 255.
constexpr int32_t kMaxEntrySectors = 255;

static_assert(kCatalogueEntriesOffset +
                      kCatalogueEntryCount * kCatalogueEntrySize ==
                  kCatalogueSize,
              "the entries fill the catalogue to its end");

using port::IsAllZero;

// The 16 bytes of entry index (0 to 117) in the catalogue's bytes.
inline const uint8_t* CatalogueEntryBytes(const uint8_t* catalogue,
                                          int32_t index) {
  return catalogue + kCatalogueEntriesOffset + kCatalogueEntrySize * index;
}
inline uint8_t* CatalogueEntryBytes(uint8_t* catalogue, int32_t index) {
  return catalogue + kCatalogueEntriesOffset + kCatalogueEntrySize * index;
}

// True when the entry's 16 bytes are not all zero.
inline bool IsEntryInUse(const uint8_t* entry) {
  return !IsAllZero(entry, kCatalogueEntrySize);
}

// An entry as the programs use it.
struct CatalogueEntry {
  char name[kCatalogueNameSize + 1];  // zero-terminated, at most 9 bytes
  int32_t disk;
  int32_t track;
  int32_t sector;
  int32_t length;  // in bytes
  // The name field up to its first space, zero bytes and all: two entries
  // whose names are the same are the same here too.
  uint8_t raw_name[kCatalogueNameSize] = {};
  int32_t raw_size = 0;

  bool HasNameOf(const CatalogueEntry& other) const {
    return raw_size == other.raw_size &&
           std::memcmp(raw_name, other.raw_name,
                       static_cast<size_t>(raw_size)) == 0;
  }
};

// Fills entry from the 16 entry bytes at bytes. The name ends at the first
// space; a zero byte ends it as text too.
inline void DecodeCatalogueEntry(const uint8_t* bytes, CatalogueEntry* entry) {
  int32_t size = 0;
  while (size < kCatalogueNameSize && bytes[kEntryNameOffset + size] != ' ') {
    entry->raw_name[size] = bytes[kEntryNameOffset + size];
    entry->name[size] = static_cast<char>(bytes[kEntryNameOffset + size]);
    ++size;
  }
  entry->name[size] = '\0';
  entry->raw_size = size;
  entry->track = bytes[kEntryTrackOffset];
  entry->sector = bytes[kEntrySectorOffset];
  entry->length = bytes[kEntrySizeOffset] * kFileSectorSize;
  entry->disk = bytes[kEntryDiskOffset];
}

// Writes the name (code page 932 bytes, at most 9, no space) into the
// entry's name field, padded with spaces.
inline void EncodeEntryName(const char* name, size_t size, uint8_t* entry) {
  std::memset(entry + kEntryNameOffset, ' ', kCatalogueNameSize);
  std::memcpy(entry + kEntryNameOffset, name, size);
}

// Writes where the entry's run starts: disk, track and sector, each 0 to
// 255.
inline void EncodeEntryPlace(int32_t disk, int32_t track, int32_t sector,
                             uint8_t* entry) {
  entry[kEntryDiskOffset] = static_cast<uint8_t>(disk);
  entry[kEntryTrackOffset] = static_cast<uint8_t>(track);
  entry[kEntrySectorOffset] = static_cast<uint8_t>(sector);
}

// Writes the entry's length in sectors, 0 to kMaxEntrySectors.
inline void EncodeEntrySize(int32_t sectors, uint8_t* entry) {
  entry[kEntrySizeOffset] = static_cast<uint8_t>(sectors);
}

}  // namespace d88

#endif  // TOOL_CATALOGUE_FORMAT_H_
