// SPDX-License-Identifier: MIT

// d88info [--tracks] [--json] IMAGE...: shows the disks of a D88 image and
// what the extraction does with each catalogue entry, and why, without
// writing anything.

#include <cstdio>
#include <iterator>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/command_line.h"
#include "tool/info.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/text_out.h"

namespace {

// The English help text. AnswerHelpOrVersion receives it together with kHelpJapanese below, plus a
// flag saying whether --help rather than --version was asked for, so the choice between the two
// texts is made there and not in main.
constexpr char kHelp[] =
    "Usage: d88info [--tracks] [--json] IMAGE...\n"
    "Shows the disks of a D88 image and, for every catalogue entry of Disk A\n"
    "in use, what d88extract does with it and why: ok, partial, nothing,\n"
    "refused, or replaced by a later entry. Says what a file that is no D88\n"
    "image looks like, and what track 1 of Disk A holds when the catalogue\n"
    "cannot be read. Nothing is written. The image is one file holding Disk A\n"
    "and Disk B, or one file per disk in order, Disk A first; \"-\" reads\n"
    "standard input.\n"
    "\n"
    "Options:\n"
    "      --tracks   also list the records (sector IDs and data lengths) of\n"
    "                 every present track, runs of them as ranges\n"
    "      --json     write the report as one JSON document (UTF-8)\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the report was written\n"
    "  1  wrong usage, or an image that cannot be opened\n"
    "  2  the report could not be written\n"
    "\n"
    "Example:\n"
    "  d88info --json A.d88 B.d88 | python3 -m json.tool\n";

// The help in Japanese locales, as code page 932 bytes:
//   使い方: d88info [--tracks] [--json] イメージ...
//   D88 イメージのディスクと、Disk A のカタログの使用中のエントリそれぞれを
//   d88extract がどう扱うか、その理由を表示します: ok、partial、nothing、
//   refused、後のエントリによる replaced. D88 イメージでないファイルが何に
//   見えるか、カタログを読めないときは Disk A のトラック 1 に何があるかも
//   示します. 何も書き込みません. イメージは Disk A と Disk B を持つ 1 つの
//   ファイルか、ディスクごとのファイルを Disk A から順に指定します. "-" は
//   標準入力を読みます. 報告は英語です.
//
//   オプション:
//         --tracks   あるトラックすべてのレコード (セクタ ID とデータ長) も
//                    一覧にする. 連続するものは範囲で示す
//         --json     報告を 1 つの JSON 文書 (UTF-8) で書く
//     -h, --help     このヘルプを表示して終了する
//         --version  バージョンを表示して終了する
//
//   終了ステータス:
//     0  報告を書けた
//     1  使い方の誤り、またはオープンできないイメージ
//     2  報告を書けなかった
//
//   例:
//     d88info --json A.d88 B.d88 | python3 -m json.tool
constexpr char kHelpJapanese[] =
    "\x8E\x67\x82\xA2\x95\xFB: d88info [--tracks] [--json] "
    "\x83\x43\x83\x81\x81\x5B\x83\x57...\n"
    "D88 "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E"
    "\x82\xC6\x81\x41"
    "Disk A "
    "\x82\xCC\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xCC\x8E\x67\x97\x70\x92\x86"
    "\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xBB\x82\xEA\x82\xBC\x82\xEA"
    "\x82\xF0\n"
    "d88extract "
    "\x82\xAA\x82\xC7\x82\xA4\x88\xB5\x82\xA4\x82\xA9\x81\x41\x82\xBB\x82\xCC"
    "\x97\x9D\x97\x52\x82\xF0\x95\x5C\x8E\xA6\x82\xB5\x82\xDC\x82\xB7: "
    "ok\x81\x41partial\x81\x41nothing\x81\x41\n"
    "refused\x81\x41\x8C\xE3\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xC9"
    "\x82\xE6\x82\xE9 replaced. D88 "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xC5\x82\xC8\x82\xA2\x83\x74\x83\x40"
    "\x83\x43\x83\x8B\x82\xAA\x89\xBD\x82\xC9\n"
    "\x8C\xA9\x82\xA6\x82\xE9\x82\xA9\x81\x41\x83\x4A\x83\x5E\x83\x8D\x83\x4F"
    "\x82\xF0\x93\xC7\x82\xDF\x82\xC8\x82\xA2\x82\xC6\x82\xAB\x82\xCD Disk A "
    "\x82\xCC\x83\x67\x83\x89\x83\x62\x83\x4E 1 "
    "\x82\xC9\x89\xBD\x82\xAA\x82\xA0\x82\xE9\x82\xA9\x82\xE0\n"
    "\x8E\xA6\x82\xB5\x82\xDC\x82\xB7. "
    "\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1. "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD Disk A \x82\xC6 Disk B "
    "\x82\xF0\x8E\x9D\x82\xC2 1 \x82\xC2\x82\xCC\n"
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xA9\x81\x41\x83\x66\x83\x42\x83\x58"
    "\x83\x4E\x82\xB2\x82\xC6\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0 "
    "Disk A "
    "\x82\xA9\x82\xE7\x8F\x87\x82\xC9\x8E\x77\x92\xE8\x82\xB5\x82\xDC\x82\xB7. "
    "\"-\" \x82\xCD\n"
    "\x95\x57\x8F\x80\x93\xFC\x97\xCD\x82\xF0\x93\xC7\x82\xDD\x82\xDC\x82\xB7. "
    "\x95\xF1\x8D\x90\x82\xCD\x89\x70\x8C\xEA\x82\xC5\x82\xB7.\n"
    "\n"
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93:\n"
    "      --tracks   "
    "\x82\xA0\x82\xE9\x83\x67\x83\x89\x83\x62\x83\x4E\x82\xB7\x82\xD7\x82\xC4"
    "\x82\xCC\x83\x8C\x83\x52\x81\x5B\x83\x68 (\x83\x5A\x83\x4E\x83\x5E ID "
    "\x82\xC6\x83\x66\x81\x5B\x83\x5E\x92\xB7) \x82\xE0\n"
    "                 \x88\xEA\x97\x97\x82\xC9\x82\xB7\x82\xE9. "
    "\x98\x41\x91\xB1\x82\xB7\x82\xE9\x82\xE0\x82\xCC\x82\xCD\x94\xCD\x88\xCD"
    "\x82\xC5\x8E\xA6\x82\xB7\n"
    "      --json     \x95\xF1\x8D\x90\x82\xF0 1 \x82\xC2\x82\xCC JSON "
    "\x95\xB6\x8F\x91 (UTF-8) \x82\xC5\x8F\x91\x82\xAD\n"
    "  -h, --help     "
    "\x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "      --version  "
    "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "\n"
    "\x8F\x49\x97\xB9\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58:\n"
    "  0  \x95\xF1\x8D\x90\x82\xF0\x8F\x91\x82\xAF\x82\xBD\n"
    "  1  "
    "\x8E\x67\x82\xA2\x95\xFB\x82\xCC\x8C\xEB\x82\xE8\x81\x41\x82\xDC\x82\xBD"
    "\x82\xCD\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xC8\x82\xA2"
    "\x83\x43\x83\x81\x81\x5B\x83\x57\n"
    "  2  "
    "\x95\xF1\x8D\x90\x82\xF0\x8F\x91\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\n"
    "\n"
    "\x97\xE1:\n"
    "  d88info --json A.d88 B.d88 | python3 -m json.tool\n";

// Ids start at 1 and are what CommandLine::Next returns for a matched spec. main compares against
// them directly, so any other value Next returns lands in the bad-option branch.
enum Option { kHelpOption = 1, kVersionOption, kTracksOption, kJsonOption };
// Each spec gives the id, the long name, the short letter ('\0' for none, so only --help has a
// short form here) and whether a value follows. None of these four options takes a value.
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kTracksOption, "tracks", '\0', false},
    {kJsonOption, "json", '\0', false},
};

