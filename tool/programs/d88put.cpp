// SPDX-License-Identifier: MIT

// d88put [OPTION]... IMAGE...: writes files edited after d88extract back
// into their catalogue entries of a two-disk D88 image, and adds, deletes
// and renames entries, all or nothing.

#include <cstdio>
#include <iterator>

#include "tool/programs/command_line.h"
#include "tool/edit/plan.h"
#include "tool/text/messages.h"
#include "tool/programs/program.h"
#include "tool/edit/put.h"
#include "tool/catalogue/selection.h"
#include "tool/text/text_out.h"

namespace {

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
  kJsonOption,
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
    {kJsonOption, "json", '\0', false},
};

d88::EditList edits;
d88::Selection selection;
// One -o per image file at most: the reader finds no disk past 64 files.
const char* outputs[d88::kMaxDisks];
// What the run says, for --json.
d88::MessageLog said;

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
        return program.AnswerHelpOrVersion(option == kHelpOption);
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
      case kJsonOption:
        options.json = true;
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
  if (line.operand_count() == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
    return 1;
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
  if (options.json) program.messages.KeepIn(&said);
  const int status = d88::RunPut(options, &program.out, program.messages);
  const bool written = program.FinishOutput();
  return status != 0 || written ? status : 2;
}
