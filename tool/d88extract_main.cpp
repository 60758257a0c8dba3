// SPDX-License-Identifier: MIT

// d88extract [OPTION]... IMAGE...: lists the catalogue of Disk A of a
// two-disk D88 image and writes every catalogued file into the current
// directory.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d88/d88image.h"
#include "port/console.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/catalogue.h"
#include "tool/command_line.h"
#include "tool/folder_beside.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/selection.h"
#include "tool/text_out.h"

namespace {

// The help in English, handed with kHelpJapanese both to AnswerHelpOrVersion for --help and to
// WriteHelp for a window of its own started with no image.
constexpr char kHelp[] =
    "Usage: d88extract [OPTION]... IMAGE...\n"
    "Lists the file catalogue on Disk A of a two-disk D88 floppy image, one\n"
    "line per entry, and writes every catalogued file into the current\n"
    "folder. The image is one file holding Disk A and Disk B, or one file per\n"
    "disk in order, Disk A first; \"-\" reads standard input.\n"
    "\n"
    "Options:\n"
    "  -C, --directory=DIR       write the files into DIR instead\n"
    "      --only=PATTERN        take only the entries whose names match\n"
    "                            PATTERN (*, ? and [...]); may be repeated\n"
    "      --exclude=PATTERN     leave out the entries whose names match\n"
    "                            PATTERN; may be repeated\n"
    "  -t, --test                read and check every entry, write no file\n"
    "  -O, --to-stdout           write the entries' bytes to standard output,\n"
    "                            one after another, and list nothing\n"
    "  -k, --keep-old-files      never replace a file that is already there\n"
    "  -q, --quiet               list nothing\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "With --only or --exclude, only the chosen entries are listed, read and\n"
    "written.\n"
    "\n"
    "Exit status:\n"
    "  0  every entry with a size was extracted whole, and the listing was\n"
    "     written\n"
    "  1  the run could not start: wrong usage, an image that cannot be\n"
    "     opened, fewer than two disks, or a folder (-C) that cannot be\n"
    "     entered\n"
    "  2  the run went through but something was lost: the catalogue or a\n"
    "     file could not be read whole, a name was refused, a file could not\n"
    "     be written, was kept (-k) or would have replaced an image, two\n"
    "     names gave one file, or the listing could not be written\n"
    "\n"
    "Examples:\n"
    "  d88extract -C files A.d88 B.d88\n"
    "  d88extract -t --only='*.TXT' A.d88 B.d88\n";

// The help in Japanese locales, as code page 932 bytes:
//   使い方: d88extract [オプション]... イメージ...
//   2 枚組の D88 フロッピーイメージの Disk A にあるファイルカタログを、エントリ
//   ごとに 1 行ずつ一覧にし、カタログにあるファイルをすべて現在のフォルダに
//   書き出します. イメージは Disk A と Disk B を持つ 1 つのファイルか、ディスク
//   ごとのファイルを Disk A から順に指定します. "-" は標準入力を読みます.
//
//   オプション:
//     -C, --directory=DIR       ファイルを DIR に書き出す
//         --only=PATTERN        名前が PATTERN (*、? と [...]) に一致する
//                               エントリだけを扱う. 繰り返し指定できる
//         --exclude=PATTERN     名前が PATTERN に一致するエントリを除く.
//                               繰り返し指定できる
//     -t, --test すべてのエントリを読んで確かめ、何も書き出さない -O,
//     --to-stdout           エントリのバイトを順に標準出力に書き、一覧は
//                               出さない
//     -k, --keep-old-files      既にあるファイルは置き換えない
//     -q, --quiet               一覧を出さない
//     -h, --help                このヘルプを表示して終了する
//         --version             バージョンを表示して終了する
//
//   --only か --exclude を指定すると、選んだエントリだけを一覧にし、読み、
//   書き出します. 一致するエントリのない --only のパターンはそれぞれ知らせます.
//
//   終了ステータス:
//     0  サイズのあるエントリをすべて完全に書き出し、一覧も書けた
//     1  実行を始められなかった: 使い方の誤り、オープンできないイメージ、
//        2 枚に足りないディスク、移動できないフォルダ (-C)
//     2  実行はしたが失われたものがある: カタログかファイルを完全に読めな
//        かった、名前を受け付けなかった、ファイルを書けなかった、置き換え
//        なかった (-k)、イメージを置き換えることになった、2 つの名前が 1 つの
//        ファイルになった、パターンに一致するエントリがなかった、一覧を書け
//        なかった
//
//   例:
//     d88extract -C files A.d88 B.d88
//     d88extract -t --only='*.TXT' A.d88 B.d88
constexpr char kHelpJapanese[] =
    "\x8E\x67\x82\xA2\x95\xFB: d88extract "
    "[\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]... "
    "\x83\x43\x83\x81\x81\x5B\x83\x57...\n"
    "2 \x96\x87\x91\x67\x82\xCC D88 "
    "\x83\x74\x83\x8D\x83\x62\x83\x73\x81\x5B\x83\x43\x83\x81\x81\x5B\x83\x57"
    "\x82\xCC Disk A "
    "\x82\xC9\x82\xA0\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x83\x4A\x83\x5E"
    "\x83\x8D\x83\x4F\x82\xF0\x81\x41\x83\x47\x83\x93\x83\x67\x83\x8A\n"
    "\x82\xB2\x82\xC6\x82\xC9 1 "
    "\x8D\x73\x82\xB8\x82\xC2\x88\xEA\x97\x97\x82\xC9\x82\xB5\x81\x41\x83\x4A"
    "\x83\x5E\x83\x8D\x83\x4F\x82\xC9\x82\xA0\x82\xE9\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x8C\xBB\x8D\xDD\x82\xCC\x83\x74"
    "\x83\x48\x83\x8B\x83\x5F\x82\xC9\n"
    "\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB7. "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD Disk A \x82\xC6 Disk B "
    "\x82\xF0\x8E\x9D\x82\xC2 1 "
    "\x82\xC2\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xA9\x81\x41\x83\x66"
    "\x83\x42\x83\x58\x83\x4E\n"
    "\x82\xB2\x82\xC6\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0 Disk A "
    "\x82\xA9\x82\xE7\x8F\x87\x82\xC9\x8E\x77\x92\xE8\x82\xB5\x82\xDC\x82\xB7. "
    "\"-\" "
    "\x82\xCD\x95\x57\x8F\x80\x93\xFC\x97\xCD\x82\xF0\x93\xC7\x82\xDD\x82\xDC"
    "\x82\xB7.\n"
    "\n"
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93:\n"
    "  -C, --directory=DIR       \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0 DIR "
    "\x82\xC9\x8F\x91\x82\xAB\x8F\x6F\x82\xB7\n"
    "      --only=PATTERN        \x96\xBC\x91\x4F\x82\xAA PATTERN (*\x81\x41? "
    "\x82\xC6 [...]) \x82\xC9\x88\xEA\x92\x76\x82\xB7\x82\xE9\n"
    "                            "
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xBE\x82\xAF\x82\xF0\x88\xB5\x82\xA4. "
    "\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\n"
    "      --exclude=PATTERN     \x96\xBC\x91\x4F\x82\xAA PATTERN "
    "\x82\xC9\x88\xEA\x92\x76\x82\xB7\x82\xE9\x83\x47\x83\x93\x83\x67\x83\x8A"
    "\x82\xF0\x8F\x9C\x82\xAD.\n"
    "                            "
    "\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\n"
    "  -t, --test                "
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xF0"
    "\x93\xC7\x82\xF1\x82\xC5\x8A\x6D\x82\xA9\x82\xDF\x81\x41\x89\xBD\x82\xE0"
    "\x8F\x91\x82\xAB\x8F\x6F\x82\xB3\x82\xC8\x82\xA2\n"
    "  -O, --to-stdout           "
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x83\x6F\x83\x43\x83\x67\x82\xF0"
    "\x8F\x87\x82\xC9\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91\x82\xAB"
    "\x81\x41\x88\xEA\x97\x97\x82\xCD\n"
    "                            \x8F\x6F\x82\xB3\x82\xC8\x82\xA2\n"
    "  -k, --keep-old-files      "
    "\x8A\xF9\x82\xC9\x82\xA0\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD"
    "\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xC8\x82\xA2\n"
    "  -q, --quiet               "
    "\x88\xEA\x97\x97\x82\xF0\x8F\x6F\x82\xB3\x82\xC8\x82\xA2\n"
    "  -h, --help                "
    "\x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "      --version             "
    "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "\n"
    "--only \x82\xA9 --exclude "
    "\x82\xF0\x8E\x77\x92\xE8\x82\xB7\x82\xE9\x82\xC6\x81\x41\x91\x49\x82\xF1"
    "\x82\xBE\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xBE\x82\xAF\x82\xF0\x88\xEA"
    "\x97\x97\x82\xC9\x82\xB5\x81\x41\x93\xC7\x82\xDD\x81\x41\n"
    "\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x82\xDC\x82\xB7. "
    "\x88\xEA\x92\x76\x82\xB7\x82\xE9\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC"
    "\x82\xC8\x82\xA2 --only "
    "\x82\xCC\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xCD\x82\xBB\x82\xEA\x82\xBC"
    "\x82\xEA\x92\x6D\x82\xE7\x82\xB9\x82\xDC\x82\xB7.\n"
    "\n"
    "\x8F\x49\x97\xB9\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58:\n"
    "  0  "
    "\x83\x54\x83\x43\x83\x59\x82\xCC\x82\xA0\x82\xE9\x83\x47\x83\x93\x83\x67"
    "\x83\x8A\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x8A\xAE\x91\x53\x82\xC9\x8F\x91"
    "\x82\xAB\x8F\x6F\x82\xB5\x81\x41\x88\xEA\x97\x97\x82\xE0\x8F\x91\x82\xAF"
    "\x82\xBD\n"
    "  1  "
    "\x8E\xC0\x8D\x73\x82\xF0\x8E\x6E\x82\xDF\x82\xE7\x82\xEA\x82\xC8\x82\xA9"
    "\x82\xC1\x82\xBD: "
    "\x8E\x67\x82\xA2\x95\xFB\x82\xCC\x8C\xEB\x82\xE8\x81\x41\x83\x49\x81\x5B"
    "\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x83\x43\x83\x81\x81\x5B"
    "\x83\x57\x81\x41\n"
    "     2 "
    "\x96\x87\x82\xC9\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x83\x66\x83\x42\x83\x58"
    "\x83\x4E\x81\x41\x88\xDA\x93\xAE\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x83\x74"
    "\x83\x48\x83\x8B\x83\x5F (-C)\n"
    "  2  "
    "\x8E\xC0\x8D\x73\x82\xCD\x82\xB5\x82\xBD\x82\xAA\x8E\xB8\x82\xED\x82\xEA"
    "\x82\xBD\x82\xE0\x82\xCC\x82\xAA\x82\xA0\x82\xE9: "
    "\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xA9\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xF0\x8A\xAE\x91\x53\x82\xC9\x93\xC7\x82\xDF\x82\xC8\n"
    "     "
    "\x82\xA9\x82\xC1\x82\xBD\x81\x41\x96\xBC\x91\x4F\x82\xF0\x8E\xF3\x82\xAF"
    "\x95\x74\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\x81\x41\x83\x74\x83\x40"
    "\x83\x43\x83\x8B\x82\xF0\x8F\x91\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD"
    "\x81\x41\x92\x75\x82\xAB\x8A\xB7\x82\xA6\n"
    "     \x82\xC8\x82\xA9\x82\xC1\x82\xBD "
    "(-k)"
    "\x81\x41\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0\x92\x75\x82\xAB\x8A\xB7"
    "\x82\xA6\x82\xE9\x82\xB1\x82\xC6\x82\xC9\x82\xC8\x82\xC1\x82\xBD\x81\x41"
    "2 \x82\xC2\x82\xCC\x96\xBC\x91\x4F\x82\xAA 1 \x82\xC2\x82\xCC\n"
    "     "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x82\xC8\x82\xC1\x82\xBD\x81\x41"
    "\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xC9\x88\xEA\x92\x76\x82\xB7\x82\xE9"
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xAA\x82\xC8\x82\xA9\x82\xC1\x82\xBD"
    "\x81\x41\x88\xEA\x97\x97\x82\xF0\x8F\x91\x82\xAF\n"
    "     \x82\xC8\x82\xA9\x82\xC1\x82\xBD\n"
    "\n"
    "\x97\xE1:\n"
    "  d88extract -C files A.d88 B.d88\n"
    "  d88extract -t --only='*.TXT' A.d88 B.d88\n";

// Ids start at 1 because CommandLine returns 0 for kEnd and -1 for kBad.
enum Option {
  kHelpOption = 1,
  kVersionOption,
  kDirectoryOption,
  kOnlyOption,
  kExcludeOption,
  kTestOption,
  kToStdoutOption,
  kKeepOption,
  kQuietOption,
};
// Long names are matched only when written out in full; of these options only directory, only and
// exclude take a value.
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kDirectoryOption, "directory", 'C', true},
    {kOnlyOption, "only", '\0', true},
    {kExcludeOption, "exclude", '\0', true},
    {kTestOption, "test", 't', false},
    {kToStdoutOption, "to-stdout", 'O', false},
    {kKeepOption, "keep-old-files", 'k', false},
    {kQuietOption, "quiet", 'q', false},
};

