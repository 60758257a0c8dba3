// SPDX-License-Identifier: MIT

// Runs the built d88put on images made in code, after d88extract has
// written their files into a folder and the test has edited some: exit
// status, the exact lines on stdout and stderr, the image's bytes, and what
// d88extract reads from the image afterwards.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/plain_image.h"
#include "tests/test_support.h"

namespace d88test {
namespace {

constexpr uint8_t kFill = 0xE5;  // a formatter's fill: free sectors

Bytes Filled(size_t size, uint8_t value) { return Bytes(size, value); }

// Bytes that differ from every sector pattern.
Bytes Edited(size_t size, int seed) {
  // Each byte is i * 7 + seed * 13 + 1, kept to its low eight bits. Seed 1 starts 14, 21, 28 and
  // seed 2 starts 27, 34, so files of one size but different seeds never compare equal.
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed) * 13 + 1);
  }
  return bytes;
}

// Adds sectors 1 to 5 of track, each 1024 bytes of fill.
void AddFreeTrack(DiskBuilder* disk, int track) {
  // Cylinder and head are taken as track / 2 and track % 2, as in every AddSector call here. An N
  // of 3 goes with the 1024-byte data each record carries.
  for (int r = 1; r <= 5; ++r) {
    disk->AddSector(track, track / 2, track % 2, r, 3, Filled(1024, kFill));
  }
}

// The entries are numbered #0 to #4 in this order, and later cases name them that way: #2 is GROW
// and #4 is BFILE. The outputs show the last field as a count of sectors: SAME's 2 gives SIZE:800
// and GROW's 1 gives 400.
const std::vector<Entry> kEntries = {
    {"SAME", 0, 2, 1, 2}, {"SHRINK", 0, 2, 3, 3}, {"GROW", 0, 3, 1, 1},
    {"HOLE", 0, 5, 1, 3}, {"BFILE", 1, 0, 1, 2},
};

// Disk A: the catalogue on track 1 (sectors 3 to 5 zero, so free), SAME and
// SHRINK filling track 2, GROW on sector 1 of track 3 with four free
// sectors after it, HOLE on track 5 whose sector 2 is missing. Disk B:
// BFILE on track 0 and free tracks 1 to 9: 45 free sectors.
struct Disks {
  DiskBuilder a{"A"};
  DiskBuilder b{"B"};
  // Every test starts from this layout unless it passes its own entries. The extra entries it
  // passes then land in the catalogue and share sectors laid out here.
  explicit Disks(const std::vector<Entry>& entries = kEntries) {
    AddCatalogueTrack(&a, CatalogueBytes(entries));
    a.AddFileTrack(2, 0);
    a.AddSector(3, 1, 1, 1, 3, SectorPattern(0, 3, 1));
    // These four fill sectors are the free run that GROW extends into. They are also the first
    // place a file moved on Disk A lands.
    for (int r = 2; r <= 5; ++r)
      a.AddSector(3, 1, 1, r, 3, Filled(1024, kFill));
    // Sector 2 is left out, so HOLE's three-sector run from sector 1 cannot be read or rewritten
    // in place.
    for (int r : {1, 3, 4, 5})
      a.AddSector(5, 2, 1, r, 3, SectorPattern(0, 5, r));
    b.AddFileTrack(0, 1);
    // Nine tracks of five sectors make 45 free sectors in one run of 46080 bytes. That is the
    // longest free run the no-room message cites.
    for (int t = 1; t <= 9; ++t) AddFreeTrack(&b, t);
  }
  // Both disks go into one file, Disk A first. Tests that want one file per disk build a and b
  // separately.
  Bytes Image() const { return Concat({a.Build(), b.Build()}); }
};

// What the folder holds, by name.
using Folder = std::map<std::string, Bytes>;

// Maps each name ListDir gives to its bytes. Two folders read this way compare equal only when
// they hold the same names with the same contents.
Folder ReadFolder(const std::string& path) {
  Folder folder;
  for (const std::string& name : ListDir(path)) {
    folder[name] = ReadBytes(path + "/" + name);
  }
  return folder;
}

Bytes Padded(Bytes bytes) {
  // Rounds up to whole 1024-byte sectors with zero bytes, which is how a put file reads back. 1500
  // becomes 2048, 3000 becomes 3072, 2048 stays, and an empty input stays empty.
  bytes.resize((bytes.size() + 1023) / 1024 * 1024, 0);
  return bytes;
}

int64_t ModificationTime(const std::string& path) {
  struct stat info;
  // A failed stat gives -1. Otherwise seconds and nanoseconds are folded into one count, so a
  // rewrite within the same second still changes the value.
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 +
         info.st_mtim.tv_nsec;
}

// Holds one scratch root with the image files, the work folder that d88extract fills, and each
// image's bytes before any put. Start must run first and only once, since it creates work. Put,
// Edit, ExtractAgain and the checks all read what it stored.
class PutRun {
 public:
  // Writes the image files into root, extracts them into root/work and
  // keeps what was extracted.
  void Start(const std::vector<Bytes>& images, const RunOptions& options = {}) {
    images_.clear();
    for (size_t i = 0; i < images.size(); ++i) {
      // One image is named image.d88. Several are named A.d88, B.d88 and so on, the names the
      // expected messages use.
      const std::string name =
          images.size() == 1
              ? "image.d88"
              : std::string(1, static_cast<char>('A' + i)) + ".d88";
      // An ASSERT in a void method leaves only Start early. The caller carries on, but the failure
      // is still recorded.
      ASSERT_TRUE(WriteBytes(dir_.File(name), images[i]));
      images_.push_back(name);
    }
    // mkdir fails when work already exists, so a second Start on the same object stops here.
    ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    std::vector<std::string> args = {"-C", "work"};
    args.insert(args.end(), images_.begin(), images_.end());
    // Extracting with -C work puts the files exactly where Put later tells d88put to look.
    RunTool("d88extract", args, dir_.path(), options);
    // extracted_ is the baseline that every later expectation edits.
    extracted_ = ReadFolder(work_);
    for (const std::string& name : images_) {
      // These bytes are taken after the extraction, as the reference for ExpectImagesUnchanged and
      // for copies made with -o.
      before_[name] = ReadBytes(dir_.File(name));
    }
  }

  RunResult Put(std::vector<std::string> args = {},
                const RunOptions& options = {}) {
    // The caller passes only options. -C work goes first and every image last, and InEnglish makes
    // the messages match the English strings here.
    args.insert(args.begin(), {"-C", "work"});
    args.insert(args.end(), images_.begin(), images_.end());
    return RunTool("d88put", args, dir_.path(), InEnglish(options));
  }

  void Edit(const std::string& name, const Bytes& bytes) {
    // The file goes into work, where d88put looks for each entry's file. A name with a folder part
    // needs that folder made first.
    ASSERT_TRUE(WriteBytes(work_ + "/" + name, bytes));
  }

  // What d88extract reads from the images now, into a fresh folder.
  Folder ExtractAgain(const RunOptions& options = {}) {
    // Each call gets a new folder (again-1, again-2 and so on), so an extraction never sees files
    // left by an earlier one.
    const std::string again = dir_.File("again-" + std::to_string(++runs_));
    mkdir(again.c_str(), 0755);
    // Here -C takes the folder's full path, unlike the relative work used by Start.
    std::vector<std::string> args = {"-C", again};
    args.insert(args.end(), images_.begin(), images_.end());
    RunTool("d88extract", args, dir_.path(), options);
    Folder folder = ReadFolder(again);
    return folder;
  }

  // Every file of the folder comes back padded; the rest as first extracted.
  void ExpectRoundTrip(const RunOptions& options = {}) {
    // Files the put left alone still match extracted_. Empty files keep their first extraction, as
    // an empty file is refused rather than written. Every non-empty file in work is added to the
    // expectation, so a file there that no entry takes makes the comparison fail.
    Folder expected = extracted_;
    for (const auto& [name, bytes] : ReadFolder(work_)) {
      if (!bytes.empty()) expected[name] = Padded(bytes);
    }
    EXPECT_EQ(ExtractAgain(options), expected);
  }

  void ExpectImagesUnchanged() {
    for (const std::string& name : images_) {
      // The image name is streamed with the failure, so a mismatch says which image file changed.
      EXPECT_EQ(ReadBytes(dir_.File(name)), before_[name]) << name;
    }
  }

  // Moves image.d88 to folder/t.d88, leaving a symbolic link to it.
  void MoveImageBehindALink(const std::string& folder) {
    // The link's target is relative to the root, so folder must be the root's own "real" folder,
    // as both callers pass.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(
        rename(dir_.File("image.d88").c_str(), (folder + "/t.d88").c_str()), 0);
    ASSERT_EQ(symlink("real/t.d88", dir_.File("image.d88").c_str()), 0);
  }

  // True when root holds only the images, work and earlier extractions.
  bool NoTemporaryFile() const {
    for (const std::string& name : ListDir(dir_.path())) {
      // Only the root is searched, for any name containing .tmp.
      if (name.find(".tmp") != std::string::npos) return false;
    }
    return true;
  }

  TempDir dir_;
  // Declared after dir_, because members are built in declaration order and work_ reads dir_.
  const std::string work_ = dir_.File("work");
  std::vector<std::string> images_;
  Folder extracted_;
  // Keyed by image file name and filled by Start.
  std::map<std::string, Bytes> before_;
  // Counts ExtractAgain calls so that each call names a new folder.
  int runs_ = 0;
};

// Gives each TEST_F the PutRun members directly. Tests that need a fresh image per row make their
// own PutRun instead.
class PutTest : public ::testing::Test, public PutRun {};

// --- What goes where
// ----------------------------------------------------------

struct PutCase {
  const char* what;
  // Changes files in work before the run; the row for a missing file changes nothing.
  std::function<void(PutRun*)> edit;
  std::vector<std::string> args;
  // The expected exit status: 0 when the run wrote or only showed, and 2 when an edit was refused.
  int status;
  std::string out;
  std::string err;
};

