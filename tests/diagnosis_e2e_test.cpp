// SPDX-License-Identifier: MIT

// What the built programs say when a run cannot do what the user meant, in
// the C locale, C.UTF-8, English and Japanese locales: options but no image,
// patterns that match nothing, disks in the wrong order, another system's
// disk, an edited file under the name another locale gives it, and a locale
// that is not installed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

bool Windows() { return GetToolSetup().windows; }
bool Wasi() { return GetToolSetup().wasi; }

// "データ" in code page 932.
const std::string kData = "\x83\x66\x81\x5B\x83\x5E";

// Disk A with a catalogue of two entries, HELLO.TXT on itself and データ on
// Disk B.
Bytes DiskA() {
  DiskBuilder a("A");
  AddCatalogueTrack(
      &a, CatalogueBytes({{"HELLO.TXT", 0, 2, 1, 1}, {kData, 1, 4, 1, 2}}));
  a.AddFileTrack(2, 0);
  return a.Build();
}

// Disk B as a formatter leaves it and files fill it: track 1 reads whole,
// like Disk A's, but holds file data.
Bytes DiskBLikeA() {
  DiskBuilder b("B");
  b.AddFileTrack(1, 7);
  b.AddFileTrack(4, 1);
  return b.Build();
}

// Disk B with no track 1 at all.
Bytes DiskBWithoutTrack1() {
  DiskBuilder b("B");
  b.AddFileTrack(4, 1);
  return b.Build();
}

// An MS-DOS disk: a boot sector of 512 bytes with a BIOS parameter block,
// and, as on a 2HD disk, eight sectors of 1024 bytes on track 1.
Bytes FatDisk(bool track1_whole) {
  DiskBuilder disk("FAT", 0x20);
  Bytes boot(512, 0);
  const uint8_t start[] = {0xEB, 0x3C, 0x90, 'M',  'S',  'D',  'O',  'S', '5',
                           '.',  '0',  0x00, 0x02, 0x01, 0x01, 0x00, 0x02};
  std::copy(std::begin(start), std::end(start), boot.begin());
  disk.AddSector(0, 0, 0, 1, 2, boot);
  for (int r = 1; r <= 8; ++r) {
    if (track1_whole) {
      disk.AddSector(1, 0, 1, r, 3, Bytes(1024, 0));
    } else {
      disk.AddSector(1, 0, 1, r, 2, Bytes(512, 0));
    }
  }
  return disk.Build();
}

// Japanese text as a program writes it into a pipe in a UTF-8 locale (on
// Windows, code page 932).
std::string Japanese(const std::string& utf8) {
  return Windows() ? Lines(Cp932(utf8)) : utf8;
}

// A Japanese locale that is installed: natively ja_JP.UTF-8, made with
// localedef into a private LOCPATH; on Windows the name alone decides. False
// where none can be had (WASI knows no such locale).
bool JapaneseLocale(RunOptions* options) {
  static TempDir locales;
  static int made = -1;
  if (Wasi()) return false;
  options->locale = "";
  options->environment.push_back("LANG=ja_JP.UTF-8");
  if (Windows()) return true;
  if (made < 0) {
    const RunResult run = RunCommand({"localedef", "-i", "ja_JP", "-f", "UTF-8",
                                      locales.File("ja_JP.UTF-8")},
                                     locales.path());
    made = run.status == 0 ? 1 : 0;
  }
  options->environment.push_back("LOCPATH=" + locales.path());
  return made == 1;
}

class DiagnosisTest : public ::testing::Test {
 protected:
  // Writes each image as root/NAME and runs program with args in work.
  RunResult Run(const std::string& program,
                const std::vector<std::pair<std::string, Bytes>>& images,
                const std::vector<std::string>& args,
                const RunOptions& options = {}) {
    for (const auto& [name, bytes] : images) {
      EXPECT_TRUE(WriteBytes(root_.File(name), bytes));
    }
    return RunTool(program, args, work_, options);
  }

  void SetUp() override { ASSERT_EQ(mkdir(work_.c_str(), 0755), 0); }

