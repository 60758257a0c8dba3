// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "port/file.h"
#include "tests/test_support.h"
#include "tool/catalogue/track.h"
#include "tool/report/json_report.h"
#include "tool/report/report.h"
#include "tool/report/text_report.h"

namespace d88 {
namespace {

using d88test::Bytes;
using d88test::DiskBuilder;

// text, then spaces up to width.
std::string Padded(const std::string& text, size_t width) {
  // The caller must pass text no longer than width, because width - text.size() is unsigned. For
  // example, "688" padded to 10 gives "688" and seven spaces, the width of the offset and size
  // columns in the disk lines below.
  return text + std::string(width - text.size(), ' ');
}

// True when text holds line as a whole line.
bool HasLine(const std::string& text, const std::string& line) {
  // The newline put in front lets the first line of text match. The newline after line means the
  // last line of text must end in one. A line that only begins with line, such as "okay" when
  // looking for "ok", does not match.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A line of the text report, and the JSON object that says the same.
struct Said {
  // The exact text line, which HasLine checks as a whole line.
  std::string line;
  // A piece of the JSON output, found as a plain substring because the JSON report is one line.
  std::string object;
};

// Expects the text report to hold every line as a whole line, and the JSON
// one every object.
void ExpectBothSay(const std::string& text, const std::string& json,
                   const std::vector<Said>& said) {
  // Each pair is checked on its own with non-fatal expectations, so one run reports every line
  // that differs. Each failure prints the wanted line or object, then the whole output.
  for (const Said& s : said) {
    EXPECT_TRUE(HasLine(text, s.line)) << s.line << "\nin\n" << text;
    EXPECT_NE(json.find(s.object), std::string::npos) << s.object << "\nin\n"
                                                      << json;
  }
}

// Each test gets a fresh fixture. Members are built in declaration order and destroyed in reverse.
// So dir_ exists before path_ names a file in it, and cache_ is made before image_ takes its
// pointer and is destroyed after it.
class InfoTest : public ::testing::Test {
 protected:
  // Writes bytes to a file, opens it and builds its report.
  void Report(const Bytes& bytes, bool tracks = false) {
    // ASSERT_TRUE here ends only this helper, not the calling test. If it fails, Build is not
    // reached and report_ keeps whatever it held before.
    ASSERT_TRUE(d88test::WriteBytes(path_, bytes));
    // image_ and report_ are reused across calls, so the loops over cases reopen the same path and
    // rebuild the same report for each case.
    ASSERT_TRUE(image_->Open(path_.c_str()));
    // The request names paths_ as its one file. tracks is the flag the track-listing tests set to
    // true, which makes the text carry "tracks of disk" sections and the JSON carry records.
    builder_->Build(image_.get(), {paths_, 1, tracks}, report_.get());
  }

  std::string Text() {
    // The lambda writes into the FILE* that WrittenText supplies, and the written text comes back
    // as the string. Each call therefore renders report_ afresh.
    return d88test::WrittenText([&](std::FILE* file) {
      TextOut out(file);
      // English is chosen so the expected strings below compare word for word. out.ok() is checked
      // after writing, so a failed write fails the test instead of passing as short text.
      text_report_->Write(*report_, image_.get(), Language::kEnglish, &out);
      EXPECT_TRUE(out.ok());
    });
  }

  std::string Json() {
    return d88test::WrittenText([&](std::FILE* file) {
      TextOut out(file);
      // The JSON writer takes no language. It reads the same report_ and image_ as Text, which is
      // what lets each test hold the two forms side by side.
      WriteJsonReport(*report_, image_.get(), &out);
      EXPECT_TRUE(out.ok());
    });
  }

  // Every track TrackRecords lists for disk, as "track:count:more".
  std::vector<std::string> Walk(int32_t disk) {
    std::vector<std::string> tracks;
    TrackRecords records(image_.get(), disk);
    // Next moves to the next present track in track order and returns false when none is left.
    // "more" marks a track whose listing was cut short: a track of 257 records walks as
    // "7:256:more".
    while (records.Next()) {
      tracks.push_back(std::to_string(records.track()) + ":" +
                       std::to_string(records.count()) + ":" +
                       (records.more() ? "more" : "all"));
    }
    return tracks;
  }

  d88test::TempDir dir_;
  const std::string path_ = dir_.File("image.d88");
  // The name the report prints for the file. It carries no folder, so expected output says
  // "image.d88" whatever the temporary folder is.
  const char* paths_[1] = {"image.d88"};
  std::unique_ptr<ReaderCache> cache_ = std::make_unique<ReaderCache>();
  std::unique_ptr<D88Image> image_ = std::make_unique<D88Image>(cache_.get());
  std::unique_ptr<ReportBuilder> builder_ = std::make_unique<ReportBuilder>();
  std::unique_ptr<TextReport> text_report_ = std::make_unique<TextReport>();
  // builder_ fills report_ in Report, and Text and Json read it. The hand-made tests near the end
  // fill it directly instead.
  std::unique_ptr<ImageReport> report_ = std::make_unique<ImageReport>();
};

// --- The report value -------------------------------------------------------

TEST_F(InfoTest, ReportHoldsEveryDiskAndEveryEntryInUse) {
  // EveryVerdictImage gives two disks and a catalogue whose entries are named for the verdicts in
  // the table below.
  Report(d88test::EveryVerdictImage());
  const ImageReport& report = *report_;
  // EXPECT_EQ on these compares pointers, so the report holds the very array the request passed,
  // not another one with equal names.
  EXPECT_EQ(report.request.paths, paths_);
  ASSERT_EQ(report.disk_count, 2);
  const DiskReport& a = report.disks[0];
  EXPECT_EQ(a.index, 0);
  EXPECT_TRUE(a.readable);
  EXPECT_EQ(a.file, 0);
  EXPECT_EQ(a.offset, 0);
  EXPECT_STREQ(a.name, "A");
  EXPECT_EQ(std::vector<int>(a.tracks, a.tracks + a.track_count),
            (std::vector<int>{1, 2, 4}));
  const DiskReport& b = report.disks[1];
  EXPECT_EQ(b.index, 1);
  // Disks lie back to back in the one file, so disk B starts where disk A's size ends.
  EXPECT_EQ(b.offset, a.size);
  EXPECT_STREQ(b.name, "B");
  EXPECT_EQ(std::vector<int>(b.tracks, b.tracks + b.track_count),
            (std::vector<int>{0, 1}));
  EXPECT_TRUE(report.has_catalogue);
  EXPECT_EQ(report.catalogue.end, RunEnd::kComplete);
  // Every entry in use is listed in catalogue order. This catalogue has no unused slots between
  // them, so entry i has index i.
  ASSERT_EQ(report.entry_count, 11);
  // Verdict and bytes read are separate. ".." reads its 1024 bytes yet is refused for its name,
  // and SHORTTAIL is still written with the 1024 bytes read before its short sector.
  const struct {
    const char* name;
    Action action;
    RunEnd end;
    int32_t bytes_read;
  } expected[] = {
      {"OK", Action::kWrite, RunEnd::kComplete, 2048},
      {"GAP", Action::kWrite, RunEnd::kNoTrack, 2048},
      {"SHORTTAIL", Action::kWrite, RunEnd::kSectorShort, 1024},
      {"EMPTY", Action::kNone, RunEnd::kEmpty, 0},
      {"FAR", Action::kUnreadable, RunEnd::kNoDisk, 0},
      {"NOTRACK", Action::kUnreadable, RunEnd::kNoTrack, 0},
      {"NOSECTOR", Action::kUnreadable, RunEnd::kSectorMissing, 0},
      {"SHORT1ST", Action::kUnreadable, RunEnd::kSectorShort, 0},
      {"..", Action::kRefuseName, RunEnd::kComplete, 1024},
      {"B", Action::kWrite, RunEnd::kComplete, 1024},
      {"CUTEND", Action::kWrite, RunEnd::kCutShort, 1024},
  };
  for (int32_t i = 0; i < report.entry_count; ++i) {
    const EntryReport& entry = report.entries[i];
    // SCOPED_TRACE adds the entry's name to any failure from this pass of the loop.
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entry.index, i);
    EXPECT_STREQ(entry.entry.name, expected[i].name);
    EXPECT_EQ(entry.plan.action, expected[i].action);
    EXPECT_EQ(entry.plan.run.end, expected[i].end);
    EXPECT_EQ(entry.plan.run.bytes_read, expected[i].bytes_read);
  }
}

TEST_F(InfoTest, EntriesInUseKeepTheirCatalogueIndex) {
  // Entries 0 and 1 moved to 5 and 117; the rest stays zero.
  const Bytes two =
      d88test::CatalogueBytes({{"FIVE", 0, 2, 1, 1}, {"LAST", 1, 0, 1, 0}});
  // A zero-filled catalogue of the same size, so every slot not copied into below stays unused.
  Bytes catalogue(two.size(), 0);
  // Entry i sits at byte 160 + 16 * i of the 2048-byte catalogue. So bytes 160..176 and 176..192
  // are the two built entries. Byte 240 = 160 + 5 * 16 starts slot 5, and the last 16 bytes, at
  // 2032 = 160 + 117 * 16, are slot 117.
  std::copy(two.begin() + 160, two.begin() + 176, catalogue.begin() + 240);
  std::copy(two.begin() + 176, two.begin() + 192, catalogue.end() - 16);
  DiskBuilder a("A");
  d88test::AddCatalogueTrack(&a, catalogue);
  // Disk B holds nothing. It is there because extraction needs both disks, as the no-catalogue
  // message below says.
  Report(d88test::Concat({a.Build(), DiskBuilder("B").Build()}));
  ASSERT_EQ(report_->entry_count, 2);
  // index is the slot in the catalogue, not the position in entries.
  EXPECT_EQ(report_->entries[0].index, 5);
  EXPECT_STREQ(report_->entries[0].entry.name, "FIVE");
  EXPECT_EQ(report_->entries[1].index, 117);
  EXPECT_STREQ(report_->entries[1].entry.name, "LAST");
}

TEST_F(InfoTest, NoImageNoDisksNoCatalogue) {
  // There is no Report call, so image_ has opened nothing, yet Build still runs and yields an
  // empty report.
  builder_->Build(image_.get(), {paths_, 1, true}, report_.get());
  EXPECT_EQ(report_->disk_count, 0);
  EXPECT_FALSE(report_->has_catalogue);
  EXPECT_EQ(report_->entry_count, 0);
  // The text is only the disk count, a blank line and the no-catalogue note, with no disk table.
  EXPECT_EQ(Text(),
            "0 disks\n"
            "\n"
            "no catalogue: extraction needs Disk A and Disk B\n");
  // The JSON still names the requested file. It gives empty arrays for disks and entries, and null
  // for every part that needs a catalogue.
  EXPECT_EQ(
      Json(),
      "{\"files\":[\"image.d88\"],\"not_images\":[],\"disk_count\":0,"
      "\"disks\":[],\"catalogue\":null,\"disk_order\":null,\"entries\":[],"
      "\"unused_entries\":null}\n");
}

// --- Both forms say the same ------------------------------------------------

TEST_F(InfoTest, TextAndJsonSayTheSameOfEveryEntry) {
  Report(d88test::EveryVerdictImage());
  const std::string text = Text();
  const std::string json = Json();
  // Entry columns are: index right-aligned in five, name padded to ten, disk, track and sector in
  // two hex digits, size in hex, then the verdict. The JSON gives the numbers in decimal: size
  // "800" is 2048 and "c00" is 3072. name_hex holds the name's bytes, "4f4b" for "OK".
  const std::vector<Said> said = {
      {"    0  OK         00    02   01   800    ok",
       R"({"index":0,"name":"OK","name_hex":"4f4b","disk":0,"track":2,)"
       R"("sector":1,"size":2048,"verdict":"ok","bytes_read":2048,)"
       R"("reason":null,"replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    1  GAP        00    02   04   1000   partial 2048/4096 "
       "bytes (track absent)",
       R"({"index":1,"name":"GAP","name_hex":"474150","disk":0,"track":2,)"
       R"("sector":4,"size":4096,"verdict":"partial","bytes_read":2048,)"
       R"("reason":"track absent","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    2  SHORTTAIL  00    04   01   c00    partial 1024/3072 "
       "bytes (short sector)",
       R"({"index":2,"name":"SHORTTAIL","name_hex":"53484f52545441494c",)"
       R"("disk":0,"track":4,"sector":1,"size":3072,"verdict":"partial",)"
       R"("bytes_read":1024,"reason":"short sector","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    3  EMPTY      00    02   01   0      nothing (empty)",
       R"({"index":3,"name":"EMPTY","name_hex":"454d505459","disk":0,)"
       R"("track":2,"sector":1,"size":0,"verdict":"nothing","bytes_read":0,)"
       R"("reason":"empty","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    4  FAR        02    02   01   400    nothing (disk out of "
       "range)",
       R"({"index":4,"name":"FAR","name_hex":"464152","disk":2,"track":2,)"
       R"("sector":1,"size":1024,"verdict":"nothing","bytes_read":0,)"
       R"("reason":"disk out of range","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    5  NOTRACK    01    09   01   400    nothing (track absent)",
       R"({"index":5,"name":"NOTRACK","name_hex":"4e4f545241434b","disk":1,)"
       R"("track":9,"sector":1,"size":1024,"verdict":"nothing",)"
       R"("bytes_read":0,"reason":"track absent","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    6  NOSECTOR   00    02   06   400    nothing (first sector not "
       "found)",
       R"({"index":6,"name":"NOSECTOR","name_hex":"4e4f534543544f52",)"
       R"("disk":0,"track":2,"sector":6,"size":1024,"verdict":"nothing",)"
       R"("bytes_read":0,"reason":"first sector not found","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    7  SHORT1ST   00    04   02   400    nothing (first sector "
       "short)",
       R"({"index":7,"name":"SHORT1ST","name_hex":"53484f5254315354",)"
       R"("disk":0,"track":4,"sector":2,"size":1024,"verdict":"nothing",)"
       R"("bytes_read":0,"reason":"first sector short","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    8  ..         00    02   01   400    refused name (begins with "
       "'.')",
       R"({"index":8,"name":"..","name_hex":"2e2e","disk":0,"track":2,)"
       R"("sector":1,"size":1024,"verdict":"refused name","bytes_read":1024,)"
       R"("reason":"begins with '.'","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":true})"},
      {"    9  B          01    00   01   400    ok",
       R"({"index":9,"name":"B","name_hex":"42","disk":1,"track":0,)"
       R"("sector":1,"size":1024,"verdict":"ok","bytes_read":1024,)"
       R"("reason":null,"replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"   10  CUTEND     01    01   01   800    partial 1024/2048 bytes "
       "(sector cut short by the end of the file)",
       R"({"index":10,"name":"CUTEND","name_hex":"435554454e44","disk":1,)"
       R"("track":1,"sector":1,"size":2048,"verdict":"partial",)"
       R"("bytes_read":1024,"reason":"sector cut short by the end of the )"
       R"(file","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
  };
  ExpectBothSay(text, json, said);
  // The catalogue has 118 slots, so 11 in use leaves 118 - 11 = 107 unused.
  EXPECT_TRUE(HasLine(text, "11 of 118 entries in use, 107 unused"));
  // The entries array opens with entry 0's object.
  EXPECT_NE(json.find(R"("entries":[{"index":0,)"), std::string::npos);
  // The last 25 characters: the final entry object closes the entries array, and unused_entries is
  // the last key before the closing brace and newline.
  EXPECT_EQ(json.substr(json.size() - 25), "}],\"unused_entries\":107}\n");
}

TEST_F(InfoTest, TextAndJsonSayTheSameOfEveryDisk) {
  // The second argument is the media type byte. 0x10 shows as 2DD, 0x20 as 2HD, and 0x33 as
  // unknown. The JSON gives these as 16, 32 and 51.
  DiskBuilder a("FIRST DISK", 0x10);
  // Two file tracks, so disk 0 lists tracks [2,7] and a track count of 2.
  a.AddFileTrack(2, 0).AddFileTrack(7, 0);
  const Bytes first = a.Build();
  const Bytes image =
      d88test::Concat({first, DiskBuilder("\x83\x66\x01", 0x20).Build(),
                       DiskBuilder("X", 0x33).Build()});
  Report(image);
  // Disk 1's offset is disk 0's whole size.
  const std::string second = std::to_string(first.size());
  // A disk built with no tracks is 688 bytes, the header alone, so disk 2 starts 688 bytes after
  // disk 1.
  const std::string third = std::to_string(first.size() + 688);
  const std::string text = Text();
  const std::string json = Json();
  // In disk 1's name, the text passes the two high bytes through unchanged. The JSON puts a
  // three-byte UTF-8 sequence in their place and keeps the raw bytes only in name_hex, "836601".
  const std::vector<Said> said = {
      {"   0  0           " + Padded(second, 10) +
           "  0x10 2DD         2  no   FIRST DISK",
       R"({"index":0,"readable":true,"file":0,"path":"image.d88","offset":0,)"
       R"("size":)" +
           second +
           R"(,"size_problem":null,"media_type":16,"media":"2DD","write_protected":false,"name":"FIRST DISK",)"
           R"("name_hex":"4649525354204449534b","tracks":[2,7],)"
           R"("free_sectors":null,"longest_free_run":null})"},
      // A control character shows as '?' in text, escaped in JSON.
      {"   1  " + Padded(second, 10) +
           "  688         0x20 2HD         0  no   \x83\x66?",
       R"({"index":1,"readable":true,"file":0,"path":"image.d88","offset":)" +
           second +
           R"(,"size":688,"size_problem":null,"media_type":32,"media":"2HD","write_protected":false,)"
           "\"name\":\"\xE3\x83\x87\\u0001\","
           R"("name_hex":"836601","tracks":[],)"
           R"("free_sectors":null,"longest_free_run":null})"},
      {"   2  " + Padded(third, 10) +
           "  688         0x33 unknown       0  no   X",
       R"({"index":2,"readable":true,"file":0,"path":"image.d88","offset":)" +
           third +
           R"(,"size":688,"size_problem":null,"media_type":51,)"
           R"("media":"unknown","write_protected":false,"name":"X",)"
           R"("name_hex":"58","tracks":[],)"
           R"("free_sectors":null,"longest_free_run":null})"},
  };
  ExpectBothSay(text, json, said);
  // The text opens with the disk count heading, which is 45 characters with its newline.
  EXPECT_EQ(text.substr(0, 45),
            "3 disks (offsets and sizes in decimal bytes)\n");
  // JSON keys come in a fixed order: files, not_images and disk_count before disks.
  EXPECT_EQ(json.substr(0, 61),
            R"({"files":["image.d88"],"not_images":[],"disk_count":3,"disks")");
}

// The write-protect mark of each disk, and the entries left for --add.
TEST_F(InfoTest, WriteProtectMarksAndUnusedEntries) {
  DiskBuilder a("A");
  d88test::AddCatalogueTrack(
      &a, d88test::CatalogueBytes({{"X", 0, 2, 1, 1}, {"Y", 0, 2, 2, 1}}));
  Bytes disk_a = a.Build();
  // Byte 0x1A of disk A's header is set to 0x10. The report then shows disk A as write-protected,
  // "yes" in text and true in JSON, while disk B, left as built, shows "no".
  disk_a[0x1A] = 0x10;
  Report(d88test::Concat({disk_a, DiskBuilder("B").Build()}));
  const std::string text = Text();
  const std::string json = Json();
  // Disk A's one track is its catalogue track, hence a track count of 1. Two entries leave 118 - 2
  // = 116 unused.
  ExpectBothSay(
      text, json,
      {{"   0  0           " + Padded(std::to_string(disk_a.size()), 10) +
            "  0x00 2D          1  yes  A",
        R"("media":"2D","write_protected":true,"name":"A")"},
       {"   1  " + Padded(std::to_string(disk_a.size()), 10) +
            "  688         0x00 2D          0  no   B",
        R"("media":"2D","write_protected":false,"name":"B")"},
       {"2 of 118 entries in use, 116 unused", R"(,"unused_entries":116})"}});
}

// Free sectors of Disk A and Disk B, by the rule d88put places files by.
TEST_F(InfoTest, TextAndJsonSayTheSameOfFreeSpace) {
  DiskBuilder a("A");
  d88test::AddCatalogueTrack(&a, d88test::CatalogueBytes({{"X", 0, 2, 1, 1}}));
  a.AddFileTrack(2, 0);  // X holds sector 1, a loader's bytes the rest
  // Track 3 holds five sectors filled with 0xE5, which count as free.
  for (int r = 1; r <= 5; ++r) a.AddSector(3, 1, 1, r, 3, Bytes(1024, 0xE5));
  DiskBuilder b("B");
  // Disk B has tracks 0 to 2 with C = t / 2 and H = t % 2, five sectors each. All are 0xE5 except
  // track 1 sector 3, which holds a pattern.
  for (int t = 0; t < 3; ++t) {
    for (int r = 1; r <= 5; ++r) {
      b.AddSector(t, t / 2, t % 2, r, 3,
                  t == 1 && r == 3 ? d88test::SectorPattern(1, t, r)
                                   : Bytes(1024, 0xE5));
    }
  }
  // For disk B, runs cross track ends. Track 0's five sectors and track 1's R01-02 make 7. Track
  // 1's R04-05 and track 2's five make another 7. That gives 15 - 1 = 14 free and a longest run of
  // 7.
  Report(d88test::Concat({a.Build(), b.Build()}));
  const std::string text = Text();
  const std::string json = Json();
  // Disk A: track 3, but not the zeros beside the catalogue on track 1,
  // which is never free. Disk B: 14, the run broken by a sector of a
  // loader's bytes.
  ExpectBothSay(
      text, json,
      {{"   0     5            5",
        R"("tracks":[1,2,3],"free_sectors":5,"longest_free_run":5})"},
       {"   1    14            7",
        R"("tracks":[0,1,2],"free_sectors":14,"longest_free_run":7})"}});
  // The free-space table has its own heading line.
  EXPECT_TRUE(HasLine(text, "disk  free  longest run"));
}

TEST_F(InfoTest, TextAndJsonSayTheSameOfTheCatalogue) {
  // The catalogue is 2048 bytes, read as R01 and R02 of track 1, C00 H01 N3, 1024 bytes each, as
  // the needs line below states.
  const Bytes catalogue = d88test::CatalogueBytes({{"X", 0, 2, 1, 1}});
  DiskBuilder complete("A");
  d88test::AddCatalogueTrack(&complete, catalogue);
  DiskBuilder half("A");  // only sector 1 of the two
  half.AddSector(1, 0, 1, 1, 3,
                 Bytes(catalogue.begin(), catalogue.begin() + 1024));
  // Sixteen sectors of 256 bytes, as a disk formatted for another system.
  DiskBuilder sixteen("A");
  // R01 is present here but with N1. The report says the first sector is not found, and lists the
  // sixteen as one range, R01-10.
  for (int r = 1; r <= 16; ++r) sixteen.AddSector(1, 0, 1, r, 1, Bytes(256));
  // The right numbers, the wrong size code; then a sector of another length.
  DiskBuilder mixed("A");
  // R01 and R02 have N2 and 512 bytes. R03 has N3 but 1000 bytes, so it lists as a run of its own.
  mixed.AddSector(1, 0, 1, 1, 2, Bytes(512))
      .AddSector(1, 0, 1, 2, 2, Bytes(512))
      .AddSector(1, 0, 1, 3, 3, Bytes(1000));
  const Bytes b = DiskBuilder("B").Build();
  const std::string units =
      "\ncatalogue of Disk A (disk, trk, sec and size in hex, size in bytes; "
      "other numbers decimal)\n";
  const std::string needs =
      "  it needs sectors R01 and R02 of track 01 (C00 H01) with size code "
      "N3, 1024 bytes each\n";
  const std::string needs_json =
      R"("needs":{"track":1,"c":0,"h":1,"sectors":[1,2],"n":3,)"
      R"("length":1024},)";
  // Each expected string is a substring, so cases check only the lines they differ in. Disk A
  // alone gives no catalogue at all. With both disks but no track 1, the catalogue is attempted
  // and found absent, and disk_order becomes unknown.
  const struct {
    Bytes image;
    std::string text;
    std::string json;
  } cases[] = {
      {DiskBuilder("A").Build(),
       "\nno catalogue: extraction needs Disk A and Disk B\n",
       R"("catalogue":null,"disk_order":null,"entries":[],"unused_entries":null})"},
      {d88test::Concat({complete.Build(), b}),
       units + "entry  name       disk  trk  sec  size   verdict\n",
       R"("catalogue":{"complete":true,"bytes_read":2048,"reason":null,)"
       R"("ms_dos_disk":false},)"},
      {d88test::Concat({half.Build(), b}),
       units + "  1024 of 2048 bytes read (sector not found)\n" + needs +
           "  track 01 holds 1 record:  C00 H01 R01 N3 1024 bytes\n"
           "entry  name       disk  trk  sec  size   verdict\n",
       R"("catalogue":{"complete":false,"bytes_read":1024,)"
       R"("reason":"sector not found",)" +
           needs_json +
           R"("track":{"disk_readable":true,"present":true,"ids":[)"
           R"({"c":0,"h":1,"r":1,"n":3,"length":1024}],"more":false},)"
           R"("ms_dos_disk":false},)"},
      {d88test::Concat({DiskBuilder("A").Build(), b}),
       units + "  not read (track absent)\n" + needs +
           "  track 01 is absent\n"
           "entry  name       disk  trk  sec  size   verdict\n"
           "0 of 118 entries in use, 118 unused\n",
       R"("catalogue":{"complete":false,"bytes_read":0,)"
       R"("reason":"track absent",)" +
           needs_json +
           R"("track":{"disk_readable":true,"present":false,"ids":[],)"
           R"("more":false},"ms_dos_disk":false},"disk_order":)"
           R"({"verdict":"unknown","reason":"no disk's track 1 holds a )"
           R"(catalogue that can be right","catalogue_disk":null,)"
           R"("catalogue_file":null},"entries":[],"unused_entries":118})"},
      {d88test::Concat({sixteen.Build(), b}),
       units + "  not read (first sector not found)\n" + needs +
           "  track 01 holds 16 records:  C00 H01 R01-10 N1 256 bytes\n",
       R"("track":{"disk_readable":true,"present":true,"ids":[)"
       R"({"c":0,"h":1,"r":1,"n":1,"length":256},)"},
      {d88test::Concat({mixed.Build(), b}),
       units + "  not read (first sector not found)\n" + needs +
           "  track 01 holds 3 records:  C00 H01 R01-02 N2 512 bytes  C00 "
           "H01 R03 N3 1000 bytes\n",
       R"({"c":0,"h":1,"r":3,"n":3,"length":1000}],"more":false},)"
       R"("ms_dos_disk":false},)"},
  };
  // Report reruns on the same fixture for each case. The failure messages call Text and Json
  // again, rendering the report anew.
  for (const auto& c : cases) {
    Report(c.image);
    EXPECT_NE(Text().find(c.text), std::string::npos) << c.text << Text();
    EXPECT_NE(Json().find(c.json), std::string::npos) << c.json << Json();
  }
}

// A size field that no disk can have is shown as such, and a file that is
// no image says what it looks like, in both forms.
TEST_F(InfoTest, TextAndJsonSayWhatAFileThatIsNoImageLooksLike) {
  // Builds disk A with its header's size field set to size.
  auto with_size = [](uint32_t size) {
    return DiskBuilder("A").SetSizeField(size).Build();
  };
  Bytes gzip = with_size(688);
  gzip[0] = 0x1F;
  gzip[1] = 0x8B;
  // A sound first disk, then a second whose size field, 9000, reaches past the end of the file.
  Bytes past_second =
      d88test::Concat({DiskBuilder("A").Build(), with_size(9000)});
  const struct {
    Bytes image;
    std::string file_line;  // "" for none
    std::string disk_line;
    std::string json;
  } cases[] = {
      {with_size(0xFC87B00D),
       "image.d88: not a D88 image: its first disk's size field, 0xfc87b00d, "
       "is smaller than a disk header (688 bytes)",
       "   0  0           0xfc87b00d (smaller than a disk header)  0x00 2D"
       "          0  no   A",
       R"("not_images":[{"file":0,"kind":"size field below a header",)"
       R"("description":"not a D88 image: its first disk's size field, )"
       R"j(0xfc87b00d, is smaller than a disk header (688 bytes)"}],)j"
       R"("disk_count":1,"disks":[{"index":0,"readable":true,"file":0,)"
       R"("path":"image.d88","offset":0,"size":4236750861,)"
       R"("size_problem":"smaller than a disk header",)"},
      {with_size(500),
       "image.d88: not a D88 image: its first disk's size field, 500, is "
       "smaller than a disk header (688 bytes)",
       "   0  0           500 (smaller than a disk header)  0x00 2D          "
       "0  no   A",
       R"("size":500,"size_problem":"smaller than a disk header",)"},
      {with_size(9000),
       "image.d88: not a D88 image: its first disk's size field, 9000 bytes, "
       "reaches past the end of the file",
       "   0  0           9000 (past the end of the file)  0x00 2D          0"
       "  no   A",
       R"("kind":"size field past the end",)"
       R"("description":"not a D88 image: its first disk's size field, 9000 )"
       R"(bytes, reaches past the end of the file"}],)"},
      // Only the file's first disk says whether the file is an image.
      {past_second, "",
       "   1  688         9000 (past the end of the file)  0x00 2D          0"
       "  no   A",
       R"("not_images":[],)"},
      {gzip, "image.d88: gzip data, not a D88 image (unpack it first)",
       "   0  0           688         0x00 2D          0  no   ??",
       R"("not_images":[{"file":0,"kind":"gzip","description":"gzip data, )"
       R"j(not a D88 image (unpack it first)"}],)j"},
  };
  for (const auto& c : cases) {
    // disk_line names the case, because file_line may be empty.
    SCOPED_TRACE(c.disk_line);
    Report(c.image);
    const std::string text = Text();
    if (!c.file_line.empty()) {
      EXPECT_TRUE(HasLine(text, c.file_line)) << text;
    }
    // "not a D88" appears exactly when a file line is expected. So past_second has none, though
    // its second disk's size field is bad.
    EXPECT_EQ(text.find(": not a D88") != std::string::npos ||
                  text.find(", not a D88") != std::string::npos,
              !c.file_line.empty());
    // The disk line prints the size field followed by its problem in parentheses, in place of a
    // plain size.
    EXPECT_TRUE(HasLine(text, c.disk_line)) << text;
    EXPECT_NE(Json().find(c.json), std::string::npos) << Json();
  }
}