// Each row builds a fresh image in its own PutRun, applies its edit to the work folder and runs
// d88put once. Refused and dry runs must leave the image's bytes and modification time alone. Runs
// that write must extract back to what the folder holds.
TEST_F(PutTest, EachKindOfPut) {
  // Sizes count in 1024-byte sectors and SIZE is in hex: 2048 bytes is 800 (two sectors), 3000
  // rounds up to three (c00) and 9000 to nine (2400). GROW at 3000 extends over the free sectors 2
  // and 3 of track 3. SAME at 2500 cannot, because SHRINK holds sector 3 of track 2, so it takes
  // the free run from track 3 sector 2. GROW at 9000 fits nowhere on Disk A and lands on Disk B's
  // free track 1.
  const PutCase cases[] = {
      {"same size",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 1)); },
       {},
       0,
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n",
       ""},
      {"smaller",
       [](PutRun* t) { t->Edit("SHRINK", Edited(1500, 2)); },
       {},
       0,
       "SHRINK     DISK:00 TRK:02 SEC:03 SIZE:800 in place\n",
       ""},
      {"larger, in place",
       [](PutRun* t) { t->Edit("GROW", Edited(3000, 3)); },
       {},
       0,
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n",
       ""},
      {"larger, moved on its disk",
       [](PutRun* t) { t->Edit("SAME", Edited(2500, 4)); },
       {},
       0,
       "SAME       DISK:00 TRK:03 SEC:02 SIZE:c00 moved from DISK:00 TRK:02 "
       "SEC:01\n",
       ""},
      {"larger, moved to the other disk",
       [](PutRun* t) { t->Edit("GROW", Edited(9000, 5)); },
       {},
       0,
       "GROW       DISK:01 TRK:01 SEC:01 SIZE:2400 moved from DISK:00 TRK:03 "
       "SEC:01\n",
       ""},
      {"own run has a missing sector",
       [](PutRun* t) { t->Edit("HOLE", Edited(3072, 6)); },
       {},
       0,
       "HOLE       DISK:00 TRK:03 SEC:02 SIZE:c00 moved from DISK:00 TRK:05 "
       "SEC:01\n",
       ""},
      {"several, in catalogue order",
       [](PutRun* t) {
         // The edits are made in reverse order, yet the report follows catalogue order: SAME (#0)
         // before BFILE (#4). BFILE's 100 bytes fit its first sector and stay in place as SIZE
         // 400.
         t->Edit("BFILE", Edited(100, 7));
         t->Edit("SAME", Edited(3000, 8));
       },
       {},
       0,
       "SAME       DISK:00 TRK:03 SEC:02 SIZE:c00 moved from DISK:00 TRK:02 "
       "SEC:01\n"
       "BFILE      DISK:01 TRK:00 SEC:01 SIZE:400 in place\n",
       ""},
      {"--add",
       [](PutRun* t) { t->Edit("NEW.TXT", Edited(3000, 9)); },
       {"--add", "NEW.TXT"},
       0,
       "NEW.TXT    DISK:00 TRK:03 SEC:02 SIZE:c00 added\n",
       ""},
      {"no room",
       [](PutRun* t) { t->Edit("GROW", Edited(261120, 10)); },
       {},
       2,
       "",
       "d88put: GROW: no room for 261120 bytes; the longest free run is 46080 "
       "bytes\nd88put: 1 edit(s) refused; nothing written\n"},
      {"an empty file",
       [](PutRun* t) { t->Edit("SAME", Bytes()); },
       {},
       2,
       "",
       "d88put: SAME: empty; an entry is never emptied\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"too large by a byte",
       [](PutRun* t) { t->Edit("SAME", Edited(261121, 11)); },
       {},
       2,
       "",
       "d88put: SAME: 261121 bytes, more than the 261120 an entry holds\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"far too large",
       [](PutRun* t) { t->Edit("GROW", Edited(1000000, 11)); },
       {},
       2,
       "",
       "d88put: GROW: 1000000 bytes, more than the 261120 an entry holds\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"one refused, none written",
       [](PutRun* t) {
         // SAME alone would be accepted, but one refusal stops the whole run. Nothing is written
         // and only SHRINK's message appears.
         t->Edit("SAME", Edited(2048, 12));
         t->Edit("SHRINK", Bytes());
       },
       {},
       2,
       "",
       "d88put: SHRINK: empty; an entry is never emptied\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"dry run",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 13)); },
       {"-n"},
       0,
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n",
       ""},
      {"--add of a name an entry has",
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 14)); },
       {"--add=SAME"},
       2,
       "",
       "d88put: SAME: cannot add: an entry already has this file\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"--add of a name with a space",
       [](PutRun* t) { t->Edit("A B", Edited(10, 15)); },
       {"--add", "A B"},
       2,
       "",
       "d88put: A B: cannot add: the name holds a space\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
      {"--add of a long name",
       [](PutRun* t) { t->Edit("TENLETTERS", Edited(10, 16)); },
       {"--add", "TENLETTERS"},
       2,
       "",
       "d88put: TENLETTERS: cannot add: the name is longer than 9 bytes in "
       "Shift_JIS\nd88put: 1 edit(s) refused; nothing written\n"},
      {"--add of a missing file",
       [](PutRun*) {},
       {"--add", "NONE"},
       2,
       "",
       "d88put: NONE: cannot read: No such file or directory\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.what);
    PutRun t;
    t.Start({Disks().Image()});
    c.edit(&t);
    // Only a leading -n marks a dry run, and the one dry row puts it first.
    const bool dry = !c.args.empty() && c.args[0] == "-n";
    // Taken before the run, to show that a refused or dry run does not even rewrite the file with
    // the same bytes.
    const int64_t modified = ModificationTime(t.dir_.File("image.d88"));
    const RunResult run = t.Put(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, Lines(c.out));
    std::string err = c.err;
    const size_t reason = err.find("No such file or directory");
    // 25 is the length of the phrase replaced; Windows words the missing-file error in its own
    // way.
    if (GetToolSetup().windows && reason != std::string::npos) {
      err.replace(reason, 25, "File not found");  // the system's words
    }
    EXPECT_EQ(run.err, Lines(err));
    // Checked for writing and refused runs alike.
    EXPECT_TRUE(t.NoTemporaryFile());
    if (c.status != 0 || dry) {
      t.ExpectImagesUnchanged();
      EXPECT_EQ(ModificationTime(t.dir_.File("image.d88")), modified);
    } else {
      // A run that wrote must give back every edited file, padded, and every other file as before.
      t.ExpectRoundTrip();
    }
  }
}

// SAME, SHRINK and GROW are edited in every row. The patterns choose which of those edits go back,
// and the others must read as they did before the run.
TEST_F(PutTest, OnlyAndExcludeChooseTheEntries) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> put;  // the entries whose files go back
    std::string out;
    std::string err = "";  // in English
  } cases[] = {
      {{"--only", "S*"},
       {"SAME", "SHRINK"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"
       "SHRINK     DISK:00 TRK:02 SEC:03 SIZE:800 in place\n"},
      {{"--only=SAME", "--only=G?OW"},
       {"SAME", "GROW"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n"},
      {{"--exclude", "S*"},
       {"GROW"},
       "GROW       DISK:00 TRK:03 SEC:01 SIZE:c00 extended\n"},
      {{"--only", "S*", "--exclude", "SHRINK"},
       {"SAME"},
       "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"},
      // A pattern that matches nothing: the edit meant is not there.
      {{"--only", "NONE", "--only", "S*"},
       {},
       "",
       "d88put: NONE: no entry matches this pattern\n"
       "d88put: 1 edit(s) refused; nothing written\n"},
  };
  for (const auto& c : cases) {
    // args[1] is the first pattern, which is enough to tell the rows apart in a failure.
    SCOPED_TRACE(c.args[1]);
    PutRun t;
    t.Start({Disks().Image()});
    const Folder edits = {{"SAME", Edited(2048, 1)},
                          {"SHRINK", Edited(1500, 2)},
                          {"GROW", Edited(3000, 3)}};
    for (const auto& [name, bytes] : edits) t.Edit(name, bytes);
    const RunResult run = t.Put(c.args, InEnglish());
    // An expected message means a refusal (status 2); its absence means the run wrote (status 0).
    EXPECT_EQ(run.status, c.err.empty() ? 0 : 2) << run.err;
    EXPECT_EQ(run.out, Lines(c.out));
    EXPECT_EQ(run.err, Lines(c.err));
    // The entries left out read as before, their edited files untouched.
    Folder expected = t.extracted_;
    // Only the chosen entries change, each padded to whole sectors.
    for (const std::string& name : c.put)
      expected[name] = Padded(edits.at(name));
    EXPECT_EQ(t.ExtractAgain(), expected);
    // A row that puts nothing must also leave the image file's bytes as they were.
    if (c.put.empty()) t.ExpectImagesUnchanged();
  }
}

// No InEnglish here, so d88put speaks in the C locale. Its messages are code page 932 bytes, and
// Cp932 turns each UTF-8 literal into those bytes for comparison.
TEST_F(PutTest, MessagesInTheCLocaleAreJapanese) {
  Start({Disks().Image()});
  // The empty SAME makes the first row refuse. All rows share this folder and image.
  Edit("SAME", Bytes());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;  // UTF-8
  } cases[] = {
      {{"-C", "work", "image.d88"},
       2,
       "d88put: SAME: 空のファイルです. エントリを空にはしません.\n"
       "d88put: 1 個の編集を受け付けませんでした. "
       "何も書き込んでいません.\n"},
      {{},
       1,
       "Usage: d88put [OPTION]... IMAGE...\n"
       "詳しくは 'd88put --help' を実行してください.\n"},
      {{"-C", "work"},
       1,
       "d88put: イメージが指定されていません.\n"
       "詳しくは 'd88put --help' を実行してください.\n"},
      {{"--help=1", "image.d88"},
       1,
       "d88put: オプション --help=1 は値をとりません.\n"
       "Usage: d88put [OPTION]... IMAGE...\n"
       "詳しくは 'd88put --help' を実行してください.\n"},
      {{"-C", "work", "--exclude=SAME", "image.d88"},
       0,
       "d88put: 書き込むものはありません: work にはエントリと異なるファイルが"
       "ありません.\n"},
  };
  for (const auto& c : cases) {
    // RunTool is called directly, so each row gives its whole argument list, including rows with
    // no image or no -C.
    const RunResult run = RunTool("d88put", c.args, dir_.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, Lines(Cp932(c.err)));
  }
  // No row writes, including the last, which exits 0 with nothing to write.
  ExpectImagesUnchanged();
}

// --- The JSON report
// -------------------------------------------------------------------------

// What d88put's --json report says, as the text output says it: the lines
// on standard output ("out: "), the messages of the refused edits and of
// the run's refusal with what follows it ("err: "), then the exit status,
// whether anything was written and the reason codes.
constexpr char kReportAsText[] = R"py(
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
for e in doc["edits"]:
    if doc["status"] != 0 and not doc["dry_run"]:
        break
    if e["outcome"] == "refused" and not doc["dry_run"]:
        continue
    if e["name"] is None:
        line = e["given"] + ("  (new entry)" if e["kind"] == "add" else "  (no entry)")
    else:
        line = "%-9s  DISK:%02x TRK:%02x SEC:%02x SIZE:%02x" % (
            e["name"], e["disk"], e["track"], e["sector"], e["size"])
    line += " " + e["outcome"]
    if e["from"] is not None:
        line += " from DISK:%02x TRK:%02x SEC:%02x" % (
            e["from"]["disk"], e["from"]["track"], e["from"]["sector"])
    if e["old_name"] is not None:
        line += " from " + e["old_name"]
    print("out: " + line)
refusal = doc["refusal"]
said = [e["message"] for e in doc["edits"] if e["message"] is not None]
if refusal is not None:
    said += [refusal["message"]] + refusal["notes"]
for message in said:
    print("err: d88put: " + message)
print(doc["status"], doc["written"],
      [(e["kind"], e["index"], e["reason"], e["why"]) for e in doc["edits"]
       if e["outcome"] == "refused"],
      refusal and (refusal["reason"], refusal["why"]))
)py";

