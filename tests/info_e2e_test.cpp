// SPDX-License-Identifier: MIT

// Runs the built d88info: the disk lines, each verdict (checked against what
// d88extract really writes for the same image), the track listing, its
// command line, and the real images that other people's tools wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// The line of the report that starts with prefix, or "" if none.
std::string LineStarting(const std::string& report, const std::string& prefix) {
  for (const std::string& line : SplitLines(report)) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "";
}

class InfoTest : public ::testing::Test {
 protected:
  RunResult Info(const Bytes& image, const std::vector<std::string>& args = {},
                 const RunOptions& options = {}) {
    return ws_.Run("d88info", image, args, options);
  }

  Workspace ws_;
  const std::string& work_ = ws_.work();
};

TEST_F(InfoTest, DiskLinesShowWhatEachHeaderHolds) {
  DiskBuilder a("FIRST DISK", 0x10);
  a.AddFileTrack(2, 0).AddFileTrack(7, 0);
  const Bytes first = a.Build();
  const Bytes image = Concat(
      {first, DiskBuilder("", 0x20).Build(), DiskBuilder("X", 0x33).Build()});
  const RunResult run = Info(image);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string size = std::to_string(first.size());
  const std::string padded_size = size + std::string(12 - size.size(), ' ');
  EXPECT_EQ(LineStarting(run.out, "   0  "),
            "   0  0           " + padded_size +
                "0x10 2DD         2  no   FIRST DISK");
  EXPECT_EQ(LineStarting(run.out, "   1  "),
            "   1  " + padded_size + "688         0x20 2HD         0  no   ");
  EXPECT_NE(LineStarting(run.out, "   2  ").find("0x33 unknown"),
            std::string::npos);
  EXPECT_EQ(SplitLines(run.out)[0],
            "3 disks (offsets and sizes in decimal bytes)");
  EXPECT_TRUE(ws_.Files().empty());
}

TEST_F(InfoTest, EveryVerdictMatchesWhatExtractionWrites) {
  const Bytes image = EveryVerdictImage();
  const RunResult run = Info(image);
  EXPECT_EQ(run.status, 0);
  const struct {
    std::string name;
    std::string verdict;
    bool written;
  } expected[] = {
      {"OK", "ok", true},
      {"GAP", "partial 2048/4096 bytes (track absent)", true},
      {"SHORTTAIL", "partial 1024/3072 bytes (short sector)", true},
      {"EMPTY", "nothing (empty)", false},
      {"FAR", "nothing (disk out of range)", false},
      {"NOTRACK", "nothing (track absent)", false},
      {"NOSECTOR", "nothing (first sector not found)", false},
      {"SHORT1ST", "nothing (first sector short)", false},
      {"..", "refused name (begins with '.')", false},
      {"B", "ok", true},
      {"CUTEND",
       "partial 1024/2048 bytes (sector cut short by the end of the file)",
       true},
  };
  ws_.Run("d88extract", image);
  const std::vector<std::string> files = ws_.Files();
  for (size_t i = 0; i < std::size(expected); ++i) {
    const std::string index = std::to_string(i);
    const std::string line = LineStarting(
        run.out, std::string(5 - index.size(), ' ') + index + "  ");
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(7, 9), (expected[i].name + "         ").substr(0, 9));
    EXPECT_EQ(line.substr(line.size() - expected[i].verdict.size()),
              expected[i].verdict);
    const bool written =
        std::find(files.begin(), files.end(), expected[i].name) != files.end();
    EXPECT_EQ(written, expected[i].written);
  }
  EXPECT_EQ(LineStarting(run.out, "    0  "),
            "    0  OK         00    02   01   800    ok");
  EXPECT_EQ(LineStarting(run.out, "   11  "),
            "");  // all-zero entries are left out
  EXPECT_NE(run.out.find("11 of 118 entries in use, 107 unused"),
            std::string::npos);
}