// Entries whose files one run writes over one another, or over the image.
TEST_F(InfoTest, TextAndJsonSayWhichFileReplacesWhich) {
  DiskBuilder a("A");
  // The std::string built with length 5 keeps the zero byte. The text cuts each of those names at
  // it, so both show as NUL.
  d88test::AddCatalogueTrack(
      &a, d88test::CatalogueBytes({{"SAME", 0, 2, 1, 1},
                                   {"OTHER", 0, 2, 2, 1},
                                   {"SAME", 0, 2, 3, 1},
                                   {std::string("NUL\0X", 5), 0, 2, 4, 1},
                                   {std::string("NUL\0Y", 5), 0, 2, 5, 1},
                                   {"SAME", 0, 9, 1, 1},
                                   {"image.d88", 0, 2, 1, 1}}));
  // Track 2 is filled so each entry on it reads 1024 bytes. Track 9 is left absent.
  a.AddFileTrack(2, 0);
  // This first build only opens the image. The report is built again below, this time with the
  // image's identity.
  Report(d88test::Concat({a.Build(), DiskBuilder("B").Build()}));
  // The test runs in the folder that holds the image, as d88extract would.
  port::FileIdentity identity;
  // With the image's identity in the request, the builder can tell that entry 6's file would be
  // the image being read.
  ASSERT_TRUE(port::GetFileIdentity(path_.c_str(), &identity).ok());
  // CurrentFolder makes the temporary folder current while it lives, so the name "image.d88" leads
  // to the image file.
  d88test::CurrentFolder here(dir_.path());
  ReportRequest request = {paths_, 1, false};
  request.images = &identity;
  request.image_count = 1;
  builder_->Build(image_.get(), request, report_.get());
  const std::string end = R"(,"bytes_read":1024,)";
  const std::vector<Said> said = {
      {"    0  SAME       00    02   01   400    replaced by entry 2",
       R"("verdict":"replaced")" + end +
           R"("reason":null,"replaced_by":2,"replaces":null,)"
           R"("collision":false,"windows_refuses":false})"},
      {"    1  OTHER      00    02   02   400    ok",
       R"("verdict":"ok")" + end +
           R"("reason":null,"replaced_by":null,"replaces":null,)"
           R"("collision":false,"windows_refuses":false})"},
      // Identical names: the later file replaces the earlier, as always.
      {"    2  SAME       00    02   03   400    ok",
       R"("verdict":"ok")" + end +
           R"("reason":null,"replaced_by":null,"replaces":0,)"
           R"("collision":false,"windows_refuses":false})"},
      {"    3  NUL        00    02   04   400    replaced by entry 4",
       R"("verdict":"replaced")" + end +
           R"("reason":null,"replaced_by":4,"replaces":null,)"
           R"("collision":false,"windows_refuses":true})"},
      // Names that differ but give one file.
      {"    4  NUL        00    02   05   400    ok; replaces the file of "
       "entry 3: both names give one file here",
       R"("verdict":"ok")" + end +
           R"("reason":null,"replaced_by":null,"replaces":3,)"
           R"("collision":true,"windows_refuses":true})"},
      // A later entry that reads nothing replaces nothing.
      {"    5  SAME       00    09   01   400    nothing (track absent)",
       R"("verdict":"nothing","bytes_read":0,"reason":"track absent",)"
       R"("replaced_by":null,"replaces":null,"collision":false,"windows_refuses":false})"},
      {"    6  image.d88  00    02   01   400    refused: its file would "
       "replace an image being read",
       R"("verdict":"refused image")" + end +
           R"("reason":"its file would replace an image being read",)"
           R"("replaced_by":null,"replaces":null,"collision":false,"windows_refuses":false})"},
  };
  ExpectBothSay(Text(), Json(), said);
}