// The cache is large, so it lives outside any stack frame. The reader's
// destruction at exit closes the images.
d88::ReaderCache cache;
// image reads through cache; both are defined in this one translation unit, so cache is
// constructed before image and destroyed after it.
d88::D88Image image(&cache);
// Filled by --only and --exclude during option reading, then handed to the extraction through
// request.selection.
d88::Selection selection;
// Room for one identity per disk; GetImageIdentities fills them from the operand files, and the
// request carries them so that a file that would replace an image can be recognised, a case the
// help lists under exit status 2.
port::FileIdentity image_identities[d88::kMaxDisks];

// Started from Explorer, or by images dropped on it, d88extract has a
// console window of its own, which closes the moment it ends. The files then
// go into a new folder beside the first image, the program says where, and
// the window waits for Enter; with no image, it shows its help. The
// environment variable D88EXTRACT_TEST_OWN_WINDOW=1 stands for such a start
// on any host: a hook for tests.
bool HasOwnWindow() {
  const char* hook = std::getenv("D88EXTRACT_TEST_OWN_WINDOW");
  // Only the exact value "1" turns the hook on; any other value leaves the answer to the console
  // test.
  return (hook != nullptr && std::strcmp(hook, "1") == 0) ||
         port::HasOwnConsoleWindow();
}

