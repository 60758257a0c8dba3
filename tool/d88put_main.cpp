// SPDX-License-Identifier: MIT

// d88put [OPTION]... IMAGE...: writes files edited after d88extract back
// into their catalogue entries of a two-disk D88 image, and adds, deletes
// and renames entries, all or nothing.

#include <cstdio>
#include <iterator>

#include "tool/command_line.h"
#include "tool/edit_plan.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/put.h"
#include "tool/selection.h"
#include "tool/text_out.h"

namespace {

constexpr char kHelp[] =
    "Usage: d88put [OPTION]... IMAGE...\n"
    "Edits the catalogue of a two-disk D88 image, all or nothing: writes the\n"
    "files of a folder that differ from what d88extract gives for their\n"
    "entries back, and adds, deletes and renames entries. The image is one\n"
    "file holding Disk A and Disk B, or one file per disk in order, Disk A\n"
    "first. A file goes into its own sectors when it fits, into the free\n"
    "sectors after them, or else into the first free run of sectors long\n"
    "enough; every image is replaced only once its new copy reads back as\n"
    "planned.\n"
    "\n"
    "Options:\n"
    "  -C, --directory=DIR       take the files from DIR instead\n"
    "      --add=FILE            add FILE as a new entry (may be repeated)\n"
    "      --delete=ENTRY        delete the entries ENTRY names (may be\n"
    "                            repeated)\n"
    "      --rename=ENTRY/NEW    rename the entry ENTRY names to NEW (may be\n"
    "                            repeated)\n"
    "  -o, --output=FILE         write the edited image to FILE and leave the\n"
    "                            image as it is; once per image file, in "
    "order\n"
    "      --backup              keep each file replaced as FILE~\n"
    "      --only=PATTERN        put only the entries whose names match\n"
    "                            PATTERN (*, ? and [...]); may be repeated\n"
    "      --exclude=PATTERN     leave out the entries whose names match\n"
    "                            PATTERN; may be repeated\n"
    "  -n, --dry-run             show what would be done, change nothing\n"
    "      --ignore-write-protect  write disks marked write-protected\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "ENTRY is a name, which names every entry of that name, or #N, the entry\n"
    "of index N (0 to 117, as d88info numbers them). With --only or\n"
    "--exclude, only the files of the chosen entries are compared and put;\n"
    "the other entries stay as they are.\n"
    "\n"
    "Output: one line per change, the entry's listing line followed by \"in\n"
    "place\", \"extended\", \"moved from DISK:dd TRK:tt SEC:ss\", \"added\",\n"
    "\"renamed from NAME\" or \"deleted\"; with -n, refused edits too, "
    "followed\n"
    "by \"refused\".\n"
    "\n"
    "Exit status:\n"
    "  0  every change was made, or none was needed\n"
    "  1  the run could not start: wrong usage, an image that cannot be\n"
    "     opened, written or is refused, fewer than two disks, or the folder\n"
    "  2  an edit was refused or the new image did not check, and nothing\n"
    "     changed; or the lines could not be written to standard output\n"
    "\n"
    "Examples:\n"
    "  d88extract -C work A.d88 B.d88; (edit work/...); "
    "d88put -C work A.d88 B.d88\n"
    "  d88put --rename=OLD.TXT/NEW.TXT --delete='#5' -o new.d88 image.d88\n";

enum Option {
  kHelpOption = 1,
  kVersionOption,
  kDirectoryOption,
  kAddOption,
  kDryRunOption,
  kIgnoreWriteProtectOption,
  kOnlyOption,
  kExcludeOption,
  kDeleteOption,
  kRenameOption,
  kOutputOption,
  kBackupOption,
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
    {kDeleteOption, "delete", '\0', true},
    {kRenameOption, "rename", '\0', true},
    {kOutputOption, "output", 'o', true},
    {kBackupOption, "backup", '\0', false},
};

d88::EditList edits;
d88::Selection selection;
// One -o per image file at most: the reader finds no disk past 64 files.
const char* outputs[d88::kMaxDisks];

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
      case kDeleteOption:
      case kRenameOption: {
        const d88::EditKind kind = option == kAddOption ? d88::EditKind::kAdd
                                   : option == kDeleteOption
                                       ? d88::EditKind::kDelete
                                       : d88::EditKind::kRename;
        const d88::EditList::AddResult added = edits.Add(kind, value);
        if (added == d88::EditList::AddResult::kNoSlash) {
          program.messages.Say(d88::MessageId::kRenameNoSlash,
                               {d88::MessageArg::User(value)});
          program.messages.Say(d88::MessageId::kPutUsage);
          return 1;
        }
        if (added == d88::EditList::AddResult::kFull) {
          program.messages.Say(
              d88::MessageId::kTooManyEdits,
              {d88::MessageArg::Number(d88::EditList::kMaxEdits)});
          return 1;
        }
        continue;
      }
      case kOutputOption:
        if (options.output_count < d88::kMaxDisks) {
          outputs[options.output_count] = value;
        }
        // Counted all the same: a count that differs from the images' is
        // refused.
        ++options.output_count;
        continue;
      case kBackupOption:
        options.backup = true;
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
  options.edits = &edits;
  options.outputs = outputs;
  options.selection = &selection;
  const int status = d88::RunPut(options, &program.out, program.messages);
  const bool written = program.FinishOutput();
  return status != 0 || written ? status : 2;
}