TEST_F(InfoTest, TextAndJsonListTheSameRecords) {
  DiskBuilder a("A");
  // Track 5 holds C02 H01 R09 N1 of 256 bytes, then R03 N3 of 1000 bytes, and lists them in the
  // order added.
  a.AddSector(5, 2, 1, 9, 1, Bytes(256, 0))
      .AddSector(5, 2, 1, 3, 3, Bytes(1000, 0));
  // Track 6 gets 257 empty records with R = i % 256, so R runs 00 to ff and then 00 again. Only
  // the first 256 are listed.
  for (int i = 0; i < 257; ++i) a.AddSector(6, 3, 0, i % 256, 0, {});
  const Bytes b = DiskBuilder("B").Build();
  // Track 9 starts where the image ends: a present track without a record.
  a.SetTrackOffset(9, static_cast<uint32_t>(a.Build().size()));
  // Disk B comes first, so A is disk 1. true asks for track listings.
  Report(d88test::Concat({b, a.Build()}), true);
  const std::string text = Text();
  const std::string json = Json();
  // The expected ids for track 6: R from 0 to 255, each with C03 H00 N0 and zero length.
  std::string listed_json = R"({"track":6,"ids":[)";
  for (int i = 0; i < 256; ++i) {
    listed_json += (i == 0 ? "" : ",") + std::string(R"({"c":3,"h":0,"r":)") +
                   std::to_string(i) + R"(,"n":0,"length":0})";
  }
  const std::vector<Said> said = {
      {"   05:  C02 H01 R09 N1 256 bytes  C02 H01 R03 N3 1000 bytes",
       R"({"track":5,"ids":[{"c":2,"h":1,"r":9,"n":1,"length":256},)"
       R"({"c":2,"h":1,"r":3,"n":3,"length":1000}],"more":false})"},
      // The listing still stops after 256 records, counted one by one.
      {"   06:  C03 H00 R00-ff N0 0 bytes  (listing stops here)",
       listed_json + "],\"more\":true}"},
      {"   09:  (no record can be read)",
       R"({"track":9,"ids":[],"more":false})"},
  };
  ExpectBothSay(text, json, said);
  // Disk B has no present track; its heading still shows.
  EXPECT_NE(text.find("\ntracks of disk 0 (track and C H R N in hex, data "
                      "lengths in decimal bytes)\n"
                      "\ntracks of disk 1 (track and C H R N in hex, data "
                      "lengths in decimal bytes)\n"
                      "   05:"),
            std::string::npos);
  // In JSON, disk 0, B, has empty tracks and records arrays.
  EXPECT_NE(json.find(R"("tracks":[],"records":[],)"), std::string::npos);
}