  TempDir root_;
  const std::string work_ = root_.File("work");
};

// --- Options but no image -----------------------------------------------

TEST_F(DiagnosisTest, OptionsWithoutAnImageSayNoImageWasGiven) {
  const struct {
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      {"d88extract", {"--only", "../x.d88"}},
      {"d88extract", {"-C", "x"}},
      {"d88info", {"--json"}},
      {"d88put", {"-n", "--only", "A*"}},
      {"d88new", {"--name=X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0]);
    RunResult run = RunTool(c.program, c.args, work_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        Lines(Cp932(c.program + ": イメージが指定されていません.\n詳しくは '" +
                    c.program + " --help' を実行してください.\n")));
    run = RunTool(c.program, c.args, work_, InEnglish());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Lines(c.program + ": no image given\nTry '" + c.program +
                             " --help' for more information.\n"));
  }
  // With no argument at all, the usage message as always.
  const RunResult run = RunTool("d88extract", {}, work_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Usage: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - Lines(" [d88file]\n").size()),
            Lines(" [d88file]\n"));
}

// --- Patterns that match nothing ------------------------------------------

TEST_F(DiagnosisTest, APatternThatMatchesNothingIsNamed) {
  const Bytes image = Concat({DiskA(), DiskBLikeA()});
  const std::vector<std::string> args = {"--only=*.txt", "--only=HELLO*",
                                         "--exclude=NONE", "../ab.d88"};
  // The entries that matched are still extracted.
  RunResult run = Run("d88extract", {{"ab.d88", image}}, args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, Lines("HELLO.TXT  DISK:00 TRK:02 SEC:01 SIZE:400\n"));
  EXPECT_EQ(
      run.err,
      Lines(Cp932(
          "d88extract: *.txt: このパターンに一致するエントリはありません.\n")));
  EXPECT_EQ(ReadBytes(work_ + "/HELLO.TXT"), FileContents(0, 2, 1, 1));
  run = Run("d88extract", {}, {"-t", "--only=*.txt", "../ab.d88"}, InEnglish());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            Lines("d88extract: *.txt: no entry matches this pattern\n"));
  // An --exclude that matches nothing is no fault, as in tar.
  run = Run("d88extract", {}, {"-t", "--exclude=*.txt", "../ab.d88"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(DiagnosisTest, APatternThatMatchesNothingRefusesThePut) {
  const Bytes image = Concat({DiskA(), DiskBLikeA()});
  ASSERT_TRUE(WriteBytes(work_ + "/HELLO.TXT", Bytes(100, 'x')));
  const RunResult run =
      Run("d88put", {{"ab.d88", image}}, {"--only=*.txt", "../ab.d88"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(
      run.err,
      Lines(Cp932("d88put: *.txt: このパターンに一致するエントリはありません.\n"
                  "d88put: 1 個の編集を受け付けませんでした. "
                  "何も書き込んでいません.\n")));
  EXPECT_EQ(ReadBytes(root_.File("ab.d88")), image);
}

// --- Disks in the wrong order ---------------------------------------------

TEST_F(DiagnosisTest, DisksInTheWrongOrderAreSaid) {
  const std::string files =
      "d88extract: the disks seem to be in the wrong order: track 1 of "
      "../b.d88 holds no catalogue, track 1 of ../a.d88 does; give ../a.d88 "
      "first\n";
  const std::string one_file =
      "d88extract: the disks seem to be in the wrong order: track 1 of Disk A "
      "in ../ba.d88 holds no catalogue, track 1 of its Disk B does; the disks "
      "within one file cannot be swapped\n";
  const std::string needs =
      "d88extract: the catalogue needs sectors R01 and R02 of track 01 (C00 "
      "H01) of Disk A with size code N3, 1024 bytes each\n";
  // Track 1 of Disk A reads whole, but holds Disk B's file data.
  const std::string file_data =
      "d88extract: sectors R01 and R02 of track 01 of Disk A seem to hold no "
      "catalogue: an entry in use names a disk, track, sector or size that no "
      "file has\n" +
      needs +
      "d88extract: track 01 of Disk A holds 5 record(s):  C00 H01 R01-05 N3 "
      "1024 bytes\n";
  const struct {
    std::string trace;
    std::vector<std::pair<std::string, Bytes>> images;
    std::vector<std::string> paths;
    std::string said;  // in English, before the listing's messages
  } cases[] = {
      {"two files, B formatted like A",
       {{"a.d88", DiskA()}, {"b.d88", DiskBLikeA()}},
       {"../b.d88", "../a.d88"},
       files + file_data},
      {"two files, B without track 1",
       {{"a.d88", DiskA()}, {"b.d88", DiskBWithoutTrack1()}},
       {"../b.d88", "../a.d88"},
       "d88extract: catalogue of Disk A: only 0 of 2048 bytes could be read "
       "(track absent)\n" +
           files + needs + "d88extract: track 01 of Disk A is absent\n"},
      {"one file",
       {{"ba.d88", Concat({DiskBLikeA(), DiskA()})}},
       {"../ba.d88"},
       one_file + file_data},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    std::vector<std::string> args = {"-q", "-t"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    RunResult run = Run("d88extract", c.images, args, InEnglish());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, Lines(c.said).size()), Lines(c.said));
    // The C locale's output stays as it was: no word of it.
    run = Run("d88extract", {}, args);
    EXPECT_EQ(run.err.find("the disks"), std::string::npos);
    EXPECT_EQ(run.err.find(Cp932("ディスクの順序")), std::string::npos);
    // d88info says it after its report, which says what track 1 holds.
    args[0] = "--json";
    args[1] = "--tracks";
    run = Run("d88info", {}, args, InEnglish());
    EXPECT_EQ(run.status, 0);
    std::string info = c.trace == "one file" ? one_file : files;
    info.replace(0, 10, "d88info");
    EXPECT_EQ(run.err, Lines(info));
  }
  // In the right order nothing is said, and neither when Disk A's catalogue
  // is empty (a fresh one), whatever another disk holds.
  for (const auto& images :
       {std::vector<std::pair<std::string, Bytes>>{{"a.d88", DiskA()},
                                                   {"b.d88", DiskBLikeA()}},
        {{"a.d88", FormattedDisk("A", 0, 4, true)}, {"b.d88", DiskA()}}}) {
    const RunResult run =
        Run("d88extract", images, {"-q", "-t", "../a.d88", "../b.d88"},
            InEnglish());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// d88info --json gives the verdict the programs act on, and why: the page
// keeps the order given unless the verdict is "wrong".
TEST_F(DiagnosisTest, TheJsonReportSaysWhetherTheOrderIsRight) {
  const std::string right =
      R"("disk_order":{"verdict":"right","reason":"track 1 of Disk A holds )";
  const struct {
    std::string trace;
    std::vector<std::pair<std::string, Bytes>> images;
    std::vector<std::string> paths;
    std::string order;
  } cases[] = {
      {"in order",
       {{"a.d88", DiskA()}, {"b.d88", DiskBLikeA()}},
       {"../a.d88", "../b.d88"},
       right + R"(a catalogue that can be right","catalogue_disk":0,)"
               R"("catalogue_file":0})"},
      {"a fresh catalogue first",
       {{"a.d88", FormattedDisk("A", 0, 4, true)}, {"b.d88", DiskA()}},
       {"../a.d88", "../b.d88"},
       right + R"(an empty catalogue","catalogue_disk":0,"catalogue_file":0})"},
      {"in the wrong order",
       {{"a.d88", DiskA()}, {"b.d88", DiskBLikeA()}},
       {"../b.d88", "../a.d88"},
       R"("disk_order":{"verdict":"wrong","reason":"track 1 of Disk A holds )"
       R"(no catalogue that can be right, track 1 of disk 1 does",)"
       R"("catalogue_disk":1,"catalogue_file":1})"},
      {"one file in the wrong order",
       {{"ba.d88", Concat({DiskBLikeA(), DiskA()})}},
       {"../ba.d88"},
       R"("disk_order":{"verdict":"wrong","reason":"track 1 of Disk A holds )"
       R"(no catalogue that can be right, track 1 of disk 1 does",)"
       R"("catalogue_disk":1,"catalogue_file":0})"},
      {"no catalogue anywhere",
       {{"b.d88", DiskBLikeA()}, {"c.d88", DiskBWithoutTrack1()}},
       {"../b.d88", "../c.d88"},
       R"("disk_order":{"verdict":"unknown","reason":"no disk's track 1 )"
       R"(holds a catalogue that can be right","catalogue_disk":null,)"
       R"("catalogue_file":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    const RunResult run = Run("d88info", c.images, args, InEnglish());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(c.order), std::string::npos) << run.out;
  }
}

