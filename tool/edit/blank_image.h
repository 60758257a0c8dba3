// SPDX-License-Identifier: MIT

// The bytes of a blank disk, as d88new makes them: formatted for the files
// of the catalogue (tool/catalogue/catalogue.h), every track holding sectors 1
// to 5 of 1024 bytes, and nothing in use.
//
//   header   the name, zero-padded; the write-protect byte 0; the media
//            type; the disk size (the header and every track); track
//            offsets for tracks 0 to tracks - 1, each right after the one
//            before it from the end of the header, and 0 past them. Every
//            other byte is 0.
//   track t  five records, R = 1 to 5, each with C = t / 2, H = t % 2,
//            N = 3, the count 5, zeros in bytes 6 to 13 (density, deleted
//            mark, status, reserved) and the data length 1024, then 1024
//            bytes of data: the formatter's fill 0xE5, but zeros in the
//            catalogue's sectors (track 1, R = 1 and 2) of Disk A, so that
//            every one of its 118 entries is unused.

#ifndef TOOL_EDIT_BLANK_IMAGE_H_
#define TOOL_EDIT_BLANK_IMAGE_H_

#include <cstdint>

#include "d88/format.h"
#include "port/status.h"
#include "tool/catalogue/catalogue.h"

namespace d88 {

constexpr int32_t kBlankSectorCount = 5;
constexpr uint8_t kBlankFill = 0xE5;
constexpr int32_t kBlankRecordSize = kRecordHeaderSize + kFileSectorSize;
constexpr int32_t kBlankTrackSize = kBlankSectorCount * kBlankRecordSize;
// The catalogue's track, and one for files at least.
constexpr int32_t kMinBlankTracks = 3;
constexpr int32_t kMaxBlankTracks = kTrackCount;

// The kind of disk called name (as written) that blank disks are made of;
// null for any other.
const MediaKind* FindBlankMedia(const char* name);

// The kind a blank disk is made of unless another is asked for.
const MediaKind& DefaultBlankMedia();

// What sets one blank disk apart from another.
struct BlankDisk {
  uint8_t media_type;
  int32_t tracks;                    // kMinBlankTracks to kMaxBlankTracks
  uint8_t name[kDiskNameSize] = {};  // code page 932, zero-padded
  bool catalogue = false;            // Disk A: the catalogue's sectors
};

// The bytes of a blank disk of tracks tracks, header included.
constexpr int32_t BlankDiskSize(int32_t tracks) {
  return kDiskHeaderSize + tracks * kBlankTrackSize;
}

// Lays out blank disks a piece at a time, in a buffer of its own.
class BlankDiskWriter {
 public:
  // Hands sink the bytes of disk in order, its header and then each track,
  // as sink(const uint8_t* bytes, int32_t size), which returns a
  // port::Status. Returns the first failure of sink, after which nothing
  // more is handed over; success once all are. Requires disk.tracks from
  // kMinBlankTracks to kMaxBlankTracks.
  template <typename Sink>
  port::Status Write(const BlankDisk& disk, Sink sink) {
    FillHeader(disk);
    port::Status status = sink(bytes_, kDiskHeaderSize);
    for (int32_t track = 0; status.ok() && track < disk.tracks; ++track) {
      FillTrack(disk, track);
      status = sink(bytes_, kBlankTrackSize);
    }
    return status;
  }

 private:
  // Fills the first kDiskHeaderSize bytes with the disk's header.
  void FillHeader(const BlankDisk& disk);
  // Fills the buffer with track.
  void FillTrack(const BlankDisk& disk, int32_t track);

  uint8_t bytes_[kBlankTrackSize];
};

}  // namespace d88

#endif  // TOOL_EDIT_BLANK_IMAGE_H_
