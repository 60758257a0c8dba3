// SPDX-License-Identifier: MIT

#include "tool/messages.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "port/check.h"
#include "port/text.h"

namespace d88 {

namespace {

// One row per MessageId, found by the id's value used as an index. The static_asserts below check
// the row order and the English forms.
struct MessageRow {
  // This must equal the row's position in kMessages; RowsFollowTheIds enforces that when
  // compiling.
  MessageId id;
  // In the order of Language: the C locale's form (null: it says nothing),
  // the Japanese locales' (null: the same as the C locale's), English.
  const char* forms[kLanguageCount];
};

// Japanese forms are code page 932 bytes, shown in the comment above each
// (the Japanese locales' where only they have one).
constexpr MessageRow kMessages[] = {
    // --- Both programs (and any further one)
    {MessageId::kUnknownOption,
     // %0: %1 は不明なオプションです.
     {"%0: %1 "
      "\x82\xCD\x95\x73\x96\xBE\x82\xC8\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93"
      "\x82\xC5\x82\xB7.",
      nullptr, "%0: unknown option '%1'"}},
    {MessageId::kMissingValue,
     // %0: オプション %1 には値が必要です.
     {"%0: \x83\x49\x83\x76\x83\x56\x83\x87\x83\x93 %1 "
      "\x82\xC9\x82\xCD\x92\x6C\x82\xAA\x95\x4B\x97\x76\x82\xC5\x82\xB7.",
      nullptr, "%0: option '%1' needs a value"}},
    {MessageId::kUnexpectedValue,
     // %0: オプション %1 は値をとりません.
     {"%0: \x83\x49\x83\x76\x83\x56\x83\x87\x83\x93 %1 "
      "\x82\xCD\x92\x6C\x82\xF0\x82\xC6\x82\xE8\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: option '%1' takes no value"}},
    {MessageId::kConflictingOptions,
     // %0: %1 と %2 は同時に使えません.
     {"%0: %1 \x82\xC6 %2 "
      "\x82\xCD\x93\xAF\x8E\x9E\x82\xC9\x8E\x67\x82\xA6\x82\xDC\x82\xB9\x82\xF1"
      ".",
      nullptr, "%0: %1 cannot be used with %2"}},
    {MessageId::kTooManyPatterns,
     // %0: パターンが多すぎます (%1 個まで).
     {"%0: "
      "\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC"
      "\x82\xB7 (%1 \x8C\xC2\x82\xDC\x82\xC5).",
      nullptr, "%0: too many patterns (at most %1)"}},
    {MessageId::kCannotWriteOutput,
     // %0: 標準出力に書き込めません: %1
     {"%0: "
      "\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
      "\x82\xDC\x82\xB9\x82\xF1: %1",
      nullptr, "%0: cannot write standard output: %1"}},
    {MessageId::kLocaleNotLoaded,
     // %0: 警告: ロケール %1 を読み込めません. 名前とテキストは Shift_JIS
     // のバイトのまま書き出します.
     {"%0: \x8C\x78\x8D\x90: \x83\x8D\x83\x50\x81\x5B\x83\x8B %1 "
      "\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1. "
      "\x96\xBC\x91\x4F\x82\xC6\x83\x65\x83\x4C\x83\x58\x83\x67\x82\xCD "
      "Shift_JIS "
      "\x82\xCC\x83\x6F\x83\x43\x83\x67\x82\xCC\x82\xDC\x82\xDC\x8F\x91\x82\xAB"
      "\x8F\x6F\x82\xB5\x82\xDC\x82\xB7.",
      nullptr,
      "%0: warning: locale '%1' cannot be loaded; names and text stay "
      "Shift_JIS bytes"}},
    {MessageId::kCompressedImage,
     // (Japanese locales) %0: 警告: %1: %2 のデータで、D88
     // イメージではありません (先に展開してください)
     {nullptr,
      "%0: \x8C\x78\x8D\x90: %1: %2 "
      "\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xC5\x81\x41"
      "D88 "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB9\x82\xF1 "
      "(\x90\xE6\x82\xC9\x93\x57\x8A\x4A\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82"
      "\xB3\x82\xA2)",
      "%0: warning: %1: %2 data, not a D88 image (unpack it first)"}},
    {MessageId::kSizeBelowHeader,
     // (Japanese locales) %0: 警告: %1: D88 イメージではありません:
     // 最初のディスクのサイズ欄 %2 がディスクのヘッダ (688 バイト)
     // より小さくなっています
     {nullptr,
      "%0: \x8C\x78\x8D\x90: %1: D88 "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB9\x82\xF1: "
      "\x8D\xC5\x8F\x89\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x83\x54"
      "\x83\x43\x83\x59\x97\x93 %2 "
      "\x82\xAA\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x83\x77\x83\x62\x83\x5F"
      " (688 \x83\x6F\x83\x43\x83\x67) "
      "\x82\xE6\x82\xE8\x8F\xAC\x82\xB3\x82\xAD\x82\xC8\x82\xC1\x82\xC4\x82\xA2"
      "\x82\xDC\x82\xB7",
      "%0: warning: %1: not a D88 image: its first disk's size field, %2, is "
      "smaller than a disk header (688 bytes)"}},
    {MessageId::kSizePastEnd,
     // (Japanese locales) %0: 警告: %1: D88 イメージではありません:
     // 最初のディスクのサイズ欄 %2 バイトがファイルの終わりを越えています
     {nullptr,
      "%0: \x8C\x78\x8D\x90: %1: D88 "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB9\x82\xF1: "
      "\x8D\xC5\x8F\x89\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x83\x54"
      "\x83\x43\x83\x59\x97\x93 %2 "
      "\x83\x6F\x83\x43\x83\x67\x82\xAA\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC"
      "\x8F\x49\x82\xED\x82\xE8\x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC"
      "\x82\xB7",
      "%0: warning: %1: not a D88 image: its first disk's size field, %2 "
      "bytes, reaches past the end of the file"}},
    // --- d88extract
    {MessageId::kExtractUsage,
     // Usage: %1 [d88file]; in Japanese locales the options line and
     // 詳しくは 'd88extract --help' を実行してください.
     {"Usage: %1 [d88file]",
      "Usage: d88extract [OPTION]... IMAGE...\n"
      "\x8F\xDA\x82\xB5\x82\xAD\x82\xCD 'd88extract --help' "
      "\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      "Usage: d88extract [OPTION]... IMAGE...\nTry 'd88extract --help' for "
      "more information."}},
    {MessageId::kCannotOpen,
     // ファイルをオープンできません.
     {"\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: %2: %3"}},
    {MessageId::kCannotOpenOneOf,
     // %1: ファイルをオープンできません.
     {"%1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: %2: %3"}},
    {MessageId::kTwoDisks,
     // Disk AとDisk Bが連結したイメージを使用してください.
     {"Disk A\x82\xC6"
      "Disk "
      "B\x82\xAA\x98\x41\x8C\x8B\x82\xB5\x82\xBD\x83\x43\x83\x81\x81\x5B\x83"
      "\x57\x82\xF0\x8E\x67\x97\x70\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82"
      "\xA2.",
      nullptr,
      "%0: fewer than two disks found (%1); extraction needs Disk A and Disk "
      "B, in one image file or one file each"}},
    {MessageId::kCannotEnterFolder,
     // %0: %1 に展開できません: %2
     {"%0: %1 "
      "\x82\xC9\x93\x57\x8A\x4A\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: cannot extract into %1: %2"}},
    {MessageId::kCannotMakeFolder,
     // %0: %1 の隣にフォルダを作れません: %2
     {"%0: %1 "
      "\x82\xCC\x97\xD7\x82\xC9\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0\x8D\xEC"
      "\x82\xEA\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: cannot make a folder beside %1: %2"}},
    {MessageId::kCatalogueUnreadable,
     // カタログを読み込めません.
     {"\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr,
      "%0: catalogue of Disk A: only %1 of 2048 bytes could be read (%2)"}},
    {MessageId::kFileUnreadable,
     // %1: ファイルを読み込めません.
     {"%1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: nothing could be read (%2)"}},
    {MessageId::kFilePartial,
     // %1: ファイルの一部を読み込めません.
     {"%1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x88\xEA\x95\x94\x82\xF0\x93\xC7"
      "\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: only %2 of %3 bytes could be read (%4)"}},
    {MessageId::kNameRefused,
     // %1: ファイル名が正しくありません.
     {"%1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x90\xB3\x82\xB5\x82\xAD"
      "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: name refused: %2"}},
    {MessageId::kWriteFailed,
     // %1: ファイルを書き込めません.
     {"%1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: cannot write: %2"}},
    {MessageId::kKeptOldFile,
     // %1: 既にあるファイルは置き換えません.
     {"%1: "
      "\x8A\xF9\x82\xC9\x82\xA0\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD"
      "\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: not replaced: the file is already there"}},
    {MessageId::kNameCollision,
     // %1: エントリ %2 (%3)
     // と同じファイルになるため、そのファイルを置き換えました.
     {"%1: \x83\x47\x83\x93\x83\x67\x83\x8A %2 (%3) "
      "\x82\xC6\x93\xAF\x82\xB6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x82\xC8"
      "\x82\xE9\x82\xBD\x82\xDF\x81\x41\x82\xBB\x82\xCC\x83\x74\x83\x40\x83\x43"
      "\x83\x8B\x82\xF0\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB5\x82\xBD"
      ".",
      nullptr,
      "%0: %1: replaced the file of entry %2 (%3): both names give one file "
      "here"}},
    {MessageId::kReplacesImage,
     // %1: 読み込み中のイメージ %2 を置き換えることになるため、書き込みません.
     {"%1: "
      "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xCC\x83\x43\x83\x81\x81\x5B"
      "\x83\x57 %2 "
      "\x82\xF0\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\x82\xB1\x82\xC6\x82\xC9"
      "\x82\xC8\x82\xE9\x82\xBD\x82\xDF\x81\x41\x8F\x91\x82\xAB\x8D\x9E\x82\xDD"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: refused: it would replace the image %2"}},
    // --- d88info
    {MessageId::kInfoUsage,
     // Usage: d88info [--tracks] [--json] IMAGE... / 詳しくは 'd88info --help'
     // を実行してください.
     {"Usage: d88info [--tracks] [--json] "
      "IMAGE...\n\x8F\xDA\x82\xB5\x82\xAD\x82\xCD 'd88info --help' "
      "\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      nullptr,
      "Usage: d88info [--tracks] [--json] IMAGE...\nTry 'd88info --help' for "
      "more information."}},
    {MessageId::kInfoCannotOpen,
     // %0: %1: ファイルをオープンできません (%2: %3)
     {"%0: %1: "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1 (%2: %3)",
      nullptr, "%0: %1: %2: %3"}},
    // --- d88put
    {MessageId::kPutUsage,
     // Usage: d88put [OPTION]... IMAGE...
     // 詳しくは 'd88put --help' を実行してください.
     {"Usage: d88put [OPTION]... IMAGE...\n\x8F\xDA\x82\xB5\x82\xAD\x82\xCD "
      "'d88put --help' "
      "\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      nullptr,
      "Usage: d88put [OPTION]... IMAGE...\nTry 'd88put --help' for more "
      "information."}},
    {MessageId::kPutCannotOpen,
     // %0: %1: オープンできません: %2
     {"%0: %1: "
      "\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1"
      ": %2",
      nullptr, "%0: %1: cannot open: %2"}},
    {MessageId::kPutNotAFile,
     // %0: %1: 書き戻せません: 通常のファイルではありません
     // (標準入力、パイプ、デバイス)
     {"%0: %1: \x8F\x91\x82\xAB\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1: "
      "\x92\xCA\x8F\xED\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD"
      "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 "
      "(\x95\x57\x8F\x80\x93\xFC\x97\xCD\x81\x41\x83\x70\x83\x43\x83\x76\x81"
      "\x41\x83\x66\x83\x6F\x83\x43\x83\x58)",
      nullptr,
      "%0: %1: cannot write back: not a regular file (standard input, a pipe "
      "or a device)"}},
    {MessageId::kPutReadOnly,
     // %0: %1: 書き戻せません: 読み取り専用のファイルです
     {"%0: %1: \x8F\x91\x82\xAB\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1: "
      "\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x90\xEA\x97\x70\x82\xCC\x83\x74\x83\x40"
      "\x83\x43\x83\x8B\x82\xC5\x82\xB7",
      nullptr, "%0: %1: cannot write back: the file is read-only"}},
    {MessageId::kPutCannotWriteBack,
     // %0: %1: 書き戻せません: %2
     {"%0: %1: \x8F\x91\x82\xAB\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: %1: cannot write back: %2"}},
    {MessageId::kPutSameImage,
     // %0: %1: 書き戻せません: %2 と同じファイルです
     {"%0: %1: \x8F\x91\x82\xAB\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1: %2 "
      "\x82\xC6\x93\xAF\x82\xB6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82"
      "\xB7",
      nullptr, "%0: %1: cannot write back: the same file as %2"}},
    {MessageId::kPutTwoDisks,
     // %0: ディスクが 2 枚に足りません. Disk A と Disk B を 1
     // つのファイルで、またはディスクごとのファイルで指定してください.
     {"%0: \x83\x66\x83\x42\x83\x58\x83\x4E\x82\xAA 2 "
      "\x96\x87\x82\xC9\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1. Disk A "
      "\x82\xC6 Disk B \x82\xF0 1 "
      "\x82\xC2\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x81\x41\x82\xDC"
      "\x82\xBD\x82\xCD\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xB2\x82\xC6\x82\xCC"
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x8E\x77\x92\xE8\x82\xB5\x82\xC4"
      "\x82\xAD\x82\xBE\x82\xB3\x82\xA2.",
      nullptr,
      "%0: fewer than two disks: give one file holding Disk A and Disk B, or "
      "one file per disk"}},
    {MessageId::kPutNoCatalogue,
     // %0: %1: カタログ (Disk A のトラック 1、セクタ 1 と 2) を読み込めません.
     // 何も書き込んでいません.
     {"%0: %1: \x83\x4A\x83\x5E\x83\x8D\x83\x4F (Disk A "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E "
      "1\x81\x41\x83\x5A\x83\x4E\x83\x5E 1 \x82\xC6 2) "
      "\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: cannot read the catalogue whole (Disk A, track 1, sectors 1 and "
      "2); nothing written"}},
    {MessageId::kPutSharedRecords,
     // %0: %1: ディスク %2 のトラック %3 がディスク %4 のトラック %5
     // とレコードを共有しています. 何も書き込んでいません.
     {"%0: %1: \x83\x66\x83\x42\x83\x58\x83\x4E %2 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E %3 "
      "\x82\xAA\x83\x66\x83\x42\x83\x58\x83\x4E %4 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E %5 "
      "\x82\xC6\x83\x8C\x83\x52\x81\x5B\x83\x68\x82\xF0\x8B\xA4\x97\x4C\x82\xB5"
      "\x82\xC4\x82\xA2\x82\xDC\x82\xB7. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: disk %2 track %3 shares records with disk %4 track %5; nothing "
      "written"}},
    {MessageId::kPutPastDisk,
     // %0: %1: ディスク %2 のトラック %3 がディスクの終わりを越えています.
     // 何も書き込んでいません.
     {"%0: %1: \x83\x66\x83\x42\x83\x58\x83\x4E %2 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E %3 "
      "\x82\xAA\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8F\x49\x82\xED\x82\xE8"
      "\x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: disk %2 track %3 runs past the end of its disk; nothing "
      "written"}},
    {MessageId::kPutPastFile,
     // %0: %1: ディスク %2 のトラック %3 がファイルの終わりを越えています.
     // 何も書き込んでいません.
     {"%0: %1: \x83\x66\x83\x42\x83\x58\x83\x4E %2 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E %3 "
      "\x82\xAA\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x8F\x49\x82\xED\x82\xE8"
      "\x82\xF0\x89\x7A\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: disk %2 track %3 runs past the end of the file; nothing "
      "written"}},
    {MessageId::kPutIntoHeader,
     // %0: %1: ディスク %2 のトラック %3 がディスクのヘッダに入り込んでいます.
     // 何も書き込んでいません.
     {"%0: %1: \x83\x66\x83\x42\x83\x58\x83\x4E %2 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E %3 "
      "\x82\xAA\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x83\x77\x83\x62\x83\x5F"
      "\x82\xC9\x93\xFC\x82\xE8\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB7"
      ". "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: disk %2 track %3 runs into a disk header; nothing written"}},
    {MessageId::kPutCannotRead,
     // %0: %1: 読み込めません: %2
     {"%0: %1: \x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: %1: cannot read: %2"}},
    {MessageId::kPutWriteProtected,
     // %0: %1: ディスク %2 は書き込み禁止です. 何も書き込んでいません
     // (--ignore-write-protect で書き込めます).
     {"%0: %1: \x83\x66\x83\x42\x83\x58\x83\x4E %2 "
      "\x82\xCD\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E\x7E\x82\xC5\x82\xB7"
      ". "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1 (--ignore-write-protect "
      "\x82\xC5\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB7).",
      nullptr,
      "%0: %1: disk %2 is marked write-protected; nothing written "
      "(--ignore-write-protect writes it anyway)"}},
    {MessageId::kPutCannotEnter,
     // %0: %1: フォルダに移動できません: %2
     {"%0: %1: "
      "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xC9\x88\xDA\x93\xAE\x82\xC5\x82\xAB"
      "\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: %1: cannot enter: %2"}},
    {MessageId::kPutNotRegular,
     // %0: %1: 通常のファイルではありません
     {"%0: %1: "
      "\x92\xCA\x8F\xED\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD"
      "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "%0: %1: not a regular file"}},
    {MessageId::kPutEmpty,
     // %0: %1: 空のファイルです. エントリを空にはしません.
     {"%0: %1: "
      "\x8B\xF3\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7. "
      "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xF0\x8B\xF3\x82\xC9\x82\xCD\x82\xB5"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: empty; an entry is never emptied"}},
    {MessageId::kPutTooLarge,
     // %0: %1: %2 バイトは 1 つのエントリに入る %3 バイトを超えています
     {"%0: %1: %2 \x83\x6F\x83\x43\x83\x67\x82\xCD 1 "
      "\x82\xC2\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xC9\x93\xFC\x82\xE9"
      " %3 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC"
      "\x82\xB7",
      nullptr, "%0: %1: %2 bytes, more than the %3 an entry holds"}},
    {MessageId::kPutIsImage,
     // %0: %1: イメージファイルの 1 つです
     {"%0: %1: "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC"
      " 1 \x82\xC2\x82\xC5\x82\xB7",
      nullptr, "%0: %1: is one of the images"}},
    {MessageId::kPutNoRoom,
     // %0: %1: %2 バイトを入れる空きがありません. 最も長い空き領域は %3
     // バイトです.
     {"%0: %1: %2 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x93\xFC\x82\xEA\x82\xE9\x8B\xF3\x82\xAB"
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1. "
      "\x8D\xC5\x82\xE0\x92\xB7\x82\xA2\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xCD"
      " %3 \x83\x6F\x83\x43\x83\x67\x82\xC5\x82\xB7.",
      nullptr,
      "%0: %1: no room for %2 bytes; the longest free run is %3 bytes"}},
    {MessageId::kNameNotCp932,
     // %0: %1: %2: 名前を Shift_JIS で表せません
     {"%0: %1: %2: \x96\xBC\x91\x4F\x82\xF0 Shift_JIS "
      "\x82\xC5\x95\x5C\x82\xB9\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "%0: %1: %2: the name has no Shift_JIS spelling"}},
    {MessageId::kNameEmpty,
     // %0: %1: %2: 名前が空です
     {"%0: %1: %2: \x96\xBC\x91\x4F\x82\xAA\x8B\xF3\x82\xC5\x82\xB7", nullptr,
      "%0: %1: %2: the name is empty"}},
    {MessageId::kNameTooLong,
     // %0: %1: %2: 名前が Shift_JIS で 9 バイトを超えています
     {"%0: %1: %2: \x96\xBC\x91\x4F\x82\xAA Shift_JIS \x82\xC5 9 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC"
      "\x82\xB7",
      nullptr, "%0: %1: %2: the name is longer than 9 bytes in Shift_JIS"}},
    {MessageId::kNameSpace,
     // %0: %1: %2: 名前に空白があります
     {"%0: %1: %2: "
      "\x96\xBC\x91\x4F\x82\xC9\x8B\xF3\x94\x92\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB7",
      nullptr, "%0: %1: %2: the name holds a space"}},
    {MessageId::kNameControl,
     // %0: %1: %2: 名前に制御文字があります
     {"%0: %1: %2: "
      "\x96\xBC\x91\x4F\x82\xC9\x90\xA7\x8C\xE4\x95\xB6\x8E\x9A\x82\xAA\x82\xA0"
      "\x82\xE8\x82\xDC\x82\xB7",
      nullptr, "%0: %1: %2: the name holds a control character"}},
    {MessageId::kNameDotFirst,
     // %0: %1: %2: 名前が '.' で始まっています (d88extract は書き出しません)
     {"%0: %1: %2: \x96\xBC\x91\x4F\x82\xAA '.' "
      "\x82\xC5\x8E\x6E\x82\xDC\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7 "
      "(d88extract "
      "\x82\xCD\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB9\x82\xF1)",
      nullptr,
      "%0: %1: %2: the name begins with '.', which d88extract refuses"}},
    {MessageId::kNameChanges,
     // %0: %1: %2: d88extract は別の名前で書き出します
     {"%0: %1: %2: d88extract "
      "\x82\xCD\x95\xCA\x82\xCC\x96\xBC\x91\x4F\x82\xC5\x8F\x91\x82\xAB\x8F\x6F"
      "\x82\xB5\x82\xDC\x82\xB7",
      nullptr, "%0: %1: %2: d88extract would write it under another name"}},
    {MessageId::kNameTaken,
     // %0: %1: %2: エントリ %4 (%5) と同じファイルになります
     {"%0: %1: %2: \x83\x47\x83\x93\x83\x67\x83\x8A %4 (%5) "
      "\x82\xC6\x93\xAF\x82\xB6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x82\xC8"
      "\x82\xE8\x82\xDC\x82\xB7",
      nullptr, "%0: %1: %2: entry %4 (%5) would give the same file"}},
    {MessageId::kAddTaken,
     // %0: %1: 追加できません: このファイルには既にエントリがあります
     {"%0: %1: \x92\xC7\x89\xC1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: "
      "\x82\xB1\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x82\xCD\x8A\xF9"
      "\x82\xC9\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB7",
      nullptr, "%0: %1: cannot add: an entry already has this file"}},
    {MessageId::kAddNoEntry,
     // %0: %1: 追加できません: カタログのエントリがすべて使用中です
     {"%0: %1: \x92\xC7\x89\xC1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1: "
      "\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A"
      "\x82\xAA\x82\xB7\x82\xD7\x82\xC4\x8E\x67\x97\x70\x92\x86\x82\xC5\x82"
      "\xB7",
      nullptr, "%0: %1: cannot add: every catalogue entry is in use"}},
    {MessageId::kPutNothingWritten,
     // %0: %1 個の編集を受け付けませんでした. 何も書き込んでいません.
     {"%0: %1 "
      "\x8C\xC2\x82\xCC\x95\xD2\x8F\x57\x82\xF0\x8E\xF3\x82\xAF\x95\x74\x82\xAF"
      "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1 edit(s) refused; nothing written"}},
    {MessageId::kPutCannotCopy,
     // %0: %1: 新しいイメージを書き込めません (%2). 何も書き込んでいません.
     {"%0: %1: "
      "\x90\x56\x82\xB5\x82\xA2\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0\x8F\x91"
      "\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1 (%2). "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: cannot write the new image: %2; nothing written"}},
    {MessageId::kPutChangedMeanwhile,
     // %0: %1: 書き戻しの途中で変更されました. 何も書き込んでいません.
     {"%0: %1: "
      "\x8F\x91\x82\xAB\x96\xDF\x82\xB5\x82\xCC\x93\x72\x92\x86\x82\xC5\x95\xCF"
      "\x8D\x58\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: changed while being put; nothing written"}},
    {MessageId::kPutCheckFailed,
     // %0: %1: 新しいイメージが計画どおりに読み戻せません (%2).
     // 何も書き込んでいません.
     {"%0: %1: "
      "\x90\x56\x82\xB5\x82\xA2\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xAA\x8C\x76"
      "\x89\xE6\x82\xC7\x82\xA8\x82\xE8\x82\xC9\x93\xC7\x82\xDD\x96\xDF\x82\xB9"
      "\x82\xDC\x82\xB9\x82\xF1 (%2). "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: the new image does not read back as planned (%2); nothing "
      "written"}},
    {MessageId::kPutCannotReplace,
     // %0: %1: 置き換えられません: %2
     {"%0: %1: "
      "\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1"
      ": %2",
      nullptr, "%0: %1: cannot replace: %2"}},
    {MessageId::kPutPartlyReplaced,
     // %0: %1 は置き換えましたが %2 は置き換えられませんでした. 2
     // つのイメージが合っていません.
     {"%0: %1 "
      "\x82\xCD\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB5\x82\xBD\x82\xAA"
      " %2 "
      "\x82\xCD\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xDC\x82\xB9"
      "\x82\xF1\x82\xC5\x82\xB5\x82\xBD. 2 "
      "\x82\xC2\x82\xCC\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xAA\x8D\x87\x82\xC1"
      "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1 was replaced but %2 was not: the two images do not match"}},
    {MessageId::kHeldElsewhere,
     // %0: %1: ほかの実行が編集中です. 何も書き込んでいません.
     {"%0: %1: "
      "\x82\xD9\x82\xA9\x82\xCC\x8E\xC0\x8D\x73\x82\xAA\x95\xD2\x8F\x57\x92\x86"
      "\x82\xC5\x82\xB7. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: another run is editing it; nothing written"}},
    {MessageId::kChangedDuringRun,
     // %0: %1 は実行中に変更されました. 何も書き込んでいません.
     {"%0: %1 "
      "\x82\xCD\x8E\xC0\x8D\x73\x92\x86\x82\xC9\x95\xCF\x8D\x58\x82\xB3\x82\xEA"
      "\x82\xDC\x82\xB5\x82\xBD. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1 changed during the run; nothing written"}},
    {MessageId::kPutBack,
     // %0: %1 は実行前のままです. 何も書き込んでいません.
     {"%0: %1 "
      "\x82\xCD\x8E\xC0\x8D\x73\x91\x4F\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xB7"
      ". "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1 is as it was before the run; nothing written"}},
    {MessageId::kInUseElsewhere,
     // %0: ほかのプログラムが %1 を開いているため、何も書き込んでいません.
     {"%0: "
      "\x82\xD9\x82\xA9\x82\xCC\x83\x76\x83\x8D\x83\x4F\x83\x89\x83\x80\x82\xAA"
      " %1 "
      "\x82\xF0\x8A\x4A\x82\xA2\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF\x81\x41"
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: another program has %1 open; nothing written"}},
    {MessageId::kBackupClash,
     // %0: %1: バックアップ %2
     // がこの実行で使うファイルを置き換えてしまうため、何も書き込んでいません.
     {"%0: %1: \x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76 %2 "
      "\x82\xAA\x82\xB1\x82\xCC\x8E\xC0\x8D\x73\x82\xC5\x8E\x67\x82\xA4\x83\x74"
      "\x83\x40\x83\x43\x83\x8B\x82\xF0\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xC4"
      "\x82\xB5\x82\xDC\x82\xA4\x82\xBD\x82\xDF\x81\x41\x89\xBD\x82\xE0\x8F\x91"
      "\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: its backup %2 would replace a file of this run; nothing "
      "written"}},
    {MessageId::kBackupRefused,
     // %0: %1: ここにバックアップを置けません: %2. 何も書き込んでいません.
     {"%0: %1: "
      "\x82\xB1\x82\xB1\x82\xC9\x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76"
      "\x82\xF0\x92\x75\x82\xAF\x82\xDC\x82\xB9\x82\xF1: %2. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: cannot keep a backup there: %2; nothing written"}},
    {MessageId::kCannotPut,
     // 書き戻せません
     {"\x8F\x91\x82\xAB\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot put it back"}},
    {MessageId::kCatalogueInRun,
     // %0: %1: %2: カタログがエントリ %3 (%4)
     // のデータの中にあり、その読み込み結果が変わってしまいます.
     {"%0: %1: %2: "
      "\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xAA\x83\x47\x83\x93\x83\x67\x83\x8A"
      " %3 (%4) "
      "\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xCC\x92\x86\x82\xC9\x82\xA0\x82\xE8"
      "\x81\x41\x82\xBB\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8C\x8B\x89\xCA"
      "\x82\xAA\x95\xCF\x82\xED\x82\xC1\x82\xC4\x82\xB5\x82\xDC\x82\xA2\x82\xDC"
      "\x82\xB7.",
      nullptr,
      "%0: %1: %2: the catalogue lies in the run of entry %3 (%4), which would "
      "read otherwise"}},
    {MessageId::kCannotAdd,
     // 追加できません
     {"\x92\xC7\x89\xC1\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot add"}},
    {MessageId::kCannotDelete,
     // 削除できません
     {"\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot delete"}},
    {MessageId::kCannotRename,
     // 名前を変更できません
     {"\x96\xBC\x91\x4F\x82\xF0\x95\xCF\x8D\x58\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
      "\x82\xF1",
      nullptr, "cannot rename"}},
    {MessageId::kCannotRenameTo,
     // %3 の名前をこれに変更できません
     {"%3 "
      "\x82\xCC\x96\xBC\x91\x4F\x82\xF0\x82\xB1\x82\xEA\x82\xC9\x95\xCF\x8D\x58"
      "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "cannot rename %3 to it"}},
    {MessageId::kEntryEmpty,
     // %0: %1: 空の名前はどのエントリも指しません. 名前か #N で指定してください
     {"%0: %1: "
      "\x8B\xF3\x82\xCC\x96\xBC\x91\x4F\x82\xCD\x82\xC7\x82\xCC\x83\x47\x83\x93"
      "\x83\x67\x83\x8A\x82\xE0\x8E\x77\x82\xB5\x82\xDC\x82\xB9\x82\xF1. "
      "\x96\xBC\x91\x4F\x82\xA9 #N "
      "\x82\xC5\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82"
      "\xA2",
      nullptr, "%0: %1: an empty name names no entry; give a name or #N"}},
    {MessageId::kEntryNotFound,
     // %0: %1: %2: この名前の使用中のエントリはありません
     {"%0: %1: %2: "
      "\x82\xB1\x82\xCC\x96\xBC\x91\x4F\x82\xCC\x8E\x67\x97\x70\x92\x86\x82\xCC"
      "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
      "\x82\xF1",
      nullptr, "%0: %1: %2: no entry in use has this name"}},
    {MessageId::kEntryNoNumber,
     // %0: %1: %2: エントリの番号は #0 から #%3 までです
     {"%0: %1: %2: "
      "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x94\xD4\x8D\x86\x82\xCD #0 "
      "\x82\xA9\x82\xE7 #%3 \x82\xDC\x82\xC5\x82\xC5\x82\xB7",
      nullptr, "%0: %1: %2: entries are numbered #0 to #%3"}},
    {MessageId::kEntryUnused,
     // %0: %1: %2: このエントリは使われていません
     {"%0: %1: %2: "
      "\x82\xB1\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCD\x8E\x67\x82\xED"
      "\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "%0: %1: %2: the entry is not in use"}},
    {MessageId::kEntryAmbiguous,
     // %0: %1: %2: %3 個のエントリがこの名前です. #N で 1 つを指定してください
     {"%0: %1: %2: %3 "
      "\x8C\xC2\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xAA\x82\xB1\x82\xCC"
      "\x96\xBC\x91\x4F\x82\xC5\x82\xB7. #N \x82\xC5 1 "
      "\x82\xC2\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3"
      "\x82\xA2",
      nullptr, "%0: %1: %2: %3 entries have this name; give one as #N"}},
    {MessageId::kEntryDeletedToo,
     // %0: %1: %2: エントリ #%3 は同じ実行で削除されます
     {"%0: %1: %2: \x83\x47\x83\x93\x83\x67\x83\x8A #%3 "
      "\x82\xCD\x93\xAF\x82\xB6\x8E\xC0\x8D\x73\x82\xC5\x8D\xED\x8F\x9C\x82\xB3"
      "\x82\xEA\x82\xDC\x82\xB7",
      nullptr, "%0: %1: %2: entry #%3 is deleted in the same run"}},
    {MessageId::kEntryRenamedTwice,
     // %0: %1: %2: エントリ #%3 の名前を 2 回変更しようとしています
     {"%0: %1: %2: \x83\x47\x83\x93\x83\x67\x83\x8A #%3 "
      "\x82\xCC\x96\xBC\x91\x4F\x82\xF0 2 "
      "\x89\xF1\x95\xCF\x8D\x58\x82\xB5\x82\xE6\x82\xA4\x82\xC6\x82\xB5\x82\xC4"
      "\x82\xA2\x82\xDC\x82\xB7",
      nullptr, "%0: %1: %2: entry #%3 is renamed twice in one run"}},
    {MessageId::kPutNoRoomShared,
     // %0: %1: %2 バイトを入れる空きがありません. セクタをエントリ %4 (%5)
     // と共有しているためその場には書けず、最も長い空き領域は %3 バイトです.
     {"%0: %1: %2 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x93\xFC\x82\xEA\x82\xE9\x8B\xF3\x82\xAB"
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1. "
      "\x83\x5A\x83\x4E\x83\x5E\x82\xF0\x83\x47\x83\x93\x83\x67\x83\x8A %4 "
      "(%5) "
      "\x82\xC6\x8B\xA4\x97\x4C\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF"
      "\x82\xBB\x82\xCC\x8F\xEA\x82\xC9\x82\xCD\x8F\x91\x82\xAF\x82\xB8\x81\x41"
      "\x8D\xC5\x82\xE0\x92\xB7\x82\xA2\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xCD"
      " %3 \x83\x6F\x83\x43\x83\x67\x82\xC5\x82\xB7.",
      nullptr,
      "%0: %1: no room for %2 bytes: its sectors are shared with entry %4 "
      "(%5), so it cannot stay in place, and the longest free run is %3 "
      "bytes"}},
    {MessageId::kPutNoRoomCatalogue,
     // %0: %1: %2 バイトを入れる空きがありません.
     // セクタをカタログと共有しているためその場には書けず、最も長い空き領域は
     // %3 バイトです.
     {"%0: %1: %2 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x93\xFC\x82\xEA\x82\xE9\x8B\xF3\x82\xAB"
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1. "
      "\x83\x5A\x83\x4E\x83\x5E\x82\xF0\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xC6"
      "\x8B\xA4\x97\x4C\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xBD\x82\xDF\x82\xBB"
      "\x82\xCC\x8F\xEA\x82\xC9\x82\xCD\x8F\x91\x82\xAF\x82\xB8\x81\x41\x8D\xC5"
      "\x82\xE0\x92\xB7\x82\xA2\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xCD %3 "
      "\x83\x6F\x83\x43\x83\x67\x82\xC5\x82\xB7.",
      nullptr,
      "%0: %1: no room for %2 bytes: its sectors are shared with the "
      "catalogue, so it cannot stay in place, and the longest free run is %3 "
      "bytes"}},
    {MessageId::kPutUnsafeLayout,
     // %0: %1: ディスクどうしがバイトを共有しており、安全に書き込めません.
     // 何も書き込んでいません.
     {"%0: %1: "
      "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xC7\x82\xA4\x82\xB5\x82\xAA\x83\x6F"
      "\x83\x43\x83\x67\x82\xF0\x8B\xA4\x97\x4C\x82\xB5\x82\xC4\x82\xA8\x82\xE8"
      "\x81\x41\x88\xC0\x91\x53\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC"
      "\x82\xB9\x82\xF1. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: its disks share bytes in a way no edit can be planned for "
      "safely; nothing written"}},
    {MessageId::kOutputCount,
     // %0: -o はイメージファイルごとに 1 つ指定してください (イメージファイル
     // %1 個、-o %2 個)
     {"%0: -o "
      "\x82\xCD\x83\x43\x83\x81\x81\x5B\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8B"
      "\x82\xB2\x82\xC6\x82\xC9 1 "
      "\x82\xC2\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      " (\x83\x43\x83\x81\x81\x5B\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8B %1 "
      "\x8C\xC2\x81\x41-o %2 \x8C\xC2)",
      nullptr,
      "%0: give one -o for each image file (%1 image file(s), %2 -o)"}},
    {MessageId::kOutputStandard,
     // %0: -o -: イメージは標準出力には書き出せません
     {"%0: -o -: "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD\x95\x57\x8F\x80\x8F\x6F\x97\xCD"
      "\x82\xC9\x82\xCD\x8F\x91\x82\xAB\x8F\x6F\x82\xB9\x82\xDC\x82\xB9\x82"
      "\xF1",
      nullptr, "%0: -o -: an image is never written to standard output"}},
    {MessageId::kOutputCannotWrite,
     // %0: %1: 書き込めません: %2
     {"%0: %1: \x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1: %2",
      nullptr, "%0: %1: cannot write there: %2"}},
    {MessageId::kOutputIsImage,
     // %0: %1: 読み込み中の別のイメージ %2 です. 書き込みません
     {"%0: %1: "
      "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xCC\x95\xCA\x82\xCC\x83\x43"
      "\x83\x81\x81\x5B\x83\x57 %2 \x82\xC5\x82\xB7. "
      "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "%0: %1: refused: it is %2, another image being read"}},
    {MessageId::kOutputTwice,
     // %0: %1: -o に 2 回指定されています
     {"%0: %1: -o \x82\xC9 2 "
      "\x89\xF1\x8E\x77\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82"
      "\xB7",
      nullptr, "%0: %1: given twice as -o"}},
    {MessageId::kRenameNoSlash,
     // %0: --rename=%1: ENTRY/NEW の形で指定してください
     {"%0: --rename=%1: ENTRY/NEW "
      "\x82\xCC\x8C\x60\x82\xC5\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
      "\x82\xB3\x82\xA2",
      nullptr, "%0: --rename=%1: give ENTRY/NEW"}},
    {MessageId::kTooManyEdits,
     // %0: 編集が多すぎます (%1 個まで)
     {"%0: \x95\xD2\x8F\x57\x82\xAA\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7 "
      "(%1 \x8C\xC2\x82\xDC\x82\xC5)",
      nullptr, "%0: too many edits (at most %1)"}},
    // --- d88new
    {MessageId::kNewUsage,
     // Usage: d88new [OPTION]... IMAGE [IMAGE_B]
     // 詳しくは 'd88new --help' を実行してください.
     {"Usage: d88new [OPTION]... IMAGE "
      "[IMAGE_B]\n\x8F\xDA\x82\xB5\x82\xAD\x82\xCD 'd88new --help' "
      "\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      nullptr,
      "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\nTry 'd88new --help' for more "
      "information."}},
    {MessageId::kNewBadMedia,
     // %0: --media=%1: 2D か 2DD を指定してください.
     {"%0: --media=%1: 2D \x82\xA9 2DD "
      "\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      nullptr, "%0: --media=%1: not 2D or 2DD"}},
    {MessageId::kNewBadTracks,
     // %0: --tracks=%1: トラック数は 3 から 164 までです.
     {"%0: --tracks=%1: \x83\x67\x83\x89\x83\x62\x83\x4E\x90\x94\x82\xCD 3 "
      "\x82\xA9\x82\xE7 164 \x82\xDC\x82\xC5\x82\xC5\x82\xB7.",
      nullptr, "%0: --tracks=%1: not a track count from 3 to 164"}},
    {MessageId::kNewBadName,
     // %0: --name=%1: 名前を Shift_JIS で表せません
     {"%0: --name=%1: \x96\xBC\x91\x4F\x82\xF0 Shift_JIS "
      "\x82\xC5\x95\x5C\x82\xB9\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "%0: --name=%1: the name has no Shift_JIS spelling"}},
    {MessageId::kNewNameTooLong,
     // %0: --name=%1: 名前が Shift_JIS で 16 バイトを超えています
     {"%0: --name=%1: \x96\xBC\x91\x4F\x82\xAA Shift_JIS \x82\xC5 16 "
      "\x83\x6F\x83\x43\x83\x67\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC"
      "\x82\xB7",
      nullptr, "%0: --name=%1: the name is longer than 16 bytes in Shift_JIS"}},
    {MessageId::kNewExists,
     // %0: %1: 既にあります. 何も書き込んでいません (--force で置き換えます).
     {"%0: %1: \x8A\xF9\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7. "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1 (--force "
      "\x82\xC5\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB7).",
      nullptr,
      "%0: %1: already exists; nothing written (--force replaces it)"}},
    {MessageId::kNewSameFile,
     // %0: %1 と %2 は同じファイルです. 何も書き込んでいません.
     {"%0: %1 \x82\xC6 %2 "
      "\x82\xCD\x93\xAF\x82\xB6\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7"
      ". "
      "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC"
      "\x82\xB9\x82\xF1.",
      nullptr, "%0: %1 and %2 are the same file; nothing written"}},
    {MessageId::kNewCannotWrite,
     // %0: %1: イメージを作れません (%2).
     {"%0: %1: "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9"
      "\x82\xF1 (%2).",
      nullptr, "%0: %1: cannot make the image: %2"}},
    {MessageId::kNewPartlyMade,
     // %0: %1 は作りましたが %2 は作れませんでした.
     {"%0: %1 \x82\xCD\x8D\xEC\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x82\xAA %2 "
      "\x82\xCD\x8D\xEC\x82\xEA\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD"
      ".",
      nullptr, "%0: %1 was made but %2 was not"}},
    // --- Further messages of every program
    {MessageId::kNoImage,
     // %0: イメージが指定されていません.
     {"%0: "
      "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xAA\x8E\x77\x92\xE8\x82\xB3\x82\xEA"
      "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: no image given"}},
    {MessageId::kTryHelp,
     // 詳しくは '%0 --help' を実行してください.
     {"\x8F\xDA\x82\xB5\x82\xAD\x82\xCD '%0 --help' "
      "\x82\xF0\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      ".",
      nullptr, "Try '%0 --help' for more information."}},
    {MessageId::kPatternUnmatched,
     // %0: %1: このパターンに一致するエントリはありません.
     {"%0: %1: "
      "\x82\xB1\x82\xCC\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xC9\x88\xEA\x92\x76"
      "\x82\xB7\x82\xE9\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCD\x82\xA0\x82\xE8"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr, "%0: %1: no entry matches this pattern"}},
    {MessageId::kWrongOrderFiles,
     // (Japanese locales) %0: ディスクの順序が逆のようです: %1 のトラック 1
     // にはカタログがなく、%2 のトラック 1 にあります. %2
     // を先に指定してください.
     {nullptr,
      "%0: "
      "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8F\x87\x8F\x98\x82\xAA\x8B\x74"
      "\x82\xCC\x82\xE6\x82\xA4\x82\xC5\x82\xB7: %1 "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
      "\x82\xC9\x82\xCD\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xAA\x82\xC8\x82\xAD"
      "\x81\x41%2 \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
      "\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7. %2 "
      "\x82\xF0\x90\xE6\x82\xC9\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
      "\x82\xB3\x82\xA2.",
      "%0: the disks seem to be in the wrong order: track 1 of %1 holds no "
      "catalogue, track 1 of %2 does; give %2 first"}},
    {MessageId::kWrongOrderOneFile,
     // (Japanese locales) %0: ディスクの順序が逆のようです: %1 の Disk A
     // のトラック 1 にはカタログがなく、Disk B のトラック 1 にあります. 1
     // つのファイルの中のディスクは入れ替えられません.
     {nullptr,
      "%0: "
      "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8F\x87\x8F\x98\x82\xAA\x8B\x74"
      "\x82\xCC\x82\xE6\x82\xA4\x82\xC5\x82\xB7: %1 \x82\xCC Disk A "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
      "\x82\xC9\x82\xCD\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xAA\x82\xC8\x82\xAD"
      "\x81\x41"
      "Disk B \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
      "\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82\xB7. 1 "
      "\x82\xC2\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x92\x86\x82\xCC"
      "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCD\x93\xFC\x82\xEA\x91\xD6\x82\xA6"
      "\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1.",
      "%0: the disks seem to be in the wrong order: track 1 of Disk A in %1 "
      "holds no catalogue, track 1 of its Disk B does; the disks within one "
      "file cannot be swapped"}},
    {MessageId::kCatalogueNeeds,
     // (Japanese locales) %0: カタログには Disk A のトラック 01 (C00 H01)
     // のセクタ R01 と R02 (サイズコード N3、各 1024 バイト) が必要です
     {nullptr,
      "%0: \x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xC9\x82\xCD Disk A "
      "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 (C00 H01) "
      "\x82\xCC\x83\x5A\x83\x4E\x83\x5E R01 \x82\xC6 R02 "
      "(\x83\x54\x83\x43\x83\x59\x83\x52\x81\x5B\x83\x68 N3\x81\x41\x8A\x65 "
      "1024 \x83\x6F\x83\x43\x83\x67) \x82\xAA\x95\x4B\x97\x76\x82\xC5\x82\xB7",
      "%0: the catalogue needs sectors R01 and R02 of track 01 (C00 H01) of "
      "Disk A with size code N3, 1024 bytes each"}},
    {MessageId::kCatalogueNotPlausible,
     // (Japanese locales) %0: Disk A のトラック 01 の 2
     // つのセクタはカタログではないようです:
     // 使用中のエントリが、ファイルにはありえないディスク、トラック、セクタ、サイズを指しています
     {nullptr,
      "%0: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 \x82\xCC 2 "
      "\x82\xC2\x82\xCC\x83\x5A\x83\x4E\x83\x5E\x82\xCD\x83\x4A\x83\x5E\x83\x8D"
      "\x83\x4F\x82\xC5\x82\xCD\x82\xC8\x82\xA2\x82\xE6\x82\xA4\x82\xC5\x82\xB7"
      ": "
      "\x8E\x67\x97\x70\x92\x86\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xAA"
      "\x81\x41\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x82\xCD\x82\xA0\x82\xE8"
      "\x82\xA6\x82\xC8\x82\xA2\x83\x66\x83\x42\x83\x58\x83\x4E\x81\x41\x83\x67"
      "\x83\x89\x83\x62\x83\x4E\x81\x41\x83\x5A\x83\x4E\x83\x5E\x81\x41\x83\x54"
      "\x83\x43\x83\x59\x82\xF0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82"
      "\xB7",
      "%0: sectors R01 and R02 of track 01 of Disk A seem to hold no "
      "catalogue: an entry in use names a disk, track, sector or size that no "
      "file has"}},
    {MessageId::kTrackDiskUnreadable,
     // (Japanese locales) %0: Disk A を読み込めません
     {nullptr,
      "%0: Disk A "
      "\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1",
      "%0: Disk A cannot be read"}},
    {MessageId::kTrackAbsent,
     // (Japanese locales) %0: Disk A のトラック 01 がありません
     {nullptr,
      "%0: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 "
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      "%0: track 01 of Disk A is absent"}},
    {MessageId::kTrackNoRecord,
     // (Japanese locales) %0: Disk A のトラック 01
     // には読み込めるレコードがありません
     {nullptr,
      "%0: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 "
      "\x82\xC9\x82\xCD\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xE9\x83\x8C\x83\x52"
      "\x81\x5B\x83\x68\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      "%0: track 01 of Disk A holds no record that can be read"}},
    {MessageId::kTrackRecords,
     // (Japanese locales) %0: Disk A のトラック 01 には %1
     // 個のレコードがあります:%2
     {nullptr,
      "%0: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 \x82\xC9\x82\xCD "
      "%1 "
      "\x8C\xC2\x82\xCC\x83\x8C\x83\x52\x81\x5B\x83\x68\x82\xAA\x82\xA0\x82\xE8"
      "\x82\xDC\x82\xB7:%2",
      "%0: track 01 of Disk A holds %1 record(s):%2"}},
    {MessageId::kTrackManyRecords,
     // (Japanese locales) %0: Disk A のトラック 01 には %1
     // 個を超えるレコードがあります:%2
     {nullptr,
      "%0: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 01 \x82\xC9\x82\xCD "
      "%1 "
      "\x8C\xC2\x82\xF0\x92\xB4\x82\xA6\x82\xE9\x83\x8C\x83\x52\x81\x5B\x83\x68"
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7:%2",
      "%0: track 01 of Disk A holds more than %1 records:%2"}},
    {MessageId::kBytesUnit,
     // (Japanese locales)  バイト
     {nullptr, " \x83\x6F\x83\x43\x83\x67", " bytes"}},
    {MessageId::kFatDisk,
     // (Japanese locales) %0: %1 の Disk A は MS-DOS (FAT) のディスクです:
     // 最初のセクタに BIOS パラメータブロックがあります
     {nullptr,
      "%0: %1 \x82\xCC Disk A \x82\xCD MS-DOS (FAT) "
      "\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xC5\x82\xB7: "
      "\x8D\xC5\x8F\x89\x82\xCC\x83\x5A\x83\x4E\x83\x5E\x82\xC9 BIOS "
      "\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\x83\x75\x83\x8D\x83\x62\x83\x4E"
      "\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7",
      "%0: Disk A of %1 is an MS-DOS (FAT) disk: its first sector holds a BIOS "
      "parameter block"}},
    {MessageId::kPutWrongOrder,
     // %0: %1: Disk A のトラック 1 はカタログではないようです.
     // 書き込むとファイルのデータを壊すため、何も書き込んでいません.
     {"%0: %1: Disk A \x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
      "\x82\xCD\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xC5\x82\xCD\x82\xC8\x82\xA2"
      "\x82\xE6\x82\xA4\x82\xC5\x82\xB7. "
      "\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\x82\xC6\x83\x74\x83\x40\x83\x43\x83\x8B"
      "\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xF0\x89\xF3\x82\xB7\x82\xBD\x82\xDF"
      "\x81\x41\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xC5\x82\xA2"
      "\x82\xDC\x82\xB9\x82\xF1.",
      nullptr,
      "%0: %1: track 1 of Disk A seems to hold no catalogue, and writing into "
      "it would damage file data; nothing written"}},
    {MessageId::kPutOtherSpelling,
     // %0: %1: エントリ %2 と内容が違いますが、このロケールではなく %3
     // でのファイル名です. %3 で実行してください
     {"%0: %1: \x83\x47\x83\x93\x83\x67\x83\x8A %2 "
      "\x82\xC6\x93\xE0\x97\x65\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\x82\xAA"
      "\x81\x41\x82\xB1\x82\xCC\x83\x8D\x83\x50\x81\x5B\x83\x8B\x82\xC5\x82\xCD"
      "\x82\xC8\x82\xAD %3 "
      "\x82\xC5\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC5\x82\xB7"
      ". %3 "
      "\x82\xC5\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82"
      "\xA2",
      nullptr,
      "%0: %1: differs from entry %2, but is its file only in %3, not in this "
      "locale; run in %3 to put it"}},
    {MessageId::kPutOtherSpellingToo,
     // %0: 警告: %1 は %3 でのエントリ %2 のファイル名で、このロケールの %4
     // と内容が違います. %4 を書き込みます.
     {"%0: \x8C\x78\x8D\x90: %1 \x82\xCD %3 "
      "\x82\xC5\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A %2 "
      "\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xC5\x81\x41\x82\xB1"
      "\x82\xCC\x83\x8D\x83\x50\x81\x5B\x83\x8B\x82\xCC %4 "
      "\x82\xC6\x93\xE0\x97\x65\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7. %4 "
      "\x82\xF0\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB7.",
      nullptr,
      "%0: warning: %1, entry %2's file in %3, differs from %4, its file in "
      "this locale; %4 is put"}},
    {MessageId::kLocaleUtf8,
     // UTF-8 のロケール (LC_ALL=C.UTF-8 など)
     {"UTF-8 \x82\xCC\x83\x8D\x83\x50\x81\x5B\x83\x8B (LC_ALL=C.UTF-8 "
      "\x82\xC8\x82\xC7)",
      nullptr, "a UTF-8 locale (such as LC_ALL=C.UTF-8)"}},
    {MessageId::kLocaleC,
     // C ロケール (LC_ALL=C)
     {"C \x83\x8D\x83\x50\x81\x5B\x83\x8B (LC_ALL=C)", nullptr,
      "the C locale (LC_ALL=C)"}},
    // --- Why a run stopped (StopReason)
    {MessageId::kStopNoDisk,
     // ディスクが範囲外です
     {"\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xAA\x94\xCD\x88\xCD\x8A\x4F\x82\xC5"
      "\x82\xB7",
      nullptr, "disk out of range"}},
    {MessageId::kStopNoTrack,
     // トラックがありません
     {"\x83\x67\x83\x89\x83\x62\x83\x4E\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9"
      "\x82\xF1",
      nullptr, "track absent"}},
    {MessageId::kStopFirstNotFound,
     // 最初のセクタが見つかりません
     {"\x8D\xC5\x8F\x89\x82\xCC\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x8C\xA9\x82\xC2"
      "\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "first sector not found"}},
    {MessageId::kStopNotFound,
     // セクタが見つかりません
     {"\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
      "\x82\xB9\x82\xF1",
      nullptr, "sector not found"}},
    {MessageId::kStopFirstCutShort,
     // 最初のセクタがファイルの終わりで切れています
     {"\x8D\xC5\x8F\x89\x82\xCC\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x83\x74\x83\x40"
      "\x83\x43\x83\x8B\x82\xCC\x8F\x49\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA"
      "\x82\xC4\x82\xA2\x82\xDC\x82\xB7",
      nullptr, "first sector cut short by the end of the file"}},
    {MessageId::kStopCutShort,
     // セクタがファイルの終わりで切れています
     {"\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC"
      "\x8F\x49\x82\xED\x82\xE8\x82\xC5\x90\xD8\x82\xEA\x82\xC4\x82\xA2\x82\xDC"
      "\x82\xB7",
      nullptr, "sector cut short by the end of the file"}},
    {MessageId::kStopFirstShort,
     // 最初のセクタが短すぎます
     {"\x8D\xC5\x8F\x89\x82\xCC\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x92\x5A\x82\xB7"
      "\x82\xAC\x82\xDC\x82\xB7",
      nullptr, "first sector short"}},
    {MessageId::kStopShort,
     // 短いセクタがあります
     {"\x92\x5A\x82\xA2\x83\x5A\x83\x4E\x83\x5E\x82\xAA\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB7",
      nullptr, "short sector"}},
    {MessageId::kStopReadError,
     // 読み込みエラー
     {"\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83\x47\x83\x89\x81\x5B", nullptr,
      "read error"}},
    {MessageId::kStopEmpty,
     // 空です
     {"\x8B\xF3\x82\xC5\x82\xB7", nullptr, "empty"}},
    {MessageId::kStopComplete,
     // すべて読み込めました
     {"\x82\xB7\x82\xD7\x82\xC4\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB5"
      "\x82\xBD",
      nullptr, "complete"}},
    // --- Why a name is refused (NameProblemText)
    {MessageId::kProblemEmpty,
     // 名前が空です
     {"\x96\xBC\x91\x4F\x82\xAA\x8B\xF3\x82\xC5\x82\xB7", nullptr, "empty"}},
    {MessageId::kProblemDotFirst,
     // '.' で始まっています
     {"'.' \x82\xC5\x8E\x6E\x82\xDC\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7",
      nullptr, "begins with '.'"}},
    {MessageId::kProblemSlash,
     // '/' を含んでいます
     {"'/' \x82\xF0\x8A\xDC\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB7", nullptr,
      "holds '/'"}},
    {MessageId::kProblemHost,
     // このホストのファイル名になりません
     {"\x82\xB1\x82\xCC\x83\x7A\x83\x58\x83\x67\x82\xCC\x83\x74\x83\x40\x83\x43"
      "\x83\x8B\x96\xBC\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "not a file name on this host"}},
    // --- The port layer's own reasons (port::OwnReason), and what failed
    {MessageId::kOwnIsFolder,
     // フォルダです
     {"\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xC5\x82\xB7", nullptr,
      "Is a folder"}},
    {MessageId::kOwnIsDevice,
     // 端末かデバイスで、ファイルではありません
     {"\x92\x5B\x96\x96\x82\xA9\x83\x66\x83\x6F\x83\x43\x83\x58\x82\xC5\x81\x41"
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
      "\x82\xB9\x82\xF1",
      nullptr, "Is a terminal or device, not a file"}},
    {MessageId::kOwnNoTemporaryName,
     // 空いている一時ファイル名がありません
     {"\x8B\xF3\x82\xA2\x82\xC4\x82\xA2\x82\xE9\x88\xEA\x8E\x9E\x83\x74\x83\x40"
      "\x83\x43\x83\x8B\x96\xBC\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82"
      "\xF1",
      nullptr, "No free temporary name"}},
    {MessageId::kOwnNameNotRepresented,
     // このホストでは名前を表せません
     {"\x82\xB1\x82\xCC\x83\x7A\x83\x58\x83\x67\x82\xC5\x82\xCD\x96\xBC\x91\x4F"
      "\x82\xF0\x95\x5C\x82\xB9\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "Name cannot be spelled on this host"}},
    {MessageId::kOwnReadOnly,
     // 読み取り専用のファイルです
     {"\x93\xC7\x82\xDD\x8E\xE6\x82\xE8\x90\xEA\x97\x70\x82\xCC\x83\x74\x83\x40"
      "\x83\x43\x83\x8B\x82\xC5\x82\xB7",
      nullptr, "The file is read-only"}},
    {MessageId::kOwnNotRegularFile,
     // 通常のファイルではありません
     {"\x92\xCA\x8F\xED\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD"
      "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "Not a regular file"}},
    {MessageId::kOwnTooManyTemporaryFiles,
     // 一時ファイルが多すぎます
     {"\x88\xEA\x8E\x9E\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x91\xBD\x82\xB7"
      "\x82\xAC\x82\xDC\x82\xB7",
      nullptr, "Too many temporary files at once"}},
    {MessageId::kOwnStickyFolder,
     // ほかのユーザーのファイルで、所有者しか置き換えられないフォルダにあります
     {"\x82\xD9\x82\xA9\x82\xCC\x83\x86\x81\x5B\x83\x55\x81\x5B\x82\xCC\x83\x74"
      "\x83\x40\x83\x43\x83\x8B\x82\xC5\x81\x41\x8F\x8A\x97\x4C\x8E\xD2\x82\xB5"
      "\x82\xA9\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE7\x82\xEA\x82\xC8\x82\xA2"
      "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xC9\x82\xA0\x82\xE8\x82\xDC\x82"
      "\xB7",
      nullptr,
      "Another user's file in a folder where only its owner may replace it"}},
    {MessageId::kOwnDanglingLink,
     // どこも指していないシンボリックリンクです
     {"\x82\xC7\x82\xB1\x82\xE0\x8E\x77\x82\xB5\x82\xC4\x82\xA2\x82\xC8\x82\xA2"
      "\x83\x56\x83\x93\x83\x7B\x83\x8A\x83\x62\x83\x4E\x83\x8A\x83\x93\x83\x4E"
      "\x82\xC5\x82\xB7",
      nullptr, "A symbolic link to nothing"}},
    {MessageId::kOwnHeldElsewhere,
     // ほかの実行が編集中のファイルです
     {"\x82\xD9\x82\xA9\x82\xCC\x8E\xC0\x8D\x73\x82\xAA\x95\xD2\x8F\x57\x92\x86"
      "\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xB7",
      nullptr, "Another run is editing the file"}},
    {MessageId::kOwnUnknown,
     // 不明な理由です
     {"\x95\x73\x96\xBE\x82\xC8\x97\x9D\x97\x52\x82\xC5\x82\xB7", nullptr,
      "Unknown reason"}},
    {MessageId::kOpOpen,
     // オープンできません
     {"\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82"
      "\xF1",
      nullptr, "cannot open"}},
    {MessageId::kOpCreate,
     // 作成できません
     {"\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot create"}},
    {MessageId::kOpRead,
     // 読み込めません
     {"\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot read"}},
    {MessageId::kOpWrite,
     // 書き込めません
     {"\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot write"}},
    {MessageId::kOpClose,
     // クローズできません
     {"\x83\x4E\x83\x8D\x81\x5B\x83\x59\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82"
      "\xF1",
      nullptr, "cannot close"}},
    {MessageId::kOpRename,
     // 名前を変更できません
     {"\x96\xBC\x91\x4F\x82\xF0\x95\xCF\x8D\x58\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
      "\x82\xF1",
      nullptr, "cannot rename"}},
    {MessageId::kOpRemove,
     // 削除できません
     {"\x8D\xED\x8F\x9C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot remove"}},
    {MessageId::kOpChangeFolder,
     // フォルダに移動できません
     {"\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xC9\x88\xDA\x93\xAE\x82\xC5\x82\xAB"
      "\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "cannot change folder"}},
    {MessageId::kOpMakeFolder,
     // フォルダを作れません
     {"\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0\x8D\xEC\x82\xEA\x82\xDC\x82\xB9"
      "\x82\xF1",
      nullptr, "cannot make folder"}},
    {MessageId::kOpCopy,
     // 一時コピーを作れません
     {"\x88\xEA\x8E\x9E\x83\x52\x83\x73\x81\x5B\x82\xF0\x8D\xEC\x82\xEA\x82\xDC"
      "\x82\xB9\x82\xF1",
      nullptr, "cannot make a temporary copy"}},
    {MessageId::kOpSync,
     // ディスクに同期できません
     {"\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xC9\x93\xAF\x8A\xFA\x82\xC5\x82\xAB"
      "\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "cannot sync to disk"}},
    {MessageId::kOpInspect,
     // 調べられません
     {"\x92\xB2\x82\xD7\x82\xE7\x82\xEA\x82\xDC\x82\xB9\x82\xF1", nullptr,
      "cannot inspect"}},
    {MessageId::kOpPermissions,
     // アクセス権を設定できません
     {"\x83\x41\x83\x4E\x83\x5A\x83\x58\x8C\xA0\x82\xF0\x90\xDD\x92\xE8\x82\xC5"
      "\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "cannot set permissions"}},
    {MessageId::kOpLink,
     // リンクできません
     {"\x83\x8A\x83\x93\x83\x4E\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "cannot link"}},
    // --- Why d88put's check of a new image failed
    {MessageId::kCheckSize,
     // サイズが変わりました
     {"\x83\x54\x83\x43\x83\x59\x82\xAA\x95\xCF\x82\xED\x82\xE8\x82\xDC\x82\xB5"
      "\x82\xBD",
      nullptr, "its size changed"}},
    {MessageId::kCheckOutside,
     // 計画したセクタの外のバイトが変わりました
     {"\x8C\x76\x89\xE6\x82\xB5\x82\xBD\x83\x5A\x83\x4E\x83\x5E\x82\xCC\x8A\x4F"
      "\x82\xCC\x83\x6F\x83\x43\x83\x67\x82\xAA\x95\xCF\x82\xED\x82\xE8\x82\xDC"
      "\x82\xB5\x82\xBD",
      nullptr, "a byte outside the planned sectors changed"}},
    {MessageId::kCheckDisks,
     // ディスクが変わりました
     {"\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xAA\x95\xCF\x82\xED\x82\xE8\x82\xDC"
      "\x82\xB5\x82\xBD",
      nullptr, "the disks changed"}},
    {MessageId::kCheckCatalogue,
     // カタログが計画と違います
     {"\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xAA\x8C\x76\x89\xE6\x82\xC6\x88\xE1"
      "\x82\xA2\x82\xDC\x82\xB7",
      nullptr, "the catalogue differs"}},
    {MessageId::kCheckFilePut,
     // 書き込んだファイルが読み戻せません
     {"\x8F\x91\x82\xAB\x8D\x9E\x82\xF1\x82\xBE\x83\x74\x83\x40\x83\x43\x83\x8B"
      "\x82\xAA\x93\xC7\x82\xDD\x96\xDF\x82\xB9\x82\xDC\x82\xB9\x82\xF1",
      nullptr, "a file put does not read back"}},
    {MessageId::kCheckOtherEntry,
     // ほかのエントリの読み込み結果が変わりました
     {"\x82\xD9\x82\xA9\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x93\xC7"
      "\x82\xDD\x8D\x9E\x82\xDD\x8C\x8B\x89\xCA\x82\xAA\x95\xCF\x82\xED\x82\xE8"
      "\x82\xDC\x82\xB5\x82\xBD",
      nullptr, "another entry reads differently"}},
    // --- d88info's verdicts that are also messages
    {MessageId::kVerdictReplacesImage,
     // そのファイルは読み込み中のイメージを置き換えることになります
     {"\x82\xBB\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x93\xC7\x82\xDD"
      "\x8D\x9E\x82\xDD\x92\x86\x82\xCC\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0"
      "\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\x82\xB1\x82\xC6\x82\xC9\x82\xC8"
      "\x82\xE8\x82\xDC\x82\xB7",
      nullptr, "its file would replace an image being read"}},
};

// MessageForm indexes kMessages by the id's value, so a row out of place would print another
// message's text. This check fails compilation if row i does not hold id i, or if the row count
// differs from MessageId::kCount.
constexpr bool RowsFollowTheIds() {
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    if (static_cast<size_t>(kMessages[i].id) != i) return false;
  }
  return std::size(kMessages) == static_cast<size_t>(MessageId::kCount);
}
static_assert(RowsFollowTheIds(), "one row per message, in the order of ids");

// Every English form must be non-null. MessageForm gives English no fallback, and UserLanguage
// picks English whenever a locale cannot be loaded, so a null here would silence the message.
constexpr bool EnglishSaysEveryMessage() {
  for (const MessageRow& row : kMessages) {
    if (row.forms[static_cast<size_t>(Language::kEnglish)] == nullptr) {
      return false;
    }
  }
  return true;
}
static_assert(EnglishSaysEveryMessage(), "every message has an English form");

// Compares only the prefix's length, so text longer than prefix still matches. An empty prefix
// matches any text.
bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Unset and empty environment values are treated the same, so an empty variable never decides the
// language.
bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The row that says what failed in operation; kCount for none.
MessageId OperationMessage(port::Operation operation) {
  switch (operation) {
    case port::Operation::kNone:
      break;
    case port::Operation::kOpen:
      return MessageId::kOpOpen;
    case port::Operation::kCreate:
      return MessageId::kOpCreate;
    case port::Operation::kRead:
      return MessageId::kOpRead;
    case port::Operation::kWrite:
      return MessageId::kOpWrite;
    case port::Operation::kClose:
      return MessageId::kOpClose;
    case port::Operation::kRename:
      return MessageId::kOpRename;
    case port::Operation::kRemove:
      return MessageId::kOpRemove;
    case port::Operation::kChangeFolder:
      return MessageId::kOpChangeFolder;
    case port::Operation::kMakeFolder:
      return MessageId::kOpMakeFolder;
    case port::Operation::kCopy:
      return MessageId::kOpCopy;
    case port::Operation::kSync:
      return MessageId::kOpSync;
    case port::Operation::kInspect:
      return MessageId::kOpInspect;
    case port::Operation::kPermissions:
      return MessageId::kOpPermissions;
    case port::Operation::kLink:
      return MessageId::kOpLink;
  }
  return MessageId::kCount;
}

// The row that words one of the port layer's own reasons.
MessageId OwnReasonMessage(uint32_t code) {
  switch (static_cast<port::OwnReason>(code)) {
    case port::OwnReason::kIsFolder:
      return MessageId::kOwnIsFolder;
    case port::OwnReason::kIsDevice:
      return MessageId::kOwnIsDevice;
    case port::OwnReason::kNoTemporaryName:
      return MessageId::kOwnNoTemporaryName;
    case port::OwnReason::kNameNotRepresented:
      return MessageId::kOwnNameNotRepresented;
    case port::OwnReason::kReadOnly:
      return MessageId::kOwnReadOnly;
    case port::OwnReason::kNotRegularFile:
      return MessageId::kOwnNotRegularFile;
    case port::OwnReason::kTooManyTemporaryFiles:
      return MessageId::kOwnTooManyTemporaryFiles;
    case port::OwnReason::kStickyFolder:
      return MessageId::kOwnStickyFolder;
    case port::OwnReason::kDanglingLink:
      return MessageId::kOwnDanglingLink;
    case port::OwnReason::kHeldElsewhere:
      return MessageId::kOwnHeldElsewhere;
  }
  return MessageId::kOwnUnknown;
}

}  // namespace

// "C", "POSIX", and names beginning "C.", "C@" or "POSIX." give the C locale, so "C.UTF-8" counts
// as C. A name beginning "ja" counts as Japanese only when "ja" is followed by the end, '_', '.'
// or '@', so "jam" is not Japanese.
Language LanguageOfLocale(const char* name) {
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
      StartsWith(name, "C.") || StartsWith(name, "C@") ||
      StartsWith(name, "POSIX.")) {
    return Language::kCLocale;
  }
  // ja, ja_JP, ja_JP.UTF-8, ja_JP.eucJP@..., and the alias "japanese".
  const char after = name[0] == 'j' && name[1] == 'a' ? name[2] : 'x';
  if (after == '\0' || after == '_' || after == '.' || after == '@') {
    return Language::kJapanese;
  }
  // Only the first eight characters are lowercased, and lower[8] stays NUL. A name is therefore
  // matched on its first eight characters: "Japanese_Japan.932" becomes "japanese" and gives
  // Japanese, while "Japan" does not match.
  char lower[9] = {};
  for (int i = 0; i < 8 && name[i] != '\0'; ++i) {
    const char c = name[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Every name not taken above, such as "en_US.UTF-8", gives English.
  return std::strcmp(lower, "japanese") == 0 ? Language::kJapanese
                                             : Language::kEnglish;
}

// The first set variable decides, in the order LC_ALL, LC_MESSAGES, LANG, even when it names
// English, and later variables are then ignored. Only when all three are unset or empty is the
// host default used; an empty host default gives the C locale.
Language ChooseLanguage(const char* lc_all, const char* lc_messages,
                        const char* lang, const char* host_default) {
  for (const char* name : {lc_all, lc_messages, lang}) {
    if (!IsEmpty(name)) return LanguageOfLocale(name);
  }
  return IsEmpty(host_default) ? Language::kCLocale
                               : LanguageOfLocale(host_default);
}

Language UserLanguage() {
  // Whenever port::UnloadedLocale reports a locale that could not be loaded, English is used
  // without looking at the environment.
  if (port::UnloadedLocale() != nullptr) return Language::kEnglish;
  return ChooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                        std::getenv("LANG"), port::DefaultUiLanguage());
}

// id must name a row, which D88_CHECK enforces. A null Japanese form falls back to the C locale's
// form, while a null C-locale form stays null and means the message is not said. For example,
// kCompressedImage has no C-locale form, so in the C locale Say prints nothing for it. English
// never falls back, as EnglishSaysEveryMessage guarantees.
const char* MessageForm(MessageId id, Language language) {
  const size_t row = static_cast<size_t>(id);
  D88_CHECK(row < std::size(kMessages));
  const char* const* forms = kMessages[row].forms;
  const char* form = forms[static_cast<size_t>(language)];
  if (form == nullptr && language == Language::kJapanese) {
    form = forms[static_cast<size_t>(Language::kCLocale)];
  }
  return form;
}

// A status with no operation gives empty text, so a form that uses this argument reads smoothly
// without a verb.
MessageArg MessageArg::Operation(const port::Status& status) {
  const MessageId id = OperationMessage(status.operation());
  return id == MessageId::kCount ? Text("") : Message(id);
}

void Messages::WriteArg(TextOut* out, const MessageArg& arg,
                        const MessageArg* args, size_t count,
                        bool nested) const {
  // Every MessageArg kind has its own case, and each writes straight to out.
  switch (arg.kind_) {
    // A message argument's form is written with the outer message's args, so its %N refer to the
    // outer arguments: kCannotRenameTo's %3 is the third argument of the message that contains it.
    // nested is true on that inner call, so an argument message whose form holds another message
    // argument fails the check instead of recursing again.
    case MessageArg::Kind::kMessage: {
      D88_CHECK(!nested);
      const char* form = MessageForm(arg.message_, language_);
      // Nested messages need a form in every language they are used in. A null here, possible for
      // a message with no C-locale form, stops the program instead of printing a gap.
      D88_CHECK(form != nullptr);
      WriteForm(out, form, args, count, true);
      return;
    }
    case MessageArg::Kind::kCp932:
      out->Cp932(arg.text_, TextOut::Controls::kKept);
      return;
    case MessageArg::Kind::kName:
      // An empty entry name is printed as '' in English so the gap is visible. Other languages
      // print it as it is, which is nothing.
      if (arg.text_[0] == '\0' && language_ == Language::kEnglish) {
        out->Ascii("''");
      } else {
        // Control bytes in a name are made visible only on a terminal, unlike kCp932 text, which
        // keeps them.
        out->Cp932(arg.text_, TextOut::Controls::kShownOnTerminal);
      }
      return;
    case MessageArg::Kind::kUser:
      out->User(arg.text_);
      return;
    case MessageArg::Kind::kText:
      out->Ascii(arg.text_);
      return;
    case MessageArg::Kind::kNumber:
      // The number is widened to long long so that %lld matches it whatever type number_ has.
      out->Format("%lld", static_cast<long long>(arg.number_));
      return;
    case MessageArg::Kind::kReason:
      WriteReason(out, arg.status_);
      return;
    // The operation's wording comes first, then ": ", then the reason: "cannot open: " followed by
    // the reason. With no operation only the reason is written.
    case MessageArg::Kind::kFailure: {
      const MessageId operation = OperationMessage(arg.status_.operation());
      if (operation != MessageId::kCount) {
        WriteForm(out, MessageForm(operation, language_), nullptr, 0, true);
        out->Ascii(": ");
      }
      WriteReason(out, arg.status_);
      return;
    }
  }
}

void Messages::WriteReason(TextOut* out, const port::Status& status) const {
  // A reason of the port layer's own is worded from the table in the current language.
  if (status.source() == port::Status::Source::kOwn) {
    WriteForm(out, MessageForm(OwnReasonMessage(status.code()), language_),
              nullptr, 0, true);
    return;
  }
  // Other reasons come from port::DescribeReason, written into 256 bytes here and printed as user
  // text rather than table text.
  char reason[256];
  out->User(port::DescribeReason(status, reason, sizeof reason));
}

// %0 is the program's name, and %1 to %9 are args[0] to args[8]; only one digit is read, so "%10"
// is %1 followed by '0'. A '%' not followed by a digit is copied as it stands. Literal text goes
// out in runs between placeholders, and any text after the last one is written at the end.
void Messages::WriteForm(TextOut* out, const char* form, const MessageArg* args,
                         size_t count, bool nested) const {
  const char* run = form;
  for (const char* at = form; *at != '\0';) {
    if (at[0] != '%' || at[1] < '0' || at[1] > '9') {
      ++at;
      continue;
    }
    // The literal text since the last placeholder is flushed before the argument is written, so
    // output keeps the form's order.
    out->Cp932(run, static_cast<size_t>(at - run), TextOut::Controls::kKept);
    const size_t index = static_cast<size_t>(at[1] - '0');
    if (index == 0) {
      out->Ascii(program_);
    } else {
      // The form may name only arguments that were passed: "%3" with two args stops the program
      // instead of reading past the array.
      D88_CHECK(index <= count);
      WriteArg(out, args[index - 1], args, count, nested);
    }
    // Skips the '%' and its digit, and starts the next literal run after them.
    at += 2;
    run = at;
  }
  out->Cp932(run, TextOut::Controls::kKept);
}

// A null form means the message is not said in this language. Nothing is printed and nothing is
// logged, so the log holds only what the user saw.
void Messages::Say(MessageId id, const MessageArg* args, size_t count) const {
  const char* form = MessageForm(id, language_);
  if (form == nullptr) return;
  WriteForm(out_, form, args, count, false);
  // Each message ends its own line. Forms hold no trailing newline.
  out_->Ascii("\n");
  // The log writes the message a second time into its own text, and the message also stays on
  // out_.
  if (log_ != nullptr) log_->Keep(*this, id, form, args, count);
}

// Splits each kept message into the names it begins with and its words. The program name is
// dropped, and the offsets start, words and end mark the two parts in text_. For "%0: %1: %2: the
// name is empty", the names part is "%1: %2: " written out (a path and a name followed by ": "),
// and the words part is "the name is empty".
void MessageLog::Keep(const Messages& messages, MessageId id, const char* form,
                      const MessageArg* args, size_t count) {
  // A full log drops further messages without notice; they were still written to out_ by Say.
  if (count_ == kMaxMessages) return;
  // The names a message begins with, each followed by ": ", the program's
  // first ("%0: %1: %2: "); the program's is left out.
  const char* words = form;
  // Steps over leading "%N: " groups, four characters each, up to nine of them. words then points
  // at the first character that is not part of such a group, and the cap keeps the head within its
  // 36-byte buffer.
  while (words - form < 4 * 9 && words[0] == '%' && words[1] >= '0' &&
         words[1] <= '9' && words[2] == ':' && words[3] == ' ') {
    words += 4;
  }
  // A leading "%0: " is left out of the names. A form that starts at "%1: " keeps all its groups
  // as names.
  const char* names = std::strncmp(form, "%0: ", 4) == 0 ? form + 4 : form;
  // said_ has kMaxMessages rows, and the check above keeps count_ below that before this step.
  Said& said = said_[count_++];
  said.id = id;
  said.subject = subject_;
  said.start = text_.kept();
  // A form with no leading names, such as "cannot add", writes no head, and start and words are
  // then equal.
  if (words > names) {
    // The groups are copied into a string of their own so that WriteForm stops at their end and
    // expands only their placeholders. size is at most 36, so with the NUL it fits in 37 bytes.
    char head[4 * 9 + 1];
    const size_t size = static_cast<size_t>(words - names);
    std::memcpy(head, names, size);
    head[size] = '\0';
    messages.WriteForm(&text_, head, args, count, false);
  }
  said.words = text_.kept();
  // The words are written with the same args, so their placeholders expand as they did on out_.
  messages.WriteForm(&text_, words, args, count, false);
  said.end = text_.kept();
}

}  // namespace d88