// d88put refuses such an image before it plans anything: writing into what
// it took for a catalogue would damage file data.
TEST_F(DiagnosisTest, DisksInTheWrongOrderAreNotWritten) {
  const Bytes a = DiskA();
  const Bytes b = DiskBLikeA();
  ASSERT_TRUE(WriteBytes(work_ + "/HELLO.TXT", Bytes(100, 'x')));
  RunResult run =
      Run("d88put", {{"a.d88", a}, {"b.d88", b}}, {"../b.d88", "../a.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            Lines(Cp932("d88put: ../b.d88: Disk A のトラック 1 "
                        "はカタログではないようです. "
                        "書き込むとファイルのデータを壊すため、何も書き込んでい"
                        "ません.\n")));
  run = Run("d88put", {}, {"../b.d88", "../a.d88"}, InEnglish());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err.rfind(
          Lines("d88put: ../b.d88: track 1 of Disk A seems to hold no "
                "catalogue, and writing into it would damage file data; "
                "nothing written\n"
                "d88put: the disks seem to be in the wrong order: track 1 of "
                "../b.d88 holds no catalogue, track 1 of ../a.d88 does; give "
                "../a.d88 first\n"),
          0),
      0u)
      << run.err;
  EXPECT_EQ(ReadBytes(root_.File("a.d88")), a);
  EXPECT_EQ(ReadBytes(root_.File("b.d88")), b);
  // In the right order the put goes through.
  run = Run("d88put", {}, {"../a.d88", "../b.d88"}, InEnglish());
  EXPECT_EQ(run.status, 0) << run.err;
}

