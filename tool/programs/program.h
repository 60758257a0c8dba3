// SPDX-License-Identifier: MIT

// What the programs share around their work: the process set up for the
// host, the command line checked, the image files opened and looked at, and
// standard output finished.

#ifndef TOOL_PROGRAMS_PROGRAM_H_
#define TOOL_PROGRAMS_PROGRAM_H_

#include <cstdint>

#include "d88/d88image.h"
#include "port/arguments.h"
#include "port/console.h"
#include "port/file.h"
#include "port/status.h"
#include "port/text.h"
#include "tool/programs/command_line.h"
#include "tool/text/messages.h"
#include "tool/catalogue/selection.h"
#include "tool/text/text_out.h"

namespace d88 {

// What every program sets up first thing in main. Standard streams that
// were closed get the null device (stdout_closed says whether standard
// output was one), the arguments come as port::GetArguments gives them, text
// is spelled for the host, writes to an output whose reader has gone fail
// instead of ending the program, and files are written as
// port::SetUpFileWriting says. Then the streams and the messages, in the
// user's language, are ready, and a locale that cannot be loaded has been
// warned of. Requires the same argc and argv as main's.
struct Program {
  Program(int* argc, char*** argv, const char* name);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Hands what was written to out to the system and, if not all of it
  // could be written (or standard output was closed), says so. A reader that
  // has gone early (a broken pipe) is no fault. Returns true when the output
  // was written or its reader has gone.
  bool FinishOutput();

  // Writes the program's help to out, in the user's language.
  void WriteHelp();

  // Answers --help (help true) with WriteHelp, or --version with the
  // program's name and version, and finishes the output. Returns the exit
  // status: 0, or 2 when the answer could not be written.
  int AnswerHelpOrVersion(bool help);

  bool stdout_closed;
  TextOut out;        // standard output
  TextOut err;        // standard error
  Messages messages;  // to err, named name
  const char* name;
};

// Adds an --only (or, with exclude, --exclude) pattern to selection.
// Returns false, having said so, when the patterns would not fit.
bool AddPattern(const char* pattern, bool exclude, Selection* selection,
                const Messages& messages);

// Says that options were given but no image, and where to read more.
void SayNoImage(const Messages& messages);

// Names the option that made line.Next return CommandLine::kBad for arg.
void ReportBadOption(const CommandLine& line, const char* arg,
                     const Messages& messages);


}  // namespace d88

#endif  // TOOL_PROGRAMS_PROGRAM_H_
