// SPDX-License-Identifier: MIT

// d88put stopped or failing at every point of a put, deterministically:
// strace sends the process a signal, fails a call or changes what it read
// when it makes the Nth call of one system call, for every N and every call
// that reads, writes, syncs, renames or removes. After SIGTERM or SIGINT
// each image is as it was or as the completed put, both alike, and no
// temporary file remains; after SIGKILL each image is still old or new, and
// only temporary files may remain. A failing call leaves the images as they
// were, and bytes read wrongly never reach an image: the check before the
// rename catches them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace d88test {
namespace {

// The calls at which a put is stopped; reads are sampled.
const char* const kCalls[] = {
    "openat", "write",  "pwrite64",   "fsync", "ftruncate",
    "fchmod", "rename", "unlink",     "close", "rt_sigprocmask",
    "link",   "flock",  "newfstatat", "read",  "pread64"};
constexpr int kMostPerCall = 40;

// The call a line of strace's log is about: "pread64(5, ..." gives pread64.
std::string CallOf(const std::string& line) {
  const size_t open = line.find('(');
  return open == std::string::npos ? "" : line.substr(0, open);
}

// text for a shell's single quotes.
std::string Quoted(const std::string& text) {
  std::string quoted;
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted;
}

bool HaveStrace() {
  return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// Two image files: GROW moves from Disk A to Disk B, so both change.
std::vector<Bytes> Images() {
  DiskBuilder a("A");
  AddCatalogueTrack(&a, CatalogueBytes({{"GROW", 0, 2, 1, 1},
                                        {"KEEP", 0, 2, 2, 1},
                                        {"SAME", 1, 0, 1, 2}}));
  a.AddFileTrack(2, 0);
  DiskBuilder b("B");
  b.AddFileTrack(0, 1);
  for (int t = 1; t <= 4; ++t) {
    for (int r = 1; r <= 5; ++r)
      b.AddSector(t, t / 2, t % 2, r, 3, Bytes(1024, 0xE5));
  }
  return {a.Build(), b.Build()};
}

class Scene {
 public:
  Scene() {
    const std::vector<Bytes> images = Images();
    WriteBytes(dir_.File("A.d88"), images[0]);
    WriteBytes(dir_.File("B.d88"), images[1]);
    mkdir(dir_.File("work").c_str(), 0755);
    WriteBytes(dir_.File("work/GROW"), Bytes(5000, 0x47));
    WriteBytes(dir_.File("work/SAME"), Bytes(2048, 0x53));
  }

  std::string Command(const std::string& strace,
                      const std::string& program = "d88put",
                      const std::string& args = "-C work") const {
    return "cd '" + dir_.path() + "' && " + Put(strace, program, args) +
           " >/dev/null 2>&1";
  }

  // The program (the put) under strace, to run in the scene's folder.
  static std::string Put(const std::string& strace,
                         const std::string& program = "d88put",
                         const std::string& args = "-C work") {
    // LeakSanitizer cannot work under ptrace: a sanitizer build would fail
    // for that alone. Messages in English, for the checks of what they say.
    return "LC_ALL= LC_CTYPE=C LC_MESSAGES=en ASAN_OPTIONS=detect_leaks=0 " +
           strace + " '" + ToolPath(program) + "' " + args + " A.d88 B.d88";
  }

  void Write(const char* name, const Bytes& bytes) const {
    WriteBytes(dir_.File(name), bytes);
  }

  Bytes Image(const char* name) const { return ReadBytes(dir_.File(name)); }

  // Names in the folder other than the images and work.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> left;
    for (const std::string& name : ListDir(dir_.path())) {
      if (name != "A.d88" && name != "B.d88" && name != "work")
        left.push_back(name);
    }
    return left;
  }

  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// Counts how often a put (or program with args) makes each of calls.
std::map<std::string, int> CountCalls(const std::vector<std::string>& calls,
                                      const std::string& program = "d88put",
                                      const std::string& args = "-C work") {
  std::map<std::string, int> counts;
  Scene scene;
  const std::string log = scene.dir().File("calls.log");
  std::string set;
  for (const std::string& call : calls) set += (set.empty() ? "" : ",") + call;
  if (std::system(scene
                      .Command("strace -qq -o '" + log + "' -e trace=" + set,
                               program, args)
                      .c_str()) != 0) {
    return counts;
  }
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) ++counts[CallOf(line)];
  return counts;
}

TEST(PutInterruptTest, EveryPointOfAPut) {
  if (GetToolSetup().windows) GTEST_SKIP() << "signals are POSIX";
  if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
  const std::vector<Bytes> old_images = Images();
  std::vector<Bytes> new_images;
  {
    Scene scene;
    ASSERT_EQ(std::system(scene.Command("").c_str()), 0);
    new_images = {scene.Image("A.d88"), scene.Image("B.d88")};
    ASSERT_NE(new_images[0], old_images[0]);
    ASSERT_NE(new_images[1], old_images[1]);
  }
  // How often the put makes each call.
  std::map<std::string, int> counts = CountCalls(
      std::vector<std::string>(std::begin(kCalls), std::end(kCalls)));
  int points = 0;
  int new_after_kill = 0;
  int old_after_kill = 0;
  int old_after_term = 0;
  for (const char* call : kCalls) {
    const int count = counts[call];
    const int step = count > kMostPerCall ? count / kMostPerCall + 1 : 1;
    for (int n = 1; n <= count; n += step) {
      for (const char* signal : {"KILL", "TERM", "INT"}) {
        SCOPED_TRACE(std::string(call) + " " + std::to_string(n) + " " +
                     signal);
        Scene scene;
        std::system(scene
                        .Command("strace -qq -o /dev/null -e inject=" +
                                 std::string(call) + ":signal=" + signal +
                                 ":when=" + std::to_string(n))
                        .c_str());
        ++points;
        const Bytes a = scene.Image("A.d88");
        const Bytes b = scene.Image("B.d88");
        EXPECT_TRUE(a == old_images[0] || a == new_images[0]);
        EXPECT_TRUE(b == old_images[1] || b == new_images[1]);
        const std::vector<std::string> left = scene.Leftovers();
        if (std::string(signal) == "KILL") {
          new_after_kill += a == new_images[0];
          old_after_kill += a == old_images[0];
          for (const std::string& name : left) {
            EXPECT_TRUE(name.size() > 4 &&
                        name.compare(name.size() - 4, 4, ".tmp") == 0)
                << name;
          }
        } else {
          // Renames are never interrupted halfway.
          EXPECT_EQ(a == new_images[0], b == new_images[1]);
          old_after_term += a == old_images[0];
          EXPECT_TRUE(left.empty()) << left[0];
        }
      }
    }
  }
  EXPECT_GT(points, 100);
  // The signals came at points before and after the renames.
  EXPECT_GT(new_after_kill, 0);
  EXPECT_GT(old_after_kill, 0);
  EXPECT_GT(old_after_term, 0);
}

TEST(PutInterruptTest, FailingCallsAndWrongReads) {
  if (GetToolSetup().windows) GTEST_SKIP() << "strace is for POSIX hosts";
  if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
  const std::vector<Bytes> old_images = Images();
  std::vector<Bytes> new_images;
  {
    Scene scene;
    ASSERT_EQ(std::system(scene.Command("").c_str()), 0);
    new_images = {scene.Image("A.d88"), scene.Image("B.d88")};
  }
  const struct {
    const char* call;
    const char* fault;
  } faults[] = {
      {"pwrite64", "error=ENOSPC"},
      {"pread64", "error=EIO"},
      {"fsync", "error=EIO"},
      {"ftruncate", "error=EFBIG"},
      {"openat", "error=EMFILE"},
      {"rename", "error=EXDEV"},
      {"fchmod", "error=EPERM"},
      {"link", "error=EIO"},
      {"pread64", "poke_exit=@arg2=41414141"},
  };
  std::vector<std::string> calls;
  for (const auto& f : faults) calls.push_back(f.call);
  std::map<std::string, int> counts = CountCalls(calls);
  ASSERT_GT(counts["pread64"], 0);
  int caught = 0;
  for (const auto& f : faults) {
    const int count = counts[f.call];
    // Every read is changed once, so that the check's own reads are too.
    const bool every = std::string(f.fault).rfind("poke", 0) == 0;
    const int step =
        !every && count > kMostPerCall ? count / kMostPerCall + 1 : 1;
    for (int n = 1; n <= count; n += step) {
      SCOPED_TRACE(std::string(f.call) + " " + f.fault + " " +
                   std::to_string(n));
      Scene scene;
      const std::string err = scene.dir().File("err");
      const int status =
          std::system((scene.Command("strace -qq -o /dev/null -e inject=" +
                                     std::string(f.call) + ":" + f.fault +
                                     ":when=" + std::to_string(n)) +
                       " 2>'" + err + "'")
                          .c_str());
      const Bytes a = scene.Image("A.d88");
      const Bytes b = scene.Image("B.d88");
      const bool is_new = a == new_images[0] && b == new_images[1];
      // Either the whole put, or the images as they were: the second
      // rename failing puts Disk B back, and says so.
      EXPECT_TRUE(is_new || (a == old_images[0] && b == old_images[1]));
      EXPECT_EQ(status == 0, is_new) << ReadText(err);
      if (std::string(f.call) == "rename" && n == 2) {
        EXPECT_NE(ReadText(err).find(
                      "B.d88 is as it was before the run; nothing written"),
                  std::string::npos)
            << ReadText(err);
      }
      EXPECT_TRUE(scene.Leftovers() == std::vector<std::string>{"err"});
      caught += ReadText(err).find("does not read back as planned") !=
                std::string::npos;
    }
  }
  // Some of the wrong reads were of the copy being checked.
  EXPECT_GT(caught, 0);
}

// A backup is taken only by a run that succeeds: wherever a rename or a
// link fails, the images and the older backups are as they were, and no
// temporary file is left.
TEST(PutInterruptTest, ABackupIsTakenOnlyByARunThatSucceeds) {
  if (GetToolSetup().windows) GTEST_SKIP() << "strace is for POSIX hosts";
  if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
  const std::vector<Bytes> old_images = Images();
  const Bytes older_a(10, 0xAA);
  const Bytes older_b(20, 0xBB);
  const std::string args = "-C work --backup";
  std::map<std::string, int> counts =
      CountCalls({"rename", "link"}, "d88put", args);
  ASSERT_GE(counts["rename"], 4);  // two images, then two backups
  int failed = 0;
  for (const char* call : {"rename", "link"}) {
    for (int n = 1; n <= counts[call]; ++n) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(n));
      Scene scene;
      scene.Write("A.d88~", older_a);
      scene.Write("B.d88~", older_b);
      const int status =
          std::system(scene
                          .Command("strace -qq -o /dev/null -e inject=" +
                                       std::string(call) +
                                       ":error=EIO:when=" + std::to_string(n),
                                   "d88put", args)
                          .c_str());
      const bool done = scene.Image("A.d88") != old_images[0];
      EXPECT_EQ(status == 0, done);
      failed += !done;
      EXPECT_EQ(scene.Image("B.d88") != old_images[1], done);
      EXPECT_EQ(scene.Image("A.d88~"), done ? old_images[0] : older_a);
      EXPECT_EQ(scene.Image("B.d88~"), done ? old_images[1] : older_b);
      EXPECT_EQ(scene.Leftovers(),
                (std::vector<std::string>{"A.d88~", "B.d88~"}));
    }
  }
  EXPECT_GE(failed, counts["rename"]);
}