// --- Another system's disk ------------------------------------------------

TEST_F(DiagnosisTest, AnMsDosDiskIsNamed) {
  const std::string fat =
      "d88extract: Disk A of ../fat.d88 is an MS-DOS (FAT) disk: its first "
      "sector holds a BIOS parameter block\n";
  // Track 1 reads whole, as on a 2HD disk: only the disk is named.
  RunResult run =
      Run("d88extract", {{"fat.d88", Concat({FatDisk(true), DiskBLikeA()})}},
          {"-q", "-t", "../fat.d88"}, InEnglish());
  EXPECT_EQ(run.err, Lines(fat));
  run = Run("d88info", {}, {"../fat.d88"});
  EXPECT_NE(run.out.find(Lines("  Disk A is an MS-DOS (FAT) disk: its first "
                               "sector holds a BIOS parameter block\n")),
            std::string::npos)
      << run.out;
  run = Run("d88info", {}, {"--json", "../fat.d88"});
  EXPECT_NE(run.out.find(R"("ms_dos_disk":true})"), std::string::npos);
  // Sectors of 512 bytes: no catalogue can be read either.
  run =
      Run("d88extract", {{"fat2d.d88", Concat({FatDisk(false), DiskBLikeA()})}},
          {"-q", "-t", "../fat2d.d88"}, InEnglish());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      Lines("d88extract: catalogue of Disk A: only 0 of 2048 bytes could be "
            "read (first sector not found)\n"
            "d88extract: Disk A of ../fat2d.d88 is an MS-DOS (FAT) disk: its "
            "first sector holds a BIOS parameter block\n"
            "d88extract: the catalogue needs sectors R01 and R02 of track 01 "
            "(C00 H01) of Disk A with size code N3, 1024 bytes each\n"
            "d88extract: track 01 of Disk A holds 8 record(s):  C00 H01 R01-08 "
            "N2 512 bytes\n"));
  // The C locale's output stays as it was.
  run = Run("d88extract", {}, {"-q", "-t", "../fat2d.d88"});
  EXPECT_EQ(run.err, Lines(kUnreadableCatalogueMessage));
  // Nor is a disk without such a block named one.
  run = Run("d88info", {{"ab.d88", Concat({DiskA(), DiskBLikeA()})}},
            {"--json", "../ab.d88"});
  EXPECT_NE(run.out.find(R"("ms_dos_disk":false})"), std::string::npos);
}

