// SPDX-License-Identifier: MIT

// d88put [OPTION]... IMAGE...: writes files edited after d88extract back
// into their catalogue entries of a two-disk D88 image, and adds, deletes
// and renames entries, all or nothing.

#include <iterator>

#include "tool/cli/program.h"
#include "tool/edit/plan.h"
#include "tool/edit/put.h"

namespace {

// Numbered from 1. The lambda given to ReadCommandLine receives one of these for each option
// taken, and TakeOption switches on it.
enum Option {
  kDirectoryOption = 1,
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
  kQuietOption,
  kSectorOption,
  kPadOption,
};
// Each row gives the id, the long name, the short letter ('\0' for none) and whether a value
// follows the option.
constexpr d88::OptionSpec kOptions[] = {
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
    {kQuietOption, "quiet", 'q', false},
    {kSectorOption, "sector", '\0', true},
    {kPadOption, "pad", '\0', false},
};
// At least one image operand is required and there is no upper limit; kPutUsage is the usage text.
constexpr d88::CommandLineRules kCommandLine = {
    kOptions, static_cast<int32_t>(std::size(kOptions)), 1, INT32_MAX,
    d88::MessageId::kPutUsage};

// What the options give, large: it lives outside any stack frame.
d88::EditList edits;
// Gathers every --only and --exclude pattern through AddPattern, in the order given.
d88::Selection selection;
// sector_edits is filled from index 0; options->sector_edit_count is always the next free slot.
constexpr int32_t kMaxSectorEdits = d88::PutOptions::kMaxSectorEdits;
d88::SectorEdit sector_edits[kMaxSectorEdits];
// One -o per image file at most: the reader finds no disk past 64 files.
const char* outputs[d88::kMaxDisks];

// Takes one of the options into options.
d88::Taken TakeOption(int option, const char* value, d88::PutOptions* options,
                      const d88::Messages& messages) {
  // Returns kYes when the option was taken, kWrongUsage when its value is malformed, and kRefused
  // when a fixed limit is already full. Each failure is reported before it returns.
  switch (option) {
    case kDirectoryOption:
      options->folder = value;  // the last one given wins
      break;
    case kAddOption:
    case kDeleteOption:
    case kRenameOption: {
      const d88::EditAction action =
          option == kAddOption      ? d88::EditAction::kAdd
          : option == kDeleteOption ? d88::EditAction::kDelete
                                    : d88::EditAction::kRename;
      // Add checks the value itself. kNoSlash means the value is malformed, so it is wrong usage.
      // kFull means kMaxEdits is already reached: the value was well formed, so the option is
      // refused instead.
      const d88::EditList::AddResult added = edits.Add(action, value);
      if (added == d88::EditList::AddResult::kNoSlash) {
        messages.Say(d88::MessageId::kRenameNoSlash,
                     {d88::MessageArg::User(value)});
        return d88::Taken::kWrongUsage;
      }
      if (added == d88::EditList::AddResult::kFull) {
        messages.Say(d88::MessageId::kTooManyEdits,
                     {d88::MessageArg::Number(d88::EditList::kMaxEdits)});
        return d88::Taken::kRefused;
      }
      break;
    }
    case kOutputOption:
      // Only the first kMaxDisks paths are stored, so outputs never overflows however many -o are
      // given.
      if (options->output_count < d88::kMaxDisks) {
        outputs[options->output_count] = value;
      }
      // Counted all the same: a count that differs from the images' is
      // refused.
      ++options->output_count;
      break;
    case kBackupOption:
      options->backup = true;
      break;
    case kDryRunOption:
      options->dry_run = true;
      break;
    case kIgnoreWriteProtectOption:
      options->ignore_write_protect = true;
      break;
    case kJsonOption:
      options->json = true;
      break;
    case kQuietOption:
      options->quiet = true;
      break;
    case kPadOption:
      options->pad = true;
      break;
    case kSectorOption:
      // The limit is tested before parsing, so a full array refuses even a well-formed edit. The
      // value is parsed straight into the next free slot, and that slot is kept only by the
      // increment below.
      if (options->sector_edit_count == kMaxSectorEdits) {
        messages.Say(d88::MessageId::kTooManyEdits,
                     {d88::MessageArg::Number(kMaxSectorEdits)});
        return d88::Taken::kRefused;
      }
      if (!d88::ParseSectorEdit(value,
                                &sector_edits[options->sector_edit_count])) {
        messages.Say(d88::MessageId::kSectorBadEdit,
                     {d88::MessageArg::User(value)});
        return d88::Taken::kWrongUsage;
      }
      ++options->sector_edit_count;
      break;
    // Both pattern options end here. AddPattern reports a full selection itself, so only the
    // refusal is returned.
    default:  // kOnlyOption, kExcludeOption
      if (!d88::AddPattern(value, option == kExcludeOption, &selection,
                           messages)) {
        return d88::Taken::kRefused;
      }
      break;
  }
  return d88::Taken::kYes;
}

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88put", kCommandLine);
  // Zero-initialised, so every flag and count starts false or 0 until an option sets it.
  d88::PutOptions options = {};
  const bool read = program.ReadCommandLine([&](int option, const char* value) {
    return TakeOption(option, value, &options, program.messages);
  });
  // When an option was refused or malformed, the status chosen by the command line reader is
  // returned and RunPut never starts.
  if (!read) return program.exit_status();
  options.images = program.operands();
  options.image_count = program.operand_count();
  // These point at globals, so they stay valid for the whole of RunPut.
  options.edits = &edits;
  options.outputs = outputs;
  options.selection = &selection;
  options.sector_edits = sector_edits;
  return d88::RunPut(options, &program);
}