// Keeps a window of its own open until the user has read it: up to Enter,
// or the end of the input.
void WaitForEnter(d88::TextOut* out) {
  out->Ascii("\nPress Enter to close this window.\n");
  // The prompt is flushed before the wait so that it shows on the screen while the program waits.
  out->Flush();
  // Characters are read and dropped up to a newline or end of input; a standard input that was
  // closed is the null device after Program's setup, which ends at once, so the wait never hangs
  // on it.
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

// The folder made beside the first image; a path of the user's, in the form
// GetArguments gives.
char made_folder[4096];

// Returns the exit status the help describes: 1 when the run cannot start, 2 when something was
// lost or the listing could not be written, 0 otherwise.
int Run(int argc, char** argv, bool own_window, d88::Program* program) {
  d88::TextOut* out = &program->out;
  const d88::Messages& messages = program->messages;
  // A missing argv[0] falls back to the program's name for the usage line.
  const char* invoked = argc > 0 && argv[0] != nullptr ? argv[0] : "d88extract";

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  const char* folder = nullptr;
  d88::ExtractionRequest request;
  bool testing = false;
  bool to_output = false;
  bool wrong_usage = false;
  // Options are read until none is left or one stops the loop: --help and --version are answered
  // at once even after other options, while the first bad option ends the reading, leaving the
  // rest unread.
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        return program->AnswerHelpOrVersion(option == kHelpOption, kHelp,
                                            kHelpJapanese);
      case kDirectoryOption:
        folder = value;  // the last one given wins
        continue;
      case kOnlyOption:
      case kExcludeOption:
        if (!d88::AddPattern(value, option == kExcludeOption, &selection,
                             messages)) {
          // AddPattern has already said that the patterns would not fit, so the run ends with 1
          // and no usage message.
          return 1;
        }
        continue;
      case kTestOption:
        testing = true;
        continue;
      case kToStdoutOption:
        to_output = true;
        continue;
      case kKeepOption:
        request.keep_old_files = true;
        continue;
      case kQuietOption:
        request.list = false;
        continue;
      default:
        // Any kBad, or an id the switch does not handle, is named and marks wrong usage; the
        // switch's break falls through to the loop's break below, which every taken option skips
        // through continue.
        d88::ReportBadOption(line, value, messages);
        wrong_usage = true;
        break;
    }
    break;
  }
  // Options that make no sense together.
  const char* clash[2] = {nullptr, nullptr};
  // Only the first clash found is reported: "-t -O -C x" names -t and -O, not -O and -C.
  if (testing && to_output) {
    clash[0] = "-t";
    clash[1] = "-O";
  } else if (to_output && folder != nullptr) {
    clash[0] = "-O";
    clash[1] = "-C";
  } else if (to_output && request.keep_old_files) {
    clash[0] = "-O";
    clash[1] = "-k";
  }
  // After a bad option the clash goes unsaid, so only one problem comes before the usage message.
  if (!wrong_usage && clash[0] != nullptr) {
    messages.Say(
        d88::MessageId::kConflictingOptions,
        {d88::MessageArg::Text(clash[0]), d88::MessageArg::Text(clash[1])});
    wrong_usage = true;
  }
  if (to_output) request.mode = d88::Mode::kToOutput;
  // -t and -O together end the run above as wrong usage, so at most one of these settings reaches
  // the extraction; with neither, request.mode keeps its default from ExtractionRequest.
  if (testing) request.mode = d88::Mode::kTest;
  const int images = line.operand_count();
  // A window of its own started with no image shows the help and how to drop images, and ends with
  // 0 (2 if it could not be written) rather than a usage error.
  if (own_window && !wrong_usage && images == 0) {
    program->WriteHelp(kHelp, kHelpJapanese);
    out->Ascii(
        "\nDrop image files on d88extract.exe to extract them into a new "
        "folder beside\nthe first one.\n");
    return program->FinishOutput() ? 0 : 2;
  }
  // argc > 1 without an operand means options came alone, so "no image given" is said; a bare
  // invocation falls to the usage line below.
  if (!wrong_usage && images == 0 && argc > 1) {
    d88::SayNoImage(messages);
    return 1;
  }
  if (wrong_usage || images == 0) {
    messages.Say(d88::MessageId::kExtractUsage,
                 {d88::MessageArg::User(invoked)});
    return 1;
  }
  // The operands are opened in the order given, Disk A first, and the callback says which path
  // failed and why.
  const bool opened = d88::OpenImages(
      &image, line.operands(), images,
      [&](const char* path, const port::Status& why) {
        // With several images, the message says which one.
        messages.Say(
            images > 1 ? d88::MessageId::kCannotOpenOneOf
                       : d88::MessageId::kCannotOpen,
            {d88::MessageArg::User(path), d88::MessageArg::Operation(why),
             d88::MessageArg::Reason(why)});
      });
  // The reason has already been said by the callback, so the run just ends with 1.
  if (!opened) return 1;
  // Operands that open but do not look like images are only warned of; the disk count below
  // decides whether the run goes on.
  d88::WarnOfNonImages(image, line.operands(), images, messages);
  // Fewer than two disks ends the run with 1, as the help's exit status 1 lists.
  if (image.GetDiskCount() < 2) {
    messages.Say(d88::MessageId::kTwoDisks,
                 {d88::MessageArg::Number(image.GetDiskCount())});
    return 1;
  }
  request.images = image_identities;
  // image_count is what GetImageIdentities returns; the identities are taken before any change of
  // folder, while relative operand paths still name the images.
  request.image_count =
      d88::GetImageIdentities(line.operands(), images, image_identities);
  request.selection = &selection;
  request.paths = line.operands();
  // Only plain extraction in a window of its own gets a new folder beside the first image; -t and
  // -O write no files, and an explicit -C wins.
  if (own_window && folder == nullptr && request.mode == d88::Mode::kExtract) {
    const port::Status made = d88::MakeFolderBeside(
        line.operands()[0], made_folder, sizeof made_folder);
    if (!made.ok()) {
      messages.Say(d88::MessageId::kCannotMakeFolder,
                   {d88::MessageArg::User(line.operands()[0]),
                    d88::MessageArg::Reason(made)});
      return 1;
    }
    // folder now points into made_folder, which lives at namespace scope, so it stays valid for
    // the closing message that names it.
    folder = made_folder;
  }
  if (folder != nullptr) {
    // Entering the folder makes every extracted file land there under its relative name; the
    // images were opened and identified before this, so relative image paths were read from the
    // starting folder.
    const port::Status entered = port::ChangeFolder(folder);
    if (!entered.ok()) {
      messages.Say(
          d88::MessageId::kCannotEnterFolder,
          {d88::MessageArg::User(folder), d88::MessageArg::Reason(entered)});
      return 1;
    }
  }
  // With -O the entries' bytes go to standard output, which is switched to binary so that they
  // pass through unchanged.
  if (request.mode == d88::Mode::kToOutput) port::SetBinaryOutput(stdout);
  // whole is false when anything was lost: the catalogue or a file not read whole, a name refused,
  // or a file not written or kept.
  const bool whole = d88::ExtractCatalogue(&image, request, {out, &messages});
  // Only a window of its own says where the files went, since that window is otherwise the user's
  // only sign of the new folder.
  if (own_window && folder != nullptr) {
    out->Ascii("\nThe files are in ");
    out->User(folder);
    out->Ascii("\n");
  }
  const bool listed = program->FinishOutput();
  // Both the extraction and the written listing are needed for 0; either failing gives 2.
  return whole && listed ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The Program is built first so that the process is set up before anything else runs; argc and
  // argv go by address because they become the arguments port::GetArguments gives.
  d88::Program program(&argc, &argv, "d88extract");
  const bool own_window = HasOwnWindow();
  const int status = Run(argc, argv, own_window, &program);
  // The wait comes after Run whatever its status, so that any message stays readable before the
  // window closes.
  if (own_window) WaitForEnter(&program.out);
  return status;
}