TEST_F(DiagnosisTest, RealImagesOfAnotherSystemSayWhatTrack1Holds) {
  const std::string dir = D88_REAL_IMAGES_DIR;
  const Bytes a = ReadBytes(dir + "/disk-a-hubasic-2d.d88");
  const Bytes b = ReadBytes(dir + "/disk-b-cpm-2d.d88");
  if (a.empty() || b.empty()) GTEST_SKIP() << "no real images in " << dir;
  // What the catalogue needs and what track 1 holds, after the program's
  // name.
  const std::string track =
      ": the catalogue needs sectors R01 and R02 of track 01 (C00 H01) of "
      "Disk A with size code N3, 1024 bytes each\n";
  const std::string holds =
      ": track 01 of Disk A holds 16 record(s):  C00 H01 R01-10 N1 256 "
      "bytes\n";
  RunResult run = Run("d88extract", {{"a.d88", a}, {"b.d88", b}},
                      {"-q", "-t", "../a.d88", "../b.d88"}, InEnglish());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, Lines("d88extract: catalogue of Disk A: only 0 of 2048 "
                           "bytes could be read (first sector not found)\n"
                           "d88extract" +
                           track + "d88extract" + holds));
  run = Run("d88extract", {}, {"-q", "-t", "../a.d88", "../b.d88"});
  EXPECT_EQ(run.err, Lines(kUnreadableCatalogueMessage));
  run = Run("d88put", {}, {"../a.d88", "../b.d88"}, InEnglish());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            Lines("d88put: ../a.d88: cannot read the catalogue whole (Disk A, "
                  "track 1, sectors 1 and 2); nothing written\nd88put" +
                  track + "d88put" + holds));
}

// --- An edited file under another locale's name ---------------------------

// The sample's データ, edited in a folder extracted under one locale and put
// back under another.
class SpellingTest : public DiagnosisTest {
 protected:
  void SetUp() override {
    DiagnosisTest::SetUp();
    if (Windows() || Wasi()) {
      GTEST_SKIP() << "names are spelled alike in every locale";
    }
    image_ = Concat({DiskA(), DiskBLikeA()});
    ASSERT_TRUE(WriteBytes(root_.File("ab.d88"), image_));
  }

  RunResult Put(const std::string& locale, bool english = false,
                const std::vector<std::string>& more = {}) {
    RunOptions options;
    options.locale = locale;
    if (english) options = InEnglish(options);
    std::vector<std::string> args = more;
    args.push_back("../ab.d88");
    return RunTool("d88put", args, work_, options);
  }

  Bytes image_;
};

const std::string kDataUtf8 = "データ";

