// SPDX-License-Identifier: MIT

// d88put [OPTION]... IMAGE...: writes files edited after d88extract back
// into their catalogue entries of a two-disk D88 image, all or nothing.

#include <cstdio>
#include <iterator>

#include "tool/command_line.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/put.h"
#include "tool/put_plan.h"
#include "tool/selection.h"
#include "tool/text_out.h"

namespace {

constexpr char kHelp[] =
    "Usage: d88put [OPTION]... IMAGE...\n"
    "Writes the files of a folder that differ from what d88extract gives for\n"
    "their catalogue entries back into a two-disk D88 image, all or nothing.\n"
    "The image is one file holding Disk A and Disk B, or one file per disk in\n"
    "order, Disk A first. A file goes into its own sectors when it fits, into\n"
    "the free sectors after them, or else into the first free run of sectors\n"
    "long enough; every image is replaced only once its new copy reads back\n"
    "as planned.\n"
    "\n"
    "Options:\n"
    "  -C, --directory=DIR       take the files from DIR instead\n"
    "      --add=FILE            add FILE as a new entry (may be repeated)\n"
    "      --only=PATTERN        put only the entries whose names match\n"
    "                            PATTERN (*, ? and [...]); may be repeated\n"
    "      --exclude=PATTERN     leave out the entries whose names match\n"
    "                            PATTERN; may be repeated\n"
    "  -n, --dry-run             show what would be put, change nothing\n"
    "      --ignore-write-protect  write disks marked write-protected\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "With --only or --exclude, only the files of the chosen entries are\n"
    "compared and put; the other entries stay as they are.\n"
    "\n"
    "Output: one line per entry put, its listing line followed by \"in\n"
    "place\", \"extended\", \"moved from DISK:dd TRK:tt SEC:ss\" or "
    "\"added\".\n"
    "\n"
    "Exit status:\n"
    "  0  every file that differed was put, or none differed\n"
    "  1  the run could not start: wrong usage, an image that cannot be\n"
    "     opened, written or is refused, fewer than two disks, or the folder\n"
    "  2  a file was refused or the new image did not check, and nothing\n"
    "     changed; or the lines could not be written to standard output\n"
    "\n"
    "Example:\n"
    "  d88extract -C work A.d88 B.d88; (edit work/...); "
    "d88put -C work A.d88 B.d88\n";

enum Option {
  kHelpOption = 1,
  kVersionOption,
  kDirectoryOption,
  kAddOption,
  kDryRunOption,
  kIgnoreWriteProtectOption,
  kOnlyOption,
  kExcludeOption,
};
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kDirectoryOption, "directory", 'C', true},
    {kAddOption, "add", '\0', true},
    {kDryRunOption, "dry-run", 'n', false},
    {kIgnoreWriteProtectOption, "ignore-write-protect", '\0', false},
    {kOnlyOption, "only", '\0', true},
    {kExcludeOption, "exclude", '\0', true},
};

const char* added[d88::kMaxAddedFiles];
d88::Selection selection;

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88put");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  d88::PutOptions options = {};
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        program.out.Ascii(option == kHelpOption ? kHelp
                                                : "d88put " D88_VERSION "\n");
        return program.FinishOutput() ? 0 : 2;
      case kDirectoryOption:
        options.folder = value;  // the last one given wins
        continue;
      case kAddOption:
        if (options.added_count == d88::kMaxAddedFiles) {
          // More than the catalogue can hold: the rest are refused alike.
          continue;
        }
        added[options.added_count++] = value;
        continue;
      case kDryRunOption:
        options.dry_run = true;
        continue;
      case kIgnoreWriteProtectOption:
        options.ignore_write_protect = true;
        continue;
      case kOnlyOption:
      case kExcludeOption:
        if (!d88::AddPattern(value, option == kExcludeOption, &selection,
                             program.messages)) {
          return 1;
        }
        continue;
      default:
        d88::ReportBadOption(line, value, program.messages);
        program.messages.Say(d88::MessageId::kPutUsage);
        return 1;
    }
  }
  if (line.operand_count() == 0) {
    program.messages.Say(d88::MessageId::kPutUsage);
    return 1;
  }
  options.images = line.operands();
  options.image_count = line.operand_count();
  options.added = added;
  options.selection = &selection;
  const int status = d88::RunPut(options, &program.out, program.messages);
  const bool written = program.FinishOutput();
  return status != 0 || written ? status : 2;
}
