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
      {nullptr, nullptr, nullptr, nullptr, Language::kCLocale},  // C
      {"C", nullptr, nullptr, nullptr, Language::kCLocale},
      {"POSIX", nullptr, nullptr, nullptr, Language::kCLocale},
      {"C.UTF-8", nullptr, nullptr, nullptr, Language::kCLocale},
      {"C.utf8", nullptr, nullptr, nullptr, Language::kCLocale},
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
      {"C", "en_US", "en_US", nullptr, Language::kCLocale},
      {"en_US", "C", "ja_JP", nullptr, Language::kEnglish},
      {nullptr, "ja_JP", "en_US", nullptr, Language::kJapanese},
      {"", "", "en_US", nullptr, Language::kEnglish},  // empty is unset
      {"", "ja_JP", "en_US", nullptr, Language::kJapanese},
      // Only with nothing set does the host's interface language count.
      {nullptr, nullptr, nullptr, en, Language::kEnglish},
      {nullptr, nullptr, nullptr, ja, Language::kJapanese},
      {nullptr, nullptr, "", en, Language::kEnglish},
      {nullptr, nullptr, "C", en, Language::kCLocale},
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
    std::string japanese;  // the C locale's, in UTF-8; "" where it says
                           // nothing
    std::string english;
    // The Japanese locales', in UTF-8; "" where it is the C locale's.
    std::string japanese_locale = "";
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
       "prog: warning: a.gz: gzip data, not a D88 image (unpack it first)",
       "prog: 警告: a.gz: gzip のデータで、D88 イメージではありません "
       "(先に展開してください)"},
      {MessageId::kSizeBelowHeader,
       {A::User("x"), A::Text("0xfc87bb0d")},
       "",
       "prog: warning: x: not a D88 image: its first disk's size field, "
       "0xfc87bb0d, is smaller than a disk header (688 bytes)",
       "prog: 警告: x: D88 イメージではありません: 最初のディスクのサイズ欄 "
       "0xfc87bb0d がディスクのヘッダ (688 バイト) より小さくなっています"},
      {MessageId::kSizePastEnd,
       {A::User("x"), A::Text("9000")},
       "",
       "prog: warning: x: not a D88 image: its first disk's size field, 9000 "
       "bytes, reaches past the end of the file",
       "prog: 警告: x: D88 イメージではありません: 最初のディスクのサイズ欄 "
       "9000 バイトがファイルの終わりを越えています"},
      {MessageId::kExtractUsage,
       {A::User("/bin/d88extract")},
       "Usage: /bin/d88extract [d88file]",
       "Usage: d88extract [OPTION]... IMAGE...\n"
       "Try 'd88extract --help' for more information.",
       "Usage: d88extract [OPTION]... IMAGE...\n"
       "詳しくは 'd88extract --help' を実行してください."},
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
       {A::Number(1024), A::Message(MessageId::kStopNotFound)},
       "カタログを読み込めません.",
       "prog: catalogue of Disk A: only 1024 of 2048 bytes could be read "
       "(sector not found)"},
      {MessageId::kFileUnreadable,
       {A::Name(kData), A::Message(MessageId::kStopNoTrack)},
       "データ: ファイルを読み込めません.",
       "prog: データ: nothing could be read (track absent)"},
      {MessageId::kFilePartial,
       {A::Name(kData), A::Number(2048), A::Number(4096),
        A::Message(MessageId::kStopNotFound)},
       "データ: ファイルの一部を読み込めません.",
       "prog: データ: only 2048 of 4096 bytes could be read (sector not "
       "found)"},
      {MessageId::kNameRefused,
       {A::Name(""), A::Message(MessageId::kProblemEmpty)},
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
       "prog: a.d88: ファイルをオープンできません (オープンできません: No "
       "such file or directory)",
       "prog: a.d88: cannot open: No such file or directory"},
      {MessageId::kPutUsage,
       {},
       "Usage: d88put [OPTION]... IMAGE...\n"
       "詳しくは 'd88put --help' を実行してください.",
       "Usage: d88put [OPTION]... IMAGE...\n"
       "Try 'd88put --help' for more information."},
      {MessageId::kPutCannotOpen,
       {A::User("a.d88"), A::Reason(kMissing)},
       "prog: a.d88: オープンできません: No such file or directory",
       "prog: a.d88: cannot open: No such file or directory"},
      {MessageId::kPutNotAFile,
       {A::User("a.d88")},
       "prog: a.d88: 書き戻せません: 通常のファイルではありません "
       "(標準入力、パイプ、デバイス)",
       "prog: a.d88: cannot write back: not a regular file (standard input, a "
       "pipe or a device)"},
      {MessageId::kPutReadOnly,
       {A::User("a.d88")},
       "prog: a.d88: 書き戻せません: 読み取り専用のファイルです",
       "prog: a.d88: cannot write back: the file is read-only"},
      {MessageId::kPutCannotWriteBack,
       {A::User("a.d88"), A::Reason(kMissing)},
       "prog: a.d88: 書き戻せません: No such file or directory",
       "prog: a.d88: cannot write back: No such file or directory"},
      {MessageId::kPutSameImage,
       {A::User("a.d88"), A::User("b.d88")},
       "prog: a.d88: 書き戻せません: b.d88 と同じファイルです",
       "prog: a.d88: cannot write back: the same file as b.d88"},
      {MessageId::kPutTwoDisks,
       {},
       "prog: ディスクが 2 枚に足りません. Disk A と Disk B を 1 "
       "つのファイルで、またはディスクごとのファイルで指定してください.",
       "prog: fewer than two disks: give one file holding Disk A and Disk B, "
       "or one file per disk"},
      {MessageId::kPutNoCatalogue,
       {A::User("a.d88")},
       "prog: a.d88: カタログ (Disk A のトラック 1、セクタ 1 と 2) "
       "を読み込めません. 何も書き込んでいません.",
       "prog: a.d88: cannot read the catalogue whole (Disk A, track 1, sectors "
       "1 and 2); nothing written"},
      {MessageId::kPutSharedRecords,
       {A::User("a.d88"), A::User("A"), A::Number(2), A::User("B"),
        A::Number(5)},
       "prog: a.d88: ディスク A のトラック 2 がディスク B のトラック 5 "
       "とレコードを共有しています. 何も書き込んでいません.",
       "prog: a.d88: disk A track 2 shares records with disk B track 5; "
       "nothing written"},
      {MessageId::kPutPastDisk,
       {A::User("a.d88"), A::User("A"), A::Number(2)},
       "prog: a.d88: ディスク A のトラック 2 がディスクの終わりを越えています. "
       "何も書き込んでいません.",
       "prog: a.d88: disk A track 2 runs past the end of its disk; nothing "
       "written"},
      {MessageId::kPutPastFile,
       {A::User("a.d88"), A::User("A"), A::Number(2)},
       "prog: a.d88: ディスク A のトラック 2 がファイルの終わりを越えています. "
       "何も書き込んでいません.",
       "prog: a.d88: disk A track 2 runs past the end of the file; nothing "
       "written"},
      {MessageId::kPutIntoHeader,
       {A::User("a.d88"), A::User("A"), A::Number(2)},
       "prog: a.d88: ディスク A のトラック 2 "
       "がディスクのヘッダに入り込んでいます. 何も書き込んでいません.",
       "prog: a.d88: disk A track 2 runs into a disk header; nothing written"},
      {MessageId::kPutCannotRead,
       {A::User("NOTES"), A::Reason(kMissing)},
       "prog: NOTES: 読み込めません: No such file or directory",
       "prog: NOTES: cannot read: No such file or directory"},
      {MessageId::kPutWriteProtected,
       {A::User("a.d88"), A::User("A")},
       "prog: a.d88: ディスク A は書き込み禁止です. 何も書き込んでいません "
       "(--ignore-write-protect で書き込めます).",
       "prog: a.d88: disk A is marked write-protected; nothing written "
       "(--ignore-write-protect writes it anyway)"},
      {MessageId::kPutCannotEnter,
       {A::User("work"), A::Reason(kMissing)},
       "prog: work: フォルダに移動できません: No such file or directory",
       "prog: work: cannot enter: No such file or directory"},
      {MessageId::kPutNotRegular,
       {A::User("NOTES")},
       "prog: NOTES: 通常のファイルではありません",
       "prog: NOTES: not a regular file"},
      {MessageId::kPutEmpty,
       {A::User("NOTES")},
       "prog: NOTES: 空のファイルです. エントリを空にはしません.",
       "prog: NOTES: empty; an entry is never emptied"},
      {MessageId::kPutTooLarge,
       {A::User("NOTES"), A::Number(3000), A::Number(261120)},
       "prog: NOTES: 3000 バイトは 1 つのエントリに入る 261120 "
       "バイトを超えています",
       "prog: NOTES: 3000 bytes, more than the 261120 an entry holds"},
      {MessageId::kPutIsImage,
       {A::User("NOTES")},
       "prog: NOTES: イメージファイルの 1 つです",
       "prog: NOTES: is one of the images"},
      {MessageId::kPutNoRoom,
       {A::User("NOTES"), A::Number(3000), A::Number(2048)},
       "prog: NOTES: 3000 バイトを入れる空きがありません. 最も長い空き領域は "
       "2048 バイトです.",
       "prog: NOTES: no room for 3000 bytes; the longest free run is 2048 "
       "bytes"},
      {MessageId::kNameNotCp932,
       {A::User("NOTES"), A::Message(MessageId::kCannotAdd)},
       "prog: NOTES: 追加できません: 名前を Shift_JIS で表せません",
       "prog: NOTES: cannot add: the name has no Shift_JIS spelling"},
      {MessageId::kNameEmpty,
       {A::User("NEW"), A::Message(MessageId::kCannotRenameTo), A::Name("OLD")},
       "prog: NEW: OLD の名前をこれに変更できません: 名前が空です",
       "prog: NEW: cannot rename OLD to it: the name is empty"},
      {MessageId::kNameTooLong,
       {A::User("NOTES"), A::Message(MessageId::kCannotAdd)},
       "prog: NOTES: 追加できません: 名前が Shift_JIS で 9 "
       "バイトを超えています",
       "prog: NOTES: cannot add: the name is longer than 9 bytes in Shift_JIS"},
      {MessageId::kNameSpace,
       {A::User("NOTES"), A::Message(MessageId::kCannotAdd)},
       "prog: NOTES: 追加できません: 名前に空白があります",
       "prog: NOTES: cannot add: the name holds a space"},
      {MessageId::kNameControl,
       {A::User("NOTES"), A::Message(MessageId::kCannotAdd)},
       "prog: NOTES: 追加できません: 名前に制御文字があります",
       "prog: NOTES: cannot add: the name holds a control character"},
      {MessageId::kNameDotFirst,
       {A::User("NEW"), A::Message(MessageId::kCannotRenameTo), A::Name("OLD")},
       "prog: NEW: OLD の名前をこれに変更できません: 名前が '.' "
       "で始まっています (d88extract は書き出しません)",
       "prog: NEW: cannot rename OLD to it: the name begins with '.', which "
       "d88extract refuses"},
      {MessageId::kNameChanges,
       {A::User("NOTES"), A::Message(MessageId::kCannotAdd)},
       "prog: NOTES: 追加できません: d88extract は別の名前で書き出します",
       "prog: NOTES: cannot add: d88extract would write it under another name"},
      {MessageId::kNameTaken,
       {A::User("NEW"), A::Message(MessageId::kCannotRenameTo), A::Name("OLD"),
        A::Number(4), A::Name("NEW")},
       "prog: NEW: OLD の名前をこれに変更できません: エントリ 4 (NEW) "
       "と同じファイルになります",
       "prog: NEW: cannot rename OLD to it: entry 4 (NEW) would give the same "
       "file"},
      {MessageId::kAddTaken,
       {A::User("NOTES")},
       "prog: NOTES: 追加できません: このファイルには既にエントリがあります",
       "prog: NOTES: cannot add: an entry already has this file"},
      {MessageId::kAddNoEntry,
       {A::User("NOTES")},
       "prog: NOTES: 追加できません: カタログのエントリがすべて使用中です",
       "prog: NOTES: cannot add: every catalogue entry is in use"},
      {MessageId::kPutNothingWritten,
       {A::Number(2)},
       "prog: 2 個の編集を受け付けませんでした. 何も書き込んでいません.",
       "prog: 2 edit(s) refused; nothing written"},
      {MessageId::kPutCannotCopy,
       {A::User("a.d88"), A::Failure(kMissing)},
       "prog: a.d88: 新しいイメージを書き込めません (オープンできません: No "
       "such file or directory). 何も書き込んでいません.",
       "prog: a.d88: cannot write the new image: cannot open: No such file or "
       "directory; nothing written"},
      {MessageId::kPutChangedMeanwhile,
       {A::User("NOTES")},
       "prog: NOTES: 書き戻しの途中で変更されました. 何も書き込んでいません.",
       "prog: NOTES: changed while being put; nothing written"},
      {MessageId::kPutCheckFailed,
       {A::User("a.d88"), A::Message(MessageId::kCheckSize)},
       "prog: a.d88: 新しいイメージが計画どおりに読み戻せません "
       "(サイズが変わりました). 何も書き込んでいません.",
       "prog: a.d88: the new image does not read back as planned (its size "
       "changed); nothing written"},
      {MessageId::kPutCannotReplace,
       {A::User("a.d88"), A::Reason(kMissing)},
       "prog: a.d88: 置き換えられません: No such file or directory",
       "prog: a.d88: cannot replace: No such file or directory"},
      {MessageId::kPutPartlyReplaced,
       {A::User("a.d88"), A::User("a.d88")},
       "prog: a.d88 は置き換えましたが a.d88 は置き換えられませんでした. 2 "
       "つのイメージが合っていません.",
       "prog: a.d88 was replaced but a.d88 was not: the two images do not "
       "match"},
      {MessageId::kHeldElsewhere,
       {A::User("a.d88")},
       "prog: a.d88: ほかの実行が編集中です. 何も書き込んでいません.",
       "prog: a.d88: another run is editing it; nothing written"},
      {MessageId::kChangedDuringRun,
       {A::User("a.d88")},
       "prog: a.d88 は実行中に変更されました. 何も書き込んでいません.",
       "prog: a.d88 changed during the run; nothing written"},
      {MessageId::kPutBack,
       {A::User("b.d88")},
       "prog: b.d88 は実行前のままです. 何も書き込んでいません.",
       "prog: b.d88 is as it was before the run; nothing written"},
      {MessageId::kInUseElsewhere,
       {A::User("a.d88")},
       "prog: ほかのプログラムが a.d88 を開いているため、何も書き込んでいませ"
       "ん.",
       "prog: another program has a.d88 open; nothing written"},
      {MessageId::kBackupClash,
       {A::User("a.d88"), A::User("a.d88~")},
       "prog: a.d88: バックアップ a.d88~ "
       "がこの実行で使うファイルを置き換えてしまうため、何も書き込んでいませ"
       "ん.",
       "prog: a.d88: its backup a.d88~ would replace a file of this run; "
       "nothing written"},
      {MessageId::kBackupRefused,
       {A::User("a.d88~"), A::Reason(kMissing)},
       "prog: a.d88~: ここにバックアップを置けません: No such file or "
       "directory. 何も書き込んでいません.",
       "prog: a.d88~: cannot keep a backup there: No such file or directory; "
       "nothing written"},
      {MessageId::kCannotPut, {}, "書き戻せません", "cannot put it back"},
      {MessageId::kCatalogueInRun,
       {A::Name(kData), A::Message(MessageId::kCannotDelete), A::Number(3),
        A::Name("BIG")},
       "prog: データ: 削除できません: カタログがエントリ 3 (BIG) "
       "のデータの中にあり、その読み込み結果が変わってしまいます.",
       "prog: データ: cannot delete: the catalogue lies in the run of entry 3 "
       "(BIG), which would read otherwise"},
      {MessageId::kCannotAdd, {}, "追加できません", "cannot add"},
      {MessageId::kCannotDelete, {}, "削除できません", "cannot delete"},
      {MessageId::kCannotRename, {}, "名前を変更できません", "cannot rename"},
      {MessageId::kCannotRenameTo,
       {A::User("NEW"), A::Text("-"), A::Name("OLD")},
       "OLD の名前をこれに変更できません",
       "cannot rename OLD to it"},
      {MessageId::kEntryEmpty,
       {A::Message(MessageId::kCannotDelete)},
       "prog: 削除できません: 空の名前はどのエントリも指しません. 名前か #N "
       "で指定してください",
       "prog: cannot delete: an empty name names no entry; give a name or #N"},
      {MessageId::kEntryNotFound,
       {A::User("NOTES"), A::Message(MessageId::kCannotDelete)},
       "prog: NOTES: 削除できません: この名前の使用中のエントリはありません",
       "prog: NOTES: cannot delete: no entry in use has this name"},
      {MessageId::kEntryNoNumber,
       {A::User("#200"), A::Message(MessageId::kCannotRename), A::Number(117)},
       "prog: #200: 名前を変更できません: エントリの番号は #0 から #117 "
       "までです",
       "prog: #200: cannot rename: entries are numbered #0 to #117"},
      {MessageId::kEntryUnused,
       {A::User("#5"), A::Message(MessageId::kCannotDelete)},
       "prog: #5: 削除できません: このエントリは使われていません",
       "prog: #5: cannot delete: the entry is not in use"},
      {MessageId::kEntryAmbiguous,
       {A::User("A"), A::Message(MessageId::kCannotRename), A::Number(2)},
       "prog: A: 名前を変更できません: 2 個のエントリがこの名前です. #N で 1 "
       "つを指定してください",
       "prog: A: cannot rename: 2 entries have this name; give one as #N"},
      {MessageId::kEntryDeletedToo,
       {A::Name("OLD"), A::Message(MessageId::kCannotRename), A::Number(3)},
       "prog: OLD: 名前を変更できません: エントリ #3 は同じ実行で削除されます",
       "prog: OLD: cannot rename: entry #3 is deleted in the same run"},
      {MessageId::kEntryRenamedTwice,
       {A::Name("OLD"), A::Message(MessageId::kCannotRename), A::Number(3)},
       "prog: OLD: 名前を変更できません: エントリ #3 の名前を 2 "
       "回変更しようとしています",
       "prog: OLD: cannot rename: entry #3 is renamed twice in one run"},
      {MessageId::kPutNoRoomShared,
       {A::User("NOTES"), A::Number(3000), A::Number(2048), A::Number(4),
        A::Name("OTHER")},
       "prog: NOTES: 3000 バイトを入れる空きがありません. セクタをエントリ 4 "
       "(OTHER) と共有しているためその場には書けず、最も長い空き領域は 2048 "
       "バイトです.",
       "prog: NOTES: no room for 3000 bytes: its sectors are shared with entry "
       "4 (OTHER), so it cannot stay in place, and the longest free run is "
       "2048 bytes"},
      {MessageId::kPutNoRoomCatalogue,
       {A::User("NOTES"), A::Number(3000), A::Number(0)},
       "prog: NOTES: 3000 バイトを入れる空きがありません. "
       "セクタをカタログと共有しているためその場には書けず、最も長い空き領域は "
       "0 バイトです.",
       "prog: NOTES: no room for 3000 bytes: its sectors are shared with the "
       "catalogue, so it cannot stay in place, and the longest free run is 0 "
       "bytes"},
      {MessageId::kPutUnsafeLayout,
       {A::User("a.d88")},
       "prog: a.d88: "
       "ディスクどうしがバイトを共有しており、安全に書き込めません. "
       "何も書き込んでいません.",
       "prog: a.d88: its disks share bytes in a way no edit can be planned for "
       "safely; nothing written"},
      {MessageId::kOutputCount,
       {A::Number(2), A::Number(1)},
       "prog: -o はイメージファイルごとに 1 つ指定してください "
       "(イメージファイル 2 個、-o 1 個)",
       "prog: give one -o for each image file (2 image file(s), 1 -o)"},
      {MessageId::kOutputStandard,
       {},
       "prog: -o -: イメージは標準出力には書き出せません",
       "prog: -o -: an image is never written to standard output"},
      {MessageId::kOutputCannotWrite,
       {A::User("x/new.d88"), A::Reason(kMissing)},
       "prog: x/new.d88: 書き込めません: No such file or directory",
       "prog: x/new.d88: cannot write there: No such file or directory"},
      {MessageId::kOutputIsImage,
       {A::User("b.d88"), A::User("B.d88")},
       "prog: b.d88: 読み込み中の別のイメージ B.d88 です. 書き込みません",
       "prog: b.d88: refused: it is B.d88, another image being read"},
      {MessageId::kOutputTwice,
       {A::User("new.d88")},
       "prog: new.d88: -o に 2 回指定されています",
       "prog: new.d88: given twice as -o"},
      {MessageId::kRenameNoSlash,
       {A::User("OLD")},
       "prog: --rename=OLD: ENTRY/NEW の形で指定してください",
       "prog: --rename=OLD: give ENTRY/NEW"},
      {MessageId::kTooManyEdits,
       {A::Number(1024)},
       "prog: 編集が多すぎます (1024 個まで)",
       "prog: too many edits (at most 1024)"},
      {MessageId::kNewUsage,
       {},
       "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"
       "詳しくは 'd88new --help' を実行してください.",
       "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"
       "Try 'd88new --help' for more information."},
      {MessageId::kNewBadMedia,
       {A::User("3D")},
       "prog: --media=3D: 2D か 2DD を指定してください.",
       "prog: --media=3D: not 2D or 2DD"},
      {MessageId::kNewBadTracks,
       {A::User("2")},
       "prog: --tracks=2: トラック数は 3 から 164 までです.",
       "prog: --tracks=2: not a track count from 3 to 164"},
      {MessageId::kNewBadName,
       {A::User("X")},
       "prog: --name=X: 名前を Shift_JIS で表せません",
       "prog: --name=X: the name has no Shift_JIS spelling"},
      {MessageId::kNewNameTooLong,
       {A::User("X")},
       "prog: --name=X: 名前が Shift_JIS で 16 バイトを超えています",
       "prog: --name=X: the name is longer than 16 bytes in Shift_JIS"},
      {MessageId::kNewExists,
       {A::User("a.d88")},
       "prog: a.d88: 既にあります. 何も書き込んでいません (--force "
       "で置き換えます).",
       "prog: a.d88: already exists; nothing written (--force replaces it)"},
      {MessageId::kNewSameFile,
       {A::User("a.d88"), A::User("./a.d88")},
       "prog: a.d88 と ./a.d88 は同じファイルです. 何も書き込んでいません.",
       "prog: a.d88 and ./a.d88 are the same file; nothing written"},
      {MessageId::kNewCannotWrite,
       {A::User("a.d88"), A::Failure(kMissing)},
       "prog: a.d88: イメージを作れません (オープンできません: No such file or "
       "directory).",
       "prog: a.d88: cannot make the image: cannot open: No such file or "
       "directory"},
      {MessageId::kNewPartlyMade,
       {A::User("b.d88"), A::User("a.d88")},
       "prog: b.d88 は作りましたが a.d88 は作れませんでした.",
       "prog: b.d88 was made but a.d88 was not"},
      {MessageId::kNoImage,
       {},
       "prog: イメージが指定されていません.",
       "prog: no image given"},
      {MessageId::kTryHelp,
       {},
       "詳しくは 'prog --help' を実行してください.",
       "Try 'prog --help' for more information."},
      {MessageId::kPatternUnmatched,
       {A::User("*.txt")},
       "prog: *.txt: このパターンに一致するエントリはありません.",
       "prog: *.txt: no entry matches this pattern"},
      {MessageId::kWrongOrderFiles,
       {A::User("B.d88"), A::User("A.d88")},
       "",
       "prog: the disks seem to be in the wrong order: track 1 of B.d88 holds "
       "no catalogue, track 1 of A.d88 does; give A.d88 first",
       "prog: ディスクの順序が逆のようです: B.d88 のトラック 1 "
       "にはカタログがなく、A.d88 のトラック 1 にあります. A.d88 "
       "を先に指定してください."},
      {MessageId::kWrongOrderOneFile,
       {A::User("AB.d88")},
       "",
       "prog: the disks seem to be in the wrong order: track 1 of Disk A in "
       "AB.d88 holds no catalogue, track 1 of its Disk B does; the disks "
       "within one file cannot be swapped",
       "prog: ディスクの順序が逆のようです: AB.d88 の Disk A のトラック 1 "
       "にはカタログがなく、Disk B のトラック 1 にあります. 1 "
       "つのファイルの中のディスクは入れ替えられません."},
      {MessageId::kCatalogueNeeds,
       {},
       "",
       "prog: the catalogue needs sectors R01 and R02 of track 01 (C00 H01) of "
       "Disk A with size code N3, 1024 bytes each",
       "prog: カタログには Disk A のトラック 01 (C00 H01) のセクタ R01 と R02 "
       "(サイズコード N3、各 1024 バイト) が必要です"},
      {MessageId::kCatalogueNotPlausible,
       {},
       "",
       "prog: sectors R01 and R02 of track 01 of Disk A seem to hold no "
       "catalogue: an entry in use names a disk, track, sector or size that no "
       "file has",
       "prog: Disk A のトラック 01 の 2 つのセクタはカタログではないようです: "
       "使用中のエントリが、ファイルにはありえないディスク、トラック、セクタ、"
       "サイズを指しています"},
      {MessageId::kTrackDiskUnreadable,
       {},
       "",
       "prog: Disk A cannot be read",
       "prog: Disk A を読み込めません"},
      {MessageId::kTrackAbsent,
       {},
       "",
       "prog: track 01 of Disk A is absent",
       "prog: Disk A のトラック 01 がありません"},
      {MessageId::kTrackNoRecord,
       {},
       "",
       "prog: track 01 of Disk A holds no record that can be read",
       "prog: Disk A のトラック 01 には読み込めるレコードがありません"},
      {MessageId::kTrackRecords,
       {A::Number(16), A::Cp932("  C00 H01 R01-10 N1 256 bytes")},
       "",
       "prog: track 01 of Disk A holds 16 record(s):  C00 H01 R01-10 N1 256 "
       "bytes",
       "prog: Disk A のトラック 01 には 16 個のレコードがあります:  C00 H01 "
       "R01-10 N1 256 bytes"},
      {MessageId::kTrackManyRecords,
       {A::Number(256), A::Cp932("  C00 H01 R01-ff N1 256 bytes")},
       "",
       "prog: track 01 of Disk A holds more than 256 records:  C00 H01 R01-ff "
       "N1 256 bytes",
       "prog: Disk A のトラック 01 には 256 個を超えるレコードがあります:  C00 "
       "H01 R01-ff N1 256 bytes"},
      {MessageId::kBytesUnit, {}, "", " bytes", " バイト"},
      {MessageId::kFatDisk,
       {A::User("a.d88")},
       "",
       "prog: Disk A of a.d88 is an MS-DOS (FAT) disk: its first sector holds "
       "a BIOS parameter block",
       "prog: a.d88 の Disk A は MS-DOS (FAT) のディスクです: 最初のセクタに "
       "BIOS パラメータブロックがあります"},
      {MessageId::kPutWrongOrder,
       {A::User("a.d88")},
       "prog: a.d88: Disk A のトラック 1 はカタログではないようです. "
       "書き込むとファイルのデータを壊すため、何も書き込んでいません.",
       "prog: a.d88: track 1 of Disk A seems to hold no catalogue, and writing "
       "into it would damage file data; nothing written"},
      {MessageId::kPutOtherSpelling,
       {A::User("DATA"), A::Name("DATA"), A::Message(MessageId::kLocaleUtf8)},
       "prog: DATA: エントリ DATA と内容が違いますが、このロケールではなく "
       "UTF-8 のロケール (LC_ALL=C.UTF-8 など) でのファイル名です. UTF-8 "
       "のロケール (LC_ALL=C.UTF-8 など) で実行してください",
       "prog: DATA: differs from entry DATA, but is its file only in a UTF-8 "
       "locale (such as LC_ALL=C.UTF-8), not in this locale; run in a UTF-8 "
       "locale (such as LC_ALL=C.UTF-8) to put it"},
      {MessageId::kPutOtherSpellingToo,
       {A::User("DATA2"), A::Name("DATA"), A::Message(MessageId::kLocaleC),
        A::User("DATA")},
       "prog: 警告: DATA2 は C ロケール (LC_ALL=C) でのエントリ DATA "
       "のファイル名で、このロケールの DATA と内容が違います. DATA "
       "を書き込みます.",
       "prog: warning: DATA2, entry DATA's file in the C locale (LC_ALL=C), "
       "differs from DATA, its file in this locale; DATA is put"},
      {MessageId::kLocaleUtf8,
       {},
       "UTF-8 のロケール (LC_ALL=C.UTF-8 など)",
       "a UTF-8 locale (such as LC_ALL=C.UTF-8)"},
      {MessageId::kLocaleC,
       {},
       "C ロケール (LC_ALL=C)",
       "the C locale (LC_ALL=C)"},
      {MessageId::kStopNoDisk, {}, "ディスクが範囲外です", "disk out of range"},
      {MessageId::kStopNoTrack, {}, "トラックがありません", "track absent"},
      {MessageId::kStopFirstNotFound,
       {},
       "最初のセクタが見つかりません",
       "first sector not found"},
      {MessageId::kStopNotFound,
       {},
       "セクタが見つかりません",
       "sector not found"},
      {MessageId::kStopFirstCutShort,
       {},
       "最初のセクタがファイルの終わりで切れています",
       "first sector cut short by the end of the file"},
      {MessageId::kStopCutShort,
       {},
       "セクタがファイルの終わりで切れています",
       "sector cut short by the end of the file"},
      {MessageId::kStopFirstShort,
       {},
       "最初のセクタが短すぎます",
       "first sector short"},
      {MessageId::kStopShort, {}, "短いセクタがあります", "short sector"},
      {MessageId::kStopReadError, {}, "読み込みエラー", "read error"},
      {MessageId::kStopEmpty, {}, "空です", "empty"},
      {MessageId::kStopComplete, {}, "すべて読み込めました", "complete"},
      {MessageId::kProblemEmpty, {}, "名前が空です", "empty"},
      {MessageId::kProblemDotFirst,
       {},
       "'.' で始まっています",
       "begins with '.'"},
      {MessageId::kProblemSlash, {}, "'/' を含んでいます", "holds '/'"},
      {MessageId::kProblemHost,
       {},
       "このホストのファイル名になりません",
       "not a file name on this host"},
      {MessageId::kOwnIsFolder, {}, "フォルダです", "Is a folder"},
      {MessageId::kOwnIsDevice,
       {},
       "端末かデバイスで、ファイルではありません",
       "Is a terminal or device, not a file"},
      {MessageId::kOwnNoTemporaryName,
       {},
       "空いている一時ファイル名がありません",
       "No free temporary name"},
      {MessageId::kOwnNameNotRepresented,
       {},
       "このホストでは名前を表せません",
       "Name cannot be spelled on this host"},
      {MessageId::kOwnReadOnly,
       {},
       "読み取り専用のファイルです",
       "The file is read-only"},
      {MessageId::kOwnNotRegularFile,
       {},
       "通常のファイルではありません",
       "Not a regular file"},
      {MessageId::kOwnTooManyTemporaryFiles,
       {},
       "一時ファイルが多すぎます",
       "Too many temporary files at once"},
      {MessageId::kOwnStickyFolder,
       {},
       "ほかのユーザーのファイルで、所有者しか置き換えられないフォルダにあり"
       "ます",
       "Another user's file in a folder where only its owner may replace it"},
      {MessageId::kOwnDanglingLink,
       {},
       "どこも指していないシンボリックリンクです",
       "A symbolic link to nothing"},
      {MessageId::kOwnHeldElsewhere,
       {},
       "ほかの実行が編集中のファイルです",
       "Another run is editing the file"},
      {MessageId::kOwnUnknown, {}, "不明な理由です", "Unknown reason"},
      {MessageId::kOpOpen, {}, "オープンできません", "cannot open"},
      {MessageId::kOpCreate, {}, "作成できません", "cannot create"},
      {MessageId::kOpRead, {}, "読み込めません", "cannot read"},
      {MessageId::kOpWrite, {}, "書き込めません", "cannot write"},
      {MessageId::kOpClose, {}, "クローズできません", "cannot close"},
      {MessageId::kOpRename, {}, "名前を変更できません", "cannot rename"},
      {MessageId::kOpRemove, {}, "削除できません", "cannot remove"},
      {MessageId::kOpChangeFolder,
       {},
       "フォルダに移動できません",
       "cannot change folder"},
      {MessageId::kOpMakeFolder,
       {},
       "フォルダを作れません",
       "cannot make folder"},
      {MessageId::kOpCopy,
       {},
       "一時コピーを作れません",
       "cannot make a temporary copy"},
      {MessageId::kOpSync,
       {},
       "ディスクに同期できません",
       "cannot sync to disk"},
      {MessageId::kOpInspect, {}, "調べられません", "cannot inspect"},
      {MessageId::kOpPermissions,
       {},
       "アクセス権を設定できません",
       "cannot set permissions"},
      {MessageId::kOpLink, {}, "リンクできません", "cannot link"},
      {MessageId::kCheckSize, {}, "サイズが変わりました", "its size changed"},
      {MessageId::kCheckOutside,
       {},
       "計画したセクタの外のバイトが変わりました",
       "a byte outside the planned sectors changed"},
      {MessageId::kCheckDisks,
       {},
       "ディスクが変わりました",
       "the disks changed"},
      {MessageId::kCheckCatalogue,
       {},
       "カタログが計画と違います",
       "the catalogue differs"},
      {MessageId::kCheckFilePut,
       {},
       "書き込んだファイルが読み戻せません",
       "a file put does not read back"},
      {MessageId::kCheckOtherEntry,
       {},
       "ほかのエントリの読み込み結果が変わりました",
       "another entry reads differently"},
      {MessageId::kVerdictReplacesImage,
       {},
       "そのファイルは読み込み中のイメージを置き換えることになります",
       "its file would replace an image being read"},
  };
  ASSERT_EQ(std::size(cases), static_cast<size_t>(MessageId::kCount));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    ASSERT_EQ(static_cast<size_t>(c.id), i) << "in the order of the table";
    SCOPED_TRACE(c.english);
    const std::string japanese =
        c.japanese.empty() ? "" : d88test::Cp932(c.japanese + "\n");
    EXPECT_EQ(Said(c.id, Language::kCLocale, c.args), japanese);
    EXPECT_EQ(Said(c.id, Language::kJapanese, c.args),
              c.japanese_locale.empty()
                  ? japanese
                  : d88test::Cp932(c.japanese_locale + "\n"));
    // Names are code page 932 in English too.
    EXPECT_EQ(Said(c.id, Language::kEnglish, c.args),
              d88test::Cp932(c.english + "\n"));
  }
}