// Records that share C, H, N and data length are one run; within it, sector
// numbers that count up by one are one range.
TEST_F(InfoTest, TrackLinesCollapseRunsOfRecords) {
  struct Id {
    int c, h, r, n;
    // The length defaults to 1024, so most cases give only C, H, R and N.
    size_t length = 1024;
  };
  const struct {
    std::vector<Id> records;
    std::string line;
  } cases[] = {
      {{{0, 1, 1, 3}}, "   01:  C00 H01 R01 N3 1024 bytes"},
      {{{0, 1, 1, 3}, {0, 1, 2, 3}, {0, 1, 3, 3}, {0, 1, 4, 3}, {0, 1, 5, 3}},
       "   01:  C00 H01 R01-05 N3 1024 bytes"},
      // Interleaved: the numbers in walk order, each run of them a range.
      {{{0, 1, 1, 3}, {0, 1, 4, 3}, {0, 1, 2, 3}, {0, 1, 5, 3}, {0, 1, 3, 3}},
       "   01:  C00 H01 R01,04,02,05,03 N3 1024 bytes"},
      {{{0, 1, 7, 3}, {0, 1, 8, 3}, {0, 1, 1, 3}, {0, 1, 2, 3}},
       "   01:  C00 H01 R07-08,01-02 N3 1024 bytes"},
      // A change of C, H, N or data length starts a new run.
      {{{0, 1, 1, 3}, {1, 1, 2, 3}, {1, 0, 3, 3}, {1, 0, 4, 2}},
       "   01:  C00 H01 R01 N3 1024 bytes  C01 H01 R02 N3 1024 bytes  C01 H00 "
       "R03 N3 1024 bytes  C01 H00 R04 N2 1024 bytes"},
      {{{0, 1, 1, 3}, {0, 1, 2, 3, 1000}},
       "   01:  C00 H01 R01 N3 1024 bytes  C00 H01 R02 N3 1000 bytes"},
      // R does not wrap from ff to 00, and repeats are apart.
      {{{0, 1, 0xFF, 3}, {0, 1, 0, 3}, {0, 1, 0, 3}},
       "   01:  C00 H01 Rff,00,00 N3 1024 bytes"},
  };
  for (const auto& c : cases) {
    DiskBuilder a("A");
    for (const Id& id : c.records) {
      a.AddSector(1, id.c, id.h, id.r, id.n, Bytes(id.length));
    }
    // Disk B is placed first, so A is disk 1 and every case's records sit on its track 1, printed
    // as "01:".
    Report(d88test::Concat({DiskBuilder("B").Build(), a.Build()}), true);
    const std::string text = Text();
    EXPECT_TRUE(HasLine(text, c.line)) << text;
  }
}

