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

enum Option {
  kHelpOption = 1,
  kVersionOption,
  kMediaOption,
  kTracksOption,
  kNameOption,
  kForceOption,
};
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
  int32_t value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9') return false;
    value = value * 10 + (*at - '0');
    // Stopped before it can grow past any count.
    if (value > d88::kMaxBlankTracks) return false;
  }
  *tracks = value;
  return text[0] != '\0' && value >= d88::kMinBlankTracks;
}

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88new");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  d88::NewOptions options;
  const d88::BlankMedia* media = &d88::kBlankMedia2D;
  int32_t tracks = 0;  // 0: the media's own count
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        program.out.Ascii(option == kHelpOption ? kHelp
                                                : "d88new " D88_VERSION "\n");
        return program.FinishOutput() ? 0 : 2;
      case kMediaOption:
        media = d88::FindBlankMedia(value);
        if (media != nullptr) continue;
        program.messages.Say(d88::MessageId::kNewBadMedia,
                             {d88::MessageArg::User(value)});
        break;
      case kTracksOption:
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
    program.messages.Say(d88::MessageId::kNewUsage);
    return 1;
  }
  if (line.operand_count() < 1 || line.operand_count() > 2) {
    program.messages.Say(d88::MessageId::kNewUsage);
    return 1;
  }
  options.media_type = media->type;
  options.tracks = tracks != 0 ? tracks : media->tracks;
  options.images = line.operands();
  options.image_count = line.operand_count();
  return d88::RunNew(options, program.messages);
}
