// SPDX-License-Identifier: MIT

// d88new [OPTION]... IMAGE [IMAGE_B]: makes a blank two-disk D88 image, as
// one file holding both disks or one file per disk.

#include <cstdio>
#include <iterator>

#include "tool/edit/blank_image.h"
#include "tool/programs/command_line.h"
#include "tool/text/messages.h"
#include "tool/edit/new_image.h"
#include "tool/programs/program.h"

namespace {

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
        return program.AnswerHelpOrVersion(option == kHelpOption);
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
  if (line.operand_count() == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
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
