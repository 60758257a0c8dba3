// SPDX-License-Identifier: MIT

// Writes the fuzzing seed corpus into a folder: small two-disk images made
// by the test-image builder, sound and broken, as plain image files (.d88)
// and as framed inputs (.fuzz, fuzz/fuzz_input.h) that hold two image files
// or the edits of a put. Usage: make_seeds FOLDER
//
// The sound ones are well-formed layouts whose catalogue entries point at
// real runs, kept small by holding only the sectors that something reads or
// that a put may use: one and two files, 2D and 2DD, full and empty
// catalogues, runs across tracks, files on both disks, free sectors to grow
// into or move to, and a Disk B whose size field takes the scan back to
// Disk A, so that disk 2 is Disk A again.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tests/image_builder.h"

namespace {

using d88fuzz::Edit;
using d88fuzz::EditKind;
using d88fuzz::FuzzInput;
using d88test::Bytes;
using d88test::DiskBuilder;
using d88test::Entry;
using d88test::Record;

constexpr uint8_t k2DD = 0x10;
constexpr uint8_t kFree = 0xE5;

// A catalogue disk with short files; the file tracks carry little data so the
// seeds stay small.
DiskBuilder CatalogueDisk(const std::vector<d88test::Entry>& entries) {
  DiskBuilder a("SEED A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes(entries));
  for (int r = 1; r <= 5; ++r)
    a.AddSector(2, 1, 0, r, 3, Bytes(1024, static_cast<uint8_t>(r)));
  return a;
}

DiskBuilder SmallDisk() {
  DiskBuilder b("SEED B");
  b.AddSector(0, 0, 0, 1, 3, Bytes(1024, 0xB1))
      .AddSector(0, 0, 0, 2, 1, Bytes(256, 0xB2));
  return b;
}

// Disk A with the catalogue's two sectors alone on track 1.
DiskBuilder SparseCatalogueDisk(const std::vector<Entry>& entries,
                                uint8_t media = 0) {
  DiskBuilder a("SEED A", media);
  const Bytes catalogue = d88test::CatalogueBytes(entries);
  for (int r = 1; r <= 2; ++r) {
    a.AddSector(1, 0, 1, r, 3,
                Bytes(catalogue.begin() + (r - 1) * 1024,
                      catalogue.begin() + r * 1024));
  }
  return a;
}

// The sectors of a run of `sectors` from (track, r), holding file bytes.
void AddRun(DiskBuilder* disk, int track, int r, int sectors, int seed) {
  for (int i = 0; i < sectors; ++i) {
    disk->AddSector(track, track / 2, track % 2, r, 3,
                    d88test::SectorPattern(seed, track, r));
    if (r == 5) {
      ++track;
      r = 1;
    } else {
      ++r;
    }
  }
}

// Free sectors: found by ID, one value throughout.
void AddFree(DiskBuilder* disk, int track, int first_r, int last_r) {
  for (int r = first_r; r <= last_r; ++r) {
    disk->AddSector(track, track / 2, track % 2, r, 3, Bytes(1024, kFree));
  }
}

Edit MakeEdit(EditKind kind, int entry, int amount, uint8_t value = 0,
              const std::string& name = "") {
  Edit edit;
  edit.kind = static_cast<uint8_t>(kind);
  edit.entry = static_cast<uint8_t>(entry);
  edit.amount = static_cast<uint16_t>(amount);
  edit.value = value;
  edit.SetName(name);
  return edit;
}

Bytes Framed(std::vector<Bytes> images, std::vector<Edit> edits,
             uint8_t flags = 0) {
  FuzzInput input;
  input.framed = true;
  input.flags = flags;
  input.images = std::move(images);
  input.edits = std::move(edits);
  return input.Frame();
}

// Adds the sound seeds to seeds.
void AddSoundSeeds(std::vector<std::pair<std::string, Bytes>>* seeds) {
  {
    // One file of two sectors, Disk B with nothing on it.
    DiskBuilder a = SparseCatalogueDisk({{"ONE", 0, 2, 1, 2}});
    AddRun(&a, 2, 1, 2, 1);
    seeds->push_back({"one-file.d88",
                      d88test::Concat({a.Build(), DiskBuilder("B").Build()})});
  }
  {
    // A file on each disk, free sectors after each: one grows in place,
    // one changes, and a file is added.
    DiskBuilder a = SparseCatalogueDisk(
        {{"HELLO.TXT", 0, 2, 1, 2}, {"\x83\x66\x81\x5B\x83\x5E", 1, 4, 2, 1}});
    AddRun(&a, 2, 1, 2, 2);
    AddFree(&a, 2, 3, 4);
    DiskBuilder b("SEED B");
    AddRun(&b, 4, 2, 1, 3);
    AddFree(&b, 4, 3, 5);
    const Bytes image = d88test::Concat({a.Build(), b.Build()});
    seeds->push_back({"two-files.d88", image});
    seeds->push_back(
        {"two-files-grow.fuzz",
         Framed({image}, {MakeEdit(EditKind::kGrow, 0, 1024, 0x41),
                          MakeEdit(EditKind::kChange, 1, 100, 0x20),
                          MakeEdit(EditKind::kAdd, 0, 1500, 0x4E, "NEW")})});
    // The disks as two image files.
    seeds->push_back({"two-image-files.fuzz",
                      Framed({a.Build(), b.Build()},
                             {MakeEdit(EditKind::kGrow, 1, 2048, 0x42)})});
  }
  {
    // 2DD: a run across tracks 100 and 101, a second file right after it,
    // and a free track further on; the first file grows past the second
    // and must move.
    DiskBuilder a = SparseCatalogueDisk(
        {{"SPAN", 0, 100, 4, 4}, {"NEXT", 0, 101, 3, 1}}, k2DD);
    AddRun(&a, 100, 4, 4, 4);
    AddRun(&a, 101, 3, 1, 5);
    AddFree(&a, 120, 1, 5);
    DiskBuilder b("SEED B", k2DD);
    const Bytes image = d88test::Concat({a.Build(), b.Build()});
    seeds->push_back({"2dd-span.d88", image});
    seeds->push_back({"2dd-span-move.fuzz",
                      Framed({image}, {MakeEdit(EditKind::kGrow, 0, 2048, 0x53),
                                       MakeEdit(EditKind::kShorten, 1, 10)})});
  }
  {
    // Files on Disk B across a track boundary, one shortened, with room to
    // grow on Disk A only.
    DiskBuilder a = SparseCatalogueDisk(
        {{"B1", 1, 6, 5, 3}, {"B2", 1, 7, 3, 2}, {"A1", 0, 3, 1, 1}});
    AddRun(&a, 3, 1, 1, 6);
    AddFree(&a, 8, 1, 5);
    DiskBuilder b("SEED B");
    AddRun(&b, 6, 5, 3, 7);
    AddRun(&b, 7, 3, 2, 8);
    const Bytes image = d88test::Concat({a.Build(), b.Build()});
    seeds->push_back(
        {"disk-b-runs.fuzz",
         Framed({image}, {MakeEdit(EditKind::kShorten, 0, 1500),
                          MakeEdit(EditKind::kGrow, 1, 3000, 0x01)})});
  }
  {
    // Every entry in use, their runs sharing ten sectors; an added file
    // finds no entry.
    std::vector<Entry> entries;
    for (int i = 0; i < d88fuzz::kCatalogueEntries; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "F%03d", i);
      entries.push_back({name, 0, 2 + i % 2, 1 + i % 5, 1 + i % 3});
    }
    DiskBuilder a = SparseCatalogueDisk(entries);
    AddRun(&a, 2, 1, 10, 9);
    AddRun(&a, 4, 1, 2, 9);
    const Bytes image =
        d88test::Concat({a.Build(), DiskBuilder("SEED B").Build()});
    seeds->push_back(
        {"full-catalogue.fuzz",
         Framed({image}, {MakeEdit(EditKind::kAdd, 0, 1024, 0x46, "ADDED")})});
  }
  {
    // No entry in use, a free track on each disk: added files land there.
    DiskBuilder a = SparseCatalogueDisk({});
    AddFree(&a, 2, 1, 5);
    DiskBuilder b("SEED B");
    AddFree(&b, 3, 1, 3);
    const Bytes image = d88test::Concat({a.Build(), b.Build()});
    seeds->push_back(
        {"empty-catalogue.fuzz",
         Framed({image}, {MakeEdit(EditKind::kAdd, 0, 3000, 0x61, "A1"),
                          MakeEdit(EditKind::kAdd, 0, 1024, 0x62, "A2"),
                          MakeEdit(EditKind::kAdd, 0, 0, 0, "..")})});
  }
  {
    // Disk B's size field is minus Disk A's size, so that disk 2 is Disk A
    // again: one entry reads disk 0, one disk 2, and two free sectors follow
    // the first. Only the first grows here; grown too, the second moves to
    // the first free run of disk 2, which is where the first grows into.
    DiskBuilder a = SparseCatalogueDisk(
        {{"ON0", 0, 2, 1, 1}, {"ON2", 2, 3, 1, 1}, {"ALSO", 1, 2, 4, 1}});
    AddRun(&a, 2, 1, 1, 10);
    AddFree(&a, 2, 2, 3);
    AddRun(&a, 3, 1, 1, 11);
    const Bytes disk_a = a.Build();
    DiskBuilder b("ALIAS B");
    b.SetSizeField(0u - static_cast<uint32_t>(disk_a.size()));
    const Bytes image = d88test::Concat({disk_a, b.Build()});
    seeds->push_back({"alias.d88", image});
    seeds->push_back(
        {"alias-grow.fuzz",
         Framed({image}, {MakeEdit(EditKind::kGrow, 0, 1024, 0x30),
                          MakeEdit(EditKind::kChange, 1, 5, 0x11)})});
    // Both grow: the sectors one takes through disk 0 are taken through
    // disk 2 as well.
    seeds->push_back(
        {"alias-grow-both.fuzz",
         Framed({image}, {MakeEdit(EditKind::kGrow, 0, 1024, 0x30),
                          MakeEdit(EditKind::kGrow, 1, 1024, 0x31)})});
  }
  {
    // Write-protected Disk A: refused unless the put is told to ignore it.
    DiskBuilder a = SparseCatalogueDisk({{"RO", 0, 2, 1, 1}});
    AddRun(&a, 2, 1, 1, 12);
    AddFree(&a, 2, 2, 2);
    Bytes disk_a = a.Build();
    disk_a[0x1A] = 0x10;
    const Bytes image =
        d88test::Concat({disk_a, DiskBuilder("SEED B").Build()});
    const std::vector<Edit> edits = {MakeEdit(EditKind::kGrow, 0, 512, 0x77)};
    seeds->push_back({"write-protected.fuzz", Framed({image}, edits)});
    seeds->push_back({"write-protect-ignored.fuzz",
                      Framed({image}, edits, d88fuzz::kIgnoreWriteProtect)});
  }
  {
    // Names at the edge of the rules, and the edits not yet wired.
    DiskBuilder a = SparseCatalogueDisk({{"ABCDEFGHI", 0, 2, 1, 1},
                                         {".hidden", 0, 2, 2, 1},
                                         {"CON", 0, 2, 3, 1},
                                         {"\x83", 0, 2, 4, 1}});
    AddRun(&a, 2, 1, 4, 13);
    AddFree(&a, 3, 1, 2);
    const Bytes image =
        d88test::Concat({a.Build(), DiskBuilder("SEED B").Build()});
    Edit deleted = MakeEdit(EditKind::kDelete, 2, 0);
    Edit renamed = MakeEdit(EditKind::kRename, 0, 0, 0, "RENAMED");
    renamed.kind |= d88fuzz::kByName;
    seeds->push_back(
        {"names.fuzz",
         Framed({image},
                {deleted, renamed, MakeEdit(EditKind::kGrow, 0, 700, 0x10),
                 MakeEdit(EditKind::kAdd, 0, 10, 0x20, "A B")})});
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 1;
  }
  const std::vector<d88test::Entry> entries = {
      {"ONE", 0, 2, 1, 1}, {"RUN", 0, 2, 4, 3},   {"B", 1, 0, 1, 2},
      {"..", 0, 2, 1, 1},  {"A/B", 0, 2, 2, 1},   {"\x83\x5C", 0, 2, 3, 1},
      {"FAR", 2, 2, 1, 1}, {"BIG", 0, 2, 1, 255},
  };
  std::vector<std::pair<std::string, Bytes>> seeds;
  seeds.push_back({"sound.d88", d88test::Concat({CatalogueDisk(entries).Build(),
                                                 SmallDisk().Build()})});
  {
    DiskBuilder a = CatalogueDisk(entries);
    Record chain;
    chain.count = 65535;
    chain.c = 0xFF;
    for (int i = 0; i < 40; ++i) a.AddRecord(3, chain);
    a.SetTrackOffset(4, 0x20);
    seeds.push_back({"hostile-counts.d88",
                     d88test::Concat({a.Build(), SmallDisk().Build()})});
  }
  {
    DiskBuilder a = CatalogueDisk(entries);
    a.SetSizeField(0);
    seeds.push_back({"size-zero.d88", a.Build()});
  }
  {
    Bytes image =
        d88test::Concat({CatalogueDisk(entries).Build(), SmallDisk().Build()});
    image.resize(image.size() - 600);
    seeds.push_back({"cut-short.d88", image});
  }
  {
    DiskBuilder a("IDS");
    for (int count : {0, 3, 1, 2}) {
      Record record;
      record.r = static_cast<uint8_t>(count);
      record.count = count;
      record.data = Bytes(static_cast<size_t>(count * 40), 0x11);
      a.AddRecord(0, record);
    }
    seeds.push_back(
        {"track-walks.d88", d88test::Concat({a.Build(), SmallDisk().Build()})});
  }
  AddSoundSeeds(&seeds);
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    if (!d88test::WriteBytes(path, bytes)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  return 0;
}
