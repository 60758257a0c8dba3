// SPDX-License-Identifier: MIT

// d88extract [OPTION]... IMAGE...: lists the catalogue of Disk A of a
// two-disk D88 image and writes every catalogued file into the current
// directory.

#include <iterator>

#include "tool/cli/program.h"
#include "tool/extract/extract_run.h"

namespace {

enum Option {
  kDirectoryOption = 1,
  kOnlyOption,
  kExcludeOption,
  kTestOption,
  kToStdoutOption,
  kKeepOption,
  kQuietOption,
};
constexpr d88::OptionSpec kOptions[] = {
    {kDirectoryOption, "directory", 'C', true},
    {kOnlyOption, "only", '\0', true},
    {kExcludeOption, "exclude", '\0', true},
    {kTestOption, "test", 't', false},
    {kToStdoutOption, "to-stdout", 'O', false},
    {kKeepOption, "keep-old-files", 'k', false},
    {kQuietOption, "quiet", 'q', false},
};
// No image is no wrong usage for a window of its own, which shows its help.
constexpr d88::CommandLineRules kCommandLine = {
    kOptions,
    static_cast<int32_t>(std::size(kOptions)),
    0,
    INT32_MAX,
    d88::MessageId::kExtractUsage,
    d88::MessageId::kExtractUsageLine};

// Its selection is large: it lives outside any stack frame.
d88::ExtractOptions options;

// Reads the command line into options. Returns true to run; false with the
// exit status in *status.
bool ReadOptions(d88::Program* program, int* status) {
  bool testing = false;
  bool to_output = false;
  const bool read =
      program->ReadCommandLine([&](int option, const char* value) {
        switch (option) {
          case kDirectoryOption:
            options.folder = value;  // the last one given wins
            break;
          case kOnlyOption:
          case kExcludeOption:
            if (!d88::AddPattern(value, option == kExcludeOption,
                                 &options.selection, program->messages)) {
              return d88::Taken::kRefused;
            }
            break;
          case kTestOption:
            testing = true;
            break;
          case kToStdoutOption:
            to_output = true;
            break;
          case kKeepOption:
            options.keep_old_files = true;
            break;
          default:  // kQuietOption
            options.list = false;
            break;
        }
        return d88::Taken::kYes;
      });
  *status = program->exit_status();
  if (!read) return false;
  // Options that make no sense together: -O with -t, -C or -k.
  const char* with = testing                     ? "-t"
                     : options.folder != nullptr ? "-C"
                     : options.keep_old_files    ? "-k"
                                                 : nullptr;
  if (to_output && with != nullptr) {
    // Said as they have always been: -t first.
    const bool test = with[1] == 't';
    program->messages.Say(d88::MessageId::kConflictingOptions,
                          {d88::MessageArg::Text(test ? with : "-O"),
                           d88::MessageArg::Text(test ? "-O" : with)});
    *status = program->WrongUsage();
    return false;
  }
  options.mode = testing     ? d88::Mode::kTest
                 : to_output ? d88::Mode::kToOutput
                             : d88::Mode::kExtract;
  options.images = program->operands();
  options.image_count = program->operand_count();
  if (options.image_count == 0 && !options.own_window) {
    *status = program->NoImage();
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88extract", kCommandLine);
  options.own_window = d88::HasOwnWindow();
  int status = 1;
  if (ReadOptions(&program, &status))
    status = d88::RunExtract(options, &program);
  if (options.own_window) d88::WaitForEnter(&program);
  return status;
}
