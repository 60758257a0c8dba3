// SPDX-License-Identifier: MIT

#include "tool/extract/folder_beside.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/file.h"
#include "tests/test_support.h"

namespace d88 {
namespace {

// Each case shows that the folder is the image path with its last name's extension cut off, and
// that " (n)" is added only when the number is above 1.
TEST(FolderBesideTest, NamedAfterTheImageWithoutItsExtension) {
  const struct {
    const char* image;
    int32_t number;
    const char* folder;
  } cases[] = {
      {"games/GAME.d88", 1, "games/GAME"},
      {"games/GAME.d88", 2, "games/GAME (2)"},
      {"/abs/x.D88", 999, "/abs/x (999)"},
      {"GAME.d88", 1, "GAME"},
      {"A.B.d88", 1, "A.B"},
      {"GAME", 1, "GAME"},              // no extension: the name whole
      {"a.b/GAME", 3, "a.b/GAME (3)"},  // a folder's '.' is no extension
      {"dir/.d88", 1, "dir/.d88"},      // nor is a name's first '.'
      {"dir/GAME.", 1, "dir/GAME"},
  };
  for (const auto& c : cases) {
    char folder[64];
    ASSERT_TRUE(FolderNameBeside(c.image, c.number, folder, sizeof folder))
        << c.image;
    EXPECT_STREQ(folder, c.folder) << c.image << " " << c.number;
  }
}

TEST(FolderBesideTest, ANameThatDoesNotFitIsRefused) {
  // "games/GAME" is 10 characters, so 11 bytes fit it exactly; the " (2)" suffix or a longer name
  // needs more, and the call returns false.
  char folder[11];  // "games/GAME" and its end
  EXPECT_TRUE(FolderNameBeside("games/GAME.d88", 1, folder, sizeof folder));
  EXPECT_FALSE(FolderNameBeside("games/GAME.d88", 2, folder, sizeof folder));
  EXPECT_FALSE(FolderNameBeside("games/LONGER.d88", 1, folder, sizeof folder));
}

TEST(FolderBesideTest, MakesTheFirstNameNotTakenOrSaysWhyNot) {
  const d88test::TempDir dir;
  const std::string image = dir.File("GAME.d88");
  // An empty file already holds "GAME (2)", so any entry, not only a folder, makes a name taken.
  ASSERT_TRUE(d88test::WriteBytes(dir.File("GAME (2)"), {}));
  char folder[4096];
  // Each call picks the first free name again, so the third call skips the file and goes on to
  // "GAME (4)".
  for (const char* made : {"GAME", "GAME (3)", "GAME (4)"}) {
    ASSERT_TRUE(MakeFolderBeside(image.c_str(), folder, sizeof folder).ok());
    EXPECT_EQ(folder, dir.File(made));
  }
  EXPECT_EQ(
      d88test::ListDir(dir.path()),
      (std::vector<std::string>{"GAME", "GAME (2)", "GAME (3)", "GAME (4)"}));
  // Its parent folder does not exist, so making the folder fails with ENOENT.
  const port::Status missing = MakeFolderBeside(
      dir.File("missing/GAME.d88").c_str(), folder, sizeof folder);
  EXPECT_EQ(missing.operation(), port::Operation::kMakeFolder);
  EXPECT_TRUE(missing.Is(port::Status::Source::kErrno, ENOENT));
  // Room for the directory plus 4 bytes cannot hold "/GAME" and its end, so the call reports
  // ENAMETOOLONG.
  const port::Status long_name =
      MakeFolderBeside(image.c_str(), folder, dir.path().size() + 4);
  EXPECT_TRUE(long_name.Is(port::Status::Source::kErrno, ENAMETOOLONG));
}

}  // namespace
}  // namespace d88
