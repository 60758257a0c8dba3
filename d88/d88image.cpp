// SPDX-License-Identifier: MIT

#include "d88/d88image.h"

#include <cstring>

namespace d88 {

namespace {

// Disk offsets are signed 32-bit: a running offset outside that range has no
// header to read.
constexpr int64_t kMaxDiskOffset = 0x7FFFFFFF;

}  // namespace

D88Image::D88Image(ReaderCache* cache)
    : cache_(cache),
      opened_(false),
      file_count_(0),
      slots_used_(0),
      disk_count_(0),
      first_sector_(1),
      last_sector_(16),
      disk_offsets_(),
      disk_slots_(),
      file_numbers_(),
      file_starts_(),
      disk_size_(0),
      disk_offset_(0),
      selected_slot_(0),
      track_offsets_(),
      media_type_(-1),
      write_protected_(false),
      disk_name_() {}

void D88Image::ClearSelection() {
  disk_offset_ = -1;
  media_type_ = -1;
  disk_size_ = 0;
  write_protected_ = false;
  std::memset(disk_name_, 0, sizeof disk_name_);
}

void D88Image::CloseFiles() {
  for (int32_t slot = 0; slot < slots_used_; ++slot) files_[slot].Close();
  slots_used_ = 0;
  file_count_ = 0;
  opened_ = false;
}

bool D88Image::Open(const char* path) {
  // Positions of an earlier file's disk mean nothing in another file, also
  // when that file was closed in between.
  const bool had_file = opened_;
  CloseFiles();
  if (path == nullptr) {
    disk_count_ = 0;
    media_type_ = -1;
    return true;
  }
  failure_ = files_[0].Open(path, &cache_->files);
  if (!failure_.ok()) {
    if (had_file) ClearSelection();
    return false;
  }
  return ScanFirstFile();
}

bool D88Image::OpenFile(port::File* file) {
  CloseFiles();
  files_[0].Adopt(file, &cache_->files);
  failure_ = port::Status();
  return ScanFirstFile();
}

bool D88Image::ScanFirstFile() {
  ClearSelection();
  const int32_t earlier_count = disk_count_;
  disk_count_ = 0;
  if (!ScanFile(0, &files_[0])) {
    CloseFiles();
    disk_count_ = earlier_count;
    return false;
  }
  return true;
}

bool D88Image::AddFile(const char* path) {
  // Every kept file holds a disk: with all slots used, the disks are all
  // found, and the file need only be opened to know that it can be.
  CachedFile spare;
  CachedFile& file = slots_used_ < kMaxDisks ? files_[slots_used_] : spare;
  failure_ = file.Open(path, &cache_->files);
  if (!failure_.ok()) return false;
  return ScanFile(slots_used_, &file);
}

bool D88Image::AddOpenFile(port::File* opened) {
  CachedFile spare;
  CachedFile& file = slots_used_ < kMaxDisks ? files_[slots_used_] : spare;
  file.Adopt(opened, &cache_->files);
  failure_ = port::Status();
  return ScanFile(slots_used_, &file);
}

void D88Image::FailReadsFromForTesting(int64_t offset) {
  fail_reads_from_ = offset;
  for (int32_t slot = 0; slot < slots_used_; ++slot) {
    files_[slot].FailReadsFromForTesting(offset);
  }
}

bool D88Image::ScanFile(int32_t slot, CachedFile* file) {
  file->FailReadsFromForTesting(fail_reads_from_);
  const int32_t first_disk = disk_count_;
  int64_t offset = 0;
  uint8_t header[kDiskHeaderSize];
  // The scan reads the same header again: from the cache.
  FileStart start = {};
  start.bytes = file->Read(0, header, kDiskHeaderSize);
  std::memcpy(start.head, header,
              static_cast<size_t>(start.bytes < FileStart::kHeadSize
                                      ? start.bytes
                                      : FileStart::kHeadSize));
  start.has_header = start.bytes == kDiskHeaderSize;
  start.first_disk_fits = true;
  if (start.has_header) {
    start.first_size = ReadLe32(header + kDiskSizeOffset);
    start.first_disk_fits =
        start.first_size < kDiskHeaderSize || Reaches(file, start.first_size);
  }
  while (slot < kMaxDisks && disk_count_ < kMaxDisks && offset >= 0 &&
         offset <= kMaxDiskOffset) {
    if (file->Read(offset, header, kDiskHeaderSize) < kDiskHeaderSize) {
      failure_ = file->short_read_status();
      if (failure_.ok()) break;  // the file ends: the scan does too
      file->Close();
      disk_count_ = first_disk;
      return false;
    }
    disk_offsets_[disk_count_] = static_cast<int32_t>(offset);
    disk_slots_[disk_count_] = static_cast<uint8_t>(slot);
    // A size of 0 keeps the offset, so the same disk is counted again.
    offset += ReadLe32(header + kDiskSizeOffset);
    ++disk_count_;
  }
  opened_ = true;
  const int32_t number = file_count_++;
  if (number < kMaxDisks) file_starts_[number] = start;
  if (slot >= kMaxDisks) return true;
  if (disk_count_ == first_disk && slot > 0) {
    file->Close();
    return true;
  }
  file_numbers_[slot] = number;
  slots_used_ = slot + 1;
  return true;
}

bool D88Image::Reaches(CachedFile* file, int64_t end) {
  if (end <= 0) return true;
  uint8_t last = 0;
  // Only the end of the file tells; a read error says nothing of it.
  return file->Read(end - 1, &last, 1) == 1 || !file->short_read_status().ok();
}

bool D88Image::DoesSelectedDiskFit() {
  if (media_type_ < 0) return false;
  return disk_size_ < kDiskHeaderSize ||
         Reaches(&files_[selected_slot_],
                 static_cast<int64_t>(disk_offset_) + disk_size_);
}

bool D88Image::GetFileStart(int32_t file, FileStart* start) const {
  if (file < 0 || file >= file_count_ || file >= kMaxDisks) return false;
  *start = file_starts_[file];
  return true;
}

bool D88Image::SelectDisk(int32_t index) {
  if (!opened_) return false;
  ClearSelection();
  if (index < 0 || index >= disk_count_) return false;
  const int32_t slot = disk_slots_[index];
  uint8_t header[kDiskHeaderSize];
  if (files_[slot].Read(disk_offsets_[index], header, kDiskHeaderSize) <
      kDiskHeaderSize) {
    return false;
  }
  selected_slot_ = slot;
  disk_offset_ = disk_offsets_[index];
  for (int32_t t = 0; t < kTrackCount; ++t) {
    track_offsets_[t] = ReadLe32(header + kTrackTableOffset + 4 * t);
  }
  media_type_ = header[kMediaTypeOffset];
  write_protected_ = header[kWriteProtectOffset] == kWriteProtected;
  disk_size_ = ReadLe32(header + kDiskSizeOffset);
  // The name ends at its first zero byte; the field need not contain one.
  for (int32_t i = 0; i < kDiskNameSize && header[i] != 0; ++i) {
    disk_name_[i] = static_cast<char>(header[i]);
  }
  return true;
}

int32_t D88Image::GetDiskFile() const {
  return media_type_ < 0 ? -1 : file_numbers_[selected_slot_];
}

bool D88Image::IsTrackPresent(int32_t track) const {
  return track >= 0 && track < kTrackCount && track_offsets_[track] > 0 &&
         track_offsets_[track] <= disk_size_;
}

bool D88Image::FindTrack(int32_t track, int64_t* position) const {
  if (!opened_ || !IsTrackPresent(track)) return false;
  *position = static_cast<int64_t>(disk_offset_) + track_offsets_[track];
  return true;
}

int32_t D88Image::ReadSector(int32_t track, int32_t c, int32_t h, int32_t r,
                             int32_t n, uint8_t* dest, int32_t capacity,
                             LookupEnd* end) {
  LookupEnd ignored;
  if (end == nullptr) end = &ignored;
  int64_t position = 0;
  if (!FindTrack(track, &position)) {
    *end = LookupEnd::kNoTrack;
    return 0;
  }
  CachedFile* file = &files_[selected_slot_];
  const SectorFind found = cache_->walks.Find(file, position, c, h, r, n);
  *end = found.end;
  if (found.end == LookupEnd::kReadError) failure_ = file->short_read_status();
  if (found.end != LookupEnd::kFound) return 0;
  int32_t wanted = found.length < capacity ? found.length : capacity;
  if (wanted < 0) wanted = 0;
  if (file->Read(found.offset + kRecordHeaderSize, dest, wanted) < wanted) {
    failure_ = file->short_read_status();
    *end = failure_.ok() ? LookupEnd::kCutShort : LookupEnd::kReadError;
    return 0;
  }
  return wanted;
}

LookupEnd D88Image::LocateSector(int32_t track, int32_t c, int32_t h, int32_t r,
                                 int32_t n, SectorPlace* place) {
  int64_t position = 0;
  if (!FindTrack(track, &position)) return LookupEnd::kNoTrack;
  CachedFile* file = &files_[selected_slot_];
  const SectorFind found = cache_->walks.Find(file, position, c, h, r, n);
  if (found.end == LookupEnd::kReadError) failure_ = file->short_read_status();
  if (found.end != LookupEnd::kFound) return found.end;
  const int64_t data = found.offset + kRecordHeaderSize;
  // The data's last byte is there only if all of it is.
  uint8_t last = 0;
  if (found.length > 0 && file->Read(data + found.length - 1, &last, 1) < 1) {
    failure_ = file->short_read_status();
    return failure_.ok() ? LookupEnd::kCutShort : LookupEnd::kReadError;
  }
  *place = {file_numbers_[selected_slot_], data, found.length};
  return LookupEnd::kFound;
}

bool D88Image::MeasureWalk(int32_t track, int64_t limit, WalkExtent* extent) {
  int64_t position = 0;
  if (!FindTrack(track, &position)) return false;
  CachedFile& file = files_[selected_slot_];
  *extent = {file_numbers_[selected_slot_], position, position,
             LookupEnd::kNotFound, false};
  int64_t step = 0;
  for (int64_t i = 0;; ++i) {
    RecordHeader header;
    if (!file.ReadRecordHeader(position, step, &header)) {
      failure_ = file.short_read_status();
      extent->ends =
          failure_.ok() ? LookupEnd::kCutShort : LookupEnd::kReadError;
      return true;
    }
    // A count of 0 ends a lookup before the record could match: only its
    // header is read.
    const int64_t end =
        position + kRecordHeaderSize + (header.count == 0 ? 0 : header.length);
    if (end > limit) {
      extent->past_limit = true;
      extent->end = end;
      return true;
    }
    if (header.count == 0) {
      extent->ends = LookupEnd::kCountZero;
      extent->end = end;
      return true;
    }
    // A lookup ends there too, or after the record a count can say last.
    if (i == header.count - 1 || i == kMaxTrackRecords - 1) {
      extent->end = end;
      // The walk's last byte is in the file only if the file reaches it.
      uint8_t last = 0;
      if (header.length > 0 && file.Read(end - 1, &last, 1) < 1) {
        failure_ = file.short_read_status();
        extent->ends =
            failure_.ok() ? LookupEnd::kCutShort : LookupEnd::kReadError;
      }
      return true;
    }
    step = kRecordHeaderSize + header.length;
    position += step;
  }
}

int32_t D88Image::ReadSectors(int32_t track, int32_t c, int32_t h, int32_t r,
                              int32_t n, uint8_t* dest, int32_t total,
                              RunStop* stop) {
  RunStop ignored;
  if (stop == nullptr) stop = &ignored;
  stop->end = LookupEnd::kFound;
  stop->last_got = 0;
  if (n < 0 || n > 23) {
    // No sector has a piece of that size.
    stop->end = LookupEnd::kNotFound;
    return 0;
  }
  int32_t piece = 128 << n;
  int32_t sum = 0;
  while (sum < total) {
    if (total - sum < piece) piece = total - sum;
    stop->last_got = ReadSector(track, c, h, r, n, dest, piece, &stop->end);
    if (stop->last_got < piece) return sum;
    dest += piece;
    sum += piece;
    // A sector was matched, so c, h and r are bytes and track is below 164:
    // none of the steps can overflow.
    if (r == last_sector_) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = first_sector_;
    } else {
      ++r;
    }
  }
  return sum;
}

