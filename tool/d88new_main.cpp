// SPDX-License-Identifier: MIT

// d88new [OPTION]... IMAGE [IMAGE_B]: makes a blank two-disk D88 image, as
// one file holding both disks or one file per disk.

#include <cstdio>
#include <iterator>

#include "tool/blank_image.h"
#include "tool/command_line.h"
#include "tool/messages.h"
#include "tool/new_image.h"
#include "tool/program.h"

namespace {

// The English help text. It is handed to AnswerHelpOrVersion together with kHelpJapanese below. In
// its exit statuses, 2 concerns only writing this text or the version.
constexpr char kHelp[] =
    "Usage: d88new [OPTION]... IMAGE [IMAGE_B]\n"
    "Makes a blank two-disk D88 image: Disk A with an empty catalogue, and\n"
    "Disk B, every track formatted with sectors 1 to 5 of 1024 bytes.\n"
    "IMAGE holds both disks, or Disk A alone when IMAGE_B is given for\n"
    "Disk B. An existing file is never replaced without --force; d88put\n"
    "--add then puts files on the image.\n"
    "\n"
    "Options:\n"
    "      --media=MEDIA  2D (the default, 80 tracks) or 2DD (160 tracks)\n"
    "      --tracks=N     N tracks, from 3 to 164, whatever the media\n"
    "      --name=TEXT    the name of both disks, at most 16 bytes in\n"
    "                     Shift_JIS\n"
    "      --force        replace files that have the images' names\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the image was made\n"
    "  1  wrong usage, a file that has an image's name (without --force), a\n"
    "     name that cannot be a disk name, or a file that cannot be made\n"
    "  2  the help or version could not be written to standard output\n"
    "\n"
    "Example:\n"
    "  d88new --media=2DD --name=WORK blank.d88 && d88put --add=NOTES "
    "blank.d88\n";

// The help in Japanese locales, as code page 932 bytes:
//   使い方: d88new [オプション]... イメージ [イメージ_B]
//   2 枚組の空の D88 イメージを作ります: カタログが空の Disk A と、どの
//   トラックも 1024 バイトのセクタ 1 から 5 でフォーマットした Disk B.
//   イメージは両方のディスクを持つか、イメージ_B を指定したときは Disk A
//   だけを持ち、Disk B はイメージ_B になります. 既にあるファイルは --force
//   なしには置き換えません. ファイルはその後 d88put --add で入れます.
//
//   オプション:
//         --media=MEDIA  2D (既定、80 トラック) か 2DD (160 トラック)
//         --tracks=N     メディアにかかわらず N トラック (3 から 164)
//         --name=TEXT    両方のディスクの名前. Shift_JIS で 16 バイトまで
//         --force        イメージの名前のファイルを置き換える
//     -h, --help         このヘルプを表示して終了する
//         --version      バージョンを表示して終了する
//
//   終了ステータス:
//     0  イメージを作れた
//     1  使い方の誤り、イメージの名前のファイルがある (--force なし)、
//        ディスクの名前にできない名前、作れないファイル
//     2  ヘルプかバージョンを標準出力に書けなかった
//
//   例:
//     d88new --media=2DD --name=WORK blank.d88 && d88put --add=NOTES blank.d88
constexpr char kHelpJapanese[] =
    "\x8E\x67\x82\xA2\x95\xFB: d88new "
    "[\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]... "
    "\x83\x43\x83\x81\x81\x5B\x83\x57 [\x83\x43\x83\x81\x81\x5B\x83\x57_B]\n"
    "2 \x96\x87\x91\x67\x82\xCC\x8B\xF3\x82\xCC D88 "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0\x8D\xEC\x82\xE8\x82\xDC\x82\xB7: "
    "\x83\x4A\x83\x5E\x83\x8D\x83\x4F\x82\xAA\x8B\xF3\x82\xCC Disk A "
    "\x82\xC6\x81\x41\x82\xC7\x82\xCC\n"
    "\x83\x67\x83\x89\x83\x62\x83\x4E\x82\xE0 1024 "
    "\x83\x6F\x83\x43\x83\x67\x82\xCC\x83\x5A\x83\x4E\x83\x5E 1 "
    "\x82\xA9\x82\xE7 5 "
    "\x82\xC5\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xB5\x82\xBD "
    "Disk B.\n"
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD\x97\xBC\x95\xFB\x82\xCC\x83\x66"
    "\x83\x42\x83\x58\x83\x4E\x82\xF0\x8E\x9D\x82\xC2\x82\xA9\x81\x41\x83\x43"
    "\x83\x81\x81\x5B\x83\x57_B "
    "\x82\xF0\x8E\x77\x92\xE8\x82\xB5\x82\xBD\x82\xC6\x82\xAB\x82\xCD Disk A\n"
    "\x82\xBE\x82\xAF\x82\xF0\x8E\x9D\x82\xBF\x81\x41"
    "Disk B \x82\xCD\x83\x43\x83\x81\x81\x5B\x83\x57_B "
    "\x82\xC9\x82\xC8\x82\xE8\x82\xDC\x82\xB7. "
    "\x8A\xF9\x82\xC9\x82\xA0\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD "
    "--force\n"
    "\x82\xC8\x82\xB5\x82\xC9\x82\xCD\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xDC"
    "\x82\xB9\x82\xF1. "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x82\xBB\x82\xCC\x8C\xE3 d88put "
    "--add \x82\xC5\x93\xFC\x82\xEA\x82\xDC\x82\xB7.\n"
    "\n"
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93:\n"
    "      --media=MEDIA  2D (\x8A\xF9\x92\xE8\x81\x41"
    "80 \x83\x67\x83\x89\x83\x62\x83\x4E) \x82\xA9 2DD (160 "
    "\x83\x67\x83\x89\x83\x62\x83\x4E)\n"
    "      --tracks=N     "
    "\x83\x81\x83\x66\x83\x42\x83\x41\x82\xC9\x82\xA9\x82\xA9\x82\xED\x82\xE7"
    "\x82\xB8 N \x83\x67\x83\x89\x83\x62\x83\x4E (3 \x82\xA9\x82\xE7 164)\n"
    "      --name=TEXT    "
    "\x97\xBC\x95\xFB\x82\xCC\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x96\xBC"
    "\x91\x4F. Shift_JIS \x82\xC5 16 \x83\x6F\x83\x43\x83\x67\x82\xDC\x82\xC5\n"
    "      --force        "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCC\x96\xBC\x91\x4F\x82\xCC\x83\x74"
    "\x83\x40\x83\x43\x83\x8B\x82\xF0\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\n"
    "  -h, --help         "
    "\x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "      --version      "
    "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "\n"
    "\x8F\x49\x97\xB9\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58:\n"
    "  0  \x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0\x8D\xEC\x82\xEA\x82\xBD\n"
    "  1  "
    "\x8E\x67\x82\xA2\x95\xFB\x82\xCC\x8C\xEB\x82\xE8\x81\x41\x83\x43\x83\x81"
    "\x81\x5B\x83\x57\x82\xCC\x96\xBC\x91\x4F\x82\xCC\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xAA\x82\xA0\x82\xE9 (--force \x82\xC8\x82\xB5)\x81\x41\n"
    "     "
    "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x96\xBC\x91\x4F\x82\xC9\x82\xC5"
    "\x82\xAB\x82\xC8\x82\xA2\x96\xBC\x91\x4F\x81\x41\x8D\xEC\x82\xEA\x82\xC8"
    "\x82\xA2\x83\x74\x83\x40\x83\x43\x83\x8B\n"
    "  2  "
    "\x83\x77\x83\x8B\x83\x76\x82\xA9\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93"
    "\x82\xF0\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91\x82\xAF\x82\xC8"
    "\x82\xA9\x82\xC1\x82\xBD\n"
    "\n"
    "\x97\xE1:\n"
    "  d88new --media=2DD --name=WORK blank.d88 && d88put --add=NOTES "
    "blank.d88\n";

// Ids from 1 that CommandLine::Next returns. The switch in main gives each one a case, and any
// other value Next returns goes to its default branch.
enum Option {
  kHelpOption = 1,
  kVersionOption,
  kMediaOption,
  kTracksOption,
  kNameOption,
  kForceOption,
};
// The last field marks the options written with a value (--media=, --tracks=, --name=), and the
// first links each spec to its Option id. Only --help has a short letter.
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kMediaOption, "media", '\0', true},
    {kTracksOption, "tracks", '\0', true},
    {kNameOption, "name", '\0', true},
    {kForceOption, "force", '\0', false},
};

