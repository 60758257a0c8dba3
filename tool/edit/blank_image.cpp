// SPDX-License-Identifier: MIT

#include "tool/edit/blank_image.h"

#include <cstring>
#include <iterator>

#include "port/check.h"

namespace d88 {

// Returns the first entry of kMediaKinds whose name matches exactly (strcmp, so case counts) among
// those with blank_tracks above zero; kinds with zero blank tracks are never found.
const MediaKind* FindBlankMedia(const char* name) {
  for (const MediaKind& media : kMediaKinds) {
    if (media.blank_tracks > 0 && std::strcmp(name, media.name) == 0) {
      return &media;
    }
  }
  return nullptr;
}

// Picks the first entry of kMediaKinds with blank_tracks above zero, walking the table in order.
const MediaKind& DefaultBlankMedia() {
  const MediaKind* media = std::begin(kMediaKinds);
  while (media->blank_tracks == 0) ++media;
  return *media;
}

void BlankDiskWriter::FillHeader(const BlankDisk& disk) {
  D88_CHECK(disk.tracks >= kMinBlankTracks && disk.tracks <= kMaxBlankTracks);
  // Zeroing first leaves the write-protect byte 0 and every track-table slot past disk.tracks at
  // 0.
  std::memset(bytes_, 0, kDiskHeaderSize);
  std::memcpy(bytes_, disk.name, kDiskNameSize);
  bytes_[kMediaTypeOffset] = disk.media_type;
  WriteLe32(bytes_ + kDiskSizeOffset,
            static_cast<uint32_t>(BlankDiskSize(disk.tracks)));
  // Tracks lie back to back after the header: track t starts at kDiskHeaderSize + t *
  // kBlankTrackSize, so track 2 is two whole tracks past the header.
  for (int32_t track = 0; track < disk.tracks; ++track) {
    WriteLe32(bytes_ + kTrackTableOffset + 4 * track,
              static_cast<uint32_t>(kDiskHeaderSize + track * kBlankTrackSize));
  }
}

void BlankDiskWriter::FillTrack(const BlankDisk& disk, int32_t track) {
  for (int32_t r = 1; r <= kBlankSectorCount; ++r) {
    // Record r sits at (r - 1) * kBlankRecordSize in the reused buffer, each header followed by
    // its sector data.
    uint8_t* record = bytes_ + (r - 1) * kBlankRecordSize;
    std::memset(record, 0, kRecordHeaderSize);
    // Two sides per cylinder: track 5 gives C = 2, H = 1.
    record[0] = static_cast<uint8_t>(track / 2);
    record[1] = static_cast<uint8_t>(track % 2);
    record[2] = static_cast<uint8_t>(r);
    record[3] = static_cast<uint8_t>(kFileSizeCode);
    WriteLe16(record + kSectorCountOffset, kBlankSectorCount);
    WriteLe16(record + kDataLengthOffset, kFileSectorSize);
    // The catalogue's sectors hold zeros: an entry of all zeros is unused.
    const bool catalogue = disk.catalogue && track == kCatalogueTrack &&
                           r <= kCatalogueSize / kFileSectorSize;
    std::memset(record + kRecordHeaderSize, catalogue ? 0 : kBlankFill,
                kFileSectorSize);
  }
}

}  // namespace d88
