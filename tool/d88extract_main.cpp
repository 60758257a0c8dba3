// SPDX-License-Identifier: MIT

// d88extract [-C DIR] IMAGE...: lists the catalogue of Disk A of a two-disk
// D88 image and writes every catalogued file into the current directory.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d88/d88image.h"
#include "port/console.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/catalogue.h"
#include "tool/command_line.h"
#include "tool/folder_beside.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/text_out.h"

namespace {

constexpr char kHelp[] =
    "Usage: d88extract [OPTION]... IMAGE...\n"
    "Lists the file catalogue on Disk A of a two-disk D88 floppy image, one\n"
    "line per entry, and writes every catalogued file into the current\n"
    "folder. The image is one file holding Disk A and Disk B, or one file per\n"
    "disk in order, Disk A first; \"-\" reads standard input.\n"
    "\n"
    "Options:\n"
    "  -C, --directory=DIR  write the files into DIR instead\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every entry with a size was extracted whole, and the listing was\n"
    "     written\n"
    "  1  the run could not start: wrong usage, an image that cannot be\n"
    "     opened, fewer than two disks, or a folder (-C) that cannot be\n"
    "     entered\n"
    "  2  the run went through but something was lost: the catalogue or a\n"
    "     file could not be read whole, a name was refused, a file could not\n"
    "     be written, or the listing could not be written\n"
    "\n"
    "Example:\n"
    "  d88extract -C files A.d88 B.d88\n";

enum Option { kHelpOption = 1, kVersionOption, kDirectoryOption };
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kDirectoryOption, "directory", 'C', true},
};

// The cache is large, so it lives outside any stack frame. The reader's
// destruction at exit closes the images.
d88::ReaderCache cache;
d88::D88Image image(&cache);

int Fail(d88::TextOut* err, const char* message) {
  err->Cp932(message, d88::TextOut::Controls::kKept);
  err->Ascii("\n");
  return 1;
}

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

// Keeps a window of its own open until the user has read it: up to Enter,
// or the end of the input.
void WaitForEnter(d88::TextOut* out) {
  out->Ascii("\nPress Enter to close this window.\n");
  out->Flush();
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

// The folder made beside the first image; a path of the user's, in the form
// GetArguments gives.
char made_folder[4096];

int Run(int argc, char** argv, bool own_window, bool stdout_closed,
        d88::TextOut* out, d88::TextOut* err) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88extract";
  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  const char* folder = nullptr;
  bool wrong_usage = false;
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    if (option == kHelpOption || option == kVersionOption) {
      out->Ascii(option == kHelpOption ? kHelp
                                       : "d88extract " D88_VERSION "\n");
      return d88::FinishStandardOutput(out, err, "d88extract", stdout_closed)
                 ? 0
                 : 2;
    }
    if (option == kDirectoryOption) {
      folder = value;  // the last one given wins
      continue;
    }
    wrong_usage = true;  // an unknown option, or -C without its folder
    break;
  }
  const int images = line.operand_count();
  if (own_window && !wrong_usage && images == 0) {
    out->Ascii(kHelp);
    out->Ascii(
        "\nDrop image files on d88extract.exe to extract them into a new "
        "folder beside\nthe first one.\n");
    return d88::FinishStandardOutput(out, err, "d88extract", stdout_closed) ? 0
                                                                            : 2;
  }
  if (wrong_usage || images == 0) {
    err->Ascii("Usage: ");
    err->User(program);
    err->Ascii(" [d88file]\n");
    return 1;
  }
  const bool opened =
      d88::OpenImages(&image, line.operands(), images,
                      [&](const char* path, const port::Status&) {
                        // With several images, the message says which one.
                        if (images > 1) {
                          err->User(path);
                          err->Ascii(": ");
                        }
                        Fail(err, d88::kCannotOpenMessage);
                      });
  if (!opened) return 1;
  if (image.GetDiskCount() < 2) return Fail(err, d88::kTwoDisksMessage);
  char reason[256];
  if (own_window && folder == nullptr) {
    const port::Status made = d88::MakeFolderBeside(
        line.operands()[0], made_folder, sizeof made_folder);
    if (!made.ok()) {
      err->Ascii("d88extract: cannot make a folder beside ");
      err->User(line.operands()[0]);
      err->Ascii(": ");
      err->User(port::DescribeReason(made, reason, sizeof reason));
      err->Ascii("\n");
      return 1;
    }
    folder = made_folder;
  }
  if (folder != nullptr) {
    const port::Status entered = port::ChangeFolder(folder);
    if (!entered.ok()) {
      err->Ascii("d88extract: cannot extract into ");
      err->User(folder);
      err->Ascii(": ");
      err->User(port::DescribeReason(entered, reason, sizeof reason));
      err->Ascii("\n");
      return 1;
    }
  }
  const bool whole = d88::ExtractCatalogue(&image, {out, err});
  if (own_window) {
    out->Ascii("\nThe files are in ");
    out->User(folder);
    out->Ascii("\n");
  }
  const bool listed =
      d88::FinishStandardOutput(out, err, "d88extract", stdout_closed);
  return whole && listed ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool stdout_closed = false;
  d88::StartProgram(&argc, &argv, &stdout_closed);
  d88::TextOut out(stdout);
  d88::TextOut err(stderr);
  const bool own_window = HasOwnWindow();
  const int status = Run(argc, argv, own_window, stdout_closed, &out, &err);
  if (own_window) WaitForEnter(&out);
  return status;
}
