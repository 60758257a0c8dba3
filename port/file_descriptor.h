// SPDX-License-Identifier: MIT

// What the hosts with POSIX descriptors (POSIX, WASI) share inside the port
// layer, beyond the calls of file.h that file_descriptor.cpp implements for
// both.

#ifndef PORT_FILE_DESCRIPTOR_H_
#define PORT_FILE_DESCRIPTOR_H_

#include <sys/stat.h>

#include <cstdint>

#include "port/file.h"
#include "port/status.h"

namespace port {
namespace internal {

// Takes the open descriptor fd as a file's *handle once its *kind is known;
// closes fd and returns why when it cannot be examined.
Status AdoptDescriptor(int fd, intptr_t* handle, FileKind* kind);

// Host: takes this process's exclusive lock on the open descriptor fd
// without waiting (File::OpenForReplacing): flock on POSIX; nothing on
// WASI, which runs one program at a time in its host's files.
Status LockDescriptor(int fd);

// Fills *info from what stat or fstat says of a file.
void FillInfo(const struct stat& stat_info, FileInfo* info);

}  // namespace internal
}  // namespace port

#endif  // PORT_FILE_DESCRIPTOR_H_
