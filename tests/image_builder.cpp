// SPDX-License-Identifier: MIT

#include "tests/image_builder.h"

#include <algorithm>
#include <cstdio>

namespace d88test {

namespace {

// The header holds the name at 0, the media byte at 0x1B, the size at 0x1C, and 164 four-byte
// track entries from 0x20: 0x20 + 164 * 4 = 0x2B0, which is 688 bytes, the size of an empty disk.
constexpr size_t kHeaderSize = 0x2B0;

// Little-endian; bits above the low 16 of value are dropped.
void PutLe16(Bytes* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<uint8_t>(value);
  (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(Bytes* bytes, size_t at, uint32_t value) {
  PutLe16(bytes, at, value & 0xFFFF);
  PutLe16(bytes, at + 2, value >> 16);
}

}  // namespace

// Each ID value is cut to its low 8 bits, so out-of-range numbers wrap rather than fail.
DiskBuilder& DiskBuilder::AddSector(int track, int c, int h, int r, int n,
                                    Bytes data) {
  Record record;
  record.c = static_cast<uint8_t>(c);
  record.h = static_cast<uint8_t>(h);
  record.r = static_cast<uint8_t>(r);
  record.n = static_cast<uint8_t>(n);
  record.data = std::move(data);
  return AddRecord(track, record);
}

// Records keep their order within a track, and the map walks tracks in ascending order, which
// gives Build its layout.
DiskBuilder& DiskBuilder::AddRecord(int track, const Record& record) {
  tracks_[track].push_back(record);
  return *this;
}

// Track 7, for example, gets C3 H1, sectors R1 to R5 with N3.
DiskBuilder& DiskBuilder::AddFileTrack(int track, int seed) {
  for (int r = 1; r <= 5; ++r) {
    AddSector(track, track / 2, track % 2, r, 3, SectorPattern(seed, track, r));
  }
  return *this;
}

DiskBuilder& DiskBuilder::SetTrackOffset(int track, uint32_t value) {
  track_offset_overrides_[track] = value;
  return *this;
}

DiskBuilder& DiskBuilder::SetSizeField(uint32_t value) {
  size_overridden_ = true;
  size_field_ = value;
  return *this;
}

// A track's entry is the offset of its first record header. A track outside 0 to 163 still gets
// its records, but no entry. A record's count defaults to the number of records in its track and
// its length to its data size; a set data_length is written as is, even when it differs from the
// bytes appended.
Bytes DiskBuilder::Build() const {
  Bytes disk(kHeaderSize, 0);
  std::copy_n(name_.begin(), std::min<size_t>(name_.size(), 16), disk.begin());
  disk[0x1B] = media_type_;
  for (const auto& [track, records] : tracks_) {
    if (track >= 0 && track < 164) {
      PutLe32(&disk, 0x20 + 4 * static_cast<size_t>(track),
              static_cast<uint32_t>(disk.size()));
    }
    for (const Record& record : records) {
      const int count =
          record.count >= 0 ? record.count : static_cast<int>(records.size());
      const int length = record.data_length >= 0
                             ? record.data_length
                             : static_cast<int>(record.data.size());
      Bytes header =
          RecordHeader(record.c, record.h, record.r, record.n, count, length);
      header[7] = record.deleted;
      header[8] = record.status;
      disk.insert(disk.end(), header.begin(), header.end());
      disk.insert(disk.end(), record.data.begin(), record.data.end());
    }
  }
  // Overrides are written last, so they replace the offsets just computed.
  for (const auto& [track, value] : track_offset_overrides_) {
    PutLe32(&disk, 0x20 + 4 * static_cast<size_t>(track), value);
  }
  // Unless overridden, the size field is the disk's full length, header included.
  PutLe32(&disk, 0x1C,
          size_overridden_ ? size_field_ : static_cast<uint32_t>(disk.size()));
  return disk;
}

// A linear congruential step per byte, seeded from seed, track and r; each byte is bits 16 to 23
// of the state.
Bytes SectorPattern(int seed, int track, int r) {
  Bytes data(1024);
  uint32_t state = static_cast<uint32_t>(seed * 1000003 + track * 131 + r);
  for (uint8_t& byte : data) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  return data;
}

// Sixteen bytes, with count little-endian at 4 and data length at 14; every other byte is zero,
// and Build then sets bytes 7 and 8.
Bytes RecordHeader(int c, int h, int r, int n, int count, int data_length) {
  Bytes header(16, 0);
  header[0] = static_cast<uint8_t>(c);
  header[1] = static_cast<uint8_t>(h);
  header[2] = static_cast<uint8_t>(r);
  header[3] = static_cast<uint8_t>(n);
  PutLe16(&header, 4, static_cast<uint32_t>(count));
  PutLe16(&header, 14, static_cast<uint32_t>(data_length));
  return header;
}

// Entry i starts at 160 + 16 * i, so the 118th entry ends exactly at byte 2048. Names are cut to
// nine bytes, bytes 9 to 11 stay zero, and track, sector, size and disk are each cut to one byte.
Bytes CatalogueBytes(const std::vector<Entry>& entries) {
  Bytes catalogue(2048, 0);
  for (size_t i = 0; i < entries.size() && i < 118; ++i) {
    uint8_t* entry = &catalogue[160 + 16 * i];
    std::fill_n(entry, 9, ' ');
    std::copy_n(entries[i].name.begin(),
                std::min<size_t>(entries[i].name.size(), 9), entry);
    entry[12] = static_cast<uint8_t>(entries[i].track);
    entry[13] = static_cast<uint8_t>(entries[i].sector);
    entry[14] = static_cast<uint8_t>(entries[i].size_kb);
    entry[15] = static_cast<uint8_t>(entries[i].disk);
  }
  return catalogue;
}

// Track 1 gets C0 H1, the same cylinder and head AddFileTrack would give it.
void AddCatalogueTrack(DiskBuilder* disk, const Bytes& catalogue) {
  for (int r = 1; r <= 5; ++r) {
    Bytes data(1024, 0);
    if (r <= 2) {
      std::copy_n(catalogue.begin() + (r - 1) * 1024, 1024, data.begin());
    }
    disk->AddSector(1, 0, 1, r, 3, data);
  }
}

Bytes Concat(const std::vector<Bytes>& disks) {
  Bytes image;
  for (const Bytes& disk : disks)
    image.insert(image.end(), disk.begin(), disk.end());
  return image;
}

// This steps as a run reads: after R5 comes the next track's R1. So (0, 2, 4, 3) joins track 2 R4,
// track 2 R5 and track 3 R1.
Bytes FileContents(int seed, int track, int r, int size_kb) {
  Bytes contents;
  for (int i = 0; i < size_kb; ++i) {
    const Bytes sector = SectorPattern(seed, track, r);
    contents.insert(contents.end(), sector.begin(), sector.end());
    if (r == 5) {
      ++track;
      r = 1;
    } else {
      ++r;
    }
  }
  return contents;
}

Bytes FormattedDisk(const std::string& name, uint8_t media_type, int tracks,
                    bool catalogue) {
  DiskBuilder disk(name, media_type);
  for (int t = 0; t < tracks; ++t) {
    for (int r = 1; r <= 5; ++r) {
      const bool zeros = catalogue && t == 1 && r <= 2;
      disk.AddSector(t, t / 2, t % 2, r, 3, Bytes(1024, zeros ? 0x00 : 0xE5));
    }
  }
  return disk.Build();
}

// An empty vector skips fwrite. A failing fclose also counts as failure, since buffered bytes are
// flushed there.
bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      bytes.empty() ||
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace d88test
