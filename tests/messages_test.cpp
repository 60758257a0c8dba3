// SPDX-License-Identifier: MIT

// The choice of language and every message in every language, written as
// the C locale writes them.

#include "tool/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/status.h"
#include "tests/test_support.h"

namespace d88 {
namespace {

TEST(LanguageTest, FirstSetVariableByNameThenTheHost) {
  const char* ja = "ja";
  const char* en = "en";
  const struct {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* host;
    Language language;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::kJapanese},  // C
      {"C", nullptr, nullptr, nullptr, Language::kJapanese},
      {"POSIX", nullptr, nullptr, nullptr, Language::kJapanese},
      {"C.UTF-8", nullptr, nullptr, nullptr, Language::kJapanese},
      {"C.utf8", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja_JP.UTF-8", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja_JP.eucJP", nullptr, nullptr, nullptr, Language::kJapanese},
      {"ja", nullptr, nullptr, nullptr, Language::kJapanese},
      {"japanese", nullptr, nullptr, nullptr, Language::kJapanese},
      {"en_US.UTF-8", nullptr, nullptr, nullptr, Language::kEnglish},
      {"de_DE", nullptr, nullptr, nullptr, Language::kEnglish},
      {"jam", nullptr, nullptr, nullptr, Language::kEnglish},
      {"Cx", nullptr, nullptr, nullptr, Language::kEnglish},
      // Each variable alone, and the first that is set wins.
      {nullptr, "en_GB", nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, "fr_FR.UTF-8", nullptr, Language::kEnglish},
      {"C", "en_US", "en_US", nullptr, Language::kJapanese},
      {"en_US", "C", "ja_JP", nullptr, Language::kEnglish},
      {nullptr, "ja_JP", "en_US", nullptr, Language::kJapanese},
      {"", "", "en_US", nullptr, Language::kEnglish},  // empty is unset
      {"", "ja_JP", "en_US", nullptr, Language::kJapanese},
      // Only with nothing set does the host's interface language count.
      {nullptr, nullptr, nullptr, en, Language::kEnglish},
      {nullptr, nullptr, nullptr, ja, Language::kJapanese},
      {nullptr, nullptr, "", en, Language::kEnglish},
      {nullptr, nullptr, "C", en, Language::kJapanese},
      {nullptr, nullptr, "en_US", ja, Language::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " +
                 (c.lc_messages ? c.lc_messages : "-") + " " +
                 (c.lang ? c.lang : "-") + " " + (c.host ? c.host : "-"));
    EXPECT_EQ(ChooseLanguage(c.lc_all, c.lc_messages, c.lang, c.host),
              c.language);
  }
}

// "データ" in code page 932.
const char kData[] = "\x83\x66\x81\x5B\x83\x5E";
const port::Status kMissing =
    port::Status::FromErrno(port::Operation::kOpen, ENOENT);

std::string Said(MessageId id, Language language,
                 const std::vector<MessageArg>& args) {
  return d88test::WrittenText([&](std::FILE* file) {
    TextOut out(file);
    Messages(&out, language, "prog").Say(id, args.data(), args.size());
  });
}

TEST(MessagesTest, EveryMessageInEveryLanguage) {
  using A = MessageArg;
  const struct {
    MessageId id;
    std::vector<A> args;
    std::string japanese;  // in UTF-8; "" where the language says nothing
    std::string english;
  } cases[] = {
      {MessageId::kUnknownOption,
       {A::User("-x")},
       "prog: -x は不明なオプションです.",
       "prog: unknown option '-x'"},
      {MessageId::kMissingValue,
       {A::User("-C")},
       "prog: オプション -C には値が必要です.",
       "prog: option '-C' needs a value"},
      {MessageId::kUnexpectedValue,
       {A::User("--help=1")},
       "prog: オプション --help=1 は値をとりません.",
       "prog: option '--help=1' takes no value"},
      {MessageId::kConflictingOptions,
       {A::Text("-O"), A::Text("-C")},
       "prog: -O と -C は同時に使えません.",
       "prog: -O cannot be used with -C"},
      {MessageId::kTooManyPatterns,
       {A::Number(64)},
       "prog: パターンが多すぎます (64 個まで).",
       "prog: too many patterns (at most 64)"},
      {MessageId::kCannotWriteOutput,
       {A::Reason(kMissing)},
       "prog: 標準出力に書き込めません: No such file or directory",
       "prog: cannot write standard output: No such file or directory"},
      {MessageId::kLocaleNotLoaded,
       {A::User("en_US.UTF-8")},
       "prog: 警告: ロケール en_US.UTF-8 を読み込めません. 名前とテキストは "
       "Shift_JIS のバイトのまま書き出します.",
       "prog: warning: locale 'en_US.UTF-8' cannot be loaded; names and text "
       "stay Shift_JIS bytes"},
      {MessageId::kCompressedImage,
       {A::User("a.gz"), A::Text("gzip")},
       "",
       "prog: warning: a.gz: gzip data, not a D88 image (unpack it first)"},
      {MessageId::kSizeBelowHeader,
       {A::User("x"), A::Text("0xfc87bb0d")},
       "",
       "prog: warning: x: not a D88 image: its first disk's size field, "
       "0xfc87bb0d, is smaller than a disk header (688 bytes)"},
      {MessageId::kSizePastEnd,
       {A::User("x"), A::Text("9000")},
       "",
       "prog: warning: x: not a D88 image: its first disk's size field, 9000 "
       "bytes, reaches past the end of the file"},
      {MessageId::kExtractUsage,
       {A::User("/bin/d88extract")},
       "Usage: /bin/d88extract [d88file]",
       "Usage: d88extract [OPTION]... IMAGE...\n"
       "Try 'd88extract --help' for more information."},
      {MessageId::kCannotOpen,
       {A::User("a.d88"), A::Operation(kMissing), A::Reason(kMissing)},
       "ファイルをオープンできません.",
       "prog: a.d88: cannot open: No such file or directory"},
      {MessageId::kCannotOpenOneOf,
       {A::User("a.d88"), A::Operation(kMissing), A::Reason(kMissing)},
       "a.d88: ファイルをオープンできません.",
       "prog: a.d88: cannot open: No such file or directory"},
      {MessageId::kTwoDisks,
       {A::Number(1)},
       "Disk AとDisk Bが連結したイメージを使用してください.",
       "prog: fewer than two disks found (1); extraction needs Disk A and "
       "Disk B, in one image file or one file each"},
      {MessageId::kCannotEnterFolder,
       {A::User("out"), A::Reason(kMissing)},
       "prog: out に展開できません: No such file or directory",
       "prog: cannot extract into out: No such file or directory"},
      {MessageId::kCannotMakeFolder,
       {A::User("g/GAME.d88"), A::Reason(kMissing)},
       "prog: g/GAME.d88 の隣にフォルダを作れません: No such file or directory",
       "prog: cannot make a folder beside g/GAME.d88: No such file or "
       "directory"},
      {MessageId::kCatalogueUnreadable,
       {A::Number(1024), A::Text("sector not found")},
       "カタログを読み込めません.",
       "prog: catalogue of Disk A: only 1024 of 2048 bytes could be read "
       "(sector not found)"},
      {MessageId::kFileUnreadable,
       {A::Name(kData), A::Text("track absent")},
       "データ: ファイルを読み込めません.",
       "prog: データ: nothing could be read (track absent)"},
      {MessageId::kFilePartial,
       {A::Name(kData), A::Number(2048), A::Number(4096),
        A::Text("sector not found")},
       "データ: ファイルの一部を読み込めません.",
       "prog: データ: only 2048 of 4096 bytes could be read (sector not "
       "found)"},
      {MessageId::kNameRefused,
       {A::Name(""), A::Text("empty")},
       ": ファイル名が正しくありません.",
       "prog: '': name refused: empty"},
      {MessageId::kWriteFailed,
       {A::Name("DIR"), A::Reason(kMissing)},
       "DIR: ファイルを書き込めません.",
       "prog: DIR: cannot write: No such file or directory"},
      {MessageId::kKeptOldFile,
       {A::Name("OLD")},
       "OLD: 既にあるファイルは置き換えません.",
       "prog: OLD: not replaced: the file is already there"},
      {MessageId::kNameCollision,
       {A::Name("B"), A::Number(3), A::Name("A")},
       "B: エントリ 3 (A) "
       "と同じファイルになるため、そのファイルを置き換えました.",
       "prog: B: replaced the file of entry 3 (A): both names give one file "
       "here"},
      {MessageId::kReplacesImage,
       {A::Name("GAME.D88"), A::User("GAME.D88")},
       "GAME.D88: 読み込み中のイメージ GAME.D88 を置き換えることになるため、"
       "書き込みません.",
       "prog: GAME.D88: refused: it would replace the image GAME.D88"},
      {MessageId::kInfoUsage,
       {},
       "Usage: d88info [--tracks] [--json] IMAGE...\n"
       "詳しくは 'd88info --help' を実行してください.",
       "Usage: d88info [--tracks] [--json] IMAGE...\n"
       "Try 'd88info --help' for more information."},
      {MessageId::kInfoCannotOpen,
       {A::User("a.d88"), A::Operation(kMissing), A::Reason(kMissing)},
       "prog: a.d88: ファイルをオープンできません (open: No such file or "
       "directory)",
       "prog: a.d88: cannot open: No such file or directory"},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(MessageId::kCount));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    ASSERT_EQ(static_cast<size_t>(c.id), i) << "in the order of the table";
    SCOPED_TRACE(c.english);
    EXPECT_EQ(Said(c.id, Language::kJapanese, c.args),
              c.japanese.empty() ? "" : d88test::Cp932(c.japanese + "\n"));
    // Names are code page 932 in English too.
    EXPECT_EQ(Said(c.id, Language::kEnglish, c.args),
              d88test::Cp932(c.english + "\n"));
  }
}

}  // namespace
}  // namespace d88
