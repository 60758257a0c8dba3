// SPDX-License-Identifier: MIT

#include "tool/cli/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/arguments.h"
#include "port/check.h"
#include "port/console.h"
#include "port/file.h"
#include "port/text.h"

namespace d88 {

namespace {

// Returns whether standard output was closed.
bool SetUpProcess(int* argc, char*** argv) {
  bool stdout_closed = false;
  // stdout_closed records whether standard output had been closed, which FinishOutput later
  // reports as a write failure.
  port::ReopenClosedStandardStreams(&stdout_closed);
  port::GetArguments(argc, argv);
  port::SetUpText();
  port::SetUpConsole();
  port::KeepRunningWhenOutputCloses();
  port::SetUpFileWriting();
  return stdout_closed;
}

}  // namespace

// stdout_closed is the first member, so the process is set up before out, err and messages are
// built on stdout and stderr; line_ is given options_ before the body fills its slots.
Program::Program(int* argc, char*** argv, const char* name,
                 const CommandLineRules& rules)
    : stdout_closed(SetUpProcess(argc, argv)),
      out(stdout),
      err(stderr),
      messages(&err, UserLanguage(), name),
      name(name),
      rules_(rules),
      argc_(*argc),
      invoked_(*argc > 0 && (*argv)[0] != nullptr ? (*argv)[0] : name),
      options_(),
      line_(*argc, *argv, options_, rules.option_count + 2) {
  // Two slots beyond the program's own options hold --help and --version, which take the ids
  // kHelpId and kVersionId.
  D88_CHECK(rules.option_count + 2 <= kMaxOptions);
  for (int32_t i = 0; i < rules.option_count; ++i) {
    options_[i] = rules.options[i];
  }
  options_[rules.option_count] = {kHelpId, "help", 'h', false};
  options_[rules.option_count + 1] = {kVersionId, "version", '\0', false};
  // Once, so that names and text staying code page 932 bytes is no surprise.
  const char* locale = port::UnloadedLocale();
  if (locale != nullptr) {
    messages.Say(MessageId::kLocaleNotLoaded, {MessageArg::User(locale)});
  }
}

int Program::WrongUsage() {
  // Where the language has no usage message and a one-line form is set, that line is said with the
  // program as invoked; otherwise the usage message itself.
  if (rules_.usage_line != MessageId::kCount && !messages.Says(rules_.usage)) {
    messages.Say(rules_.usage_line, {MessageArg::User(invoked_)});
  } else {
    messages.Say(rules_.usage);
  }
  return 1;
}

int Program::NoImage() {
  // With no argument at all, the usage message answers rather than "no image given".
  if (argc_ <= 1) return WrongUsage();
  messages.Say(MessageId::kNoImage);
  messages.Say(MessageId::kTryHelp);
  return 1;
}

void Program::ReportBadOption(const char* arg) {
  MessageId id = MessageId::kUnknownOption;
  switch (line_.problem()) {
    // kNone and kUnknown both name the argument as an unknown option.
    case CommandLine::Problem::kNone:
    case CommandLine::Problem::kUnknown:
      break;
    case CommandLine::Problem::kMissingValue:
      id = MessageId::kMissingValue;
      break;
    case CommandLine::Problem::kUnexpectedValue:
      id = MessageId::kUnexpectedValue;
      break;
  }
  messages.Say(id, {MessageArg::User(arg)});
}

void Program::WriteHelp() { messages.WriteHelp(name, &out); }

int Program::AnswerHelpOrVersion(bool help) {
  if (help) {
    WriteHelp();
  } else {
    out.Ascii(name);
    out.Ascii(" " D88_VERSION "\n");
  }
  // Exit status 2 when the answer could not be written.
  return FinishOutput() ? 0 : 2;
}

bool Program::FinishOutput() {
  out.Flush();
  // A closed standard output counts as a failed write (EBADF) even when out itself recorded no
  // error.
  const port::Status status =
      stdout_closed ? port::Status::FromErrno(port::Operation::kWrite, EBADF)
                    : out.status();
  // A reader that has gone early, such as a broken pipe, counts as written.
  if (status.ok() || port::IsReaderGone(status)) return true;
  messages.Say(MessageId::kCannotWriteOutput, {MessageArg::Reason(status)});
  // The messages are flushed so that the failure is said on standard error before the program
  // ends.
  messages.out()->Flush();
  return false;
}

}  // namespace d88