TEST_F(SpellingTest, AFileUnderTheOtherNameIsNotLeftOut) {
  // Extracted in a UTF-8 locale, put back in the C locale.
  ASSERT_TRUE(WriteBytes(work_ + "/" + kDataUtf8, Bytes(2000, 'u')));
  RunResult run = Put("C");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            Cp932("d88put: ") + kDataUtf8 + Cp932(": エントリ ") + kData +
                Cp932(" と内容が違いますが、このロケールではなく UTF-8 "
                      "のロケール (LC_ALL=C.UTF-8 など) でのファイル名です. "
                      "UTF-8 のロケール (LC_ALL=C.UTF-8 など) "
                      "で実行してください\n"
                      "d88put: 1 個の編集を受け付けませんでした. "
                      "何も書き込んでいません.\n"));
  run = Put("C", true, {"-n"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, kData + "     DISK:01 TRK:04 SEC:01 SIZE:800 refused\n");
  EXPECT_EQ(run.err,
            "d88put: " + kDataUtf8 + ": differs from entry " + kData +
                ", but is its file only in a UTF-8 locale (such as "
                "LC_ALL=C.UTF-8), not in this locale; run in a UTF-8 locale "
                "(such as LC_ALL=C.UTF-8) to put it\n"
                "d88put: 1 edit(s) refused; nothing written\n");
  EXPECT_EQ(ReadBytes(root_.File("ab.d88")), image_);
  // In the locale that names it, it goes in.
  run = Put("C.UTF-8", true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            kDataUtf8 + "     DISK:01 TRK:04 SEC:01 SIZE:800 in place\n");
}

TEST_F(SpellingTest, AFileUnderItsShiftJisBytesIsNotLeftOut) {
  // Extracted in the C locale, put back in C.UTF-8.
  ASSERT_TRUE(WriteBytes(work_ + "/" + kData, Bytes(100, 's')));
  const RunResult run = Put("C.UTF-8", true);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "d88put: " + kData + ": differs from entry " + kDataUtf8 +
                ", but is its file only in the C locale (LC_ALL=C), not in "
                "this locale; run in the C locale (LC_ALL=C) to put it\n"
                "d88put: 1 edit(s) refused; nothing written\n");
  EXPECT_EQ(ReadBytes(root_.File("ab.d88")), image_);
}

