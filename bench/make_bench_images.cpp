// SPDX-License-Identifier: MIT

// Writes the benchmark images into a folder.
// Usage: make_bench_images FOLDER [IMAGE...], IMAGE a name below without
// ".d88"; all of them when none is named.
//
// full.d88: both disks with 160 tracks of five 1024-byte sectors, and 118
//   catalogue entries that cover every file track of both disks.
// dense.d88: 118 entries of 255 sectors each, every sector the last record
//   of a 65,535-record walk, so that each sector costs a walk of about 1 MiB.
// sparse-N.d88, sparse-N-staggered.d88: 118 entries of 255 sectors; every
//   file track of Disk A starts at a chain of N records that never match,
//   each carrying 65,535 data bytes, so that every header lies in a 64 KiB
//   block of its own; the file's sectors follow the chain. In the staggered
//   image track t starts at record t of the chain instead of record 0. The
//   data of the chain is never written: the files are sparse.
// chain.d88: 1 GiB of 16-byte records whose counts never end a walk, and
//   every track slot of both disks starting at a different record of it, at
//   least 65,536 records before the chain ends. Entries ask for sectors that
//   are nowhere and for sectors at the chain's far end, beyond any walk.
// disks64.d88: 64 disks. The 32 even ones have their headers at the start
//   of the file and all 164 track slots in one chain of 1 GiB; the 32 odd
//   ones lie after the chain, with negative size fields leading back to the
//   next even one. Each of 96 regions of the chain serves 51 tracks of one
//   even disk, every track's sectors 1 to 5 the last records of its
//   65,535-record walk; the 118 entries of 255 sectors read those regions,
//   the last 22 again once the first ones' walks are no longer kept: 118 x 51
//   walks of 65,535 records.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "d88/format.h"
#include "tests/image_builder.h"

namespace {

using d88test::Bytes;
using d88test::DiskBuilder;
using d88test::Entry;

constexpr int kEntries = 118;
constexpr int kHeaderSize = 0x2B0;
constexpr int kRecordSize = 16 + 1024;
// 255 sectors from track 2 on.
constexpr int kFirstFileTrack = 2;
constexpr int kFileTracks = 51;

std::string EntryName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "FILE%03d", i);
  return name;
}

// 118 entries of 255 sectors from track 2, sector 1 of Disk A.
Bytes LongEntriesCatalogue() {
  std::vector<Entry> entries;
  for (int i = 0; i < kEntries; ++i)
    entries.push_back({EntryName(i), 0, kFirstFileTrack, 1, 255});
  return d88test::CatalogueBytes(entries);
}

Bytes FullImage() {
  // Disk A's files start at track 2 (track 1 is the catalogue), Disk B's at
  // track 0: 790 + 800 sectors spread over 118 entries.
  struct Span {
    int disk, first_track, sectors;
  };
  const Span spans[] = {{0, 2, 158 * 5}, {1, 0, 160 * 5}};
  std::vector<Entry> entries;
  const int total = spans[0].sectors + spans[1].sectors;
  int done = 0;
  for (const Span& span : spans) {
    const int share = span.disk == 0
                          ? kEntries * span.sectors / total
                          : kEntries - static_cast<int>(entries.size());
    int sector = 0;
    for (int i = 0; i < share; ++i) {
      const int end = span.sectors * (i + 1) / share;
      const int track = span.first_track + sector / 5;
      entries.push_back(
          {EntryName(done++), span.disk, track, sector % 5 + 1, end - sector});
      sector = end;
    }
  }
  DiskBuilder a("BENCH A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  for (int t = 0; t < 160; ++t) {
    if (t != 1) a.AddFileTrack(t, 0);
  }
  DiskBuilder b("BENCH B");
  for (int t = 0; t < 160; ++t) b.AddFileTrack(t, 1);
  return d88test::Concat({a.Build(), b.Build()});
}

