// SPDX-License-Identifier: MIT

// The messages of d88put, in one table: each is English text with numbered
// placeholders ({1}, {2}, ...) that its arguments fill in, so that the text
// of another language may put them in another order. Every message goes to
// standard error as "d88put: " and its text.

#ifndef TOOL_PUT_MESSAGES_H_
#define TOOL_PUT_MESSAGES_H_

#include <cstdint>
#include <initializer_list>

#include "port/status.h"
#include "tool/text_out.h"

namespace d88 {

enum class PutMessage : uint8_t {
  kBadOption,         // {1} the argument
  kCannotOpen,        // {1} image path, {2} reason
  kNotAFile,          // {1} image path
  kReadOnly,          // {1} image path
  kCannotWriteImage,  // {1} image path, {2} reason
  kSameImage,         // {1} image path, {2} the earlier path
  kTwoDisks,
  kNoCatalogue,       // {1} image path
  kSharedRecords,     // {1} path, {2} disk, {3} track, {4} disk, {5} track
  kPastDisk,          // {1} path, {2} disk, {3} track
  kPastFile,          // {1} path, {2} disk, {3} track
  kIntoHeader,        // {1} path, {2} disk, {3} track
  kCannotReadImage,   // {1} path, {2} reason
  kWriteProtected,    // {1} path, {2} disk
  kCannotEnter,       // {1} folder, {2} reason
  kFileCannotRead,    // {1} file, {2} reason
  kFileNotRegular,    // {1} file
  kFileEmpty,         // {1} file
  kFileTooLarge,      // {1} file, {2} bytes, {3} the most
  kFileIsImage,       // {1} file
  kNoRoom,            // {1} file, {2} bytes, {3} longest free run in bytes
  kAddNotCp932,       // {1} file
  kAddTooLong,        // {1} file
  kAddSpace,          // {1} file
  kAddControl,        // {1} file
  kAddChanges,        // {1} file
  kAddTaken,          // {1} file
  kAddNoEntry,        // {1} file
  kNothingWritten,    // {1} number of files refused
  kCannotCopy,        // {1} image path, {2} reason
  kChangedMeanwhile,  // {1} file
  kCheckFailed,       // {1} image path, {2} what
  kCannotReplace,     // {1} image path, {2} reason
  kPartlyReplaced,    // {1} the image replaced, {2} the one that was not
};

// One value for a placeholder.
struct PutArg {
  enum class Kind : uint8_t { kUser, kCp932, kNumber, kReason, kFailure };
  Kind kind;
  const char* text;  // kUser: a path or file name as the user gave it;
                     // kCp932: an entry name
  int64_t number;
  port::Status reason;

  static PutArg User(const char* text) {
    return {Kind::kUser, text, 0, port::Status()};
  }
  static PutArg Cp932(const char* name) {
    return {Kind::kCp932, name, 0, port::Status()};
  }
  static PutArg Number(int64_t number) {
    return {Kind::kNumber, nullptr, number, port::Status()};
  }
  // The system's words for why status failed.
  static PutArg Reason(const port::Status& status) {
    return {Kind::kReason, nullptr, 0, status};
  }
  // The same after the step that failed: "cannot sync to disk: ...".
  static PutArg Failure(const port::Status& status) {
    return {Kind::kFailure, nullptr, 0, status};
  }
};

// The English text of message, placeholders and all.
const char* PutMessageText(PutMessage message);

// Writes "d88put: ", message filled with args, and a line end to err.
void Say(TextOut* err, PutMessage message,
         std::initializer_list<PutArg> args = {});

}  // namespace d88

#endif  // TOOL_PUT_MESSAGES_H_
