// SPDX-License-Identifier: MIT

#include <cstdio>
#include <cstring>

#include "port/status.h"

namespace port {

const char* DescribeReason(const Status& status, char* text, size_t size) {
  const char* words = "";
  switch (status.source()) {
    case Status::Source::kNone:
    case Status::Source::kOwn:
      break;
    case Status::Source::kErrno:
    case Status::Source::kSystem:
      // On this host strerror words both sources, taking the code as an errno value.
      words = std::strerror(static_cast<int>(status.code()));
      break;
  }
  // snprintf cuts the words to size - 1 bytes and always ends them with a zero byte.
  std::snprintf(text, size, "%s", words);
  return text;
}

}  // namespace port
