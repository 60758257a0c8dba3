// SPDX-License-Identifier: MIT

// Checks of what a contract requires of its caller, kept in every build:
// release builds define NDEBUG, which would silence assert. A failed check
// names itself on standard error and aborts, since going on would write past
// a buffer or leave output that lies.

#ifndef PORT_CHECK_H_
#define PORT_CHECK_H_

namespace port {

// Writes "FILE:LINE: check failed: CONDITION" to standard error and aborts.
[[noreturn]] void CheckFailed(const char* file, int line,
                              const char* condition);

}  // namespace port

#define D88_CHECK(condition)          \
  ((condition) ? static_cast<void>(0) \
               : ::port::CheckFailed(__FILE__, __LINE__, #condition))

#endif  // PORT_CHECK_H_