int32_t D88Image::GetTrackSectorIds(int32_t track, uint8_t* dest,
                                    int32_t capacity, int32_t* data_lengths) {
  int64_t position = 0;
  if (!FindTrack(track, &position)) return 0;
  int32_t result = 0;
  int64_t step = 0;
  for (int64_t i = 0; 4 * (i + 1) <= capacity; ++i) {
    RecordHeader header;
    CachedFile& file = files_[selected_slot_];
    if (!file.ReadRecordHeader(position, step, &header)) {
      failure_ = file.short_read_status();
      break;
    }
    dest[4 * i] = header.c;
    dest[4 * i + 1] = header.h;
    dest[4 * i + 2] = header.r;
    dest[4 * i + 3] = header.n;
    result += 4;
    if (data_lengths != nullptr) data_lengths[i] = header.length;
    // Unlike a lookup, the listing passes over a count of 0; like one, it
    // takes no more records than a count can say.
    if (i == header.count - 1 || i == kMaxTrackRecords - 1) break;
    step = kRecordHeaderSize + header.length;
    position += step;
  }
  return result;
}

int32_t D88Image::GetTrackRecords(int32_t track, int32_t first,
                                  TrackRecordPlace* records, int32_t capacity) {
  int32_t filled = 0;
  if (first < 0 || capacity <= 0) return 0;
  WalkTrackRecords(track, [&](int32_t i, const TrackRecordPlace& record) {
    if (i >= first) records[filled++] = record;
    return filled < capacity;
  });
  return filled;
}

bool D88Image::ReadWalkHeader(int64_t position, int64_t step,
                              RecordHeader* header) {
  CachedFile& file = files_[selected_slot_];
  if (file.ReadRecordHeader(position, step, header)) return true;
  failure_ = file.short_read_status();
  return false;
}

int32_t D88Image::ReadDiskFile(int64_t offset, uint8_t* dest, int32_t size) {
  if (!opened_ || disk_offset_ < 0 || offset < 0) return 0;
  CachedFile& file = files_[selected_slot_];
  const int32_t got = file.Read(offset, dest, size);
  if (got < size) failure_ = file.short_read_status();
  return got;
}

}  // namespace d88