Bytes DenseImage() {
  constexpr int kChain = 65535;
  DiskBuilder a("DENSE A");
  d88test::AddCatalogueTrack(&a, LongEntriesCatalogue());
  // Records that never match, then the real sectors of tracks 2 to 52. Track
  // t starts 5 (t - 2) records into the chain, so its sector r is record
  // 65,530 + r - 1 of its walk: the last one its count allows.
  d88test::Record filler;
  filler.c = filler.h = filler.r = filler.n = 0xFF;
  filler.count = kChain;
  for (int i = 0; i < kChain - 5; ++i) a.AddRecord(2, filler);
  for (int t = kFirstFileTrack; t < kFirstFileTrack + kFileTracks; ++t) {
    for (int r = 1; r <= 5; ++r) {
      d88test::Record sector;
      sector.c = static_cast<uint8_t>(t / 2);
      sector.h = static_cast<uint8_t>(t % 2);
      sector.r = static_cast<uint8_t>(r);
      sector.count = kChain;
      sector.data = d88test::SectorPattern(0, t, r);
      a.AddRecord(2, sector);
    }
  }
  const uint32_t track2 = kHeaderSize + 5 * kRecordSize;
  for (int t = 3; t < kFirstFileTrack + kFileTracks; ++t) {
    a.SetTrackOffset(t, track2 + 16 * 5 * static_cast<uint32_t>(t - 2));
  }
  return d88test::Concat({a.Build(), DiskBuilder("DENSE B").Build()});
}

void PutLe32(Bytes* bytes, size_t at, uint32_t value) {
  d88::WriteLe32(bytes->data() + at, value);
}

// Writes bytes at offset of file; false on failure.
bool WriteAt(std::FILE* file, int64_t offset, const Bytes& bytes) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteSparseImage(const std::string& path, int chain, bool staggered) {
  constexpr int kFiller = 16 + 65535;
  // Disk A: header, catalogue track, the chain, then the file's sectors.
  const int64_t catalogue = kHeaderSize;
  const int64_t first_filler = catalogue + 5 * kRecordSize;
  const int64_t sectors = first_filler + int64_t{chain} * kFiller;
  const int64_t size_a = sectors + int64_t{kFileTracks} * 5 * kRecordSize;
  Bytes header(kHeaderSize, 0);
  std::snprintf(reinterpret_cast<char*>(header.data()), 16, "SPARSE A");
  PutLe32(&header, 0x1C, static_cast<uint32_t>(size_a));
  PutLe32(&header, 0x20 + 4, static_cast<uint32_t>(catalogue));
  for (int t = kFirstFileTrack; t < kFirstFileTrack + kFileTracks; ++t) {
    const int64_t start = first_filler + (staggered ? int64_t{t} * kFiller : 0);
    PutLe32(&header, 0x20 + 4 * static_cast<size_t>(t),
            static_cast<uint32_t>(start));
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = WriteAt(file, 0, header);
  const Bytes entries = LongEntriesCatalogue();
  for (int r = 1; r <= 5; ++r) {
    Bytes record = d88test::RecordHeader(0, 1, r, 3, 5, 1024);
    record.resize(kRecordSize, 0);
    if (r <= 2) {
      std::copy_n(entries.begin() + (r - 1) * 1024, 1024, record.begin() + 16);
    }
    ok = ok && WriteAt(file, catalogue + (r - 1) * kRecordSize, record);
  }
  const Bytes filler =
      d88test::RecordHeader(0xFF, 0xFF, 0xFF, 0xFF, 65535, kFiller - 16);
  for (int i = 0; i < chain && ok; ++i)
    ok = WriteAt(file, first_filler + int64_t{i} * kFiller, filler);
  int64_t at = sectors;
  for (int t = kFirstFileTrack; t < kFirstFileTrack + kFileTracks; ++t) {
    for (int r = 1; r <= 5; ++r) {
      Bytes record = d88test::RecordHeader(t / 2, t % 2, r, 3, 65535, 1024);
      const Bytes data = d88test::SectorPattern(0, t, r);
      record.insert(record.end(), data.begin(), data.end());
      ok = ok && WriteAt(file, at, record);
      at += kRecordSize;
    }
  }
  // Disk B: a blank disk.
  Bytes disk_b(kHeaderSize, 0);
  PutLe32(&disk_b, 0x1C, kHeaderSize);
  ok = ok && WriteAt(file, size_a, disk_b);
  return std::fclose(file) == 0 && ok;
}

// Writes a file front to back through a buffer; bytes written earlier can
// be replaced once the layout is known.
class ImageWriter {
 public:
  explicit ImageWriter(const std::string& path)
      : file_(std::fopen(path.c_str(), "wb")), ok_(file_ != nullptr) {}
  ~ImageWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }

  int64_t Position() const {
    return written_ + static_cast<int64_t>(buffer_.size());
  }

  void Put(const Bytes& bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= (size_t{4} << 20)) Flush();
  }

  // Appends count records of no data whose ID matches no sector asked for.
  void PutFillers(int64_t count, int record_count) {
    const Bytes filler = Filler(record_count);
    for (int64_t i = 0; i < count; ++i) Put(filler);
  }

  // Replaces bytes already written at offset.
  void Patch(int64_t offset, const Bytes& bytes) {
    Flush();
    ok_ = ok_ && WriteAt(file_, offset, bytes) &&
          fseeko(file_, static_cast<off_t>(written_), SEEK_SET) == 0;
  }

  // Writes what is left; false when any write failed.
  bool Finish() {
    Flush();
    const bool closed = file_ != nullptr && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_ && closed;
  }

  static Bytes Filler(int record_count) {
    return d88test::RecordHeader(0xFF, 0xFF, 0xFF, 0xFF, record_count, 0);
  }

 private:
  void Flush() {
    ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) ==
                     buffer_.size();
    written_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }

  std::FILE* file_;
  bool ok_;
  int64_t written_ = 0;
  Bytes buffer_;
};