// An ordinary track, and a real one whose sectors are interleaved, fit in
// one line under 100 columns.
TEST_F(InfoTest, OrdinaryTracksFitInOneShortLine) {
  DiskBuilder a("A");
  // A real skew: no two neighbours count up by one, so every sector number on track 0 is listed on
  // its own.
  const int skew[16] = {1, 14, 11, 8, 5, 2, 15, 12, 9, 6, 3, 16, 13, 10, 7, 4};
  for (int r : skew) a.AddSector(0, 0, 0, r, 1, Bytes(256));
  // Track 1 runs R01 to R10 in order and collapses to one range.
  for (int r = 1; r <= 16; ++r) a.AddSector(1, 0, 1, r, 1, Bytes(256));
  a.AddFileTrack(2, 0);
  Report(a.Build(), true);
  const std::string text = Text();
  int tracks = 0;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string line = text.substr(at, end - at);
    // Track lines start with three spaces, two hex digits and a colon, as in "   05:". Entry lines
    // have a space at position 3 and are skipped.
    if (line.size() < 4 || line[3] == ' ' || line[5] != ':') continue;
    ++tracks;
    EXPECT_LT(line.size(), 100u) << line;
  }
  // Exactly the three tracks 0, 1 and 2.
  EXPECT_EQ(tracks, 3) << text;
}