// The same runs with and without --json, each on a fresh copy: the same
// status, messages and images, and a report that says what the text
// output does.
TEST_F(PutTest, TheJsonReportSaysWhatTheTextOutputDoes) {
  // The report is checked by the Python script above, so without python3 the test cannot run.
  if (!HavePython()) GTEST_SKIP() << "python3 is needed to parse the JSON";
  // An empty SHRINK refuses its put. A file named with a space gives the rows something to try to
  // add.
  const auto refusals = [](PutRun* t) {
    t->Edit("SHRINK", Bytes());
    t->Edit("A B", Edited(10, 3));
  };
  // The byte at 0x1A is set to 0x10, which the expected refusal below reads as Disk B's write
  // protection, as in WriteProtectedDisk.
  const Bytes protected_b = [] {
    Bytes b = Disks().b.Build();
    b[0x1A] = 0x10;
    return b;
  }();
  const struct {
    const char* what;
    std::vector<Bytes> images;
    std::function<void(PutRun*)> edit;
    std::vector<std::string> args;
    bool japanese;        // in the C locale, whose messages are Japanese
    std::string summary;  // the report's last line
  } cases[] = {
      {"puts",
       {Disks().Image()},
       [](PutRun* t) {
         t->Edit("BFILE", Edited(100, 1));
         t->Edit("SAME", Edited(3000, 2));
         t->Edit("GROW", Edited(2000, 5));
       },
       {},
       false,
       "0 True [] None"},
      {"an add, a delete and a rename",
       {Disks().Image()},
       [](PutRun* t) { t->Edit("NEW.TXT", Edited(3000, 3)); },
       {"--add=NEW.TXT", "--delete=HOLE", "--rename=SHRINK/SMALL"},
       false,
       "0 True [] None"},
      {"refused edits, shown by a dry run",
       {Disks().Image()},
       refusals,
       {"-n", "--rename=#0/A B", "--add=A B", "--add=NONE", "--delete=NOPE",
        "--rename=#1/"},
       false,
       "2 False [('rename', 0, 'name_space', 'the name holds a space'), "
       "('put', 1, 'empty', 'empty; an entry is never emptied'), "
       "('rename', 1, 'name_empty', 'the name is empty'), "
       "('delete', None, 'entry_not_found', 'no entry in use has this "
       "name'), ('add', None, 'name_space', 'the name holds a space'), "
       "('add', None, 'cannot_read', 'cannot read: No such file or "
       "directory')] None"},
      {"refused edits",
       {Disks().Image()},
       refusals,
       {"--rename=#0/A B", "--delete=NOPE"},
       false,
       "2 False [('rename', 0, 'name_space', 'the name holds a space'), "
       "('put', 1, 'empty', 'empty; an entry is never emptied'), "
       "('delete', None, 'entry_not_found', 'no entry in use has this "
       "name')] None"},
      {"refused edits, in Japanese",
       {Disks().Image()},
       refusals,
       {"--rename=#0/A B"},
       true,
       "2 False [('rename', 0, 'name_space', '名前に空白があります'), "
       "('put', 1, 'empty', '空のファイルです. エントリを空にはしません.')] "
       "None"},
      {"a pattern that matches nothing",
       {Disks().Image()},
       [](PutRun*) {},
       {"--only=NONE"},
       false,
       "2 False [] ('pattern_unmatched', 'no entry matches this pattern')"},
      {"a refusal of the whole run",
       {Disks().a.Build(), protected_b},
       [](PutRun* t) { t->Edit("SAME", Edited(2048, 4)); },
       {},
       false,
       "1 False [] ('write_protected', 'disk B is marked write-protected; "
       "nothing written (--ignore-write-protect writes it anyway)')"},
      {"a refusal of the whole run, in Japanese",
       {Disks().Image()},
       [](PutRun*) {},
       {"-o", "-"},
       true,
       "1 False [] ('output_standard', "
       "'-o -: イメージは標準出力には書き出せません')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    if (!c.japanese) options = InEnglish();
    // Index 0 holds the text run and index 1 the --json run. Each runs on its own fresh PutRun, so
    // the second never sees what the first wrote.
    RunResult runs[2];
    std::map<std::string, Bytes> images[2];
    for (int json = 0; json < 2; ++json) {
      PutRun t;
      t.Start(c.images);
      c.edit(&t);
      std::vector<std::string> args = {"-C", "work"};
      // --json goes before the row's own options.
      if (json == 1) args.push_back("--json");
      args.insert(args.end(), c.args.begin(), c.args.end());
      args.insert(args.end(), t.images_.begin(), t.images_.end());
      runs[json] = RunTool("d88put", args, t.dir_.path(), options);
      for (const std::string& name : t.images_) {
        images[json][name] = ReadBytes(t.dir_.File(name));
      }
      // The text run is only recorded; the report is checked once both runs exist.
      if (json == 0) continue;
      // The report is saved to a file for the script, which reads it as UTF-8.
      ASSERT_TRUE(WriteBytes(t.dir_.File("report.json"),
                             Bytes(runs[1].out.begin(), runs[1].out.end())));
      std::string expected;
      // Each stdout line of the text run is marked the way the script marks the report's edits.
      for (const std::string& line : SplitLines(runs[0].out)) {
        expected += "out: " + line + "\n";
      }
      std::vector<std::string> said = SplitLines(runs[0].err);
      // The count of refused edits is no edit's message, nor what follows a
      // refusal of the whole run.
      if (runs[0].status == 2 &&
          c.summary.rfind(" None") + 5 == c.summary.size()) {
        // A summary ending in " None" (5 characters) has no refusal of the whole run. With status
        // 2 the last stderr line is then the count of refused edits, which the report holds as no
        // message.
        said.pop_back();
      }
      for (const std::string& line : said) {
        // Japanese messages arrive in code page 932 while the script prints UTF-8, so each line is
        // converted before comparing.
        expected += "err: " + (c.japanese ? Utf8(line) : line) + "\n";
      }
      std::string summary = c.summary;
      const size_t reason = summary.find("No such file or directory");
      // As above, the missing-file phrase is the system's own, and Windows words it differently.
      if (GetToolSetup().windows && reason != std::string::npos) {
        summary.replace(reason, 25, "File not found");  // the system's words
      }
      // The script's output must be the text run's lines followed by the row's summary.
      EXPECT_EQ(PythonOn(t.dir_.File("report.json"), kReportAsText),
                expected + summary + "\n");
    }
    // With or without --json, the status, the stderr and the resulting images agree; only stdout
    // differs.
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(images[1], images[0]);
  }
}

TEST_F(PutTest, UnchangedFolderWritesNothing) {
  Start({Disks().Image()});
  // Files no entry names are left alone.
  Edit("OTHER", Edited(100, 1));
  // Taken before any run, so it shows whether any of the runs below rewrote the file.
  const int64_t modified = ModificationTime(dir_.File("image.d88"));
  // Said, naming the folder, as a forgotten -C would be; nothing with -q.
  const std::string notice =
      "d88put: nothing to write: no file in work differs from its entry\n";
  // The plain run and the dry run print the same notice; -q silences it. Each row exits 0 with
  // nothing on stdout.
  for (const auto& [args, err] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{}, notice}, {{"-n"}, notice}, {{"-q"}, ""}}) {
    // OTHER matches no entry, and the other files are as extracted, so no file in work differs.
    const RunResult run = Put(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, Lines(err));
  }
  ExpectImagesUnchanged();
  EXPECT_EQ(ModificationTime(dir_.File("image.d88")), modified);
  // -o always writes its file, and has nothing to say.
  const RunResult copied = Put({"-o", "copy.d88"});
  EXPECT_EQ(copied.status, 0);
  EXPECT_EQ(copied.err, "");
  // The copy equals the image as it was, since nothing differed.
  EXPECT_EQ(ReadBytes(dir_.File("copy.d88")), before_["image.d88"]);
  // An absent file changes nothing either.
  ASSERT_EQ(unlink((work_ + "/SAME").c_str()), 0);
  // SAME is gone from work, and an absent file leaves its entry as it is with status 0.
  EXPECT_EQ(Put().status, 0);
  ExpectImagesUnchanged();
}