// d88new makes its two files both or neither, whether they are there
// already (--force) or not: a signal at any call that puts them in place
// waits for the renames, and a rename that fails puts the first back.
TEST(PutInterruptTest, ANewImageOfTwoFilesIsMadeWholeOrNotAtAll) {
  if (GetToolSetup().windows) GTEST_SKIP() << "signals are POSIX";
  if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
  const std::vector<Bytes> old_images = Images();
  for (const bool force : {false, true}) {
    const std::string args = force ? "--force" : "";
    std::map<std::string, int> counts =
        CountCalls({"rename", "link", "unlink", "fsync"}, "d88new", args);
    for (const auto& [call, count] : counts) {
      for (int n = 1; n <= count; ++n) {
        for (const char* fault : {"signal=TERM", "signal=INT", "error=EIO"}) {
          // A temporary file that cannot be removed stays.
          if (call == "unlink" && fault[0] == 'e') continue;
          SCOPED_TRACE(call + " " + std::to_string(n) + " " + fault +
                       (force ? " --force" : ""));
          Scene scene;
          if (!force) {
            unlink(scene.dir().File("A.d88").c_str());
            unlink(scene.dir().File("B.d88").c_str());
          }
          std::system(scene
                          .Command("strace -qq -o /dev/null -e inject=" + call +
                                       ":" + fault +
                                       ":when=" + std::to_string(n),
                                   "d88new", args)
                          .c_str());
          const Bytes a = scene.Image("A.d88");
          const Bytes b = scene.Image("B.d88");
          const bool old_a = force ? a == old_images[0] : a.empty();
          const bool old_b = force ? b == old_images[1] : b.empty();
          EXPECT_EQ(old_a, old_b);
          EXPECT_TRUE(scene.Leftovers().empty()) << scene.Leftovers()[0];
        }
      }
    }
  }
}

