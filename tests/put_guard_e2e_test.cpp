// SPDX-License-Identifier: MIT

// One writer at a time, and nothing lost when a run fails, against the built
// d88put and d88new: a run held at the point where it has checked its
// copies keeps every other run that edits its files out, and replaces
// nothing that changed meanwhile; a killed run leaves no lock; backups never
// take the place of another file of the run, nor of a file that cannot be
// replaced.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// Disk A with HELLO, and Disk B of free sectors.
std::vector<Bytes> SoundDisks() {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({{"HELLO", 0, 2, 1, 1}}));
  a.AddFileTrack(2, 0);
  DiskBuilder b("B");
  for (int t = 0; t < 4; ++t) {
    for (int r = 1; r <= 5; ++r) {
      b.AddSector(t, t / 2, t % 2, r, 3, Bytes(1024, 0xE5));
    }
  }
  return {a.Build(), b.Build()};
}

Bytes SoundImage() { return Concat(SoundDisks()); }

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A program run in the background, held where its copies are checked,
// until Finish lets it go on.
class HeldRun {
 public:
  HeldRun(const std::string& program, const std::vector<std::string>& args,
          const std::string& cwd, RunOptions options = InEnglish())
      : flag_(cwd + "/pause.flag") {
    // A Windows program under Wine takes an absolute path on the drive of
    // its current folder, which maps the whole file system.
    options.environment.push_back("D88_TEST_PAUSE=checked:" + flag_);
    thread_ = std::thread([=] {
      result_ = RunTool(program, args, cwd, options);
      done_ = true;
    });
    for (int waited = 0; waited < 60000 && !Exists(flag_) && !done_;
         waited += 10) {
      usleep(10000);
    }
  }

  ~HeldRun() {
    if (thread_.joinable()) Finish();
  }

  bool held() const { return Exists(flag_); }

  // The process, as the run wrote it.
  pid_t pid() const { return static_cast<pid_t>(std::stol(ReadText(flag_))); }

  RunResult Finish() {
    unlink(flag_.c_str());
    thread_.join();
    return result_;
  }

 private:
  std::string flag_;
  std::atomic<bool> done_{false};
  RunResult result_;
  std::thread thread_;
};

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteBytes(dir_.File("image.d88"), SoundImage()));
    ASSERT_EQ(mkdir(dir_.File("work").c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(dir_.File("work/ONE"), Bytes(100, 1)));
    ASSERT_TRUE(WriteBytes(dir_.File("work/TWO"), Bytes(100, 2)));
  }

  RunResult Run(const std::string& program,
                const std::vector<std::string>& args) {
    return RunTool(program, args, dir_.path(), InEnglish());
  }

  HeldRun Hold(const std::vector<std::string>& args) {
    return HeldRun("d88put", args, dir_.path());
  }

  // The names in the folder but the images, work and the pause flag: a
  // temporary file left behind shows here.
  std::vector<std::string> Others(
      const std::vector<std::string>& known = {}) const {
    std::vector<std::string> others;
    for (const std::string& name : ListDir(dir_.path())) {
      bool is_known = name == "work" || name == "pause.flag";
      for (const std::string& k : known) is_known = is_known || name == k;
      if (!is_known) others.push_back(name);
    }
    return others;
  }

  TempDir dir_;
};

