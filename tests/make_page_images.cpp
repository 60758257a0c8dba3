// SPDX-License-Identifier: MIT

// Writes the images that the browser test gives the page, into FOLDER:
//   names.d88    names of every kind: code page 932 extensions, half-width
//                katakana, a name that does not decode, a control character,
//                names refused on every host, a name used twice, entries
//                with nothing to extract
//   damaged.d88  a catalogue cut short, a file whose run stops early, a file
//                that is not there and a disk cut short by the end of the file
//   large.d88    Disk A's size field says 600 MiB, so Disk B lies at its end:
//                a sparse file the page must read lazily
// Usage: make_page_images FOLDER

#include <cstdio>
#include <string>

#include "tests/image_builder.h"

namespace {

using d88test::Bytes;
using d88test::DiskBuilder;
using d88test::Entry;

Bytes Names() {
  const std::vector<Entry> entries = {
      {"\x87\x40NO1", 0, 2, 1, 1},       // "①NO1": an NEC special character
      {"\xFA\x40ROMAN", 0, 2, 2, 1},     // "ⅰROMAN": an IBM extension
      {"WAVE\x81\x60", 0, 2, 3, 1},      // "WAVE～": the code page's own tilde
      {"\xB6\xC5", 0, 2, 4, 1},          // "ｶﾅ": half-width katakana
      {"\x8A\xBF\x8E\x9A", 1, 4, 1, 2},  // "漢字" on Disk B
      {"\x83\xFF\x41", 0, 2, 5, 1},      // does not decode
      {"BEL\x07", 0, 3, 1, 1},           // a control character
      {"..", 0, 3, 2, 1},                // refused everywhere
      {"A/B", 0, 3, 3, 1},               // refused everywhere
      {"SAME", 0, 3, 4, 1},              // written, then replaced
      {"SAME", 1, 5, 1, 1},
      {"EMPTY", 0, 2, 1, 0},     // nothing: no size
      {"FAR", 5, 2, 1, 1},       // nothing: no such disk
      {"NOTRACK", 1, 40, 1, 1},  // nothing: track absent
  };
  DiskBuilder a("NAMES A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  a.AddFileTrack(2, 0).AddFileTrack(3, 0);
  DiskBuilder b("NAMES B");
  b.AddFileTrack(4, 1).AddFileTrack(5, 1);
  return d88test::Concat({a.Build(), b.Build()});
}

Bytes Damaged() {
  const std::vector<Entry> entries = {
      {"OK.TXT", 0, 2, 1, 3},
      {"HALF.TXT", 0, 2, 4, 4},  // runs from track 2 into absent track 3
      {"GONE.TXT", 0, 6, 1, 2},  // its track has no such sector
      {"CUT.TXT", 1, 4, 1, 5},   // the end of the file cuts its last sector
  };
  const Bytes catalogue = d88test::CatalogueBytes(entries);
  DiskBuilder a("DAMAGED A");
  // Sector 2 of the catalogue is missing: only its first half can be read.
  a.AddSector(1, 0, 1, 1, 3,
              Bytes(catalogue.begin(), catalogue.begin() + 1024));
  for (int r = 3; r <= 5; ++r) a.AddSector(1, 0, 1, r, 3, Bytes(1024, 0));
  a.AddFileTrack(2, 0);
  a.AddSector(6, 3, 0, 9, 3, Bytes(1024, 0x55));
  DiskBuilder b("DAMAGED B");
  b.AddFileTrack(4, 1);
  Bytes image = d88test::Concat({a.Build(), b.Build()});
  image.resize(image.size() - 100);
  return image;
}

// Writes the large sparse image: Disk A at the start, Disk B at 600 MiB.
bool WriteLarge(const std::string& path) {
  constexpr uint32_t kDiskBOffset = 600u << 20;
  const std::vector<Entry> entries = {
      {"FIRST", 0, 2, 1, 5},
      {"LAST", 1, 4, 1, 10},
  };
  DiskBuilder a("LARGE A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  a.AddFileTrack(2, 0).SetSizeField(kDiskBOffset);
  DiskBuilder b("LARGE B");
  b.AddFileTrack(4, 1).AddFileTrack(5, 1);
  const Bytes disk_a = a.Build();
  const Bytes disk_b = b.Build();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(disk_a.data(), 1, disk_a.size(), file) == disk_a.size() &&
      std::fseek(file, kDiskBOffset, SEEK_SET) == 0 &&
      std::fwrite(disk_b.data(), 1, disk_b.size(), file) == disk_b.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  if (!d88test::WriteBytes(folder + "/names.d88", Names()) ||
      !d88test::WriteBytes(folder + "/damaged.d88", Damaged()) ||
      !WriteLarge(folder + "/large.d88")) {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
