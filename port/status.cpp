// SPDX-License-Identifier: MIT

#include "port/status.h"

namespace port {

// Gives the phrase an operation has in a message. kNone breaks out of the switch, and so does any
// value the enumeration does not name, such as one cast from a stray byte.
const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kNone:
      break;
    case Operation::kOpen:
      return "open";
    case Operation::kCreate:
      return "create";
    case Operation::kRead:
      return "read";
    case Operation::kWrite:
      return "write";
    case Operation::kClose:
      return "close";
    case Operation::kRename:
      return "rename";
    case Operation::kRemove:
      return "remove";
    case Operation::kChangeFolder:
      return "change folder";
    case Operation::kMakeFolder:
      return "make folder";
    case Operation::kCopy:
      return "make a temporary copy";
    case Operation::kSync:
      return "sync to disk";
    case Operation::kInspect:
      return "inspect";
    case Operation::kPermissions:
      return "set permissions";
    case Operation::kLink:
      return "link";
  }
  // Reached only for kNone and unnamed values, which get no words.
  return "";
}

namespace internal {

// The words for this layer's own reasons, shared by every host.
const char* OwnReasonText(uint32_t code) {
  // The code is the uint32_t a Status keeps, cast back to OwnReason. A code that names no reason,
  // such as 0 or one past kHeldElsewhere, falls out of the switch.
  switch (static_cast<OwnReason>(code)) {
    case OwnReason::kIsFolder:
      return "Is a folder";
    case OwnReason::kIsDevice:
      return "Is a terminal or device, not a file";
    case OwnReason::kNoTemporaryName:
      return "No free temporary name";
    case OwnReason::kNameNotRepresented:
      return "Name cannot be spelled on this host";
    case OwnReason::kReadOnly:
      return "The file is read-only";
    case OwnReason::kNotRegularFile:
      return "Not a regular file";
    case OwnReason::kTooManyTemporaryFiles:
      return "Too many temporary files at once";
    case OwnReason::kStickyFolder:
      return "Another user's file in a folder where only its owner may "
             "replace it";
    case OwnReason::kDanglingLink:
      return "A symbolic link to nothing";
    case OwnReason::kHeldElsewhere:
      return "Another run is editing the file";
  }
  // Also reached when a system code is passed here by mistake, since nothing checks the Status
  // source before the cast.
  return "Unknown reason";
}

}  // namespace internal

}  // namespace port
