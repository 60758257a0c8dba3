// SPDX-License-Identifier: MIT

#include "tool/extract/extract_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d88/d88image.h"
#include "port/console.h"
#include "port/file.h"
#include "tool/extract/folder_beside.h"
#include "tool/image/image_files.h"

namespace d88 {

namespace {

// What the program says to the user of a window of its own, on standard
// output.
Messages WindowMessages(Program* program) {
  return Messages(&program->out, program->messages.language(), program->name);
}

// One run, its steps as methods. The reader's cache is large: give it
// static storage.
class Extraction {
 public:
  Extraction() : image_(&cache_) {}
  Extraction(const Extraction&) = delete;
  Extraction& operator=(const Extraction&) = delete;

  int Run(const ExtractOptions& options, Program* program);

 private:
  // Opens the images and checks that they hold two disks. False, having
  // said why, when they do not.
  bool OpenImages();
  // Enters the folder the files go into, made beside the first image for
  // a window of its own. False, having said why, when it cannot be.
  bool EnterFolder();

  const ExtractOptions* options_ = nullptr;
  Program* program_ = nullptr;
  const char* folder_ = nullptr;
  ReaderCache cache_;
  D88Image image_;
  Extractor extractor_;
  port::FileIdentity identities_[kMaxDisks];
  // The folder made beside the first image; a path of the user's, in the
  // form GetArguments gives.
  char made_folder_[port::kMaxPath];
};

bool Extraction::OpenImages() {
  const Messages& messages = program_->messages;
  const int32_t count = options_->image_count;
  const bool opened = d88::OpenImages(
      &image_, options_->images, count,
      [&](const char* path, const port::Status& why) {
        // With several images, the message says which one.
        messages.Say(
            count > 1 ? MessageId::kCannotOpenOneOf : MessageId::kCannotOpen,
            {MessageArg::User(path), MessageArg::Operation(why),
             MessageArg::Reason(why)});
      });
  if (!opened) return false;
  WarnOfNonImages(image_, options_->images, count, messages);
  if (image_.GetDiskCount() < 2) {
    messages.Say(MessageId::kTwoDisks,
                 {MessageArg::Number(image_.GetDiskCount())});
    return false;
  }
  return true;
}

bool Extraction::EnterFolder() {
  const Messages& messages = program_->messages;
  folder_ = options_->folder;
  if (options_->own_window && folder_ == nullptr &&
      options_->mode == Mode::kExtract) {
    const port::Status made = MakeFolderBeside(
        options_->images[0], made_folder_, sizeof made_folder_);
    if (!made.ok()) {
      messages.Say(
          MessageId::kCannotMakeFolder,
          {MessageArg::User(options_->images[0]), MessageArg::Reason(made)});
      return false;
    }
    folder_ = made_folder_;
  }
  if (folder_ == nullptr) return true;
  port::Status entered = port::ChangeFolder(folder_);
  // A folder to write into that is not there yet is made, as unzip -d
  // makes it; one whose parent is missing is not.
  if (port::IsNotFound(entered) && options_->mode == Mode::kExtract &&
      port::MakeFolder(folder_).ok()) {
    entered = port::ChangeFolder(folder_);
  }
  if (entered.ok()) return true;
  messages.Say(MessageId::kCannotEnterFolder,
               {MessageArg::User(folder_), MessageArg::Reason(entered)});
  return false;
}

int Extraction::Run(const ExtractOptions& options, Program* program) {
  options_ = &options;
  program_ = program;
  if (options.image_count == 0) {
    // Only a window of its own runs with no image: its help, and what to
    // do.
    program->WriteHelp();
    program->out.Ascii("\n");
    WindowMessages(program).Say(MessageId::kWindowDropImages);
    return program->Finish(0);
  }
  if (!OpenImages() || !EnterFolder()) return 1;
  ExtractionRequest request;
  request.mode = options.mode;
  request.list = options.list;
  request.keep_old_files = options.keep_old_files;
  request.selection = &options.selection;
  request.images = identities_;
  request.image_count =
      GetImageIdentities(options.images, options.image_count, identities_);
  request.paths = options.images;
  if (request.mode == Mode::kToOutput) port::SetBinaryOutput(stdout);
  const bool whole = extractor_.ExtractCatalogue(
      &image_, request, {&program->out, &program->messages});
  if (options.own_window && folder_ != nullptr) {
    program->out.Ascii("\n");
    WindowMessages(program).Say(MessageId::kWindowFilesAreIn,
                                {MessageArg::User(folder_)});
  }
  return program->Finish(whole ? 0 : 2);
}

}  // namespace

bool HasOwnWindow() {
  const char* hook = std::getenv("D88EXTRACT_TEST_OWN_WINDOW");
  return (hook != nullptr && std::strcmp(hook, "1") == 0) ||
         port::HasOwnConsoleWindow();
}

void WaitForEnter(Program* program) {
  program->out.Ascii("\n");
  WindowMessages(program).Say(MessageId::kWindowPressEnter);
  program->out.Flush();
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

int RunExtract(const ExtractOptions& options, Program* program) {
  static Extraction extraction;
  return extraction.Run(options, program);
}

}  // namespace d88
