// SPDX-License-Identifier: MIT

#include "tool/put_messages.h"

#include <cstdio>

namespace d88 {

namespace {

struct MessageText {
  PutMessage message;
  const char* english;
};

// Rows are found by a linear search on message, so they may stand in any order. A placeholder
// takes a single digit, so no text can use more than nine arguments.
constexpr MessageText kTexts[] = {
    {PutMessage::kBadOption,
     "{1}: unknown option, or an option without its value"},
    {PutMessage::kCannotOpen, "{1}: cannot open: {2}"},
    {PutMessage::kNotAFile,
     "{1}: cannot write back: not a regular file (standard input, a pipe or "
     "a device)"},
    {PutMessage::kReadOnly, "{1}: cannot write back: the file is read-only"},
    {PutMessage::kCannotWriteImage, "{1}: cannot write back: {2}"},
    {PutMessage::kSameImage, "{1}: cannot write back: the same file as {2}"},
    {PutMessage::kTwoDisks,
     "fewer than two disks: give one file holding Disk A and Disk B, or one "
     "file per disk"},
    {PutMessage::kNoCatalogue,
     "{1}: cannot read the catalogue whole (Disk A, track 1, sectors 1 and "
     "2); nothing written"},
    {PutMessage::kSharedRecords,
     "{1}: disk {2} track {3} shares records with disk {4} track {5}; nothing "
     "written"},
    {PutMessage::kPastDisk,
     "{1}: disk {2} track {3} runs past the end of its disk; nothing written"},
    {PutMessage::kPastFile,
     "{1}: disk {2} track {3} runs past the end of the file; nothing written"},
    {PutMessage::kIntoHeader,
     "{1}: disk {2} track {3} runs into a disk header; nothing written"},
    {PutMessage::kCannotReadImage, "{1}: cannot read: {2}"},
    {PutMessage::kWriteProtected,
     "{1}: disk {2} is marked write-protected; nothing written "
     "(--ignore-write-protect writes it anyway)"},
    {PutMessage::kCannotEnter, "{1}: cannot enter: {2}"},
    {PutMessage::kFileCannotRead, "{1}: cannot read: {2}"},
    {PutMessage::kFileNotRegular, "{1}: not a regular file"},
    {PutMessage::kFileEmpty, "{1}: empty; an entry is never emptied"},
    {PutMessage::kFileTooLarge,
     "{1}: {2} bytes, more than the {3} an entry holds"},
    {PutMessage::kFileIsImage, "{1}: is one of the images"},
    {PutMessage::kNoRoom,
     "{1}: no room for {2} bytes; the longest free run is {3} bytes"},
    {PutMessage::kAddNotCp932,
     "{1}: cannot add: the name has no Shift_JIS spelling"},
    {PutMessage::kAddTooLong,
     "{1}: cannot add: the name is longer than 9 bytes in Shift_JIS"},
    {PutMessage::kAddSpace, "{1}: cannot add: the name holds a space"},
    {PutMessage::kAddControl,
     "{1}: cannot add: the name holds a control character"},
    {PutMessage::kAddChanges,
     "{1}: cannot add: d88extract would write it under another name"},
    {PutMessage::kAddTaken, "{1}: cannot add: an entry already has this file"},
    {PutMessage::kAddNoEntry,
     "{1}: cannot add: every catalogue entry is in use"},
    {PutMessage::kNothingWritten, "{1} file(s) refused; nothing written"},
    {PutMessage::kCannotCopy,
     "{1}: cannot write the new image: {2}; nothing written"},
    {PutMessage::kChangedMeanwhile,
     "{1}: changed while being put; nothing written"},
    {PutMessage::kCheckFailed,
     "{1}: the new image does not read back as planned ({2}); nothing written"},
    {PutMessage::kCannotReplace, "{1}: cannot replace: {2}"},
    {PutMessage::kPartlyReplaced,
     "{1} was replaced but {2} was not: the two images do not match"},
};

// Writes one placeholder's value as its kind asks: user text through User, entry names as
// Shift_JIS with control characters made visible everywhere, and numbers as signed decimals
// widened to long long.
void WriteArg(TextOut* err, const PutArg& arg) {
  switch (arg.kind) {
    case PutArg::Kind::kUser:
      err->User(arg.text);
      return;
    case PutArg::Kind::kCp932:
      err->Cp932(arg.text, TextOut::Controls::kShownEverywhere);
      return;
    case PutArg::Kind::kNumber:
      err->Format("%lld", static_cast<long long>(arg.number));
      return;
    case PutArg::Kind::kReason:
    // Both kinds describe the status through a 256-byte buffer. Only kFailure, and only when the
    // status names an operation, is preceded by "cannot ", that operation's name and ": ".
    case PutArg::Kind::kFailure: {
      char reason[256];
      if (arg.kind == PutArg::Kind::kFailure &&
          arg.reason.operation() != port::Operation::kNone) {
        err->Ascii("cannot ");
        err->Ascii(port::OperationName(arg.reason.operation()));
        err->Ascii(": ");
      }
      err->User(port::DescribeReason(arg.reason, reason, sizeof reason));
      return;
    }
  }
}

}  // namespace

// Scans the table for the first row with this message. A message with no row gets no text, and Say
// then writes only the prefix and the line end.
const char* PutMessageText(PutMessage message) {
  for (const MessageText& text : kTexts) {
    if (text.message == message) return text.english;
  }
  return "";
}

// The text passes through a 256-byte buffer that is flushed before each placeholder, when it holds
// 255 bytes, and at the end, so a text of any length is written. For example, kCannotOpen with a
// path and a status writes "d88put: ", the path, ": cannot open: ", the reason and a line end.
void Say(TextOut* err, PutMessage message, std::initializer_list<PutArg> args) {
  err->Ascii("d88put: ");
  const char* text = PutMessageText(message);
  char plain[256];
  size_t plain_size = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // p[1] is tested before p[2], so a '{' just before the terminator stops the test without
    // reading past it.
    const bool placeholder =
        p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}';
    if (!placeholder) {
      plain[plain_size++] = *p;
      // A full buffer falls through to the flush, which also empties it before the next byte.
      if (plain_size < sizeof plain - 1) continue;
    }
    plain[plain_size] = '\0';
    err->Ascii(plain);
    plain_size = 0;
    if (!placeholder) continue;
    const size_t index = static_cast<size_t>(p[1] - '1');
    // A number past the arguments given writes nothing. p += 2 together with the loop's ++p steps
    // over all three characters of the placeholder.
    if (index < args.size()) WriteArg(err, args.begin()[index]);
    p += 2;
  }
  // Flushes whatever plain text follows the last placeholder.
  plain[plain_size] = '\0';
  err->Ascii(plain);
  err->Ascii("\n");
}

}  // namespace d88