TEST_F(InfoTest, TracksListRecordsInWalkOrder) {
  DiskBuilder a("A");
  a.AddSector(5, 2, 1, 9, 1, Bytes(256, 0))
      .AddSector(5, 2, 1, 3, 3, Bytes(1000, 0));
  Record zero_count;
  zero_count.count = 0;
  zero_count.r = 7;
  a.AddRecord(6, zero_count);
  a.SetTrackOffset(7, 40);  // inside the header: the table read as records
  const RunResult run =
      Info(Concat({a.Build(), DiskBuilder().Build()}), {"--tracks"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(LineStarting(run.out, "   05:"),
            "   05:  C02 H01 R09 N1 256 bytes  C02 H01 R03 N3 1000 bytes");
  EXPECT_EQ(LineStarting(run.out, "   06:").substr(0, 32),
            "   06:  C00 H00 R07 N3 0 bytes  ");
  // Track 7 starts at byte 40 of the header: its table entries read as
  // 16-byte records (track 6's entry gives C b8, H 07), then the records and
  // sectors of tracks 5 and 6 and Disk B's header, up to the end of the file.
  // A run of records alike but for R lists each R.
  const auto zeros = [](int count) {
    std::string r = "  C00 H00 R00";
    for (int i = 1; i < count; ++i) r += ",00";
    return r + " N0 0 bytes";
  };
  EXPECT_EQ(LineStarting(run.out, "   07:"),
            "   07:" + zeros(1) + "  Cb8 H07 R00 N0 0 bytes" + zeros(119) +
                "  C00 H00 R07 N3 0 bytes" + zeros(43));
  EXPECT_NE(run.out.find("0 of 118 entries in use, 118 unused"),
            std::string::npos);
  EXPECT_NE(run.out.find("tracks of disk 1"), std::string::npos);
}

TEST_F(InfoTest, WrongUsageSaysHowToUse) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--bogus", "x"},
                                               {"--track", "x"},
                                               {"--json=1", "x"}}) {
    const RunResult run = RunTool("d88info", args, work_);
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // After the line naming a wrong option, if any.
    EXPECT_NE(run.err.find(Lines(
                  "Usage: d88info [--tracks] [--json] IMAGE...\n" +
                  Cp932("詳しくは 'd88info --help' を実行してください.\n"))),
              std::string::npos)
        << run.err;
  }
}

