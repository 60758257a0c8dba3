// SPDX-License-Identifier: MIT

// d88extract [OPTION]... IMAGE...: lists the catalogue of Disk A of a
// two-disk D88 image and writes every catalogued file into the current
// directory.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d88/d88image.h"
#include "port/console.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/catalogue/catalogue.h"
#include "tool/extract/extraction.h"
#include "tool/programs/command_line.h"
#include "tool/extract/folder_beside.h"
#include "tool/text/messages.h"
#include "tool/image/image_files.h"
#include "tool/programs/program.h"
#include "tool/catalogue/selection.h"
#include "tool/text/text_out.h"

namespace {

enum Option {
  kHelpOption = 1,
  kVersionOption,
  kDirectoryOption,
  kOnlyOption,
  kExcludeOption,
  kTestOption,
  kToStdoutOption,
  kKeepOption,
  kQuietOption,
};
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kDirectoryOption, "directory", 'C', true},
    {kOnlyOption, "only", '\0', true},
    {kExcludeOption, "exclude", '\0', true},
    {kTestOption, "test", 't', false},
    {kToStdoutOption, "to-stdout", 'O', false},
    {kKeepOption, "keep-old-files", 'k', false},
    {kQuietOption, "quiet", 'q', false},
};

// The cache is large, so it lives outside any stack frame. The reader's
// destruction at exit closes the images.
d88::ReaderCache cache;
d88::D88Image image(&cache);
d88::Selection selection;
port::FileIdentity image_identities[d88::kMaxDisks];

// Started from Explorer, or by images dropped on it, d88extract has a
// console window of its own, which closes the moment it ends. The files then
// go into a new folder beside the first image, the program says where, and
// the window waits for Enter; with no image, it shows its help. The
// environment variable D88EXTRACT_TEST_OWN_WINDOW=1 stands for such a start
// on any host: a hook for tests.
bool HasOwnWindow() {
  const char* hook = std::getenv("D88EXTRACT_TEST_OWN_WINDOW");
  return (hook != nullptr && std::strcmp(hook, "1") == 0) ||
         port::HasOwnConsoleWindow();
}

// What the program says to the user of a window of its own, on standard
// output.
d88::Messages WindowMessages(d88::Program* program) {
  return d88::Messages(&program->out, program->messages.language(),
                       program->name);
}

// Keeps a window of its own open until the user has read it: up to Enter,
// or the end of the input.
void WaitForEnter(d88::Program* program) {
  program->out.Ascii("\n");
  WindowMessages(program).Say(d88::MessageId::kWindowPressEnter);
  program->out.Flush();
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

// The folder made beside the first image; a path of the user's, in the form
// GetArguments gives.
char made_folder[4096];

int Run(int argc, char** argv, bool own_window, d88::Program* program) {
  d88::TextOut* out = &program->out;
  const d88::Messages& messages = program->messages;
  const char* invoked = argc > 0 && argv[0] != nullptr ? argv[0] : "d88extract";

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  const char* folder = nullptr;
  d88::ExtractionRequest request;
  bool testing = false;
  bool to_output = false;
  bool wrong_usage = false;
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        return program->AnswerHelpOrVersion(option == kHelpOption);
      case kDirectoryOption:
        folder = value;  // the last one given wins
        continue;
      case kOnlyOption:
      case kExcludeOption:
        if (!d88::AddPattern(value, option == kExcludeOption, &selection,
                             messages)) {
          return 1;
        }
        continue;
      case kTestOption:
        testing = true;
        continue;
      case kToStdoutOption:
        to_output = true;
        continue;
      case kKeepOption:
        request.keep_old_files = true;
        continue;
      case kQuietOption:
        request.list = false;
        continue;
      default:
        d88::ReportBadOption(line, value, messages);
        wrong_usage = true;
        break;
    }
    break;
  }
  // Options that make no sense together.
  const char* clash[2] = {nullptr, nullptr};
  if (testing && to_output) {
    clash[0] = "-t";
    clash[1] = "-O";
  } else if (to_output && folder != nullptr) {
    clash[0] = "-O";
    clash[1] = "-C";
  } else if (to_output && request.keep_old_files) {
    clash[0] = "-O";
    clash[1] = "-k";
  }
  if (!wrong_usage && clash[0] != nullptr) {
    messages.Say(
        d88::MessageId::kConflictingOptions,
        {d88::MessageArg::Text(clash[0]), d88::MessageArg::Text(clash[1])});
    wrong_usage = true;
  }
  if (to_output) request.mode = d88::Mode::kToOutput;
  if (testing) request.mode = d88::Mode::kTest;
  const int images = line.operand_count();
  if (own_window && !wrong_usage && images == 0) {
    program->WriteHelp();
    out->Ascii("\n");
    WindowMessages(program).Say(d88::MessageId::kWindowDropImages);
    return program->FinishOutput() ? 0 : 2;
  }
  if (!wrong_usage && images == 0 && argc > 1) {
    d88::SayNoImage(messages);
    return 1;
  }
  if (wrong_usage || images == 0) {
    // The C locale says the one usage line the program always has.
    messages.Say(messages.Says(d88::MessageId::kExtractUsage)
                     ? d88::MessageId::kExtractUsage
                     : d88::MessageId::kExtractUsageLine,
                 {d88::MessageArg::User(invoked)});
    return 1;
  }
  const bool opened = d88::OpenImages(
      &image, line.operands(), images,
      [&](const char* path, const port::Status& why) {
        // With several images, the message says which one.
        messages.Say(
            images > 1 ? d88::MessageId::kCannotOpenOneOf
                       : d88::MessageId::kCannotOpen,
            {d88::MessageArg::User(path), d88::MessageArg::Operation(why),
             d88::MessageArg::Reason(why)});
      });
  if (!opened) return 1;
  d88::WarnOfNonImages(image, line.operands(), images, messages);
  if (image.GetDiskCount() < 2) {
    messages.Say(d88::MessageId::kTwoDisks,
                 {d88::MessageArg::Number(image.GetDiskCount())});
    return 1;
  }
  request.images = image_identities;
  request.image_count =
      d88::GetImageIdentities(line.operands(), images, image_identities);
  request.selection = &selection;
  request.paths = line.operands();
  if (own_window && folder == nullptr && request.mode == d88::Mode::kExtract) {
    const port::Status made = d88::MakeFolderBeside(
        line.operands()[0], made_folder, sizeof made_folder);
    if (!made.ok()) {
      messages.Say(d88::MessageId::kCannotMakeFolder,
                   {d88::MessageArg::User(line.operands()[0]),
                    d88::MessageArg::Reason(made)});
      return 1;
    }
    folder = made_folder;
  }
  if (folder != nullptr) {
    const port::Status entered = port::ChangeFolder(folder);
    if (!entered.ok()) {
      messages.Say(
          d88::MessageId::kCannotEnterFolder,
          {d88::MessageArg::User(folder), d88::MessageArg::Reason(entered)});
      return 1;
    }
  }
  if (request.mode == d88::Mode::kToOutput) port::SetBinaryOutput(stdout);
  const bool whole = d88::ExtractCatalogue(&image, request, {out, &messages});
  if (own_window && folder != nullptr) {
    out->Ascii("\n");
    WindowMessages(program).Say(d88::MessageId::kWindowFilesAreIn,
                                {d88::MessageArg::User(folder)});
  }
  const bool listed = program->FinishOutput();
  return whole && listed ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88extract");
  const bool own_window = HasOwnWindow();
  const int status = Run(argc, argv, own_window, &program);
  if (own_window) WaitForEnter(&program);
  return status;
}
