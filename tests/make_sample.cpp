// SPDX-License-Identifier: MIT

// Writes the bundled samples: a two-disk image whose catalogue holds a few
// text files on both disks, one of them crossing from one track to the next
// and one with a Japanese (Shift_JIS) name, and a free track; and, if asked
// for, a damaged one in which something happens to nearly every entry, for
// d88info to explain. Usage: make_sample OUTPUT [DAMAGED_OUTPUT]

#include <cstdio>
#include <string>

#include "tests/image_builder.h"

namespace {

using d88test::Bytes;

// A 1024-byte sector of text that says where it lies.
Bytes TextSector(int disk, int track, int r) {
  char line[80];
  const int length = std::snprintf(
      line, sizeof line, "Sample text on disk %c, track %d, sector %d.\n",
      disk == 0 ? 'A' : 'B', track, r);
  Bytes sector;
  while (sector.size() + static_cast<size_t>(length) <= 1024) {
    sector.insert(sector.end(), line, line + length);
  }
  sector.resize(1024, '\n');
  return sector;
}

void AddTextTrack(d88test::DiskBuilder* disk, int disk_index, int track) {
  for (int r = 1; r <= 5; ++r) {
    disk->AddSector(track, track / 2, track % 2, r, 3,
                    TextSector(disk_index, track, r));
  }
}

// The sample with pieces missing: track 3 and sector 2 of track 5 are gone,
// a sector holds only 256 bytes, one name would plant a hidden file, and a
// later entry has the name of the first.
d88test::Bytes DamagedImage() {
  const std::vector<d88test::Entry> entries = {
      {"HELLO.TXT", 0, 2, 1, 2},
      {"LONG.TXT", 0, 2, 4, 4},  // runs on into track 3, which is gone
      {"\x83\x66\x81\x5B\x83\x5E", 1, 4, 1, 3},  // "データ"
      {"NOTES", 1, 5, 2, 1},                     // its sector is gone
      {"SHORT", 1, 5, 3, 2},                     // its second sector is short
      {".profile", 0, 2, 3, 1},
      {"HELLO.TXT", 1, 4, 4, 1},
  };
  d88test::DiskBuilder disk_a("DAMAGED A");
  d88test::AddCatalogueTrack(&disk_a, d88test::CatalogueBytes(entries));
  AddTextTrack(&disk_a, 0, 2);
  d88test::DiskBuilder disk_b("DAMAGED B");
  AddTextTrack(&disk_b, 1, 4);
  for (int r : {1, 3}) disk_b.AddSector(5, 2, 1, r, 3, TextSector(1, 5, r));
  disk_b.AddSector(5, 2, 1, 4, 3, d88test::Bytes(256, '\n'));
  disk_b.AddSector(5, 2, 1, 5, 3, TextSector(1, 5, 5));
  return d88test::Concat({disk_a.Build(), disk_b.Build()});
}

bool Write(const char* program, const char* path, const d88test::Bytes& image) {
  if (d88test::WriteBytes(path, image)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", program, path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Usage: %s OUTPUT [DAMAGED_OUTPUT]\n", argv[0]);
    return 1;
  }
  const std::vector<d88test::Entry> entries = {
      {"HELLO.TXT", 0, 2, 1, 2},
      {"LONG.TXT", 0, 2, 4, 4},  // sectors 4 and 5 of track 2, 1 and 2 of 3
      {"\x83\x66\x81\x5B\x83\x5E", 1, 4, 1, 3},  // "データ"
      {"NOTES", 1, 5, 2, 1},
  };
  d88test::DiskBuilder disk_a("SAMPLE A");
  d88test::AddCatalogueTrack(&disk_a, d88test::CatalogueBytes(entries));
  AddTextTrack(&disk_a, 0, 2);
  AddTextTrack(&disk_a, 0, 3);
  // A track as a formatter leaves it, free for files put back.
  for (int r = 1; r <= 5; ++r) {
    disk_a.AddSector(4, 2, 0, r, 3, d88test::Bytes(1024, 0xE5));
  }
  d88test::DiskBuilder disk_b("SAMPLE B");
  AddTextTrack(&disk_b, 1, 4);
  AddTextTrack(&disk_b, 1, 5);
  if (!Write(argv[0], argv[1],
             d88test::Concat({disk_a.Build(), disk_b.Build()}))) {
    return 1;
  }
  return argc == 3 && !Write(argv[0], argv[2], DamagedImage()) ? 1 : 0;
}