// Reads a count of tracks, digits only: false for anything that is no
// number from kMinBlankTracks to kMaxBlankTracks.
bool ParseTracks(const char* text, int32_t* tracks) {
  // Builds the number digit by digit. For example, "80" gives 8 and then 80, which passes when it
  // lies in range. "007" gives 0, 0 and then 7, so leading zeros are accepted.
  int32_t value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    // A sign, space or any other non-digit rejects the whole text, so both "+80" and "80 " fail.
    if (*at < '0' || *at > '9') return false;
    // The range check after each digit keeps value from growing further. For example, "1000" stops
    // at its fourth digit with value 1000, before a fifth digit could multiply it again.
    value = value * 10 + (*at - '0');
    // Stopped before it can grow past any count.
    if (value > d88::kMaxBlankTracks) return false;
  }
  *tracks = value;
  // An empty text skips the loop with value 0 and fails the first test. A value below
  // kMinBlankTracks, such as "2", is still stored in *tracks but returns false, and main then
  // exits with status 1 without using it.
  return text[0] != '\0' && value >= d88::kMinBlankTracks;
}

}  // namespace

int main(int argc, char** argv) {
  // Program receives argc and argv by address. The argc > 1 test below therefore uses whatever
  // values Program leaves.
  d88::Program program(&argc, &argv, "d88new");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  d88::NewOptions options;
  // 2D unless --media names another. Each later --media replaces the earlier choice, and the first
  // unknown name stops the run.
  const d88::BlankMedia* media = &d88::kBlankMedia2D;
  int32_t tracks = 0;  // 0: the media's own count
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    // Inside this switch, continue accepts the option and reads the next one. break leaves the
    // switch for the shared usage message and exit status 1 below it. Help and version return
    // directly.
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        return program.AnswerHelpOrVersion(option == kHelpOption, kHelp,
                                           kHelpJapanese);
      case kMediaOption:
        // FindBlankMedia gives nullptr for a name it does not know. media is then null, but the
        // run returns through the usage path before media->type is read.
        media = d88::FindBlankMedia(value);
        if (media != nullptr) continue;
        program.messages.Say(d88::MessageId::kNewBadMedia,
                             {d88::MessageArg::User(value)});
        break;
      case kTracksOption:
        // A later --tracks replaces an earlier one. On failure, tracks may hold the rejected
        // number, but the run ends right after.
        if (ParseTracks(value, &tracks)) continue;
        program.messages.Say(d88::MessageId::kNewBadTracks,
                             {d88::MessageArg::User(value)});
        break;
      case kNameOption:
        options.name = value;  // the last one given wins
        continue;
      case kForceOption:
        options.force = true;
        continue;
      default:
        d88::ReportBadOption(line, value, program.messages);
        break;
    }
    // Reached only through break, after a bad media, a bad track count or an unknown option has
    // been reported.
    program.messages.Say(d88::MessageId::kNewUsage);
    return 1;
  }
  // Options without an image, as in "d88new --force", get the no-image message. No arguments at
  // all get the usage message below. Both exit 1.
  if (line.operand_count() == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
    return 1;
  }
  // One operand holds both disks, and two put Disk A in the first file and Disk B in the second.
  // Three or more operands are wrong usage.
  if (line.operand_count() < 1 || line.operand_count() > 2) {
    program.messages.Say(d88::MessageId::kNewUsage);
    return 1;
  }
  options.media_type = media->type;
  // A count from --tracks wins whatever the media. For example, "--media=2DD --tracks=40" gives 40
  // tracks while the media type stays 2DD. Only when no --tracks was given does the media's own
  // count apply.
  options.tracks = tracks != 0 ? tracks : media->tracks;
  // The operand pointers go to RunNew as they are, in command-line order, Disk A's file first.
  options.images = line.operands();
  options.image_count = line.operand_count();
  // RunNew's return value is passed on unchanged as the exit status.
  return d88::RunNew(options, program.messages);
}