// --add takes a path, counted from -C's folder; the entry is named as the
// file, by the rules of every new name.
TEST_F(PutTest, AddTakesAPath) {
  Start({Disks().Image()});
  ASSERT_EQ(mkdir((work_ + "/sub").c_str(), 0755), 0);
  Edit("sub/NEW.TXT", Edited(100, 1));
  Edit("sub/TENLETTERS", Edited(100, 2));
  // "sub/" has nothing after its last slash, so its name is empty. Both refusals are said before
  // the count.
  const RunResult refused = Put({"--add=sub/TENLETTERS", "--add=sub/"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            Lines("d88put: sub/TENLETTERS: cannot add: the name is longer "
                  "than 9 bytes in Shift_JIS\n"
                  "d88put: sub/: cannot add: the name is empty\n"
                  "d88put: 2 edit(s) refused; nothing written\n"));
  ExpectImagesUnchanged();
  // -q keeps stdout empty even when the add succeeds.
  const RunResult run = Put({"-q", "--add=sub/NEW.TXT"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  Folder expected = extracted_;
  // The entry takes the path's last part, NEW.TXT, not sub/NEW.TXT.
  expected["NEW.TXT"] = Padded(Edited(100, 1));
  EXPECT_EQ(ExtractAgain(), expected);
}

TEST_F(PutTest, GivenUpSectorsAreEmptied) {
  Start({Disks().Image()});
  // 1024 bytes is one sector, so SHRINK keeps sector 3 of track 2 and gives up 4 and 5.
  Edit("SHRINK", Edited(1024, 1));
  ASSERT_EQ(Put().status, 0);
  // SHRINK gave up sectors 4 and 5 of track 2: they are zeros now, and so
  // free for a later put. SAME takes the free sectors after GROW...
  Edit("SAME", Edited(3000, 2));
  // At 3000 bytes SAME needs three sectors. Track 2's free sectors 4 and 5 are only two, so the
  // first long enough run is track 3 sectors 2 to 5.
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            Lines("SAME       DISK:00 TRK:03 SEC:02 SIZE:c00 moved from "
                  "DISK:00 TRK:02 SEC:01\n"));
  // ...so that GROW cannot grow there. SAME's old sectors 1 and 2 of track
  // 2 were emptied: the first free run.
  Edit("GROW", Edited(2048, 3));
  // GROW needs two sectors, but its next sector is now SAME's. It moves to track 2 sectors 1 and
  // 2, the free run that comes first.
  EXPECT_EQ(Put().out, Lines("GROW       DISK:00 TRK:02 SEC:01 SIZE:800 "
                             "moved from DISK:00 TRK:03 SEC:01\n"));
  // Then SHRINK's.
  Edit("NEW", Edited(2048, 4));
  // Two sectors again: track 2 sectors 4 and 5, the last free run on that track.
  EXPECT_EQ(Put({"--add", "NEW"}).out,
            Lines("NEW        DISK:00 TRK:02 SEC:04 SIZE:800 added\n"));
  // Every put above must read back, the earlier ones included.
  ExpectRoundTrip();
}

TEST_F(PutTest, TwoImageFilesOfWhichOneChanges) {
  const Disks disks;
  // B first, then A. Each time the other file must keep both its bytes and its modification time,
  // so it is not rewritten at all.
  for (const char* changed : {"B.d88", "A.d88"}) {
    SCOPED_TRACE(changed);
    PutRun t;
    t.Start({disks.a.Build(), disks.b.Build()});
    t.Edit(changed[0] == 'B' ? "BFILE" : "SAME", Edited(2048, 1));
    const std::string other = changed[0] == 'B' ? "A.d88" : "B.d88";
    const int64_t modified = ModificationTime(t.dir_.File(other));
    const RunResult run = t.Put();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(t.dir_.File(other)), t.before_[other]);
    EXPECT_EQ(ModificationTime(t.dir_.File(other)), modified);
    // The changed file is rewritten, and no temporary file is left beside it.
    EXPECT_NE(ReadBytes(t.dir_.File(changed)), t.before_[changed]);
    EXPECT_TRUE(t.NoTemporaryFile());
    t.ExpectRoundTrip();
  }
  // A move from Disk A to Disk B changes both files.
  PutRun t;
  t.Start({disks.a.Build(), disks.b.Build()});
  // Nine sectors are more than Disk A's four free sectors, so GROW moves to Disk B while Disk A's
  // catalogue and freed sector change too.
  t.Edit("GROW", Edited(9000, 2));
  EXPECT_EQ(t.Put().status, 0);
  EXPECT_NE(ReadBytes(t.dir_.File("A.d88")), t.before_["A.d88"]);
  EXPECT_NE(ReadBytes(t.dir_.File("B.d88")), t.before_["B.d88"]);
  t.ExpectRoundTrip();
}

TEST_F(PutTest, ANameTwoEntriesShareBelongsToTheLaterOne) {
  std::vector<Entry> entries = kEntries;
  entries.push_back({"SAME", 1, 0, 1, 1});  // BFILE's first sector too
  Start({Disks(entries).Image()});
  // One sector of new data, for an entry whose own single sector is BFILE's first.
  Edit("SAME", Edited(1024, 1));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0) << run.err;
  // The later entry shares its sector with BFILE, so it moves; the earlier
  // SAME is left alone.
  EXPECT_EQ(run.out,
            Lines("SAME       DISK:01 TRK:01 SEC:01 SIZE:400 moved from "
                  "DISK:01 TRK:00 SEC:01\n"));
  Folder expected = extracted_;
  // Not padded, as 1024 bytes is already a whole sector. Extraction reads the later entry's data
  // under the name SAME.
  expected["SAME"] = Edited(1024, 1);
  EXPECT_EQ(ExtractAgain(), expected);
}

// --sector replaces one record's data, and no other byte of the image.
TEST_F(PutTest, SectorEditsReplaceOneRecordAndNothingElse) {
  Disks d;
  // Track 4 of Disk A: two records with R01.
  d.a.AddSector(4, 2, 0, 1, 3, Filled(1024, 0x11));
  d.a.AddSector(4, 2, 0, 1, 3, Filled(1024, 0x22));
  Start({d.Image()});
  const Bytes& before = before_["image.d88"];
  // Written in the root, not in work, yet the run finds them with -C naming work.
  for (const auto& [name, bytes] :
       std::map<std::string, Bytes>{{"full.bin", Edited(1024, 7)},
                                    {"short.bin", Edited(10, 8)},
                                    {"long.bin", Edited(1025, 9)}}) {
    ASSERT_TRUE(WriteBytes(dir_.File(name), bytes));
  }
  Edit("GROW", Edited(3000, 3));  // grows into sectors 2 and 3 of track 3
  const struct {
    std::string edit;
    std::string why;
  } refused[] = {
      {"0:4:1=full.bin",
       "2 records of the track have this sector number; name one as "
       "DISK:TRACK:@INDEX"},
      {"0:4:@1=short.bin",
       "the file holds 10 bytes, fewer than the record's 1024 (--pad fills "
       "the rest with zeros)"},
      {"0:4:@1=long.bin",
       "the file holds 1025 bytes, more than the record's 1024"},
      {"0:4:9=full.bin", "no such record"},
      {"0:3:2=full.bin", "another edit of this run writes the same record"},
  };
  // Each row is refused on its own, and GROW's edit in work takes part in every row.
  for (const auto& c : refused) {
    const RunResult run = Put({"--sector=" + c.edit});
    EXPECT_EQ(run.status, 2) << c.edit;
    EXPECT_EQ(run.err, Lines("d88put: --sector=" + c.edit + ": " + c.why +
                             "\nd88put: 1 edit(s) refused; nothing written\n"));
    ExpectImagesUnchanged();
  }
  // Without GROW's edit, no other edit claims a record, so the runs that follow are accepted.
  ASSERT_EQ(unlink((work_ + "/GROW").c_str()), 0);
  // The second R01, short and padded, and the first sector of SAME's run,
  // first into another file.
  const Bytes twin(1024, 0x22);
  // The offset of the first 1024 bytes of 0x22 in the image, which is where the second R01's data
  // sits.
  const size_t at = static_cast<size_t>(
      std::search(before.begin(), before.end(), twin.begin(), twin.end()) -
      before.begin());
  ASSERT_LT(at, before.size());
  // -o writes the result elsewhere, so image.d88 stays as before. The comparison then needs only
  // this record changed.
  RunResult run = Put({"--pad", "--sector=0:4:@1=short.bin", "-o", "out.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  // @1 counts records from zero, so record 1 is the second R01, the one holding 0x22.
  EXPECT_EQ(run.out, Lines("DISK:00 TRK:04 record 1, 1024 bytes replaced\n"));
  ExpectImagesUnchanged();
  Bytes expected = before;
  const Bytes padded = [] {
    // short.bin's ten bytes followed by zeros up to the record's 1024, as --pad gives.
    Bytes bytes = Edited(10, 8);
    bytes.resize(1024, 0);
    return bytes;
  }();
  std::copy(padded.begin(), padded.end(),
            expected.begin() + static_cast<long>(at));
  EXPECT_EQ(ReadBytes(dir_.File("out.d88")), expected);
  // This time the edit is written in place, into SAME's first sector.
  run = Put({"--sector=0:2:1=full.bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            Lines("DISK:00 TRK:02 record 0, 1024 bytes replaced, in the run "
                  "of entry 0 (SAME)\n"));
  const Folder again = ExtractAgain();
  const Bytes full = Edited(1024, 7);
  // Only the first 1024 bytes of SAME are compared; the rest of its run keeps its old data.
  EXPECT_TRUE(std::equal(full.begin(), full.end(), again.at("SAME").begin()));
}

TEST_F(PutTest, WriteProtectedDisk) {
  Disks disks;
  Bytes b = disks.b.Build();
  // As in the JSON test, 0x10 at offset 0x1A is the marking that the expected message calls
  // write-protected.
  b[0x1A] = 0x10;
  Start({disks.a.Build(), b});
  Edit("SAME", Edited(2048, 1));
  RunResult run = Put();
  // Status 1 is a refusal of the whole run, not of one edit.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: B.d88: disk B is marked write-protected; "
                           "nothing written (--ignore-write-protect writes it "
                           "anyway)\n"));
  ExpectImagesUnchanged();
  run = Put({"--ignore-write-protect"});
  EXPECT_EQ(run.status, 0);
  // With the marking ignored, the edit goes through and reads back.
  ExpectRoundTrip();
}

