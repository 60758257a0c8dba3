// SPDX-License-Identifier: MIT

#include "port/check.h"

#include <cstdio>
#include <cstdlib>

namespace port {

void CheckFailed(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  // Flushed before abort, which need not flush streams, so the message always appears.
  std::fflush(stderr);
  std::abort();
}

}  // namespace port