// The cache and the report are large, so they live outside any stack frame.
d88::ReaderCache cache;
// Namespace-scope objects in one file are initialised in declaration order, so cache is
// constructed before image is constructed with its address.
d88::D88Image image(&cache);
d88::ImageReport report;
// One identity slot per possible disk file. GetImageIdentities fills them, and its return value
// becomes request.image_count next to this array.
port::FileIdentity image_identities[d88::kMaxDisks];

}  // namespace

int main(int argc, char** argv) {
  // Program receives argc and argv by address and may change them. Every later use, including the
  // argc > 1 test below, sees the values it leaves.
  d88::Program program(&argc, &argv, "d88info");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  bool tracks = false;
  bool json = false;
  // Options are read until Next reports kEnd. Only after that are the operands taken from line.
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    // Help and version end the run at once with the status AnswerHelpOrVersion gives, so options
    // and images after them are not looked at.
    if (option == kHelpOption || option == kVersionOption) {
      return program.AnswerHelpOrVersion(option == kHelpOption, kHelp,
                                         kHelpJapanese);
    }
    if (option == kTracksOption) {
      tracks = true;
    } else if (option == kJsonOption) {
      json = true;
    } else {
      // Any other id, such as an unknown option, is reported with its value and followed by the
      // usage line. Exit status 1 is the wrong-usage status in kHelp.
      d88::ReportBadOption(line, value, program.messages);
      program.messages.Say(d88::MessageId::kInfoUsage);
      return 1;
    }
  }
  const int images = line.operand_count();
  // Arguments were given but none is an image, as in "d88info --json". A bare "d88info" falls to
  // the plain usage message below instead, and both exit 1.
  if (images == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
    return 1;
  }
  if (images == 0) {
    program.messages.Say(d88::MessageId::kInfoUsage);
    return 1;
  }
  // OpenImages takes every operand in order, Disk A first. The callback names the path that cannot
  // be opened, with the failed operation and the reason from the same Status. A false result exits
  // 1 before any report is built.
  const bool opened =
      d88::OpenImages(&image, line.operands(), images,
                      [&](const char* path, const port::Status& why) {
                        program.messages.Say(d88::MessageId::kInfoCannotOpen,
                                             {d88::MessageArg::User(path),
                                              d88::MessageArg::Operation(why),
                                              d88::MessageArg::Reason(why)});
                      });
  if (!opened) return 1;
  // The brace list fills the request's leading members in declaration order with the operand
  // paths, their count and the --tracks choice. The identities are attached on the next lines.
  d88::ReportRequest request = {line.operands(), images, tracks};
  request.images = image_identities;
  request.image_count =
      d88::GetImageIdentities(line.operands(), images, image_identities);
  // The report is built once and only then rendered, so --json changes the form of the output but
  // not what is reported. Both writers take the image as well as the report.
  d88::BuildImageReport(&image, request, &report);
  if (json) {
    d88::WriteJsonReport(report, &image, &program.out);
  } else {
    d88::WriteTextReport(report, &image, &program.out);
  }
  // Its result chooses only between exit statuses 0 and 2; the check below runs either way.
  const bool written = program.FinishOutput();
  // The report says what track 1 of Disk A holds; where the catalogue seems
  // to be instead is for the user to act on.
  if (report.has_catalogue) {
    // Called only after FinishOutput, and only when the report found a catalogue.
    d88::SayWrongOrder(report.check, line.operands(), program.messages);
  }
  // 0 when the report went out, 2 when it could not be written, as the help's exit statuses say.
  return written ? 0 : 2;
}