// A file edited while the run checks its copy is named as what changed,
// and nothing is written: the run stops at its second sync, both copies
// just written, while the file gets other bytes of the same length.
TEST(PutInterruptTest, AFileEditedDuringTheCheckIsNamed) {
  if (GetToolSetup().windows) GTEST_SKIP() << "strace is for POSIX hosts";
  if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
  Scene scene;
  const std::string script =
      "cd '" + scene.dir().path() + "' || exit 1\n" +
      Scene::Put(
          "strace -qq -o log -e trace=fsync -e "
          "inject=fsync:signal=STOP:when=2") +
      " >/dev/null 2>err & tracer=$!\n"
      "until grep -q 'stopped by SIGSTOP' log 2>/dev/null; do sleep 0.01; "
      "done\n"
      "printf %05000d 0 > work/GROW\n"
      "pid=$(pgrep -P $tracer)\n"
      "while kill -CONT $pid 2>/dev/null; do sleep 0.05; done\n"
      "wait $tracer\n";
  const int status = std::system(("sh -c '" + Quoted(script) + "'").c_str());
  EXPECT_NE(status, 0);
  EXPECT_EQ(ReadText(scene.dir().File("err")),
            "d88put: GROW: changed while being put; nothing written\n");
  const std::vector<Bytes> images = Images();
  EXPECT_EQ(scene.Image("A.d88"), images[0]);
  EXPECT_EQ(scene.Image("B.d88"), images[1]);
}

}  // namespace
}  // namespace d88test