// While one run holds an image, every other run that would write it or
// its output is refused at once, writing nothing; the first one completes.
// A plan (-n) and a reader take no lock.
TEST_F(GuardTest, ASecondRunIsRefusedWhileTheFirstHoldsItsFiles) {
  if (GetToolSetup().wasi) GTEST_SKIP() << "a WASI host runs one program";
  const struct {
    std::vector<std::string> first;
    const char* program;
    std::vector<std::string> second;
    const char* refused;  // the file named, or null: the run goes on
  } cases[] = {
      {{"-C", "work", "--add=ONE", "image.d88"},
       "d88put",
       {"-C", "work", "--add=TWO", "image.d88"},
       "image.d88"},
      {{"-C", "work", "--add=ONE", "image.d88"},
       "d88new",
       {"--force", "image.d88"},
       "image.d88"},
      {{"-C", "work", "--add=ONE", "-o", "out.d88", "image.d88"},
       "d88put",
       {"-C", "work", "--add=TWO", "out.d88"},
       "out.d88"},
      {{"-C", "work", "--add=ONE", "-o", "out.d88", "image.d88"},
       "d88put",
       {"-C", "work", "--add=TWO", "-o", "other.d88", "image.d88"},
       "image.d88"},
      {{"-C", "work", "--add=ONE", "image.d88"},
       "d88put",
       {"-n", "-C", "work", "--add=TWO", "image.d88"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.second));
    const Bytes image = SoundImage();
    const Bytes out = Bytes(10, 7);
    ASSERT_TRUE(WriteBytes(dir_.File("image.d88"), image));
    ASSERT_TRUE(WriteBytes(dir_.File("out.d88"), out));
    HeldRun first = Hold(c.first);
    ASSERT_TRUE(first.held());
    const RunResult second = Run(c.program, c.second);
    if (c.refused != nullptr) {
      EXPECT_EQ(second.status, 1);
      EXPECT_EQ(second.err,
                Lines(std::string(c.program) + ": " + c.refused +
                      ": another run is editing it; nothing written\n"));
      EXPECT_EQ(ReadBytes(dir_.File("image.d88")), image);
      EXPECT_EQ(ReadBytes(dir_.File("out.d88")), out);
    } else {
      EXPECT_EQ(second.status, 0) << second.err;
    }
    const RunResult done = first.Finish();
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(Others({"image.d88", "out.d88"}), std::vector<std::string>{});
    // Another run on a file d88extract reads is no writer's business.
    EXPECT_EQ(Run("d88extract", {"-t", "image.d88"}).status, 0);
  }
}