TEST_F(PutTest, TracksThatShareRecordsAreRefused) {
  Disks disks;
  // Track 7 of Disk A starts at track 2's second record.
  Bytes a = disks.a.Build();
  // The track offset table starts at 0x20 with four little-endian bytes per track, so track 2's
  // offset is at 0x28; its low three bytes are read here.
  const uint32_t track2 = a[0x20 + 8] | a[0x20 + 9] << 8 | a[0x20 + 10] << 16;
  // A record here is a 16-byte header plus 1024 bytes of data, so this offset is one record past
  // the start of track 2.
  const uint32_t track7 = track2 + 16 + 1024;
  // Written little-endian into track 7's slot at 0x20 + 28.
  for (int i = 0; i < 4; ++i)
    a[0x20 + 28 + i] = static_cast<uint8_t>(track7 >> (8 * i));
  Start({Concat({a, disks.b.Build()})});
  Edit("SAME", Edited(2048, 1));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: disk A track 2 shares records "
                           "with disk A track 7; nothing written\n"));
  ExpectImagesUnchanged();
}

TEST_F(PutTest, WalksPastTheirDiskOrFileAreRefused) {
  Disks disks;
  Bytes a = disks.a.Build();
  // Disk A's size field cuts its last track short.
  const uint32_t size = static_cast<uint32_t>(a.size() - 100);
  for (int i = 0; i < 4; ++i)
    a[0x1C + i] = static_cast<uint8_t>(size >> (8 * i));
  Start({a, disks.b.Build()});
  Edit("SAME", Edited(2048, 1));
  RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: A.d88: disk A track 5 runs past the end of "
                           "its disk; nothing written\n"));
  // Disk B's file ends inside its last record.
  PutRun t;
  Bytes b = disks.b.Build();
  // Ten bytes short, so the last record of track 9 ends past the file.
  b.resize(b.size() - 10);
  t.Start({disks.a.Build(), b});
  // The same refusal comes even with no file edited.
  run = t.Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: B.d88: disk B track 9 runs past the end of "
                           "the file; nothing written\n"));
}

// A file that is neither there nor absent is refused, never taken for absent.
TEST_F(PutTest, AFileThatCannotBeLookedAtIsRefused) {
  if (GetToolSetup().windows) GTEST_SKIP() << "no symbolic links made here";
  Start({Disks().Image()});
  ASSERT_EQ(unlink((work_ + "/SAME").c_str()), 0);
  ASSERT_EQ(symlink("SAME", (work_ + "/SAME").c_str()), 0);  // a loop
  // Status 2 refuses SAME's edit, whereas a missing file would simply change nothing.
  const RunResult run = Put();
  EXPECT_EQ(run.status, 2);
  // The system's words for the loop.
  const std::string loop = GetToolSetup().wasi
                               ? "Symbolic link loop"
                               : "Too many levels of symbolic links";
  EXPECT_EQ(run.err, "d88put: SAME: cannot read: " + loop +
                         "\nd88put: 1 edit(s) refused; nothing written\n");
  ExpectImagesUnchanged();
}

// --- Image files -------------------------------------------------------------

std::vector<std::string> TooManyPatterns() {
  // 65 patterns, one more than the limit of 64 that the message states.
  std::vector<std::string> args(65, "--only=*");
  args.push_back("image.d88");
  return args;
}

TEST_F(PutTest, ImagesThatCannotBeWrittenBack) {
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-C", "work", "-"},
       "d88put: -: cannot write back: not a regular file (standard input, a "
       "pipe or a device)\n"},
      {{"-C", "work", "work"},
       "d88put: work: cannot write back: not a regular file (standard input, "
       "a pipe or a device)\n"},
      {{"-C", "work", "image.d88", "image.d88"},
       "d88put: image.d88: cannot write back: the same file as image.d88\n"},
      {{"-C", "work", "missing.d88"}, ""},
      {{"-C", "nowhere", "image.d88"}, ""},
      {{"--bogus", "image.d88"}, ""},
      {{"-C", "work"}, ""},
      {TooManyPatterns(), "d88put: too many patterns (at most 64)\n"},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTool("d88put", c.args, dir_.path(), InEnglish());
    // Every row exits 1 and writes nothing to stdout.
    EXPECT_EQ(run.status, 1) << c.args.back();
    EXPECT_EQ(run.out, "");
    // A row with no expected message only requires stderr to begin the way d88put's messages or
    // its usage line do.
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, Lines(c.err));
    }
    EXPECT_EQ(run.err.rfind("d88put: ", 0) == 0 ||
                  run.err.rfind("Usage: d88put", 0) == 0,
              true)
        << run.err;
  }
  ExpectImagesUnchanged();
}

TEST_F(PutTest, FewerThanTwoDisks) {
  Start({Disks().a.Build()});
  const RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  // Disk A alone in one file, with no Disk B after it.
  EXPECT_EQ(run.err,
            Lines("d88put: fewer than two disks: give one file holding "
                  "Disk A and Disk B, or one file per disk\n"));
}

TEST_F(PutTest, ASymbolicLinkStaysALink) {
  Start({Disks().Image()});
  const std::string real = dir_.File("real");
  MoveImageBehindALink(real);
  Edit("SAME", Edited(2048, 1));
  EXPECT_EQ(Put().status, 0);
  struct stat info;
  ASSERT_EQ(lstat(dir_.File("image.d88").c_str(), &info), 0);
  // The name is still a symbolic link after the write.
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // The real file was replaced with no backup or temporary file left beside it.
  EXPECT_EQ(ListDir(real), std::vector<std::string>{"t.d88"});
  ExpectRoundTrip();
}

TEST_F(PutTest, PermissionsStayAndAHardLinkIsSeparated) {
  if (GetToolSetup().windows) GTEST_SKIP() << "POSIX permissions";
  Start({Disks().Image()});
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0640), 0);
  // A second name for the same file, made before the put.
  ASSERT_EQ(link(dir_.File("image.d88").c_str(), dir_.File("link").c_str()), 0);
  Edit("SAME", Edited(2048, 1));
  EXPECT_EQ(Put().status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("image.d88").c_str(), &info), 0);
  // A WASI module's files have no permissions of their own to keep.
  if (!GetToolSetup().wasi) {
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
  // One link left: the image was replaced by a new file, so the other name keeps the old bytes.
  EXPECT_EQ(info.st_nlink, 1u);
  EXPECT_EQ(ReadBytes(dir_.File("link")), before_["image.d88"]);
}

// A read-only image is refused, also to the superuser; one that this user
// may not write, too.
TEST_F(PutTest, ReadOnlyImages) {
  if (GetToolSetup().wasi) {
    GTEST_SKIP() << "a WASI module sees no permissions, so no read-only file";
  }
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  // Read-only even for a superuser, whose writes the system would otherwise allow.
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0444), 0);
  RunResult run = Put();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: cannot write back: the file is "
                           "read-only\n"));
  ExpectImagesUnchanged();
  // Windows gets only the read-only check; the second-user part below runs elsewhere.
  if (GetToolSetup().windows) return;
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs the superuser";
  // Owned by root and writable by root only: nobody may not write it.
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0644), 0);
  // The root and work are opened to everyone, so the run as nobody gets through the folders and
  // only the image, writable by its owner alone, stays out of reach.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(work_.c_str(), 0777), 0);
  ASSERT_EQ(chmod((work_ + "/SAME").c_str(), 0666), 0);
  // A copy of the program that nobody can reach, wherever it was built.
  RunOptions as_nobody;
  as_nobody.user = "nobody";
  as_nobody.tool_path = dir_.File("d88put");
  ASSERT_TRUE(WriteBytes(as_nobody.tool_path, ReadBytes(ToolPath("d88put"))));
  ASSERT_EQ(chmod(as_nobody.tool_path.c_str(), 0755), 0);
  // The same run as nobody now fails with the system's permission error, not the read-only check.
  run = Put({}, as_nobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88: cannot write back: Permission "
                           "denied\n"));
  ExpectImagesUnchanged();
}

// --- Deletes and renames
// ------------------------------------------------------

// The 16 catalogue bytes of entry index in an image holding Disk A first.
Bytes EntryBytes(const Bytes& image, int index) {
  PlainImage plain(image.data(), image.size());
  // Disk 0 is Disk A, whose track 1 holds the catalogue.
  plain.Select(0);
  int64_t data = 0;
  int32_t length = 0;
  // Entries start 160 bytes into the catalogue, 16 bytes each. Entry 1 is at 176, in sector 1;
  // entry 60 would be at 1120, sector 2 offset 96. 118 entries end at 2048, the end of sector 2.
  const int at = 160 + 16 * index;
  if (plain.Locate(1, 0, 1, 1 + at / 1024, 3, &data, &length) !=
      d88::LookupEnd::kFound) {
    // An empty result makes any comparison with 16 bytes fail.
    return {};
  }
  // data is the record's offset in the image.
  const auto start = image.begin() + data + at % 1024;
  return Bytes(start, start + 16);
}

// The data of sector r of track on the disk of an image of one file.
Bytes SectorData(const Bytes& image, int disk, int track, int r) {
  // The disk is chosen by number within a file that may hold several disks.
  PlainImage plain(image.data(), image.size());
  plain.Select(disk);
  int64_t data = 0;
  int32_t length = 0;
  if (plain.Locate(track, track / 2, track % 2, r, 3, &data, &length) !=
      d88::LookupEnd::kFound) {
    return {};
  }
  // The whole record, as long as Locate reports.
  return Bytes(image.begin() + data, image.begin() + data + length);
}

// One run of d88put with only options, no edited files, and the folder it should extract to
// afterwards.
struct EditCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  // What extraction gives afterwards, from what it gave before.
  std::function<void(Folder*)> expect;
};

void RunEditCases(const std::vector<Entry>& entries,
                  const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    PutRun t;
    // A fresh image per row, built from the given entries.
    t.Start({Disks(entries).Image()});
    const RunResult run = t.Put(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, Lines(c.out));
    EXPECT_EQ(run.err, Lines(c.err));
    EXPECT_TRUE(t.NoTemporaryFile());
    // Refused rows must leave the image untouched, with nothing to extract.
    if (c.status != 0) {
      t.ExpectImagesUnchanged();
      continue;
    }
    Folder expected = t.extracted_;
    // expect rewrites the baseline; a null expect means extraction is unchanged.
    if (c.expect) c.expect(&expected);
    EXPECT_EQ(t.ExtractAgain(), expected);
  }
}

void Rename(Folder* folder, const std::string& from, const std::string& to) {
  (*folder)[to] = folder->at(from);
  folder->erase(from);
}