// The port layer's own reasons, and what failed, are the table's words: in
// Japanese no English word of the programs' own is left, and in English they
// are the port layer's words, so that the two cannot drift apart.
TEST(MessagesTest, TheTableWordsThePortLayersReasons) {
  using port::Operation;
  using port::OwnReason;
  using port::Status;
  using A = MessageArg;
  const struct {
    OwnReason reason;
    std::string japanese;
  } reasons[] = {
      {OwnReason::kIsFolder, "フォルダです"},
      {OwnReason::kIsDevice, "端末かデバイスで、ファイルではありません"},
      {OwnReason::kNoTemporaryName, "空いている一時ファイル名がありません"},
      {OwnReason::kNameNotRepresented, "このホストでは名前を表せません"},
      {OwnReason::kReadOnly, "読み取り専用のファイルです"},
      {OwnReason::kNotRegularFile, "通常のファイルではありません"},
      {OwnReason::kTooManyTemporaryFiles, "一時ファイルが多すぎます"},
      {OwnReason::kStickyFolder,
       "ほかのユーザーのファイルで、所有者しか置き換えられないフォルダにあり"
       "ます"},
      {OwnReason::kDanglingLink, "どこも指していないシンボリックリンクです"},
      {OwnReason::kHeldElsewhere, "ほかの実行が編集中のファイルです"},
  };
  for (const auto& c : reasons) {
    const Status status = Status::Own(Operation::kCreate, c.reason);
    char words[256];
    const std::string english = port::DescribeReason(status, words, 256);
    SCOPED_TRACE(english);
    const std::vector<A> args = {A::User("a.d88"), A::Failure(status)};
    EXPECT_EQ(Said(MessageId::kPutCannotCopy, Language::kCLocale, args),
              d88test::Cp932("prog: a.d88: 新しいイメージを書き込めません "
                             "(作成できません: " +
                             c.japanese + "). 何も書き込んでいません.\n"));
    EXPECT_EQ(Said(MessageId::kPutCannotCopy, Language::kEnglish, args),
              "prog: a.d88: cannot write the new image: cannot create: " +
                  english + "; nothing written\n");
  }
  const std::string japanese_operations[] = {
      "",
      "オープンできません",
      "作成できません",
      "読み込めません",
      "書き込めません",
      "クローズできません",
      "名前を変更できません",
      "削除できません",
      "フォルダに移動できません",
      "フォルダを作れません",
      "一時コピーを作れません",
      "ディスクに同期できません",
      "調べられません",
      "アクセス権を設定できません",
      "リンクできません",
  };
  for (int i = 1; i <= static_cast<int>(Operation::kLink); ++i) {
    const auto operation = static_cast<Operation>(i);
    const Status status = Status::FromErrno(operation, ENOENT);
    SCOPED_TRACE(port::OperationName(operation));
    const std::vector<A> args = {A::User("a.d88"), A::Operation(status),
                                 A::Reason(status)};
    EXPECT_EQ(Said(MessageId::kCannotOpen, Language::kEnglish, args),
              std::string("prog: a.d88: cannot ") +
                  port::OperationName(operation) +
                  ": No such file or directory\n");
    EXPECT_EQ(Said(MessageId::kInfoCannotOpen, Language::kJapanese, args),
              d88test::Cp932("prog: a.d88: ファイルをオープンできません (" +
                             japanese_operations[i] +
                             ": No such file or directory)\n"));
  }
}

