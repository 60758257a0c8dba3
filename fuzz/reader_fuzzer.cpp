// SPDX-License-Identifier: MIT

// Drives every reader operation over arbitrary bytes taken as one or two
// image files (fuzz/fuzz_input.h): the scan, selection of each disk, the ID
// listing and sector reads of each track with varied IDs, sizes and
// capacities, and holds every result to a plain walk from the track's first
// record that keeps nothing between lookups. Buffers are exactly as large as
// promised, so AddressSanitizer sees any byte written past them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d88/d88image.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/image_mutator.h"
#include "fuzz/shapes.h"
#include "tests/plain_image.h"

const bool d88fuzz::kHarnessTakesEdits = false;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// The plain walks of one or two image files, their disks numbered as the
// reader numbers them: the first file's, then the second's, 64 in all.
class PlainFiles {
 public:
  explicit PlainFiles(const std::vector<d88fuzz::Bytes>& images) {
    for (const d88fuzz::Bytes& bytes : images) {
      files_.emplace_back(bytes.data(), bytes.size());
    }
    first_count_ = files_[0].DiskCount();
    const int32_t second = files_.size() > 1 ? files_[1].DiskCount() : 0;
    count_ = std::min(64, first_count_ + second);
  }

  int32_t DiskCount() const { return count_; }

  bool Select(int32_t disk) {
    for (d88test::PlainImage& file : files_) file.Select(-1);
    selected_ = nullptr;
    if (disk < 0 || disk >= count_) return false;
    const size_t file = disk < first_count_ ? 0 : 1;
    selected_ = &files_[file];
    return selected_->Select(file == 0 ? disk : disk - first_count_);
  }

  // The reads of the selected disk; the reader's harness selects first.
  const d88test::PlainImage& selected() const { return *selected_; }

 private:
  std::vector<d88test::PlainImage> files_;
  int32_t first_count_ = 0;
  int32_t count_ = 0;
  d88test::PlainImage* selected_ = nullptr;
};

void CheckLookup(d88::D88Image* image, const d88test::PlainImage& plain,
                 int32_t track, const uint8_t* id, int32_t r,
                 int32_t capacity) {
  std::vector<uint8_t> got(static_cast<size_t>(capacity));
  std::vector<uint8_t> want(static_cast<size_t>(capacity));
  d88::LookupEnd got_end, want_end;
  const int32_t got_bytes = image->ReadSector(track, id[0], id[1], r, id[3],
                                              got.data(), capacity, &got_end);
  const int32_t want_bytes = plain.ReadSector(track, id[0], id[1], r, id[3],
                                              want.data(), capacity, &want_end);
  Check(got_bytes == want_bytes && got_end == want_end);
  Check(std::equal(got.begin(), got.begin() + got_bytes, want.begin()));
}

void ExerciseTrack(d88::D88Image* image, const d88test::PlainImage& plain,
                   int32_t track, uint8_t salt, int32_t last_sector) {
  const int32_t id_capacity = 4 * (salt % 12) + (salt & 3);
  std::vector<uint8_t> ids(static_cast<size_t>(id_capacity));
  std::vector<uint8_t> want_ids(static_cast<size_t>(id_capacity));
  std::vector<int32_t> lengths(static_cast<size_t>(id_capacity / 4));
  std::vector<int32_t> want_lengths(lengths.size());
  const int32_t listed =
      image->GetTrackSectorIds(track, ids.data(), id_capacity, lengths.data());
  Check(listed == plain.TrackIds(track, want_ids.data(), id_capacity,
                                 want_lengths.data()));
  Check(std::equal(ids.begin(), ids.begin() + listed, want_ids.begin()));
  Check(std::equal(lengths.begin(), lengths.begin() + listed / 4,
                   want_lengths.begin()));
  // The whole headers the dump walks: the records the IDs list, with data
  // that reads as far as the file holds it.
  d88::TrackRecordPlace records[16];
  const int32_t walked =
      image->GetTrackRecords(track, salt % 3, records, salt % 17);
  for (int32_t k = 0; k < walked; ++k) {
    const int32_t i = 4 * (k + salt % 3);
    if (i + 4 > listed) break;
    const d88::RecordHeader& header = records[k].header;
    Check(header.c == ids[i] && header.h == ids[i + 1] &&
          header.r == ids[i + 2] && header.n == ids[i + 3] &&
          header.length == lengths[i / 4]);
    uint8_t data[64];
    Check(image->ReadDiskFile(records[k].data_offset, data,
                              header.length < 64 ? header.length : 64) <=
          header.length);
  }
  // Each listed ID, the R after it, and again the first one: later lookups
  // answer from what earlier ones kept.
  for (int32_t i = 0; i < listed; i += 4) {
    const int32_t capacity = (salt & 1) ? 1024 : (salt * 37 + i) % 2000;
    CheckLookup(image, plain, track, &ids[i], ids[i + 2], capacity);
    CheckLookup(image, plain, track, &ids[i], ids[i + 2] + 1, capacity);
  }
  if (listed > 0) CheckLookup(image, plain, track, &ids[0], ids[2], 256);

  const int32_t n = salt % 5;
  const int32_t total = (salt * 131) % 6000;
  std::vector<uint8_t> run(static_cast<size_t>(total));
  std::vector<uint8_t> want_run(run.size());
  d88::RunStop stop, want_stop;
  const int32_t got = image->ReadSectors(
      track, track / 2, track % 2, 1 + salt % 3, n, run.data(), total, &stop);
  Check(got == plain.ReadSectors(track, track / 2, track % 2, 1 + salt % 3, n,
                                 want_run.data(), total, 1, last_sector,
                                 &want_stop));
  Check(stop.end == want_stop.end && stop.last_got == want_stop.last_got);
  Check(std::equal(run.begin(), run.begin() + got, want_run.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static d88::D88Image* image = new d88::D88Image(new d88::ReaderCache());
  const d88fuzz::FuzzInput input = d88fuzz::FuzzInput::Parse(data, size);
  if (d88fuzz::ShapeCounter* shapes = d88fuzz::ShapeCounter::Get()) {
    shapes->CountRun(input.images);
  }
  const std::vector<std::string> paths =
      d88fuzz::WriteImages(input, d88fuzz::PrivateRoot());
  Check(image->Open(paths[0].c_str()));
  if (paths.size() > 1) Check(image->AddFile(paths[1].c_str()));
  PlainFiles plain(input.images);
  const int32_t count = image->GetDiskCount();
  Check(count == plain.DiskCount());
  const uint8_t salt = size > 0 ? data[size / 2] : 0;
  const int32_t last_sector = 1 + salt % 16;
  image->SetSectorRange(1, last_sector);
  // Every disk would cost 64 full passes on a self-repeating image; the
  // first three and the last one cover the different ways in.
  for (int32_t disk : {-1, 0, 1, 2, count - 1, count}) {
    if (!image->SelectDisk(disk)) {
      Check(!plain.Select(disk));
      Check(image->GetDiskSize() == 0 && image->GetMediaType() == -1);
      continue;
    }
    Check(plain.Select(disk));
    Check(std::strlen(image->GetDiskName()) <= 16);
    Check(image->GetMediaType() >= 0 && image->GetMediaType() <= 255);
    for (int32_t track = -1; track <= d88::kTrackCount; ++track) {
      ExerciseTrack(image, plain.selected(), track,
                    static_cast<uint8_t>(salt + track), last_sector);
    }
  }
  Check(image->Open(nullptr));
  return 0;
}