// --- TrackRecords -----------------------------------------------------------

TEST_F(InfoTest, TrackRecordsListPresentTracksInOrder) {
  DiskBuilder a("A");
  for (int count : {255, 256, 257}) {
    // Tracks count - 250, that is 5, 6 and 7, get 255, 256 and 257 records.
    for (int i = 0; i < count; ++i) a.AddSector(count - 250, 0, 0, 1, 0, {});
  }
  // Track 0's one 1024-byte record is added last, yet the walk lists it first, since tracks come
  // in track order.
  a.AddSector(0, 0, 0, 1, 3, Bytes(1024, 0));
  // Track 163 starts where the image ends: a present track without a record.
  a.SetTrackOffset(163, static_cast<uint32_t>(a.Build().size()));
  Report(d88test::Concat({DiskBuilder("B").Build(), a.Build()}), true);
  // Disk 0 is B, which has no present track.
  EXPECT_TRUE(Walk(0).empty());
  // Track 7 holds 257 records but counts 256 and says more. Track 163 is present with 0 records.
  EXPECT_EQ(Walk(1),
            (std::vector<std::string>{"0:1:all", "5:255:all", "6:256:all",
                                      "7:256:more", "163:0:all"}));
  TrackRecords records(image_.get(), 1);
  ASSERT_TRUE(records.Next());
  // The first Next lands on track 0, so record(0) is its only record.
  const TrackRecord record = records.record(0);
  EXPECT_EQ(record.c, 0);
  EXPECT_EQ(record.h, 0);
  EXPECT_EQ(record.r, 1);
  EXPECT_EQ(record.n, 3);
  EXPECT_EQ(record.length, 1024);
}