// A log keeps what is said, as UTF-8 in the language's words, without the
// program's name: whole, and from the words after the names it begins with.
TEST(MessagesTest, ALogKeepsEachMessageAndItsWordsOfWhy) {
  using A = MessageArg;
  static MessageLog log;
  const std::string written = d88test::WrittenText([](std::FILE* file) {
    TextOut out(file);
    Messages messages(&out, Language::kCLocale, "prog");
    messages.KeepIn(&log);
    log.set_subject(7);
    messages.Say(MessageId::kNameSpace,
                 {A::User("A B"), A::Message(MessageId::kCannotRenameTo),
                  A::Name("\x83\x66")});
    log.set_subject(-1);
    messages.Say(MessageId::kPutNothingWritten, {A::Number(1)});
    messages.Say(MessageId::kOutputStandard);
  });
  // What goes to the stream is as ever.
  EXPECT_EQ(written,
            d88test::Cp932("prog: A B: デ の名前をこれに変更できません: "
                           "名前に空白があります\n"
                           "prog: 1 個の編集を受け付けませんでした. "
                           "何も書き込んでいません.\n"
                           "prog: -o -: "
                           "イメージは標準出力には書き出せません\n"));
  const struct {
    MessageId id;
    int32_t subject;
    std::string text;
    std::string words;
  } kept[] = {
      {MessageId::kNameSpace, 7,
       "A B: デ の名前をこれに変更できません: 名前に空白があります",
       "名前に空白があります"},
      {MessageId::kPutNothingWritten, -1,
       "1 個の編集を受け付けませんでした. 何も書き込んでいません.",
       "1 個の編集を受け付けませんでした. 何も書き込んでいません."},
      {MessageId::kOutputStandard, -1,
       "-o -: イメージは標準出力には書き出せません",
       "-o -: イメージは標準出力には書き出せません"},
  };
  ASSERT_EQ(log.count(), 3);
  for (int32_t i = 0; i < log.count(); ++i) {
    const MessageLog::Said& said = log.said(i);
    EXPECT_EQ(said.id, kept[i].id);
    EXPECT_EQ(said.subject, kept[i].subject);
    EXPECT_EQ(std::string(log.text() + said.start, said.end - said.start),
              kept[i].text);
    EXPECT_EQ(std::string(log.text() + said.words, said.end - said.words),
              kept[i].words);
  }
}

}  // namespace
}  // namespace d88
