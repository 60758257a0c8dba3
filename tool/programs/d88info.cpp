// SPDX-License-Identifier: MIT

// d88info [--tracks] [--json] IMAGE...: shows the disks of a D88 image and
// what the extraction does with each catalogue entry, and why, without
// writing anything.

#include <cstdio>
#include <iterator>

#include "d88/d88image.h"
#include "port/file.h"
#include "port/status.h"
#include "tool/programs/command_line.h"
#include "tool/image/image_files.h"
#include "tool/report/json_report.h"
#include "tool/report/report.h"
#include "tool/report/text_report.h"
#include "tool/text/messages.h"
#include "tool/programs/program.h"
#include "tool/text/text_out.h"

namespace {

enum Option { kHelpOption = 1, kVersionOption, kTracksOption, kJsonOption };
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kTracksOption, "tracks", '\0', false},
    {kJsonOption, "json", '\0', false},
};

// The cache and the report are large, so they live outside any stack frame.
d88::ReaderCache cache;
d88::D88Image image(&cache);
d88::ImageReport report;
d88::ReportBuilder builder;
port::FileIdentity image_identities[d88::kMaxDisks];

}  // namespace

int main(int argc, char** argv) {
  d88::Program program(&argc, &argv, "d88info");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  bool tracks = false;
  bool json = false;
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    if (option == d88::CommandLine::kEnd) break;
    if (option == kHelpOption || option == kVersionOption) {
      return program.AnswerHelpOrVersion(option == kHelpOption);
    }
    if (option == kTracksOption) {
      tracks = true;
    } else if (option == kJsonOption) {
      json = true;
    } else {
      d88::ReportBadOption(line, value, program.messages);
      program.messages.Say(d88::MessageId::kInfoUsage);
      return 1;
    }
  }
  const int images = line.operand_count();
  if (images == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
    return 1;
  }
  if (images == 0) {
    program.messages.Say(d88::MessageId::kInfoUsage);
    return 1;
  }
  const bool opened =
      d88::OpenImages(&image, line.operands(), images,
                      [&](const char* path, const port::Status& why) {
                        program.messages.Say(d88::MessageId::kInfoCannotOpen,
                                             {d88::MessageArg::User(path),
                                              d88::MessageArg::Operation(why),
                                              d88::MessageArg::Reason(why)});
                      });
  if (!opened) return 1;
  d88::ReportRequest request = {line.operands(), images, tracks};
  request.images = image_identities;
  request.image_count =
      d88::GetImageIdentities(line.operands(), images, image_identities);
  builder.Build(&image, request, &report);
  if (json) {
    d88::WriteJsonReport(report, &image, &program.out);
  } else {
    d88::WriteTextReport(report, &image, &program.out);
  }
  const bool written = program.FinishOutput();
  // The report says what track 1 of Disk A holds; where the catalogue seems
  // to be instead is for the user to act on.
  if (report.has_catalogue) {
    d88::SayWrongOrder(report.check, line.operands(), program.messages);
  }
  return written ? 0 : 2;
}