TEST_F(InfoTest, TrackRecordsOfADiskThatCannotBeSelectedAreNone) {
  DiskBuilder a("A");
  a.AddFileTrack(0, 0);
  Report(a.Build(), true);
  EXPECT_TRUE(Walk(1).empty());  // the image holds no such disk
  EXPECT_TRUE(Walk(-1).empty());
  // AddFileTrack gives track 0 five records.
  EXPECT_EQ(Walk(0), (std::vector<std::string>{"0:5:all"}));
}

using InfoDeathTest = InfoTest;

// The DeathTest suffix makes googletest run these tests before the others, by its convention.
TEST_F(InfoDeathTest, ARecordBeyondTheListingIsRefused) {
  DiskBuilder a("A");
  a.AddFileTrack(0, 0);
  Report(a.Build(), true);
  TrackRecords records(image_.get(), 0);
  ASSERT_TRUE(records.Next());
  ASSERT_EQ(records.count(), 5);
  // record takes an index from 0 to count() - 1. Both 5 and -1 end the process with a check
  // failure, and the regex escapes the parentheses of count().
  EXPECT_DEATH(records.record(5), "check failed: i >= 0 && i < count\\(\\)");
  EXPECT_DEATH(records.record(-1), "check failed");
}

// --- Values that no image in a test makes -----------------------------------

