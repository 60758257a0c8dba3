// SPDX-License-Identifier: MIT

// What the hosts with POSIX descriptors (POSIX, WASI) share inside the port
// layer, beyond the calls of file.h that file_descriptor.cpp implements for
// both.

#ifndef PORT_FILE_DESCRIPTOR_H_
#define PORT_FILE_DESCRIPTOR_H_

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {
namespace internal {

// Takes the open descriptor fd as a file's *handle once its *kind is known;
// closes fd and returns why when it cannot be examined.
Status AdoptDescriptor(int fd, intptr_t* handle, FileKind* kind);

}  // namespace internal
}  // namespace port

#endif  // PORT_FILE_DESCRIPTOR_H_
