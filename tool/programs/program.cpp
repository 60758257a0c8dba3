// SPDX-License-Identifier: MIT

#include "tool/programs/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace d88 {

namespace {

// A file that starts with size bytes of magic is the kind of data they say.
struct Magic {
  NotAnImage kind;
  const char* bytes;
  size_t size;
};

constexpr Magic kMagics[] = {
    {NotAnImage::kGzip, "\x1F\x8B", 2},
    {NotAnImage::kZip, "PK\x03\x04", 4},
    {NotAnImage::kZip, "PK\x05\x06", 4},  // an empty archive
    {NotAnImage::k7z, "7z\xBC\xAF\x27\x1C", 6},
    {NotAnImage::kXz,
     "\xFD"
     "7zXZ\x00",
     6},
};

// Returns whether standard output was closed.
bool SetUpProcess(int* argc, char*** argv) {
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

int32_t GetImageIdentities(char* const* paths, int32_t count,
                           port::FileIdentity* identities) {
  int32_t found = 0;
  for (int32_t i = 0; i < count && found < kMaxDisks; ++i) {
    port::FileIdentity identity;
    port::Status status;
    if (std::strcmp(paths[i], "-") == 0) {
      port::File input;
      port::FileKind kind;
      status = input.OpenStandardInput(&kind);
      if (status.ok()) status = input.GetIdentity(&identity);
    } else {
      status = port::GetFileIdentity(paths[i], &identity);
    }
    if (status.ok()) identities[found++] = identity;
  }
  return found;
}

Program::Program(int* argc, char*** argv, const char* name)
    : stdout_closed(SetUpProcess(argc, argv)),
      out(stdout),
      err(stderr),
      messages(&err, UserLanguage(), name),
      name(name) {
  // Once, so that names and text staying code page 932 bytes is no surprise.
  const char* locale = port::UnloadedLocale();
  if (locale != nullptr) {
    messages.Say(MessageId::kLocaleNotLoaded, {MessageArg::User(locale)});
  }
}

bool AddPattern(const char* pattern, bool exclude, Selection* selection,
                const Messages& messages) {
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

NotAnImage CheckImageFile(const FileStart& start) {
  const size_t bytes = static_cast<size_t>(start.bytes);
  for (const Magic& magic : kMagics) {
    if (bytes >= magic.size &&
        std::memcmp(start.head, magic.bytes, magic.size) == 0) {
      return magic.kind;
    }
  }
  // "BZh", a block size from 1 to 9, and the magic of the first block.
  if (bytes >= 10 && std::memcmp(start.head, "BZh", 3) == 0 &&
      start.head[3] >= '1' && start.head[3] <= '9' &&
      std::memcmp(start.head + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0) {
    return NotAnImage::kBzip2;
  }
  if (!start.has_header) return NotAnImage::kNone;
  // A size of 0 is not a disk either, however the reader counts it.
  if (start.first_size < kDiskHeaderSize) return NotAnImage::kSizeBelowHeader;
  if (!start.first_disk_fits) return NotAnImage::kSizePastEnd;
  return NotAnImage::kNone;
}

void DescribeSizeField(int32_t size, char* text, size_t room) {
  if (size >= 0) {
    std::snprintf(text, room, "%d", size);
  } else {
    std::snprintf(text, room, "0x%08x", static_cast<uint32_t>(size));
  }
}

const char* CompressedDataName(NotAnImage kind) {
  switch (kind) {
    case NotAnImage::kGzip:
      return "gzip";
    case NotAnImage::kZip:
      return "zip";
    case NotAnImage::k7z:
      return "7z";
    case NotAnImage::kBzip2:
      return "bzip2";
    case NotAnImage::kXz:
      return "xz";
    case NotAnImage::kNone:
    case NotAnImage::kSizeBelowHeader:
    case NotAnImage::kSizePastEnd:
      break;
  }
  return "";
}

void WarnOfNonImages(const D88Image& image, char* const* paths, int32_t count,
                     const Messages& messages) {
  for (int32_t i = 0; i < count; ++i) {
    FileStart start;
    if (!image.GetFileStart(i, &start)) continue;
    const MessageArg path = MessageArg::User(paths[i]);
    const NotAnImage kind = CheckImageFile(start);
    char field[16];
    DescribeSizeField(start.first_size, field, sizeof field);
    switch (kind) {
      case NotAnImage::kNone:
        break;
      case NotAnImage::kSizeBelowHeader:
        messages.Say(MessageId::kSizeBelowHeader,
                     {path, MessageArg::Text(field)});
        break;
      case NotAnImage::kSizePastEnd:
        messages.Say(MessageId::kSizePastEnd, {path, MessageArg::Text(field)});
        break;
      default:
        messages.Say(MessageId::kCompressedImage,
                     {path, MessageArg::Text(CompressedDataName(kind))});
        break;
    }
  }
}

void Program::WriteHelp() { d88::WriteHelp(name, messages.language(), &out); }

int Program::AnswerHelpOrVersion(bool help) {
  if (help) {
    WriteHelp();
  } else {
    out.Ascii(name);
    out.Ascii(" " D88_VERSION "\n");
  }
  return FinishOutput() ? 0 : 2;
}

bool Program::FinishOutput() {
  out.Flush();
  const port::Status status =
      stdout_closed ? port::Status::FromErrno(port::Operation::kWrite, EBADF)
                    : out.status();
  if (status.ok() || port::IsReaderGone(status)) return true;
  messages.Say(MessageId::kCannotWriteOutput, {MessageArg::Reason(status)});
  messages.out()->Flush();
  return false;
}

}  // namespace d88
