// SPDX-License-Identifier: MIT

// The round trip as a property, over random images from the builder (one
// file or one per disk, with loaders and hidden data beside the files, files
// whose runs overlap or have holes): extract, change a random subset of the
// files, delete and rename random entries, put, extract again. Every changed
// file comes back as written (padded) under its entry's new name, a deleted
// entry's not at all, every other file as before, and the images differ
// from the old ones only inside the data of the sectors of the entries
// changed (their old and new runs) and those entries' catalogue bytes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/plain_image.h"
#include "tests/test_support.h"

namespace d88test {
namespace {

using Folder = std::map<std::string, Bytes>;

Folder ReadFolder(const std::string& path) {
  Folder folder;
  for (const std::string& name : ListDir(path)) {
    folder[name] = ReadBytes(path + "/" + name);
  }
  return folder;
}

Bytes RandomBytes(std::mt19937* random, size_t size) {
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>((*random)());
  return bytes;
}

// A random disk: tracks of files, of a formatter's fill, of a loader's
// bytes, tracks with a missing or a short sector, absent tracks.
DiskBuilder RandomDisk(std::mt19937* random, const std::string& name,
                       int first_track, int tracks, int seed) {
  DiskBuilder disk(name);
  for (int t = first_track; t < first_track + tracks; ++t) {
    const int kind = static_cast<int>((*random)() % 8);
    if (kind == 0) continue;  // absent
    for (int r = 1; r <= 5; ++r) {
      Bytes data = SectorPattern(seed, t, r);
      if (kind <= 3) data.assign(1024, (*random)() % 2 ? 0xE5 : 0x00);
      if (kind == 4) data = RandomBytes(random, 1024);  // a loader
      if (kind == 5 && r == 3) continue;                // missing
      if (kind == 6 && r == 2) data.resize(256);        // short
      disk.AddSector(t, t / 2, t % 2, r, 3, data);
    }
  }
  return disk;
}

// The places the put may change, worked out from the images' bytes: the
// data of every sector of the old and new runs of each entry named on
// stdout, and those entries' 16 catalogue bytes.
class Allowed {
 public:
  // Requires images to outlive it.
  explicit Allowed(const std::vector<Bytes>& images) {
    for (const Bytes& image : images) {
      plains_.emplace_back(image.data(), image.size());
    }
    for (size_t f = 0; f < plains_.size(); ++f) {
      for (int32_t d = 0; d < plains_[f].DiskCount(); ++d) {
        disk_file_.push_back(f);
      }
    }
  }

  void AddRun(int32_t disk, int32_t track, int32_t r, int32_t sectors) {
    for (int32_t k = 0; k < sectors; ++k) {
      int64_t data = 0;
      int32_t length = 0;
      const int64_t at = Locate(disk, track, r, &data, &length);
      if (at < 0 || length < 1024) return;
      Add(disk, data, 1024);
      if (r == 5) {
        ++track;
        r = 1;
      } else {
        ++r;
      }
    }
  }

  void AddCatalogueEntry(int32_t index) {
    const int32_t at = 160 + 16 * index;
    int64_t data = 0;
    int32_t length = 0;
    if (Locate(0, 1, 1 + at / 1024, &data, &length) >= 0) {
      Add(0, data + at % 1024, 16);
    }
  }

  bool Contains(size_t file, int64_t offset) const {
    for (const auto& [f, start, size] : spans_) {
      if (f == file && offset >= start && offset < start + size) return true;
    }
    return false;
  }

 private:
  int64_t Locate(int32_t disk, int32_t track, int32_t r, int64_t* data,
                 int32_t* length) {
    if (disk < 0 || disk >= static_cast<int32_t>(disk_file_.size())) return -1;
    PlainImage& plain = plains_[disk_file_[disk]];
    int32_t local = disk;
    for (size_t f = 0; f < disk_file_[disk]; ++f)
      local -= plains_[f].DiskCount();
    plain.Select(local);
    return plain.Locate(track, track / 2, track % 2, r, 3, data, length) ==
                   d88::LookupEnd::kFound
               ? *data
               : -1;
  }

  void Add(int32_t disk, int64_t start, int64_t size) {
    spans_.push_back({disk_file_[disk], start, size});
  }