// Disks as a hand-made report holds them, each at offset * 1000 of file 0.
void SetDisks(ImageReport* report, const std::vector<int>& offsets) {
  // At most ten disks, so '0' + i stays a single digit.
  ASSERT_LE(offsets.size(), 10u);
  report->disk_count = static_cast<int32_t>(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    DiskReport& disk = report->disks[i];
    // Reset each disk so no field from an earlier test setting carries over.
    disk = DiskReport();
    disk.index = static_cast<int32_t>(i);
    // A negative offset marks a disk whose header cannot be read, and its other fields stay as
    // reset.
    disk.readable = offsets[i] >= 0;
    if (!disk.readable) continue;
    // Offsets count thousands: 5 gives 5000.
    disk.offset = offsets[i] * 1000;
    disk.size = 688;
    disk.name[0] = 'D';
    disk.name[1] = static_cast<char>('0' + i);
  }
}

TEST_F(InfoTest, AHeaderThatCannotBeReadInBothForms) {
  *report_ = ImageReport();
  // The report is made by hand without Build, so the request is set here for the file name to
  // print.
  report_->request = {paths_, 1, false};
  // Disk 2 has offset 0 like disk 0, but an unreadable disk lies between them, so disk 2 prints in
  // full.
  SetDisks(report_.get(), {0, -1, 0});  // no repeat across the gap
  const std::string text = Text();
  EXPECT_TRUE(HasLine(text, "   1  (header cannot be read)")) << text;
  EXPECT_TRUE(HasLine(text,
                      "   2  0           688         0x00 2D          "
                      "0  no   D2"))
      << text;
  // In JSON an unreadable disk holds only its index and readable.
  EXPECT_NE(Json().find(R"(},{"index":1,"readable":false},{"index":2,)"),
            std::string::npos);
}

TEST_F(InfoTest, DisksThatRepeatOneHeaderAreOneLineInTextOnly) {
  *report_ = ImageReport();
  report_->request = {paths_, 1, false};
  // Disks 1 to 3 share offset 5000.
  SetDisks(report_.get(), {3, 5, 5, 5});
  const std::string text = Text();
  EXPECT_TRUE(HasLine(text,
                      "   1  5000        688         0x00 2D          "
                      "0  no   D1"));
  // The text folds disks 2 and 3 into one line naming disk 1, so no line begins with disk 3's
  // index.
  EXPECT_TRUE(
      HasLine(text, "   2  to disk 3: disk 1 again (its size field is 0)"));
  EXPECT_EQ(text.find("   3  "), std::string::npos);
  const std::string json = Json();
  // The JSON still lists disk 3 in full, offset and all.
  EXPECT_NE(json.find(R"({"index":3,"readable":true,"file":0,)"
                      R"("path":"image.d88","offset":5000,)"),
            std::string::npos);
}

TEST_F(InfoTest, AReadErrorInBothForms) {
  *report_ = ImageReport();
  report_->request = {paths_, 1, false};
  SetDisks(report_.get(), {0, 1});
  report_->has_catalogue = true;
  // The catalogue stopped with a read error after 1024 bytes.
  report_->catalogue = {RunEnd::kReadError, 1024};
  report_->entry_count = 2;
  // The entries carry catalogue slots 3 and 4. NONE read nothing and is unreadable. HALF read 1024
  // of its 2048 bytes and is still written, so it shows as partial.
  report_->entries[0] = {3,
                         {"NONE", 0, 2, 1, 1024},
                         {{RunEnd::kReadError, 0}, Action::kUnreadable}};
  report_->entries[1] = {
      4, {"HALF", 1, 0, 1, 2048}, {{RunEnd::kReadError, 1024}, Action::kWrite}};
  const std::string text = Text();
  const std::string json = Json();
  const std::vector<Said> said = {
      {"    3  NONE       00    02   01   400    nothing (read error)",
       R"({"index":3,"name":"NONE","name_hex":"4e4f4e45","disk":0,"track":2,)"
       R"("sector":1,"size":1024,"verdict":"nothing","bytes_read":0,)"
       R"("reason":"read error","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
      {"    4  HALF       01    00   01   800    partial 1024/2048 "
       "bytes (read error)",
       R"({"index":4,"name":"HALF","name_hex":"48414c46","disk":1,"track":0,)"
       R"("sector":1,"size":2048,"verdict":"partial","bytes_read":1024,)"
       R"("reason":"read error","replaced_by":null,)"
       R"("replaces":null,"collision":false,"windows_refuses":false})"},
  };
  ExpectBothSay(text, json, said);
  // The catalogue section reports the 1024 bytes read and the reason.
  EXPECT_TRUE(HasLine(text, "  1024 of 2048 bytes read (read error)"));
  // In JSON the catalogue is incomplete, and a needs object follows the reason.
  EXPECT_NE(json.find(R"("catalogue":{"complete":false,"bytes_read":1024,)"
                      R"("reason":"read error","needs":)"),
            std::string::npos);
}

}  // namespace
}  // namespace d88