// Records of a chain that no walk count ends: a count of 1 ends only a walk
// that starts at that record, so the records where walks start carry 65,535,
// which ends a walk only at the index where the walk ends anyway.
constexpr int kOnlyAtStart = 1;
constexpr int kNeverBefore = 65535;
constexpr int64_t kChainRecords = int64_t{1} << 26;  // 1 GiB of 16 bytes

// A sector of track t of the file layout, as a record with data.
Bytes FileSector(int track, int r) {
  Bytes record =
      d88test::RecordHeader(track / 2, track % 2, r, 3, kNeverBefore, 1024);
  const Bytes data = d88test::SectorPattern(0, track, r);
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

// Catalogue sector r (1 or 2) as a record.
Bytes CatalogueSector(const Bytes& catalogue, int r) {
  Bytes record = d88test::RecordHeader(0, 1, r, 3, kNeverBefore, 1024);
  record.insert(record.end(), catalogue.begin() + (r - 1) * 1024,
                catalogue.begin() + r * 1024);
  return record;
}

// A disk header with the given name, size field and track offsets.
Bytes DiskHeader(const char* name, uint32_t size,
                 const std::vector<uint32_t>& tracks) {
  Bytes header(kHeaderSize, 0);
  std::snprintf(reinterpret_cast<char*>(header.data()), 16, "%s", name);
  PutLe32(&header, 0x1C, size);
  for (size_t t = 0; t < tracks.size(); ++t)
    PutLe32(&header, 0x20 + 4 * t, tracks[t]);
  return header;
}

bool WriteChainImage(const std::string& path) {
  constexpr int kTracks = 164;
  constexpr int kSlots = 2 * kTracks;
  // Disk B's header lies inside the chain. Read as records, its first 16
  // bytes have no data; the next 16 carry a count of 65,535 in bytes 0x14
  // and 0x15, which the format leaves alone, and the top half of the size
  // field as their data length, which carries a walk past the header.
  constexpr uint32_t kSizeB = 0x7FF00000;
  constexpr int64_t kPastHeaderB = 32 + (kSizeB >> 16);
  const int64_t spacing = (kChainRecords - 65536) / kSlots;
  std::vector<Entry> entries;
  for (int i = 0; i < kEntries; ++i) {
    // Sector 1 lies at the chain's far end, sector 9 nowhere.
    const int sector = (i / 2) % 2 == 0 ? 1 : 9;
    entries.push_back({EntryName(i), i % 2, 2 + i / 2, sector, 10});
  }
  const Bytes catalogue = d88test::CatalogueBytes(entries);
  ImageWriter out(path);
  out.Put(Bytes(kHeaderSize, 0));
  int64_t disk_b = 0;
  std::vector<uint32_t> tracks_a, tracks_b;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot == kTracks) {
      disk_b = out.Position();
      out.Put(Bytes(kHeaderSize, 0));
      out.PutFillers((kPastHeaderB - kHeaderSize) / 16, kOnlyAtStart);
    }
    if (slot < kTracks) {
      tracks_a.push_back(static_cast<uint32_t>(out.Position()));
    } else {
      tracks_b.push_back(static_cast<uint32_t>(out.Position() - disk_b));
    }
    if (slot == 1) {
      out.Put(CatalogueSector(catalogue, 1));
      out.Put(CatalogueSector(catalogue, 2));
      out.PutFillers(spacing - 2, kOnlyAtStart);
    } else {
      out.Put(ImageWriter::Filler(kNeverBefore));
      out.PutFillers(spacing - 1, kOnlyAtStart);
    }
  }
  // Records up to 1 GiB past Disk A's header and the part of Disk B's that
  // walks jump, then the sectors at the chain's far end.
  const int64_t chain_end =
      kHeaderSize + kPastHeaderB + 2 * 1024 + 16 * kChainRecords;
  out.PutFillers((chain_end - out.Position()) / 16, kOnlyAtStart);
  for (int t = 0; t < kTracks; ++t) {
    for (int r = 1; r <= 5; ++r) out.Put(FileSector(t, r));
  }
  out.Patch(0, DiskHeader("CHAIN A", static_cast<uint32_t>(disk_b), tracks_a));
  Bytes header_b = DiskHeader("CHAIN B", kSizeB, tracks_b);
  header_b[0x14] = header_b[0x15] = 0xFF;
  out.Patch(disk_b, header_b);
  return out.Finish();
}