  struct Span {
    size_t file;
    int64_t start, size;
  };
  std::vector<PlainImage> plains_;
  std::vector<size_t> disk_file_;
  std::vector<Span> spans_;
};

TEST(PutRoundTripTest, RandomImagesAndEdits) {
  int puts = 0;
  int moves = 0;
  int deletes = 0;
  int renames = 0;
  int refused = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int entry_count = 1 + static_cast<int>(random() % 20);
    std::vector<Entry> entries;
    for (int i = 0; i < entry_count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%02d", i);
      const int disk = static_cast<int>(random() % 2);
      entries.push_back({name, disk, static_cast<int>(2 + random() % 12),
                         static_cast<int>(1 + random() % 5),
                         static_cast<int>(random() % 9)});
    }
    DiskBuilder a = RandomDisk(&random, "A", 2, 14, 0);
    AddCatalogueTrack(&a, CatalogueBytes(entries));
    const DiskBuilder b = RandomDisk(&random, "B", 0, 16, 1);
    const bool two_files = random() % 2 == 0;
    std::vector<Bytes> images;
    if (two_files) {
      images = {a.Build(), b.Build()};
    } else {
      images = {Concat({a.Build(), b.Build()})};
    }

    TempDir dir;
    std::vector<std::string> paths;
    for (size_t i = 0; i < images.size(); ++i) {
      paths.push_back("image" + std::to_string(i) + ".d88");
      ASSERT_TRUE(WriteBytes(dir.File(paths[i]), images[i]));
    }
    auto extract = [&](const std::string& folder) {
      mkdir(dir.File(folder).c_str(), 0755);
      std::vector<std::string> args = {"-C", folder};
      args.insert(args.end(), paths.begin(), paths.end());
      RunTool("d88extract", args, dir.path());
      return ReadFolder(dir.File(folder));
    };
    const Folder before = extract("work");

    // Change a random subset: bytes only, shorter, longer.
    Folder expected = before;
    for (const auto& [name, bytes] : before) {
      const int how = static_cast<int>(random() % 5);
      if (how >= 3) continue;
      Bytes changed = bytes;
      if (how == 1 && !changed.empty())
        changed.resize(1 + random() % changed.size());
      if (how == 2) changed.resize(changed.size() + 1 + random() % 4000);
      for (size_t k = 0; k < 8 && !changed.empty(); ++k) {
        changed[random() % changed.size()] ^=
            static_cast<uint8_t>(1 + random() % 255);
      }
      ASSERT_TRUE(WriteBytes(dir.File("work/" + name), changed));
      changed.resize((changed.size() + 1023) / 1024 * 1024, 0);
      expected[name] = changed;
    }
    // Delete and rename some entries, by name or by index. Names are
    // unique, so a name names one entry.
    std::vector<std::string> args = {"-C", "work"};
    std::map<std::string, std::string> old_names;  // by the name after
    for (int i = 0; i < entry_count; ++i) {
      const std::string name = entries[i].name;
      const std::string entry =
          random() % 2 == 0 ? name : "#" + std::to_string(i);
      const int what = static_cast<int>(random() % 8);
      if (what == 0) {
        args.push_back("--delete=" + entry);
        expected.erase(name);
        old_names[name] = name;
      } else if (what == 1) {
        const std::string renamed = "R" + name;
        args.push_back("--rename=" + entry + "/" + renamed);
        if (expected.count(name) != 0) {
          expected[renamed] = expected[name];
          expected.erase(name);
        }
        old_names[renamed] = name;
      }
    }
    args.insert(args.end(), paths.begin(), paths.end());
    const RunResult put = RunTool("d88put", args, dir.path(), InEnglish());
    std::vector<Bytes> after;
    for (const std::string& path : paths)
      after.push_back(ReadBytes(dir.File(path)));
    if (put.status == 2) {
      EXPECT_NE(put.err.find("no room"), std::string::npos) << put.err;
      EXPECT_EQ(after, images);
      ++refused;
      continue;
    }
    ASSERT_EQ(put.status, 0) << put.err;
    EXPECT_EQ(extract("again"), expected);

    // Where the bytes changed.
    Allowed allowed(images);
    size_t at = 0;
    while (at < put.out.size()) {
      const size_t end = put.out.find('\n', at);
      const std::string line = put.out.substr(at, end - at);
      at = end + 1;
      ++puts;
      moves += line.find("moved") != std::string::npos;
      std::string name = line.substr(0, line.find(' '));
      if (old_names.count(name) != 0) name = old_names[name];
      deletes += line.find(" deleted") != std::string::npos;
      renames += line.find(" renamed from ") != std::string::npos;
      unsigned disk = 0, track = 0, sector = 0, size = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + 9, " DISK:%x TRK:%x SEC:%x SIZE:%x",
                            &disk, &track, &sector, &size),
                4)
          << line;
      allowed.AddRun(static_cast<int32_t>(disk), static_cast<int32_t>(track),
                     static_cast<int32_t>(sector),
                     static_cast<int32_t>(size / 1024));
      for (int i = 0; i < entry_count; ++i) {
        if (entries[i].name != name) continue;
        allowed.AddRun(entries[i].disk, entries[i].track, entries[i].sector,
                       entries[i].size_kb);
        allowed.AddCatalogueEntry(i);
      }
    }
    for (size_t f = 0; f < images.size(); ++f) {
      ASSERT_EQ(after[f].size(), images[f].size());
      for (size_t i = 0; i < images[f].size(); ++i) {
        if (after[f][i] != images[f][i]) {
          ASSERT_TRUE(allowed.Contains(f, static_cast<int64_t>(i)))
              << "file " << f << " byte " << i;
        }
      }
    }
    EXPECT_TRUE(ListDir(dir.path()).size() == paths.size() + 2);
  }
  // The images must make the put do real work, not just refuse.
  EXPECT_GT(puts, 100);
  EXPECT_GT(moves, 10);
  EXPECT_GT(deletes, 10);
  EXPECT_GT(renames, 10);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace d88test