// A file changed while the run stood after its checks is named, keeps the
// other writer's bytes, and nothing is written: the image replaced by
// another file, written over with its own bytes, or grown; a file of -o, or
// an older backup, changed or made meanwhile.
TEST_F(GuardTest, AFileChangedDuringTheRunIsNotReplaced) {
  if (GetToolSetup().wasi) GTEST_SKIP() << "a WASI host runs one program";
  const std::string image = dir_.File("image.d88");
  const std::string out = dir_.File("out.d88");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* changed;
    std::function<void()> change;
  } cases[] = {
      {"replaced by rename",
       {},
       "image.d88",
       [&] {
         ASSERT_TRUE(WriteBytes(image + ".new", Bytes(700, 3)));
         ASSERT_EQ(rename((image + ".new").c_str(), image.c_str()), 0);
       }},
      {"written with the same bytes",
       {},
       "image.d88",
       [&] { ASSERT_TRUE(WriteBytes(image, ReadBytes(image))); }},
      {"grown",
       {},
       "image.d88",
       [&] {
         Bytes grown = ReadBytes(image);
         grown.push_back(0);
         ASSERT_TRUE(WriteBytes(image, grown));
       }},
      {"-o changed",
       {"-o", "out.d88"},
       "out.d88",
       [&] { ASSERT_TRUE(WriteBytes(out, Bytes(20, 4))); }},
      {"-o made meanwhile",
       {"-o", "new.d88"},
       "new.d88",
       [&] { ASSERT_TRUE(WriteBytes(dir_.File("new.d88"), Bytes(30, 5))); }},
      {"older backup changed",
       {"--backup"},
       "image.d88~",
       [&] { ASSERT_TRUE(WriteBytes(image + "~", Bytes(40, 6))); }},
      {"backup made meanwhile",
       {"--backup"},
       "image.d88~",
       [&] { ASSERT_TRUE(WriteBytes(image + "~", Bytes(50, 7))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(image, SoundImage()));
    ASSERT_TRUE(WriteBytes(out, Bytes(10, 7)));
    unlink(dir_.File("new.d88").c_str());
    unlink((image + "~").c_str());
    if (std::string(c.what) == "older backup changed") {
      ASSERT_TRUE(WriteBytes(image + "~", Bytes(10, 8)));
    }
    std::vector<std::string> args = {"-C", "work", "--add=ONE"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("image.d88");
    HeldRun run = Hold(args);
    ASSERT_TRUE(run.held());
    c.change();
    const Bytes theirs = ReadBytes(dir_.File(c.changed));
    const RunResult done = run.Finish();
    EXPECT_EQ(done.status, 2);
    EXPECT_EQ(done.err, Lines(std::string("d88put: ") + c.changed +
                              " changed during the run; nothing written\n"));
    EXPECT_EQ(ReadBytes(dir_.File(c.changed)), theirs);
    EXPECT_EQ(Others({"image.d88", "out.d88", "new.d88", "image.d88~"}),
              std::vector<std::string>{});
  }
}

// The lock ends with its process, however it ends.
TEST_F(GuardTest, AKilledRunLeavesNoLock) {
  if (GetToolSetup().wasi || GetToolSetup().windows) {
    GTEST_SKIP() << "the run's process is killed by its POSIX id";
  }
  HeldRun run = Hold({"-C", "work", "--add=ONE", "image.d88"});
  ASSERT_TRUE(run.held());
  ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
  EXPECT_EQ(run.Finish().signal, SIGKILL);
  const RunResult next =
      Run("d88put", {"-C", "work", "--add=TWO", "image.d88"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.out.find(" added"), std::string::npos) << next.out;
}

// A backup never takes the place of a file of the run, nor of a file that
// cannot be replaced: refused before anything is read, every file as it was.
TEST_F(GuardTest, BackupsThatWouldTakeAnotherFilesPlaceAreRefused) {
  const Bytes image = SoundImage();
  const Bytes disk_a = SoundDisks()[0];
  const Bytes disk_b = SoundDisks()[1];
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"Disk B's file is Disk A's backup",
       {{"a.d88", disk_a}, {"a.d88~", disk_b}},
       {"--backup", "a.d88", "a.d88~"},
       "d88put: a.d88: its backup a.d88~ would replace a file of this run; "
       "nothing written\n"},
      {"the image is the output's backup",
       {{"x.d88", image}, {"x.d88~", image}},
       {"--backup", "-o", "x.d88", "x.d88~"},
       "d88put: x.d88: its backup x.d88~ would replace a file of this run; "
       "nothing written\n"},
      {"one output is the other's backup",
       {{"a.d88", disk_a}, {"b.d88", disk_b}, {"o.d88", image}},
       {"--backup", "-o", "o.d88", "-o", "o.d88~", "a.d88", "b.d88"},
       "d88put: o.d88: its backup o.d88~ would replace a file of this run; "
       "nothing written\n"},
      {"the backup is a folder",
       {{"image.d88", image}},
       {"--backup", "image.d88"},
       "d88put: image.d88~: cannot keep a backup there: Is a folder; nothing "
       "written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      ASSERT_TRUE(WriteBytes(dir.File(name), bytes));
    }
    if (std::string(c.what) == "the backup is a folder") {
      ASSERT_EQ(mkdir(dir.File("image.d88~").c_str(), 0755), 0);
    }
    std::vector<std::string> args = {"--rename=HELLO/BYE"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunTool("d88put", args, dir.path(), InEnglish());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Lines(c.err));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      EXPECT_EQ(ReadBytes(dir.File(name)), bytes) << name;
    }
    if (std::string(c.what) == "the backup is a folder") {
      names.push_back("image.d88~");
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ListDir(dir.path()), names);
  }
}