TEST_F(PutTest, Deletes) {
  std::vector<Entry> entries = kEntries;
  // These are entries #5 and #6, both named TWICE, on Disk B track 1 sectors 1 and 2.
  entries.push_back({"TWICE", 1, 1, 1, 1});
  entries.push_back({"TWICE", 1, 1, 2, 1});
  const std::string refused = "d88put: 1 edit(s) refused; nothing written\n";
  // SIZE is the entry's sectors, not its data: SHRINK's three sectors show as c00.
  RunEditCases(
      entries,
      {{"by name",
        {"--delete=SHRINK"},
        0,
        "SHRINK     DISK:00 TRK:02 SEC:03 SIZE:c00 deleted\n",
        "",
        [](Folder* f) { f->erase("SHRINK"); }},
       {"by number",
        {"--delete=#4"},
        0,
        "BFILE      DISK:01 TRK:00 SEC:01 SIZE:800 deleted\n",
        "",
        [](Folder* f) { f->erase("BFILE"); }},
       {"a name several entries share deletes them all",
        {"--delete", "TWICE"},
        0,
        "TWICE      DISK:01 TRK:01 SEC:01 SIZE:400 deleted\n"
        "TWICE      DISK:01 TRK:01 SEC:02 SIZE:400 deleted\n",
        "",
        [](Folder* f) { f->erase("TWICE"); }},
       {"an entry named twice goes once",
        {"--delete=GROW", "--delete=#2"},
        0,
        "GROW       DISK:00 TRK:03 SEC:01 SIZE:400 deleted\n",
        "",
        [](Folder* f) { f->erase("GROW"); }},
       {"an unknown name",
        {"--delete=NOPE"},
        2,
        "",
        "d88put: NOPE: cannot delete: no entry in use has this name\n" +
            refused,
        nullptr},
       {"no wildcards",
        {"--delete=S*"},
        2,
        "",
        "d88put: S*: cannot delete: no entry in use has this name\n" + refused,
        nullptr},
       {"an unused entry",
        {"--delete=#100"},
        2,
        "",
        "d88put: #100: cannot delete: the entry is not in use\n" + refused,
        nullptr},
       {"past the last entry",
        {"--delete=#118"},
        2,
        "",
        "d88put: #118: cannot delete: entries are numbered #0 to #117\n" +
            refused,
        nullptr},
       {"an empty name",
        {"--delete="},
        2,
        "",
        "d88put: cannot delete: an empty name names no entry; give a name or "
        "#N\n" +
            refused,
        nullptr},
       {"a dry run shows what is refused too",
        {"-n", "--delete=SAME", "--delete=NOPE"},
        2,
        "SAME       DISK:00 TRK:02 SEC:01 SIZE:800 deleted\n"
        "NOPE  (no entry) refused\n",
        "d88put: NOPE: cannot delete: no entry in use has this name\n" +
            refused,
        nullptr}});
}

// A deleted entry's 16 bytes become zero, and its sectors too but for those
// another entry shares; an --add in a later run takes the entry.
TEST_F(PutTest, ADeletedEntryAndItsSectorsAreEmptied) {
  std::vector<Entry> entries = kEntries;
  // This entry shares sector 4 of track 2 with SHRINK.
  entries.push_back({"INSIDE", 0, 2, 4, 1});  // SHRINK's second sector
  Start({Disks(entries).Image()});
  ASSERT_EQ(Put({"--delete=SHRINK"}).status, 0);
  const Bytes image = ReadBytes(dir_.File("image.d88"));
  // Entry #1, which was SHRINK, is all zeros.
  EXPECT_EQ(EntryBytes(image, 1), Bytes(16, 0));
  EXPECT_EQ(SectorData(image, 0, 2, 3), Bytes(1024, 0));
  // The shared sector keeps its data.
  EXPECT_EQ(SectorData(image, 0, 2, 4), SectorPattern(0, 2, 4));
  EXPECT_EQ(SectorData(image, 0, 2, 5), Bytes(1024, 0));
  // SAME's sector is untouched.
  EXPECT_EQ(SectorData(image, 0, 2, 1), SectorPattern(0, 2, 1));
  Edit("NEW", Edited(100, 1));
  // The freed entry #1 and the first free sector, track 2 sector 3, are both taken.
  EXPECT_EQ(Put({"--add=NEW"}).out,
            Lines("NEW        DISK:00 TRK:02 SEC:03 SIZE:400 added\n"));
  // The name's first byte now begins the reused entry.
  EXPECT_EQ(EntryBytes(ReadBytes(dir_.File("image.d88")), 1)[0], 'N');
}

TEST_F(PutTest, Renames) {
  std::vector<Entry> entries = kEntries;
  entries.push_back({"TWICE", 1, 1, 1, 1});
  entries.push_back({"TWICE", 1, 1, 2, 1});
  // Entries are numbered as pushed: #5 and #6 are TWICE, #7 is "..".
  entries.push_back({"..", 1, 1, 3, 1});  // a name d88extract refuses
  const std::string refused = "d88put: 1 edit(s) refused; nothing written\n";
  RunEditCases(
      entries,
      {{"a plain rename",
        {"--rename=SAME/OTHER"},
        0,
        "OTHER      DISK:00 TRK:02 SEC:01 SIZE:800 renamed from SAME\n",
        "",
        [](Folder* f) { Rename(f, "SAME", "OTHER"); }},
       {"two renames swap names",
        {"--rename=SAME/GROW", "--rename=GROW/SAME"},
        0,
        "GROW       DISK:00 TRK:02 SEC:01 SIZE:800 renamed from SAME\n"
        "SAME       DISK:00 TRK:03 SEC:01 SIZE:400 renamed from GROW\n",
        "",
        [](Folder* f) {
          // A swap cannot be done as two plain renames on the map, so it goes through a name no
          // entry has.
          Rename(f, "SAME", "X");
          Rename(f, "GROW", "SAME");
          Rename(f, "X", "GROW");
        }},
       {"by number, a name d88extract refuses",
        {"--rename=#7/DOTS"},
        0,
        "DOTS       DISK:01 TRK:01 SEC:03 SIZE:400 renamed from ..\n",
        "",
        [](Folder* f) { (*f)["DOTS"] = Bytes(1024, kFill); }},
       {"one of a shared name, by number",
        {"--rename=#6/SECOND"},
        0,
        "SECOND     DISK:01 TRK:01 SEC:02 SIZE:400 renamed from TWICE\n",
        "",
        [](Folder* f) { (*f)["SECOND"] = f->at("TWICE"); }},
       {"to the name of another entry",
        {"--rename=SAME/GROW"},
        2,
        "",
        "d88put: GROW: cannot rename SAME to it: entry 2 (GROW) would give the "
        "same file\n" +
            refused,
        nullptr},
       {"a shared name",
        {"--rename=TWICE/ONCE"},
        2,
        "",
        "d88put: TWICE: cannot rename: 2 entries have this name; give one as "
        "#N\n" +
            refused,
        nullptr},
       {"an entry also deleted",
        {"--rename=SAME/OTHER", "--delete=SAME"},
        2,
        "",
        "d88put: SAME: cannot rename: entry #0 is deleted in the same run\n" +
            refused,
        nullptr},
       {"an entry renamed twice",
        {"--rename=SAME/ONE", "--rename=#0/TWO"},
        2,
        "",
        "d88put: SAME: cannot rename: entry #0 is renamed twice in one run\n" +
            refused,
        nullptr},
       {"the old name may hold a slash, the new one never",
        {"--rename=SAME/X/Y"},
        2,
        "",
        "d88put: SAME/X: cannot rename: no entry in use has this name\n" +
            refused,
        nullptr}});
}

TEST_F(PutTest, NewNamesFollowTheRulesOfAdd) {
  const std::string refused = "d88put: 1 edit(s) refused; nothing written\n";
  const struct {
    std::string name;
    std::string why;
  } cases[] = {
      {"A B", "the name holds a space"},
      {"TENLETTERS", "the name is longer than 9 bytes in Shift_JIS"},
      {".hidden", "the name begins with '.', which d88extract refuses"},
      {"TAB\tX", "the name holds a control character"},
      {"", "the name is empty"},
      // In the C locale a name is its bytes, which must be code page 932
      // text: a lone lead byte, a byte no character begins with.
      {"ABCDEFGH\x83", "the name has no Shift_JIS spelling"},
      {"AB\xFD"
       "C",
       "the name has no Shift_JIS spelling"},
  };
  // Each row renames SAME on a fresh image, and each name is refused with the reason given.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Arguments reach a Windows program, and one under Node's WASI, as
    // Unicode, which these are not.
    if ((GetToolSetup().windows || GetToolSetup().wasi) &&
        std::any_of(c.name.begin(), c.name.end(),
                    [](char ch) { return (ch & 0x80) != 0; })) {
      // On Windows and under WASI these bytes are not Unicode, so the row is skipped.
      continue;
    }
    PutRun t;
    t.Start({Disks().Image()});
    const RunResult run = t.Put({"--rename=SAME/" + c.name});
    EXPECT_EQ(run.status, 2);
    // An empty name is shown as two quotes.
    const std::string shown = c.name.empty() ? "''" : c.name;
    EXPECT_EQ(run.err,
              Lines("d88put: " + shown +
                    ": cannot rename SAME to it: " + c.why + "\n" + refused));
    t.ExpectImagesUnchanged();
  }
}

