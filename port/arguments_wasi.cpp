// SPDX-License-Identifier: MIT

#include <unistd.h>

#include <cstdlib>

#include "port/arguments.h"

namespace port {

void GetArguments(int*, char***) {
  // A WASI host hands over no current folder: a module starts at the root of
  // the folders it was given. Where the host says in PWD, as a shell does,
  // where it was started, relative paths on the command line are taken from
  // there, as on POSIX. A folder the module cannot reach leaves it at the
  // root.
  const char* folder = std::getenv("PWD");
  if (folder != nullptr && folder[0] == '/') chdir(folder);
}

}  // namespace port