TEST_F(SpellingTest, ThisLocalesNameWinsAndTheOtherIsSaid) {
  // Unchanged under the other name: nothing to write, and no more to say.
  ASSERT_TRUE(WriteBytes(work_ + "/" + kDataUtf8, FileContents(1, 4, 1, 2)));
  RunResult run = Put("C", true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.rfind("d88put: nothing to write: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  // Both names, their bytes differing: this locale's is put.
  ASSERT_TRUE(WriteBytes(work_ + "/" + kData, Bytes(100, 'c')));
  run = Put("C", true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "d88put: warning: " + kDataUtf8 + ", entry " + kData +
                         "'s file in a UTF-8 locale (such as LC_ALL=C.UTF-8), "
                         "differs from " +
                         kData + ", its file in this locale; " + kData +
                         " is put\n");
  EXPECT_EQ(run.out, kData + "     DISK:01 TRK:04 SEC:01 SIZE:400 in place\n");
}

// --- Locales ----------------------------------------------------------------

TEST_F(DiagnosisTest, ALocaleThatIsNotInstalledMeansEnglish) {
  if (Windows()) GTEST_SKIP() << "Windows loads no locale";
  if (Wasi()) GTEST_SKIP() << "WASI's C library takes any UTF-8 locale's name";
  RunOptions options;
  options.locale = "";
  options.environment = {"LANG=ja_ZZ.UTF-8"};
  const std::string warning =
      "d88extract: warning: locale 'ja_ZZ.UTF-8' cannot be loaded; names and "
      "text stay Shift_JIS bytes\n";
  RunResult run = Run("d88extract", {{"ab.d88", Concat({DiskA(), DiskA()})}},
                      {"-q", "-t", "--only=X", "../ab.d88"}, options);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            warning + "d88extract: X: no entry matches this pattern\n");
  run = Run("d88extract", {}, {"--help"}, options);
  EXPECT_EQ(run.out.rfind("Usage: d88extract [OPTION]... IMAGE...\n", 0), 0u);
}

TEST_F(DiagnosisTest, JapaneseLocalesSpeakJapaneseAllTheWay) {
  RunOptions options;
  if (!JapaneseLocale(&options)) {
    GTEST_SKIP() << "no Japanese locale can be made here";
  }
  const struct {
    std::string program;
    std::string first_line;
  } helps[] = {
      {"d88extract", "使い方: d88extract [オプション]... イメージ...\n"},
      {"d88info", "使い方: d88info [--tracks] [--json] イメージ...\n"},
      {"d88put", "使い方: d88put [オプション]... イメージ...\n"},
      {"d88new", "使い方: d88new [オプション]... イメージ [イメージ_B]\n"},
  };
  for (const auto& help : helps) {
    SCOPED_TRACE(help.program);
    const RunResult run = RunTool(help.program, {"--help"}, work_, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(Japanese(help.first_line), 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos);
    // The C locale keeps English help.
    EXPECT_EQ(RunTool(help.program, {"--help"}, work_).out.rfind("Usage: ", 0),
              0u);
  }
  // The usage message shows the options line.
  RunResult run = RunTool("d88extract", {"-x"}, work_, options);
  EXPECT_EQ(run.err,
            Japanese("d88extract: -x は不明なオプションです.\n"
                     "Usage: d88extract [OPTION]... IMAGE...\n"
                     "詳しくは 'd88extract --help' を実行してください.\n"));
  // A file that is no image, and disks in the wrong order.
  Bytes gzip(100, 0);
  gzip[0] = 0x1F;
  gzip[1] = 0x8B;
  run = Run("d88extract", {{"x.gz", gzip}}, {"-t", "../x.gz"}, options);
  EXPECT_EQ(run.err,
            Japanese("d88extract: 警告: ../x.gz: gzip のデータで、D88 "
                     "イメージではありません (先に展開してください)\n"
                     "Disk AとDisk Bが連結したイメージを使用してください.\n"));
  run = Run("d88extract", {{"a.d88", DiskA()}, {"b.d88", DiskBLikeA()}},
            {"-q", "-t", "../b.d88", "../a.d88"}, options);
  EXPECT_EQ(run.err.rfind(
                Japanese("d88extract: ディスクの順序が逆のようです: ../b.d88 "
                         "のトラック 1 にはカタログがなく、../a.d88 のトラック "
                         "1 にあります. ../a.d88 を先に指定してください.\n"),
                0),
            0u)
      << run.err;
}

// d88info's text report in a Japanese locale: its words Japanese, its
// figures as in English; a verdict's reason too.
TEST_F(DiagnosisTest, TheReportSpeaksJapaneseWithTheFiguresOfEnglish) {
  RunOptions options;
  if (!JapaneseLocale(&options)) {
    GTEST_SKIP() << "no Japanese locale can be made here";
  }
  // データ's run is on a track Disk B lacks.
  const std::vector<std::pair<std::string, Bytes>> images = {
      {"a.d88", DiskA()},
      {"b.d88", DiskBuilder("B").AddFileTrack(5, 1).Build()}};
  const std::vector<std::string> args = {"../a.d88", "../b.d88"};
  const RunResult japanese = Run("d88info", images, args, options);
  const RunResult english = Run("d88info", {}, args, InEnglish());
  EXPECT_EQ(japanese.status, english.status);
  for (const char* words :
       {"Disk A のカタログ (disk、trk、sec と size は 16 進",
        "番号   名前       disk  trk  sec  size   判定\n", "  400    正常\n",
        "読めない (トラックがありません)\n",
        "118 エントリのうち 2 個が使用中、116 個が未使用\n"}) {
    EXPECT_NE(japanese.out.find(Japanese(words)), std::string::npos)
        << words << "\n"
        << japanese.out;
  }
  // The rows of every table, up to their words, as in English; names apart,
  // which each locale spells its own way.
  const auto rows = [](const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(text)) {
      const std::string row = line.substr(0, 38);
      if (row.size() > 5 && row[0] == ' ' &&
          row.find_first_of("0123456789") < 5 &&
          std::all_of(row.begin(), row.end(),
                      [](char c) { return (c & 0x80) == 0; })) {
        found.push_back(row);
      }
    }
    return found;
  };
  EXPECT_FALSE(rows(english.out).empty());
  EXPECT_EQ(rows(japanese.out), rows(english.out));
}

}  // namespace
}  // namespace d88test