bool WriteDisks64Image(const std::string& path) {
  constexpr int kTracks = 164;
  constexpr int kChainDisks = 32;
  constexpr int kRegions = 96;  // three runs of 51 tracks per even disk
  constexpr int kWalk = 65535;
  const int64_t chain_start = int64_t{kChainDisks} * kHeaderSize;
  struct Region {
    int disk, first_track;
  };
  const auto region = [](int e) {
    return Region{2 * (e / 3), kFirstFileTrack + kFileTracks * (e % 3)};
  };
  std::vector<Entry> entries;
  for (int i = 0; i < kEntries; ++i) {
    const Region s = region(i % kRegions);
    entries.push_back({EntryName(i), s.disk, s.first_track, 1, 255});
  }
  ImageWriter out(path);
  out.Put(Bytes(chain_start, 0));
  // starts[d][t]: file offset where track t of even disk 2d starts; 0 until
  // it has a place.
  std::vector<std::vector<int64_t>> starts(kChainDisks,
                                           std::vector<int64_t>(kTracks, 0));
  for (int e = 0; e < kRegions; ++e) {
    const Region s = region(e);
    // Track first_track + k starts at record 5k; its sectors are records
    // 65,530 + 5k to 65,534 + 5k, the last five of its walk.
    for (int i = 0; i < kWalk - 5; ++i) {
      if (i % 5 == 0 && i / 5 < kFileTracks) {
        starts[s.disk / 2][s.first_track + i / 5] = out.Position();
        out.Put(ImageWriter::Filler(kNeverBefore));
      } else {
        out.Put(ImageWriter::Filler(kOnlyAtStart));
      }
    }
    for (int t = s.first_track; t < s.first_track + kFileTracks; ++t) {
      for (int r = 1; r <= 5; ++r) out.Put(FileSector(t, r));
    }
  }
  // The catalogue, then every track slot not placed yet, a record apart
  // from the next, on a chain that goes on to the end.
  const Bytes catalogue = d88test::CatalogueBytes(entries);
  starts[0][1] = out.Position();
  out.Put(CatalogueSector(catalogue, 1));
  out.Put(CatalogueSector(catalogue, 2));
  for (auto& disk : starts) {
    for (int64_t& start : disk) {
      if (start != 0) continue;
      start = out.Position();
      out.Put(ImageWriter::Filler(kNeverBefore));
      out.PutFillers(1, kOnlyAtStart);
    }
  }
  const int64_t chain_end = chain_start + 16 * kChainRecords;
  out.PutFillers((chain_end - out.Position()) / 16, kOnlyAtStart);
  const int64_t odd_start = out.Position();
  for (int k = 0; k < kChainDisks; ++k) {
    // Back to the next even disk's header.
    const int64_t back = kHeaderSize * (k + 1) - (odd_start + kHeaderSize * k);
    out.Put(DiskHeader("BACK", static_cast<uint32_t>(back), {}));
  }
  for (int k = 0; k < kChainDisks; ++k) {
    const int64_t header = int64_t{kHeaderSize} * k;
    std::vector<uint32_t> tracks;
    for (int64_t start : starts[k]) {
      tracks.push_back(static_cast<uint32_t>(start - header));
    }
    char name[16];
    std::snprintf(name, sizeof name, "CHAIN %d", 2 * k);
    // On to this disk's odd partner.
    const int64_t size = odd_start + int64_t{kHeaderSize} * k - header;
    out.Patch(header, DiskHeader(name, static_cast<uint32_t>(size), tracks));
  }
  return out.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: %s FOLDER [IMAGE...]\n", argv[0]);
    return 1;
  }
  const struct {
    const char* name;
    std::function<bool(const std::string& path)> write;
  } images[] = {
      {"full", [](auto& p) { return d88test::WriteBytes(p, FullImage()); }},
      {"dense", [](auto& p) { return d88test::WriteBytes(p, DenseImage()); }},
      {"sparse-1000", [](auto& p) { return WriteSparseImage(p, 1000, false); }},
      {"sparse-1000-staggered",
       [](auto& p) { return WriteSparseImage(p, 1000, true); }},
      {"sparse-16000",
       [](auto& p) { return WriteSparseImage(p, 16000, false); }},
      {"sparse-16000-staggered",
       [](auto& p) { return WriteSparseImage(p, 16000, true); }},
      {"chain", WriteChainImage},
      {"disks64", WriteDisks64Image},
  };
  const std::string folder = argv[1];
  std::vector<std::string> wanted(argv + 2, argv + argc);
  for (const std::string& name : wanted) {
    if (std::none_of(std::begin(images), std::end(images),
                     [&](const auto& image) { return name == image.name; })) {
      std::fprintf(stderr, "%s: no image %s\n", argv[0], name.c_str());
      return 1;
    }
  }
  for (const auto& image : images) {
    if (!wanted.empty() &&
        std::find(wanted.begin(), wanted.end(), image.name) == wanted.end()) {
      continue;
    }
    if (!image.write(folder + "/" + image.name + ".d88")) {
      std::fprintf(stderr, "%s: cannot write %s.d88\n", argv[0], image.name);
      return 1;
    }
  }
  return 0;
}
