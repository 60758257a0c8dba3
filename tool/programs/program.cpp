// SPDX-License-Identifier: MIT

#include "tool/programs/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace d88 {

namespace {

// Returns whether standard output was closed.
bool SetUpProcess(int* argc, char*** argv) {
  // The standard streams are reopened before any other setup step. The flag this sets becomes
  // Program::stdout_closed.
  bool stdout_closed = false;
  port::ReopenClosedStandardStreams(&stdout_closed);
  port::GetArguments(argc, argv);
  port::SetUpText();
  port::SetUpConsole();
  port::KeepRunningWhenOutputCloses();
  port::SetUpFileWriting();
  return stdout_closed;
}

}  // namespace

// stdout_closed is the first member, and members are built in declaration order. So SetUpProcess
// runs before out, err and messages are constructed on the standard streams.
Program::Program(int* argc, char*** argv, const char* name)
    : stdout_closed(SetUpProcess(argc, argv)),
      out(stdout),
      err(stderr),
      messages(&err, UserLanguage(), name),
      name(name) {
  // Once, so that names and text staying code page 932 bytes is no surprise.
  const char* locale = port::UnloadedLocale();
  // A null result means there is nothing to warn of.
  if (locale != nullptr) {
    messages.Say(MessageId::kLocaleNotLoaded, {MessageArg::User(locale)});
  }
}

bool AddPattern(const char* pattern, bool exclude, Selection* selection,
                const Messages& messages) {
  // Selection::Add returns false only when the patterns would not fit, and that case gets the
  // message.
  if (selection->Add(pattern, exclude)) return true;
  messages.Say(MessageId::kTooManyPatterns,
               {MessageArg::Number(Selection::kMaxPatterns)});
  return false;
}

void SayNoImage(const Messages& messages) {
  messages.Say(MessageId::kNoImage);
  messages.Say(MessageId::kTryHelp);
}

void ReportBadOption(const CommandLine& line, const char* arg,
                     const Messages& messages) {
  // kNone and kUnknown both keep the unknown-option message.
  MessageId id = MessageId::kUnknownOption;
  switch (line.problem()) {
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

void Program::WriteHelp() { d88::WriteHelp(name, messages.language(), &out); }

int Program::AnswerHelpOrVersion(bool help) {
  if (help) {
    WriteHelp();
  } else {
    out.Ascii(name);
    out.Ascii(" " D88_VERSION "\n");
  }
  // A failed write turns a successful answer into exit status 2.
  return FinishOutput() ? 0 : 2;
}

bool Program::FinishOutput() {
  out.Flush();
  // If standard output was closed at start, it was given the null device, so out reports success.
  // A bad-descriptor failure is made up here so the lost output is still reported.
  const port::Status status =
      stdout_closed ? port::Status::FromErrno(port::Operation::kWrite, EBADF)
                    : out.status();
  // A reader that went away early, such as a broken pipe, counts as success, so nothing is said.
  if (status.ok() || port::IsReaderGone(status)) return true;
  messages.Say(MessageId::kCannotWriteOutput, {MessageArg::Reason(status)});
  messages.out()->Flush();
  return false;
}

}  // namespace d88
