// SPDX-License-Identifier: MIT

// The D88 disk image layout: the one description of the bytes the reader
// reads. All multi-byte fields are little-endian and are assembled from
// single bytes, so no alignment or host byte order matters.
//
//   file    disk 0, disk 1, ... back to back, with no gap and no file header;
//           disk 0 starts at offset 0 and disk k+1 where disk k's size field
//           says it ends. A disk exists only if all 688 bytes of its header
//           can be read; at most 64 are used.
//
//   disk header, 688 bytes:
//     0x00  16 bytes   name, zero-padded (no terminator when all 16 are used)
//     0x1A   1 byte    0x10 when the disk is marked write-protected
//     0x1B   1 byte    media type
//     0x1C   4 bytes   disk size, header included
//     0x20 164 x 4     track offsets from the start of the header; 0 = absent
//
//   track   sector records back to back from the track's offset.
//
//   record header, 16 bytes, then data length bytes of data:
//     0x00   4 bytes   sector ID: C, H, R, N (nominal length 128 << N)
//     0x04   2 bytes   number of records in the track
//     0x0E   2 bytes   data length: the data that follows this header
//
// A sector is found by its ID, never by its position in the track, and the
// data length (not N) decides where the next record starts.

#ifndef D88_FORMAT_H_
#define D88_FORMAT_H_

#include <cstdint>

namespace d88 {

constexpr int32_t kDiskHeaderSize = 0x2B0;
constexpr int32_t kMaxDisks = 64;
constexpr int32_t kTrackCount = 164;
constexpr int32_t kDiskNameSize = 16;
constexpr int32_t kRecordHeaderSize = 16;
// A record's count field is 16-bit: no track holds more records than this.
constexpr int32_t kMaxTrackRecords = 65535;

// Byte positions inside a disk header.
constexpr int32_t kWriteProtectOffset = 0x1A;
constexpr uint8_t kWriteProtected = 0x10;
constexpr int32_t kMediaTypeOffset = 0x1B;
constexpr int32_t kDiskSizeOffset = 0x1C;
constexpr int32_t kTrackTableOffset = 0x20;

// The kinds of disk a header's media type byte names, each with the tracks
// of a blank disk of its kind: 0 where no blank disk of it is made. The
// first kind made blank is the default.
struct MediaKind {
  const char* name;
  uint8_t type;
  int32_t blank_tracks;
};

inline constexpr MediaKind kMediaKinds[] = {
    {"2D", 0x00, 80},
    {"2DD", 0x10, 160},
    {"2HD", 0x20, 0},
};

// Byte positions inside a sector record header.
constexpr int32_t kSectorCountOffset = 0x04;
constexpr int32_t kDensityOffset = 0x06;
constexpr int32_t kDeletedMarkOffset = 0x07;
constexpr int32_t kStatusOffset = 0x08;
constexpr int32_t kDataLengthOffset = 0x0E;

// A sector record header. Lookups use the ID, the count and the length; the
// density, deleted mark and status only say how the sector was read when the
// image was made.
struct RecordHeader {
  uint8_t c, h, r, n;  // the sector ID
  uint16_t count;      // records in the track, as this record says
  uint8_t density;     // 0x00 double (MFM), 0x40 single (FM)
  uint8_t deleted;     // 0x10: written with a deleted data mark
  uint8_t status;      // the controller's status: 0x00 read without error
  uint16_t length;     // data bytes after the header
};

// What a density byte says; "unknown" for a value the layout gives none.
inline const char* DensityName(uint8_t density) {
  return density == 0x00 ? "double" : density == 0x40 ? "single" : "unknown";
}

// What a deleted-mark byte says.
inline const char* DeletedMarkName(uint8_t deleted) {
  return deleted == 0x00 ? "normal" : deleted == 0x10 ? "deleted" : "unknown";
}

// What a status byte says, as the controller reported the read.
inline const char* StatusName(uint8_t status) {
  switch (status) {
    case 0x00:
      return "ok";
    case 0x10:
      return "deleted data";
    case 0xA0:
      return "ID CRC error";
    case 0xB0:
      return "data CRC error";
    case 0xE0:
      return "no address mark";
    case 0xF0:
      return "no data mark";
    default:
      return "unknown";
  }
}

// Returns p[0] + 256 * p[1]: 0 to 65535. Requires two readable bytes at p.
inline int32_t ReadLe16(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) |
                              (static_cast<uint32_t>(p[1]) << 8));
}

// Returns the four bytes at p as a signed 32-bit value (FF FF FF FF is -1).
// Requires four readable bytes at p.
inline int32_t ReadLe32(const uint8_t* p) {
  const uint32_t value =
      static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
      (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  // Two's complement without relying on an implementation-defined narrowing.
  return value <= 0x7FFFFFFFu
             ? static_cast<int32_t>(value)
             : static_cast<int32_t>(value - 0x80000000u) - 0x7FFFFFFF - 1;
}

// Stores the low 16 bits of value at p, low byte first: the bytes ReadLe16
// reads back. Requires two writable bytes at p.
inline void WriteLe16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// Stores value at p, low byte first: the bytes ReadLe32 reads back as
// value taken as signed. Requires four writable bytes at p.
inline void WriteLe32(uint8_t* p, uint32_t value) {
  WriteLe16(p, value & 0xFFFFu);
  WriteLe16(p + 2, value >> 16);
}

// Decodes the 16-byte record header at p. Requires 16 readable bytes at p.
inline RecordHeader DecodeRecordHeader(const uint8_t* p) {
  RecordHeader header;
  header.c = p[0];
  header.h = p[1];
  header.r = p[2];
  header.n = p[3];
  header.count = static_cast<uint16_t>(ReadLe16(p + kSectorCountOffset));
  header.density = p[kDensityOffset];
  header.deleted = p[kDeletedMarkOffset];
  header.status = p[kStatusOffset];
  header.length = static_cast<uint16_t>(ReadLe16(p + kDataLengthOffset));
  return header;
}

}  // namespace d88

#endif  // D88_FORMAT_H_