TEST_F(InfoTest, AnImageThatCannotBeOpenedSaysWhy) {
  const RunResult run = RunTool("d88info", {"missing.d88"}, work_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The system's reason follows, in the host's words.
  EXPECT_EQ(
      run.err.rfind(Cp932("d88info: missing.d88: ファイルをオープンできません "
                          "(オープンできません: "),
                    0),
      0u)
      << run.err;
  EXPECT_GT(run.err.size(), 40u);
}

TEST_F(InfoTest, AnEmptyImageHasNoDisks) {
  const RunResult run = Info({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(SplitLines(run.out)[0], "0 disks");
}

TEST_F(InfoTest, PipedInputThatCannotBeCopiedSaysWhy) {
  if (GetToolSetup().windows)
    GTEST_SKIP()
        << "a Windows build takes its temporary folder from TMP, not TMPDIR";
  const Bytes image = Concat({DiskBuilder().Build(), DiskBuilder().Build()});
  RunOptions no_room;
  no_room.input = &image;
  no_room.environment = {"TMPDIR=" + ws_.root() + "/missing"};
  const RunResult run = RunTool("d88info", {"-"}, work_, no_room);
  EXPECT_EQ(run.status, 1);
  // WASI has no way to make the copy, nor standard input as a file.
  EXPECT_EQ(run.err, Cp932(GetToolSetup().wasi
                               ? "d88info: -: ファイルをオープンできません "
                                 "(オープンできません: Not supported)\n"
                               : "d88info: -: ファイルをオープンできません "
                                 "(一時コピーを作れません: No such file or "
                                 "directory)\n"));
}

TEST_F(InfoTest, ArgumentsAfterDoubleDashAreImages) {
  const RunResult run =
      Info(Concat({DiskBuilder().Build(), DiskBuilder().Build()}),
           {"--", "../image.d88", "--tracks"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(
                Cp932("d88info: --tracks: ファイルをオープンできません"), 0),
            0u)
      << run.err;
}

TEST_F(InfoTest, JsonNamesAreUnicodeAndTheirBytes) {
  if (!HavePython()) GTEST_SKIP() << "python3 is needed to parse the JSON";
  std::string name = "\x83\x66\x01\x80";  // デ, a control, undecodable
  DiskBuilder a(name + "\"\\");
  AddCatalogueTrack(&a, CatalogueBytes({{name, 0, 2, 1, 1}}));
  a.AddFileTrack(2, 0);
  const RunResult json =
      Info(Concat({a.Build(), DiskBuilder().Build()}), {"--json", "--tracks"});
  ASSERT_TRUE(WriteBytes(ws_.root() + "/report.json",
                         Bytes(json.out.begin(), json.out.end())));
  EXPECT_EQ(PythonOn(ws_.root() + "/report.json", R"py(
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
d, e = doc["disks"][0], doc["entries"][0]
print(ascii(d["name"]), d["name_hex"], ascii(e["name"]), e["name_hex"])
print(doc["files"], d["path"], d["records"][0]["track"],
      d["records"][1]["ids"][4], doc["catalogue"])
)py"),
            "'\\u30c7\\x01\\ufffd\"\\\\' 83660180225c "
            "'\\u30c7\\x01\\ufffd' 83660180\n"
            "['../image.d88'] ../image.d88 1 "
            "{'c': 1, 'h': 0, 'r': 5, 'n': 3, 'length': 1024} "
            "{'complete': True, 'bytes_read': 2048, 'reason': None, "
            "'ms_dos_disk': False}\n");
  // Raw, the document has no control characters but its line end.
  for (char ch : json.out) {
    EXPECT_FALSE(ch >= 0 && ch < 0x20 && ch != '\n' && ch != '\r');
  }
}

TEST_F(InfoTest, DisksThatRepeatOneHeaderShowAsOneLine) {
  const Bytes image = DiskBuilder("SELF").SetSizeField(0).Build();
  const RunResult run = Info(image);
  EXPECT_EQ(SplitLines(run.out)[0],
            "64 disks (offsets and sizes in decimal bytes)");
  EXPECT_EQ(LineStarting(run.out, "   1  "),
            "   1  to disk 63: disk 0 again (its size field is 0)");
  EXPECT_EQ(LineStarting(run.out, "   2  "), "");
}

TEST_F(InfoTest, JsonListsEveryDiskThatRepeatsOneHeader) {
  if (!HavePython()) GTEST_SKIP() << "python3 is needed to parse the JSON";
  const Bytes image = DiskBuilder("SELF").SetSizeField(0).Build();
  const RunResult json = Info(image, {"--json"});
  ASSERT_TRUE(WriteBytes(ws_.root() + "/report.json",
                         Bytes(json.out.begin(), json.out.end())));
  EXPECT_EQ(PythonOn(ws_.root() + "/report.json",
                     "import json, sys; d = json.load(open(sys.argv[1]));"
                     " print(len(d[\"disks\"]), d[\"disks\"][63][\"name\"])"),
            "64 SELF\n");
}

TEST_F(InfoTest, SeveralImageFiles) {
  ASSERT_TRUE(WriteBytes(ws_.root() + "/a.d88", DiskBuilder("A").Build()));
  ASSERT_TRUE(
      WriteBytes(ws_.root() + "/b.d88",
                 Concat({DiskBuilder("B").Build(), DiskBuilder("C").Build()})));
  const RunResult run = RunTool("d88info", {"../a.d88", "../b.d88"}, work_);
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = SplitLines(run.out);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0],
            "3 disks in 2 files (offsets and sizes in decimal bytes)");
  EXPECT_EQ(lines[2], "   0  ../a.d88");
  EXPECT_EQ(lines[3], "   1  ../b.d88");
  EXPECT_EQ(lines[5].substr(0, 24), "   0     0  0           ");
  EXPECT_EQ(lines[6].substr(0, 24), "   1     1  0           ");
  EXPECT_EQ(lines[7].substr(0, 24), "   2     1  688         ");
}

TEST_F(InfoTest, TrackListingsOfExactly256Records) {
  for (int records : {256, 257}) {
    DiskBuilder a("A");
    for (int i = 0; i < records; ++i) a.AddSector(3, 1, 1, i % 256, 0, {});
    const RunResult run =
        Info(Concat({a.Build(), DiskBuilder().Build()}), {"--tracks"});
    // Records are counted one by one, not by the ranges they make.
    EXPECT_EQ(LineStarting(run.out, "   03:"),
              std::string("   03:  C01 H01 R00-ff N0 0 bytes") +
                  (records > 256 ? "  (listing stops here)" : ""))
        << records;
  }
}

TEST_F(InfoTest, AReportThatCannotBeWrittenIsAFailure) {
  if (GetToolSetup().windows) GTEST_SKIP() << "no /dev/full to write to";
  RunOptions full;
  full.stdout_path = "/dev/full";
  for (const char* format : {"--tracks", "--json"}) {
    const RunResult run = Info(
        Concat({DiskBuilder().Build(), DiskBuilder().Build()}), {format}, full);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              Cp932("d88info: 標準出力に書き込めません: No space left on "
                    "device\n"));
  }
}

// --- Real images -----------------------------------------------------------

// What a disk header says, read here straight from the bytes.
struct Header {
  std::string name;
  int media;
  uint32_t size;
  std::vector<uint32_t> tracks;
};

uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

Header ParseHeader(const Bytes& disk) {
  Header h;
  for (size_t i = 0; i < 16 && disk[i] != 0; ++i)
    h.name += static_cast<char>(disk[i]);
  h.media = disk[0x1B];
  h.size = Le32(disk, 0x1C);
  for (size_t t = 0; t < 164; ++t) h.tracks.push_back(Le32(disk, 0x20 + 4 * t));
  return h;
}

TEST_F(InfoTest, RealImagesAreReportedAsTheyAre) {
  const std::string dir = D88_REAL_IMAGES_DIR;
  const Bytes a = ReadBytes(dir + "/disk-a-hubasic-2d.d88");
  const Bytes b = ReadBytes(dir + "/disk-b-cpm-2d.d88");
  if (a.empty() || b.empty()) GTEST_SKIP() << "no real images in " << dir;
  const RunResult run = Info(Concat({a, b}), {"--tracks"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const Header headers[] = {ParseHeader(a), ParseHeader(b)};
  std::string tracks_of_disk;
  for (int disk = 0; disk < 2; ++disk) {
    const Header& h = headers[disk];
    const std::string line =
        LineStarting(run.out, "   " + std::to_string(disk) + "  ");
    SCOPED_TRACE(line);
    int present = 0;
    for (uint32_t offset : h.tracks) present += offset > 0 && offset <= h.size;
    EXPECT_EQ(present, 80);
    EXPECT_EQ(line.substr(line.size() - h.name.size()), h.name);
    EXPECT_NE(line.find(" " + std::to_string(h.size) + " "), std::string::npos);
    EXPECT_NE(line.find(" " + std::to_string(present) + "  "),
              std::string::npos);
    char media[8];
    std::snprintf(media, sizeof media, "0x%02x ", h.media);
    EXPECT_NE(line.find(media), std::string::npos);
  }
  // Track 1 of Disk A, walked here record by record: 16 sectors of 256 bytes.
  const Bytes& disk = a;
  size_t at = headers[0].tracks[1];
  for (int i = 0; i < 16; ++i) {
    const int length = disk[at + 14] | disk[at + 15] << 8;
    EXPECT_EQ(std::vector<int>(
                  {disk[at], disk[at + 1], disk[at + 2], disk[at + 3], length}),
              std::vector<int>({0, 1, i + 1, 1, 256}));
    at += 16 + static_cast<size_t>(length);
  }
  const std::string records = "  C00 H01 R01-10 N1 256 bytes";
  EXPECT_EQ(LineStarting(run.out, "   01:"), "   01:" + records);
  // Its sectors have size code 1, not 3: there is no catalogue to read, and
  // the report says what is there instead.
  EXPECT_NE(run.out.find(Lines("  not read (first sector not found)\n"
                               "  it needs sectors R01 and R02 of track 01 "
                               "(C00 H01) with size code N3, 1024 bytes "
                               "each\n"
                               "  track 01 holds 16 records:" +
                               records + "\n")),
            std::string::npos);
  EXPECT_NE(run.out.find("0 of 118 entries in use, 118 unused"),
            std::string::npos);
}

// Why an image cannot be opened, in the system's words: a device is no
// image, and a file that fails to read where its first disk lies is no file
// that merely ends early.
TEST_F(InfoTest, SaysWhyAnImageCannotBeOpened) {
  if (GetToolSetup().windows) GTEST_SKIP() << "POSIX devices";
  // The C library's words: glibc's, or those of WASI's.
  const std::string io_error =
      GetToolSetup().wasi ? "I/O error" : "Input/output error";
  const struct {
    std::string path, reason;
    std::string japanese;  // the C locale's, in UTF-8: the programs' own
                           // words are Japanese, the C library's are not
  } cases[] = {
      {"/dev/zero", "open: Is a terminal or device, not a file",
       "オープンできません: 端末かデバイスで、ファイルではありません"},
      {"/proc/self/mem", "read: " + io_error, "読み込めません: " + io_error},
      {"..", "open: Is a folder", "オープンできません: フォルダです"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTool("d88info", {c.path}, work_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              Cp932("d88info: " + c.path + ": ファイルをオープンできません (" +
                    c.japanese + ")\n"));
    // And in English, as GNU tools say it.
    RunOptions english;
    english.environment = {"LC_ALL=", "LANG=en_US.UTF-8", "LC_CTYPE=C"};
    const RunResult said = RunTool("d88info", {c.path}, work_, english);
    EXPECT_EQ(said.err, "d88info: " + c.path + ": cannot " + c.reason + "\n");
  }
}

// --- The bytes of sectors

// Track 2 of Disk A: R01, a second R01 with a deleted mark and a data CRC
// error, and R02, shorter than its N says, holding Shift_JIS text that runs
// over a line.
Bytes DumpImage() {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({{"ONE", 0, 2, 1, 1}}));
  Record twin;
  twin.r = 1;
  twin.data = Bytes(1024, 0x22);
  twin.deleted = 0x10;
  twin.status = 0xB0;
  Bytes text(15, 'A');
  const std::string kana = Cp932("テ");  // 83 65: its second byte opens line 2
  text.insert(text.end(), kana.begin(), kana.end());
  Record short_one;
  short_one.r = 2;
  short_one.data = text;
  Record first;
  first.r = 1;
  first.data = SectorPattern(0, 2, 1);
  for (Record* record : {&first, &twin, &short_one}) {
    record->c = 1;
    a.AddRecord(2, *record);
  }
  return Concat({a.Build(), DiskBuilder("B").Build()});
}

// The record headers a text dump shows, without their file offsets.
std::vector<std::string> RecordLines(const std::string& out) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(out)) {
    if (line.rfind("disk ", 0) != 0 ||
        line.find(" record ") == std::string::npos) {
      continue;
    }
    lines.push_back(line.substr(0, line.find(" at file offset")));
  }
  return lines;
}

TEST_F(InfoTest, DumpShowsTheRecordsAsked) {
  const Bytes image = DumpImage();
  const std::string r1 =
      "disk 00 track 02 record 0: C01 H00 R01 N03, count 3, density 0x00 "
      "(double), deleted 0x00 (normal), status 0x00 (ok), 1024 bytes of data";
  const std::string twin =
      "disk 00 track 02 record 1: C01 H00 R01 N03, count 3, density 0x00 "
      "(double), deleted 0x10 (deleted), status 0xb0 (data CRC error), 1024 "
      "bytes of data";
  const std::string r2 =
      "disk 00 track 02 record 2: C01 H00 R02 N03, count 3, density 0x00 "
      "(double), deleted 0x00 (normal), status 0x00 (ok), 17 bytes of data";
  const struct {
    std::string range;
    std::vector<std::string> records;
  } cases[] = {
      {"0:2", {r1, twin, r2}},
      {"0:0x02:1", {r1, twin}},
      {"0:2:2-0x0a", {r2}},
      {"0:2:9", {}},
      {"0:7", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    const RunResult run = Info(image, {"--dump=" + c.range});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(RecordLines(run.out), c.records);
  }
  EXPECT_NE(Info(image, {"--dump=0:7"}).out.find("the track is absent"),
            std::string::npos);
  // The short record: a text column in Shift_JIS where text is converted,
  // the second byte of a character that runs over marked on the next line.
  RunOptions utf8;
  utf8.locale = "C.UTF-8";
  const std::string text = Info(image, {"--dump=0:2:2"}, utf8).out;
  // A Windows program writes Shift_JIS bytes into a pipe, in any locale.
  if (!GetToolSetup().windows) {
    EXPECT_NE(text.find("00000000  41 41 41 41 41 41 41 41  41 41 41 41 41 41 "
                        "41 83  |AAAAAAAAAAAAAAAテ|\n"
                        "00000010  65" +
                        std::string(48, ' ') + "|~|\n00000011\n"),
              std::string::npos)
        << text;
    // In the C locale, ASCII alone.
    EXPECT_NE(Info(image, {"--dump=0:2:2"})
                  .out.find("|AAAAAAAAAAAAAAA.|\n"
                            "00000010  65"),
              std::string::npos);
  }
  for (const char* wrong : {"0", "0:164", "64:1", "0:1:2-1", "0:1:x"}) {
    const RunResult run = Info(image, {std::string("--dump=") + wrong});
    EXPECT_EQ(run.status, 1) << wrong;
    EXPECT_EQ(run.out, "");
  }
}

// An entry's dump holds, sector by sector, what d88extract -O writes of it,
// as far as the run reads; the JSON holds the same records as the text.
TEST_F(InfoTest, DumpOfAnEntryIsWhatExtractionReads) {
  const Bytes image = EveryVerdictImage();
  for (const char* name : {"OK", "GAP", "SHORTTAIL", "NOSECTOR", "CUTEND"}) {
    SCOPED_TRACE(name);
    const RunResult json =
        Info(image, {"--json", std::string("--dump-entry=") + name});
    ASSERT_EQ(json.status, 0) << json.err;
    const RunResult run =
        ws_.Run("d88extract", image, {"-O", std::string("--only=") + name});
    // How many records, and their data as one string of hexadecimal digits.
    const Bytes report(json.out.begin(), json.out.end());
    RunOptions piped;
    piped.input = &report;
    const RunResult records = RunCommand(
        {"python3", "-c",
         "import json,sys; r=json.load(sys.stdin)['dumps'][0]['records']; "
         "print(len(r)); print(''.join(x['data'] for x in r))"},
        work_, piped);
    const std::vector<std::string> lines = SplitLines(records.out);
    ASSERT_EQ(lines.size(), 2u) << records.out << records.err;
    std::string expected;
    char hex[3];
    for (const char byte : run.out) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(byte));
      expected += hex;
    }
    // Extraction pads what the run could not read with zeros.
    EXPECT_EQ(expected.substr(0, lines[1].size()), lines[1]);
    EXPECT_EQ(expected.find_first_not_of('0', lines[1].size()),
              std::string::npos);
    const RunResult text = Info(image, {std::string("--dump-entry=") + name});
    EXPECT_EQ(std::to_string(RecordLines(text.out).size()), lines[0]);
  }
  const RunResult missing = Info(image, {"--dump-entry=NOSUCH"});
  EXPECT_EQ(missing.status, 1);
}

}  // namespace
}  // namespace d88test
