// SPDX-License-Identifier: MIT

// d88info [--tracks] [--json] IMAGE...: shows the disks of a D88 image and
// what the extraction does with each catalogue entry, and why, without
// writing anything; with --dump or --dump-entry, the bytes of sectors.

#include <iterator>

#include "tool/cli/program.h"
#include "tool/report/info_run.h"

namespace {

enum Option { kTracksOption = 1, kJsonOption, kDumpOption, kDumpEntryOption };
constexpr d88::OptionSpec kOptions[] = {
    {kTracksOption, "tracks", '\0', false},
    {kJsonOption, "json", '\0', false},
    {kDumpOption, "dump", '\0', true},
    {kDumpEntryOption, "dump-entry", '\0', true},
};
constexpr d88::CommandLineRules kCommandLine = {
    kOptions, static_cast<int32_t>(std::size(kOptions)), 1, INT32_MAX,
    d88::MessageId::kInfoUsage};

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88info", kCommandLine);
  // Large: it lives outside any stack frame.
  static d88::InfoOptions options;
  const bool read = program.ReadCommandLine([&](int option, const char* value) {
    switch (option) {
      case kTracksOption:
        options.tracks = true;
        break;
      case kJsonOption:
        options.json = true;
        break;
      case kDumpOption:
        if (options.dump_count == d88::InfoOptions::kMaxDumps ||
            !d88::ParseDumpRange(value, &options.dumps[options.dump_count])) {
          program.messages.Say(d88::MessageId::kInfoBadDump,
                               {d88::MessageArg::User(value)});
          return d88::Taken::kWrongUsage;
        }
        ++options.dump_count;
        break;
      default:  // kDumpEntryOption
        if (options.dump_entry_count == d88::InfoOptions::kMaxDumps) {
          program.messages.Say(d88::MessageId::kInfoBadDump,
                               {d88::MessageArg::User(value)});
          return d88::Taken::kWrongUsage;
        }
        options.dump_entries[options.dump_entry_count++] = value;
        break;
    }
    return d88::Taken::kYes;
  });
  if (!read) return program.exit_status();
  options.images = program.operands();
  options.image_count = program.operand_count();
  return d88::RunInfo(options, &program);
}
