// SPDX-License-Identifier: MIT

// d88info [--tracks] [--json] IMAGE...: shows the disks of a D88 image and
// what the extraction does with each catalogue entry, and why, without
// writing anything.

#include <iterator>

#include "tool/cli/program.h"
#include "tool/report/info_run.h"

namespace {

enum Option { kTracksOption = 1, kJsonOption };
constexpr d88::OptionSpec kOptions[] = {
    {kTracksOption, "tracks", '\0', false},
    {kJsonOption, "json", '\0', false},
};
constexpr d88::CommandLineSpec kCommandLine = {
    kOptions, static_cast<int32_t>(std::size(kOptions)), 1, INT32_MAX,
    d88::MessageId::kInfoUsage};

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88info", kCommandLine);
  d88::InfoOptions options;
  const bool read = program.ReadCommandLine([&](int option, const char*) {
    (option == kTracksOption ? options.tracks : options.json) = true;
    return d88::Taken::kYes;
  });
  if (!read) return program.exit_status();
  options.images = program.operands();
  options.image_count = program.operand_count();
  return d88::RunInfo(options, &program);
}
