// SPDX-License-Identifier: MIT

// d88new [OPTION]... IMAGE [IMAGE_B]: makes a blank two-disk D88 image, as
// one file holding both disks or one file per disk.

#include <cstdio>
#include <iterator>

#include "tool/cli/program.h"
#include "tool/edit/blank_image.h"
#include "tool/edit/new_image.h"

namespace {

enum Option {
  kMediaOption = 1,
  kTracksOption,
  kNameOption,
  kForceOption,
};
constexpr d88::OptionSpec kOptions[] = {
    {kMediaOption, "media", '\0', true},
    {kTracksOption, "tracks", '\0', true},
    {kNameOption, "name", '\0', true},
    {kForceOption, "force", '\0', false},
};
constexpr d88::CommandLineRules kCommandLine = {
    kOptions, static_cast<int32_t>(std::size(kOptions)), 1, 2,
    d88::MessageId::kNewUsage};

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
  d88::Program program(&argc, &argv, "d88new", kCommandLine);
  d88::NewOptions options;
  const d88::MediaKind* media = &d88::DefaultBlankMedia();
  int32_t tracks = 0;  // 0: the media's own count
  const bool read = program.ReadCommandLine([&](int option, const char* value) {
    switch (option) {
      case kMediaOption:
        media = d88::FindBlankMedia(value);
        if (media != nullptr) break;
        program.messages.Say(
            d88::MessageId::kNewBadMedia,
            {d88::MessageArg::User(value), d88::MessageArg::BlankMedia(false)});
        return d88::Taken::kWrongUsage;
      case kTracksOption:
        if (ParseTracks(value, &tracks)) break;
        program.messages.Say(d88::MessageId::kNewBadTracks,
                             {d88::MessageArg::User(value)});
        return d88::Taken::kWrongUsage;
      case kNameOption:
        options.name = value;  // the last one given wins
        break;
      default:  // kForceOption
        options.force = true;
        break;
    }
    return d88::Taken::kYes;
  });
  if (!read) return program.exit_status();
  options.media_type = media->type;
  options.tracks = tracks != 0 ? tracks : media->blank_tracks;
  options.images = program.operands();
  options.image_count = program.operand_count();
  return d88::RunNew(options, &program);
}
