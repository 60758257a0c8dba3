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
//   hostile.d88  names that zip tools, browsers and Windows take apart
//                (backslashes, device names, '<', a final '.'), a name that
//                begins with a line feed and one with a carriage return, a
//                Shift_JIS text file and a file longer than a preview shows
//   GAME.D88     an entry named as the image itself
//   pk.d88, gz.d88  good images whose disk names begin as zip and gzip files
//                do
//   other.d88    a disk formatted for another system: track 1 of Disk A
//                holds 16 sectors of 256 bytes, so no catalogue is there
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

// Every file track of a two-disk image whose catalogue lists entries; the
// disk names are given.
Bytes TwoDisks(const std::vector<Entry>& entries, const std::string& name_a,
               const std::string& name_b) {
  DiskBuilder a(name_a);
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  a.AddFileTrack(2, 0).AddFileTrack(3, 0);
  DiskBuilder b(name_b);
  b.AddFileTrack(4, 1).AddFileTrack(5, 1);
  return d88test::Concat({a.Build(), b.Build()});
}

Bytes Hostile() {
  const std::vector<Entry> entries = {
      {"a\\..\\..\\b", 0, 2, 1, 1},  // folders to a zip tool on Windows
      {"a", 0, 2, 2, 1},
      {"CON", 0, 2, 3, 1},   // a device on Windows
      {"C:x", 0, 2, 4, 1},   // a drive on Windows
      {"a|b", 0, 2, 5, 1},   // a pipe on Windows
      {"<i", 0, 3, 1, 1},    // renamed by browsers
      {"END.", 0, 3, 2, 1},  // loses its dot in a browser, and meets END
      {"END", 0, 3, 3, 1},
      {"\nSAFE.TXT", 1, 40, 1, 1},  // nothing: its track is absent
      {"SAFE.TXT", 0, 3, 4, 1},
      {"CR\rNAME", 0, 3, 5, 1},
      {"JP.TXT", 0, 6, 1, 1},    // Shift_JIS text
      {"BIG.BIN", 1, 4, 1, 70},  // 70 KiB, beyond the preview's 64 KiB
  };
  DiskBuilder a("HOSTILE A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  a.AddFileTrack(2, 0).AddFileTrack(3, 0);
  // "日本語のテキスト。" and a line in ASCII, then the zeros of the sector.
  const std::string text =
      "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67"
      "\x81\x42\r\nText in Shift_JIS.\r\n";
  Bytes sector(text.begin(), text.end());
  sector.resize(1024, 0);
  a.AddSector(6, 3, 0, 1, 3, sector);
  DiskBuilder b("HOSTILE B");
  for (int track = 4; track < 4 + 14; ++track) b.AddFileTrack(track, 1);
  return d88test::Concat({a.Build(), b.Build()});
}

// Track 1 of Disk A as a disk of another system has it: 16 records of 256
// bytes, numbered 1 to 16.
Bytes OtherSystem() {
  DiskBuilder a("OTHER A");
  for (int r = 1; r <= 16; ++r) a.AddSector(1, 0, 1, r, 1, Bytes(256, 0xE5));
  a.AddFileTrack(2, 0);
  DiskBuilder b("OTHER B");
  b.AddFileTrack(4, 1);
  return d88test::Concat({a.Build(), b.Build()});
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
      !WriteLarge(folder + "/large.d88") ||
      !d88test::WriteBytes(folder + "/hostile.d88", Hostile()) ||
      !d88test::WriteBytes(
          folder + "/GAME.D88",
          TwoDisks({{"GAME.D88", 0, 2, 1, 2}, {"OTHER", 1, 4, 1, 1}}, "GAME A",
                   "GAME B")) ||
      !d88test::WriteBytes(
          folder + "/pk.d88",
          TwoDisks({{"ZIPPED", 0, 2, 1, 2}}, "PK\x03\x04 DISK A", "DISK B")) ||
      !d88test::WriteBytes(folder + "/gz.d88",
                           TwoDisks({{"GZIPPED", 0, 2, 1, 2}},
                                    "\x1F\x8B\x08\x08 DISK A", "DISK B")) ||
      !d88test::WriteBytes(folder + "/other.d88", OtherSystem())) {
    std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
