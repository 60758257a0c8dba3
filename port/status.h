// SPDX-License-Identifier: MIT

// What a call of the port layer that can fail returns: whether it failed,
// which operation failed and the system's code for why. A Status is a small
// value with no text in it; the host's words for its reason are made only
// when a message is written, so that failing calls on a hot path (a read at
// the end of a file) cost nothing but the value.

#ifndef PORT_STATUS_H_
#define PORT_STATUS_H_

#include <cstddef>
#include <cstdint>

namespace port {

// The operation a failed call was doing.
enum class Operation : uint8_t {
  kNone,
  kOpen,          // opening a file for reading
  kCreate,        // creating a file to write
  kRead,          // reading a file or a stream
  kWrite,         // writing a file or a stream
  kClose,         // closing a file that was written
  kRename,        // putting a written file in place
  kRemove,        // removing a file
  kChangeFolder,  // entering a folder
  kMakeFolder,    // making a new folder
  kCopy,          // copying a stream that cannot be read at a position
                  // into a temporary file
  kSync,          // making written data last on the disk
  kInspect,       // finding what a path names: its kind, identity, target
  kPermissions,   // giving a file the permissions of another
  kLink,          // giving a file a further name
};

// Reasons that are this layer's own rather than the system's.
enum class OwnReason : uint32_t {
  kIsFolder = 1,        // a folder was given where a file was wanted
  kIsDevice,            // a terminal or other device, which is no image
  kNoTemporaryName,     // every temporary name tried was taken
  kNameNotRepresented,  // a name this host cannot spell
  kReadOnly,            // the file's permissions allow no writing
  kNotRegularFile,      // standard input, a pipe, a device: no file to replace
  kTooManyTemporaryFiles,  // every slot for a temporary file is taken
  kStickyFolder,   // another user's file in a folder that lets only a file's
                   // owner remove it
  kDanglingLink,   // a symbolic link whose target does not exist
  kHeldElsewhere,  // another run holds the file locked, or keeps putting
                   // new files in its place
};

class Status {
 public:
  // Where the code comes from: errno, the Windows system (GetLastError), or
  // OwnReason.
  enum class Source : uint8_t { kNone, kErrno, kSystem, kOwn };

  // Success.
  constexpr Status() = default;

  static constexpr Status FromErrno(Operation operation, int error) {
    return Status(operation, Source::kErrno, static_cast<uint32_t>(error));
  }
  static constexpr Status FromSystem(Operation operation, uint32_t code) {
    return Status(operation, Source::kSystem, code);
  }
  static constexpr Status Own(Operation operation, OwnReason reason) {
    return Status(operation, Source::kOwn, static_cast<uint32_t>(reason));
  }

  bool ok() const { return source_ == Source::kNone; }
  Operation operation() const { return operation_; }
  Source source() const { return source_; }
  uint32_t code() const { return code_; }

  // The same reason, as the failure of another operation.
  Status As(Operation operation) const {
    return Status(operation, source_, code_);
  }

  bool Is(Source source, uint32_t code) const {
    return source_ == source && code_ == code;
  }

 private:
  constexpr Status(Operation operation, Source source, uint32_t code)
      : operation_(operation), source_(source), code_(code) {}

  Operation operation_ = Operation::kNone;
  Source source_ = Source::kNone;
  uint32_t code_ = 0;
};

// Fills text (size bytes, at least 1) with the host's words for why status
// failed where the system gave the reason, e.g. "No such file or
// directory", zero-terminated and cut to fit; "" for success and for this
// layer's own reasons, which the programs word in their own messages.
// The text is in the form WriteUserText (port/console.h) writes. Returns
// text.
const char* DescribeReason(const Status& status, char* text, size_t size);

}  // namespace port

#endif  // PORT_STATUS_H_
