// SPDX-License-Identifier: MIT

// What every program is around its work: the process set up for the host,
// its streams and messages in the user's language, its command line read
// alike (options in any order, --help and --version, a wrong option named
// and the usage said, "no image given"), and standard output finished.
//
// A program's main reads its command line into an options value through
// Program::ReadCommandLine and hands the value to its run, which returns
// the exit status.

#ifndef TOOL_CLI_PROGRAM_H_
#define TOOL_CLI_PROGRAM_H_

#include <cstdint>

#include "tool/cli/command_line.h"
#include "tool/text/messages.h"
#include "tool/text/text_out.h"

namespace d88 {

// How a program took one of its own options.
enum class Taken : uint8_t {
  kYes,
  kWrongUsage,  // refused, having said why: the usage message follows
  kRefused,     // refused, having said all there is to say
};

// A program's command line beside --help and --version, which every program
// has.
struct CommandLineRules {
  const OptionSpec* options;  // ids from 1 up; none is help or version
  int32_t option_count;
  int32_t min_operands;  // fewer: no image given
  int32_t max_operands;  // more: wrong usage
  MessageId usage;       // said after a wrong usage
  // Said instead where the language does not say usage: the one line the C
  // locale has always given, with the program as invoked; kCount for none.
  MessageId usage_line = MessageId::kCount;
};

class Program {
 public:
  // Sets the process up first thing in main: standard streams that were
  // closed get the null device, the arguments come as port::GetArguments
  // gives them, text is spelled for the host, writes to an output whose
  // reader has gone fail instead of ending the program, and files are
  // written as port::SetUpFileWriting says. Then the streams and the
  // messages, in the user's language, are ready, and a locale that cannot
  // be loaded has been warned of. Requires main's own argc and argv, and
  // rules to outlive the program.
  Program(int* argc, char*** argv, const char* name,
          const CommandLineRules& rules);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads the command line: each of the program's own options goes to
  // take(id, value) (value null for an option without one), which returns
  // how it was taken. Answers --help and --version; names an option that is
  // unknown or misused; says the usage message after a wrong usage, and
  // "no image given" where options came without enough operands. Returns
  // true when the program is to run, with its operands at operands();
  // false when the command line was answered or refused, with the status
  // to end with at exit_status().
  template <typename Take>
  bool ReadCommandLine(Take take);

  char** operands() const { return line_.operands(); }
  int32_t operand_count() const { return line_.operand_count(); }
  int exit_status() const { return exit_status_; }

  // Says the usage message, for a wrong command line the program finds
  // itself. Returns the exit status for it, 1.
  int WrongUsage();

  // Says that no image was given: where options came, that they came
  // without one; else the usage message. Returns the exit status, 1.
  int NoImage();

  // Writes the program's help to out, in the user's language.
  void WriteHelp();

  // Hands what was written to out to the system and, if not all of it
  // could be written (or standard output was closed), says so. A reader that
  // has gone early (a broken pipe) is no fault. Returns true when the output
  // was written or its reader has gone.
  bool FinishOutput();

  // The exit status of a run that ended with status: finishes the output,
  // and a run that went well but whose output could not be written ends
  // with 2.
  int Finish(int status) {
    const bool written = FinishOutput();
    return status != 0 || written ? status : 2;
  }

  bool stdout_closed;
  TextOut out;        // standard output
  TextOut err;        // standard error
  Messages messages;  // to err, named name
  const char* name;

 private:
  // Every program's own options, with room for --help and --version.
  static constexpr int kMaxOptions = 32;
  static constexpr int kHelpId = 0x7FFF0000;
  static constexpr int kVersionId = kHelpId + 1;

  // Answers --help (help true) with WriteHelp, or --version with the
  // program's name and version, and finishes the output. Returns the exit
  // status: 0, or 2 when the answer could not be written.
  int AnswerHelpOrVersion(bool help);

  // Names the option that made the command line's Next return kBad for arg.
  void ReportBadOption(const char* arg);

  const CommandLineRules& rules_;
  int argc_;
  const char* invoked_;  // argv[0], the program as invoked
  OptionSpec options_[kMaxOptions];
  CommandLine line_;
  int exit_status_ = 0;
};

template <typename Take>
bool Program::ReadCommandLine(Take take) {
  for (;;) {
    const char* value = nullptr;
    const int option = line_.Next(&value);
    if (option == CommandLine::kEnd) break;
    if (option == kHelpId || option == kVersionId) {
      exit_status_ = AnswerHelpOrVersion(option == kHelpId);
      return false;
    }
    Taken taken = Taken::kWrongUsage;
    if (option == CommandLine::kBad) {
      ReportBadOption(value);
    } else {
      taken = take(option, value);
    }
    if (taken == Taken::kYes) continue;
    exit_status_ = taken == Taken::kWrongUsage ? WrongUsage() : 1;
    return false;
  }
  if (operand_count() < rules_.min_operands) {
    exit_status_ = NoImage();
    return false;
  }
  if (operand_count() > rules_.max_operands) {
    exit_status_ = WrongUsage();
    return false;
  }
  return true;
}

}  // namespace d88

#endif  // TOOL_CLI_PROGRAM_H_