TEST_F(PutTest, ARenamedEntryHasItsFilePutInTheSameRun) {
  Start({Disks().Image()});
  // Found by the name it has before the run.
  Edit("SAME", Edited(3000, 1));
  // The file is found by the entry's old name.
  const RunResult run = Put({"--rename=SAME/NEWSAME"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Two lines under the new name: the put, then the rename.
  EXPECT_EQ(run.out,
            Lines("NEWSAME    DISK:00 TRK:03 SEC:02 SIZE:c00 moved from "
                  "DISK:00 TRK:02 SEC:01\n"
                  "NEWSAME    DISK:00 TRK:03 SEC:02 SIZE:c00 renamed from "
                  "SAME\n"));
  Folder expected = extracted_;
  expected.erase("SAME");
  expected["NEWSAME"] = Padded(Edited(3000, 1));
  EXPECT_EQ(ExtractAgain(), expected);
  // A deleted entry's file is not put.
  Edit("GROW", Edited(3000, 2));
  // Only the delete line appears; GROW's edited file is not put.
  EXPECT_EQ(Put({"--delete=GROW"}).out,
            Lines("GROW       DISK:00 TRK:03 SEC:01 SIZE:400 deleted\n"));
}

// --- Writing elsewhere
// ---------------------------------------------------------

TEST_F(PutTest, OutputLeavesTheImageAsItWas) {
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  RunResult run = Put({"-o", "new.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The line is the same as for a put in place.
  EXPECT_EQ(run.out,
            Lines("SAME       DISK:00 TRK:02 SEC:01 SIZE:800 in place\n"));
  ExpectImagesUnchanged();
  // The same bytes as a put in place gives.
  const Bytes written = ReadBytes(dir_.File("new.d88"));
  // Now in place; the image must match the -o output byte for byte.
  ASSERT_EQ(Put().status, 0);
  EXPECT_EQ(ReadBytes(dir_.File("image.d88")), written);
  EXPECT_TRUE(NoTemporaryFile());
  // Nothing that differs: a copy all the same.
  run = Put({"--output=copy.d88"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // copy.d88 holds the image as it now stands.
  EXPECT_EQ(ReadBytes(dir_.File("copy.d88")), written);
}

TEST_F(PutTest, OutputOfTwoImageFiles) {
  const Disks disks;
  Start({disks.a.Build(), disks.b.Build()});
  Edit("GROW", Edited(9000, 1));  // moves from Disk A to Disk B
  // One -o per image file, taken in the order of the image files.
  RunResult run = Put({"-o", "A2.d88", "-o", "B2.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  ExpectImagesUnchanged();
  ASSERT_EQ(Put().status, 0);
  // The -o outputs equal what the in-place run then wrote to each file.
  EXPECT_EQ(ReadBytes(dir_.File("A2.d88")), ReadBytes(dir_.File("A.d88")));
  EXPECT_EQ(ReadBytes(dir_.File("B2.d88")), ReadBytes(dir_.File("B.d88")));
  // Both outputs are written, also one whose image holds no change.
  Edit("SAME", Edited(2048, 2));
  // Only Disk A changes this time, yet B3 is still written.
  run = Put({"-o", "A3.d88", "-o", "B3.d88"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir_.File("B3.d88")), ReadBytes(dir_.File("B.d88")));
  EXPECT_NE(ReadBytes(dir_.File("A3.d88")), ReadBytes(dir_.File("A.d88")));
}

TEST_F(PutTest, OutputsThatAreRefused) {
  const Disks disks;
  Start({disks.a.Build(), disks.b.Build()});
  Edit("SAME", Edited(2048, 1));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o", "one.d88"},
       "d88put: give one -o for each image file (2 image file(s), 1 -o)\n"},
      {{"-o", "-", "-o", "b.d88"},
       "d88put: -o -: an image is never written to standard output\n"},
      {{"-o", "B.d88", "-o", "x.d88"},
       "d88put: B.d88: refused: it is B.d88, another image being read\n"},
      {{"-o", "x.d88", "-o", "x.d88"}, "d88put: x.d88: given twice as -o\n"},
      {{"-o", "nosuch/x.d88", "-o", "y.d88"},
       "d88put: nosuch/x.d88: cannot write there: No such file or "
       "directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult run = Put(c.args);
    EXPECT_EQ(run.status, 1);
    // On Windows the system words the missing-folder error in its own way, so that message is left
    // unchecked there.
    if (!GetToolSetup().windows || c.err.find("No such") == std::string::npos) {
      EXPECT_EQ(run.err, Lines(c.err));
    }
    ExpectImagesUnchanged();
    // No row leaves an output or temporary file in the root.
    EXPECT_EQ(ListDir(dir_.path()),
              (std::vector<std::string>{"A.d88", "B.d88", "work"}));
  }
  // An -o naming the image it stands for writes in place.
  EXPECT_EQ(Put({"-o", "A.d88", "-o", "./B.d88"}).status, 0);
  // The in-place run wrote, so SAME must come back.
  ExpectRoundTrip();
}

TEST_F(PutTest, OutputPermissionsAndAReadOnlyImage) {
  if (GetToolSetup().windows || GetToolSetup().wasi) {
    GTEST_SKIP() << "POSIX permissions";
  }
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0444), 0);
  // A new file gets the bits of a new file.
  RunOptions options;
  // sh sets umask 027 and then runs the tool. The expected 0640 is 0666 with the umask's bits
  // cleared.
  options.wrapper = {"sh", "-c", "umask 027 && exec \"$@\"", "sh"};
  EXPECT_EQ(Put({"-o", "new.d88"}, options).status, 0);
  struct stat info;
  ASSERT_EQ(stat(dir_.File("new.d88").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // One that is there keeps its own.
  ASSERT_EQ(chmod(dir_.File("new.d88").c_str(), 0600), 0);
  // Run without the umask wrapper.
  EXPECT_EQ(Put({"-o", "new.d88"}).status, 0);
  ASSERT_EQ(stat(dir_.File("new.d88").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // -o reads the read-only image without writing to it.
  ExpectImagesUnchanged();
}

TEST_F(PutTest, BackupKeepsTheOldImage) {
  Start({Disks().Image()});
  Edit("SAME", Edited(2048, 1));
  // An existing backup with other bytes, which must be replaced.
  ASSERT_TRUE(WriteBytes(dir_.File("image.d88~"), Bytes(10, 1)));  // older
  EXPECT_EQ(Put({"--backup"}).status, 0);
  EXPECT_EQ(ReadBytes(dir_.File("image.d88~")), before_["image.d88"]);
  const Bytes first = ReadBytes(dir_.File("image.d88"));
  EXPECT_NE(first, before_["image.d88"]);
  Edit("SAME", Edited(2048, 2));
  EXPECT_EQ(Put({"--backup"}).status, 0);
  // The second put backs up what the first put wrote.
  EXPECT_EQ(ReadBytes(dir_.File("image.d88~")), first);
  EXPECT_TRUE(NoTemporaryFile());
  // With -o, the file replaced is the output's.
  Edit("SAME", Edited(2048, 3));
  const Bytes now = ReadBytes(dir_.File("image.d88"));
  ASSERT_TRUE(WriteBytes(dir_.File("out.d88"), Bytes(5, 5)));
  EXPECT_EQ(Put({"--backup", "-o", "out.d88"}).status, 0);
  // With -o, the backup is taken of out.d88, not of the image.
  EXPECT_EQ(ReadBytes(dir_.File("out.d88~")), Bytes(5, 5));
  EXPECT_EQ(ReadBytes(dir_.File("image.d88")), now);
}

TEST_F(PutTest, BackupBesideTheTargetOfALink) {
  if (GetToolSetup().windows) GTEST_SKIP() << "no symbolic links made here";
  Start({Disks().Image()});
  const std::string real = dir_.File("real");
  MoveImageBehindALink(real);
  Edit("SAME", Edited(2048, 1));
  EXPECT_EQ(Put({"--backup"}).status, 0);
  // The backup goes beside the real file, not beside the link.
  EXPECT_EQ(ListDir(real), (std::vector<std::string>{"t.d88", "t.d88~"}));
  EXPECT_EQ(ReadBytes(real + "/t.d88~"), before_["image.d88"]);
}

// --- Faults mended
// -------------------------------------------------------------

// One file whose Disk B size field is minus Disk A's size, so that disk 2
// is Disk A again: a sector taken through one is taken through the other.
TEST_F(PutTest, DisksThatShareBytesArePlannedAsOne) {
  // ZERO is on disk 0 and TWO on disk 2, one sector each.
  std::vector<Entry> entries = {{"ZERO", 0, 2, 1, 1}, {"TWO", 2, 2, 3, 1}};
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes(entries));
  a.AddFileTrack(2, 0);
  // Tracks 3 to 5 are free: fifteen sectors.
  for (int t = 3; t <= 5; ++t) {
    for (int r = 1; r <= 5; ++r)
      a.AddSector(t, t / 2, t % 2, r, 3, Bytes(1024, 0xE5));
  }
  const Bytes disk_a = a.Build();
  DiskBuilder b("B");
  // Disk B's size field is set to minus Disk A's size.
  b.SetSizeField(static_cast<uint32_t>(-static_cast<int32_t>(disk_a.size())));
  Start({Concat({disk_a, b.Build()})});
  // 5000 bytes needs five sectors, a whole track.
  Edit("ZERO", Edited(5000, 1));
  Edit("TWO", Edited(5000, 2));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 0) << run.err;
  // ZERO takes track 3. TWO reaches the same bytes through disk 2, so it cannot take track 3 as
  // well and goes to track 4.
  EXPECT_EQ(run.out,
            Lines("ZERO       DISK:00 TRK:03 SEC:01 SIZE:1400 moved from "
                  "DISK:00 TRK:02 SEC:01\n"
                  "TWO        DISK:02 TRK:04 SEC:01 SIZE:1400 moved from "
                  "DISK:02 TRK:02 SEC:03\n"));
  ExpectRoundTrip();
}

TEST_F(PutTest, AddsPastTheLastFreeEntryAreRefusedAndCounted) {
  // Seven entries in use, room for every file.
  std::vector<Entry> entries;
  for (int i = 0; i < 7; ++i) {
    // F0 to F4 fill track 2; F5 and F6 take sectors 1 and 2 of track 3.
    entries.push_back({"F" + std::to_string(i), 0, 2 + i / 5, 1 + i % 5, 1});
  }
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes(entries));
  // Tracks 2 to 79 give 390 sectors. Each ten-byte file needs one, so space outlasts the
  // catalogue.
  for (int t = 2; t < 80; ++t) {
    for (int r = 1; r <= 5; ++r)
      a.AddSector(t, t / 2, t % 2, r, 3, Bytes(1024, 0xE5));
  }
  // Disk B has no tracks.
  Start({Concat({a.Build(), DiskBuilder("B").Build()})});
  std::vector<std::string> args;
  // 118 entries less 7 in use leaves 111: N0 to N110 fit, and N111 to N149 are the 39 refusals.
  for (int i = 0; i < 150; ++i) {
    const std::string name = "N" + std::to_string(i);
    Edit(name, Edited(10, i));
    args.push_back("--add=" + name);
  }
  const RunResult run = Put(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(Lines("d88put: N111: cannot add: every catalogue "
                               "entry is in use\n")),
            std::string::npos);
  EXPECT_NE(run.err.find("d88put: N149: cannot add"), std::string::npos);
  EXPECT_NE(
      run.err.find(Lines("d88put: 39 edit(s) refused; nothing written\n")),
      std::string::npos);
  ExpectImagesUnchanged();
  // The first 111 adds alone succeed.
  args.resize(111);
  EXPECT_EQ(Put(args).status, 0);
}

// Disk A's track 0 is the loader's: a zero-filled table there is no free
// space, nor are the zeros beside the catalogue on track 1.
TEST_F(PutTest, TracksZeroAndOneOfDiskAAreNeverFree) {
  DiskBuilder a("A");
  // Track 0 is filled with zeros.
  for (int r = 1; r <= 5; ++r) a.AddSector(0, 0, 0, r, 3, Bytes(1024, 0));
  AddCatalogueTrack(
      &a, CatalogueBytes({{"LOADER", 0, 0, 1, 1}, {"FILE", 0, 2, 1, 1}}));
  a.AddFileTrack(2, 0);
  Start({Concat({a.Build(), DiskBuilder("B").Build()})});
  // A file already there still changes in place.
  Edit("LOADER", Edited(1024, 1));
  Edit("FILE", Edited(2048, 2));
  const RunResult run = Put();
  EXPECT_EQ(run.status, 2);
  // FILE needs two sectors and no free run exists, because the zeros on tracks 0 and 1 do not
  // count.
  EXPECT_EQ(run.err, Lines("d88put: FILE: no room for 2048 bytes; the longest "
                           "free run is 0 bytes\n"
                           "d88put: 1 edit(s) refused; nothing written\n"));
  Edit("FILE", Edited(1024, 2));
  // At one sector each, both files change where they are.
  EXPECT_EQ(Put().out,
            Lines("LOADER     DISK:00 TRK:00 SEC:01 SIZE:400 in place\n"
                  "FILE       DISK:00 TRK:02 SEC:01 SIZE:400 in place\n"));
  const RunResult info =
      RunTool("d88info", {"image.d88"}, dir_.path(), InEnglish());
  // On failure the whole report is shown.
  EXPECT_NE(info.out.find(Lines("   0     0            0\n")),
            std::string::npos)
      << info.out;
}

// A temporary name too long for the host is said to be that.
TEST_F(PutTest, ATemporaryPathTooLongIsSaidToBe) {
  if (GetToolSetup().windows || GetToolSetup().wasi) {
    GTEST_SKIP() << "POSIX path lengths";
  }
  // A folder whose path leaves room for the image's name, but not for a
  // temporary name beside it.
  std::string deep = dir_.path();
  // Folders of up to 200 'd's are added until the path is exactly 4088 bytes, with the last part
  // cut to fit.
  while (deep.size() < 4088) {
    const size_t part = std::min<size_t>(200, 4088 - deep.size() - 1);
    deep += "/" + std::string(part, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0) << deep.size();
  }
  // "/i.d88" adds six bytes, making a 4094-byte path.
  ASSERT_TRUE(WriteBytes(deep + "/i.d88", Disks().Image()));
  // --delete reads no edited files; the run's directory is the deep folder.
  const RunResult run =
      RunTool("d88put", {"--delete=SAME", "i.d88"}, deep, InEnglish());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "d88put: i.d88: cannot write the new image: cannot "
            "create: File name too long; nothing written\n");
  // The image must still equal a freshly built one.
  EXPECT_EQ(ReadBytes(deep + "/i.d88"), Disks().Image());
}

TEST_F(PutTest, ARunSharedWithAnotherEntrySaysSo) {
  std::vector<Entry> entries = kEntries;
  entries.push_back({"ALSO", 0, 3, 1, 1});  // GROW's sector
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes(entries));
  a.AddFileTrack(2, 0);
  a.AddSector(3, 1, 1, 1, 3, SectorPattern(0, 3, 1));
  // Disk A has only the catalogue, track 2 and track 3's first sector, and Disk B is empty, so no
  // free sector exists.
  Start({Concat({a.Build(), DiskBuilder("B").Build()})});
  Edit("GROW", Edited(2048, 1));
  // ALSO is excluded so that only GROW's put is planned.
  const RunResult run = Put({"--exclude=ALSO"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            Lines("d88put: GROW: no room for 2048 bytes: its sectors are "
                  "shared with entry 5 (ALSO), so it cannot stay in place, "
                  "and the longest free run is 0 bytes\n"
                  "d88put: 1 edit(s) refused; nothing written\n"));
}

// --- Names in each locale
// -----------------------------------------------------

TEST_F(PutTest, NamesAsEachLocaleSpellsThem) {
  const std::string japanese = "\x83\x66\x81\x5B\x83\x5E";  // データ
  // Split into two literals so that B is not read as part of the hex escape.
  const std::string undecodable =
      "A\x80"
      "B";
  std::vector<Entry> entries = kEntries;
  entries.push_back({japanese, 1, 0, 1, 1});
  entries.push_back({undecodable, 1, 0, 2, 1});
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    RunOptions options;
    options.locale = locale;
    // Windows names files in Unicode, and writes the Shift_JIS bytes to a
    // pipe whatever the locale.
    const bool windows = GetToolSetup().windows;
    // True when the work files carry UTF-8 names.
    const bool converted = windows || std::string(locale) != "C";
    // True when stdout shows UTF-8; a Windows pipe gets the Shift_JIS bytes instead.
    const bool shown_converted = !windows && converted;
    PutRun t;
    // The entries share BFILE's sectors, so every put moves them, to the
    // first free sectors of their own disk.
    t.Start({Disks(entries).Image()}, options);
    const std::string japanese_file = converted ? "データ" : japanese;
    t.Edit(japanese_file, Edited(1024, 1));
    t.Edit(undecodable, Edited(1024, 2));
    const RunResult run = t.Put({}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string moved_from = " moved from DISK:01 TRK:00 SEC:01\n";
    // Names are padded to 9 bytes as spelled in Shift_JIS, plus two spaces. The six-byte name gets
    // five spaces, however long it is in UTF-8.
    std::string out = (shown_converted ? "データ" : japanese) +
                      "     DISK:01 TRK:01 SEC:01 SIZE:400" + moved_from;
    // Only the C locale can spell the name that does not decode.
    if (!converted) {
      // The three-byte name gets eight spaces.
      out += undecodable +
             "        DISK:01 TRK:01 SEC:02 SIZE:400 moved "
             "from DISK:01 TRK:00 SEC:02\n";
    }
    EXPECT_EQ(run.out, Lines(out));
    Folder expected = t.extracted_;
    // 1024 bytes, so no padding.
    expected[japanese_file] = Edited(1024, 1);
    if (!converted) expected[undecodable] = Edited(1024, 2);
    EXPECT_EQ(t.ExtractAgain(options), expected);
  }
}

TEST_F(PutTest, AddedJapaneseName) {
  RunOptions options;
  options.locale = "C.UTF-8";
  Start({Disks().Image()}, options);
  Edit("日本", Edited(500, 1));
  const RunResult run = Put({"--add", "日本"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  // Windows writes the Shift_JIS bytes to a pipe.
  const std::string shown =
      GetToolSetup().windows ? "\x93\xFA\x96\x7B" : "日本";
  EXPECT_EQ(run.out,
            Lines(shown + "       DISK:00 TRK:03 SEC:02 SIZE:400 added\n"));
  // The added file reads back under its Japanese name.
  ExpectRoundTrip(options);
  // A name with no Shift_JIS spelling cannot be added.
  Edit("€", Edited(10, 2));
  // The euro sign has no Shift_JIS spelling, so the add is refused.
  const RunResult euro = Put({"--add", "€"}, options);
  EXPECT_EQ(euro.status, 2);
  // The name itself is '?' where the message goes out in Shift_JIS.
  EXPECT_NE(euro.err.find(": cannot add: the name has no Shift_JIS spelling"),
            std::string::npos)
      << euro.err;
}

// A character with two or three codes gets the one Windows writes, and one
// whose code reads back as another character has none, on every host.
TEST_F(PutTest, NewNamesSpelledAlikeOnEveryHost) {
  RunOptions options;
  options.locale = "C.UTF-8";
  const struct {
    std::string name;
    std::string cp932;  // empty: refused
  } cases[] = {
      {"髙橋", "\xFB\xFC\x8B\xB4"},  // not the NEC-selected EE E0
      {"ⅰ纊", "\xFA\x40\xFA\x5C"},   // not EE EF ED 40
      {"Ⅰ∵", "\x87\x54\x81\xE6"},    // not FA 4A FA 5B
      {"〜", ""},                    // 81 60 is ～
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutRun t;
    t.Start({Disks().Image()}, options);
    const RunResult run = t.Put({"--rename=SAME/" + c.name}, options);
    if (c.cp932.empty()) {
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find(": the name has no Shift_JIS spelling"),
                std::string::npos)
          << run.err;
      t.ExpectImagesUnchanged();
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    // The name field is 9 bytes, with spaces after the name.
    std::string padded = c.cp932;
    padded.resize(9, ' ');
    // Entry #0 is SAME, now renamed.
    const Bytes entry = EntryBytes(ReadBytes(t.dir_.File("image.d88")), 0);
    EXPECT_EQ(std::string(entry.begin(), entry.begin() + 9), padded);
  }
}

TEST_F(PutTest, JapaneseImagePath) {
  RunOptions options;
  options.locale = "C.UTF-8";
  Start({Disks().Image()}, options);
  ASSERT_EQ(
      rename(dir_.File("image.d88").c_str(), dir_.File("画像.d88").c_str()), 0);
  // images_ and before_ now point at the new name, so Put and the checks use it.
  images_ = {"画像.d88"};
  before_["画像.d88"] = before_["image.d88"];
  Edit("SAME", Edited(2048, 1));
  const RunResult run = Put({}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  // The put through the Japanese path must read back.
  ExpectRoundTrip(options);
  EXPECT_TRUE(NoTemporaryFile());
}

}  // namespace
}  // namespace d88test
