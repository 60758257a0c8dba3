// SPDX-License-Identifier: MIT

#include "fuzz/shapes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "d88/format.h"
#include "tests/plain_image.h"
#include "tool/catalogue/format.h"

namespace d88fuzz {

namespace {

// kHeaderSize is a 64-bit copy so that header sums with 64-bit file offsets stay in 64 bits.
constexpr int64_t kHeaderSize = d88::kDiskHeaderSize;
constexpr int32_t kSectorSize = d88::kFileSectorSize;
// One 8-byte counter per Shape: the six shapes before kCount make a 48-byte file.
constexpr size_t kCounterBytes = 8 * static_cast<size_t>(Shape::kCount);

// A disk as the reader numbers it: its file, its number there, and the
// bytes it spans (its header at least).
struct DiskSpan {
  size_t file;
  int32_t index;
  int64_t start;
  int64_t end;
};

// Walks the disks of at most the first two files back to back, each header's size field moving the
// offset to the next header.
std::vector<DiskSpan> ScanDisks(const std::vector<Bytes>& images) {
  std::vector<DiskSpan> disks;
  for (size_t f = 0; f < images.size() && f < 2; ++f) {
    const Bytes& bytes = images[f];
    const int64_t size = static_cast<int64_t>(bytes.size());
    int64_t offset = 0;
    int32_t index = 0;
    // The walk stops at 64 disks, when a header would run past the file's end, or when the offset
    // leaves 0 to 0x7FFFFFFF. A size field of zero leaves the offset in place, so the same header
    // is listed until the limit of 64.
    while (disks.size() < 64 && offset >= 0 && offset <= 0x7FFFFFFF &&
           offset + kHeaderSize <= size) {
      const int32_t field = d88::ReadLe32(
          bytes.data() + static_cast<size_t>(offset) + d88::kDiskSizeOffset);
      // A disk spans at least its own header, even when its size field is smaller or negative.
      const int64_t end = offset + std::max<int64_t>(field, kHeaderSize);
      disks.push_back({f, index++, offset, end});
      offset += field;
    }
  }
  return disks;
}

}  // namespace

ShapeCounter* ShapeCounter::Get() {
  // Built once per process. The file only grows to kCounterBytes and is never shrunk, and its
  // shared mapping lets processes that name the same file add to the same counts.
  static ShapeCounter* counter = []() -> ShapeCounter* {
    const char* path = std::getenv("D88_FUZZ_SHAPES");
    if (path == nullptr || *path == '\0') return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) std::abort();
    struct stat info;
    if (fstat(fd, &info) != 0) std::abort();
    if (static_cast<size_t>(info.st_size) < kCounterBytes &&
        ftruncate(fd, static_cast<off_t>(kCounterBytes)) != 0) {
      std::abort();
    }
    void* map =
        mmap(nullptr, kCounterBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (map == MAP_FAILED) std::abort();
    return new ShapeCounter(static_cast<uint64_t*>(map));
  }();
  return counter;
}

void ShapeCounter::Add(Shape shape) {
  // Relaxed is enough: other processes may add at the same time, but only the totals matter, not
  // their order.
  __atomic_fetch_add(&counts_[static_cast<int>(shape)], 1, __ATOMIC_RELAXED);
}

void ShapeCounter::CountRun(const std::vector<Bytes>& images) {
  Add(Shape::kRuns);
  const std::vector<DiskSpan> disks = ScanDisks(images);
  // Fewer than two disks reach none of the deeper shapes, so only kRuns is counted.
  if (disks.size() < 2) return;
  std::vector<std::unique_ptr<d88test::PlainImage>> plain;
  for (const Bytes& bytes : images) {
    plain.push_back(
        std::make_unique<d88test::PlainImage>(bytes.data(), bytes.size()));
  }
  // An entry's size byte is at most 255 sectors, so this buffer holds any run that an entry asks
  // for.
  static std::vector<uint8_t> buffer(255 * kSectorSize);
  d88::RunStop stop;
  plain[0]->Select(0);
  // The catalogue is the first two sectors of track 1 (cylinder 0, head 1) on the first file's
  // first disk; anything short of both sectors counts nothing more.
  if (plain[0]->ReadSectors(1, 0, 1, 1, 3, buffer.data(), 2 * kSectorSize, 1, 5,
                            &stop) != 2 * kSectorSize) {
    return;
  }
  uint8_t catalogue[2 * kSectorSize];
  // Copied because every entry's read below reuses the buffer.
  std::memcpy(catalogue, buffer.data(), sizeof catalogue);

  int in_use = 0;
  bool whole = true;
  bool spanning = false;
  std::vector<bool> read_from(disks.size(), false);
  for (int i = 0; i < d88::kCatalogueEntryCount; ++i) {
    const uint8_t* entry = d88::CatalogueEntryBytes(catalogue, i);
    // A size of zero sectors marks an unused entry.
    const int32_t total = entry[d88::kEntrySizeOffset] * kSectorSize;
    if (total == 0) continue;
    ++in_use;
    const size_t disk = entry[d88::kEntryDiskOffset];
    if (disk >= disks.size()) {
      whole = false;
      continue;
    }
    d88test::PlainImage& image = *plain[disks[disk].file];
    image.Select(disks[disk].index);
    const int32_t track = entry[d88::kEntryTrackOffset];
    const int32_t sector = entry[d88::kEntrySectorOffset];
    const int32_t got = image.ReadSectors(track, track / 2, track % 2, sector,
                                          3, buffer.data(), total, 1, 5, &stop);
    if (got < total) whole = false;
    if (got > 0) read_from[disk] = true;
    // Starting at sector s, the track holds 6 - s of sectors 1 to 5: from sector 4, more than 2
    // sectors' bytes means the run went on into the next track.
    if (sector >= 1 && sector <= 5 && got > (6 - sector) * kSectorSize) {
      spanning = true;
    }
  }
  bool shared = false;
  // Looks for two disks in one file whose byte spans overlap, where each disk gave bytes to some
  // entry.
  for (size_t i = 0; i < disks.size() && !shared; ++i) {
    for (size_t j = i + 1; j < disks.size() && !shared; ++j) {
      shared = read_from[i] && read_from[j] && disks[i].file == disks[j].file &&
               disks[i].start < disks[j].end && disks[j].start < disks[i].end;
    }
  }
  if (shared) Add(Shape::kSharedDisks);
  if (in_use > 0 && whole) Add(Shape::kWholeCatalogue);
  if (spanning) Add(Shape::kSpanningRun);
}

void ShapeCounter::CountPutOutput(const char* text, size_t size) {
  const std::string output(text, size);
  // Counted from substrings of the put's whole output, so a match anywhere in it counts.
  if (output.find(" moved from DISK:") != std::string::npos) {
    Add(Shape::kPutMoved);
  }
  if (output.find(" extended\n") != std::string::npos) {
    Add(Shape::kPutExtended);
  }
}

}  // namespace d88fuzz