// A file of -o that is a link to nothing, or that cannot be looked at, and
// a backup whose name is too long for the file system, are refused before
// anything is written: none could be replaced as the run means to.
TEST_F(GuardTest, PathsThatCannotBeWrittenAsMeantAreRefused) {
  if (GetToolSetup().wasi || GetToolSetup().windows) {
    GTEST_SKIP() << "POSIX links and names";
  }
  ASSERT_EQ(symlink("nowhere.d88", dir_.File("dangling.d88").c_str()), 0);
  ASSERT_EQ(symlink("loop.d88", dir_.File("loop.d88").c_str()), 0);
  const std::string long_name = std::string(255 - 4, 'L') + ".d88";
  ASSERT_TRUE(WriteBytes(dir_.File(long_name), SoundImage()));
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o", "dangling.d88", "image.d88"},
       "d88put: dangling.d88: cannot write there: A symbolic link to "
       "nothing\n"},
      {{"-o", "loop.d88", "image.d88"},
       "d88put: loop.d88: cannot write there: Too many levels of symbolic "
       "links\n"},
      {{"--backup", long_name},
       "d88put: " + long_name +
           "~: cannot keep a backup there: File name too long; nothing "
           "written\n"},
  };
  const std::vector<std::string> names = ListDir(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = {"--rename=HELLO/BYE"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = Run("d88put", args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(ListDir(dir_.path()), names);
    EXPECT_EQ(ReadBytes(dir_.File("image.d88")), SoundImage());
    EXPECT_EQ(ReadBytes(dir_.File(long_name)), SoundImage());
  }
}

// An older backup that is read-only, or another user's in a sticky folder,
// and an image there that is another user's, are refused as read-only
// images are: a rename would get past the mark, or fail half-way.
TEST_F(GuardTest, FilesThatCannotBeReplacedAreRefusedAtTheStart) {
  if (GetToolSetup().wasi || GetToolSetup().windows) {
    GTEST_SKIP() << "POSIX permissions";
  }
  ASSERT_TRUE(WriteBytes(dir_.File("image.d88~"), Bytes(5, 5)));
  ASSERT_EQ(chmod(dir_.File("image.d88~").c_str(), 0444), 0);
  RunResult run =
      Run("d88put", {"--backup", "--rename=HELLO/BYE", "image.d88"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88~: cannot keep a backup there: "
                           "The file is read-only; nothing written\n"));
  EXPECT_EQ(ReadBytes(dir_.File("image.d88")), SoundImage());
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs the superuser";
  // A sticky folder, as /tmp is, holding the superuser's files, writable by
  // everyone; the run is nobody's.
  ASSERT_EQ(chmod(dir_.path().c_str(), 01777), 0);
  ASSERT_EQ(chmod(dir_.File("image.d88~").c_str(), 0666), 0);
  RunOptions as_nobody = InEnglish();
  as_nobody.user = "nobody";
  as_nobody.tool_path = dir_.File("d88put");
  ASSERT_TRUE(WriteBytes(as_nobody.tool_path, ReadBytes(ToolPath("d88put"))));
  ASSERT_EQ(chmod(as_nobody.tool_path.c_str(), 0755), 0);
  const std::string sticky =
      "Another user's file in a folder where only its owner may replace it";
  ASSERT_EQ(chmod(dir_.File("image.d88").c_str(), 0666), 0);
  run = RunTool("d88put", {"--rename=HELLO/BYE", "image.d88"}, dir_.path(),
                as_nobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            Lines("d88put: image.d88: cannot write back: " + sticky + "\n"));
  // The image nobody's, the older backup the superuser's.
  ASSERT_EQ(chown(dir_.File("image.d88").c_str(), 65534, 65534), 0);
  run = RunTool("d88put", {"--backup", "--rename=HELLO/BYE", "image.d88"},
                dir_.path(), as_nobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, Lines("d88put: image.d88~: cannot keep a backup there: " +
                           sticky + "; nothing written\n"));
  EXPECT_EQ(ReadBytes(dir_.File("image.d88")), SoundImage());
  EXPECT_EQ(ReadBytes(dir_.File("image.d88~")), Bytes(5, 5));
  EXPECT_EQ(Others({"image.d88", "image.d88~", "d88put"}),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace d88test
